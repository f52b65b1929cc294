/*
 * Connects a rigid body component to the Bullet body that simulates it. The setters store a value
 * in the component first and then, if it is in a world, have the world apply it through
 * BodyChanged. Velocities, forces and poses go straight to the Bullet body through record_.
 * Without a record, the getters fall back to the stored velocities or the transform, and forces
 * are dropped. OnEnable joins the world; OnDisable and the destructor leave it. Angular velocity
 * is in degrees per second here and in radians inside Bullet.
 */
#include "host/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "host/core/Engine.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/WorldRecords.h"

namespace host {

HOST_REGISTER_COMPONENT(RigidBody, 0) {
    t.Field("mass", &RigidBody::mass_);
    t.Field("drag", &RigidBody::drag_);
    t.Field("angularDrag", &RigidBody::angularDrag_);
    t.Field("useGravity", &RigidBody::useGravity_);
    t.Field("isKinematic", &RigidBody::isKinematic_);
    t.Field("detectCollisions", &RigidBody::detectCollisions_);
    t.Field("collisionDetection", &RigidBody::collisionDetection_);
    t.Field("interpolation", &RigidBody::interpolation_);
    t.Field("freezePositionX", &RigidBody::freezePositionX_);
    t.Field("freezePositionY", &RigidBody::freezePositionY_);
    t.Field("freezePositionZ", &RigidBody::freezePositionZ_);
    t.Field("freezeRotationX", &RigidBody::freezeRotationX_);
    t.Field("freezeRotationY", &RigidBody::freezeRotationY_);
    t.Field("freezeRotationZ", &RigidBody::freezeRotationZ_);
    // Current as of the last physics step while the body is in a world.
    t.Field("velocity", &RigidBody::velocity_);
    t.Field("angularVelocity", &RigidBody::angularVelocity_);
    t.Operation("WakeUp", &RigidBody::WakeUp);
    t.Operation("Sleep", &RigidBody::Sleep);
}

// Covers a body that is destroyed while still in a world; with world_ null there is nothing to
// leave.
RigidBody::~RigidBody() {
    if (world_) world_->RemoveBody(*this);
}

void RigidBody::OnEnable() { Engine::Current().Service<PhysicsWorld>().AddBody(*this); }

void RigidBody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

namespace {
// Has to run before a std::max clamp, because std::max(NaN, x) returns its first argument and
// would let the NaN through.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void RigidBody::SetMass(float mass) {
    // The floor keeps the mass above zero, since Bullet treats zero mass as a static body. A mass
    // of -5 becomes 0.0001, while NaN or infinity becomes 1.
    mass_ = std::max(Finite(mass, 1.0f), 1.0e-4f);
    if (world_) world_->BodyChanged(*this);
}

void RigidBody::SetDrag(float drag) {
    drag_ = std::max(Finite(drag, 0.0f), 0.0f);
    if (world_) world_->BodyChanged(*this);
}

void RigidBody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(Finite(drag, 0.0f), 0.0f);
    if (world_) world_->BodyChanged(*this);
}

void RigidBody::SetUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    if (world_) world_->BodyChanged(*this);
}

void RigidBody::SetKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    // Cleared in both directions and also outside a world, so a body that joins one later does not
    // pick up a velocity from before the switch.
    velocity_ = angularVelocity_ = {};
    if (!world_) return;
    world_->BodyChanged(*this);
    // Zeroing the members does not reach the Bullet body, so a body turning dynamic has its
    // simulated velocities cleared as well.
    if (!on && record_) {
        record_->rb->setLinearVelocity(btVector3(0, 0, 0));
        record_->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}

void RigidBody::SetDetectCollisions(bool on) {
    if (detectCollisions_ == on) return;
    detectCollisions_ = on;
    if (world_) world_->BodyChanged(*this);
}

void RigidBody::SetCollisionDetection(CollisionDetection mode) {
    if (collisionDetection_ == mode) return;
    collisionDetection_ = mode;
    if (world_) world_->BodyChanged(*this);
}

int RigidBody::constraints() const {
    // Rebuilds the mask from the six flags. With position X and rotation Z frozen it is 2 | 64 =
    // 66.
    return (freezePositionX_ ? kFreezePositionX : 0) | (freezePositionY_ ? kFreezePositionY : 0) |
           (freezePositionZ_ ? kFreezePositionZ : 0) | (freezeRotationX_ ? kFreezeRotationX : 0) |
           (freezeRotationY_ ? kFreezeRotationY : 0) | (freezeRotationZ_ ? kFreezeRotationZ : 0);
}

void RigidBody::SetConstraints(int bits) {
    if (bits == constraints()) return;
    // Converting to bool turns any nonzero result into true, so each flag keeps only its own bit.
    // Bits outside the six flags are dropped.
    freezePositionX_ = bits & kFreezePositionX;
    freezePositionY_ = bits & kFreezePositionY;
    freezePositionZ_ = bits & kFreezePositionZ;
    freezeRotationX_ = bits & kFreezeRotationX;
    freezeRotationY_ = bits & kFreezeRotationY;
    freezeRotationZ_ = bits & kFreezeRotationZ;
    if (world_) world_->BodyChanged(*this);
}

