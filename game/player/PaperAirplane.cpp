#include "game/player/PaperAirplane.h"

#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PaperAirplane, 0) {}

namespace {

// Calls `operation` on the first component of the named type on the object or its parents.
// The door and cage components are looked up by name so that the airplane works in levels
// with or without them.
void PressFirst(SceneObject& o, const char* typeName, const char* operation) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) return;
    Component* target = o.GetComponentInParent(*type, false);
    if (!target) return;
    if (const OperationInfo* op = target->Type().FindOperation(operation)) op->invoke(*target, Value{});
}

}  // namespace

void PaperAirplane::OnTriggerStay(Collider& other) {
    if (!other.CompareTag("Wind")) return;
    if (RigidBody* body = GetComponent<RigidBody>()) body->SetVelocity({3.0f, 0.0f, 0.0f});
}

void PaperAirplane::OnContactStart(const Contact& c) {
    if (!c.collider || !c.collider->CompareTag("DoorButton")) return;
    SceneObject& buttonObject = c.collider->object();
    PressFirst(buttonObject, "ButtonDoor", "StartDoorMove");
    PressFirst(buttonObject, "ButtonCage", "StartCageMove");
}

}  // namespace game
