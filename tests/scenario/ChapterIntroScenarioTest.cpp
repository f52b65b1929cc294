#include <gtest/gtest.h>

#include <memory>

#include "game/story/ChapterIntroOrchestrator.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/render/Screen.h"
#include "host/ui/UiText.h"

using namespace host;

namespace {

// The second level opens with its chapter intro: it plays by itself, in real time, and leaves
// the titles shown, its content switched off and its backdrop removed.
TEST(ChapterIntroScenario, TheSecondLevelOpensWithItsIntro) {
    Log::SetConsole(false);
    Assets::UseDefaultRoots();
    Project::Reset();
    ASSERT_TRUE(Project::Load());
    Screen::SetSize(1280, 720);
    auto engine = std::make_unique<Engine>();
    auto op = engine->Service<SceneLoader>().Load("Level2");
    engine->RunFrames(2, 1.0f / 60.0f);
    ASSERT_TRUE(op->done && !op->failed);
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
