// Where a tapped spring stands: the shared placement step of both player controllers.
#pragma once

#include <optional>

#include "host/core/Math.h"

namespace host {
class SceneObject;
class Transform;
}  // namespace host

namespace game {

// The spot a tap places a spring at. `ahead` is the usual spot, just ahead of the character at its
// feet. When that spot is clear of solid colliders it is returned unchanged. When the spring's
// footprint there would cut into a wall, a step or a ledge's face, the spot is pulled back along
// the ground toward the character to the farthest clear position, so the spring stands flush
// against the face, at worst under the character's feet. Colliders of the character itself, of
// `oldSpring` (replaced by the tap) and trigger volumes do not block. No clear spot between the
// character and the face gives nothing.
std::optional<host::Vector3> SpringSpot(const host::Transform& character, host::Vector3 ahead,
                                        const host::SceneObject* oldSpring);

}  // namespace game
