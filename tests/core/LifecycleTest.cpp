/*
 * Checks when component hooks run and how destruction, scene loads and services fit into the
 * engine's frame. Recorders append "object:hook" texts to one shared list, which the fixture
 * empties before each test. Many tests empty it again after their set-up, tick the engine and
 * compare the exact list, so both order and absence are checked. The service tests at the end use
 * an engine of their own and count Draw calls.
 */
#include <gtest/gtest.h>

#include "tests/core/TestComponents.h"

using namespace host;
using coretest::Calls;
using coretest::Early;
using coretest::Late;
using coretest::Recorder;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { Calls().clear(); }
    // The recorded calls of one hook, in order.
    std::vector<std::string> Of(const std::string& hook) {
        // Picks the entries that end in a colon and the hook, and returns the object names before
        // it. Of("late") turns "a:late" into "a" but passes over "late:start", where the word is
        // the object.
        std::vector<std::string> out;
        for (const auto& c : Calls())
            if (c.size() > hook.size() && c.compare(c.size() - hook.size(), hook.size(), hook) == 0 &&
                c[c.size() - hook.size() - 1] == ':')
                out.push_back(c.substr(0, c.size() - hook.size() - 1));
        return out;
    }
    Engine engine;
};

using Names = std::vector<std::string>;

TEST_F(Lifecycle, PrioritiesOrderCreationStartAndFrames) {
    // The objects are made out of priority order on purpose: staging holds their hooks back until
    // all are known. Equal priorities keep their order of creation, so a comes before b.
    engine.BeginStaging();
    SceneObject::Create("a")->AddComponent<Recorder>();
    SceneObject::Create("late")->AddComponent<Late>();
    SceneObject::Create("early")->AddComponent<Early>();
    SceneObject::Create("b")->AddComponent<Recorder>();
    EXPECT_TRUE(Calls().empty());  // nothing runs while staging is open
    engine.EndStaging();
    // Each object gets create and enable as a pair before the next object gets its create.
    EXPECT_EQ(Calls(), (Names{"early:create", "early:enable", "a:create", "a:enable", "b:create", "b:enable",
                              "late:create", "late:enable"}));
    engine.Tick(1.0f / 60);
    EXPECT_EQ(Of("start"), (Names{"early", "a", "b", "late"}));
    EXPECT_EQ(Of("frame"), (Names{"early", "a", "b", "late"}));
    EXPECT_EQ(Of("late"), (Names{"early", "a", "b", "late"}));
}

TEST_F(Lifecycle, FrameOrderWithPhysicsSteps) {
    SceneObject::Create("r")->AddComponent<Recorder>();
    Calls().clear();
    engine.Tick(0.05f);  // 0.05 s of game time holds two 0.02 s physics steps
    // Start comes before the first physics step. The two steps use 0.04 s, and the remaining 0.01
    // s is too short for a third.
    EXPECT_EQ(Calls(), (Names{"r:start", "r:physics", "r:physics", "r:frame", "r:late"}));
    Time::SetScale(0.0f);
    Calls().clear();
    engine.Tick(0.05f);
    EXPECT_EQ(Calls(), (Names{"r:frame", "r:late"}));  // time scale 0: no physics steps
    EXPECT_EQ(Time::FrameTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledFrameTime(), 0.05f);
}

TEST_F(Lifecycle, FrameTimeIsCappedAndPhysicsStepTimeIsFixed) {
    SceneObject::Create("r")->AddComponent<Recorder>();
    engine.Tick(2.0f);
    // The cap holds for game time only; the unscaled time still reports the full 2 s.
    EXPECT_FLOAT_EQ(Time::FrameTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledFrameTime(), 2.0f);
    // 0.3333 / 0.02 is 16.67, of which 16 whole steps run. Without the cap this one frame would
    // need about 100.
    EXPECT_EQ(Of("physics").size(), 16u);  // 0.3333 s / 0.02 s
}

TEST_F(Lifecycle, InactiveObjectsWaitForCreationUntilActivated) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->SetActive(false);
    SceneObject* child = SceneObject::Create("child");
    child->transform().SetParent(&parent->transform());
    // The child's own flag is on, but its parent is inactive, so even the create hook is put off.
    child->AddComponent<Recorder>();
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(Calls(), (Names{"child:create", "child:enable"}));
    parent->SetActive(false);
    EXPECT_EQ(Calls().back(), "child:disable");
    // The child was active only between frames, so this frame finds it inactive and does not start
    // it.
    engine.Tick(0.005f);
    EXPECT_TRUE(Of("start").empty());
}

