#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/PlayerController.h"
#include "game/threads/Pinhole.h"
#include "game/threads/PinholeRoadRepeat.h"
#include "game/threads/PinholeWithUI.h"
#include "game/threads/ThreadRouteRegistry.h"
#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/Log.h"
#include "host/input/Input.h"
#include "host/packages/BreakableBody.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/Camera.h"
#include "host/render/LineRenderer.h"
#include "host/render/Screen.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/Canvas.h"
#include "host/ui/EventSystem.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "tests/game/threads/PinholeScene.h"

using namespace host;
using game::Pinhole;
using game::PinholeRoadRepeat;
using game::PinholeThreadSentinel;
using game::PlayerController;
using game::PlayerState;
using game::ThreadRouteRegistry;

namespace {

// Frames that pass the click debounce (0.12 s) at 60 frames a second.
constexpr int kPastDebounce = 8;

// The pinhole scene, and road pinhole pairs made to order, each with an authored (inactive)
// cuttable thread and an invisible wall.
struct RoadScene : gametest::PinholeScene {
    std::vector<std::string> events;  // "spawned:<name>" and "cleared", in order

    RoadScene() {
        PinholeRoadRepeat::ResetStatics();
        PinholeRoadRepeat::OnThreadSpawned.Add(
            [this](SceneObject* t) { events.push_back("spawned:" + (t ? t->name() : std::string("none"))); });
        PinholeRoadRepeat::OnThreadCleared.Add([this] { events.push_back("cleared"); });
    }
    ~RoadScene() { PinholeRoadRepeat::ResetStatics(); }

    struct Pair {
        PinholeRoadRepeat* a;
        PinholeRoadRepeat* b;
        SceneObject* thread;  // the authored one
        SceneObject* wall;
    };

    PinholeRoadRepeat* Make(const std::string& name, Vector3 pos, const std::string& group) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(pos);
        o->AddComponent<SphereCollider>();
        SceneObject* light = SceneObject::Create(name + " light");
        light->transform().SetParent(&o->transform(), false);
        light->SetActive(false);
        auto* p = o->AddComponent<PinholeRoadRepeat>();
        p->lightObject = light;
        p->lightGroup = group;
        p->destroyAfterConnect = false;
        return p;
    }

    // A pair left and right of x, its thread between them.
    // Built staged, as a scene load builds it: every field is set before anything is created.
    Pair MakePair(const std::string& name, float x, float y = 0) {
        engine.BeginStaging();
        SceneObject* thread = SceneObject::Create(name + "Thread");
        thread->transform().SetPosition({x, y, 0});
        thread->AddComponent<BoxCollider>();
        auto* body = thread->AddComponent<RigidBody>();
        body->SetKinematic(true);
        thread->AddComponent<BreakableBody>()->makeFragments = false;
        thread->AddComponent<SpriteRenderer>();
        thread->SetActive(false);
        SceneObject* wall = SceneObject::Create(name + "Wall");
        wall->AddComponent<BoxCollider>();
        PinholeRoadRepeat* a = Make(name + "A", {x - 1.5f, y, 0}, name);
        PinholeRoadRepeat* b = Make(name + "B", {x + 1.5f, y, 0}, name);
        a->pair = b;
        b->pair = a;
        a->thread = b->thread = thread;
        b->invisibleWall = wall;
        engine.EndStaging();
        return {a, b, thread, wall};
    }

    Vector2 ScreenOf(const Component* p) { return GameScene::ScreenOf(p->transform().position()); }
    // A press and release over a point (two frames), then frames past the debounce.
    void ClickAt(Vector2 screen, int after = kPastDebounce) {
        GameScene::ClickAt(screen);
        Frames(after);
    }
    void Click(const Component* p, int after = kPastDebounce) { ClickAt(ScreenOf(p), after); }
};

bool LightOn(const PinholeRoadRepeat* p) { return p->lightObject && p->lightObject->activeSelf(); }
LineRenderer* GuideLine(PinholeRoadRepeat* p) { return p->Field<Ref<LineRenderer>>("lr")->Get(); }

