/*
 * Drives a caged mechanism through press, wait, travel and reset. StartCageMove takes the press
 * and starts WaitForThreadAndMove, which polls ThreadConditionPasses and shakes the cage until it
 * holds, then hands over to CageMove. Four flags carry the state between these steps:
 * isButtonPressed, waiterStarted, jamActive and hasMoved, the last set as the travel begins, not
 * when it ends. ResetSceneLike stops the routines and clears the flags, and it relies on the start
 * positions that OnCreate stored.
 */
#include "game/mechanisms/ButtonCage.h"

#include <algorithm>

#include "game/fade/FadeTimes.h"
#include "host/core/Engine.h"
#include "host/core/Random.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ButtonCage, 0) {
    HOST_FIELD(t, cage);
    HOST_FIELD(t, button);
    HOST_FIELD(t, cageTargetPos1);
    HOST_FIELD(t, cageMoveTime1);
    HOST_FIELD(t, cageTargetPos2);
    HOST_FIELD(t, cageMoveTime2);
    HOST_FIELD(t, waitBetweenSegments);
    HOST_FIELD(t, buttonTargetPos);
    HOST_FIELD(t, buttonPressTime);
    HOST_FIELD(t, holdThread);
    HOST_FIELD(t, requiredThread);
    HOST_FIELD(t, requireButton);
    HOST_FIELD(t, requireThread);
    HOST_FIELD(t, holdThreadPresence);
    HOST_FIELD(t, holdThreadNames);
    HOST_FIELD(t, searchRoot);
    HOST_FIELD(t, movingObjects);
    HOST_FIELD(t, finishObjects);
    DescribeButtonClick(t);
    DescribeMoveLoop(t);
    HOST_FIELD(t, jamShakeAmplitude);
    HOST_FIELD(t, jamShakeFrequency);
    HOST_FIELD(t, extraJamShakeTargets);
    HOST_FIELD(t, isButtonPressed);
    HOST_FIELD(t, hasMoved);
    HOST_FIELD(t, waiterStarted);
    HOST_FIELD(t, jamActive);
    HOST_FIELD(t, cageInitLocalPos);
    HOST_FIELD(t, buttonInitLocalPos);
    t.Operation("StartCageMove", &ButtonCage::StartCageMove);
    t.Operation("NotifyThreadStateChanged", &ButtonCage::NotifyThreadStateChanged);
}

namespace {
constexpr double kPollSeconds = 0.05;
}  // namespace

void ButtonCage::SetAll(const std::vector<Ref<SceneObject>>& objects, bool active) {
    for (const Ref<SceneObject>& r : objects)
        if (SceneObject* o = r.Get()) o->SetActive(active);
}

void ButtonCage::OnCreate() {
    if (Transform* c = cage.Get()) cageInitLocalPos = c->localPosition();
    if (Transform* b = button.Get()) buttonInitLocalPos = b->localPosition();
    // Marks the two stored positions as valid; without it a reset before creation would send the
    // cage and button to zero.
    _created = true;
    PrepareMechanismSounds(buttonSFXSource.Get(), moveLoopSource.Get(), moveSpatialBlend);
    SetAll(movingObjects, false);
    SetAll(finishObjects, false);
}

void ButtonCage::StartCageMove() {
    // 1. A cage that has moved ignores further presses.
    if (hasMoved) return;
    // 2. The first press: click, sink the button (from where it is), start the loop.
    if (!isButtonPressed) {
        isButtonPressed = true;
        Transform* b = button.Get();
        PressButton(*this, buttonSFXSource.Get(), buttonSFXClip, buttonSFXVolume, b,
                    b ? b->localPosition() : Vector3::Zero(), buttonTargetPos, buttonPressTime);
        StartMoveLoop(*this, moveLoopSource.Get(), moveLoopClip, moveLoopVolume, moveFadeIn, moveSpatialBlend,
                      _loopFadeCo);
    }
    // 3. One waiting routine per press cycle.
    if (!waiterStarted) {
        // Stays true after the routine ends, until a reset, so further presses never start a
        // second one.
        waiterStarted = true;
        _waiterCo = StartRoutine(WaitForThreadAndMove());
    }
}