TEST_F(Lifecycle, DisabledComponentsGetNoCallsAndStartOnFirstEnable) {
    auto* r = SceneObject::Create("r")->AddComponent<Recorder>();
    r->SetEnabled(false);
    // The two ticks of 0.005 s together stay below one 0.02 s physics step, which is why no
    // physics entry appears in the exact lists.
    engine.Tick(0.005f);
    EXPECT_EQ(Calls(), (Names{"r:create", "r:enable", "r:disable"}));
    Calls().clear();
    r->SetEnabled(true);
    engine.Tick(0.005f);
    // Create is not repeated, and the start missed in the earlier frame comes now, ahead of the
    // first frame call.
    EXPECT_EQ(Calls(), (Names{"r:enable", "r:start", "r:frame", "r:late"}));
}

TEST_F(Lifecycle, ComponentsCreatedDuringAFrameStartNextFrame) {
    auto* r = SceneObject::Create("r")->AddComponent<Recorder>();
    engine.Tick(0.005f);
    Calls().clear();
    // Created between frames: start and frame in the next frame.
    SceneObject::Create("n")->AddComponent<Recorder>();
    engine.Tick(0.005f);
    EXPECT_EQ(Of("start"), Names{"n"});
    EXPECT_EQ(Of("frame"), (Names{"r", "n"}));
    (void)r;
}

