// The engine's end-of-frame soundness checks: a broken piece of its bookkeeping is named, and in
// a checked build the frame it broke in stops (or, logging, says so once and goes on).
#include <gtest/gtest.h>

#include <functional>

#include "host/core/Contract.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "tests/core/TestComponents.h"

namespace host {

// Reaches the engine's parts to break its bookkeeping on purpose, as a faulty engine change would.
struct EngineInternals {
    // Returns the engine's own index by reference, so a change made through it damages the running
    // engine and not a copy.
    static ObjectIndex& Index(Engine& e) { return e.index_; }
    static CallLists& Calls(Engine& e) { return e.callLists_; }
};

}  // namespace host

using namespace host;
using coretest::Plain;
using coretest::Recorder;

namespace {

// Three objects after their first frame: two recorders (one tagged) and one without calls.
struct World {
    // The engine member is already constructed when this body runs, so the objects are created
    // inside it. The tick is frame 1 and uses up the first-frame calls; clearing the log
    // afterwards leaves only what a test causes.
    World() {
        a = SceneObject::Create("a")->AddComponent<Recorder>();
        b = SceneObject::Create("b")->AddComponent<Recorder>();
        b->object().SetTag("Player");
        SceneObject::Create("c")->AddComponent<Plain>();
        engine.Tick(1.0f / 60);
        Log::ClearCapture();
    }
    ObjectIndex& index() { return EngineInternals::Index(engine); }
    CallLists& calls() { return EngineInternals::Calls(engine); }

    Engine engine;
    Recorder* a = nullptr;
    Recorder* b = nullptr;
};

TEST(FrameChecks, EachBrokenInvariantIsNamed) {
    // The baseline: an empty string means no fault, so whatever a case reports below comes from
    // its own damage.
    ASSERT_EQ(World().engine.CheckInvariants(), "") << "a busy frame leaves the bookkeeping sound";
    struct Case {
        const char* name;
        std::function<void(World&)> breakIt;
        const char* fault;
    };
    // Each case changes one list behind the engine's back, and the fault text names the list and
    // the entry. In the tag case b still carries "Player" and is entered a second time, which
    // shows up as a break in creation order. In the call-list case removing a leaves 1 member,
    // while a and b are both still live; the Plain object has no calls and is not counted.
    const Case cases[] = {
        {"a component left out of the type index", [](World& w) { w.index().Remove(*w.a); },
         "type index: \"a\" Recorder is missing under Component"},
        {"an object dropped from its name's list", [](World& w) { w.index().LeaveWithBatch(w.b->object()); },
         "name index: \"b\" is missing under \"b\""},
        {"an object listed twice under its tag", [](World& w) { w.index().Retagged(w.b->object(), ""); },
         "tag index: \"Player\" out of creation order"},
        {"a live component dropped from the call lists", [](World& w) { w.calls().Remove(*w.a); },
         "call lists: the frame list has 1 members for 2 live components"},
        {"a disabled component left in the call lists",
         [](World& w) {
             w.a->SetEnabled(false);
             // Disabling has already taken a out of the call lists, so it is put back by hand to
             // leave an entry that is not live.
             w.calls().Add(*w.a);
         },
         "call lists: in the frame list, \"a\" Recorder is not live"},
        {"a new component whose first-frame call was lost",
         [](World& w) { w.calls().CancelStart(*SceneObject::Create("d")->AddComponent<Recorder>()); },
         "call lists: \"d\" Recorder is live and waits for no first-frame call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps one case's damage out of the next.
        World w;
        c.breakIt(w);
        const std::string fault = w.engine.CheckInvariants();
        // Compares only the start of the report, so further detail may follow the expected text.
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
    }
}

TEST(FrameChecks, ABrokenFrameStopsWhereItBrokeOrLogsOnceAndGoesOn) {
    if (!HOST_FRAME_CHECKS) GTEST_SKIP() << "frame checks are built into debug and sanitizer builds only";
    World w;
    w.calls().Remove(*w.b);
    {
        // Frames 2 and 3 both meet the same broken list, but only frame 2 writes a line. The scope
        // ends before the abort mode is set.
        ScopedContractMode logging(ContractMode::LogOnce);
        w.engine.Tick(1.0f / 60);
        w.engine.Tick(1.0f / 60);
        EXPECT_EQ(Log::Count("[Contract]"), 1u);
        EXPECT_TRUE(Log::Contains("frame 2: call lists: the frame list has 1 members", LogLevel::Error));
    }
    // In this style the child process runs the test again from the start, so it too has played
    // frames 1 to 3 when the fatal tick comes, and the message names frame 4.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedContractMode aborting(ContractMode::Abort);
    EXPECT_DEATH(w.engine.Tick(1.0f / 60), "\\[Contract\\] CheckAtFrameEnd: frame 4: call lists");
}

}  // namespace
