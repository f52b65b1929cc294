// Proximity for a pinhole: while the player stands in this object's trigger volume the pinhole,
// its counterpart on the screen overlay and a glowing overlay thread light up, pulse and accept
// clicks; outside it they go dark and refuse clicks (unless the pinhole is connected by then).
#pragma once

#include "host/core/Component.h"
#include "host/core/SceneObject.h"

namespace game {

class PinholeWithUI : public host::Component {
    HOST_COMPONENT(PinholeWithUI, host::Component)

    host::Ref<host::SceneObject> lightObject;
    host::Ref<host::SceneObject> uiObject;
    host::Ref<host::SceneObject> uiThread;

    // Destroys uiThread if it exists.
    void DestroyGlowingThread();

    void OnBeforeFirstFrame() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

private:
    void SetNear(bool near);
};

}  // namespace game
