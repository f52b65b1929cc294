/*
 * Keeps 2D colliders and their physics world in step, and answers point tests with or without a
 * world. Enabling adds a collider, disabling or destruction removes it, and setters that change a
 * value report it through ShapeChanged. Boxes and circles differ only in WorldGeometry, which
 * applies the world scale in x and y.
 */
#include "host/physics/Collider2D.h"

#include <cmath>

#include "host/core/Engine.h"
#include "host/physics/PhysicsWorld2D.h"
#include "host/physics/RigidBody2D.h"
#include "host/physics/World2DRecords.h"

namespace host {

HOST_REGISTER_COMPONENT(Collider2D, 0) {
    t.Field("isTrigger", &Collider2D::isTrigger_);
    t.Field("offset", &Collider2D::offset_);
}

HOST_REGISTER_COMPONENT(BoxCollider2D, 0) { t.Field("size", &BoxCollider2D::size_); }

HOST_REGISTER_COMPONENT(CircleCollider2D, 0) { t.Field("radius", &CircleCollider2D::radius_); }

// A collider on a child object yields its body's object; collider is read only when there is no
// body.
SceneObject& Contact2D::object() const { return body ? body->object() : collider->object(); }
Transform& Contact2D::transform() const { return object().transform(); }

Collider2D::~Collider2D() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider2D::OnEnable() { Engine::Current().Service<PhysicsWorld2D>().AddCollider(*this); }

void Collider2D::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider2D::ShapeChanged() {
    if (world_) world_->ColliderChanged(*this);
}

void Collider2D::SetTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    ShapeChanged();
}

void Collider2D::SetOffset(Vector2 o) {
    // A non-finite component leaves the old offset untouched, and an equal one spares the world an
    // update.
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || o == offset_) return;
    offset_ = o;
    ShapeChanged();
}

RigidBody2D* Collider2D::attachedBody() const {
    // The record's answer is final while it exists, null included; the climb through the parents
    // is for colliders outside a world.
    if (record_) return record_->body ? record_->body->body : nullptr;
    for (Transform* t = &transform(); t; t = t->parent())
        for (const auto& comp : t->object().components())
            if (comp->Type().IsA(RigidBody2D::StaticType()) && comp->isActiveAndEnabled())
                return static_cast<RigidBody2D*>(comp.get());
    return nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    // Box2D tests against its own body's placement in the simulation, not against the transform.
    if (record_ && record_->fixture) return record_->fixture->TestPoint(ToB2(point));
    // Not in a world: test the shape at the transform's placement.
    Vector3 local = transform().InverseTransformPoint(Vector3(point, transform().position().z));
    // From here p is relative to the shape's centre, in unscaled local units.
    Vector2 p = local.xy() - offset_;
    Vector3 s = transform().lossyScale();
    Geometry g = WorldGeometry();
    // Scaling p back gives a distance in world units to match g.radius. At scale (2, 1), radius
    // 0.5 becomes 1, and a local x of 0.4 counts as 0.8, inside.
    if (g.shape == Shape::Circle) return Vector2(p.x * s.x, p.y * s.y).Length() <= g.radius;
    // Here the world extents go back to local units instead: 3 at scale 3 becomes 1. The 1e-6
    // floor prevents a division by zero on a flattened axis.
    Vector2 half{g.halfExtents.x / std::max(std::fabs(s.x), 1e-6f), g.halfExtents.y / std::max(std::fabs(s.y), 1e-6f)};
    return std::fabs(p.x) <= half.x && std::fabs(p.y) <= half.y;
}

void BoxCollider2D::SetSize(Vector2 s) {
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || s == size_) return;
    size_ = s;
    ShapeChanged();
}

Collider2D::Geometry BoxCollider2D::WorldGeometry() const {
    Vector3 s = transform().lossyScale();
    Geometry g;
    g.shape = Shape::Box;
    g.halfExtents = {std::fabs(size_.x * s.x) * 0.5f, std::fabs(size_.y * s.y) * 0.5f};
    return g;
}

void CircleCollider2D::SetRadius(float r) {
    if (!std::isfinite(r) || r == radius_) return;
    radius_ = r;
    ShapeChanged();
}

Collider2D::Geometry CircleCollider2D::WorldGeometry() const {
    Vector3 s = transform().lossyScale();
    Geometry g;
    g.shape = Shape::Circle;
    // A circle stays a circle under uneven scale by taking the larger axis; z has no part in it.
    g.radius = std::fabs(radius_) * std::max(std::fabs(s.x), std::fabs(s.y));
    return g;
}

}  // namespace host
