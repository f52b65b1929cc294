#include <gtest/gtest.h>

#include <memory>

#include "game/player/PlayerController.h"
#include "game/story/ChapterIntroOrchestrator.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/physics/RigidBody.h"
#include "host/render/Screen.h"
#include "host/ui/UiText.h"

using namespace host;

namespace {

// A level loaded as the game loads it, in a fresh engine.
std::unique_ptr<Engine> LoadLevel(const char* name) {
    Log::SetConsole(false);
    Assets::UseDefaultRoots();
    Project::Reset();
    if (!Project::Load()) return nullptr;
    Screen::SetSize(1280, 720);
    auto engine = std::make_unique<Engine>();
    auto op = engine->Service<SceneLoader>().Load(name);
    engine->RunFrames(2, 1.0f / 60.0f);
    if (!op->done || op->failed) return nullptr;
    return engine;
}

// The thread tutorial's hints (the needle hole, its hint, the pinhole in the paper) stay hidden
// until the player comes to them, also when the player arrives by the checkpoint beside them.
TEST(ThreadTutorialScenario, TheHintsAppearWhenThePlayerArrives) {
    for (float arriveAt : {37.8f, 38.5f}) {
        SCOPED_TRACE(arriveAt);
        auto engine = LoadLevel("Level1");
        ASSERT_NE(engine, nullptr);
        engine->RunFrames(10, 1.0f / 60.0f);
        SceneObject* needle = engine->FindByName("NeedlePinhole", true);
        SceneObject* pin = engine->FindByName("TutorialPinhole", true);
        ASSERT_TRUE(needle && pin);
        EXPECT_FALSE(needle->activeInHierarchy());
        EXPECT_FALSE(pin->activeInHierarchy());
        auto* body = engine->FindFirst<game::PlayerController>()->GetComponent<RigidBody>();
        body->SetPosition({arriveAt, 0.82f, 0});
        body->SetVelocity(Vector3::Zero());
        engine->RunFrames(60, 1.0f / 60.0f);
        EXPECT_TRUE(needle->activeInHierarchy());
        EXPECT_TRUE(pin->activeInHierarchy());
        EXPECT_TRUE(engine->FindByName("ThreadHint", false));
        engine.reset();
    }
    Log::SetConsole(true);
}

// The second level opens with its chapter intro: it plays by itself, in real time, and leaves
// the titles shown, its content switched off and its backdrop removed.
TEST(ChapterIntroScenario, TheSecondLevelOpensWithItsIntro) {
    auto engine = LoadLevel("Level2");
    ASSERT_NE(engine, nullptr);
    auto* intro = engine->FindFirst<game::ChapterIntroOrchestrator>();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->IsRunning());
    int completed = 0;
    intro->onSequenceComplete.AddListener([&] { ++completed; });
    // The whole intro takes a little over six seconds with its defaults.
    int frames = 0;
    while (completed == 0 && frames < 600) {
        engine->RunFrames(1, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(completed, 1);
    EXPECT_GT(frames, 300);
    EXPECT_FALSE(engine->FindByName("IntroBackdrop", true));
    EXPECT_FALSE(engine->FindByName("IntroRibbon", true));  // faded out in step 2 and removed
    SceneObject* content = engine->FindByName("IntroContent", true);
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->activeSelf());
    SceneObject* title = engine->FindByName("IntroTitle", true);
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->GetComponent<UiText>()->color.a, 0.0f);  // faded with its content
    engine.reset();
    Log::SetConsole(true);
}

}  // namespace
