/*
 * Checks how the engine answers wrong calls and text that does not read as a number. The Contracts
 * fixture puts two recorders on separate objects, so that one can be misused with something
 * belonging to the other, and a scoped mode decides whether a mistake is logged or ends the
 * process. The conversion test needs no engine and reads its result from returned values and
 * counted warnings.
 */
#include <gtest/gtest.h>

#include <functional>

#include "host/core/Contract.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "tests/core/TestComponents.h"

using namespace host;
using coretest::Recorder;

namespace {

// Never finishes by itself, so the handle still running at the end of the test shows that the
// refused StopRoutine had no effect.
Routine CoForever() {
    for (;;) co_await NextFrame();
}

class Contracts : public ::testing::Test {
protected:
    void SetUp() override {
        a = SceneObject::Create("a")->AddComponent<Recorder>();
        b = SceneObject::Create("b")->AddComponent<Recorder>();
        Log::ClearCapture();
    }
    Engine engine;
    Recorder* a = nullptr;
    Recorder* b = nullptr;
};

// Wrong calls answer safely and say so once per place, naming whose call it was.
TEST_F(Contracts, MisuseLogsOnceWithItsContextAndReturnsSafely) {
    RoutineHandle ofB = b->StartRoutine(CoForever());
    struct Case {
        const char* name;
        std::function<void()> misuse;
        const char* context;
    };
    const Case cases[] = {
        {"child index", [&] { EXPECT_EQ(a->transform().GetChild(3), nullptr); }, "\"a\": child 3 of 0"},
        {"unbalanced staging", [&] { engine.EndStaging(); }, "EndStaging without a BeginStaging"},
        {"layer pair", [&] { EXPECT_FALSE(Layers::Collides(40, 0)); }, "layers 40 and 0"},
        {"layer pair set", [&] { Layers::SetCollides(-1, 2, false); }, "layers -1 and 2"},
        {"another's routine", [&] { a->StopRoutine(ofB); }, "\"a\": a Recorder cannot stop a routine of another"},
    };
    ScopedContractMode logging(ContractMode::LogOnce);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::ClearCapture();
        // The same mistake is made twice from one place, and the capture must hold a single line
        // for both.
        c.misuse();
        c.misuse();
        EXPECT_EQ(Log::Count("[Contract]"), 1u);
        EXPECT_TRUE(Log::Contains(c.context, LogLevel::Error));
    }
    EXPECT_TRUE(ofB.IsRunning());
    EXPECT_TRUE(Layers::Collides(0, 0));
    // A new mode setting lets each place report again.
    ScopedContractMode again(ContractMode::LogOnce);
    Log::ClearCapture();
    a->transform().GetChild(-1);
    EXPECT_EQ(Log::Count("[Contract]"), 1u);
}

TEST_F(Contracts, AbortModeStopsAtTheMistake) {
    // The threadsafe style runs the test binary again for the child process, so the fixture's
    // set-up is repeated there before the fatal call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedContractMode aborting(ContractMode::Abort);
    // The pattern is a regular expression, hence the escaped brackets. The object has no children,
    // so index 1 is out of range.
    EXPECT_DEATH(a->transform().GetChild(1), "\\[Contract\\] GetChild: \"a\": child 1 of 0");
}

TEST(ValueConversion, TextsReadAsNumbersOrWarnAndGiveZero) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
        size_t warnings;  // of both readings together
    };
    // "-3.5" warns once, because only the int reading loses something (-3). "99999999999" does not
    // fit an int and gives 0 there, but reads as a float. "12abc" keeps its leading 12 and warns
    // in both readings.
    const Case cases[] = {
        {"12", 12, 12.0f, 0},  {" +7 ", 7, 7.0f, 0},    {"-3.5", -3, -3.5f, 1}, {"99999999999", 0, 99999999999.0f, 1},
        {"abc", 0, 0.0f, 2},   {"12abc", 12, 12.0f, 2}, {"", 0, 0.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Log::ClearCapture();
        EXPECT_EQ(ValueToInt(Value(std::string(c.text))), c.asInt);
        EXPECT_FLOAT_EQ(ValueToFloat(Value(std::string(c.text))), c.asFloat);
        EXPECT_EQ(Log::Count("[Reflection] The text"), c.warnings);
    }
}

}  // namespace
