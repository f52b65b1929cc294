/*
 * Places the camera relative to the player found before the first frame, after the frame's other
 * movement, and stays put when there is none.
 */
#include "game/camera/CameraFollow.h"

#include "game/player/PlayerController.h"
#include "host/core/Engine.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(CameraFollow, 0) {
    t.Field("cameraOffset", &CameraFollow::cameraOffset);
    t.Field("shakeOffset", &CameraFollow::shakeOffset_);
    t.Field("playerTransform", &CameraFollow::playerTransform);
    t.Operation("SetShakeOffset", &CameraFollow::SetShakeOffset);
}

void CameraFollow::OnBeforeFirstFrame() {
    if (PlayerController* p = Engine::Current().FindFirst<PlayerController>()) playerTransform = &p->transform();
}

void CameraFollow::OnLateFrame() {
    Transform* player = playerTransform.Get();
    if (!player) return;
    Vector3 p = player->position();
    // Rebuilt from the player each frame, so shake never accumulates. Depth ignores the player: z
    // comes from the offsets alone.
    transform().SetPosition({p.x + cameraOffset.x + shakeOffset_.x, p.y + cameraOffset.y + shakeOffset_.y,
                             cameraOffset.z + shakeOffset_.z});
}

}  // namespace game
