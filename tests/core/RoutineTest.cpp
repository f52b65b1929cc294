/*
 * Checks in which frame, and at which point of it, a coroutine started on a component resumes
 * after each kind of wait. The routines write marks stamped with the frame count into a Trace, and
 * the tests tick the engine and compare the whole list, so both order and timing are pinned. SetUp
 * runs frame 1, so a routine started right away makes its first mark at 1 and the next tick is
 * frame 2. Traces and flags are handed over as plain pointers and must outlive the routines that
 * use them.
 */
#include <gtest/gtest.h>

#include "host/core/Scheduler.h"
#include "tests/core/TestComponents.h"

using namespace host;
using coretest::Recorder;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Appends "<tag><step>" to a log each time the routine passes a point.
struct Trace {
    std::vector<std::string> lines;
    // Stores the text, an "@" and the current frame count, for example "a@1".
    void Mark(const std::string& s) { lines.push_back(s + "@" + std::to_string(Time::FrameCount())); }
};

Routine CoWaitNextFrame(Trace* t) {
    t->Mark("a");
    co_await NextFrame();
    t->Mark("b");
    co_await NextFrame();
    t->Mark("c");
}

Routine CoWaitGame(Trace* t, double s) {
    t->Mark("begin");
    co_await WaitSeconds(s);
    t->Mark("end");
}

Routine CoWaitReal(Trace* t, double s) {
    t->Mark("begin");
    co_await WaitRealSeconds(s);
    t->Mark("end");
}

Routine CoChild(Trace* t) {
    t->Mark("child-start");
    co_await NextFrame();
    t->Mark("child-end");
}

// Awaiting another routine runs it as a child and holds the parent until it ends.
Routine CoParent(Trace* t) {
    t->Mark("parent-start");
    co_await CoChild(t);
    t->Mark("parent-resumed");
    co_await CoChild(t);
    t->Mark("parent-end");
}

Routine CoEndOfFrame(Trace* t) {
    t->Mark("before");
    co_await EndOfFrame();
    t->Mark("eof");
    co_await EndOfFrame();
    t->Mark("eof2");
}

Routine CoPhysics(Trace* t) {
    t->Mark("before");
    co_await NextPhysicsStep();
    t->Mark("physics");
}

// The lambda copies the pointer, not the bool, so a later change of the flag is seen at the next
// check. There is no mark before the wait, so an empty trace means the condition has not yet been
// accepted.
Routine CoUntil(Trace* t, bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    t->Mark("met");
}

// Never ends by itself; it stops only through its handle or its owner.
Routine CoForever(Trace* t) {
    for (;;) {
        t->Mark("tick");
        co_await NextFrame();
    }
}

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        owner = SceneObject::Create("owner")->AddComponent<Recorder>();
        engine.Tick(kFrame);  // frame 1
    }
    Engine engine;
    Recorder* owner = nullptr;
    Trace t;
};

using Lines = std::vector<std::string>;

