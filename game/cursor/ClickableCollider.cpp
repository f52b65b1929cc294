/*
 * Registers the click component and exposes its event as a reflected field.
 */
#include "game/cursor/ClickableCollider.h"

namespace game {

HOST_REGISTER_COMPONENT(ClickableCollider, 0) { HOST_FIELD(t, onClicked); }

}  // namespace game
