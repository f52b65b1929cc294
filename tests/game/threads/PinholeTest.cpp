#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/fade/FadeIn.h"
#include "game/player/PlayerController.h"
#include "game/threads/Pinhole.h"
#include "game/threads/PinholeWithUI.h"
#include "game/threads/PulseLight.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/physics/RigidBody.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/Canvas.h"
#include "host/ui/EventSystem.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "tests/game/threads/PinholeScene.h"

using namespace host;
using game::Pinhole;
using game::PinholeWithUI;
using game::PlayerController;
using game::PlayerState;
using game::PulseLight;

namespace {

// The guide line of a pinhole, read by name as the state dump reads it.
Ref<LineRenderer>& LineOf(Pinhole* p) { return *p->Field<Ref<LineRenderer>>("lr"); }

using gametest::kFrame;

// How a click reaches the pinhole: its own 3D or 2D collider, the UI ray cast, or a UI button
// whose click calls "HandleClick" by name (and the UI ray cast as well).
enum class Route { Collider3D, Collider2D, Ui, UiButtonByName };

// The pinhole scene, and pinholes made to order.
struct PinScene : gametest::PinholeScene {
    Canvas* canvas = nullptr;

    Input& input() { return Input::Get(); }

    Canvas& UiCanvas() {
        if (!canvas) {
            SceneObject* o = SceneObject::Create("Canvas");
            canvas = o->AddComponent<Canvas>();
            o->AddComponent<UiRaycastReceiver>();
            EventSystem::Ensure();
        }
        return *canvas;
    }

    // A pinhole reached by the given route, with an inactive light child.
    Pinhole* Make(const std::string& name, Vector3 pos, Route route = Route::Collider3D) {
        SceneObject* o = SceneObject::Create(name);
        if (route == Route::Ui || route == Route::UiButtonByName) {
            o->transform().SetParent(&UiCanvas().object().transform(), false);
            auto* rect = o->AddComponent<UiRect>();
            rect->anchoredPosition = {pos.x, pos.y};
            rect->sizeDelta = {80, 80};
            o->AddComponent<UiImage>();
        } else {
            o->transform().SetPosition(pos);
            if (route == Route::Collider3D) {
                o->AddComponent<BoxCollider>();
            } else {
                o->AddComponent<CircleCollider2D>();
            }
        }
        SceneObject* light = SceneObject::Create(name + " light");
        light->transform().SetParent(&o->transform(), false);
        light->SetActive(false);
        auto* p = o->AddComponent<Pinhole>();
        p->lightObject = light;
        if (route == Route::UiButtonByName) o->AddComponent<UiButton>()->onClick.calls.push_back({p, "HandleClick", {}});
        return p;
    }
    // A pair that stays after completion unless told otherwise.
    std::pair<Pinhole*, Pinhole*> Pair(bool destroyAfterConnect = false) {
        Pinhole* a = Make("A", {-3, 0, 0});
        Pinhole* b = Make("B", {3, 0, 0});
        a->pair = b;
        b->pair = a;
        a->destroyAfterConnect = b->destroyAfterConnect = destroyAfterConnect;
        return {a, b};
    }