TEST_F(Routines, FirstStepRunsAtOnceThenOneStepPerFrame) {
    RoutineHandle h = owner->StartRoutine(CoWaitNextFrame(&t));
    // The part up to the first wait runs inside StartRoutine, before any tick.
    EXPECT_EQ(t.lines, Lines{"a@1"});
    EXPECT_TRUE(h.IsRunning());
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    EXPECT_EQ(t.lines, (Lines{"a@1", "b@2", "c@3"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, WaitOfZeroTakesExactlyOneFrame) {
    // Even a wait that is already over does not continue in the same step.
    owner->StartRoutine(CoWaitGame(&t, 0.0));
    engine.Tick(kFrame);
    EXPECT_EQ(t.lines, (Lines{"begin@1", "end@2"}));
}

TEST_F(Routines, GameTimeStandsStillAtTimeScaleZeroWhileRealTimeRuns) {
    Trace real;
    owner->StartRoutine(CoWaitGame(&t, 0.05));
    owner->StartRoutine(CoWaitReal(&real, 0.05));
    Time::SetScale(0.0f);
    // These are frames 2 to 11. The real-time wait ends among them at 4, while the game-time wait
    // gathers nothing and needs its full three frames afterwards: 12, 13 and 14.
    for (int i = 0; i < 10; ++i) engine.Tick(kFrame);
    EXPECT_EQ(t.lines, Lines{"begin@1"});
    EXPECT_EQ(real.lines, (Lines{"begin@1", "end@4"}));  // 3 frames of 1/60 s reach 0.05 s
    Time::SetScale(1.0f);
    for (int i = 0; i < 3; ++i) engine.Tick(kFrame);
    EXPECT_EQ(t.lines, (Lines{"begin@1", "end@14"}));
}

TEST_F(Routines, NestedRoutineResumesItsParentInTheStepItEnds) {
    owner->StartRoutine(CoParent(&t));
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    // Frame 2 holds three marks: the first child ends, the parent resumes, and the second child
    // starts at once. Each child therefore costs one frame and the parent adds none.
    EXPECT_EQ(t.lines, (Lines{"parent-start@1", "child-start@1", "child-end@2", "parent-resumed@2",
                              "child-start@2", "child-end@3", "parent-end@3"}));
}

TEST_F(Routines, EndOfFrameResumesAfterDrawingOfTheSameFrame) {
    // Marks the drawing in the same trace, so the order of drawing and resuming within a frame can
    // be read off. It lives on the stack and has to be removed from the engine before the test
    // returns.
    struct Flag : Subsystem {
        Trace* t;
        void Draw() override { t->Mark("draw"); }
    } draw;
    draw.t = &t;
    engine.AddSubsystem(&draw);
    owner->StartRoutine(CoEndOfFrame(&t));
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    engine.RemoveSubsystem(&draw);
    // A second EndOfFrame awaited from within the end of frame 2 waits for the end of frame 3.
    EXPECT_EQ(t.lines, (Lines{"before@1", "draw@2", "eof@2", "draw@3", "eof2@3"}));
}

TEST_F(Routines, PhysicsStepWaitResumesAfterTheNextStep) {
    owner->StartRoutine(CoPhysics(&t));
    engine.Tick(0.01f);  // game time 0.0267: one physics step has passed (0.02)
    EXPECT_EQ(t.lines, (Lines{"before@1", "physics@2"}));
    Time::SetScale(0.0f);
    Trace t2;
    owner->StartRoutine(CoPhysics(&t2));
    engine.Tick(kFrame);
    EXPECT_EQ(t2.lines, Lines{"before@2"});  // no physics step while time stands still
}

TEST_F(Routines, WaitUntilChecksFromTheNextFrame) {
    bool flag = true;
    // The flag is already true, yet nothing is marked until the next frame makes the first check.
    owner->StartRoutine(CoUntil(&t, &flag));
    EXPECT_TRUE(t.lines.empty());
    engine.Tick(kFrame);
    EXPECT_EQ(t.lines, Lines{"met@2"});
    flag = false;
    Trace t2;
    owner->StartRoutine(CoUntil(&t2, &flag));
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    EXPECT_TRUE(t2.lines.empty());
    flag = true;
    engine.Tick(kFrame);
    // The second routine starts in frame 2, finds the flag false in 3 and 4, and goes on in 5, the
    // first frame after the change.
    EXPECT_EQ(t2.lines, Lines{"met@5"});
}

TEST_F(Routines, StopOneStopAllAndEndWithTheOwner) {
    Trace a, b;
    RoutineHandle ha = owner->StartRoutine(CoForever(&a));
    RoutineHandle hb = owner->StartRoutine(CoForever(&b));
    owner->StopRoutine(ha);
    EXPECT_FALSE(ha.IsRunning());
    EXPECT_TRUE(hb.IsRunning());
    engine.Tick(kFrame);
    // The stopped routine keeps just the mark from its start; the other one has gained a second
    // from the tick.
    EXPECT_EQ(a.lines.size(), 1u);
    EXPECT_EQ(b.lines.size(), 2u);
    owner->StopAllRoutines();
    EXPECT_FALSE(hb.IsRunning());

    RoutineHandle hc = owner->StartRoutine(CoForever(&t));
    owner->SetEnabled(false);  // disabling ends its routines
    EXPECT_FALSE(hc.IsRunning());
    owner->SetEnabled(true);
    RoutineHandle hd = owner->StartRoutine(CoParent(&t));
    Destroy(&owner->object());
    engine.Tick(kFrame);
    EXPECT_FALSE(hd.IsRunning());
    // The destroyed owner's routine was waiting on a nested child, so a count of zero shows that
    // the child ended with it.
    EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

TEST_F(Routines, RestartedRoutineIsIndependentOfItsPredecessor) {
    Trace a, b;
    RoutineHandle first = owner->StartRoutine(CoWaitNextFrame(&a));
    // Two starts of the same function give separate runs with different handles, so stopping the
    // first must not touch the second.
    RoutineHandle second = owner->StartRoutine(CoWaitNextFrame(&b));
    EXPECT_NE(first, second);
    first.Stop();
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    EXPECT_EQ(a.lines, Lines{"a@1"});
    EXPECT_EQ(b.lines, (Lines{"a@1", "b@2", "c@3"}));
}

Routine CoStopsItself(Recorder* owner, Trace* t) {
    t->Mark("one");
    // The call comes from inside the routine it stops. The code already running goes on, so "two"
    // is still marked, but it is not resumed after the wait below.
    owner->StopAllRoutines();
    t->Mark("two");  // runs on to its next wait, then ends
    co_await NextFrame();
    t->Mark("never");
}

TEST_F(Routines, ARoutineStoppingItselfEndsAtItsNextWait) {
    RoutineHandle h = owner->StartRoutine(CoStopsItself(owner, &t));
    EXPECT_FALSE(h.IsRunning());
    engine.Tick(kFrame);
    EXPECT_EQ(t.lines, (Lines{"one@1", "two@1"}));
}

TEST_F(Routines, AnInactiveComponentCannotStartRoutines) {
    owner->SetEnabled(false);
    RoutineHandle h = owner->StartRoutine(CoForever(&t));
    // The body is not entered at all: even the mark before the first wait is missing.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(t.lines.empty());
}

}  // namespace
