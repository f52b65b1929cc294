// A local respawn that does not reload the scene: when the player enters this volume the screen
// blacks out (`blackoutImage` over `fadeTime` real seconds), the cart and the blower button are
// put back, the player is teleported to `respawnLocation`, and the screen clears again. A second
// volume (`cancelTrigger`, served by a `Respawn.CancelHelper` added to it) switches the respawn
// off for good, and stops one that is blacking out.
#pragma once

#include <cstdint>

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Routine.h"

namespace host {
class Collider;
class UiImage;
}  // namespace host

namespace game {

class ButtonBlower;

class Respawn : public host::Component {
    HOST_COMPONENT(Respawn, host::Component)

    // On the cancel volume's object: entering it switches `respawn` off for good.
    class CancelHelper : public host::Component {
        HOST_COMPONENT(CancelHelper, host::Component)

        host::Ref<Respawn> respawn;

        void OnTriggerEnter(host::Collider& other) override;
    };

    host::Ref<host::Transform> respawnLocation;
    host::Ref<host::UiImage> blackoutImage;
    float fadeTime = 1.5f;
    host::Ref<host::Transform> cart;
    host::Ref<ButtonBlower> button;
    host::Ref<host::Transform> playerRoot;
    host::Ref<host::Collider> cancelTrigger;
    bool debugLog = false;

    host::Routine RespawnToCheckpoint();
    void TeleportPlayerTo(host::Transform* target);
    void ForceCloseBlackout();

    bool busy() const { return _busy; }
    bool permanentlyDisabled() const { return _permanentlyDisabled; }
    int cancelFrame() const { return _cancelFrame; }

    void OnBeforeFirstFrame() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    // The blackout image's alpha over one half of the fade, from `from` to `to`; the blacking
    // out half stops when the cancel volume was entered in this frame.
    host::Routine CoFadeBlackout(float from, float to, bool cancellable);
    bool CanceledThisFrame() const;

    host::Vector3 cartPos;
    host::Quaternion cartRot;
    bool _busy = false;
    bool _permanentlyDisabled = false;
    int _cancelFrame = -1;  // int as the scene sets it; a frame count passes 2^31 after a year of play
};

}  // namespace game
