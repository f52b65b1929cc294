// Clips the UI elements under it (drawing and pointer hits) to its own rectangle, as seen on
// the screen. Nested masks intersect.
#pragma once

#include "host/core/Component.h"

namespace host {

class RectMask final : public Component {
    HOST_COMPONENT(RectMask, Component)
};

}  // namespace host
