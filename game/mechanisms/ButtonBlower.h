// A blower button on the button itself: every paper airplane that hits it (a contact with a
// collider tagged "PaperAirplane") replays the click, shows the wind object and (re)starts the
// wind loop; the first hit also sinks the button in 0.3 s. The loop is heard only while the
// hearer stands in `loopArea`. RestoreOriginalState puts it back for a local respawn.
#pragma once

#include <memory>
#include <string>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/SceneObject.h"

namespace game {

class ButtonBlower : public host::Component {
    HOST_COMPONENT(ButtonBlower, host::Component)

    host::Ref<host::SceneObject> windObject;
    host::Vector3 buttonTargetPos{};
    host::Ref<host::AudioSource> pressSFXSource;
    std::shared_ptr<host::AudioClip> pressSFXClip;
    float pressSFXVolume = 1.0f;
    host::Ref<host::AudioSource> windLoopSource;
    std::shared_ptr<host::AudioClip> windLoopClip;
    float windLoopVolume = 1.0f;
    float fadeOutTime = 0.3f;
    host::Ref<host::SceneObject> loopArea;
    std::string hearerTag = "Player";

    // A press: click, wind on, and the button sinks once.
    void Press();
    void RestoreOriginalState();
    // From the hearing area's trigger.
    void OnHearerEnterArea();
    void OnHearerExitArea();

    bool inside() const { return _inside; }

    void OnCreate() override;
    void OnContactStart(const host::Contact& c) override;

private:
    host::Routine MoveButton();
    void StartWindLoop();

    bool _inside = false;
    host::RoutineHandle _fadeCo;

    bool hasMoved = false;

    host::Vector3 buttonOriginalPos{};
};

// Added to the blower's hearing area: tells its owner when the hearer enters or leaves.
class WindLoopAreaTrigger : public host::Component {
    HOST_COMPONENT(WindLoopAreaTrigger, host::Component)

    host::Ref<ButtonBlower> owner;
    std::string hearerTag;

    void Init(ButtonBlower* o, std::string tag);

    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

private:
    bool Hears(const host::Collider& other) const;
};

}  // namespace game
