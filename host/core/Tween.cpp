/*
 * Runs timed value changes as coroutines that advance once per frame, and waits for groups of
 * routines by polling their handles. RunTween takes its Tween by value, so the settings and
 * callbacks live in the coroutine frame across every wait and the lambdas may refer to them.
 */
#include "host/core/Tween.h"

#include <algorithm>

#include "host/core/Component.h"
#include "host/core/Engine.h"
#include "host/core/Math.h"

namespace host {

float FrameTimeOf(TimeBase base) {
    return base == TimeBase::Real ? Time::UnscaledFrameTime() : Time::FrameTime();
}

Routine RunTween(Tween tween) {
    const float d = tween.shortest > 0.0f ? std::max(tween.duration, tween.shortest) : tween.duration;
    auto stopped = [&tween] { return tween.stopWhen && tween.stopWhen(); };
    auto eased = [&tween](float progress) {
        const float k = Clamp01(progress);
        return tween.ease ? tween.ease(k) : k;
    };
    float t = 0.0f;
    // Entered first with t at 0, so d is above 0 wherever t / d is computed.
    while (t < d) {
        if (stopped()) co_return;
        if (tween.writeBeforeAdvance) {
            if (tween.write && !tween.write(eased(t / d), false)) co_return;
            t += FrameTimeOf(tween.timeBase);
        } else {
            t += FrameTimeOf(tween.timeBase);
            // With d 0.5, t 0.48 and a frame of 0.03, t becomes 0.51 and the closing write happens
            // now. Without the flag this step writes the clamped progress 1 and the closing write
            // follows a frame later.
            if (tween.endOnArrival && t >= d) break;
            if (tween.write && !tween.write(eased(t / d), false)) co_return;
        }
        co_await NextFrame();
    }
    if (stopped()) co_return;
    if (tween.write) tween.write(1.0f, true);
}

namespace {
bool AnyRunning(const std::vector<RoutineHandle>& routines) {
    return std::any_of(routines.begin(), routines.end(), [](const RoutineHandle& h) { return h.IsRunning(); });
}
}  // namespace

Routine WaitForAll(std::vector<RoutineHandle> routines) {
    // Polled frame by frame rather than through a condition wait, so that the list lives in
    // this routine's frame only.
    do {
        co_await NextFrame();
    } while (AnyRunning(routines));
}

Routine WaitForAll(Component& owner, std::vector<Routine> routines) {
    std::vector<RoutineHandle> started;
    started.reserve(routines.size());
    // This overload is a plain function, not a coroutine, so the routines start when it is called,
    // before the returned wait itself runs.
    for (Routine& r : routines) started.push_back(owner.StartRoutine(std::move(r)));
    return WaitForAll(std::move(started));
}

}  // namespace host
