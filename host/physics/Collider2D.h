// 2D colliders in the x-y plane of their object (its world x and y, its rotation about z and
// its world scale in x and y). A 2D collider belongs to the nearest enabled 2D body on its object
// or a parent; without one it is static.
#pragma once

#include "host/core/Component.h"
#include "host/physics/PhysicsTypes.h"

namespace host {

class PhysicsWorld2D;
struct Collider2DRecord;

class Collider2D : public Component {
    HOST_COMPONENT(Collider2D, Component)

    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool on);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 o);
    RigidBody2D* attachedBody() const;
    bool inWorld() const { return record_ != nullptr; }
    // Whether the world point lies inside the shape.
    bool OverlapPoint(Vector2 point) const;

    void OnEnable() override;
    void OnDisable() override;

    enum class Shape { Box, Circle };
    struct Geometry {
        Shape shape = Shape::Box;
        Vector2 halfExtents;  // box, world units
        float radius = 0.0f;  // circle
    };
    virtual Geometry WorldGeometry() const = 0;

protected:
    void ShapeChanged();

private:
    friend class PhysicsWorld2D;
    friend struct PhysicsWorld2DAccess;

    bool isTrigger_ = false;
    Vector2 offset_{};

    PhysicsWorld2D* world_ = nullptr;
    Collider2DRecord* record_ = nullptr;
};

class BoxCollider2D final : public Collider2D {
    HOST_COMPONENT(BoxCollider2D, Collider2D)
    Vector2 size() const { return size_; }
    void SetSize(Vector2 s);
    Geometry WorldGeometry() const override;

private:
    Vector2 size_{1, 1};
};

class CircleCollider2D final : public Collider2D {
    HOST_COMPONENT(CircleCollider2D, Collider2D)
    float radius() const { return radius_; }
    void SetRadius(float r);
    Geometry WorldGeometry() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace host
