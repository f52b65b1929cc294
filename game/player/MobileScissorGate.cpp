/*
 * Polls the player's state every frame and passes the result to the blade and its collider as
 * their enabled flag.
 */
#include "game/player/MobileScissorGate.h"

#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/packages/SliceBlade.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(MobileScissorGate, 0) {
    HOST_FIELD(t, player);
    HOST_FIELD(t, sliceBlade);
    HOST_FIELD(t, bladeCollider);
    t.Operation("SetBladeActive", &MobileScissorGate::SetBladeActive);
}

void MobileScissorGate::OnCreate() {
    // References set beforehand are kept; only empty ones are looked up.
    if (!player) player = Engine::Current().FindFirst<PlayerController>();
    if (!sliceBlade) sliceBlade = GetComponent<SliceBlade>();
    if (!bladeCollider) bladeCollider = GetComponent<Collider>();
    // Starts switched off, so nothing slices before the first frame update.
    SetBladeActive(false);
}

void MobileScissorGate::OnFrame() {
    PlayerController* p = player.Get();
    // A missing player counts as not being in the scissor state.
    SetBladeActive(p && p->GetPlayerState() == PlayerState::Scissor);
}

void MobileScissorGate::SetBladeActive(bool active) {
    if (SliceBlade* blade = sliceBlade.Get()) blade->SetEnabled(active);
    if (Collider* col = bladeCollider.Get()) col->SetEnabled(active);
}

}  // namespace game
