#include "game/ground/StickToMovingGround3D.h"

#include <algorithm>
#include <cmath>

#include "host/core/Engine.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(StickToMovingGround3D, 0) {
    t.Field("groundCheck", &StickToMovingGround3D::groundCheck);
    t.Field("probeUp", &StickToMovingGround3D::probeUp);
    t.Field("probeDown", &StickToMovingGround3D::probeDown);
    t.Field("groundSkin", &StickToMovingGround3D::groundSkin);
    t.Field("groundMask", &StickToMovingGround3D::groundMask);
    t.Field("platformTag", &StickToMovingGround3D::platformTag);
    t.Field("inheritHorizontal", &StickToMovingGround3D::inheritHorizontal);
    t.Field("inheritVertical", &StickToMovingGround3D::inheritVertical);
    t.Field("inheritRotation", &StickToMovingGround3D::inheritRotation);
    t.Field("followShake", &StickToMovingGround3D::followShake);
    t.Field("velSmooth", &StickToMovingGround3D::velSmooth);
    t.Field("footInset", &StickToMovingGround3D::footInset);
    t.Field("_rb", &StickToMovingGround3D::_rb);
    t.Field("_currPlat", &StickToMovingGround3D::_currPlat);
    t.Field("_platPrevPos", &StickToMovingGround3D::_platPrevPos);
    t.Field("_platVel", &StickToMovingGround3D::_platVel);
    t.Field("_platPrevRot", &StickToMovingGround3D::_platPrevRot);
    t.Operation("ClearPlatform", &StickToMovingGround3D::ClearPlatform);
}

namespace {
// Surfaces this close in height count as level.
constexpr float kSameHeight = 0.005f;
}  // namespace

void StickToMovingGround3D::OnCreate() { _rb = GetComponent<RigidBody>(); }

const Collider* StickToMovingGround3D::FootprintCollider() const {
    for (const Collider* c : object().GetComponents<Collider>())
        if (c->isActiveAndEnabled() && !c->isTrigger()) return c;
    return nullptr;
}

Transform* StickToMovingGround3D::GetPlatformRoot(Transform& t) const {
    if (RigidBody* body = t.object().GetComponentInParent<RigidBody>(true)) return &body->transform();
    return t.root();
}

void StickToMovingGround3D::ClearPlatform() {
    _currPlat = nullptr;
    const float f = Clamp(velSmooth, 0.0f, 1.0f);
    _platVel = _platVel + (Vector3::Zero() - _platVel) * f;
}

void StickToMovingGround3D::OnPhysicsStep() {
    RigidBody* body = _rb.Get();
    if (!body) return;
    const float dt = Time::PhysicsStep();
    const Transform* checkTransform = groundCheck.Get();
    const Vector3 check = checkTransform ? checkTransform->position() : transform().position();

    // 1. Probe straight down from a little above the check point, and at both sides of the
    // body's footprint (`footInset` inside its edges): a body standing on the edge of a
    // platform with its middle past the edge still stands on it, and must ride it; one held up
    // by no more than the outer strip of its box is left behind, as its feet are not on it. The highest surface under the footprint is the
    // one stood on (a platform wins a tie with fixed ground, as when a lift lies flush with the
    // floor). The world still holds the ground where it was at the previous step (moved
    // transforms are taken over at the world step), the same pose as the remembered platform
    // position, so the gap below is measured against the surface that the displacement of
    // step 4 starts from.
    RaycastHit hit;
    Transform* platform = nullptr;
    bool found = false;
    float xs[3] = {check.x, check.x, check.x};
    int rays = 1;
    if (const Collider* own = FootprintCollider()) {
        const Bounds b = own->bounds();
        const float inset = Clamp(footInset, 0.0f, b.extents.x);
        xs[1] = b.min().x + inset;
        xs[2] = b.max().x - inset;
        rays = 3;
    }
    for (int i = 0; i < rays; ++i) {
        // Every surface along the ray: where a platform lies flush with fixed ground, both are hit
        // at the same height, and the platform must be the one found.
        for (const RaycastHit& h : Physics::RaycastAll(Vector3{xs[i], check.y + probeUp, check.z}, Vector3::Down(),
                                                       probeUp + probeDown, groundMask, QueryTriggers::Ignore)) {
            // 2. The platform ridden: the hit collider's body (or root), when it carries the tag.
            Transform* root = GetPlatformRoot(h.collider->transform());
            if (root && !platformTag.empty() && !root->object().CompareTag(platformTag)) root = nullptr;
            const bool higher = !found || h.point.y > hit.point.y + kSameHeight;
            const bool level = found && std::fabs(h.point.y - hit.point.y) <= kSameHeight;
            if (higher || (level && root && !platform)) {
                hit = h;
                platform = root;
            }
            found = true;
        }
    }
    if (!found || !platform) {
        ClearPlatform();
        return;
    }
    // 3. A new platform: remember where it is; nothing moves in this step.
    if (platform != _currPlat.Get()) {
        _currPlat = platform;
        _platPrevPos = platform->position();
        _platPrevRot = platform->rotation();
        _platVel = Vector3::Zero();
        return;
    }
    // 4. The platform's displacement in x and y since the previous step.
    const Vector3 platPos = platform->position();
    const Vector3 d{platPos.x - _platPrevPos.x, platPos.y - _platPrevPos.y, 0.0f};
    Vector3 m = Vector3::Zero();
    if (followShake) {
        if (inheritHorizontal) m.x = d.x;
        if (inheritVertical) m.y = d.y;
    } else {
        const float f = Clamp(velSmooth, 0.0f, 1.0f);
        _platVel.x += (d.x / dt - _platVel.x) * f;
        _platVel.y += (d.y / dt - _platVel.y) * f;
        _platVel.z += (0.0f - _platVel.z) * f;
        if (inheritHorizontal) m.x = _platVel.x * dt;
        if (inheritVertical) m.y = _platVel.y * dt;
    }
    // 5. Close a small gap under the check point, unless the body is on its way up. The body
    // then stands on the surface: the physics world places a moved body and keeps its velocity,
    // so a falling speed kept across these placements would only grow, step after step, and be
    // released at once when the body steps off. It is dropped here instead.
    const float gap = check.y - hit.point.y;
    const Vector3 v = body->velocity();
    if (gap <= groundSkin + 0.001f && v.y <= 0.0f) {
        m.y -= gap - 0.001f;
        if (v.y < 0.0f) body->SetVelocity({v.x, 0.0f, v.z});
    }
    // 6. Carry the body (and turn it with the platform when asked).
    body->MovePosition(body->position() + m);
    const Quaternion platRot = platform->rotation();
    if (inheritRotation) body->MoveRotation((platRot * Quaternion::Inverse(_platPrevRot)) * body->rotation());
    _platPrevPos = platPos;
    _platPrevRot = platRot;
}

}  // namespace game