void ButtonCage::NotifyThreadStateChanged() {
    // This gets past the guard when the waiter ended without a move, as it does when the condition
    // passed while no cage was set.
    if (!isButtonPressed || _waiterCo.IsRunning() || hasMoved) return;
    waiterStarted = true;
    _waiterCo = StartRoutine(WaitForThreadAndMove());
}

bool ButtonCage::LegacyThreadReady() const {
    // The hold thread is released when it is missing or inactive in the hierarchy; a required
    // thread, when set, must also be active.
    const SceneObject* hold = holdThread.Get();
    // An active hold thread blocks the cage whatever the required thread does. With the hold
    // thread gone and a required thread set but inactive, the result is still false.
    const bool holdReleased = !hold || !hold->activeInHierarchy();
    const SceneObject* required = requiredThread.Get();
    if (!required) return holdReleased;
    return holdReleased && required->activeInHierarchy();
}

bool ButtonCage::ThreadConditionPasses() const {
    // The tests are joined by "and", and each of the two switches drops its own test when off. The
    // name test comes last, so no names are looked up while an earlier test fails.
    if (requireButton && !isButtonPressed) return false;
    if (requireThread && !LegacyThreadReady()) return false;
    return NamePresencePasses(holdThreadPresence, holdThreadNames, searchRoot.Get());
}

Routine ButtonCage::WaitForThreadAndMove() {
    while (true) {
        // 1. Moved meanwhile.
        if (hasMoved) co_return;
        // 2. Released: stop shaking and move (a cage that is not set never moves).
        if (ThreadConditionPasses()) {
            // The shake ends before the travel starts, because CageMove reads its starting point
            // from where the cage is and would otherwise set off from a shaken offset.
            StopJamShake();
            if (!hasMoved && cage) StartRoutine(CageMove());
            co_return;
        }
        // 3. Still held: jammed.
        StartJamShake();
        co_await WaitSeconds(kPollSeconds);
    }
}

void ButtonCage::StartJamShake() {
    // The waiter calls this at every failed poll; the flag keeps one shake running instead of
    // restarting it every 0.05 s.
    if (jamActive) return;
    jamActive = true;
    if (!jamShakeCo.IsRunning() && (cage || !extraJamShakeTargets.empty())) jamShakeCo = StartRoutine(JamShake());
}

void ButtonCage::StopJamShake() {
    // Without this check, a call with no shake running would snap the cage back to its start
    // position.
    if (!jamActive) return;
    jamActive = false;
    // Stopping the routine from outside keeps it from reaching its own restore branch, so the
    // positions are put back here.
    jamShakeCo.Stop();
    if (Transform* c = cage.Get()) c->SetLocalPosition(cageInitLocalPos);
    for (size_t i = 0; i < extraJamShakeTargets.size() && i < _extraShakeBase.size(); ++i)
        if (Transform* t = extraJamShakeTargets[i].Get()) t->SetLocalPosition(_extraShakeBase[i]);
}

