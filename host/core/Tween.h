// Tweens: the one timed loop behind every fade, move and pulse, and a wait for several routines.
//
//   host::Tween fade;
//   fade.duration = 0.5f;
//   fade.timeBase = host::TimeBase::Real;
//   fade.ease = host::SmoothStep01;
//   fade.write = [sprite](float k, bool atEnd) {
//       host::SpriteRenderer* s = sprite.Get();
//       if (!s) return false;  // the target is gone: the tween ends here
//       s->color.a = host::TweenValue(1.0f, 0.0f, k, atEnd);
//       return true;
//   };
//   co_await host::RunTween(std::move(fade));
//
// What a tween promises, step by step (one step per frame, the first in the frame it starts):
//   1. The timer starts at 0; the duration is raised to `shortest` when that is above 0.
//   2. While the timer is below the duration, each step: ends at once when `stopWhen` answers
//      true; adds the frame time of its time base; writes the eased progress
//      ease(clamp01(timer / duration)); waits a frame. With `writeBeforeAdvance` the write comes
//      first, so the first step shows the start. A write that answers false ends the tween.
//   3. The first step at which the timer has reached the duration checks `stopWhen` once more and
//      then writes the exact target (atEnd true, k 1) and ends. With `endOnArrival` that closing
//      write is made in the step whose frame time reaches the duration, in place of its own write.
// So a duration of 0 with no shortest duration writes the target in the starting step; on game
// time a time scale of 0 stops the timer and the tween writes the same value every frame.
//
// WaitForAll ends in the first frame step after the current one in which none of the given
// routines is running (at least one frame, like every wait).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/core/Routine.h"

namespace host {

class Component;

enum class TimeBase : uint8_t {
    Game,  // scaled game time: stands still at a time scale of 0
    Real,  // unscaled real time
};

// This frame's duration in the given time base.
float FrameTimeOf(TimeBase base);

struct Tween {
    float duration = 0.0f;
    float shortest = 0.0f;  // shorter durations are raised to this; 0 or less: no minimum
    TimeBase timeBase = TimeBase::Game;
    // Maps the progress (already clamped to 0..1) to the written k; none: linear.
    std::function<float(float)> ease;
    // Writes one step. `atEnd` is true once, for the closing write of the exact target (k is
    // then 1). Answers false when its target is gone, which ends the tween. May be empty (a
    // timed wait).
    std::function<bool(float k, bool atEnd)> write;
    // Checked at the start of every step: true ends the tween without any further write (an
    // owner that was shut down).
    std::function<bool()> stopWhen;
    bool writeBeforeAdvance = false;
    bool endOnArrival = false;
};

// from + (to - from) * k for the steps, exactly `to` for the closing write.
inline float TweenValue(float from, float to, float k, bool atEnd) { return atEnd ? to : from + (to - from) * k; }

// Runs the tween as a routine (start it, or co_await it inside another routine).
Routine RunTween(Tween tween);

// Ends in the first frame step after this one in which none of `routines` is running.
Routine WaitForAll(std::vector<RoutineHandle> routines);
// Starts every routine on `owner` in order (each runs its first step at once), then waits for
// all of them as WaitForAll does.
Routine WaitForAll(Component& owner, std::vector<Routine> routines);

}  // namespace host
