// A marker on objects of the thread roads that scenes carry; it has no fields and no behaviour.
#pragma once

#include "host/core/Component.h"

namespace game {

class ThreadBridge : public host::Component {
    HOST_COMPONENT(ThreadBridge, host::Component)
};

}  // namespace game
