// Internal to host/physics: what the 3D world keeps per rigid body and per collider, and the
// conversions between host and Bullet math. Never included outside this module's .cpp files.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Math.h"
#include "host/core/SlotPool.h"

namespace host {

class Collider;
class RigidBody;
class SceneObject;
class Transform;
struct BodyRecord;

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

// Tags stored in btCollisionObject::userIndex, telling what its user pointer is.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;

struct alignas(64) ColliderRecord {
    // What every step reads of each touching pair, together in the first cache line.
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    BodyRecord* body = nullptr;         // attached body
    uint64_t sequence = 0;              // the collider's creation order
    uint64_t liveSeen = 0;              // see physics_detail::DestroyPending
    uint64_t hooksSeen = 0;
    SlotId handle;                      // the collider's handle
    uint32_t slot = 0;                  // dense id, part of pair keys
    bool trigger = false;
    bool controller = false;
    uint8_t hooks = 0;                  // stay hooks on this side (physics_detail::SideStayHooks)

    Transform* transform = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // Own collision object: static solids, every trigger, character controllers.
    std::unique_ptr<btCollisionObject> standalone;
    int child = -1;                     // index among the body's solids
    btTransform local = btTransform::getIdentity();  // pose relative to the attached body
    uint64_t version = 0;               // transform version last pushed
    Transform* parent = nullptr;        // parent when the attachment was last resolved
    Vector3 scale{1, 1, 1};             // world scale the shape was built for
    int layer = 0;
    uint32_t collideMask = 0;           // the layer's row of the matrix, read when the layer is set
    std::vector<uint64_t> pairs;        // keys of open pairs
    uint32_t stamp = 0;                 // query de-duplication
};

struct BodyRecord {
    RigidBody* body = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderRecord*> solids;
    ColliderRecord* firstSolid = nullptr;  // solids.front(), read without a visit to the list
    Transform* transform = nullptr;
    SceneObject* object = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> triggers;
    uint64_t version = 0;
    size_t index = 0;                   // position in the world's body list
    bool hasMovePosition = false, hasMoveRotation = false, movedThisStep = false;
    bool touching = false;              // touched something at the last step (see KeepFreeBodiesAwake)
    btVector3 movePosition;
    btQuaternion moveRotation;
    uint32_t layerBits = 0;             // layers of the solids
    uint32_t collideMask = 0;           // layers the solids may touch
};

}  // namespace host