    using GameScene::ScreenOf;
    Vector2 ScreenOf(const Pinhole* p) {
        if (auto* rect = p->object().GetComponent<UiRect>()) {
            Vector2 s;
            UiSystem::ScreenPointOf(rect->object(), s);
            return s;
        }
        return GameScene::ScreenOf(p->transform().position());
    }
    void Click(const Pinhole* p) { ClickAt(ScreenOf(p)); }
};

bool LightOn(const Pinhole* p) { return p->lightObject && p->lightObject->activeSelf(); }

TEST(Pinhole, EachReleaseReachesAPinholeExactlyOnceWhateverTheRoute) {
    for (Route route : {Route::Collider3D, Route::Collider2D, Route::Ui, Route::UiButtonByName}) {
        SCOPED_TRACE(static_cast<int>(route));
        PinScene s;
        Pinhole* p = s.Make("P", {1, 1, 0}, route);
        s.Frame();
        s.Click(p);
        EXPECT_TRUE(p->isConnected);  // a second delivery in the same frame would flip it back
        s.Click(p);
        EXPECT_FALSE(p->isConnected);
        // A UI button bound to ClickUIObject in the frame of a routed release adds nothing.
        s.input().PointerMove(s.ScreenOf(p));
        s.input().PointerDown(0);
        s.Frame();
        s.input().PointerUp(0);
        s.Frame();
        p->ClickUIObject();
        EXPECT_TRUE(p->isConnected);
    }
}

TEST(Pinhole, PickAndUnpickLightTheGroupAndShowTheGuideLine) {
    PinScene s;
    Pinhole* a = s.Make("A", {-3, 0, 0});
    a->shouldDrawLine = true;
    a->threadWidth = 0.2f;
    Pinhole* sameGroup = s.Make("C", {0, 3, 0});
    sameGroup->object().SetActive(false);  // inactive pinholes' lights count too
    Pinhole* otherGroup = s.Make("D", {0, -3, 0});
    otherGroup->lightGroup = "Other";
    Pinhole* alone = s.Make("E", {3, 3, 0});
    alone->lightGroup = "";
    s.Frame();

    s.Click(a);
    EXPECT_TRUE(a->isConnected);
    EXPECT_TRUE(LightOn(a));
    EXPECT_TRUE(LightOn(sameGroup));
    EXPECT_FALSE(LightOn(otherGroup));
    EXPECT_FALSE(LightOn(alone));
    LineRenderer* line = LineOf(a).Get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->object().name(), "DirectionLine");
    EXPECT_EQ(line->object().transform().parent(), nullptr);
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_FLOAT_EQ(line->startWidth, 0.2f);
    EXPECT_EQ(line->sortingOrder, 6);
    EXPECT_EQ(line->GetPosition(0), a->transform().position());

    // The far end follows the pointer at the pinhole's depth.
    const Vector3 target{2, 1, 0};
    const Vector3 screen = s.camera->WorldToScreenPoint(target);
    s.input().PointerMove({screen.x, screen.y});
    s.Frame();
    const Vector3 end = line->GetPosition(1);
    EXPECT_NEAR(end.x, 2.0f, 1e-3f);
    EXPECT_NEAR(end.y, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(end.z, 0.0f);

    s.Click(a);
    EXPECT_FALSE(a->isConnected);
    EXPECT_FALSE(LightOn(a));
    EXPECT_FALSE(LightOn(sameGroup));
    ASSERT_EQ(LineOf(a).Get(), line);  // the line stays, hidden, and keeps following
    EXPECT_FALSE(line->enabled());
    s.input().PointerMove({screen.x + 100, screen.y});
    s.Frame();
    EXPECT_GT(line->GetPosition(1).x, 2.1f);

    // A pinhole without a group lights only its own light.
    s.Click(alone);
    EXPECT_TRUE(LightOn(alone));
    EXPECT_FALSE(LightOn(a));
}

// A guide line given by the scene with a single point is bad content, not a programming
// mistake: the pinhole gives it its second end instead of writing past its points.
TEST(Pinhole, AGuideLineWithOnePointGetsItsSecondEnd) {
    PinScene s;
    Pinhole* a = s.Make("A", {-3, 0, 0});
    a->shouldDrawLine = true;
    LineRenderer* line = Engine::Current().CreateObject("Guide")->AddComponent<LineRenderer>();
    line->SetPositionCount(1);
    LineOf(a) = line;
    s.Frame();  // follows nothing yet: the line has no far end
    s.Click(a);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), a->transform().position());
    s.Frame();
}

TEST(Pinhole, ClicksNeedAPlayerInTheThreadState) {
    PinScene s;
    Pinhole* p = s.Make("P", {0, 0, 0});
    p->clickClip = nullptr;
    s.Frame();
    s.player->SetPlayerState(PlayerState::Scissor);
    s.Click(p);
    EXPECT_FALSE(p->isConnected);
    Destroy(&s.player->object());
    s.Frame();
    p->HandleClick();
    EXPECT_FALSE(p->isConnected);
}

