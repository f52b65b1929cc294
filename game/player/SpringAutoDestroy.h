// Removes a spring at once when it touches or falls into water.
#pragma once

#include "host/core/Component.h"

namespace game {

class SpringAutoDestroy : public host::Component {
    HOST_COMPONENT(SpringAutoDestroy, host::Component)

    void OnContactStart(const host::Contact& c) override;
    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace game
