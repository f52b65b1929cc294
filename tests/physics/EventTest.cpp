// Contact and trigger calls: sequences, who hears them, and what disabling, destroying and
// deactivating do to open pairs.
#include <functional>

#include "tests/physics/PhysicsFixture.h"

using namespace host;

namespace physicstest {
namespace {

// A body gliding along x through a trigger box at the origin: from x = -3 at 10 units/s it is
// inside from about x = -1 to x = 1, during steps 10 to 20.
struct Glider {
    RigidBody* body;
    BoxCollider* zone;
};

class TriggerTest : public PhysicsTest {
protected:
    Glider Make() {
        BoxCollider* zone = Box("zone", {0, 0, 0}, {1, 1, 1}, true);
        zone->SetTrigger(true);
        RigidBody* b = Ball("mover", {-3, 0, 0}, false, true);
        b->SetVelocity({10, 0, 0});
        return {b, zone};
    }
};

TEST_F(TriggerTest, PassThroughEntersStaysAndExits) {
    Make();
    Step(40);
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:enter:mover", "mover:enter:zone",
                                                             "zone:exit:mover", "mover:exit:zone"}));
    int stays = EventLog::Count("zone:stay:mover");
    EXPECT_GE(stays, 8);
    EXPECT_EQ(stays, EventLog::Count("mover:stay:zone"));
    // Stays come only between enter and exit.
    const auto& lines = EventLog::Lines();
    EXPECT_EQ(lines.front(), "zone:enter:mover");
    EXPECT_EQ(lines.back(), "mover:exit:zone");
}

TEST_F(TriggerTest, LeavingTheWorldEndsOpenPairsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Glider&, Engine&)> act;
        std::vector<std::string> expected;  // changes after the enter pair, up to one frame later
    } cases[] = {
        {"trigger disabled", [](Glider& g, Engine&) { g.zone->SetEnabled(false); },
         {"zone:exit:mover", "mover:exit:zone"}},
        {"mover collider disabled",
         [](Glider& g, Engine&) { g.body->GetComponent<Collider>()->SetEnabled(false); },
         {"zone:exit:mover", "mover:exit:zone"}},
        // The deactivated side's own components are off already; only the other side hears.
        {"trigger object deactivated", [](Glider& g, Engine&) { g.zone->object().SetActive(false); },
         {"mover:exit:zone"}},
        {"mover destroyed", [](Glider& g, Engine& e) { e.Destroy(&g.body->object()); }, {"zone:exit:mover"}},
        {"trigger collider destroyed", [](Glider& g, Engine& e) { e.Destroy(g.zone); },
         {"zone:exit:mover", "mover:exit:zone"}},
        // Removing the body leaves a static collider that touches a static trigger no more.
        {"mover body disabled", [](Glider& g, Engine&) { g.body->SetEnabled(false); },
         {"zone:exit:mover", "mover:exit:zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine2;  // a fresh world for each case
        Layers::Reset();
        EventLog::Lines().clear();
        Glider g = Make();
        engine2.RunFrames(15, 0.02f);
        ASSERT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:enter:mover", "mover:enter:zone"}));
        EventLog::Lines().clear();
        c.act(g, engine2);
        engine2.RunFrames(1, 0.02f);
        EXPECT_EQ(EventLog::Changes(), c.expected);
        EventLog::Lines().clear();
        engine2.RunFrames(10, 0.02f);
        EXPECT_TRUE(EventLog::Changes().empty());
    }
}

TEST_F(TriggerTest, ReenablingEntersAgain) {
    Glider g = Make();
    Step(15);
    EventLog::Lines().clear();
    g.zone->SetEnabled(false);
    // The exit is delivered at once, before any further step.
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:exit:mover", "mover:exit:zone"}));
    EventLog::Lines().clear();
    g.zone->SetEnabled(true);
    Step();
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:enter:mover", "mover:enter:zone"}));
}

TEST_F(TriggerTest, StaticCollidersNeedABodyToReport) {
    BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone->SetTrigger(true);
    Box("crate", {0, 0, 0}, {1, 1, 1}, true);  // static, inside the zone
    Step(3);
    EXPECT_TRUE(EventLog::Lines().empty());
    // A kinematic body on the crate makes the pair report.
    SceneObject* crate = engine.FindByName("crate");
    crate->AddComponent<RigidBody>()->SetKinematic(true);
    Step();
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:enter:crate", "crate:enter:zone"}));
}

TEST_F(PhysicsTest, ChildCollidersReportToTheirObjectAndTheBodysObject) {
    Box("ground", {0, 0, 0}, {10, 1, 10}, true);
    SceneObject* root = Object("plank", {0, 2, 0}, true);
    RigidBody* body = root->AddComponent<RigidBody>();
    for (float x : {-1.0f, 1.0f}) {
        SceneObject* part = Object(x < 0 ? "left" : "right", {x, 2, 0}, true);
        part->transform().SetParent(&root->transform());
        part->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }
    Step(60);
    EXPECT_NEAR(root->transform().position().y, 0.75f, 0.03f);
    // Two colliders give two contacts: the ground hears both, each part its own, and the body's
    // object both.
    auto changes = EventLog::Changes();
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"ground:contact-start:left", "ground:contact-start:right",
                                                 "left:contact-start:ground", "plank:contact-start:ground",
                                                 "plank:contact-start:ground", "right:contact-start:ground"}));
    EXPECT_EQ(EventLog::Seen()["ground"].body, body);
    EXPECT_EQ(EventLog::Seen()["ground"].object, "plank");
    // Leaving with one of them ends one contact; the other stays open.
    EventLog::Lines().clear();
    engine.FindByName("left")->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"ground:contact-end:left", "left:contact-end:ground",
                                                             "plank:contact-end:ground"}));
    EventLog::Lines().clear();
    Step(5);
    EXPECT_GT(EventLog::Count("ground:contact-stay:right"), 0);
    EXPECT_EQ(EventLog::Count("ground:contact-stay:left"), 0);
}

