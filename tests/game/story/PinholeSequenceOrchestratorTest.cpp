#include <gtest/gtest.h>

#include "game/fade/FadeIn.h"
#include "game/story/PinholeSequenceOrchestrator.h"
#include "game/threads/Pinhole.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::PinholeSequenceOrchestrator;

namespace {

struct StageScene : gametest::GameScene {
    PinholeSequenceOrchestrator* seq = nullptr;
    game::Pinhole* scenePin = nullptr;
    game::Pinhole* uiPin = nullptr;
    SceneObject* hint = nullptr;
    int completed = 0;

    StageScene() {
        Quiet();
        SceneObject* o = SceneObject::Create("Sequence");
        o->SetActive(false);
        seq = o->AddComponent<PinholeSequenceOrchestrator>();
        seq->autoStartOnAwake = true;
        scenePin = SceneObject::Create("ScenePin")->AddComponent<game::Pinhole>();
        uiPin = SceneObject::Create("UiPin")->AddComponent<game::Pinhole>();
        seq->scenePinhole = scenePin;
        seq->uiPinhole = uiPin;
        hint = SceneObject::Create("Hint");
        seq->pulsingTarget = &hint->transform();
        seq->onSequenceCompleted.AddListener([this] { ++completed; });
    }
};

// Until both pinholes read connected the hint pulses; then the stage clears in order: the
// scene objects (one by its own fader, one with nothing to fade), the UI objects, the panel
// fading in while it slides, and the completion event, once.
TEST(PinholeSequenceOrchestrator, WaitsForBothPinholesThenClearsTheStage) {
    StageScene s;
    // A scene object with its own fader, and a bare world object.
    SceneObject* prop = SceneObject::Create("Prop");
    auto* propSprite = prop->AddComponent<SpriteRenderer>();
    prop->AddComponent<game::FadeIn>()->fadeTime = 0.5f;
    SceneObject* bare = SceneObject::Create("Bare");
    s.seq->fadeOutSceneObjects = {prop, nullptr, bare};
    // A UI object under a canvas gets a canvas group.
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* label = SceneObject::Create("Label");
    label->transform().SetParent(&canvas->transform(), false);
    auto* labelImage = label->AddComponent<UiImage>();
    s.seq->fadeOutUIObjects = {label};
    SceneObject* panelObj = SceneObject::Create("Panel");
    panelObj->transform().SetParent(&canvas->transform(), false);
    panelObj->SetActive(false);
    auto* panel = panelObj->AddComponent<UiRect>();
    panel->anchoredPosition = {10, 300};
    s.seq->uiToFadeInAndMove = panel;
    s.Frame();
    s.seq->object().SetActive(true);

    // One pinhole alone: still waiting, still pulsing.
    s.scenePin->isConnected = true;
    float lo = 10, hi = 0;
    for (int i = 0; i < 200; ++i) {
        s.Frame();
        lo = std::min(lo, s.hint->transform().localScale().x);
        hi = std::max(hi, s.hint->transform().localScale().x);
    }
    EXPECT_NEAR(lo, 0.95f, 2e-3f);
    EXPECT_NEAR(hi, 1.08f, 2e-3f);
    EXPECT_TRUE(prop->activeSelf());

    s.uiPin->isConnected = true;
    s.Frame();
    EXPECT_FALSE(s.hint->activeSelf());
    // The prop fades by its own fader (0.5 s, smoothstep); the bare object still takes the
    // batch's 0.6 s, without anything to fade.
    s.Frames(15);
    EXPECT_GT(propSprite->color.a, 0.1f);
    EXPECT_LT(propSprite->color.a, 0.9f);
    EXPECT_TRUE(bare->activeSelf());  // deactivated with the rest of its batch
    s.Frames(24);
    EXPECT_FALSE(prop->activeSelf());
    EXPECT_FALSE(bare->activeSelf());
    // The UI batch: linear, game time, the group and the image together.
    auto* group = label->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    s.Frames(18);  // about half of 0.6 s
    EXPECT_NEAR(group->alpha, 0.5f, 0.15f);
    EXPECT_FLOAT_EQ(labelImage->color.a, group->alpha);
    s.Frames(20);
    EXPECT_FALSE(label->activeSelf());
    EXPECT_TRUE(panelObj->activeSelf());
    s.Frames(40);
    EXPECT_FLOAT_EQ(panelObj->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_EQ(panel->anchoredPosition, (Vector2{10, 180}));
    EXPECT_EQ(s.completed, 1);
    s.Frames(30);
    EXPECT_EQ(s.completed, 1);
}

// Started by the previous sequence's event (once, however often it is raised). A panel slide of
// no duration jumps at once, but the sequence still waits for its fade-in.
TEST(PinholeSequenceOrchestrator, ZeroSlideJumpsButWaitsForTheFade) {
    StageScene s;
    s.seq->autoStartOnAwake = false;
    SceneObject* panelObj = SceneObject::Create("Panel");
    auto* panel = panelObj->AddComponent<UiRect>();
    s.seq->uiToFadeInAndMove = panel;
    s.seq->moveDuration = 0;
    s.seq->fadeInDuration = 0.4f;
    s.scenePin->isConnected = s.uiPin->isConnected = true;
    s.Frame();
    s.seq->object().SetActive(true);
    s.Frames(3);
    EXPECT_FALSE(*s.seq->Field<bool>("started"));
    EXPECT_TRUE(s.hint->activeSelf());
    s.seq->onPrevSequenceDone.Invoke();
    s.seq->onPrevSequenceDone.Invoke();
    s.Frame();
    EXPECT_EQ(panel->anchoredPosition, (Vector2{0, -120}));
    EXPECT_EQ(s.completed, 0);
    s.Frames(30);
    EXPECT_EQ(s.completed, 1);
}

// Without both pinholes the sequence warns once and ends; the hint keeps pulsing.
TEST(PinholeSequenceOrchestrator, MissingPinholeWarnsAndEnds) {
    StageScene s;
    s.seq->uiPinhole = nullptr;
    Log::ClearCapture();
    s.Frame();
    s.seq->object().SetActive(true);
    EXPECT_EQ(Log::Count("[PinholeSequence] 缺少 Pinhole 引用。直接结束。"), 1u);
    EXPECT_TRUE(Log::Contains("[PinholeSequence] 缺少 Pinhole 引用。直接结束。", LogLevel::Warning));
    const float before = s.hint->transform().localScale().x;
    s.Frames(20);
    EXPECT_NE(s.hint->transform().localScale().x, before);
    EXPECT_TRUE(s.hint->activeSelf());
    // A later call from the previous sequence does not start it again.
    s.seq->OnPrevSequenceDone();
    EXPECT_EQ(Log::Count("[PinholeSequence] 缺少 Pinhole 引用。直接结束。"), 1u);
}

}  // namespace