Routine ButtonCage::JamShake() {
    // The cage and every extra target move by the same random offset around where each was
    // when the shake began.
    const Vector3 base = cage ? cage->localPosition() : Vector3::Zero();
    // Kept index for index with the targets. An unset target leaves a zero entry, which is skipped
    // wherever the list is used.
    _extraShakeBase.assign(extraJamShakeTargets.size(), Vector3::Zero());
    for (size_t i = 0; i < extraJamShakeTargets.size(); ++i)
        if (Transform* t = extraJamShakeTargets[i].Get()) _extraShakeBase[i] = t->localPosition();
    while (true) {
        if (!jamActive) {
            if (Transform* c = cage.Get()) c->SetLocalPosition(base);
            for (size_t i = 0; i < extraJamShakeTargets.size(); ++i)
                if (Transform* t = extraJamShakeTargets[i].Get()) t->SetLocalPosition(_extraShakeBase[i]);
            co_return;
        }
        const float r1 = Random::Value();
        const float r2 = Random::Value();
        // Maps each random value from 0..1 to minus..plus the amplitude: at 0.05, a value of 0
        // gives -0.05, 0.5 gives 0 and 0.75 gives 0.025. Depth is not shaken.
        const Vector3 offset{jamShakeAmplitude * (2.0f * r1 - 1.0f), jamShakeAmplitude * (2.0f * r2 - 1.0f), 0.0f};
        // The offset is added to the stored base and not to the current position, so the shake
        // cannot drift.
        if (Transform* c = cage.Get()) c->SetLocalPosition(base + offset);
        for (size_t i = 0; i < extraJamShakeTargets.size(); ++i)
            if (Transform* t = extraJamShakeTargets[i].Get()) t->SetLocalPosition(_extraShakeBase[i] + offset);
        // A frequency of 30 waits about 0.033 s between offsets. The floor of 1 avoids dividing by
        // zero and turns smaller or negative settings into one offset per second.
        co_await WaitSeconds(1.0 / std::max(jamShakeFrequency, 1.0f));
    }
}

Routine ButtonCage::CageMove() {
    // 1. Once only.
    if (hasMoved) co_return;
    // From here on, presses and thread notices are ignored, even while the cage is still
    // travelling.
    hasMoved = true;
    StopJamShake();
    SetAll(movingObjects, true);
    SetAll(finishObjects, false);
    // 2.-4. Two segments, each from where the cage is, with an optional pause between them.
    if (Transform* c = cage.Get())
        co_await LerpLocalPosition(c, c->localPosition(), cageTargetPos1,
                                   std::max(cageMoveTime1, fade::kShortestFade));
    if (waitBetweenSegments > 0.0f) co_await WaitSeconds(waitBetweenSegments);
    // Fetched again after the waits. If the cage is no longer there, the segment is skipped and
    // the arrival steps still run.
    if (Transform* c = cage.Get())
        co_await LerpLocalPosition(c, c->localPosition(), cageTargetPos2,
                                   std::max(cageMoveTime2, fade::kShortestFade));
    // 5. Arrived.
    SetAll(movingObjects, false);
    SetAll(finishObjects, true);
    // 6. The loop fades out and stops.
    co_await EndMoveLoop(moveLoopSource, moveFadeOut, _loopFadeCo);
}

void ButtonCage::ResetSceneLike(bool instant, float tweenTime) {
    // Has to come before the moves back below: it ends the travel, wait and shake that would keep
    // writing positions, and would also end the new moves if called after them.
    StopAllRoutines();
    // The routine that would have faded the loop out may just have been stopped, so the loop is
    // silenced directly.
    SilenceLoop(moveLoopSource.Get());
    jamActive = false;
    jamShakeCo.Stop();
    if (_created) {
        // Moving back needs a running component; one that is not active jumps instead.
        if (instant || !isActiveAndEnabled()) {
            if (Transform* c = cage.Get()) c->SetLocalPosition(cageInitLocalPos);
            if (Transform* b = button.Get()) b->SetLocalPosition(buttonInitLocalPos);
        } else {
            if (Transform* c = cage.Get()) StartRoutine(LerpLocalPosition(c, c->localPosition(), cageInitLocalPos, tweenTime));
            if (Transform* b = button.Get()) StartRoutine(LerpLocalPosition(b, b->localPosition(), buttonInitLocalPos, tweenTime));
        }
    }
    SetAll(movingObjects, false);
    SetAll(finishObjects, false);
    // These are cleared together: hasMoved would block the next press, isButtonPressed would skip
    // its click and sinking, and waiterStarted would keep the waiter from starting.
    isButtonPressed = false;
    hasMoved = false;
    waiterStarted = false;
}

}  // namespace game
