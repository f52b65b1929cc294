// Turns a press of the pointer on this object's collider into a callback.
#pragma once

#include "host/core/Component.h"
#include "host/core/SceneEvent.h"

namespace game {

class ClickableCollider : public host::Component {
    HOST_COMPONENT(ClickableCollider, host::Component)

    // Raised on every press (scene calls, then run-time listeners); may be left empty.
    host::SceneEvent onClicked;

    void OnColliderPointerDown() override { onClicked.Invoke(); }
};

}  // namespace game
