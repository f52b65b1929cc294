/*
 * Turns an ability button press into a change of player state and keeps the four markers in step
 * with it. The public operations pass their state and their own marker to Use, which looks the
 * player up on each press and changes nothing when there is none.
 */
#include "game/player/PlayerAbilityToggle.h"

#include "game/player/PlayerController.h"
#include "host/core/Engine.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PlayerAbilityToggle, 0) {
    HOST_FIELD(t, airplaneLight);
    HOST_FIELD(t, springLight);
    HOST_FIELD(t, scissorLight);
    HOST_FIELD(t, threadLight);
    t.Operation("UseAirplane", &PlayerAbilityToggle::UseAirplane);
    t.Operation("UseSpring", &PlayerAbilityToggle::UseSpring);
    t.Operation("UseScissor", &PlayerAbilityToggle::UseScissor);
    t.Operation("UseThread", &PlayerAbilityToggle::UseThread);
}

void PlayerAbilityToggle::UseAirplane() { Use(PlayerState::PaperAirplane, airplaneLight); }
void PlayerAbilityToggle::UseSpring() { Use(PlayerState::Spring, springLight); }
void PlayerAbilityToggle::UseScissor() { Use(PlayerState::Scissor, scissorLight); }
void PlayerAbilityToggle::UseThread() { Use(PlayerState::Thread, threadLight); }

void PlayerAbilityToggle::Use(PlayerState state, Ref<SceneObject>& marker) {
    PlayerController* player = Engine::Current().FindFirst<PlayerController>();
    if (!player) return;
    // Markers are told apart by member address, so `marker` must refer to one of these four
    // fields, not to a copy.
    for (Ref<SceneObject>* other : {&airplaneLight, &springLight, &scissorLight, &threadLight})
        if (other != &marker)
            if (SceneObject* o = other->Get()) o->SetActive(false);
    // With Spring on, UseSpring returns to Normal and darkens its marker, while UseThread moves
    // straight to Thread.
    if (player->GetPlayerState() == state) {
        player->SetPlayerState(PlayerState::Normal);
        if (SceneObject* o = marker.Get()) o->SetActive(false);
    } else {
        player->SetPlayerState(state);
        if (SceneObject* o = marker.Get()) o->SetActive(true);
    }
}

}  // namespace game
