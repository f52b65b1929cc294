/*
 * Registers the image's fields and sizes its rectangle from the sprite.
 */
#include "host/ui/UiImage.h"

#include "host/ui/UiRect.h"

namespace host {

HOST_REGISTER_COMPONENT(UiImage, 0) {
    HOST_FIELD(t, sprite);
    HOST_FIELD(t, preserveAspect);
    HOST_FIELD(t, coverRect);
}

void UiImage::SetNativeSize() {
    UiRect* r = rectangle();
    if (!r || !sprite) return;
    // Equal anchors make the span zero, so sizeDelta alone becomes the size.
    r->anchorMax = r->anchorMin;
    r->sizeDelta = {sprite->rectWidth, sprite->rectHeight};
}

}  // namespace host
