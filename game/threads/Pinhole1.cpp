/*
 * Registers Pinhole1 under its name, with no fields or operations.
 */
#include "game/threads/Pinhole1.h"

namespace game {

HOST_REGISTER_COMPONENT(Pinhole1, 0) {}

}  // namespace game
