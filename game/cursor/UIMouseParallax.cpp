/*
 * Registers the component by name, with no fields or operations.
 */
#include "game/cursor/UIMouseParallax.h"

namespace game {

HOST_REGISTER_COMPONENT(UIMouseParallax, 0) {}

}  // namespace game
