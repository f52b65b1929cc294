#include <gtest/gtest.h>

#include "game/story/ChapterIntroOrchestrator.h"
#include "host/core/Engine.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiText.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::ChapterIntroOrchestrator;

namespace {

struct IntroScene : gametest::GameScene {
    ChapterIntroOrchestrator* intro = nullptr;
    int completed = 0;
    // The orchestrator on an inactive object: activating it starts the sequence.
    IntroScene() {
        SceneObject* o = SceneObject::Create("Intro");
        o->SetActive(false);
        intro = o->AddComponent<ChapterIntroOrchestrator>();
        intro->onSequenceComplete.AddListener([this] { ++completed; });
    }
    // Frames until the sequence has completed (bounded).
    int RunToEnd(int limit = 2000) {
        int frames = 0;
        while (completed == 0 && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
    UiImage* Image(const char* name, float alpha) {
        auto* image = SceneObject::Create(name)->AddComponent<UiImage>();
        image->color = {0.5f, 0.5f, 0.5f, alpha};
        return image;
    }
    UiText* Text(const char* name) {
        SceneObject* o = SceneObject::Create(name);
        o->SetActive(false);
        return o->AddComponent<UiText>();
    }
    void Start() {
        Frame();
        intro->object().SetActive(true);
    }
};

// With no targets only the start delay and the wait after step 1 pass, then the event fires.
TEST(ChapterIntro, WithoutTargetsWaitsTheTwoUnconditionalWaitsThenCompletes) {
    IntroScene s;
    s.intro->startDelay = 0.5f;
    s.Start();
    const int frames = s.RunToEnd();
    EXPECT_NEAR(frames, 42, 2);  // 0.5 s + 0.2 s
    EXPECT_EQ(s.completed, 1);
    EXPECT_FALSE(s.intro->IsRunning());
    for (int i = 0; i < 60; ++i) s.Frame();
    EXPECT_EQ(s.completed, 1);
}

// The whole chain with every target set: what it leaves behind, and that the first texts
// appear one after another with a missing entry adding no pause.
TEST(ChapterIntro, PlaysTheChainAndLeavesEachTargetAsItSays) {
    IntroScene s;
    ChapterIntroOrchestrator* c = s.intro;
    c->step0ImageIn = s.Image("Title", 1.0f);
    UiText* first = s.Text("First");
    UiText* second = s.Text("Second");
    c->step1Texts = {first, nullptr, second};
    c->step2ImageIn = s.Image("Picture", 1.0f);
    c->step2ImageOut = s.Image("Cover", 1.0f);
    UiText* more = s.Text("More");
    c->step3Texts = {more};
    SceneObject* panel = SceneObject::Create("Panel");
    auto* sprite = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    sprite->transform().SetParent(&panel->transform(), false);
    c->step4ObjectOut = panel;
    c->step5ImageOut = s.Image("Curtain", 1.0f);
    Ref<SceneObject> cover(&c->step2ImageOut->object()), curtain(&c->step5ImageOut->object());
    s.Start();

    // Step 0 starts from 0.
    EXPECT_LT(c->step0ImageIn->color.a, 0.1f);
    EXPECT_TRUE(first->object().activeSelf() == false);
    bool secondBeforeFirstDone = false;
    for (int f = 0; f < 2000 && s.completed == 0; ++f) {
        s.Frame();
        if (second->color.a > 0.0f && first->color.a < 1.0f) secondBeforeFirstDone = true;
    }
    EXPECT_EQ(s.completed, 1);
    EXPECT_FALSE(secondBeforeFirstDone);
    EXPECT_FLOAT_EQ(c->step0ImageIn->color.a, 1.0f);
    EXPECT_FLOAT_EQ(first->color.a, 1.0f);
    EXPECT_FLOAT_EQ(second->color.a, 1.0f);
    EXPECT_FLOAT_EQ(more->color.a, 1.0f);
    EXPECT_FLOAT_EQ(c->step2ImageIn->color.a, 1.0f);
    EXPECT_FALSE(cover);    // destroyed after its fade
    EXPECT_FALSE(curtain);  // destroyed one frame after its fade
    EXPECT_FALSE(panel->activeSelf());  // step 4 keeps the object, inactive at alpha 0
    EXPECT_FLOAT_EQ(sprite->color.a, 0.0f);
}

// Starting again during step 2 restarts the chain; the step-2 fades already under way finish
// on their own and their removal still happens. The completion event fires once, for the run
// that completed.
TEST(ChapterIntro, RestartDuringStepTwoLeavesItsFadesRunning) {
    IntroScene s;
    ChapterIntroOrchestrator* c = s.intro;
    c->waitAfterStep1 = 0;
    c->step2OutSeconds = 1.0f;
    c->step2ImageOut = s.Image("Cover", 1.0f);
    Ref<SceneObject> cover(&c->step2ImageOut->object());
    s.Start();
    for (int f = 0; f < 30; ++f) s.Frame();  // half-way through the fade-out
    const float mid = c->step2ImageOut->color.a;
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 0.8f);
    c->StartSequence();
    s.Frame();
    EXPECT_LE(c->step2ImageOut ? c->step2ImageOut->color.a : 0.0f, mid);  // the old fade goes on
    const int frames = s.RunToEnd();
    EXPECT_FALSE(cover);
    EXPECT_EQ(s.completed, 1);
    EXPECT_LT(frames, 90);
}

}  // namespace