TEST(PinholeRoadRepeat, ArmingDisarmingAndMovingTheArm) {
    RoadScene s;
    auto one = s.MakePair("One", -3);
    auto two = s.MakePair("Two", 3);
    s.Frame();
    EXPECT_EQ(PinholeRoadRepeat::s_RouterHost.Get(), one.a);  // the first to initialise

    // A first click arms: connected, its group and its pair's group lit, the guide line shown.
    s.Click(one.a);
    EXPECT_EQ(PinholeRoadRepeat::s_Armed.Get(), one.a);
    EXPECT_TRUE(one.a->isConnected);
    EXPECT_FALSE(one.b->isConnected);
    EXPECT_TRUE(LightOn(one.a));
    EXPECT_TRUE(LightOn(one.b));
    EXPECT_FALSE(LightOn(two.a));
    LineRenderer* line = GuideLine(one.a);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->object().name(), "DirectionLine");
    EXPECT_EQ(line->object().transform().parent(), &one.a->transform());

    // The same pinhole again disarms it.
    s.Click(one.a);
    EXPECT_EQ(PinholeRoadRepeat::s_Armed.Get(), nullptr);
    EXPECT_FALSE(one.a->isConnected);
    EXPECT_FALSE(LightOn(one.a));
    EXPECT_FALSE(line->enabled());

    // Re-armed, then a pinhole of another pair takes the arm.
    s.Click(one.a);
    s.Click(two.b);
    EXPECT_EQ(PinholeRoadRepeat::s_Armed.Get(), two.b);
    EXPECT_FALSE(one.a->isConnected);
    EXPECT_FALSE(LightOn(one.a));
    EXPECT_TRUE(two.b->isConnected);
    EXPECT_TRUE(LightOn(two.a));
    EXPECT_TRUE(s.events.empty());

    // Its partner completes the pair; either order works.
    s.Click(two.a);
    EXPECT_TRUE(two.a->isConnected);
    EXPECT_TRUE(two.b->isConnected);
    EXPECT_FALSE(two.a->canClick);
    EXPECT_FALSE(two.b->canClick);
    EXPECT_EQ(PinholeRoadRepeat::s_Armed.Get(), nullptr);
    EXPECT_EQ(PinholeRoadRepeat::s_ActiveOwner.Get(), two.a);
    EXPECT_FALSE(LightOn(two.a));
    EXPECT_EQ(GuideLine(two.b), nullptr);  // the pair's guide line is removed
    EXPECT_TRUE(two.a->RouteCompleted());
    EXPECT_FALSE(two.wall->activeSelf());
}

TEST(PinholeRoadRepeat, TheThreadIsRebuiltFromItsBackupHeldStillAndWatched) {
    RoadScene s;
    auto one = s.MakePair("One", 0, 1);
    s.Frame();
    // The backup: an inactive copy beside the authored thread.
    SceneObject* backup = s.engine.FindByName("OneThread_backup", true);
    ASSERT_NE(backup, nullptr);
    EXPECT_FALSE(backup->activeSelf());
    EXPECT_FALSE(one.thread->activeSelf());

    s.Click(one.b);
    s.Click(one.a);
    SceneObject* built = PinholeRoadRepeat::CurrentThread();
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built, one.thread);
    EXPECT_NE(built, backup);
    EXPECT_EQ(built->name(), "OneThread");
    EXPECT_TRUE(built->activeInHierarchy());
    EXPECT_EQ(one.a->thread.Get(), built);
    EXPECT_EQ(built->transform().position(), (Vector3{0, 1, 0}));
    auto* body = built->GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->useGravity());
    EXPECT_EQ(body->constraints(), RigidBody::kFreezeAll);
    auto* sentinel = built->GetComponent<PinholeThreadSentinel>();
    ASSERT_NE(sentinel, nullptr);
    EXPECT_EQ(sentinel->Owner(), one.a);  // the pinhole clicked second
    EXPECT_EQ(s.events, (std::vector<std::string>{"spawned:OneThread"}));
}

