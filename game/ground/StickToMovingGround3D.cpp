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
    HOST_FIELD(t, groundCheck);
    HOST_FIELD(t, probeUp);
    HOST_FIELD(t, probeDown);
    HOST_FIELD(t, groundSkin);
    HOST_FIELD(t, groundMask);
    HOST_FIELD(t, platformTag);
    HOST_FIELD(t, inheritHorizontal);
    HOST_FIELD(t, inheritVertical);
    HOST_FIELD(t, inheritRotation);
    HOST_FIELD(t, followShake);
    HOST_FIELD(t, velSmooth);
    HOST_FIELD(t, footInset);
    HOST_FIELD(t, _rb);
    HOST_FIELD(t, _currPlat);
    HOST_FIELD(t, _platPrevPos);
    HOST_FIELD(t, _platVel);
    HOST_FIELD(t, _platPrevRot);
    t.Operation("ClearPlatform", &StickToMovingGround3D::ClearPlatform);
}

namespace {
// Surfaces this close in height count as level.
constexpr float kSameHeight = 0.005f;
// The edge probes of the footprint lie this far inside the box's sides.
constexpr float kEdgeInset = 0.01f;
// A horizontal speed towards a platform above this (units per second) is a body making its way
// onto it.
constexpr float kOnto = 0.05f;
}  // namespace

void StickToMovingGround3D::OnCreate() { _rb = GetComponent<RigidBody>(); }

void StickToMovingGround3D::ProbeAt(Vector3 at, Probe& probe) const {
    // Every surface along the ray: where a platform lies flush with fixed ground, both are hit at
    // the same height, and the platform must be the one found.
    for (const RaycastHit& h : Physics::RaycastAll(at + Vector3{0.0f, probeUp, 0.0f}, Vector3::Down(),
                                                   probeUp + probeDown, groundMask, QueryTriggers::Ignore)) {
        // 2. The platform: the hit collider's body (or root), when it carries the tag.
        Transform* root = GetPlatformRoot(h.collider->transform());
        if (root && !platformTag.empty() && !root->object().CompareTag(platformTag)) root = nullptr;
        const bool higher = !probe.found || h.point.y > probe.hit.point.y + kSameHeight;
        const bool level = probe.found && std::fabs(h.point.y - probe.hit.point.y) <= kSameHeight;
        if (higher || (level && root && !probe.platform)) {
            probe.hit = h;
            probe.platform = root;
        }
        probe.found = true;
    }
}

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
    // body's footprint, `footInset` inside the edges of its box, where its feet are: a body
    // standing on the edge of a platform with its middle past the edge still stands on it, and
    // must ride it. The highest surface under the feet is the one stood on (a platform wins a
    // tie with fixed ground, as when a lift lies flush with the floor). The world still holds
    // the ground where it was at the previous step (moved transforms are taken over at the
    // world step), the same pose as the remembered platform position, so the gap below is
    // measured against the surface that the displacement of step 4 starts from.
    const Collider* own = FootprintCollider();
    const Bounds box = own ? own->bounds() : Bounds{check, Vector3::Zero()};
    const float inset = Clamp(footInset, 0.0f, box.extents.x);
    const float xs[3] = {check.x, box.min().x + inset, box.max().x - inset};
    Probe feet;
    for (int i = 0; i < (own ? 3 : 1); ++i) ProbeAt({xs[i], check.y, check.z}, feet);
    // A body held up by no more than the outer strip of its box on a platform standing higher
    // than what is under its feet (a lift that came down beside it, or rises past it) slips off
    // that edge instead of hanging from it in the air: its feet are not on the platform. A body
    // moving onto the platform is let on.
    if (own) {
        for (int side = -1; side <= 1; side += 2) {
            Probe edge;
            const float x = side < 0 ? box.min().x + kEdgeInset : box.max().x - kEdgeInset;
            ProbeAt({x, check.y, check.z}, edge);
            if (!edge.platform || (feet.found && edge.hit.point.y <= feet.hit.point.y + kSameHeight)) continue;
            // Only a body resting on that edge (or pushed by it): one passing over it in the air
            // is left alone.
            if (check.y - edge.hit.point.y > groundSkin + kEdgeInset) continue;
            // One making its way onto the platform (walking or jumping onto the edge) is let on.
            if (body->velocity().x * static_cast<float>(side) > kOnto) continue;
            const Bounds under = edge.hit.collider->bounds();
            const float overlap = side < 0 ? under.max().x - box.min().x : box.max().x - under.min().x;
            if (overlap > 0.0f && overlap <= inset + kEdgeInset)
                body->MovePosition(body->position() + Vector3{-side * (overlap + kEdgeInset), 0.0f, 0.0f});
            break;
        }
    }
    if (!feet.found || !feet.platform) {
        ClearPlatform();
        return;
    }
    RaycastHit& hit = feet.hit;
    Transform* platform = feet.platform;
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
