/*
 * Checks the values a tween writes and the frame of each write, and how a routine waits for
 * several others. RunTween turns a Tween description into a routine, whose write callback gets the
 * progress from 0 to 1 and a flag for the closing write. The fixture logs these calls with their
 * frame number, and the tests compare whole logs. SetUp runs frame 1, so a routine started
 * directly after it makes its first step there.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "host/core/Tween.h"
#include "tests/core/TestComponents.h"

using namespace host;
using coretest::Recorder;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
using Lines = std::vector<std::string>;

// Each write as "<k>@<frame>" (k to two places), the closing one as "end@<frame>".
struct Writes {
    Lines lines;
    // The closing write is logged without its k, so the expected lists pin when it comes but not
    // its value.
    void Add(float k, bool atEnd) {
        char text[32];
        if (atEnd) {
            std::snprintf(text, sizeof text, "end@%llu", static_cast<unsigned long long>(Time::FrameCount()));
        } else {
            std::snprintf(text, sizeof text, "%.2f@%llu", k, static_cast<unsigned long long>(Time::FrameCount()));
        }
        lines.emplace_back(text);
    }
};

class Tweens : public ::testing::Test {
protected:
    void SetUp() override {
        owner = SceneObject::Create("owner")->AddComponent<Recorder>();
        engine.Tick(kFrame);  // frame 1
    }
    // The time scale is set through a static call and not on the fixture's engine, so it is put
    // back for the tests that follow.
    void TearDown() override { Time::SetScale(1.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(kFrame);
    }
    // Returns a tween that logs into this fixture. The callback returns true to keep the tween
    // going; false would end it.
    Tween Recorded(float duration) {
        Tween tween;
        tween.duration = duration;
        tween.write = [this](float k, bool atEnd) {
            writes.Add(k, atEnd);
            return true;
        };
        return tween;
    }
    Engine engine;
    Recorder* owner = nullptr;
    Writes writes;
};

TEST_F(Tweens, StepsFrameByFrameAndCloseOnTheExactTarget) {
    // One frame covers (1/60) / 0.04 = 0.4167 of the way, so progress runs 0.42, 0.83 and then
    // 1.25, clamped to 1.00. Advancing first writes those three and closes one frame later.
    // Writing first begins at 0.00 and never shows 1.00 before the close. With endOnArrival the
    // closing write takes the place of the 1.00.
    struct Case {
        const char* name;
        float duration;
        float shortest;
        bool writeBeforeAdvance;
        bool endOnArrival;
        Lines expected;
    };
    // 0.04 s is 2.4 frames of 1/60 s.
    const Case cases[] = {
        {"advance then write", 0.04f, 0.0f, false, false, {"0.42@1", "0.83@2", "1.00@3", "end@4"}},
        {"write then advance", 0.04f, 0.0f, true, false, {"0.00@1", "0.42@2", "0.83@3", "end@4"}},
        {"end on arrival", 0.04f, 0.0f, false, true, {"0.42@1", "0.83@2", "end@3"}},
        {"zero length", 0.0f, 0.0f, false, false, {"end@1"}},
        {"zero length raised to the shortest", 0.0f, 0.0001f, false, false, {"1.00@1", "end@2"}},
        {"negative length", -1.0f, 0.0f, true, false, {"end@1"}},
    };
    for (const Case& c : cases) {
        writes.lines.clear();
        Tween tween = Recorded(c.duration);
        // Lifts a length of zero to a tiny one, so that a normal write at 1.00 comes before the
        // close. Without it, a zero or negative length closes in the first step.
        tween.shortest = c.shortest;
        tween.writeBeforeAdvance = c.writeBeforeAdvance;
        tween.endOnArrival = c.endOnArrival;
        const uint64_t start = Time::FrameCount();
        RoutineHandle h = owner->StartRoutine(RunTween(std::move(tween)));
        // Five frames are enough for the longest case, which closes in its fourth.
        Frames(5);
        EXPECT_FALSE(h.IsRunning()) << c.name;
        // Frame numbers relative to the starting frame, which counts as 1.
        Lines relative;
        // The engine is not reset between cases, so the absolute frames keep rising. With a start
        // at frame 6, a write in frame 7 becomes 7 - 6 + 1 = 2.
        for (const std::string& line : writes.lines) {
            const size_t at = line.find('@');
            relative.push_back(line.substr(0, at + 1) +
                               std::to_string(std::stoull(line.substr(at + 1)) - start + 1));
        }
        EXPECT_EQ(relative, c.expected) << c.name;
    }
}

TEST_F(Tweens, EasesTheClampedProgress) {
    Tween tween = Recorded(0.04f);
    // Only the written value is eased. The frames are the same as for the linear tween of this
    // length.
    tween.ease = SmoothStep01;
    owner->StartRoutine(RunTween(std::move(tween)));
    Frames(3);
    // smoothstep(5/12) = 0.3762, smoothstep(10/12) = 0.9259, smoothstep(1) = 1.
    EXPECT_EQ(writes.lines, (Lines{"0.38@1", "0.93@2", "1.00@3", "end@4"}));
}

TEST_F(Tweens, GameTimeStandsStillAtTimeScaleZeroWhileRealTimeRuns) {
    Writes real;
    // 0.03 s is 1.8 frames, so the real-time tween writes 0.56, then 1.11 clamped to 1.00, and
    // closes in the third step.
    Tween game = Recorded(0.03f);
    Tween unscaled = Recorded(0.03f);
    unscaled.timeBase = TimeBase::Real;
    unscaled.write = [&real](float k, bool atEnd) {
        real.Add(k, atEnd);
        return true;
    };
    Time::SetScale(0.0f);
    Frames(1);  // the scale applies from the next frame on
    RoutineHandle g = owner->StartRoutine(RunTween(std::move(game)));
    owner->StartRoutine(RunTween(std::move(unscaled)));
    Frames(2);
    // A tween that makes no progress still writes in each frame.
    EXPECT_EQ(writes.lines, (Lines{"0.00@2", "0.00@3", "0.00@4"}));
    EXPECT_EQ(real.lines, (Lines{"0.56@2", "1.00@3", "end@4"}));
    EXPECT_TRUE(g.IsRunning());
}

TEST_F(Tweens, StopConditionAndAGoneTargetEndItWithoutFurtherWrites) {
    bool stop = false;
    Tween stopped = Recorded(1.0f);
    stopped.stopWhen = [&stop] { return stop; };
    RoutineHandle s = owner->StartRoutine(RunTween(std::move(stopped)));
    Frames(1);
    stop = true;
    Frames(2);
    // One write came at the start and one from the single frame before the stop. The closing write
    // is left out as well.
    EXPECT_EQ(writes.lines.size(), 2u);
    EXPECT_FALSE(s.IsRunning());

    int calls = 0;
    Tween gone;
    gone.duration = 1.0f;
    // Stands for a target that disappears: the first call returns true and the second false. After
    // that neither another step nor a closing write may follow.
    gone.write = [&calls](float, bool) { return ++calls < 2; };
    RoutineHandle g = owner->StartRoutine(RunTween(std::move(gone)));
    Frames(3);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(g.IsRunning());
}

// With zero frames the loop never waits, so the routine ends within its own start.
Routine CoFrames(int frames, Lines* log, const char* name) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    log->push_back(std::string(name) + "@" + std::to_string(Time::FrameCount()));
}

Routine CoWaitAll(Component* owner, Lines* log) {
    std::vector<Routine> routines;
    routines.push_back(CoFrames(1, log, "short"));
    routines.push_back(CoFrames(3, log, "long"));
    // This form takes the routines themselves, with the component to run them on. The one below
    // takes handles of routines that were started earlier.
    co_await WaitForAll(*owner, std::move(routines));
    log->push_back("all@" + std::to_string(Time::FrameCount()));
    std::vector<RoutineHandle> ended;
    ended.push_back(owner->StartRoutine(CoFrames(0, log, "instant")));
    co_await WaitForAll(std::move(ended));
    log->push_back("again@" + std::to_string(Time::FrameCount()));
}

TEST_F(Tweens, WaitForAllResumesInTheStepTheLastRoutineEnds) {
    Lines log;
    owner->StartRoutine(CoWaitAll(owner, &log));
    // "all" shares frame 4 with "long", the slower of the two, so the wait adds no frame of its
    // own when the last routine ends.
    Frames(5);
    // Routines that have already ended still cost the waiting one a frame.
    EXPECT_EQ(log, (Lines{"short@2", "long@4", "all@4", "instant@4", "again@5"}));
}

}  // namespace
