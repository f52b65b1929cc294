#include "game/camera/StopCameraShake.h"

#include "game/camera/CameraShake.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(StopCameraShake, 0) {}

void StopCameraShake::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    // Without a registered shaker there is nothing to stop.
    if (CameraShake* shake = CameraShake::instance()) shake->shouldShake = false;
}

}  // namespace game
