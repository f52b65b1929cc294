// Lights a marker while the pointer is over this UI element (not while its button is off).
#pragma once

#include "host/core/Component.h"
#include "host/core/SceneObject.h"
#include "host/ui/UiButton.h"

namespace game {

class MouseHoverLight : public host::Component {
    HOST_COMPONENT(MouseHoverLight, host::Component)

    host::Ref<host::SceneObject> lightObject;  // lit while hovered
    host::Ref<host::UiButton> relatedButton;   // optional: while it is not interactive, nothing lights

    void OnBeforeFirstFrame() override;
    void OnPointerEnter(const host::PointerEvent&) override;
    void OnPointerExit(const host::PointerEvent&) override;
};

}  // namespace game
