// Breakable bodies: the order of demolition notifications, activation, and slicing into two
// fragments that fall and vanish.
#include <gtest/gtest.h>

#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/core/SceneObject.h"
#include "host/packages/BreakableBody.h"
#include "host/packages/SliceBlade.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/LineRenderer.h"

using namespace host;

namespace packtest {

// Stands for a sprite or line renderer: copied onto fragments.
class TestRenderer : public Component {
    HOST_COMPONENT(TestRenderer, Component)
    Color color = Color::White();
    // Holds a list as well as the plain colour above, so the copy is tested on a container too.
    std::vector<Vector3> points;
};
// Game logic on the breakable object: not copied.
class Marker : public Component {
    HOST_COMPONENT(Marker, Component)
    int value = 0;
};

// Both fields have to be registered, since the tests below expect them to arrive on fragments and
// in a plain field copy.
HOST_REGISTER_COMPONENT(TestRenderer, 0) {
    HOST_FIELD(t, color);
    HOST_FIELD(t, points);
}
// Marker is registered like the renderer, so its absence from fragments cannot be put down to a
// missing registration.
HOST_REGISTER_COMPONENT(Marker, 0) { HOST_FIELD(t, value); }

}  // namespace packtest

namespace {

using packtest::Marker;
using packtest::TestRenderer;

constexpr int kThreadLayer = 8;

class Breakable : public ::testing::Test {
protected:
    // The engine member is already built when this body runs, although it is declared last. Layer
    // names and the AnyDemolished listeners are static, so leftovers of an earlier test are
    // cleared before the scene is made.
    Breakable() {
        Layers::Reset();
        Layers::SetName(kThreadLayer, "Thread");
        BreakableBody::AnyDemolished().Clear();
        engine.CreateScene("Breakable");
    }
    // The listeners capture locals of the test that added them, so they must not outlive it.
    ~Breakable() override {
        BreakableBody::AnyDemolished().Clear();
        Layers::Reset();
    }
    // Time advances 0.02 s a frame, so 25 frames make up the 0.5 s fragment lifetime.
    void Step(int frames = 1) { engine.RunFrames(frames, 0.02f); }

    // A thread: a 4 × 0.2 × 0.2 box along x with a kinematic body, on the thread layer.
    BreakableBody* Thread(const std::string& name, Vector3 at, bool inactive = false) {
        SceneObject* o = engine.CreateObject(name);
        // The object stays inactive while it is put together, so that startInactive and the other
        // settings are in place when its components first become active.
        o->SetActive(false);
        o->SetLayer(kThreadLayer);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize({4, 0.2f, 0.2f});
        auto* rb = o->AddComponent<RigidBody>();
        // A body that starts inactive is deliberately left dynamic here. If it is kinematic later,
        // BreakableBody made it so.
        rb->SetKinematic(!inactive);
        auto* b = o->AddComponent<BreakableBody>();
        b->startInactive = inactive;
        b->fragmentLifetime = 0.5f;
        o->SetActive(true);
        return b;
    }
    // A blade: a trigger sphere with a slicing blade, far away until moved.
    SliceBlade* Blade(Vector3 at = {0, 50, 0}) {
        SceneObject* o = engine.CreateObject("Blade");
        o->transform().SetPosition(at);
        auto* s = o->AddComponent<SphereCollider>();
        s->SetRadius(0.2f);
        s->SetTrigger(true);
        auto* blade = o->AddComponent<SliceBlade>();
        // Only the thread layer is cut; a body moved to layer 0 is out of reach for this blade.
        blade->sliceableLayers = LayerMask::Of(kThreadLayer);
        return blade;
    }

