// A cage moved by a button. The press (StartCageMove) sinks the button, plays a click and fades
// in a looping move sound; a waiting routine polls the thread condition every 0.05 s, shaking
// the cage (and `extraJamShakeTargets`) while it fails. Once it passes, the cage travels along
// two segments (with an optional pause between them); `movingObjects` show during the travel,
// `finishObjects` on arrival, and the loop fades out. ResetSceneLike puts everything back.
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

class ButtonCage : public host::Component {
    HOST_COMPONENT(ButtonCage, host::Component)

    using PresenceRequirement = game::PresenceRequirement;

    host::Ref<host::Transform> cage;
    host::Ref<host::Transform> button;
    host::Vector3 cageTargetPos1{};
    float cageMoveTime1 = 0.6f;
    host::Vector3 cageTargetPos2{};
    float cageMoveTime2 = 0.6f;
    float waitBetweenSegments = 0.0f;
    host::Vector3 buttonTargetPos{};
    float buttonPressTime = 0.3f;
    host::Ref<host::SceneObject> holdThread;
    host::Ref<host::SceneObject> requiredThread;
    bool requireButton = true;
    bool requireThread = true;
    PresenceRequirement holdThreadPresence = PresenceRequirement::Ignore;
    std::vector<std::string> holdThreadNames{"holdThread"};
    host::Ref<host::Transform> searchRoot;
    std::vector<host::Ref<host::SceneObject>> movingObjects;
    std::vector<host::Ref<host::SceneObject>> finishObjects;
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
    std::vector<host::Ref<host::Transform>> extraJamShakeTargets;

    // The press (repeated calls are harmless).
    void StartCageMove();
    // Back to the start, at once with `instant`, else moving back over `tweenTime`.
    void ResetSceneLike(bool instant, float tweenTime);
    // Restarts the waiting routine of a pressed cage that has not moved and is not waiting.
    void NotifyThreadStateChanged();
    // The legacy hold / required thread check.
    bool LegacyThreadReady() const;
    bool ThreadConditionPasses() const;

    void OnCreate() override;

private:
    host::Routine WaitForThreadAndMove();
    host::Routine CageMove();
    host::Routine JamShake();
    void StartJamShake();
    void StopJamShake();
    void SetAll(const std::vector<host::Ref<host::SceneObject>>& objects, bool active);

    host::RoutineHandle jamShakeCo;
    host::RoutineHandle _waiterCo;
    host::RoutineHandle _loopFadeCo;
    std::vector<host::Vector3> _extraShakeBase;  // extra targets' positions when the shake began
    bool _created = false;

    bool isButtonPressed = false;
    bool hasMoved = false;
    bool waiterStarted = false;
    bool jamActive = false;

    host::Vector3 cageInitLocalPos{};
    host::Vector3 buttonInitLocalPos{};
};

}  // namespace game