TEST(PinholeRoadRepeat, ACutResetsThePairWhichCanBeThreadedAgain) {
    RoadScene s;
    auto one = s.MakePair("One", 0);
    s.Frame();
    s.Click(one.a);
    s.Click(one.b);
    SceneObject* first = PinholeRoadRepeat::CurrentThread();
    ASSERT_NE(first, nullptr);

    // The scissors demolish it: the breakable body's object is deactivated.
    first->GetComponent<BreakableBody>()->Demolish();
    EXPECT_FALSE(one.a->isConnected);
    EXPECT_FALSE(one.b->isConnected);
    EXPECT_TRUE(one.a->canClick);
    EXPECT_TRUE(one.b->canClick);
    EXPECT_EQ(PinholeRoadRepeat::CurrentThread(), nullptr);
    EXPECT_EQ(PinholeRoadRepeat::s_ActiveOwner.Get(), nullptr);
    EXPECT_EQ(s.events, (std::vector<std::string>{"spawned:OneThread", "cleared"}));
    // The sentinel reports once: destroying the cut thread adds nothing.
    Destroy(first);
    s.Frame();
    EXPECT_EQ(s.events.size(), 2u);

    s.Click(one.b);
    s.Click(one.a);
    EXPECT_TRUE(one.a->RouteCompleted() || one.b->RouteCompleted());
    ASSERT_NE(PinholeRoadRepeat::CurrentThread(), nullptr);
    EXPECT_NE(PinholeRoadRepeat::CurrentThread(), first);
    EXPECT_EQ(PinholeRoadRepeat::CurrentThread()->name(), "OneThread");
}

TEST(PinholeRoadRepeat, ThreadingAnotherPairMovesTheOneThreadThere) {
    RoadScene s;
    auto one = s.MakePair("One", -3);
    auto two = s.MakePair("Two", 3);
    s.Frame();
    s.Click(one.a);
    s.Click(one.b);
    const Ref<SceneObject> first = PinholeRoadRepeat::CurrentThread();
    s.events.clear();

    // Arming the second pair leaves the first one's thread alone; cutting it then resets only
    // the first pair, and the arm stays.
    s.Click(two.a);
    EXPECT_EQ(PinholeRoadRepeat::CurrentThread(), first);
    s.Click(two.b);
    SceneObject* second = PinholeRoadRepeat::CurrentThread();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "TwoThread");
    EXPECT_EQ(s.events, (std::vector<std::string>{"cleared", "spawned:TwoThread"}));
    EXPECT_FALSE(first);  // destroyed
    // The first thread's sentinel reported after the new thread was published: the new pair
    // stays threaded, the old one is clickable again while it still reads as connected.
    EXPECT_TRUE(two.a->isConnected && two.b->isConnected);
    EXPECT_FALSE(two.a->canClick);
    EXPECT_TRUE(one.a->canClick);
    EXPECT_TRUE(one.b->canClick);
    EXPECT_TRUE(one.a->isConnected && one.b->isConnected);
    EXPECT_EQ(PinholeRoadRepeat::CurrentThread(), second);

    // Clicking a pinhole of the old pair arms it; its partner rebuilds the thread there.
    s.Click(one.b);
    EXPECT_EQ(PinholeRoadRepeat::s_Armed.Get(), one.b);
    s.Click(one.a);
    EXPECT_EQ(PinholeRoadRepeat::CurrentThread()->name(), "OneThread");
    EXPECT_TRUE(two.a->canClick);
}

TEST(PinholeRoadRepeat, ACutWhileAnotherPairIsArmedKeepsTheArm) {
    RoadScene s;
    auto one = s.MakePair("One", -3);
    auto two = s.MakePair("Two", 3);
    s.Frame();
    s.Click(one.a);
    s.Click(one.b);
    s.Click(two.a);
    PinholeRoadRepeat::CurrentThread()->GetComponent<BreakableBody>()->Demolish();
    EXPECT_FALSE(one.a->isConnected);
    EXPECT_EQ(PinholeRoadRepeat::s_Armed.Get(), two.a);
    EXPECT_TRUE(two.a->isConnected);
    s.Click(two.b);
    EXPECT_EQ(PinholeRoadRepeat::CurrentThread()->name(), "TwoThread");
}

