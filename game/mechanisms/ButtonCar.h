// A car started by a paper airplane hitting its button (a contact with a collider tagged
// "PaperAirplane" on this object). The hit sinks the button, shows the wind object and starts
// the wind loop, which is heard only while the hearer stands in `windHearArea`. As soon as a
// required thread is present (an active object named like one of `threadNames`), the car drives
// along two segments with `wallsDuringMove` up and a move loop playing; on arrival the walls go
// down and the loop fades out. ResetSceneLike puts everything back for a respawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/SceneObject.h"

namespace game {

class ButtonCar : public host::Component {
    HOST_COMPONENT(ButtonCar, host::Component)

    host::Ref<host::Transform> button;
    host::Ref<host::Transform> car;
    std::vector<host::Ref<host::SceneObject>> wallsDuringMove;
    std::vector<std::string> threadNames{"requiredThread"};
    host::Ref<host::Transform> searchRoot;
    host::Vector3 fullPressLocalPos{};
    float pressTime = 0.25f;
    host::Vector3 carTargetLocalPos1{};
    float carMoveTime1 = 0.6f;
    host::Vector3 carTargetLocalPos2{};
    float carMoveTime2 = 0.6f;
    float waitBetweenSegments = 0.0f;
    host::Ref<host::AudioSource> moveLoopSource;
    std::shared_ptr<host::AudioClip> moveLoopClip;
    float moveLoopVolume = 1.0f;
    float moveFadeIn = 0.1f;
    float moveFadeOut = 0.25f;
    float moveSpatialBlend = 0.0f;
    host::Ref<host::AudioSource> buttonSFXSource;
    std::shared_ptr<host::AudioClip> buttonSFXClip;
    float buttonSFXVolume = 1.0f;
    host::Ref<host::SceneObject> windObject;
    host::Ref<host::AudioSource> windLoopSource;
    std::shared_ptr<host::AudioClip> windLoopClip;
    float windLoopVolume = 1.0f;
    float windFadeOut = 0.3f;
    host::Ref<host::SceneObject> windHearArea;
    std::string hearerTag = "Player";

    // The press; once until reset.
    void HandleButtonHit();
    // A thread with one of the names is present and active.
    bool IsThreadReady() const;
    // Back to the start (the argument changes nothing).
    void ResetSceneLike(bool instant);
    // From the hearing area's relay.
    void OnHearEnter();
    void OnHearExit();

    bool buttonRealPressed() const { return _buttonRealPressed; }
    bool sequenceStarted() const { return _sequenceStarted; }
    bool insideWindArea() const { return _insideWindArea; }

    void OnCreate() override;
    void OnFrame() override;
    void OnContactStart(const host::Contact& c) override;

private:
    host::Routine CoSequence();
    void StartWindLoop();

    host::Vector3 _buttonInitPos{};
    host::Vector3 _carInitPos{};
    bool _insideWindArea = false;
    host::RoutineHandle _windFadeCo;
    bool _buttonRealPressed = false;
    bool _sequenceStarted = false;
    bool _created = false;
};

// Added to the car's hearing area: tells its owner when the hearer enters or leaves.
class WindHearAreaRelay : public host::Component {
    HOST_COMPONENT(WindHearAreaRelay, host::Component)

    host::Ref<ButtonCar> owner;
    std::string hearerTag;

    void Init(ButtonCar* o, std::string tag);

    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

private:
    bool Hears(const host::Collider& other) const;
};

}  // namespace game
