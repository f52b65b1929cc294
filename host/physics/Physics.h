// Queries and settings of the current engine's 3D physics world.
//
// Queries read the world as it stands: transforms moved since the last physics step are seen
// after SyncTransforms() (or the next step). Objects waiting for destruction are never found.
#pragma once

#include <limits>
#include <vector>

#include "host/core/Layers.h"
#include "host/physics/PhysicsTypes.h"

namespace host {

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest collider along the ray within maxDistance (rays are capped at 1e6 units).
    // A zero direction or a non-positive distance finds nothing.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                              LayerMask mask = LayerMask::All(),
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Colliders overlapping the shape, each once, in creation order.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, LayerMask mask = LayerMask::All(),
                                                QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The same into a list the caller keeps (no allocation once it has grown); returns the count.
    static int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                             LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::UseGlobal);
    // A capsule whose end spheres are centred on point0 and point1.
    static std::vector<Collider*> OverlapCapsule(Vector3 point0, Vector3 point1, float radius,
                                                 LayerMask mask = LayerMask::All(),
                                                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                             Quaternion rotation = Quaternion::Identity(),
                                             LayerMask mask = LayerMask::All(),
                                             QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool CheckSphere(Vector3 center, float radius, LayerMask mask = LayerMask::All(),
                            QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Pushes every moved transform into the world at once.
    static void SyncTransforms();

    static float DefaultContactOffset();
    static void SetDefaultContactOffset(float offset);
    static Vector3 Gravity();
    static void SetGravity(Vector3 g);
    // What QueryTriggers::UseGlobal means (true: queries see triggers).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
};

}  // namespace host
