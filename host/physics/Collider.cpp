/*
 * Turns collider settings and the transform's world scale into world-unit shapes and keeps the
 * physics world informed of them. Enabling adds the collider to the world, and disabling or
 * destroying it takes it out. Setters store the value and end in ShapeChanged, which does nothing
 * while world_ is null, so settings may change at any time. WorldGeometry is computed afresh on
 * each call, which lets bounds work outside a world too.
 */
#include "host/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "host/core/Engine.h"
#include "host/physics/CharacterController.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"
#include "host/physics/WorldRecords.h"

namespace host {

HOST_REGISTER_COMPONENT(Collider, 0) {
    t.Field("isTrigger", &Collider::isTrigger_);
    t.Field("center", &Collider::center_);
    t.Field("material", &Collider::material_);
}

HOST_REGISTER_COMPONENT(BoxCollider, 0) { t.Field("size", &BoxCollider::size_); }

HOST_REGISTER_COMPONENT(SphereCollider, 0) { t.Field("radius", &SphereCollider::radius_); }

HOST_REGISTER_COMPONENT(CapsuleCollider, 0) {
    t.Field("radius", &CapsuleCollider::radius_);
    t.Field("height", &CapsuleCollider::height_);
    t.Field("direction", &CapsuleCollider::direction_);
}

namespace {

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
Vector3 Finite(Vector3 v, Vector3 fallback) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : fallback;
}

}  // namespace

Collider::~Collider() {
    // The derived part is already destroyed here, so RemoveCollider must not call the pure virtual
    // shape or WorldGeometry on this collider.
    if (world_) world_->RemoveCollider(*this);
}

void Collider::OnEnable() { Engine::Current().Service<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    if (world_) world_->ColliderChanged(*this);
}

void Collider::SetTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    ShapeChanged();
}

void Collider::SetCenter(Vector3 c) {
    // One NaN or infinite component rejects the whole vector: the current centre takes its place
    // and the next test returns.
    c = Finite(c, center_);
    if (c == center_) return;
    center_ = c;
    ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& m) {
    material_ = m;
    ShapeChanged();
}

RigidBody* Collider::attachedBody() const {
    // In a world the record decides, and a record without a body means static. The search below
    // serves colliders that have no record.
    if (record_) return record_->body ? record_->body->body : nullptr;
    // Without a record, a character controller reports no body even if one sits on its object or a
    // parent.
    if (Type().IsA(TypeOf<CharacterController>())) return nullptr;
    // Starts at the collider's own object and climbs, so the nearest body wins; disabled ones are
    // passed over.
    for (Transform* t = &transform(); t; t = t->parent())
        for (const auto& comp : t->object().components())
            if (comp->Type().IsA(RigidBody::StaticType()) && comp->isActiveAndEnabled())
                return static_cast<RigidBody*>(comp.get());
    return nullptr;
}

Vector3 Collider::WorldCenter() const { return transform().TransformPoint(center_); }

Quaternion Collider::WorldRotation() const { return transform().rotation(); }

Bounds Collider::bounds() const {
    Geometry g = WorldGeometry();
    Quaternion r = WorldRotation();
    Bounds b;
    b.center = WorldCenter();
    switch (g.shape) {
        case Shape::Box:
            // Each rotated half axis adds its absolute reach along x, y and z. Half extents (1,
            // 0.5, 0.5) turned 45 degrees about z reach 0.71 + 0.35, about 1.06, in x and y, and
            // 0.5 in z.
            b.extents = Abs(r * Vector3(g.halfExtents.x, 0, 0)) + Abs(r * Vector3(0, g.halfExtents.y, 0)) +
                        Abs(r * Vector3(0, 0, g.halfExtents.z));
            break;
        case Shape::Sphere: b.extents = {g.radius, g.radius, g.radius}; break;
        case Shape::Capsule: {
            Vector3 axis = g.axis == 0 ? Vector3::Right() : (g.axis == 2 ? Vector3::Forward() : Vector3::Up());
            // Only the straight part turns; the round caps reach one radius in every direction.
            // Upright with half height 0.5 and radius 0.5, the extents are (0.5, 1, 0.5).
            b.extents = Abs(r * (axis * g.halfHeight)) + Vector3(g.radius, g.radius, g.radius);
            break;
        }
    }
    return b;
}

// ---- shapes ----

void BoxCollider::SetSize(Vector3 s) {
    s = Finite(s, size_);
    if (s == size_) return;
    size_ = s;
    ShapeChanged();
}

Collider::Geometry BoxCollider::WorldGeometry() const {
    Geometry g;
    g.shape = Shape::Box;
    // The absolute value keeps extents non-negative under a mirroring scale: size 1 at scale -2
    // gives 1.
    g.halfExtents = Abs(Vector3::Scale(size_, transform().lossyScale())) * 0.5f;
    return g;
}

void SphereCollider::SetRadius(float r) {
    r = Finite(r, radius_);
    if (r == radius_) return;
    radius_ = r;
    ShapeChanged();
}

Collider::Geometry SphereCollider::WorldGeometry() const {
    Vector3 s = Abs(transform().lossyScale());
    Geometry g;
    g.shape = Shape::Sphere;
    g.radius = std::fabs(radius_) * std::max({s.x, s.y, s.z});
    return g;
}

void CapsuleCollider::SetRadius(float r) {
    r = Finite(r, radius_);
    if (r == radius_) return;
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    h = Finite(h, height_);
    if (h == height_) return;
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    axis = std::clamp(axis, 0, 2);
    if (axis == direction_) return;
    direction_ = axis;
    ShapeChanged();
}

Collider::Geometry Collider::CapsuleGeometry(float radius, float height, int axis, Vector3 scale) {
    Vector3 s = Abs(scale);
    float along = axis == 0 ? s.x : (axis == 2 ? s.z : s.y);
    float across = axis == 0 ? std::max(s.y, s.z) : (axis == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z));
    Collider::Geometry g;
    g.shape = Collider::Shape::Capsule;
    g.axis = axis;
    g.radius = std::fabs(radius) * across;
    // The total never drops below the two caps, so halfHeight cannot go negative. Radius 0.5 and
    // height 2 along y at scale (1, 3, 1) give total 6 and half height 2.5; at scale (2, 1, 1) the
    // radius becomes 1, the half height 0, and the capsule is a sphere.
    float total = std::max(std::fabs(height) * along, g.radius * 2.0f);
    g.halfHeight = (total - g.radius * 2.0f) * 0.5f;
    return g;
}

Collider::Geometry CapsuleCollider::WorldGeometry() const {
    // SetDirection clamps as well, but direction_ is also a registered field, so the range is
    // enforced again where it is used.
    return CapsuleGeometry(radius_, height_, std::clamp(direction_, 0, 2), transform().lossyScale());
}

}  // namespace host
