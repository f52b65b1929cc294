#include "game/camera/CameraFollow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/render/Camera.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(CameraFollow, 0) {
    HOST_FIELD(t, cameraOffset);
    t.Field("shakeOffset", &CameraFollow::shakeOffset_);
    HOST_FIELD(t, playerTransform);
    HOST_FIELD(t, keepInBounds);
    HOST_FIELD(t, boundsMin);
    HOST_FIELD(t, boundsMax);
    t.Operation("SetShakeOffset", &CameraFollow::SetShakeOffset);
}

namespace {

// The camera's coordinate within lo..hi for a view reaching `half` either side of it; a range
// narrower than the view centres it.
float HoldWithin(float want, float lo, float hi, float half) {
    if (hi - lo <= 2.0f * half) return (lo + hi) * 0.5f;
    return std::clamp(want, lo + half, hi - half);
}

// The share of the horizontal lead kept in a picture of the given shape: all of it from 16:9 on
// wider, none at 3:4 and taller. The levels are laid out for 16:9, where the lead shows more of
// the way ahead; in a narrow picture the same lead would put the player at the edge, behind the
// on-screen joystick, so there he comes towards the middle.
float LeadShare(float aspect) {
    constexpr float kFull = 16.0f / 9.0f, kNone = 3.0f / 4.0f;
    if (!std::isfinite(aspect)) return 1.0f;
    return std::clamp((aspect - kNone) / (kFull - kNone), 0.0f, 1.0f);
}

}  // namespace

Vector3 CameraFollow::FollowPosition(Vector3 p, const Camera* camera) const {
    const float lead = camera ? cameraOffset.x * LeadShare(camera->aspect()) : cameraOffset.x;
    Vector3 at{p.x + lead, p.y + cameraOffset.y, cameraOffset.z};
    if (!keepInBounds || !camera) return at;
    if (!(boundsMax.x > boundsMin.x) || !(boundsMax.y > boundsMin.y)) return at;  // reported in OnBeforeFirstFrame
    // Half the view's height and width on the plane z = 0, which the camera looks at along +z.
    float halfH = 0;
    if (camera->orthographic) {
        halfH = camera->orthographicSize;
    } else {
        const float distance = std::fabs(at.z);
        halfH = distance * std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    }
    const float halfW = halfH * camera->aspect();
    if (!std::isfinite(halfH) || !std::isfinite(halfW)) return at;
    at.x = HoldWithin(at.x, boundsMin.x, boundsMax.x, halfW);
    at.y = HoldWithin(at.y, boundsMin.y, boundsMax.y, halfH);
    return at;
}

void CameraFollow::OnBeforeFirstFrame() {
    if (PlayerController* p = Engine::Current().FindFirst<PlayerController>()) playerTransform = &p->transform();
    if (keepInBounds && !(boundsMax.x > boundsMin.x && boundsMax.y > boundsMin.y) && !badBoundsLogged_) {
        badBoundsLogged_ = true;
        char text[160];
        std::snprintf(text, sizeof text, "[CameraFollow] bounds (%g, %g) .. (%g, %g) hold no area; the camera follows without them.",
                      boundsMin.x, boundsMin.y, boundsMax.x, boundsMax.y);
        Log::Warning(text);
    }
}

void CameraFollow::OnLateFrame() {
    Transform* player = playerTransform.Get();
    if (!player) return;
    const Vector3 at = FollowPosition(player->position(), GetComponent<Camera>());
    transform().SetPosition(at + shakeOffset_);
}

}  // namespace game
