// A door raised by a button. The button is pressed by the player's head or a thrown paper
// airplane (StartDoorMove). The press sinks the button, plays a click and fades in a looping
// move sound; then a waiting routine polls the thread condition every 0.05 s. While it fails
// (a hold thread still holds the door) the door shakes in place, jammed, with the loop running;
// once it passes the door rises to `doorTargetHeight`, the loop fades out, `objectToDelete` is
// destroyed and `objectToShow` shown. ResetSceneLike puts everything back for a respawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/mechanisms/MechanismSupport.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/SceneObject.h"

namespace game {

class ButtonDoor : public host::Component {
    HOST_COMPONENT(ButtonDoor, host::Component)

    using PresenceRequirement = game::PresenceRequirement;

    host::Ref<host::Transform> door;
    host::Ref<host::Transform> button;
    float doorTargetHeight = 3.0f;
    float doorMoveTime = 1.5f;
    host::Vector3 buttonTargetPos{};
    float buttonPressTime = 0.3f;
    host::Ref<host::SceneObject> objectToDelete;
    host::Ref<host::SceneObject> objectToShow;
    host::Ref<host::SceneObject> holdThread;
    bool useLegacyHoldCheck = false;
    PresenceRequirement holdThreadPresence = PresenceRequirement::Ignore;
    std::vector<std::string> holdThreadNames{"holdThread"};
    host::Ref<host::Transform> searchRoot;
    host::Ref<host::AudioSource> buttonSFXSource;
    std::shared_ptr<host::AudioClip> buttonSFXClip;
    float buttonSFXVolume = 1.0f;
    host::Ref<host::AudioSource> moveLoopSource;
    std::shared_ptr<host::AudioClip> moveLoopClip;
    float moveLoopVolume = 1.0f;
    float moveFadeIn = 0.1f;
    float moveFadeOut = 0.25f;
    float moveSpatialBlend = 0.0f;
    float jamShakeAmplitude = 0.05f;
    float jamShakeFrequency = 30.0f;

    // The press (repeated calls are harmless).
    void StartDoorMove();
    // Back to the start: routines stopped, loop silent, door and button at their start
    // positions, ready to be pressed again. `objectToDelete` / `objectToShow` stay as they are.
    void ResetSceneLike(bool instant, float tweenTime);
    // The hold thread no longer holds the door.
    bool ThreadConditionPasses() const;

    bool buttonPressed() const { return _buttonPressed; }
    bool waiterStarted() const { return _waiterStarted; }
    bool jamActive() const { return _jamActive; }
    host::Vector3 doorInitLocalPos() const { return _doorInitLocalPos; }

    void OnCreate() override;

private:
    host::Routine WaitForThreadAndMove();
    host::Routine DoorMove();
    host::Routine JamShake();
    void StartJamShake();
    void StopJamShake();

    host::Vector3 _buttonInitLocalPos{};
    host::Vector3 _doorInitLocalPos{};
    bool _buttonPressed = false;
    bool _waiterStarted = false;
    bool _jamActive = false;
    bool _created = false;
    host::RoutineHandle _jamShakeCo;
    host::RoutineHandle _loopFadeCo;

    bool hasMoved = false;
};

}  // namespace game