TEST(Pinhole, CompletingThePairShowsTheThreadAndRemovesTheWalls) {
    PinScene s;
    auto [a, b] = s.Pair();
    a->shouldDrawLine = b->shouldDrawLine = true;
    SceneObject* threadA = SceneObject::Create("threadA");
    SceneObject* threadB = SceneObject::Create("threadB");
    threadA->SetActive(false);
    threadB->SetActive(false);
    a->thread = threadA;
    b->thread = threadB;
    SceneObject* wallA = SceneObject::Create("wallA");
    auto* wallCollider = wallA->AddComponent<BoxCollider>();
    wallA->AddComponent<RigidBody>();
    auto* wallSprite = wallA->AddComponent<SpriteRenderer>();
    SceneObject* wallB = SceneObject::Create("wallB");
    SceneObject* wallBChild = SceneObject::Create("wallB child");
    wallBChild->transform().SetParent(&wallB->transform());
    auto* childCollider2D = wallBChild->AddComponent<BoxCollider2D>();
    wallBChild->SetActive(false);
    a->invisibleWall = wallA;
    b->invisibleWall = wallB;
    s.Frame();

    s.Click(a);
    ASSERT_TRUE(LineOf(a));
    s.Click(b);
    EXPECT_TRUE(a->isConnected);
    EXPECT_TRUE(b->isConnected);
    EXPECT_FALSE(LineOf(b));        // the second pinhole draws no line
    EXPECT_FALSE(LineOf(a));        // the first one's line is removed
    EXPECT_TRUE(threadB->activeSelf());   // the completing pinhole's thread
    EXPECT_FALSE(threadA->activeSelf());  // the pair's is not touched
    EXPECT_FALSE(b->canClick);
    EXPECT_TRUE(a->canClick);
    EXPECT_FALSE(LightOn(a));
    EXPECT_FALSE(LightOn(b));
    EXPECT_FALSE(wallA->activeSelf());
    EXPECT_FALSE(wallCollider->enabled());
    EXPECT_FALSE(wallSprite->enabled());
    EXPECT_EQ(wallA->GetComponent<RigidBody>(), nullptr);
    EXPECT_FALSE(wallB->activeSelf());
    EXPECT_FALSE(childCollider2D->enabled());  // inactive descendants included
    EXPECT_FALSE(a->invisibleWall);
    EXPECT_FALSE(b->invisibleWall);

    // Without destroy-after-connect everything stays; a click on the completing pinhole is
    // refused, one on the first-picked pinhole unpicks it and the thread stays.
    s.Frames(200);
    EXPECT_TRUE(a->isConnected && b->isConnected);
    s.Click(b);
    EXPECT_TRUE(b->isConnected);
    s.Click(a);
    EXPECT_FALSE(a->isConnected);
    EXPECT_TRUE(threadB->activeSelf());
}

TEST(Pinhole, CompletingPinholeKeepsItsLineWithoutDestroyAfterConnect) {
    PinScene s;
    auto [a, b] = s.Pair();
    b->shouldDrawLine = true;
    s.Frame();
    s.Click(b);  // b picked first, with a line
    ASSERT_TRUE(LineOf(b));
    s.Click(b);  // unpicked: line hidden
    EXPECT_FALSE(LineOf(b)->enabled());
    s.Click(a);
    s.Click(b);  // completes: its existing line is enabled again
    EXPECT_TRUE(a->isConnected && b->isConnected);
    ASSERT_TRUE(LineOf(b));
    EXPECT_TRUE(LineOf(b)->enabled());
}