void RigidBody::SetFreezeRotation(bool on) {
    // Changes the three rotation bits (16 + 32 + 64 = 112) and leaves the position bits alone.
    // With position X frozen, on gives 2 | 112 = 114 and off gives 2 again.
    SetConstraints(on ? constraints() | kFreezeRotation : constraints() & ~kFreezeRotation);
}

Vector3 RigidBody::velocity() const { return record_ ? FromBt(record_->rb->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vector3 v) {
    velocity_ = v;
    // A body that is kinematic or outside a world only keeps the value in velocity_.
    if (!record_ || isKinematic_) return;
    // Frozen axes keep their velocity at zero.
    record_->rb->setLinearVelocity(ToBt(v) * record_->rb->getLinearFactor());
    // Bullet does not move a sleeping body, so the new velocity would have no effect until
    // something else woke it.
    record_->rb->activate(true);
}

Vector3 RigidBody::angularVelocity() const {
    return record_ ? FromBt(record_->rb->getAngularVelocity()) * kRad2Deg : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vector3 degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (!record_ || isKinematic_) return;
    record_->rb->setAngularVelocity(ToBt(degreesPerSecond * kDeg2Rad) * record_->rb->getAngularFactor());
    record_->rb->activate(true);
}

Vector3 RigidBody::position() const {
    // In a world this is the simulated pose, which can differ from a transform that was moved but
    // not yet pushed to the body.
    return record_ ? FromBt(record_->rb->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion RigidBody::rotation() const {
    return record_ ? FromBt(record_->rb->getWorldTransform().getRotation()) : transform().rotation();
}

void RigidBody::SetPosition(Vector3 p) {
    // PushBodyPose is given only the body, not a pose, so the transform must hold the new position
    // before the call.
    transform().SetPosition(p);
    if (world_) world_->PushBodyPose(*this);
}

void RigidBody::SetRotation(Quaternion r) {
    transform().SetRotation(r);
    if (world_) world_->PushBodyPose(*this);
}

void RigidBody::MovePosition(Vector3 p) {
    if (!record_) {
        transform().SetPosition(p);
        return;
    }
    // Leaves a request for the next physics step instead of moving now. A second call before that
    // step replaces the first, and position and rotation are requested independently.
    record_->hasMovePosition = true;
    record_->movePosition = ToBt(p);
}

void RigidBody::MoveRotation(Quaternion r) {
    if (!record_) {
        transform().SetRotation(r);
        return;
    }
    record_->hasMoveRotation = true;
    // A quaternion that is not of unit length would not describe a pure rotation in Bullet.
    record_->moveRotation = ToBt(r.Normalized());
}

void RigidBody::AddForce(Vector3 force, ForceMode mode) {
    if (!record_ || isKinematic_) return;
    btRigidBody& rb = *record_->rb;
    const btVector3 f = ToBt(force);
    // Force and Acceleration add up in Bullet until the step, while the impulse modes change the
    // velocity at once. Multiplying by the mass cancels Bullet's division by it: at mass 2, a
    // VelocityChange of 3 becomes an impulse of 6 and changes the velocity by 3.
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.applyCentralImpulse(f * mass_); break;
    }
    rb.activate(true);
}

void RigidBody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void RigidBody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
    if (!record_ || isKinematic_) return;
    btRigidBody& rb = *record_->rb;
    // Bullet expects the offset from the body's origin along world axes. A point at x = 3 on a
    // body at x = 1 gives 2, and this lever arm is what produces the turning effect.
    const btVector3 rel = ToBt(worldPoint) - rb.getWorldTransform().getOrigin();
    btVector3 f = ToBt(force);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= mass_;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        rb.applyForce(f, rel);
    } else {
        rb.applyImpulse(f, rel);
    }
    rb.activate(true);
}

void RigidBody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!record_ || isKinematic_) return;
    btRigidBody& rb = *record_->rb;
    const btVector3 t = ToBt(torque);
    // Force and Impulse go through the body's inertia. The other two modes add to the angular
    // velocity directly, so shape and mass have no influence.
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::Acceleration:
            // Adds one physics step's worth of change per call, so a steady acceleration needs one
            // call each step. With a step of 0.02 s, 90 adds 1.8 degrees per second. The angular
            // factor cancels the change on frozen axes.
            rb.setAngularVelocity(rb.getAngularVelocity() + t * (kDeg2Rad * Time::PhysicsStep()) * rb.getAngularFactor());
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * kDeg2Rad * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

bool RigidBody::IsSleeping() const { return record_ && !isKinematic_ && !record_->rb->isActive(); }

void RigidBody::WakeUp() {
    if (record_) record_->rb->activate(true);
}

void RigidBody::Sleep() {
    if (!record_ || isKinematic_) return;
    // Without this the old motion would resume as soon as the body is woken.
    record_->rb->setLinearVelocity(btVector3(0, 0, 0));
    record_->rb->setAngularVelocity(btVector3(0, 0, 0));
    record_->rb->setActivationState(ISLAND_SLEEPING);
}

}  // namespace host
