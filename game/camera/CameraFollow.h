// Keeps the camera at a fixed offset from the player in x and y, at a fixed depth, plus the
// shake offset written by CameraShake. The horizontal offset (the lead ahead of the player) is
// kept whole in pictures of 16:9 and wider and shrinks to none at 3:4 and taller, so in a narrow
// picture the player stands nearer the middle, clear of the on-screen controls at its sides. With `keepInBounds` the followed position is held so that
// the view, measured on the player's plane (z = 0), never shows past the level's rectangle
// `boundsMin`..`boundsMax` (world x and y); the shake is added after that.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace host {
class Camera;
}

namespace game {

class CameraFollow : public host::Component {
    HOST_COMPONENT(CameraFollow, host::Component)

    host::Vector3 cameraOffset;  // x and y from the player; z is the camera's depth
    host::Ref<host::Transform> playerTransform;
    bool keepInBounds = false;
    host::Vector2 boundsMin;  // the level's left and bottom edges the view may show
    host::Vector2 boundsMax;  // its right and top edges

    void SetShakeOffset(host::Vector3 offset) { shakeOffset_ = offset; }

    // Where the camera goes for a player at `player`, before the shake: the offset position,
    // held within the bounds when they are on. A level narrower (or lower) than the view keeps
    // the view centred on it. `camera` gives the view's size (none: no bounds are applied).
    host::Vector3 FollowPosition(host::Vector3 player, const host::Camera* camera) const;

    void OnBeforeFirstFrame() override;
    void OnLateFrame() override;

private:
    host::Vector3 shakeOffset_;
    bool badBoundsLogged_ = false;
};

}  // namespace game