    Engine engine;
};

TEST_F(Breakable, NotificationsGoToTheBodyThenEveryoneWithTheFlagAlreadySet) {
    BreakableBody* a = Thread("a", {0, 0, 0});
    BreakableBody* b = Thread("b", {0, 5, 0});
    std::vector<std::string> seen;
    // Builds a listener that writes who heard it, which body was demolished, and + or - for the
    // flag at that moment. "a1:a+" means listener a1 heard body a with its flag already set. The
    // name is captured as a pointer, which is fine for string literals.
    auto note = [&](const char* who) {
        return [&seen, who](BreakableBody& body) {
            seen.push_back(std::string(who) + ":" + body.object().name() + (body.demolished() ? "+" : "-"));
        };
    };
    a->onDemolished.Add(note("a1"));
    ListenerId dropped = a->onDemolished.Add(note("a-dropped"));
    a->onDemolished.Add(note("a2"));
    // Global listeners are added first but run after the body's own.
    BreakableBody::AnyDemolished().Add(note("g1"));
    ListenerId self = 0;
    // The id is known only after Add returns, so the lambda captures self by reference and reads
    // it when it runs.
    self = BreakableBody::AnyDemolished().Add([&](BreakableBody& body) {
        seen.push_back("once:" + body.object().name());
        BreakableBody::AnyDemolished().Remove(self);  // removing itself while raised
    });
    BreakableBody::AnyDemolished().Add(note("g2"));
    // Removed before anything is demolished, so "a-dropped" must not turn up in the list.
    a->onDemolished.Remove(dropped);

    a->Demolish();
    b->Demolish();
    a->Demolish();  // already demolished: nothing
    // Demolishing a runs its own two listeners and then the three global ones in the order they
    // were added. Removing "once" during that round must not make g2 miss its turn. Body b has no
    // listeners of its own, so only g1 and g2 remain for it, and the repeated call on a adds
    // nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"a1:a+", "a2:a+", "g1:a+", "once:a", "g2:a+", "g1:b+", "g2:b+"}));
    EXPECT_FALSE(a->object().activeSelf());  // kept, not destroyed: the flag stays readable
    Step(1);
    EXPECT_TRUE(a->demolished());
}

TEST_F(Breakable, InactiveBodyIsHeldUntilActivated) {
    BreakableBody* b = Thread("held", {0, 0, 0}, /*inactive=*/true);
    RigidBody* rb = b->rigidBody();
    ASSERT_NE(rb, nullptr);
    // Thread left this body dynamic, so the hold comes from startInactive.
    EXPECT_TRUE(rb->isKinematic());
    Step(10);
    EXPECT_FLOAT_EQ(b->transform().position().y, 0.0f);
    b->Activate();
    EXPECT_TRUE(b->activated());
    EXPECT_FALSE(rb->isKinematic());
    Step(10);
    // Ten frames are 0.2 s, in which a free fall at 9.81 covers about 0.2 units, so the limit of
    // 0.1 leaves room for the solver.
    EXPECT_LT(b->transform().position().y, -0.1f);
}

TEST_F(Breakable, BladeCutsBodyIntoTwoFragmentsThatFallAndVanish) {
    BreakableBody* thread = Thread("thread", {0, 0, 0});
    auto* look = thread->object().AddComponent<TestRenderer>();
    look->color = {1, 0, 0, 1};
    look->points = {{0, 0, 0}, {1, 1, 1}};
    thread->object().AddComponent<Marker>();
    SceneObject* child = engine.CreateObject("knot");
    child->transform().SetParent(&thread->transform(), false);
    // At x = 1 the knot lies to the right of the coming cut at 0.5, which decides the fragment it
    // ends up on.
    child->transform().SetLocalPosition({1, 0, 0});
    child->AddComponent<TestRenderer>()->color = {0, 1, 0, 1};

    SliceBlade* blade = Blade();
    // One frame with the blade still far away, so that the cut comes from its move into the
    // thread.
    Step(1);
    // The blade's x is where the thread must split; an off-centre value makes the halves unequal,
    // 2.5 and 1.5 long, so they cannot be mixed up.
    blade->transform().SetPosition({0.5f, 0, 0});
    Step(1);
    ASSERT_TRUE(thread->demolished());
    EXPECT_FALSE(thread->object().activeSelf());
    ASSERT_EQ(thread->fragments().size(), 2u);

    // Raw pointers, valid only while the fragments live. After the lifetime has passed, the
    // entries of fragments() are tested instead.
    SceneObject* a = thread->fragments()[0];
    SceneObject* b = thread->fragments()[1];
    EXPECT_EQ(a->name(), "thread_FragmentA");
    EXPECT_EQ(a->layer(), kThreadLayer);
    // The halves meet at the blade: [-2, 0.5] and [0.5, 2].
    Bounds ba = a->GetComponent<BoxCollider>()->bounds();
    Bounds bb = b->GetComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(ba.min().x, -2.0f, 1e-3f);
    EXPECT_NEAR(ba.max().x, 0.5f, 1e-3f);
    EXPECT_NEAR(bb.min().x, 0.5f, 1e-3f);
    EXPECT_NEAR(bb.max().x, 2.0f, 1e-3f);
    // Visuals are copied, logic is not.
    ASSERT_NE(a->GetComponent<TestRenderer>(), nullptr);
    EXPECT_EQ(a->GetComponent<TestRenderer>()->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(a->GetComponent<TestRenderer>()->points, look->points);
    EXPECT_EQ(a->GetComponent<Marker>(), nullptr);
    // Without a BreakableBody a fragment cannot be demolished again.
    EXPECT_EQ(a->GetComponent<BreakableBody>(), nullptr);
    // Children are shared out by position: the knot at x = 1 belongs to the half from 0.5 to 2.
    Transform* knot = b->transform().Find("knot");
    ASSERT_NE(knot, nullptr);
    EXPECT_EQ(knot->object().GetComponent<TestRenderer>()->color, (Color{0, 1, 0, 1}));

    float ya = a->transform().position().y;
    // 0.2 s, well inside the lifetime, so both fragments must still exist for the checks on their
    // movement.
    Step(10);
    ASSERT_TRUE(thread->fragments()[0]);
    EXPECT_LT(a->transform().position().y, ya - 0.05f);              // falling
    EXPECT_LT(a->transform().position().x, b->transform().position().x);  // apart
    Step(20);  // past the 0.5 s lifetime
    EXPECT_FALSE(thread->fragments()[0]);
    EXPECT_FALSE(thread->fragments()[1]);
}

// One row of the table below: three switches and whether the thread should be cut. Each row after
// the first turns off a single switch, so a failure points at one condition.
struct BladeCase {
    const char* name;
    bool bladeOn, colliderOn, onSliceableLayer;
    bool demolished;
};

TEST_F(Breakable, OnlyAnEnabledBladeCutsOnlySliceableLayers) {
    const BladeCase cases[] = {
        {"all on", true, true, true, true},
        {"blade off", false, true, true, false},
        {"collider off", true, false, true, false},
        {"other layer", true, true, false, false},
    };
    // Earlier threads stay in the scene, so each case works 10 units above the last. The highest
    // is at y = 30, still clear of the blade's starting height of 50.
    float y = 0.0f;
    for (const auto& c : cases) {
        BreakableBody* thread = Thread(c.name, {0, y, 0});
        // The layer changes after the thread was activated, so the blade has to go by the layer at
        // the time of the cut.
        if (!c.onSliceableLayer) thread->object().SetLayer(0);
        SliceBlade* blade = Blade();
        blade->SetEnabled(c.bladeOn);
        blade->GetComponent<SphereCollider>()->SetEnabled(c.colliderOn);
        Step(1);
        blade->transform().SetPosition({0, y, 0});
        Step(2);
        EXPECT_EQ(thread->demolished(), c.demolished) << c.name;
        // The old blade goes before the next case, leaving one blade at a time.
        engine.Destroy(&blade->object());
        Step(1);
        y += 10.0f;
    }
}

TEST_F(Breakable, AWorldSpaceLineIsSplitBetweenTheFragments) {
    BreakableBody* thread = Thread("line", {0, 1, 0});
    auto* line = thread->object().AddComponent<LineRenderer>();
    // The cut at x = 0.5 falls between the second and third point, not on one, so a new point has
    // to be made there.
    line->positions = {{-2, 1, 0}, {0, 1, 0}, {2, 1, 0}};
    line->startColor = {0, 0, 1, 1};
    thread->DemolishAt({0.5f, 1, 0});
    ASSERT_EQ(thread->fragments().size(), 2u);
    struct Expect {
        std::vector<float> xs;
    };
    // The new point at 0.5 closes the first part and opens the second, so the two lines meet
    // without a gap.
    const Expect expect[2] = {{{-2.0f, 0.0f, 0.5f}}, {{0.5f, 2.0f}}};
    for (int j = 0; j < 2; ++j) {
        SceneObject* f = thread->fragments()[j];
        auto* copy = f->GetComponent<LineRenderer>();
        ASSERT_NE(copy, nullptr);
        // Local points let the line travel with its falling fragment; world points would stay
        // behind.
        EXPECT_FALSE(copy->useWorldSpace);
        EXPECT_EQ(copy->startColor, (Color{0, 0, 1, 1}));
        ASSERT_EQ(copy->positions.size(), expect[j].xs.size()) << j;
        for (size_t i = 0; i < copy->positions.size(); ++i) {
            // Converted back to world space for comparison. No frame has run since the cut, so the
            // fragments have not fallen and y is still 1.
            Vector3 w = f->transform().TransformPoint(copy->positions[i]);
            EXPECT_NEAR(w.x, expect[j].xs[i], 1e-4f) << j << " " << i;
            EXPECT_NEAR(w.y, 1.0f, 1e-4f);
        }
    }
}

// Checks the copying by itself, without a cut. It needs no fixture, as neither layers nor
// demolition listeners are involved.
TEST(BreakableCopy, RegisteredFieldsCopyIntoAnotherComponent) {
    Engine engine;
    engine.CreateScene("Copy");
    auto* from = engine.CreateObject("a")->AddComponent<TestRenderer>();
    from->color = {0.1f, 0.2f, 0.3f, 0.4f};
    from->points = {{1, 2, 3}};
    auto* to = engine.CreateObject("b")->AddComponent<TestRenderer>();
    CopyRegisteredFields(*from, *to);
    EXPECT_EQ(to->color, from->color);
    EXPECT_EQ(to->points, from->points);
}

}  // namespace
