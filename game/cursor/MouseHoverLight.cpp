/*
 * Keeps a light object off until the pointer enters this element, and puts it out again when the
 * pointer leaves.
 */
#include "game/cursor/MouseHoverLight.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(MouseHoverLight, 0) {
    HOST_FIELD(t, lightObject);
    HOST_FIELD(t, relatedButton);
}

void MouseHoverLight::OnBeforeFirstFrame() {
    if (SceneObject* light = lightObject.Get()) light->SetActive(false);
}

void MouseHoverLight::OnPointerEnter(const PointerEvent&) {
    UiButton* button = relatedButton.Get();
    // Only entry asks the button, so a light already lit still goes out on exit after the button
    // stops being interactable.
    if (button && !button->IsInteractable()) return;
    if (SceneObject* light = lightObject.Get()) light->SetActive(true);
}

void MouseHoverLight::OnPointerExit(const PointerEvent&) {
    if (SceneObject* light = lightObject.Get()) light->SetActive(false);
}

}  // namespace game