// The icons fade in after every fade has finished, the pair's icon first.
TEST(Pinhole, DestroyAfterConnectFadesThePairOutThenTheIconsIn) {
    PinScene s;
    auto [a, b] = s.Pair();
    b->destroyAfterConnect = true;  // only the completing pinhole runs the chain
    auto* spriteA = a->object().AddComponent<SpriteRenderer>();
    auto* spriteB = b->object().AddComponent<SpriteRenderer>();
    SceneObject* thread = SceneObject::Create("thread");
    thread->SetActive(false);
    auto* threadSprite = thread->AddComponent<SpriteRenderer>();
    b->thread = thread;
    auto* pulse = b->object().AddComponent<PulseLight>();
    SceneObject* icons[2];
    SpriteRenderer* iconSprites[2];
    for (int i = 0; i < 2; ++i) {
        icons[i] = SceneObject::Create(i == 0 ? "iconA" : "iconB");
        iconSprites[i] = icons[i]->AddComponent<SpriteRenderer>();
        icons[i]->SetActive(false);
    }
    a->playerIcon = icons[0];
    b->playerIcon = icons[1];
    Ref<SceneObject> objA(&a->object()), objB(&b->object()), threadRef(thread);
    s.Frame();
    pulse->StartPulsing();

    s.Click(a);
    s.Click(b);
    EXPECT_TRUE(thread->activeSelf());
    EXPECT_FALSE(pulse->enabled());
    // 1.5 s of fading out: pinholes and thread go to 0, icons stay hidden.
    s.Frames(45);
    EXPECT_GT(spriteA->color.a, 0.05f);
    EXPECT_LT(spriteA->color.a, 0.95f);
    EXPECT_FALSE(icons[0]->activeSelf());
    s.Frames(46);
    EXPECT_FLOAT_EQ(spriteA->color.a, 0.0f);
    EXPECT_FLOAT_EQ(spriteB->color.a, 0.0f);
    EXPECT_FLOAT_EQ(threadSprite->color.a, 0.0f);
    // The pair's icon fades in first ...
    EXPECT_TRUE(icons[0]->activeSelf());
    EXPECT_FALSE(icons[1]->activeSelf());
    s.Frames(45);
    EXPECT_LT(iconSprites[0]->color.a, 1.0f);
    EXPECT_FALSE(icons[1]->activeSelf());
    s.Frames(46);
    // ... then this pinhole's.
    EXPECT_FLOAT_EQ(iconSprites[0]->color.a, 1.0f);
    EXPECT_TRUE(icons[1]->activeSelf());
    EXPECT_LT(iconSprites[1]->color.a, 0.5f);
    EXPECT_TRUE(objA && objB);
    s.Frames(91);
    EXPECT_FLOAT_EQ(iconSprites[1]->color.a, 1.0f);
    EXPECT_FALSE(objA);
    EXPECT_FALSE(objB);
    EXPECT_FALSE(threadRef);
}

TEST(Pinhole, DefaultPairEndsDestroyedWithBothIconsShown) {
    PinScene s;
    auto [a, b] = s.Pair(true);
    a->shouldDrawLine = true;
    SceneObject* icons[2];
    for (int i = 0; i < 2; ++i) {
        icons[i] = SceneObject::Create("icon");
        icons[i]->AddComponent<SpriteRenderer>();
        icons[i]->SetActive(false);
    }
    a->playerIcon = icons[0];
    b->playerIcon = icons[1];
    Ref<SceneObject> objA(&a->object()), objB(&b->object());
    s.Frame();
    s.Click(a);
    ASSERT_TRUE(LineOf(a));
    Ref<SceneObject> line(&LineOf(a)->object());
    s.Click(b);
    EXPECT_FALSE(line);
    s.Frames(400);
    EXPECT_FALSE(objA);
    EXPECT_FALSE(objB);
    for (SceneObject* icon : icons) {
        EXPECT_TRUE(icon->activeSelf());
        EXPECT_FLOAT_EQ(icon->GetComponent<SpriteRenderer>()->color.a, 1.0f);
    }
}

TEST(Pinhole, RouterHostIsTheFirstPinholeToStartAndIsNotReplaced) {
    PinScene s;
    Pinhole* first = s.Make("first", {-3, 0, 0});
    s.Frame();
    Pinhole* ui = s.Make("ui", {200, 0, 0}, Route::Ui);
    s.Frame();
    EXPECT_EQ(Pinhole::s_RouterHost(), first);
    Destroy(&first->object());
    s.Frame();
    EXPECT_EQ(Pinhole::s_RouterHost(), nullptr);
    // A UI pinhole is reached only by routing: nothing clicks it now.
    s.Click(ui);
    EXPECT_FALSE(ui->isConnected);
    // A pinhole with its own collider still takes the releases of presses on it.
    Pinhole* late = s.Make("late", {3, 0, 0});
    s.Frame();
    EXPECT_EQ(Pinhole::s_RouterHost(), late);  // the next pinhole to start takes the role
    s.Click(ui);
    EXPECT_TRUE(ui->isConnected);
}

