#include <gtest/gtest.h>

#include <string>

#include "game/player/PlayerController.h"
#include "game/story/PinholeInlineSequence.h"
#include "game/story/PinholeThreadOrchestratorV3.h"
#include "game/threads/ThreadGate.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/render/Camera.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "host/render/Screen.h"
#include "host/render/Shader.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/EventSystem.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "host/ui/UiText.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::PinholeThreadOrchestratorV3;
using game::PlayerController;
using game::PlayerState;
using game::ThreadGate;
using game::ThreadGateType;

namespace {

// A camera at z = -10, a UI canvas with two UI gates, a 3D and a 2D scene gate, a player in the
// thread state and the tutorial (inactive until Begin).
struct TutorialScene : gametest::GameScene {
    PlayerController* player = nullptr;
    Canvas* canvas = nullptr;
    PinholeThreadOrchestratorV3* tutorial = nullptr;
    ThreadGate* uiGate = nullptr;
    ThreadGate* otherUiGate = nullptr;
    ThreadGate* sceneGate = nullptr;
    ThreadGate* sceneGate2D = nullptr;
    SceneObject* sceneGateCollider = nullptr;

    TutorialScene() {
        Quiet();
        Screen::SetSize(1920, 1080);
        UiSystem::Get();
        AddCamera(false);
        SceneObject* p = SceneObject::Create("Player");
        p->SetTag("Player");
        player = p->AddComponent<PlayerController>();
        SceneObject* c = SceneObject::Create("Canvas");
        canvas = c->AddComponent<Canvas>();
        c->AddComponent<UiRaycastReceiver>();
        EventSystem::Ensure();
        uiGate = UiGate("UiGate", {-300, 200});
        otherUiGate = UiGate("OtherUiGate", {300, 200});
        SceneObject* s3 = SceneObject::Create("SceneGate");
        s3->transform().SetPosition({-3, -2, 0});
        s3->AddComponent<BoxCollider>();
        // The gate sits on the parent of the collider's object: the nearest one up counts.
        SceneObject* gateHolder = SceneObject::Create("SceneGateHolder");
        sceneGate = gateHolder->AddComponent<ThreadGate>();
        s3->transform().SetParent(&gateHolder->transform(), true);
        sceneGateCollider = s3;
        SceneObject* s2 = SceneObject::Create("SceneGate2D");
        s2->transform().SetPosition({3, -2, 0});
        s2->AddComponent<CircleCollider2D>();
        sceneGate2D = s2->AddComponent<ThreadGate>();
        SceneObject* t = SceneObject::Create("Tutorial");
        t->SetActive(false);
        tutorial = t->AddComponent<PinholeThreadOrchestratorV3>();
        tutorial->threadEnabled = true;
        Frame();
        player->SetPlayerState(PlayerState::Thread);
    }

    ThreadGate* UiGate(const char* name, Vector2 at) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetParent(&canvas->object().transform(), false);
        auto* rect = o->AddComponent<UiRect>();
        rect->anchoredPosition = at;
        rect->sizeDelta = {80, 80};
        o->AddComponent<UiImage>();
        auto* gate = o->AddComponent<ThreadGate>();
        gate->type = ThreadGateType::UIGate;
        return gate;
    }
    void Begin() {
        tutorial->object().SetActive(true);
        Frame();
    }
    Vector2 ScreenOf(const ThreadGate* gate) {
        if (gate->object().GetComponent<UiRect>()) {
            Vector2 s;
            UiSystem::ScreenPointOf(gate->object(), s);
            return s;
        }
        const SceneObject& target = gate == sceneGate ? *sceneGateCollider : gate->object();
        return GameScene::ScreenOf(target.transform().position());
    }
    void Click(const ThreadGate* gate) { ClickAt(ScreenOf(gate)); }
    bool Started() { return *tutorial->Field<bool>("started"); }
    // The player's locks, read by name as the state dump reads them.
    bool Locked(const char* which) { return *player->Field<bool>(which); }
};

