// Holds the breakable body on this object weightless until the player enters the trigger
// volume here; then it activates the body and gives it gravity (on every matching entry).
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/packages/BreakableBody.h"

namespace game {

class ActivateFractureOnTrigger : public host::Component {
    HOST_COMPONENT(ActivateFractureOnTrigger, host::Component)

    std::string triggerTag = "Player";

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerEnter2D(host::Collider2D& other) override;

private:
    void Wake();

    host::Ref<host::BreakableBody> _body;
};

}  // namespace game
