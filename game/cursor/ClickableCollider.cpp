/*
 * Makes the class and its callback known to the host by name.
 */
#include "game/cursor/ClickableCollider.h"

namespace game {

HOST_REGISTER_COMPONENT(ClickableCollider, 0) { t.Field("onClicked", &ClickableCollider::onClicked); }

}  // namespace game
