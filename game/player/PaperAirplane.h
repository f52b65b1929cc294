// The thrown paper airplane: wind volumes carry it to the right, and it presses door and cage
// buttons it flies into.
#pragma once

#include "host/core/Component.h"

namespace game {

class PaperAirplane : public host::Component {
    HOST_COMPONENT(PaperAirplane, host::Component)

    void OnTriggerStay(host::Collider& other) override;
    void OnContactStart(const host::Contact& c) override;
};

}  // namespace game