// Which releases start the tutorial: both gate types hit (in any order, on separate releases,
// a scene gate found by the 3D ray or the 2D point query), an expected gate only by itself,
// and nothing counts outside the thread state (not even as a remembered hit).
TEST(ThreadTutorial, StartsOnceBothGatesAreHit) {
    enum Step { Ui, OtherUi, Scene, Scene2D, ToNormal, ToThread };
    struct Case {
        const char* name;
        bool expectUiGate;
        std::vector<Step> steps;
        bool started;
    };
    const Case cases[] = {
        {"ui then scene", false, {Ui, Scene}, true},
        {"scene (2D) then ui", false, {Scene2D, OtherUi}, true},
        {"ui twice", false, {Ui, Ui}, false},
        {"the expected ui gate only", true, {OtherUi, Scene}, false},
        {"the expected ui gate", true, {Scene, Ui}, true},
        {"outside the thread state nothing is remembered", false, {ToNormal, Ui, ToThread, Scene}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialScene s;
        if (c.expectUiGate) s.tutorial->expectedUIGate = s.uiGate;
        s.Begin();
        for (Step step : c.steps) {
            switch (step) {
                case Ui: s.Click(s.uiGate); break;
                case OtherUi: s.Click(s.otherUiGate); break;
                case Scene: s.Click(s.sceneGate); break;
                case Scene2D: s.Click(s.sceneGate2D); break;
                case ToNormal: s.player->SetPlayerState(PlayerState::Normal); break;
                case ToThread: s.player->SetPlayerState(PlayerState::Thread); break;
            }
        }
        EXPECT_EQ(s.Started(), c.started);
        EXPECT_EQ(s.Locked("movementLocked"), c.started);
        EXPECT_EQ(s.Locked("jumpLocked"), c.started);
    }
}

// A layer name that names no layer leaves the scene ray casts on every layer.
TEST(ThreadTutorial, UnknownLayerNameKeepsEveryLayer) {
    for (const char* name : {"NoSuchLayer", "Pinhole"}) {
        SCOPED_TRACE(name);
        Layers::Reset();
        Layers::SetName(3, "Pinhole");
        TutorialScene s;
        s.tutorial->sceneGateLayerName = name;
        s.Begin();
        EXPECT_EQ(*s.tutorial->Field<int>("_sceneMask"), std::string(name) == "Pinhole" ? 8 : -1);
        Layers::Reset();
    }
}

// The whole tutorial, and what it leaves behind.
TEST(ThreadTutorial, PlaysThroughAndHandsControlBack) {
    TutorialScene s;
    PinholeThreadOrchestratorV3* t = s.tutorial;
    // Props: one to destroy (its material fades linearly from 1), one holding the player.
    SceneObject* prop = SceneObject::Create("Prop");
    auto* mesh = prop->AddComponent<MeshRenderer>();
    mesh->SetSharedMaterial(Material::Create(Shader::kClassicLit));
    SceneObject* carrier = SceneObject::Create("Carrier");
    carrier->SetTag("Player");
    Ref<SceneObject> propRef(prop);
    t->sceneToFadeAndDestroy = {prop, carrier};
    // Group A recorded at 0.4, the element to slide, group B, group C with two texts, the end.
    auto uiObject = [&](const char* name) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetParent(&s.canvas->object().transform(), false);
        o->AddComponent<UiRect>();
        return o;
    };
    SceneObject* groupA = uiObject("A");
    groupA->AddComponent<CanvasGroup>()->alpha = 0.4f;
    SceneObject* slider = uiObject("Slider");
    slider->GetComponent<UiRect>()->anchoredPosition = {0, -300};
    t->uiMoveTargetAnchoredPos = {0, 100};
    t->uiToMove = slider->GetComponent<UiRect>();
    SceneObject* groupB = uiObject("B");
    Ref<SceneObject> bRef(groupB);
    SceneObject* groupC = uiObject("C");
    UiText* texts[2];
    for (int i = 0; i < 2; ++i) {
        SceneObject* o = SceneObject::Create("Text" + std::to_string(i));
        o->transform().SetParent(&groupC->transform(), false);
        o->SetActive(false);
        texts[i] = o->AddComponent<UiText>();
    }
    SceneObject* last = uiObject("Next");
    t->uiToFadeIn_A = {groupA};
    t->uiToFadeAndDestroy_B = {groupB};
    t->uiToFadeIn_C = {groupC};
    t->nextObjectAfterC = last;
    // An inline sequence pulsing one hint.
    SceneObject* hint = SceneObject::Create("Hint");
    auto* seq = SceneObject::Create("Seq")->AddComponent<game::PinholeInlineSequence>();
    seq->pulsingItems = {game::PulseItem{&hint->transform()}};
    t->pinholeSeqs = {seq};
    Log::ClearCapture();
    s.Begin();
    EXPECT_FALSE(groupA->activeSelf());  // hidden on creation
    EXPECT_FALSE(groupC->activeSelf());

    s.Click(s.uiGate);
    s.Click(s.sceneGate);
    ASSERT_TRUE(s.Started());
    EXPECT_TRUE(s.Locked("movementLocked"));
    EXPECT_TRUE(s.Locked("jumpLocked"));
    EXPECT_FLOAT_EQ(seq->pulseSpeed, 0.0f);

    // Step 2, half-way: the prop's material at about 1 - t / 0.6 (linear), group A rising.
    s.Frames(17);
    const Material& m = *mesh->materials()[0];
    EXPECT_EQ(m.renderQueue(), RenderQueue::Transparent);
    EXPECT_NEAR(m.GetColor(Shader::kMainColor).a, 1.0f - 18.0f / 36.0f, 0.03f);
    EXPECT_TRUE(groupA->activeSelf());

    int frames = 0;
    while (s.Locked("movementLocked") && frames < 1200) {
        s.Frame();
        ++frames;
    }
    // 0.6 + 0.6 + 0.6 + 2 x 0.6 + 1.2 + 2 x 0.6 + 0.8 s = 6.2 s, plus a frame or two per step.
    EXPECT_NEAR(frames + 19, 372, 20);
    EXPECT_FALSE(s.Locked("jumpLocked"));
    EXPECT_EQ(s.player->GetPlayerState(), PlayerState::Normal);
    EXPECT_FALSE(propRef);
    EXPECT_FALSE(carrier->activeSelf());  // holds the player: only deactivated
    EXPECT_FLOAT_EQ(groupA->GetComponent<CanvasGroup>()->alpha, 0.4f);
    EXPECT_EQ(slider->GetComponent<UiRect>()->anchoredPosition, (Vector2{0, 100}));
    EXPECT_FALSE(bRef);
    EXPECT_FLOAT_EQ(groupC->GetComponent<CanvasGroup>()->alpha, 1.0f);
    for (UiText* text : texts) {
        EXPECT_TRUE(text->object().activeSelf());
        EXPECT_FLOAT_EQ(text->color.a, 0.0f);
    }
    auto* lastGroup = last->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(lastGroup->alpha, 1.0f);
    EXPECT_TRUE(lastGroup->interactable);
    EXPECT_EQ(Log::Count("[OrchestratorV3] Step5: found 2 TXT texts under uiToFadeIn_C."), 1u);
    s.Frame();
    EXPECT_EQ(Log::Count("[PinholeThreadOrchestratorV3] 已切换为普通鼠标 mouse00"), 0u);  // no cursor manager
}

