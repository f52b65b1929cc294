#include "game/player/PaperAirplane.h"

#include "game/mechanisms/PlayerHeadButtonTrigger.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PaperAirplane, 0) {}

void PaperAirplane::OnTriggerStay(Collider& other) {
    if (!other.CompareTag("Wind")) return;
    if (RigidBody* body = GetComponent<RigidBody>()) body->SetVelocity({3.0f, 0.0f, 0.0f});
}

void PaperAirplane::OnContactStart(const Contact& c) {
    if (!c.collider || !c.collider->CompareTag("DoorButton")) return;
    PressDoorAndCage(c.collider->object());
}

}  // namespace game
