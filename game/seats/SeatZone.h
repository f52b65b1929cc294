// A seat's trigger volume (a log, a bench): the exact pose the character ends in when it sits,
// and a prompt shown while the player stands in the free seat. Once taken (`used`) the seat
// shows no prompt and accepts no sitter for the rest of the scene.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/SceneObject.h"
#include "host/ui/CanvasGroup.h"

namespace game {

class SeatZone : public host::Component {
    HOST_COMPONENT(SeatZone, host::Component)

    host::Ref<host::Transform> seatPoint;
    bool used = false;
    host::Ref<host::SceneObject> prompt;     // empty: the child named "Prompt"
    host::Ref<host::CanvasGroup> promptGroup;  // empty: taken from the prompt
    bool fadeOut = false;
    float fadeDuration = 0.12f;
    std::string playerTag = "Player";

    void ShowPrompt();
    void HidePrompt();
    // Takes the seat for good: the prompt fades out (`fadeOut`) or vanishes at once.
    void KillPromptPermanently();
    host::Routine FadeOut(host::Ref<host::CanvasGroup> group, float duration);

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

private:
    void HideGroupAndPrompt();
};

}  // namespace game
