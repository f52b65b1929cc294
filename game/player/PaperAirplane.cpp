/*
 * Gives a new airplane its facing and starting impulse, then reacts to what it touches: wind
 * triggers set its velocity, and contact with a door button is handed to PressDoorAndCage.
 */
#include "game/player/PaperAirplane.h"

#include <cmath>

#include "game/mechanisms/PlayerHeadButtonTrigger.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

void PaperAirplane::Launch(SceneObject& plane, Vector2 aim, float speed) {
    Vector3 s = plane.transform().localScale();
    // The prefab's x scale may be negative; clearing the sign leaves the half turn below as the
    // one thing that decides left or right.
    s.x = std::fabs(s.x);
    plane.transform().SetLocalScale(s);
    if (aim.x < 0.0f) plane.transform().SetRotation(Quaternion::AngleAxis(180.0f, Vector3::Up()));
    if (RigidBody* body = plane.GetComponent<RigidBody>()) {
        const Vector2 d = aim.Normalized();
        body->AddForce(Vector3{d.x, d.y, 0.0f} * speed, ForceMode::Impulse);
    }
}

HOST_REGISTER_COMPONENT(PaperAirplane, 0) {}

void PaperAirplane::OnTriggerStay(Collider& other) {
    if (!other.CompareTag("Wind")) return;
    // Replaces the whole velocity, so any climb or fall ends while in the wind.
    if (RigidBody* body = GetComponent<RigidBody>()) body->SetVelocity({3.0f, 0.0f, 0.0f});
}

void PaperAirplane::OnContactStart(const Contact& c) {
    if (!c.collider || !c.collider->CompareTag("DoorButton")) return;
    PressDoorAndCage(c.collider->object());
}

}  // namespace game
