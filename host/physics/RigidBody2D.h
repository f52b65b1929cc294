// A 2D rigid body: moves its object in the x-y plane (rotation about z) in the 2D world, with
// the 2D colliders on it and its children that have no nearer 2D body.
#pragma once

#include "host/core/Component.h"
#include "host/physics/PhysicsTypes.h"

namespace host {

class PhysicsWorld2D;
struct Body2DRecord;

// Dynamic bodies move under forces, gravity and contacts; kinematic ones by their velocity and
// moves only; static ones not at all.
enum class BodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class RigidBody2D final : public Component {
    HOST_COMPONENT(RigidBody2D, Component)

    enum Constraint : int {
        kFreezeNone = 0,
        kFreezePositionX = 1,
        kFreezePositionY = 2,
        kFreezeRotation = 4,
        kFreezeAll = 7,
    };

    ~RigidBody2D() override;

    BodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(BodyType2D type);
    bool isKinematic() const { return bodyType_ == BodyType2D::Kinematic; }
    float mass() const { return mass_; }
    void SetMass(float mass);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // Loss of velocity per second.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    int constraints() const;
    void SetConstraints(int bits);
    // Off: the body and its colliders leave the simulation (no contacts, triggers or queries)
    // until switched on again.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool on);

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    // Degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    Vector2 position() const;
    void SetPosition(Vector2 p);
    // Degrees about z.
    float rotation() const;
    void SetRotation(float degrees);
    // Reached by the end of the next physics step (kinematic bodies travel there).
    void MovePosition(Vector2 p);
    void MoveRotation(float degrees);
    void AddForce(Vector2 force, ForceMode mode = ForceMode::Force);
    void AddTorque(float torque, ForceMode mode = ForceMode::Force);
    bool IsAwake() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld2D;
    friend struct PhysicsWorld2DAccess;

    BodyType2D bodyType_ = BodyType2D::Dynamic;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezePositionX_ = false, freezePositionY_ = false, freezeRotation_ = false;
    bool simulated_ = true;
    Vector2 velocity_{};
    float angularVelocity_ = 0.0f;

    PhysicsWorld2D* world_ = nullptr;
    Body2DRecord* record_ = nullptr;
};

}  // namespace host

HOST_ENUM(host::BodyType2D, "BodyType2D", {"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2})
