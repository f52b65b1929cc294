/*
 * Finds what lies under a screen point by trying UI, 3D and 2D lookups in the order the rule
 * gives, and converts the pointer to a world point at a chosen depth. The caller's `accepts`
 * decides what counts as a hit, and its first non-null answer ends the search. Nothing is kept
 * between calls except a reused UI hit buffer.
 */
#include "game/threads/PointerPick.h"

#include <cmath>
#include <vector>

#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/physics/Physics.h"
#include "host/physics/Physics2D.h"
#include "host/render/Camera.h"
#include "host/ui/EventSystem.h"

namespace game {

using namespace host;

namespace {

constexpr float kClickRayLength = 1000.0f;

using Accepts = Component* (*)(SceneObject&);

Component* PickUi(Vector2 screen, Accepts accepts) {
    EventSystem* events = EventSystem::current();
    if (!events) return nullptr;
    // Shared by all calls, so `accepts` must not start another pick while the loop walks it.
    static std::vector<UiRaycastHit> hits;  // reused: no allocation per click once grown
    hits.clear();
    events->RaycastAll(screen, hits);
    for (const UiRaycastHit& h : hits)
        if (Component* c = h.object ? accepts(*h.object) : nullptr) return c;
    return nullptr;
}

Component* PickScene(const Camera& cam, Vector2 screen, const PickRule& rule, Accepts accepts) {
    const Ray ray = cam.ScreenPointToRay(screen);
    RaycastHit hit;
    if (Physics::Raycast(ray.origin, ray.direction, hit, kClickRayLength, rule.mask, rule.rayTriggers)) {
        // Only the ray's one hit is offered; if refused, the 2D query still runs, but objects
        // behind it are not tried.
        if (Component* c = hit.collider ? accepts(hit.collider->object()) : nullptr) return c;
    }
    // A camera at z = -10 looking along +z gets depth 10, which lands on the plane z = 0.
    const Vector3 world = cam.ScreenToWorldPoint({screen.x, screen.y, std::fabs(cam.transform().position().z)});
    if (Collider2D* c2 = Physics2D::OverlapPoint({world.x, world.y}, rule.mask)) return accepts(c2->object());
    return nullptr;
}

}  // namespace

Component* PickUnderPointer(Vector2 screen, const PickRule& rule, Accepts accepts) {
    const Camera* cam = Camera::Main();
    if (rule.order == PickOrder::UiFirst) {
        if (Component* c = PickUi(screen, accepts)) return c;
        return cam ? PickScene(*cam, screen, rule, accepts) : nullptr;
    }
    if (cam) {
        if (Component* c = PickScene(*cam, screen, rule, accepts)) return c;
    }
    return PickUi(screen, accepts);
}

Vector3 PointerAtDepth(const Camera& cam, float z) {
    const Vector2 pointer = Input::Get().pointerPosition();
    // Camera z -10 and plane z 2 give depth 12.
    const float depth = std::fabs(cam.transform().position().z - z);
    Vector3 world = cam.ScreenToWorldPoint({pointer.x, pointer.y, depth});
    world.z = z;
    return world;
}

}  // namespace game
