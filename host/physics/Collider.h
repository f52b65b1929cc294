// 3D colliders: the shapes of the world. A collider belongs to the nearest enabled rigid body on
// its object or a parent (its attached body); without one it is static. A trigger collider
// reports overlaps (enter, stay, exit) instead of pushing things apart.
//
// Sizes are in the object's local units: the world shape follows the transform's world scale
// (boxes per axis; spheres by the largest axis; capsules by the axis along them for the height
// and the largest other axis for the radius).
#pragma once

#include "host/core/Component.h"
#include "host/physics/PhysicsTypes.h"

namespace host {

class PhysicsWorld;
struct ColliderRecord;

class Collider : public Component {
    HOST_COMPONENT(Collider, Component)

    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool on);
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    const PhysicsMaterial& material() const { return material_; }
    void SetMaterial(const PhysicsMaterial& m);

    // The nearest enabled rigid body on this object or a parent, or null.
    RigidBody* attachedBody() const;
    // World-space box around the shape at the transform's current placement (also while the
    // collider is disabled).
    Bounds bounds() const;
    // True while the collider is part of a world (enabled on an active object).
    bool inWorld() const { return record_ != nullptr; }

    // The shape's centre and rotation in world space.
    Vector3 WorldCenter() const;
    virtual Quaternion WorldRotation() const;

    void OnEnable() override;
    void OnDisable() override;

    // ---- for the world ----
    enum class Shape { Box, Sphere, Capsule };
    virtual Shape shape() const = 0;
    // Half extents of the shape in world units along its own axes (box), or radius and
    // cylinder-free half height (capsules, spheres), with the world scale applied.
    struct Geometry {
        Shape shape = Shape::Box;
        Vector3 halfExtents;  // box
        float radius = 0.0f;  // sphere, capsule
        float halfHeight = 0.0f;  // capsule: half the straight part
        int axis = 1;          // capsule: 0 x, 1 y, 2 z
    };
    virtual Geometry WorldGeometry() const = 0;

protected:
    // Geometry changed: the world rebuilds the shape.
    void ShapeChanged();
    // A capsule of total height `height` along `axis`, scaled by the world scale.
    static Geometry CapsuleGeometry(float radius, float height, int axis, Vector3 scale);

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;

    bool isTrigger_ = false;
    Vector3 center_{};
    PhysicsMaterial material_{};

    PhysicsWorld* world_ = nullptr;
    ColliderRecord* record_ = nullptr;
};

class BoxCollider final : public Collider {
    HOST_COMPONENT(BoxCollider, Collider)
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s);
    Shape shape() const override { return Shape::Box; }
    Geometry WorldGeometry() const override;

private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
    HOST_COMPONENT(SphereCollider, Collider)
    float radius() const { return radius_; }
    void SetRadius(float r);
    Shape shape() const override { return Shape::Sphere; }
    Geometry WorldGeometry() const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    HOST_COMPONENT(CapsuleCollider, Collider)
    float radius() const { return radius_; }
    void SetRadius(float r);
    // Total height, end caps included (never less than twice the radius in use).
    float height() const { return height_; }
    void SetHeight(float h);
    // The axis the capsule lies along: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void SetDirection(int axis);
    Shape shape() const override { return Shape::Capsule; }
    Geometry WorldGeometry() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace host
