// Queries and settings of the current engine's 2D physics world. Like the 3D queries they read
// the world as it stands (transforms moved since the last step after SyncTransforms) and never
// find objects waiting for destruction.
#pragma once

#include <limits>
#include <vector>

#include "host/core/Layers.h"
#include "host/physics/PhysicsTypes.h"

namespace host {

class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The collider at the point (the one created first when several overlap), or null.
    static Collider2D* OverlapPoint(Vector2 point, LayerMask mask = LayerMask::All(),
                                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider at the point, in creation order.
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, LayerMask mask = LayerMask::All(),
                                                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The nearest collider along the ray. A ray that starts inside a collider hits it at
    // distance 0; a distance of 0 is a point query at the origin.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::UseGlobal);

    static void SyncTransforms();
    static Vector2 Gravity();
    static void SetGravity(Vector2 g);
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
};

}  // namespace host
