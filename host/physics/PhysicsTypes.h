// Shared physics types: force modes, query options, world bounds, contacts and hits (3D and 2D).
#pragma once

#include <cstdint>
#include <span>

#include "host/core/Math.h"
#include "host/core/Reflection.h"

namespace host {

class Collider;
class Collider2D;
class RigidBody;
class RigidBody2D;
class SceneObject;
class Transform;

// How AddForce and AddTorque read their vector.
//   Force          a force in newtons over the next physics step (divided by the mass)
//   Acceleration   an acceleration over the next physics step (mass ignored)
//   Impulse        an instant change of momentum (divided by the mass)
//   VelocityChange an instant change of velocity (mass ignored)
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

// Whether a query sees trigger volumes. UseGlobal follows Physics::QueriesHitTriggers() (true
// unless changed).
enum class QueryTriggers { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Discrete tests overlaps at the end of each step; Continuous also sweeps fast bodies so that
// they do not pass through thin colliders.
enum class CollisionDetection { Discrete = 0, Continuous = 1 };

// Stored and reported; poses are written to transforms once per physics step either way.
enum class Interpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

// Flags of CharacterController::Move: which sides touched something during the move.
enum CollisionFlags : int { kCollidedNone = 0, kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

// Axis-aligned box in world space.
struct Bounds {
    Vector3 center;
    Vector3 extents;  // half sizes
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(Vector3 p) const;
};

// Friction and bounciness of a collider. Two touching colliders combine by multiplying.
struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;
};

// One point of a contact, seen from the receiving collider: the normal points away from the
// other collider, towards the receiver.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;  // negative while penetrating
};

// A solid contact between two colliders, seen from one of them ("this" collider).
struct Contact {
    Collider* thisCollider = nullptr;
    Collider* collider = nullptr;  // the other collider
    RigidBody* body = nullptr;     // the other collider's attached body, or null
    std::span<const ContactPoint> points;  // empty in end calls
    Vector3 relativeVelocity;  // velocity of the other side relative to this one
    Vector3 impulse;           // total impulse the step applied to this side

    // The other side's object: its body's object when it has a body, else the collider's.
    SceneObject& object() const;
    Transform& transform() const;
};

// A 3D ray cast hit.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    RigidBody* body() const;
    Transform* transform() const;
};

// ---- 2D ---------------------------------------------------------------------------------------

struct ContactPoint2D {
    Vector2 point;
    Vector2 normal;  // away from the other collider
};

struct Contact2D {
    Collider2D* thisCollider = nullptr;
    Collider2D* collider = nullptr;
    RigidBody2D* body = nullptr;
    std::span<const ContactPoint2D> points;
    Vector2 relativeVelocity;
    SceneObject& object() const;
    Transform& transform() const;
};

struct RaycastHit2D {
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace host

HOST_ENUM(host::ForceMode, "ForceMode", {"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 3})
HOST_ENUM(host::QueryTriggers, "QueryTriggers", {"UseGlobal", 0}, {"Ignore", 1}, {"Collide", 2})
HOST_ENUM(host::CollisionDetection, "CollisionDetection", {"Discrete", 0}, {"Continuous", 1})
HOST_ENUM(host::Interpolation, "Interpolation", {"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2})
HOST_RECORD(host::PhysicsMaterial)
