// Switches the scissor blade's slicing parts on exactly while the player is in the scissor
// state.
#pragma once

#include "host/core/Component.h"

namespace host {
class SliceBlade;
class Collider;
}  // namespace host

namespace game {

class PlayerController;

class MobileScissorGate : public host::Component {
    HOST_COMPONENT(MobileScissorGate, host::Component)

    host::Ref<PlayerController> player;
    host::Ref<host::SliceBlade> sliceBlade;
    host::Ref<host::Collider> bladeCollider;

    void SetBladeActive(bool active);

    void OnCreate() override;
    void OnFrame() override;
};

}  // namespace game
