/*
 * Static entry points that pass queries and settings on to the current engine's PhysicsWorld and
 * keep no state of their own. Overloads that return a vector hand a local list to the world's
 * list-filling query and return it, dropping the count because the vector's size already tells it.
 */
#include "host/physics/Physics.h"

#include "host/core/Engine.h"
#include "host/physics/PhysicsWorld.h"

namespace host {
namespace {
// Looked up on each call rather than kept in a static, so calls follow whichever engine is current
// at that moment.
PhysicsWorld& World() { return Engine::Current().Service<PhysicsWorld>(); }
}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
    return World().Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // The world's query needs somewhere to write the hit; this overload discards it and keeps only
    // the yes or no.
    RaycastHit hit;
    return World().Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    World().RaycastAll(origin, direction, hits, maxDistance, mask, triggers);
    return hits;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    World().OverlapSphere(center, radius, out, mask, triggers);
    return out;
}

int Physics::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                           QueryTriggers triggers) {
    return World().OverlapSphere(center, radius, out, mask, triggers);
}

std::vector<Collider*> Physics::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, LayerMask mask,
                                               QueryTriggers triggers) {
    std::vector<Collider*> out;
    World().OverlapCapsule(point0, point1, radius, out, mask, triggers);
    return out;
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, LayerMask mask,
                                           QueryTriggers triggers) {
    std::vector<Collider*> out;
    World().OverlapBox(center, halfExtents, rotation, out, mask, triggers);
    return out;
}

bool Physics::CheckSphere(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    // Gathers the full list just to compare its count with zero, so it costs as much as
    // OverlapSphere. Callers that check often can pass a list they keep to OverlapSphere and test
    // the returned count.
    std::vector<Collider*> out;
    return World().OverlapSphere(center, radius, out, mask, triggers) > 0;
}

void Physics::SyncTransforms() { World().SyncTransforms(); }
float Physics::DefaultContactOffset() { return World().defaultContactOffset(); }
// The world ignores an offset that is zero, negative or not finite: after 0.02, setting -1 leaves
// 0.02.
void Physics::SetDefaultContactOffset(float offset) { World().SetDefaultContactOffset(offset); }
Vector3 Physics::Gravity() { return World().gravity(); }
// Also wakes the world's bodies, since a sleeping one would not react to the new gravity.
void Physics::SetGravity(Vector3 g) { World().SetGravity(g); }
bool Physics::QueriesHitTriggers() { return World().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool on) { World().SetQueriesHitTriggers(on); }

}  // namespace host
