// A rigid body: gives its object (and the colliders on it and its children that have no nearer
// body) mass, velocity and gravity in the 3D world. Kinematic bodies are moved by code only
// (MovePosition, MoveRotation or their transform) and push dynamic bodies out of their way.
#pragma once

#include "host/core/Component.h"
#include "host/physics/PhysicsTypes.h"

namespace host {

class PhysicsWorld;
struct BodyRecord;

class RigidBody final : public Component {
    HOST_COMPONENT(RigidBody, Component)

    // Bits of the frozen axes.
    enum Constraint : int {
        kFreezeNone = 0,
        kFreezePositionX = 1 << 1,
        kFreezePositionY = 1 << 2,
        kFreezePositionZ = 1 << 3,
        kFreezeRotationX = 1 << 4,
        kFreezeRotationY = 1 << 5,
        kFreezeRotationZ = 1 << 6,
        kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
        kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
        kFreezeAll = kFreezePosition | kFreezeRotation,
    };

    ~RigidBody() override;

    // ---- settings ----
    float mass() const { return mass_; }
    void SetMass(float mass);
    // Loss of linear and angular velocity, per second (0 keeps it).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    // Switching to dynamic starts the body at rest.
    void SetKinematic(bool on);
    // With detection off the body's colliders touch nothing (contacts and triggers alike);
    // ray casts and overlaps still see them.
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool on);
    CollisionDetection collisionDetection() const { return collisionDetection_; }
    void SetCollisionDetection(CollisionDetection mode);
    Interpolation interpolation() const { return interpolation_; }
    void SetInterpolation(Interpolation mode) { interpolation_ = mode; }
    int constraints() const;
    void SetConstraints(int bits);
    bool freezeRotation() const { return (constraints() & kFreezeRotation) == kFreezeRotation; }
    void SetFreezeRotation(bool on);

    // ---- state; angular velocities are in degrees per second about world axes ----
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 degreesPerSecond);
    // The body's pose. Setting it teleports the body and its transform at once (no velocity).
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion r);

    // Kinematic moves: the body reaches the pose by the end of the next physics step; a
    // kinematic body travels there with the matching velocity and pushes what is in its way, a
    // dynamic one is placed there at the start of the step and keeps its velocity.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion r);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Torque about world axes; in Impulse and VelocityChange the angular change is in degrees
    // per second.
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    CollisionDetection collisionDetection_ = CollisionDetection::Discrete;
    Interpolation interpolation_ = Interpolation::None;
    bool freezePositionX_ = false, freezePositionY_ = false, freezePositionZ_ = false;
    bool freezeRotationX_ = false, freezeRotationY_ = false, freezeRotationZ_ = false;
    // Velocities kept while the body is not in a world (applied when it joins one).
    Vector3 velocity_{};
    Vector3 angularVelocity_{};

    PhysicsWorld* world_ = nullptr;
    BodyRecord* record_ = nullptr;
};

}  // namespace host
