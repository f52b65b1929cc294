/*
 * Connects a 2D rigid body component to its Box2D body. Settings are stored in the component and
 * applied by the world through BodyChanged, while velocities, forces and poses act on the Box2D
 * body through record_. Without a record, the stored velocities and the transform stand in for it,
 * and forces are dropped. MovePosition and MoveRotation leave requests in the record, which the
 * world carries out in its next step. Angles are in degrees here and in radians inside Box2D.
 */
#include "host/physics/RigidBody2D.h"

#include <algorithm>
#include <cmath>

#include "host/core/Engine.h"
#include "host/physics/PhysicsWorld2D.h"
#include "host/physics/World2DRecords.h"

namespace host {

HOST_REGISTER_COMPONENT(RigidBody2D, 0) {
    t.Field("bodyType", &RigidBody2D::bodyType_);
    t.Field("mass", &RigidBody2D::mass_);
    t.Field("gravityScale", &RigidBody2D::gravityScale_);
    t.Field("drag", &RigidBody2D::drag_);
    t.Field("angularDrag", &RigidBody2D::angularDrag_);
    t.Field("freezePositionX", &RigidBody2D::freezePositionX_);
    t.Field("freezePositionY", &RigidBody2D::freezePositionY_);
    t.Field("freezeRotation", &RigidBody2D::freezeRotation_);
    t.Field("simulated", &RigidBody2D::simulated_);
    // Current as of the last physics step while the body is in a world.
    t.Field("velocity", &RigidBody2D::velocity_);
    t.Field("angularVelocity", &RigidBody2D::angularVelocity_);
    t.Operation("WakeUp", &RigidBody2D::WakeUp);
}

namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

RigidBody2D::~RigidBody2D() {
    // RemoveBody clears world_, so a body that was disabled first does nothing here.
    if (world_) world_->RemoveBody(*this);
}

void RigidBody2D::OnEnable() { Engine::Current().Service<PhysicsWorld2D>().AddBody(*this); }

void RigidBody2D::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

void RigidBody2D::SetBodyType(BodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    if (world_) world_->BodyChanged(*this);
}

void RigidBody2D::SetMass(float mass) {
    // The world scales the inertia by this mass, so it must stay finite and above zero. Zero
    // becomes 0.0001 and NaN becomes 1.
    mass_ = std::max(Finite(mass, 1.0f), 1.0e-4f);
    if (world_) world_->BodyChanged(*this);
}

void RigidBody2D::SetGravityScale(float scale) {
    // A value that is not finite keeps the current scale. Negative scales are accepted and make
    // the body rise against gravity.
    gravityScale_ = Finite(scale, gravityScale_);
    if (world_) world_->BodyChanged(*this);
}

void RigidBody2D::SetDrag(float drag) {
    drag_ = std::max(Finite(drag, 0.0f), 0.0f);
    if (world_) world_->BodyChanged(*this);
}

void RigidBody2D::SetAngularDrag(float drag) {
    angularDrag_ = std::max(Finite(drag, 0.0f), 0.0f);
    if (world_) world_->BodyChanged(*this);
}

int RigidBody2D::constraints() const {
    // Freezing position X and rotation gives 1 | 4 = 5.
    return (freezePositionX_ ? kFreezePositionX : 0) | (freezePositionY_ ? kFreezePositionY : 0) |
           (freezeRotation_ ? kFreezeRotation : 0);
}

void RigidBody2D::SetConstraints(int bits) {
    freezePositionX_ = bits & kFreezePositionX;
    freezePositionY_ = bits & kFreezePositionY;
    freezeRotation_ = bits & kFreezeRotation;
    if (!world_) return;
    world_->BodyChanged(*this);
    // Reads the live velocity and writes it back through the new flags, which drops motion along
    // an axis that has just been frozen. With Y newly frozen, (3, 4) becomes (3, 0). The flags
    // must be set before this call.
    SetVelocity(velocity());
}

void RigidBody2D::SetSimulated(bool on) {
    if (simulated_ == on) return;
    simulated_ = on;
    if (world_) world_->BodyChanged(*this);
}

Vector2 RigidBody2D::velocity() const { return record_ ? FromB2(record_->b->GetLinearVelocity()) : velocity_; }

void RigidBody2D::SetVelocity(Vector2 v) {
    if (freezePositionX_) v.x = 0;
    if (freezePositionY_) v.y = 0;
    // Kept even when no Box2D body takes it, because AddBody starts a non-static body with the
    // stored velocity.
    velocity_ = v;
    if (!record_ || bodyType_ == BodyType2D::Static) return;
    record_->b->SetLinearVelocity(ToB2(v));
    // Setting a zero velocity leaves a sleeping body asleep.
    if (v.SqrLength() > 0.0f) record_->b->SetAwake(true);
}

float RigidBody2D::angularVelocity() const {
    return record_ ? record_->b->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void RigidBody2D::SetAngularVelocity(float degreesPerSecond) {
    if (freezeRotation_) degreesPerSecond = 0;
    angularVelocity_ = degreesPerSecond;
    if (!record_ || bodyType_ == BodyType2D::Static) return;
    record_->b->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
    if (degreesPerSecond != 0.0f) record_->b->SetAwake(true);
}

Vector2 RigidBody2D::position() const {
    return record_ ? FromB2(record_->b->GetPosition()) : transform().position().xy();
}

float RigidBody2D::rotation() const {
    if (record_) return record_->b->GetAngle() * kRad2Deg;
    // Measures where the rotated x axis points in the x-y plane, so the result lies between -180
    // and 180. The Box2D angle above is not wrapped: a body turned by 370 degrees reports 370
    // there but 10 here.
    Vector3 right = transform().rotation() * Vector3::Right();
    return std::atan2(right.y, right.x) * kRad2Deg;
}

void RigidBody2D::SetPosition(Vector2 p) {
    // The z coordinate is outside the 2D simulation and is carried over unchanged.
    Vector3 at = transform().position();
    transform().SetPosition({p.x, p.y, at.z});
    if (world_) world_->PushBodyPose(*this);
}

void RigidBody2D::SetRotation(float degrees) {
    // Only the difference is applied, as a turn about the world z axis in front of the current
    // rotation, so any tilt about x or y survives. Going from 30 to 90 degrees turns by 60.
    float turn = degrees - rotation();
    transform().SetRotation(Quaternion::AngleAxis(turn, Vector3::Forward()) * transform().rotation());
    if (world_) world_->PushBodyPose(*this);
}

void RigidBody2D::MovePosition(Vector2 p) {
    if (!record_) {
        SetPosition(p);
        return;
    }
    record_->hasMovePosition = true;
    record_->movePosition = ToB2(p);
}

void RigidBody2D::MoveRotation(float degrees) {
    if (!record_) {
        SetRotation(degrees);
        return;
    }
    record_->hasMoveRotation = true;
    // The angle is not wrapped. A kinematic body at 10 degrees that is sent to 370 makes a full
    // turn during the step.
    record_->moveAngle = degrees * kDeg2Rad;
}

void RigidBody2D::AddForce(Vector2 force, ForceMode mode) {
    if (!record_ || bodyType_ != BodyType2D::Dynamic) return;
    b2Body& b = *record_->b;
    b2Vec2 f = ToB2(force);
    // Cancels Box2D's division by mass: at mass 4, a VelocityChange of 2 becomes an impulse of 8
    // and adds 2 to the velocity.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= b.GetMass();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        b.ApplyForceToCenter(f, true);
    } else {
        b.ApplyLinearImpulseToCenter(f, true);
    }
    // An impulse has already changed the velocity here, so its part along a frozen axis is removed
    // at once. A force acts only during the step, where the world holds the frozen axes.
    if (freezePositionX_ || freezePositionY_) SetVelocity(velocity());
}

void RigidBody2D::AddTorque(float torque, ForceMode mode) {
    if (!record_ || bodyType_ != BodyType2D::Dynamic || freezeRotation_) return;
    b2Body& b = *record_->b;
    // Force and Impulse are divided by the body's inertia, while the other two modes change the
    // angular velocity directly in degrees.
    switch (mode) {
        case ForceMode::Force: b.ApplyTorque(torque, true); break;
        case ForceMode::Impulse: b.ApplyAngularImpulse(torque, true); break;
        case ForceMode::Acceleration:
            // One step's share of the acceleration: 90 with a step of 0.02 s adds 1.8 degrees per
            // second.
            b.SetAngularVelocity(b.GetAngularVelocity() + torque * kDeg2Rad * Time::PhysicsStep());
            b.SetAwake(true);
            break;
        case ForceMode::VelocityChange:
            b.SetAngularVelocity(b.GetAngularVelocity() + torque * kDeg2Rad);
            b.SetAwake(true);
            break;
    }
}

// False for a body outside a world.
bool RigidBody2D::IsAwake() const { return record_ && record_->b->IsAwake(); }

void RigidBody2D::WakeUp() {
    if (record_) record_->b->SetAwake(true);
}

}  // namespace host
