/*
 * Destroys the whole object on touching anything tagged Water, handling both solid contacts and
 * trigger volumes so either kind of water collider works.
 */
#include "game/player/SpringAutoDestroy.h"

#include "host/core/Engine.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(SpringAutoDestroy, 0) {}

void SpringAutoDestroy::OnContactStart(const Contact& c) {
    if (c.collider && c.collider->CompareTag("Water")) host::Destroy(&object());
}

void SpringAutoDestroy::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("Water")) host::Destroy(&object());
}

}  // namespace game