TEST(Pinhole, CreationPutsThePinholeOnItsLayerAndMakesTheMask) {
    PinScene s;
    s.engine.BeginStaging();  // as a scene load: fields are set before creation runs
    Pinhole* p = s.Make("P", {0, 0, 0});
    Pinhole* q = s.Make("Q", {0, 2, 0});
    q->pinholeLayerName = "Nope";
    s.engine.EndStaging();
    s.Frame();
    EXPECT_EQ(p->object().layer(), 3);
    EXPECT_EQ(*p->Field<int>("_pinholeMask"), 1 << 3);
    EXPECT_EQ(q->object().layer(), 0);
    EXPECT_EQ(*q->Field<int>("_pinholeMask"), -1);
    ASSERT_TRUE(p->audioSource);
    EXPECT_FALSE(p->audioSource->playOnCreation());
}

// ---- proximity and pulses ----

TEST(PinholeWithUI, ClicksOnlyWhileThePlayerIsNear) {
    PinScene s;
    Pinhole* p = s.Make("P", {0, 0, 0});
    auto* pulse = p->object().AddComponent<PulseLight>();
    auto* near = p->object().AddComponent<PinholeWithUI>();
    SceneObject* light = SceneObject::Create("light");
    light->SetActive(false);
    near->lightObject = light;
    Pinhole* uiPin = s.Make("uiPin", {0, 200, 0}, Route::Ui);
    uiPin->object().AddComponent<PulseLight>();
    uiPin->object().SetActive(false);
    near->uiObject = &uiPin->object();
    SceneObject* glow = SceneObject::Create("glow");
    glow->AddComponent<PulseLight>();
    glow->SetActive(false);
    near->uiThread = glow;
    auto* playerCollider = s.player->object().AddComponent<SphereCollider>();
    SceneObject* other = SceneObject::Create("other");
    auto* otherCollider = other->AddComponent<SphereCollider>();
    s.Frame();
    EXPECT_FALSE(p->canClick);
    EXPECT_FALSE(uiPin->canClick);

    s.Click(p);
    EXPECT_FALSE(p->isConnected);
    near->OnTriggerEnter(*otherCollider);  // not the player
    EXPECT_FALSE(p->canClick);
    near->OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(p->canClick && uiPin->canClick);
    EXPECT_TRUE(light->activeSelf() && uiPin->object().activeSelf() && glow->activeSelf());
    EXPECT_TRUE(pulse->isPulsing());
    near->OnTriggerExit(*playerCollider);
    EXPECT_FALSE(p->canClick || uiPin->canClick);
    EXPECT_FALSE(light->activeSelf() || glow->activeSelf());
    EXPECT_FALSE(pulse->isPulsing());

    near->OnTriggerEnter(*playerCollider);
    s.Click(p);
    EXPECT_TRUE(p->isConnected);
    near->OnTriggerExit(*playerCollider);  // connected by now: nothing changes
    EXPECT_TRUE(p->canClick);
    EXPECT_TRUE(light->activeSelf());
}

TEST(PulseLight, PulsesLinearlyAndStopsAtTheBottom) {
    PinScene s;
    SceneObject* o = SceneObject::Create("glow");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    auto* pulse = o->AddComponent<PulseLight>();
    pulse->targetSprites = {sprite};
    pulse->pulseDuration = 20 * kFrame;  // 10 frames up, 10 down
    s.Frame();
    sprite->color.a = 0.9f;
    pulse->StartPulsing();
    EXPECT_FLOAT_EQ(sprite->color.a, 0.3f);
    s.Frames(5);
    EXPECT_NEAR(sprite->color.a, 0.65f, 1e-3f);
    EXPECT_NEAR(o->transform().localScale().x, 1.05f, 1e-3f);
    s.Frames(10);
    EXPECT_NEAR(sprite->color.a, 0.65f, 1e-3f);  // on the way down
    pulse->StopPulsing();
    EXPECT_FLOAT_EQ(sprite->color.a, 0.3f);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.0f);
    EXPECT_FALSE(pulse->isPulsing());
    // A pulse of no length still gives the frame back.
    pulse->pulseDuration = 0.0f;
    pulse->StartPulsing();
    s.Frames(3);
    EXPECT_TRUE(pulse->isPulsing());
}

}  // namespace