// Disabling the component during the props' fade unlocks the player and leaves the props half
// faded and in place.
TEST(ThreadTutorial, DisablingMidRunUnlocksAndLeavesThingsWhereTheyAre) {
    TutorialScene s;
    SceneObject* prop = SceneObject::Create("Prop");
    auto* mesh = prop->AddComponent<MeshRenderer>();
    mesh->SetSharedMaterial(Material::Create(Shader::kClassicLit));
    s.tutorial->sceneToFadeAndDestroy = {prop};
    s.Begin();
    s.Click(s.uiGate);
    s.Click(s.sceneGate);
    s.Frames(10);
    ASSERT_TRUE(s.Locked("movementLocked"));
    s.tutorial->SetEnabled(false);
    EXPECT_FALSE(s.Locked("movementLocked"));
    EXPECT_FALSE(s.Locked("jumpLocked"));
    const float alpha = mesh->materials()[0]->GetColor(Shader::kMainColor).a;
    s.Frames(120);
    EXPECT_TRUE(prop->activeSelf());
    EXPECT_GT(alpha, 0.3f);
    EXPECT_LT(alpha, 0.9f);
    EXPECT_FLOAT_EQ(mesh->materials()[0]->GetColor(Shader::kMainColor).a, alpha);
}

// Without texts in group C the tutorial logs a count of 0 and still holds for textHoldSeconds
// before the last object; a slide of no duration jumps; without fadeInToOriginalAlpha group A
// ends at 1 whatever it was recorded at.
TEST(ThreadTutorial, EmptyGroupCStillHoldsAndAZeroSlideJumps) {
    TutorialScene s;
    PinholeThreadOrchestratorV3* t = s.tutorial;
    SceneObject* groupA = SceneObject::Create("A");
    groupA->AddComponent<CanvasGroup>()->alpha = 0.4f;
    t->uiToFadeIn_A = {groupA};
    t->fadeInToOriginalAlpha = false;
    SceneObject* slider = SceneObject::Create("Slider");
    auto* rect = slider->AddComponent<UiRect>();
    t->uiToMove = rect;
    t->uiMoveDuration = 0;
    t->uiMoveTargetAnchoredPos = {5, 6};
    t->uiToFadeIn_C = {SceneObject::Create("EmptyC")};
    t->textHoldSeconds = 0.5f;
    SceneObject* last = SceneObject::Create("Last");
    t->nextObjectAfterC = last;
    Log::ClearCapture();
    s.Begin();
    s.Click(s.uiGate);
    s.Click(s.sceneGate);
    // Step 2 (0.6 s) ends, then the slide jumps at once.
    int frames = 0;
    while (rect->anchoredPosition != Vector2{5, 6} && frames < 200) {
        s.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 37, 3);
    EXPECT_FLOAT_EQ(groupA->GetComponent<CanvasGroup>()->alpha, 1.0f);
    // C's fade-in (0.6 s), then the hold (0.5 s), then the last object starts to fade in.
    int toLast = 0;
    while (!last->GetComponent<CanvasGroup>() && toLast < 300) {
        s.Frame();
        ++toLast;
    }
    EXPECT_NEAR(toLast, 36 + 30, 4);
    EXPECT_EQ(Log::Count("[OrchestratorV3] Step5: found 0 TXT texts under uiToFadeIn_C."), 1u);
}

}  // namespace
