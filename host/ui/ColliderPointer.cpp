/*
 * Turns mouse and touch input into the collider hooks of scene objects. Process feeds each press
 * and release to Down and Up, which find the collider with ColliderAt and call the components
 * through Deliver. The list of open presses links a release to the object that was pressed,
 * wherever the pointer has gone since.
 */
#include "host/ui/ColliderPointer.h"

#include <algorithm>
#include <cmath>

#include "host/core/SceneObject.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/physics/Physics.h"
#include "host/physics/Physics2D.h"
#include "host/render/Camera.h"
#include "host/ui/PointerEvent.h"

namespace host {

namespace {

enum class Hook { Down, Up, Click };

void Deliver(SceneObject* o, Hook h) {
    if (!o || o->destroyPending()) return;
    // The list is shared by nested calls: if a hook leads to another Deliver, that call appends
    // after `base` and trims back to its own start. Entries are reached by index because growth
    // can move them.
    static thread_local std::vector<Ref<Component>> targets;
    const size_t base = targets.size();
    for (const auto& c : o->components())
        if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (size_t i = base; i < targets.size(); ++i) {
        Component* c = targets[i].Get();
        // An earlier hook in this loop may have disabled or destroyed a component, so each is
        // checked again just before its call.
        if (!c || !c->isActiveAndEnabled() || o->destroyPending()) continue;
        switch (h) {
            case Hook::Down: c->OnColliderPointerDown(); break;
            case Hook::Up: c->OnColliderPointerUp(); break;
            case Hook::Click: c->OnColliderClick(); break;
        }
    }
    targets.resize(base);
}

}  // namespace

Component* ColliderPointer::ColliderAt(Vector2 screen) {
    Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    const Ray ray = cam->ScreenPointToRay(screen);
    RaycastHit hit;
    // Trigger volumes (proximity, wind, water, checkpoints) are regions, not things to press.
    const bool hit3D =
        Physics::Raycast(ray.origin, ray.direction, hit, cam->farClip, LayerMask::All(), QueryTriggers::Ignore);
    // 2D colliders are picked where the ray crosses the plane z = 0, if that is in front of the
    // camera and nearer than the 3D hit.
    if (std::fabs(ray.direction.z) > 1e-6f) {
        // Distance along the ray to the plane: from z = -10 with direction z = 1 it is 10; with
        // direction z = -1 it is -10, behind the camera, and is rejected.
        const float t = -ray.origin.z / ray.direction.z;
        if (t >= 0.0f && t <= cam->farClip && (!hit3D || t < hit.distance)) {
            const Vector3 p = ray.GetPoint(t);
            if (Collider2D* c = Physics2D::OverlapPoint({p.x, p.y})) return c;
        }
    }
    return hit3D ? hit.collider : nullptr;
}

void ColliderPointer::Down(int pointerId, Vector2 screen) {
    Component* collider = ColliderAt(screen);
    if (!collider) return;
    SceneObject* o = &collider->object();
    // Recorded before the hook runs, and already marked seen so that the sweep at the end of
    // Process keeps it.
    presses_.push_back({pointerId, o, collider, true});
    Deliver(o, Hook::Down);
}

void ColliderPointer::Up(int pointerId, Vector2 screen, bool canceled) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
    if (it == presses_.end()) return;
    // Copied out because erasing invalidates the iterator; the press is gone before any hook runs.
    Ref<SceneObject> object = it->object;
    Ref<Component> collider = it->collider;
    presses_.erase(it);
    Deliver(object.Get(), Hook::Up);
    // The collider is looked up again after the up hook, so a click depends on what is under the
    // point once that hook has run.
    if (!canceled && collider && ColliderAt(screen) == collider.Get()) Deliver(object.Get(), Hook::Click);
}

void ColliderPointer::Process() {
    Input& in = Input::Get();
    // The mouse counts as seen from the start; only touches must prove themselves in the loop
    // below.
    for (Press& p : presses_) p.seen = p.pointerId == PointerEvent::kMouse;
    // Down comes before up, so a press and release within one frame still gives all three hooks.
    if (in.GetButtonDown(0)) Down(PointerEvent::kMouse, in.pointerPosition());
    if (in.GetButtonUp(0)) Up(PointerEvent::kMouse, in.pointerPosition(), false);
    for (const Touch& t : in.touches()) {
        if (t.fromPointer) continue;
        for (Press& p : presses_)
            if (p.pointerId == t.fingerId) p.seen = true;
        if (t.phase == TouchPhase::Began) Down(t.fingerId, t.position);
        else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            Up(t.fingerId, t.position, t.phase == TouchPhase::Canceled);
    }
    // A touch that vanished without an end (the input was reset) releases without a click.
    for (size_t i = 0; i < presses_.size();) {
        if (presses_[i].seen) {
            ++i;
            continue;
        }
        Ref<SceneObject> object = presses_[i].object;
        presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(i));
        Deliver(object.Get(), Hook::Up);
    }
}

}  // namespace host
