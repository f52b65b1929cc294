/*
 * Static entry points that forward 2D queries and settings to the current engine's PhysicsWorld2D,
 * looked up again on each call, with no state held here.
 */
#include "host/physics/Physics2D.h"

#include "host/core/Engine.h"
#include "host/physics/PhysicsWorld2D.h"

namespace host {
namespace {
PhysicsWorld2D& World() { return Engine::Current().Service<PhysicsWorld2D>(); }
}  // namespace

Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider2D*> out;
    World().OverlapPoint(point, out, mask, triggers);
    // The list is in creation order, so its front is the oldest collider; the empty test must come
    // first because front() on an empty vector is undefined.
    return out.empty() ? nullptr : out.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider2D*> out;
    World().OverlapPoint(point, out, mask, triggers);
    return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask,
                                QueryTriggers triggers) {
    return World().Raycast(origin, direction, distance, mask, triggers);
}

void Physics2D::SyncTransforms() { World().SyncTransforms(); }
Vector2 Physics2D::Gravity() { return World().gravity(); }
// Wakes the world's bodies too, so that resting ones respond to the change.
void Physics2D::SetGravity(Vector2 g) { World().SetGravity(g); }
bool Physics2D::QueriesHitTriggers() { return World().queriesHitTriggers(); }
void Physics2D::SetQueriesHitTriggers(bool on) { World().SetQueriesHitTriggers(on); }

}  // namespace host
