#include "game/cursor/BladeCursorFollow.h"

#include <algorithm>
#include <cmath>

#include "game/cursor/Mouse2.h"
#include "host/input/Input.h"
#include "host/packages/SliceBlade.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

// Last of all components, after the player and the cursor manager have had their frame.
HOST_REGISTER_COMPONENT(BladeCursorFollow, 1000) {
    HOST_FIELD(t, cam);
    HOST_FIELD(t, planeRef);
    HOST_FIELD(t, targetZ);
    HOST_FIELD(t, requireScissorMode);
    HOST_FIELD(t, scissorActiveFallback);
    HOST_FIELD(t, maxRayDistance);
    HOST_FIELD(t, look);
    HOST_FIELD(t, _cam);
    HOST_FIELD(t, _stroking);
}

void BladeCursorFollow::OnCreate() {
    _cam = cam ? cam.Get() : Camera::Main();
    // Without a plane reference the blade keeps the depth it starts at.
    if (!planeRef) targetZ = transform().position().z;
}

bool BladeCursorFollow::TryGetScreenPosition(Vector2& screen) const {
    int source = 0;
    bool began = false;
    return TryGetStrokePoint(screen, source, began);
}

bool BladeCursorFollow::TryGetStrokePoint(Vector2& screen, int& source, bool& began) const {
    const Input& in = Input::Get();
    if (in.touchCount() > 0) {
        const Touch& t = in.GetTouch(0);
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
            screen = t.position;
            source = t.fingerId;
            began = t.phase == TouchPhase::Began;
            return true;
        }
    }
    if (in.GetButton(0)) {
        screen = in.pointerPosition();
        source = kPointerSource;
        began = in.GetButtonDown(0);
        return true;
    }
    return false;
}

void BladeCursorFollow::OnLateFrame() {
    const bool following = Follow();
    if (!following) _stroking = false;
    ShowLook(following);
}

void BladeCursorFollow::OnDisable() {
    _stroking = false;
    ShowLook(false);
}

void BladeCursorFollow::ShowLook(bool show) {
    if (SpriteRenderer* r = look.Get()) {
        if (r->enabled() != show) r->SetEnabled(show);
        if (Mouse2* manager = Mouse2::I()) manager->SetPointerHidden(show);
    }
}

bool BladeCursorFollow::Follow() {
    // 1. Nothing without a camera, outside the scissor mode (when required), or without a position.
    Camera* camera = _cam.Get();
    if (!camera) return false;
    if (requireScissorMode) {
        Mouse2* manager = Mouse2::I();
        const bool active = manager ? manager->IsScissorActive() : scissorActiveFallback;
        if (!active) return false;
    }
    Vector2 screen;
    int source = 0;
    bool began = false;
    if (!TryGetStrokePoint(screen, source, began)) return false;
    // A stroke goes on only with the same finger (or the held button) that drew it last frame.
    if (began || source != _strokeSource) _stroking = false;

    // 2. The camera's ray through the point, against the plane z = depth.
    const float planeZ = planeRef ? planeRef->position().z : targetZ;
    const Ray ray = camera->ScreenPointToRay(screen);
    if (Approximately(ray.direction.z, 0.0f)) return false;  // parallel to the plane
    const float distance = (planeZ - ray.origin.z) / ray.direction.z;
    if (distance <= 0.0f) return false;  // behind the camera

    // 3. The blade goes to the point, held on the plane, cutting along the way it came within
    // the stroke.
    const Vector3 point = ray.GetPoint(std::min(distance, maxRayDistance));
    const Vector3 to{point.x, point.y, planeZ};
    if (_stroking)
        if (SliceBlade* blade = GetComponent<SliceBlade>()) blade->SliceAlong(_strokeFrom, to, BladeRadius());
    transform().SetPosition(to);
    _strokeFrom = to;
    _strokeSource = source;
    _stroking = true;
    return true;
}

float BladeCursorFollow::BladeRadius() const {
    // The blade's sphere, in world units.
    if (auto* sphere = GetComponent<SphereCollider>()) {
        const Vector3 s = transform().lossyScale();
        return sphere->radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    }
    return 0.1f;
}

}  // namespace game
