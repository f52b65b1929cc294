// A marker left on menu elements that were meant to drift with the pointer; it does nothing.
#pragma once

#include "host/core/Component.h"

namespace game {

class UIMouseParallax : public host::Component {
    HOST_COMPONENT(UIMouseParallax, host::Component)
};

}  // namespace game
