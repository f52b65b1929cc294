// A character controller: an upright capsule that code moves with Move(); the move stops at
// solid colliders and slides along them. It is not pushed by anything, it touches triggers like a
// kinematic body, and dynamic bodies bump into it.
#pragma once

#include "host/physics/Collider.h"

namespace host {

class CharacterController final : public Collider {
    HOST_COMPONENT(CharacterController, Collider)

    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    // Surfaces steeper than this (degrees) count as sides, flatter ones as ground.
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    // Gap kept between the capsule and what it stops at.
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float w) { skinWidth_ = w < 0.0f ? 0.0f : w; }
    // Moves shorter than this are not carried out.
    float minMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float d) { minMoveDistance_ = d < 0.0f ? 0.0f : d; }
    // Stored for authors; the move does not climb steps.
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float d) { stepOffset_ = d; }

    // Moves by `motion` (world units) with collisions and returns CollisionFlags. A disabled
    // controller does not move. The transform's current placement is taken first, so a move by
    // the zero vector takes over a teleport.
    int Move(Vector3 motion);
    bool isGrounded() const { return (lastFlags_ & kCollidedBelow) != 0; }
    int collisionFlags() const { return lastFlags_; }
    // Displacement of the last move divided by the frame time.
    Vector3 velocity() const { return velocity_; }

    Shape shape() const override { return Shape::Capsule; }
    Geometry WorldGeometry() const override;
    Quaternion WorldRotation() const override { return Quaternion::Identity(); }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.02f;
    float minMoveDistance_ = 0.001f;
    float stepOffset_ = 0.3f;
    int lastFlags_ = kCollidedNone;
    Vector3 velocity_{};
};

}  // namespace host
