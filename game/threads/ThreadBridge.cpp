/*
 * Registers the component type with no fields or operations.
 */
#include "game/threads/ThreadBridge.h"

namespace game {

HOST_REGISTER_COMPONENT(ThreadBridge, 0) {}

}  // namespace game
