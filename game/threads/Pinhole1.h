// An empty component kept so that scenes that carry it load; it has no fields and no behaviour.
#pragma once

#include "host/core/Component.h"

namespace game {

class Pinhole1 : public host::Component {
    HOST_COMPONENT(Pinhole1, host::Component)
};

}  // namespace game
