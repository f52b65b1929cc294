/*
 * Registers the stored fields of graphics and finds a graphic's rectangle on its own object and
 * its canvas among the parents, inactive ones included.
 */
#include "host/ui/UiGraphic.h"

#include "host/core/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiRect.h"

namespace host {

HOST_REGISTER_COMPONENT(UiGraphic, 0) {
    HOST_FIELD(t, color);
    HOST_FIELD(t, raycastTarget);
}

HOST_REGISTER_COMPONENT(UiRaycastArea, 0) {}

UiRect* UiGraphic::rectangle() const { return GetComponent<UiRect>(); }
Canvas* UiGraphic::canvas() const { return object().GetComponentInParent<Canvas>(true); }

}  // namespace host
