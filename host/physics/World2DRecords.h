// Internal to host/physics: what the 2D world keeps per 2D body and per 2D collider.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "host/core/Math.h"
#include "host/core/SlotPool.h"

namespace host {

class Collider2D;
class RigidBody2D;
class SceneObject;
class Transform;
struct Body2DRecord;

inline b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.x, v.y); }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

struct Collider2DRecord {
    Collider2D* collider = nullptr;
    Transform* transform = nullptr;
    SceneObject* object = nullptr;
    uint32_t slot = 0;
    Body2DRecord* body = nullptr;   // attached body
    b2Body* own = nullptr;          // static body of its own when there is no attached body
    b2Fixture* fixture = nullptr;
    uint64_t version = 0;
    Transform* parent = nullptr;
    Vector2 scale{1, 1};
    int layer = 0;
    bool trigger = false;
    std::vector<uint64_t> pairs;
    uint32_t stamp = 0;
    uint8_t hooks = 0;              // stay hooks on this side (physics_detail::SideStayHooks)
    uint64_t hooksSeen = 0;
    uint64_t sequence = 0;          // the collider's creation order
    SlotId handle;                  // the collider's handle
    uint64_t liveSeen = 0;          // see physics_detail::DestroyPending
    size_t triggerIndex = 0;        // position in the world's trigger list (triggers only)
    b2Vec2 localCenter{0, 0};       // placement on the attached body
    float localAngle = 0.0f;
};

struct Body2DRecord {
    RigidBody2D* body = nullptr;
    Transform* transform = nullptr;
    SceneObject* object = nullptr;
    b2Body* b = nullptr;
    std::vector<Collider2DRecord*> colliders;
    uint64_t version = 0;
    size_t index = 0;
    bool hasMovePosition = false, hasMoveRotation = false, movedThisStep = false;
    b2Vec2 movePosition{0, 0};
    float moveAngle = 0.0f;  // radians
    b2Vec2 velocityBeforeMove{0, 0};
    float angularBeforeMove = 0.0f;
    b2Vec2 frozenAt{0, 0};
};

}  // namespace host
