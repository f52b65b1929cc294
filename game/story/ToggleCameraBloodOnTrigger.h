// A volume that shows a blood effect under the camera and a screen border while the player is
// inside (role BloodAndKnockShow), or fades the border out on entry (role KnockFadeOutOnly).
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/SceneObject.h"
#include "host/ui/CanvasGroup.h"

namespace game {

class ToggleCameraBloodOnTrigger : public host::Component {
    HOST_COMPONENT(ToggleCameraBloodOnTrigger, host::Component)

    enum class Role : int32_t { BloodAndKnockShow = 0, KnockFadeOutOnly = 1 };

    Role role = Role::BloodAndKnockShow;
    std::string playerTag = "Player";
    host::Ref<host::Transform> cameraRoot;  // the main camera's transform when empty
    std::string bloodPath = "Blood";        // the blood effect below cameraRoot
    bool enableOnEnter = true;
    bool disableOnExit = true;
    host::Ref<host::SceneObject> canvasBorder;
    float fadeOutDuration = 1.5f;
    host::Ref<host::CanvasGroup> borderGroup;  // the border's own, added on creation when missing

    void SetBlood(bool on);
    void ShowBorderImmediate();
    void StartBorderFadeOut();
    host::Routine FadeOutBorder();

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
    void OnDisable() override;

private:
    host::RoutineHandle fadeRoutine;
    int _playerInside = 0;  // player colliders inside the volume
};

}  // namespace game

HOST_ENUM(game::ToggleCameraBloodOnTrigger::Role, "Role", {"BloodAndKnockShow", 0}, {"KnockFadeOutOnly", 1})