TEST_F(Lifecycle, DestructionTakesEffectAtTheEndOfTheFrame) {
    SceneObject* o = SceneObject::Create("doomed");
    o->SetTag("Enemy");
    SceneObject* child = SceneObject::Create("kid");
    child->transform().SetParent(&o->transform());
    // The recorder sits on the child while only the parent is destroyed, so its last calls show
    // that destruction reaches down the hierarchy.
    auto* rec = child->AddComponent<Recorder>();
    Ref<SceneObject> ref(o);
    Ref<Recorder> recRef(rec);
    engine.Tick(0.005f);
    Calls().clear();

    Destroy(o);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    EXPECT_EQ(engine.FindByName("doomed"), nullptr);  // but no longer live for look-ups
    EXPECT_EQ(engine.FindWithTag("Enemy"), nullptr);
    EXPECT_EQ(engine.FindFirst<Recorder>(), nullptr);
    // Passing true also finds an object that is already marked for destruction, so this tells
    // "hidden from look-ups" from "gone".
    EXPECT_NE(engine.FindByName("doomed", true), nullptr) << "not found when including inactive";
    engine.Tick(0.005f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(recRef);
    // A component marked for destruction still gets its frame and late calls in that last frame;
    // disable and destroy follow them.
    EXPECT_EQ(Calls(), (Names{"kid:frame", "kid:late", "kid:disable", "kid:destroy"}));
    EXPECT_EQ(engine.FindByName("doomed", true), nullptr);
    EXPECT_EQ(engine.ActiveScene().rootCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestructionWaitsForGameTime) {
    Ref<SceneObject> ref(SceneObject::Create("later"));
    Destroy(ref.Get(), 0.05f);
    // Two frames make 0.04 s, short of the 0.05 s delay. The paused frames add nothing, and the
    // last tick brings the total to 0.06 s.
    engine.RunFrames(2, 0.02f);
    EXPECT_TRUE(ref);
    Time::SetScale(0.0f);
    engine.RunFrames(5, 0.02f);
    EXPECT_TRUE(ref);  // game time stands still
    Time::SetScale(1.0f);
    engine.Tick(0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentKeepsItsObject) {
    SceneObject* o = SceneObject::Create("o");
    auto* r = o->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Destroy(r);
    // The look-up stops finding the component as soon as Destroy is called, before the next tick
    // has run.
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    engine.Tick(0.005f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->components().size(), 1u);  // the transform stays
    EXPECT_EQ(Calls().back(), "o:destroy");
}

TEST_F(Lifecycle, PersistentObjectsSurviveASingleSceneLoad) {
    // Kept as a copy, because this scene no longer exists when its name is looked up after the
    // load.
    const std::string firstName = engine.ActiveScene().name();
    SceneObject* keep = SceneObject::Create("keep");
    keep->AddComponent<Recorder>();
    SceneObject::Create("gone")->AddComponent<Recorder>();
    // Moves the object into the persistent scene, so it is not among the objects that go when the
    // active scene is replaced.
    engine.MarkPersistent(*keep);
    EXPECT_EQ(keep->scene(), &engine.PersistentScene());
    Calls().clear();

    std::vector<std::string> notes;
    engine.sceneLoaded.Add([&](Scene& s, LoadMode) { notes.push_back("loaded " + s.name()); });
    engine.activeSceneChanged.Add([&](Scene*, Scene& s) { notes.push_back("active " + s.name()); });
    SceneLoadRequest req;
    req.name = "Next";
    req.build = [](Scene& s) {
        SceneObject::Create("fresh", &s)->AddComponent<Recorder>();
        return true;
    };
    auto op = engine.QueueSceneLoad(std::move(req));
    // Queueing only records the request. The build and the swap of scenes happen inside the next
    // Tick.
    EXPECT_FALSE(op->done);
    EXPECT_EQ(engine.FindScene("Next"), nullptr);
    engine.Tick(0.005f);
    ASSERT_TRUE(op->done);
    EXPECT_EQ(engine.ActiveScene().name(), "Next");
    EXPECT_EQ(engine.FindScene(firstName), nullptr);
    EXPECT_NE(engine.FindByName("keep"), nullptr);
    EXPECT_EQ(engine.FindByName("gone", true), nullptr);
    // sceneLoaded is raised before activeSceneChanged.
    EXPECT_EQ(notes, (Names{"loaded Next", "active Next"}));
    // The old scene's objects go before the new one's are created.
    EXPECT_EQ(Calls()[0], "gone:disable");
    EXPECT_EQ(Calls()[1], "gone:destroy");
    EXPECT_EQ(Calls()[2], "fresh:create");
    // Still exactly zero after the tick that did the load, so that tick's 0.005 s is not counted
    // towards the new scene.
    EXPECT_DOUBLE_EQ(Time::SinceSceneLoad(), 0.0);
}

TEST_F(Lifecycle, AFailedSceneBuildChangesNothing) {
    SceneObject::Create("stay")->AddComponent<Recorder>();
    Calls().clear();
    SceneLoadRequest req;
    req.name = "Broken";
    req.build = [](Scene& s) {
        // An object is made before the build reports failure, so that there is something
        // half-built to discard.
        SceneObject::Create("half", &s)->AddComponent<Recorder>();
        return false;
    };
    auto op = engine.QueueSceneLoad(std::move(req));
    engine.Tick(0.005f);
    EXPECT_TRUE(op->done);
    EXPECT_TRUE(op->failed);
    EXPECT_NE(engine.FindByName("stay"), nullptr);
    EXPECT_EQ(engine.FindByName("half", true), nullptr);
    EXPECT_EQ(engine.FindScene("Broken"), nullptr);
    // Not even the create hook may have run for the discarded object. rfind with position 0 can
    // match only at the start, which makes it a prefix test.
    for (const auto& c : Calls()) EXPECT_EQ(c.rfind("half", 0), std::string::npos) << c;
}

TEST_F(Lifecycle, AdditiveLoadKeepsTheActiveScene) {
    Scene& first = engine.ActiveScene();
    SceneLoadRequest req;
    req.name = "Extra";
    // The loads that set no mode replace the active scene; this one adds beside it.
    req.mode = LoadMode::Additive;
    req.build = [](Scene& s) {
        SceneObject::Create("extra", &s);
        return true;
    };
    engine.QueueSceneLoad(std::move(req));
    engine.Tick(0.005f);
    // Compares addresses, so it must be the same scene object and not merely one of the same name.
    EXPECT_EQ(&engine.ActiveScene(), &first);
    EXPECT_NE(engine.FindScene("Extra"), nullptr);
    EXPECT_NE(engine.FindByName("extra"), nullptr);
}

}  // namespace

namespace {

struct CountingService : host::Subsystem {
    explicit CountingService(host::Engine&) {}
    void Draw() override { ++draws; }
    int draws = 0;
};

// A type of its own, because services are found by type: nothing else in the test may have made it
// before the first Draw does.
struct LateService : host::Subsystem {
    explicit LateService(host::Engine&) {}
    void Draw() override { ++draws; }
    int draws = 0;
};

// Makes a service from inside the frame, as a component's first use of a host service does.
struct MakesAServiceWhileDrawing : host::Subsystem {
    explicit MakesAServiceWhileDrawing(host::Engine& e) : engine(e) {}
    // The first Draw makes the service, and later ones find the same instance.
    void Draw() override { engine.Service<LateService>(); }
    host::Engine& engine;
};

TEST(Services, AServiceMadeDuringTheFrameJoinsSafely) {
    std::vector<std::unique_ptr<CountingService>> others;  // outlive the engine
    host::Engine engine;
    for (int i = 0; i < 8; ++i) {  // fill the subsystem list's capacity
        others.push_back(std::make_unique<CountingService>(engine));
        engine.AddSubsystem(others.back().get());
    }
    // Its Draw adds a subsystem while the engine is going through the list. A full list that has
    // to grow may move its elements, which would break a loop holding on to the old ones.
    engine.Service<MakesAServiceWhileDrawing>();
    engine.RunFrames(2);
    // Two draws in two frames: the service was made during the first frame's drawing and was still
    // drawn in it.
    EXPECT_EQ(engine.Service<LateService>().draws, 2);  // joined in its first frame
}

TEST(Services, MadeOnceOnFirstUseAndJoinTheFrame) {
    host::Engine engine;
    // FindService only looks and returns null when there is none, whereas Service makes the
    // instance.
    EXPECT_EQ(engine.FindService<CountingService>(), nullptr);
    CountingService& s = engine.Service<CountingService>();
    EXPECT_EQ(&engine.Service<CountingService>(), &s);
    engine.RunFrames(3);
    EXPECT_EQ(s.draws, 3);
}

}  // namespace
