/*
 * Checks that cloning a scene object copies its whole tree, including component fields, and
 * decides for each reference whether to redirect it. References to something inside the copied
 * tree must lead to the matching copy, and those to something outside must stay as they are. SetUp
 * builds one tree with both kinds, and the tests clone either its root or its child, so the same
 * reference can be inside in one test and outside in another. The shared call log shows when the
 * copies get their create and enable calls.
 */
#include <gtest/gtest.h>

#include "host/data/Clone.h"
#include "host/data/ComponentJson.h"
#include "tests/data/TestTypes.h"

using namespace host;
using datatest::Calls;
using datatest::Everything;
using datatest::Probe;
using datatest::Target;

namespace {

class Cloning : public ::testing::Test {
protected:
    void SetUp() override {
        engine.CreateScene("Play");
        outside = engine.CreateObject("Outside");
        outsideTarget = outside->AddComponent<Target>();
        holder = engine.CreateObject("Holder");
        // Moves the holder off the origin so that local and world placement differ: the root's
        // local (1,2,3) is (11,2,3) in the world.
        holder->transform().SetPosition({10, 0, 0});

        root = engine.CreateObject("Root");
        root->transform().SetParent(&holder->transform(), false);
        root->transform().SetLocalPosition({1, 2, 3});
        root->SetTag("Spring");
        root->SetLayer(4);
        child = engine.CreateObject("Child");
        child->transform().SetParent(&root->transform(), false);
        child->transform().SetLocalScale({2, 2, 2});
        childTarget = child->AddComponent<Target>();
        // Points upwards to the root. This is inside the tree when the root is cloned, but outside
        // when only the child is.
        child->AddComponent<Probe>()->partner = root;
        SceneObject* hidden = engine.CreateObject("Hidden");
        hidden->transform().SetParent(&child->transform(), false);
        hidden->SetActive(false);

        every = root->AddComponent<Everything>();
        // From here on, references to child and to the outside objects are mixed over plain
        // fields, list entries and event calls, so each place where a reference can sit is tried.
        every->other = child;
        every->target = outsideTarget;
        every->place = &child->transform();
        every->steps = {datatest::Step{}, datatest::Step{}};
        every->steps[0].who = child;
        every->steps[1].who = outside;
        every->numbers = {1, 2, 3};
        every->mood = datatest::Mood::Calm;
        every->onDone.calls = {{Ref<Object>(childTarget), "Hit", {}}, {Ref<Object>(outsideTarget), "HitWith", 3}};
        every->onDone.AddListener([] { Calls().push_back("listener"); });
        // Set away from the usual state so that the copy's enabled flag can be checked.
        every->SetEnabled(false);
        // Drops what building the original logged, so the tests see only calls caused by cloning.
        Calls().clear();
    }

    Engine engine;
    SceneObject* outside = nullptr;
    Target* outsideTarget = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* root = nullptr;
    SceneObject* child = nullptr;
    Target* childTarget = nullptr;
    Everything* every = nullptr;
};

TEST_F(Cloning, CopiesTheTreeAndPointsInsideReferencesAtTheCopy) {
    SceneObject* copy = Clone(*root, &holder->transform());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, root);
    EXPECT_EQ(copy->name(), "Root");
    EXPECT_EQ(copy->tag(), "Spring");
    EXPECT_EQ(copy->layer(), 4);
    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    EXPECT_EQ(copy->transform().localPosition(), (Vector3{1, 2, 3}));
    ASSERT_EQ(copy->transform().childCount(), 1);
    // Children are reached by index on the copy, since a look-up by name could return the
    // original, which has the same name.
    SceneObject* copyChild = &copy->transform().GetChild(0)->object();
    ASSERT_NE(copyChild, child);
    EXPECT_EQ(copyChild->transform().localScale(), (Vector3{2, 2, 2}));
    SceneObject* copyHidden = &copyChild->transform().GetChild(0)->object();
    EXPECT_FALSE(copyHidden->activeSelf());

    auto* e = copy->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->enabled());
    EXPECT_EQ(e->other.Get(), copyChild);
    // Were this one redirected or cleared, the copy would lose its link to the rest of the scene.
    EXPECT_EQ(e->target.Get(), outsideTarget);  // outside the tree: kept
    EXPECT_EQ(e->place.Get(), &copyChild->transform());
    EXPECT_EQ(e->steps[0].who.Get(), copyChild);
    EXPECT_EQ(e->steps[1].who.Get(), outside);
    EXPECT_EQ(copyChild->GetComponent<Probe>()->partner.Get(), copy);
    // Every registered field reads the same (references by path: the copy sits where the original does).
    EXPECT_EQ(ComponentFieldsToJson(*e), ComponentFieldsToJson(*every));

    // Creation and enable ran for the copy once it was whole; the original is untouched.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Child:create", "Child:enable"}));
    EXPECT_EQ(every->other.Get(), child);

    // Event calls are remapped; run-time listeners stay with the original.
    Calls().clear();
    // Runs the copy's two calls: Hit on the copied child and HitWith, with its argument 3, on the
    // shared outside target. The listener would have added an entry to the log, so an empty log
    // shows that it was not copied.
    e->onDone.Invoke();
    EXPECT_EQ(copyChild->GetComponent<Target>()->hits, 1);
    EXPECT_EQ(childTarget->hits, 0);
    EXPECT_EQ(outsideTarget->lastArg, 3);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Cloning, WithoutAParentTheCopyKeepsTheWorldPlacement) {
    // No parent is given, so the copy becomes a root in the same scene. The child has no offset of
    // its own and stands at (11,2,3) through its parents, which the copy must now hold by itself.
    SceneObject* copy = Clone(*child);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().parent(), nullptr);
    EXPECT_EQ(copy->scene(), child->scene());
    EXPECT_EQ(copy->transform().position(), child->transform().position());
    EXPECT_EQ(copy->transform().localScale(), (Vector3{2, 2, 2}));
    // The partner pointed outside the copied tree.
    EXPECT_EQ(copy->GetComponent<Probe>()->partner.Get(), root);
}

TEST_F(Cloning, StagingHoldsBackTheCopysLifecycle) {
    engine.BeginStaging();
    // The tree is copied during staging, but its create and enable calls wait for EndStaging. They
    // then come in the same order as for an ordinary clone.
    Clone(*root);
    EXPECT_TRUE(Calls().empty());
    engine.EndStaging();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Child:create", "Child:enable"}));
}

}  // namespace
