/*
 * Moves a capsule through the physics world on request and keeps the outcome. Move hands the
 * motion to the world, then stores the returned flags and a velocity derived from the distance
 * really covered. Radius and height changes reach the world through ShapeChanged.
 */
#include "host/physics/CharacterController.h"

#include <cmath>

#include "host/core/Engine.h"
#include "host/physics/PhysicsWorld.h"

namespace host {

HOST_REGISTER_COMPONENT(CharacterController, 0) {
    t.Field("radius", &CharacterController::radius_);
    t.Field("height", &CharacterController::height_);
    t.Field("slopeLimit", &CharacterController::slopeLimit_);
    t.Field("skinWidth", &CharacterController::skinWidth_);
    t.Field("minMoveDistance", &CharacterController::minMoveDistance_);
    t.Field("stepOffset", &CharacterController::stepOffset_);
}

void CharacterController::SetRadius(float r) {
    if (!std::isfinite(r) || r == radius_) return;
    radius_ = r;
    ShapeChanged();
}

void CharacterController::SetHeight(float h) {
    if (!std::isfinite(h) || h == height_) return;
    height_ = h;
    ShapeChanged();
}

Collider::Geometry CharacterController::WorldGeometry() const {
    // Axis 1 is y; with the identity WorldRotation the capsule stays upright however the object
    // turns.
    return CapsuleGeometry(radius_, height_, 1, transform().lossyScale());
}

int CharacterController::Move(Vector3 motion) {
    PhysicsWorld* world = isActiveAndEnabled() ? Engine::Current().FindService<PhysicsWorld>() : nullptr;
    if (!world || !inWorld()) return kCollidedNone;
    // Written as a negated test so that a NaN length fails it too. The world is still called with
    // a zero motion.
    if (!(motion.SqrLength() >= minMoveDistance_ * minMoveDistance_) || !std::isfinite(motion.SqrLength()))
        motion = {};
    Vector3 moved;
    lastFlags_ = world->MoveController(*this, motion, moved);
    float dt = Time::FrameTime();
    // Moving 0.1 units in 0.02 s gives 5 units per second; a zero frame time gives zero.
    velocity_ = dt > 0.0f ? moved / dt : Vector3{};
    return lastFlags_;
}

}  // namespace host
