#include "game/mechanisms/ButtonDoor.h"

#include <algorithm>

#include "game/fade/FadeTimes.h"
#include "host/core/Engine.h"
#include "host/core/Random.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ButtonDoor, 0) {
    HOST_FIELD(t, door);
    HOST_FIELD(t, button);
    HOST_FIELD(t, doorTargetHeight);
    HOST_FIELD(t, doorMoveTime);
    HOST_FIELD(t, buttonTargetPos);
    HOST_FIELD(t, buttonPressTime);
    HOST_FIELD(t, objectToDelete);
    HOST_FIELD(t, objectToShow);
    HOST_FIELD(t, holdThread);
    HOST_FIELD(t, useLegacyHoldCheck);
    HOST_FIELD(t, holdThreadPresence);
    HOST_FIELD(t, holdThreadNames);
    HOST_FIELD(t, searchRoot);
    DescribeButtonClick(t);
    DescribeMoveLoop(t);
    HOST_FIELD(t, jamShakeAmplitude);
    HOST_FIELD(t, jamShakeFrequency);
    HOST_FIELD(t, hasMoved);
    HOST_FIELD(t, _buttonInitLocalPos);
    HOST_FIELD(t, _doorInitLocalPos);
    HOST_FIELD(t, _buttonPressed);
    HOST_FIELD(t, _waiterStarted);
    HOST_FIELD(t, _jamActive);
    t.Operation("StartDoorMove", &ButtonDoor::StartDoorMove);
}

namespace {
constexpr double kPollSeconds = 0.05;
}  // namespace

void ButtonDoor::OnCreate() {
    // Start positions, and the sources made silent until the mechanism uses them.
    if (Transform* b = button.Get()) _buttonInitLocalPos = b->localPosition();
    if (Transform* d = door.Get()) _doorInitLocalPos = d->localPosition();
    _created = true;
    PrepareMechanismSounds(buttonSFXSource.Get(), moveLoopSource.Get(), moveSpatialBlend);
}

void ButtonDoor::StartDoorMove() {
    // 1. An open (or opening) door ignores further presses.
    if (hasMoved) return;
    // 2. The first press of a door with a button: click, sink the button, start the loop.
    if (!_buttonPressed && button) {
        _buttonPressed = true;
        PressButton(*this, buttonSFXSource.Get(), buttonSFXClip, buttonSFXVolume, button.Get(), _buttonInitLocalPos,
                    buttonTargetPos, buttonPressTime);
        StartMoveLoop(*this, moveLoopSource.Get(), moveLoopClip, moveLoopVolume, moveFadeIn, moveSpatialBlend,
                      _loopFadeCo);
    }
    // 3. One waiting routine per press cycle.
    if (!_waiterStarted) {
        _waiterStarted = true;
        StartRoutine(WaitForThreadAndMove());
    }
}

bool ButtonDoor::ThreadConditionPasses() const {
    // The legacy check reads the thread's own active flag, not its parents'.
    if (useLegacyHoldCheck) {
        if (const SceneObject* hold = holdThread.Get(); hold && hold->activeSelf()) return false;
    }
    return NamePresencePasses(holdThreadPresence, holdThreadNames, searchRoot.Get());
}

Routine ButtonDoor::WaitForThreadAndMove() {
    while (true) {
        // 1. Opened meanwhile.
        if (hasMoved) co_return;
        // 2. Released: stop shaking and open.
        if (ThreadConditionPasses()) {
            StopJamShake();
            if (!hasMoved) StartRoutine(DoorMove());
            co_return;
        }
        // 3. Still held: jammed.
        StartJamShake();
        co_await WaitSeconds(kPollSeconds);
    }
}

void ButtonDoor::StartJamShake() {
    if (_jamActive) return;
    _jamActive = true;
    if (!_jamShakeCo.IsRunning() && door) _jamShakeCo = StartRoutine(JamShake());
}

void ButtonDoor::StopJamShake() {
    if (!_jamActive) return;
    _jamActive = false;
    _jamShakeCo.Stop();
    if (Transform* d = door.Get()) d->SetLocalPosition(_doorInitLocalPos);
}

Routine ButtonDoor::JamShake() {
    // Each step puts the door at a random offset from its start position, in x and y, drawn
    // from the game's seeded random source.
    const Vector3 base = _doorInitLocalPos;
    while (true) {
        Transform* d = door.Get();
        if (!d) co_return;
        if (!_jamActive) {
            d->SetLocalPosition(base);
            co_return;
        }
        const float r1 = Random::Value();
        const float r2 = Random::Value();
        d->SetLocalPosition(base + Vector3{jamShakeAmplitude * (2.0f * r1 - 1.0f), jamShakeAmplitude * (2.0f * r2 - 1.0f), 0.0f});
        co_await WaitSeconds(1.0 / std::max(jamShakeFrequency, 1.0f));
    }
}

Routine ButtonDoor::DoorMove() {
    // 1. Once only; a door that is not set ends here.
    if (hasMoved) co_return;
    hasMoved = true;
    if (!door) co_return;
    // 2. Rise from where the door is to the open height.
    StopJamShake();
    const Vector3 from = door->localPosition();
    co_await LerpLocalPosition(door, from, {from.x, doorTargetHeight, from.z},
                               std::max(doorMoveTime, fade::kShortestFade));
    // 3. The loop fades out and stops.
    co_await EndMoveLoop(moveLoopSource, moveFadeOut, _loopFadeCo);
    // 4. What the open door removes and reveals.
    if (SceneObject* o = objectToDelete.Get()) Destroy(o);
    if (SceneObject* o = objectToShow.Get()) o->SetActive(true);
}

void ButtonDoor::ResetSceneLike(bool /*instant*/, float /*tweenTime*/) {
    StopAllRoutines();
    SilenceLoop(moveLoopSource.Get());
    _jamActive = false;
    _jamShakeCo.Stop();
    // A door that was never created has no start positions to go back to.
    if (_created) {
        if (Transform* d = door.Get()) d->SetLocalPosition(_doorInitLocalPos);
        if (Transform* b = button.Get()) b->SetLocalPosition(_buttonInitLocalPos);
    }
    hasMoved = false;
    _buttonPressed = false;
    _waiterStarted = false;
}

}  // namespace game
