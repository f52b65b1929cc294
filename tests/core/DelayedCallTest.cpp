/*
 * Checks calls that a component schedules by operation name. Each test builds a Fixture, which
 * runs one frame of 0.1 s before the test begins, then advances the engine in frames of that
 * length and reads the counter to see whether "Bump" has run.
 */
#include <gtest/gtest.h>

#include "host/core/Contract.h"
#include "tests/core/TestComponents.h"

using namespace host;
using coretest::Recorder;

namespace {

constexpr float kFrame = 0.1f;

struct Fixture {
    Engine engine;
    Recorder* r = nullptr;
    Fixture() {
        r = SceneObject::Create("R")->AddComponent<Recorder>();
        engine.Tick(kFrame);
    }
};

TEST(DelayedCall, RunsOnceAfterItsGameTimeAndCancelsByName) {
    Fixture f;
    // 0.35 s lies between the third frame (0.3 s) and the fourth (0.4 s), so rounding in the
    // summed frame times cannot shift the frame in which the call runs.
    f.r->CallLater("Bump", 0.35f);
    EXPECT_TRUE(f.r->IsCallPending("Bump"));
    f.engine.RunFrames(3, kFrame);
    EXPECT_EQ(f.r->counter, 0);
    f.engine.RunFrames(1, kFrame);
    EXPECT_EQ(f.r->counter, 1);
    EXPECT_FALSE(f.r->IsCallPending("Bump"));
    f.engine.RunFrames(5, kFrame);
    EXPECT_EQ(f.r->counter, 1);

    // Two waiting calls of one name both go with one cancel.
    f.r->CallLater("Bump", 0.2f);
    f.r->CallLater("Bump", 0.5f);
    f.r->CancelCall("Bump");
    EXPECT_FALSE(f.r->IsCallPending("Bump"));
    f.engine.RunFrames(8, kFrame);
    EXPECT_EQ(f.r->counter, 1);
}

TEST(DelayedCall, StandsStillAtTimeScaleZeroAndDiesWithItsComponent) {
    Fixture f;
    Time::SetScale(0.0f);
    f.r->CallLater("Bump", 0.1f);
    f.engine.RunFrames(10, kFrame);
    EXPECT_EQ(f.r->counter, 0);
    Time::SetScale(1.0f);
    f.engine.RunFrames(2, kFrame);
    EXPECT_EQ(f.r->counter, 1);

    f.r->CallLater("Bump", 0.1f);
    // Disabling drops the waiting call and enabling does not bring it back: 0.5 s later the
    // counter is still 1.
    f.r->SetEnabled(false);
    f.r->SetEnabled(true);
    f.engine.RunFrames(5, kFrame);
    EXPECT_EQ(f.r->counter, 1);
}

TEST(DelayedCall, UnknownOrArgumentTakingOperationSchedulesNothing) {
    Fixture f;
    ScopedContractMode mode(ContractMode::LogOnce);
    f.r->CallLater("NoSuchOperation", 0.1f);
    f.r->CallLater("AddAmount", 0.1f);
    EXPECT_FALSE(f.r->IsCallPending("NoSuchOperation"));
    EXPECT_FALSE(f.r->IsCallPending("AddAmount"));
    f.engine.RunFrames(3, kFrame);
    EXPECT_EQ(f.r->counter, 0);
}

}  // namespace