TEST_F(PhysicsTest, TriggersOnABodyFollowItAndReportToItsObject) {
    // A head volume on a child of a moving body presses a static button.
    Box("button", {0, 3, 0}, {1, 0.2f, 1}, true)->object().SetTag("DoorButton");
    SceneObject* player = Object("player", {0, 0, 0}, true);
    player->AddComponent<CapsuleCollider>();
    RigidBody* body = player->AddComponent<RigidBody>();
    body->SetUseGravity(false);
    SceneObject* head = Object("head", {0, 1.2f, 0}, true);
    head->transform().SetParent(&player->transform());
    head->AddComponent<SphereCollider>()->SetTrigger(true);
    body->SetVelocity({0, 2, 0});
    Step(50);
    auto changes = EventLog::Changes();
    // The head's trigger meets the button before the body's capsule does.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[0], "button:enter:head");
    EXPECT_EQ(changes[1], "head:enter:button");
    EXPECT_EQ(changes[2], "player:enter:button");
    EXPECT_EQ(EventLog::Count("player:contact-start:button"), 1);
}

TEST_F(PhysicsTest, AnUnloadingSceneHearsNothingButOthersHearTheEnds) {
    Scene& level = engine.CreateScene("Level", -1, true);
    BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone->SetTrigger(true);
    ASSERT_EQ(zone->object().scene(), &level);
    RigidBody* player = Ball("player", {0, 0, 0}, false, true);
    engine.MarkPersistent(player->object());
    Step();
    ASSERT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:enter:player", "player:enter:zone"}));
    EventLog::Lines().clear();
    engine.UnloadScene(level);
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"player:exit:zone"}));
}

TEST_F(PhysicsTest, ContactsNeedADynamicBody) {
    // Kinematic against static reports nothing; a dynamic body landing on a kinematic one does.
    Box("ground", {0, 0, 0}, {10, 1, 10}, true);
    auto* lift = Box("lift", {0, 0.9f, 0}, {1, 1, 1}, true);
    lift->object().AddComponent<RigidBody>()->SetKinematic(true);
    Step(5);
    EXPECT_TRUE(EventLog::Lines().empty());
    Ball("ball", {0, 3, 0}, true, true);
    Step(60);
    EXPECT_EQ(EventLog::Count("lift:contact-start:ball"), 1);
    EXPECT_EQ(EventLog::Count("ball:contact-start:lift"), 1);
}

// Changes made by the calls themselves are safe: a receiver that destroys, disables or adds
// during delivery.
class Spoiler : public Component {
    HOST_COMPONENT(Spoiler, Component)
    void OnTriggerEnter(Collider& other) override {
        other.SetEnabled(false);  // ends the pair while its enter is being delivered
        object().AddComponent<EventLog>();
    }
};
HOST_REGISTER_COMPONENT(Spoiler, 0) {}

TEST_F(TriggerTest, ReceiversMayChangeTheWorldDuringDelivery) {
    Glider g = Make();
    g.zone->object().AddComponent<Spoiler>();
    Step(40);
    // The zone's log heard the enter; the pair ended inside that call, so the mover's side
    // hears the exit but not the stale enter; nothing further follows.
    auto changes = EventLog::Changes();
    EXPECT_EQ(changes, (std::vector<std::string>{"zone:enter:mover", "zone:exit:mover", "mover:exit:zone"}));
}

// Hears the stays of its object's contacts, with their points.
class StayProbe : public Component {
    HOST_COMPONENT(StayProbe, Component)
    void OnContactStay(const Contact& c) override {
        ++stays;
        points = c.points.size();
    }

public:
    int stays = 0;
    size_t points = 0;
};
HOST_REGISTER_COMPONENT(StayProbe, 0) {}

// On its first contact, gives another object a component that hears stays.
class Recruiter : public Component {
    HOST_COMPONENT(Recruiter, Component)
    void OnContactStart(const Contact&) override {
        if (target && !target->GetComponent<StayProbe>()) target->AddComponent<StayProbe>();
    }

public:
    SceneObject* target = nullptr;
};
HOST_REGISTER_COMPONENT(Recruiter, 0) {}

// A resting pair that nobody hears is cheap, but a component that starts hearing it during the
// step's earlier calls gets that step's stay, points and all.
TEST_F(PhysicsTest, AStayHeardFromHalfwayThroughAStepIsDelivered) {
    Box("ground", {0, 0, 0}, {10, 1, 10});
    RigidBody* rester = Ball("rester", {0, 1, 0});
    Step(5);
    ASSERT_EQ(world().openPairCount(), 1u);
    RigidBody* dropper = Ball("dropper", {3, 1, 0});
    dropper->object().AddComponent<Recruiter>()->target = &rester->object();
    Step();
    auto* probe = rester->object().GetComponent<StayProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->stays, 1);
    EXPECT_GT(probe->points, 0u);
    Step();
    EXPECT_EQ(probe->stays, 2);
}

}  // namespace
}  // namespace physicstest
