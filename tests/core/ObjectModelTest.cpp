/*
 * Exercises the object tree through a live engine: parenting, look-ups by name, tag and type,
 * references after destruction, and unloading one of two scenes. SceneObject::Create is not handed
 * an engine, yet what it makes shows up in the fixture's engine and its active scene. Look-ups
 * skip inactive objects unless asked for them with true, and several tests build pairs that differ
 * in just that. Recorder components write to the list behind coretest::Calls(), which outlives a
 * test, so the test that reads it clears it first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/core/Contract.h"
#include "tests/TestFiles.h"
#include "tests/core/TestComponents.h"

using namespace host;
using coretest::Early;
using coretest::Plain;
using coretest::Recorder;

namespace {

class ObjectModel : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so counts and names start afresh and no
    // objects carry over.
    Engine engine;
};

// Rotations go through float arithmetic and may miss whole numbers slightly, hence a tolerance for
// each axis instead of equality.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(ObjectModel, SetParentKeepsOrKeepsNotTheWorldPlacement) {
    SceneObject* p = SceneObject::Create("p");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(Quaternion::Euler(0, 0, 90));
    p->transform().SetLocalScale({2, 2, 2});
    SceneObject* c = SceneObject::Create("c");
    c->transform().SetPosition({10, 2, 0});

    // Keeping the world placement means deriving a new local one: c lies (0, 2, 0) from p, turning
    // back by 90 degrees gives (2, 0, 0), and dividing by the scale 2 gives (1, 0, 0).
    c->transform().SetParent(&p->transform(), true);
    ExpectNear(c->transform().position(), {10, 2, 0});
    ExpectNear(c->transform().localPosition(), {1, 0, 0});  // rotated 90 about z, scaled 2
    // The world scale stays 1 although the parent's is 2, so the local scale must have become 0.5.
    ExpectNear(c->transform().lossyScale(), {1, 1, 1});

    SceneObject* d = SceneObject::Create("d");
    d->transform().SetLocalPosition({1, 0, 0});
    // With false the local values stay and the world ones follow: (1, 0, 0) is scaled to (2, 0,
    // 0), turned to (0, 2, 0) and moved by p to (10, 2, 0).
    d->transform().SetParent(&p->transform(), false);
    ExpectNear(d->transform().localPosition(), {1, 0, 0});
    ExpectNear(d->transform().position(), {10, 2, 0});

    // Moving the parent moves the children.
    p->transform().SetPosition({0, 0, 0});
    ExpectNear(c->transform().position(), {0, 2, 0});
    // c is already below p, so the call is refused and says so by returning false.
    EXPECT_FALSE(p->transform().SetParent(&c->transform()));  // no cycles
}

TEST_F(ObjectModel, HierarchyNavigation) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b");
    SceneObject* leaf = SceneObject::Create("leaf");
    a->transform().SetParent(&root->transform());
    b->transform().SetParent(&root->transform());
    leaf->transform().SetParent(&b->transform());
    EXPECT_EQ(root->transform().childCount(), 2);
    // Children keep the order in which they were attached: a has index 0 and b index 1.
    EXPECT_EQ(root->transform().GetChild(1), &b->transform());
    {
        // The braces keep the logging mode to this one look-up.
        ScopedContractMode logging(ContractMode::LogOnce);  // a child past the end is a caller's mistake
        EXPECT_EQ(root->transform().GetChild(2), nullptr);
    }
    // A path goes down one level per part, from the children of the transform asked. "a/leaf"
    // fails because leaf hangs under b.
    EXPECT_EQ(root->transform().Find("b/leaf"), &leaf->transform());
    EXPECT_EQ(root->transform().Find("a"), &a->transform());
    EXPECT_EQ(root->transform().Find("a/leaf"), nullptr);
    EXPECT_EQ(leaf->transform().root(), &root->transform());
    EXPECT_TRUE(leaf->transform().IsChildOf(root->transform()));
    EXPECT_EQ(engine.ActiveScene().rootCount(), 1u);
    // A null parent turns leaf into a root of its scene, so the count goes from 1 to 2.
    leaf->transform().SetParent(nullptr);
    EXPECT_EQ(engine.ActiveScene().rootCount(), 2u);
}

TEST_F(ObjectModel, LookUpsWithActiveAndInactiveObjects) {
    // The inactive twin is made first, so it would win by age if activity were ignored. That is
    // what tells the two forms of each look-up apart.
    SceneObject* off = SceneObject::Create("twin");
    off->SetTag("Player");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    SceneObject* on = SceneObject::Create("twin");
    on->SetTag("Player");
    auto* onRec = on->AddComponent<Early>();

    EXPECT_EQ(engine.FindFirst<Recorder>(), onRec);  // Early is a Recorder
    EXPECT_EQ(engine.FindFirst<Recorder>(true), off->GetComponent<Recorder>());
    // The inactive object holds a plain Recorder, which is no Early, so asking for inactive ones
    // too does not change the answer.
    EXPECT_EQ(engine.FindFirst<Early>(true), onRec);
    EXPECT_EQ(engine.FindAll<Recorder>().size(), 1u);
    EXPECT_EQ(engine.FindAll<Recorder>(true).size(), 2u);
    EXPECT_EQ(engine.FindWithTag("Player"), on);
    EXPECT_EQ(engine.FindWithTag("Player", true), off);
    EXPECT_EQ(engine.FindByName("twin"), on);
    EXPECT_EQ(engine.FindByName("missing"), nullptr);
    EXPECT_EQ(engine.FindFirst<Plain>(true), nullptr);

    // Name and tag change after the object was found by them, so the look-ups must follow later
    // changes and not what was set first.
    on->SetName("renamed");
    on->SetTag("");
    EXPECT_EQ(engine.FindByName("renamed"), on);
    // The inactive twin still carries the tag, but a look-up without true passes it over.
    EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
}

TEST_F(ObjectModel, ComponentsOnSelfParentsAndChildren) {
    SceneObject* top = SceneObject::Create("top");
    auto* topRec = top->AddComponent<Recorder>();
    SceneObject* mid = SceneObject::Create("mid");
    mid->transform().SetParent(&top->transform());
    SceneObject* low = SceneObject::Create("low");
    low->transform().SetParent(&mid->transform());
    auto* lowRec = low->AddComponent<Recorder>();

    // The search upwards begins at the object itself: low finds its own Recorder, while mid has
    // none and climbs to top.
    EXPECT_EQ(low->GetComponentInParent<Recorder>(), lowRec);
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), topRec);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), lowRec);
    low->SetActive(false);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(true), lowRec);
    // The object asked counts too, so the two are topRec and lowRec. Without true, the inactive
    // low drops out.
    EXPECT_EQ(top->GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(top->GetComponentsInChildren<Recorder>().size(), 1u);
}

TEST_F(ObjectModel, RefsCompareAndReadEmptyAfterDestruction) {
    SceneObject* o = SceneObject::Create("o");
    Ref<SceneObject> a(o), b(o);
    // The transform goes together with its object, so this reference must read empty after o is
    // destroyed.
    Ref<Transform> t(&o->transform());
    EXPECT_TRUE(a == b);
    Ref<Component> asComponent = t;
    EXPECT_EQ(asComponent.Get(), &o->transform());
    // The effect is checked with no Tick in between, unlike Destroy in the next test, where a Tick
    // runs before anything is counted.
    engine.DestroyImmediate(o);
    EXPECT_FALSE(a);
    EXPECT_FALSE(t);
    // A new object in the freed slot is not reached through the old reference.
    SceneObject* n = SceneObject::Create("n");
    EXPECT_FALSE(a);
    EXPECT_NE(a.Get(), n);
}

TEST_F(ObjectModel, ManyObjectsKeepIndexedLookUpsExact) {
    std::vector<SceneObject*> objs;
    for (int i = 0; i < 200; ++i) {
        // Names repeat every ten objects, so an odd or even index always means an odd or even
        // digit: removing even indexes wipes out n0, n2 and so on, and leaves the 20 holders of
        // each odd name.
        objs.push_back(SceneObject::Create(testfiles::Cat("n", i % 10)));
        objs.back()->AddComponent<Recorder>();
    }
    for (int i = 0; i < 200; i += 2) Destroy(objs[static_cast<size_t>(i)]);
    engine.Tick(0.01f);
    EXPECT_EQ(engine.CountOfType(Recorder::StaticType()), 100u);
    // Twenty objects are named n3, and the sequence number shows that the oldest of them is found.
    EXPECT_EQ(engine.FindByName("n3")->sequence(), objs[3]->sequence());
    EXPECT_EQ(engine.FindByName("n0"), nullptr);  // every n0 had an even index
    EXPECT_EQ(engine.FindFirst<Recorder>(), objs[1]->GetComponent<Recorder>());
    EXPECT_EQ(engine.ObjectCount(), 100u);
}

// Unloading sweeps roots, name lists and pending starts in one pass: what belongs to other
// scenes (same names, interleaved creation) must stay exactly as it was.
TEST_F(ObjectModel, UnloadingASceneLeavesTheOtherScenesIntact) {
    Scene& main = engine.ActiveScene();
    Scene& extra = engine.CreateScene("Extra", -1, false);
    std::vector<SceneObject*> kept;
    for (int i = 0; i < 6; ++i) {
        SceneObject* gone = SceneObject::Create("shared", &extra);
        gone->AddComponent<Recorder>();
        gone->SetTag("Shared");
        // Gives each doomed root a child, so unloading has to take whole trees and not just roots.
        SceneObject::Create("child", &extra)->transform().SetParent(&gone->transform(), false);
        kept.push_back(SceneObject::Create("shared", &main));
        kept.back()->AddComponent<Recorder>();
        kept.back()->SetTag("Shared");
    }
    // Cleared after the components were added, so the list holds just what unloading and the first
    // frame add.
    coretest::Calls().clear();
    engine.UnloadScene(extra);  // before any of them had its first frame
    EXPECT_EQ(main.rootObjects(), kept);
    // Comparing with kept checks the order as well: survivors stay in the order they were created.
    EXPECT_EQ(engine.FindAllWithTag("Shared"), kept);
    EXPECT_EQ(engine.FindByName("shared"), kept.front());
    EXPECT_EQ(engine.FindByName("child", true), nullptr);
    engine.Tick(0.01f);
    // Objects of both scenes share one name, so the count is what tells: 12 would mean the
    // unloaded six had still been started.
    EXPECT_EQ(std::count(coretest::Calls().begin(), coretest::Calls().end(), "shared:start"), 6);
}

}  // namespace
