/*
 * Undoes a player's ability use on a key press inside a trigger volume. The trigger callbacks keep
 * _inside, OnFrame checks it together with the key, and the reset then finds the player, returns
 * it to Normal and clears its spring, airplane and lights. The reset is also registered as an
 * operation, and run that way it does not ask whether the player is inside.
 */
#include "game/player/ResetPlayerModeOnE.h"

#include "game/player/PlayerAbilityToggle.h"
#include "game/player/PlayerController.h"
#include "game/settings/Controls.h"
#include "host/core/Engine.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ResetPlayerModeOnE, 0) {
    HOST_FIELD(t, interactKey);
    HOST_FIELD(t, playerRef);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, abilityToggle);
    HOST_FIELD(t, _inside);
    t.Operation("ForceBackToNormalAndClearAllMechanics", &ResetPlayerModeOnE::ForceBackToNormalAndClearAllMechanics);
    t.Operation("ResetAbilityLights", &ResetPlayerModeOnE::ResetAbilityLights);
}

namespace {

// Empties a field of `c` by name (a reference then names nothing); a missing field is left alone.
void ClearField(Component& c, std::string_view field) {
    if (const FieldInfo* f = c.Type().FindField(field)) WriteValue(*f->type, f->Address(&c), Value{});
}

}  // namespace

void ResetPlayerModeOnE::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(playerTag)) _inside = true;
}

void ResetPlayerModeOnE::OnTriggerExit(Collider& other) {
    if (other.CompareTag(playerTag)) _inside = false;
}

void ResetPlayerModeOnE::OnFrame() {
    if (_inside && Controls::Down(ControlAction::Interact, interactKey)) ForceBackToNormalAndClearAllMechanics();
}

void ResetPlayerModeOnE::ForceBackToNormalAndClearAllMechanics() {
    Engine& engine = Engine::Current();
    PlayerController* player = playerRef.Get();
    // The assigned reference comes first, then the tag, then a search that includes inactive
    // objects. A tagged object without a PlayerController falls through to that search.
    if (!player && !playerTag.empty()) {
        if (SceneObject* tagged = engine.FindWithTag(playerTag)) player = tagged->GetComponent<PlayerController>();
    }
    if (!player) player = engine.FindFirst<PlayerController>(true);
    if (!player) return;

    player->HideAimLine();
    player->SetPlayerState(PlayerState::Normal);
    // The ability objects are reached through the player's fields by name.
    if (SceneObject* indicator = player->ReadField<SceneObject*>("springIndicator")) indicator->SetActive(false);
    if (SceneObject* spring = player->ReadField<SceneObject*>("springInWorld")) host::Destroy(spring);
    // Emptied along with the destruction so that the next placement does not find this spring and
    // destroy it again; currentAirplane is cleared for the same reason.
    ClearField(*player, "springInWorld");
    if (SceneObject* plane = player->ReadField<SceneObject*>("currentAirplane")) host::Destroy(plane);
    ClearField(*player, "currentAirplane");
    // The blade is only switched off, not destroyed, so it can be shown again.
    if (SceneObject* blade = player->ReadField<SceneObject*>("scissorBlade")) blade->SetActive(false);
    ResetAbilityLights();
}

void ResetPlayerModeOnE::ResetAbilityLights() {
    // The toggle found is kept, so later resets skip the search.
    if (!abilityToggle) abilityToggle = Engine::Current().FindFirst<PlayerAbilityToggle>(true);
    PlayerAbilityToggle* toggle = abilityToggle.Get();
    if (!toggle) return;
    for (const char* name : {"airplaneLight", "springLight", "scissorLight", "threadLight"})
        if (SceneObject* marker = toggle->ReadField<SceneObject*>(name)) marker->SetActive(false);
}

}  // namespace game