TEST(PinholeRoadRepeat, RoutedClicksWithinTheDebounceCountOnce) {
    // Releases after 2 frames (0.033 s) are dropped, after 8 frames (0.133 s) counted; the
    // debounce runs on real time, so a paused game (time scale 0) keeps it.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        RoadScene s;
        auto one = s.MakePair("One", 0);
        s.Frame();
        Time::SetScale(scale);
        s.Click(one.a, 0);
        EXPECT_TRUE(one.a->isConnected);
        s.Click(one.a, 0);  // released 2 frames after the first: dropped
        EXPECT_TRUE(one.a->isConnected);
        s.Frames(kPastDebounce);
        s.Click(one.a, 0);
        EXPECT_FALSE(one.a->isConnected);
        Time::SetScale(1.0f);
    }
}

TEST(PinholeRoadRepeat, TheUiUnderThePointerIsAskedBeforeTheScene) {
    RoadScene s;
    auto one = s.MakePair("One", 0);
    // An overlay pinhole drawn right over the scene pinhole A.
    SceneObject* canvasObj = SceneObject::Create("Canvas");
    canvasObj->AddComponent<Canvas>();
    canvasObj->AddComponent<UiRaycastReceiver>();
    EventSystem::Ensure();
    SceneObject* o = SceneObject::Create("Overlay");
    o->transform().SetParent(&canvasObj->transform(), false);
    auto* rect = o->AddComponent<UiRect>();
    rect->sizeDelta = {120, 120};
    o->AddComponent<UiImage>();
    auto* overlay = o->AddComponent<PinholeRoadRepeat>();
    s.Frame();
    Vector2 at;
    ASSERT_TRUE(UiSystem::ScreenPointOf(*o, at));
    const Vector3 world = s.camera->ScreenToWorldPoint({at.x, at.y, 10});
    one.a->transform().SetPosition({world.x, world.y, 0});
    s.Frame();
    s.ClickAt(at);
    EXPECT_TRUE(overlay->isConnected);
    EXPECT_FALSE(one.a->isConnected);
}

TEST(PinholeRoadRepeat, ABlockLeftByAnEarlierEngineDoesNotHoldClicks) {
    RoadScene s;
    auto one = s.MakePair("One", 0);
    s.Frame();
    // Set by another engine of this process whose real time had run on much further.
    PinholeRoadRepeat::s_BlockClickUntil = 100.0f;
    s.Click(one.a);
    EXPECT_TRUE(one.a->isConnected);
}

TEST(PinholeRoadRepeat, ClicksNeedThePlayerInTheThreadStateAndTheRouterHost) {
    RoadScene s;
    auto one = s.MakePair("One", 0);
    s.Frame();
    s.player->SetPlayerState(PlayerState::Scissor);
    s.Click(one.a);
    EXPECT_FALSE(one.a->isConnected);
    s.player->SetPlayerState(PlayerState::Thread);
    // Without a router host, routed clicks stop until a road pinhole is enabled again.
    one.a->SetEnabled(false);
    EXPECT_EQ(PinholeRoadRepeat::s_RouterHost.Get(), nullptr);
    s.Click(one.b);
    EXPECT_FALSE(one.b->isConnected);
    one.a->SetEnabled(true);
    EXPECT_EQ(PinholeRoadRepeat::s_RouterHost.Get(), one.a);
    s.Click(one.b);
    EXPECT_TRUE(one.b->isConnected);
}

TEST(PinholeRoadRepeat, WithoutABackupTheConnectionCompletesWithoutAThread) {
    RoadScene s;
    auto one = s.MakePair("One", 0);
    one.a->thread = one.b->thread = nullptr;  // set after creation: no backup was made from it
    // Both pinholes made one from the authored thread.
    for (int i = 0; i < 2; ++i) {
        Destroy(s.engine.FindByName("OneThread_backup", true));
        s.Frame();
    }
    ASSERT_EQ(s.engine.FindByName("OneThread_backup", true), nullptr);
    Log::ClearCapture();
    s.Click(one.a);
    s.Click(one.b);
    EXPECT_TRUE(Log::Contains("[PinholeRoadRepeat] 缺少 thread 备份，无法重建。", LogLevel::Warning));
    EXPECT_TRUE(one.a->isConnected && one.b->isConnected);
    EXPECT_FALSE(one.b->canClick);
    EXPECT_FALSE(one.wall->activeSelf());
    EXPECT_EQ(PinholeRoadRepeat::CurrentThread(), nullptr);
    EXPECT_EQ(s.events, (std::vector<std::string>{"spawned:none"}));
}

TEST(PinholeRoadRepeat, DestroyAfterConnectOnThePartnerRemovesBothPinholesAtOnce) {
    RoadScene s;
    auto one = s.MakePair("One", 0);
    SceneObject* iconA = SceneObject::Create("iconA");
    SceneObject* iconB = SceneObject::Create("iconB");
    iconA->SetActive(false);
    iconB->SetActive(false);
    one.a->playerIcon = iconA;
    one.b->playerIcon = iconB;
    one.b->destroyAfterConnect = true;
    s.Frame();
    const Ref<PinholeRoadRepeat> a = one.a, b = one.b;
    s.Click(one.b);
    s.Click(one.a, 0);
    EXPECT_TRUE(iconA->activeSelf());
    EXPECT_TRUE(iconB->activeSelf());
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST(PinholeRoadRepeat, InheritsNamedSettingsFromAPlainPinhole) {
    RoadScene s;
    SceneObject* o = SceneObject::Create("P");
    SceneObject* thread = SceneObject::Create("t");
    SceneObject* wall = SceneObject::Create("w");
    SceneObject* light = SceneObject::Create("l");
    thread->SetActive(false);
    // Staged, so that both components are set before either is created.
    s.engine.BeginStaging();
    auto* pin = o->AddComponent<Pinhole>();
    pin->thread = thread;
    pin->invisibleWall = wall;
    pin->lightObject = light;
    pin->lightGroup = "PlainGroup";
    pin->threadWidth = 0.0f;   // not > 0: kept
    pin->clickVolume = 0.5f;
    pin->clickDelay = 0.25f;
    pin->destroyAfterConnect = false;
    pin->shouldDrawLine = false;
    pin->pinholeLayerName = "";  // empty: kept
    auto* road = o->AddComponent<PinholeRoadRepeat>();
    road->shouldDrawLine = true;
    road->destroyAfterConnect = true;
    road->threadWidth = 0.4f;
    s.engine.EndStaging();
    s.Frame();
    EXPECT_EQ(road->thread.Get(), thread);
    EXPECT_EQ(road->invisibleWall.Get(), wall);
    EXPECT_EQ(road->lightObject.Get(), nullptr);  // never inherited
    EXPECT_EQ(road->lightGroup, "DefaultGroup");
    EXPECT_FLOAT_EQ(road->threadWidth, 0.4f);
    EXPECT_FLOAT_EQ(road->clickVolume, 0.5f);
    EXPECT_FLOAT_EQ(road->clickDelay, 0.25f);
    EXPECT_TRUE(road->shouldDrawLine);       // OR
    EXPECT_TRUE(road->destroyAfterConnect);  // OR
    EXPECT_EQ(road->pinholeLayerName, "Pinhole");
    EXPECT_EQ(o->layer(), 3);
    EXPECT_EQ(pin->Field<Ref<Component>>("_repeat")->Get(), road);
}

TEST(PinholeRoadRepeat, OneShotModeTogglesAndCompletesOnce) {
    // Reached by turning reconnection off, or by a proximity component on the pinholes, which
    // leaves the road pinholes clickable although the player is nowhere near.
    for (bool byProximity : {false, true}) {
        SCOPED_TRACE(byProximity);
        RoadScene s;
        auto one = s.MakePair("One", 0);
        for (PinholeRoadRepeat* p : {one.a, one.b}) {
            if (byProximity) {
                p->object().AddComponent<game::PinholeWithUI>();
            } else {
                p->allowReconnect = false;
            }
        }
        s.Frame();
        EXPECT_TRUE(one.a->OneShotMode());
        s.Click(one.a);
        EXPECT_TRUE(one.a->isConnected);
        EXPECT_EQ(PinholeRoadRepeat::s_Armed.Get(), nullptr);  // no arming in one-shot mode
        s.Click(one.a);
        EXPECT_FALSE(one.a->isConnected);
        s.Click(one.a);
        s.Click(one.b);
        EXPECT_TRUE(one.thread->activeSelf());  // the authored thread itself is shown
        EXPECT_FALSE(one.b->canClick);
        EXPECT_TRUE(one.a->canClick);
        EXPECT_FALSE(one.wall->activeSelf());
        EXPECT_EQ(PinholeRoadRepeat::CurrentThread(), nullptr);
    }
}

TEST(PinholeRoadRepeat, ClearGlobalRouteAndNotifyThreadCut) {
    RoadScene s;
    auto one = s.MakePair("One", 0);
    s.Frame();
    s.Click(one.a);
    s.Click(one.b);
    // A cut of anything but the active thread is ignored.
    PinholeRoadRepeat::NotifyThreadCut(one.wall);
    EXPECT_TRUE(one.a->isConnected);
    PinholeRoadRepeat::NotifyThreadCut(PinholeRoadRepeat::CurrentThread());
    EXPECT_FALSE(one.a->isConnected);
    EXPECT_FALSE(one.b->isConnected);

    s.Click(one.a);
    s.Click(one.b);
    SceneObject* built = PinholeRoadRepeat::CurrentThread();
    one.b->ClearGlobalRoute();
    EXPECT_TRUE(built->destroyPending());
    EXPECT_EQ(PinholeRoadRepeat::CurrentThread(), nullptr);
    EXPECT_FALSE(one.a->isConnected);
    EXPECT_TRUE(one.a->canClick && one.b->canClick);
    s.Frame();
}

TEST(ThreadRouteRegistry, MembershipAndChanges) {
    ThreadRouteRegistry::Reset();
    int changes = 0;
    ThreadRouteRegistry::Changed().Add([&] { ++changes; });
    ThreadRouteRegistry::SetActive("river", true);
    ThreadRouteRegistry::SetActive("river", true);  // no change, no event
    ThreadRouteRegistry::SetActive("  ", true);     // blank: ignored
    ThreadRouteRegistry::SetActive(static_cast<const char*>(nullptr), true);
    ThreadRouteRegistry::SetActive("hill", true);
    ThreadRouteRegistry::SetActive("hill", false);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(ThreadRouteRegistry::IsActive("river"));
    EXPECT_FALSE(ThreadRouteRegistry::IsActive("River"));  // exact case
    EXPECT_FALSE(ThreadRouteRegistry::IsActive(""));
    EXPECT_FALSE(ThreadRouteRegistry::IsActive(static_cast<const char*>(nullptr)));

    const std::vector<std::string> none;
    const std::vector<std::string> both{"river", "hill"};
    const std::vector<std::string> river{"river"};
    struct Case {
        const std::vector<std::string>* ids;
        bool any, all;
    };
    for (const Case& c : {Case{nullptr, false, false}, Case{&none, false, true}, Case{&both, true, false},
                          Case{&river, true, true}}) {
        EXPECT_EQ(ThreadRouteRegistry::AnyActive(c.ids), c.any);
        EXPECT_EQ(ThreadRouteRegistry::AllActive(c.ids), c.all);
    }
    ThreadRouteRegistry::Reset();
}

}  // namespace
