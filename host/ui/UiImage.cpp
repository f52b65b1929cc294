#include "host/ui/UiImage.h"

#include "host/ui/UiRect.h"

namespace host {

HOST_REGISTER_COMPONENT(UiImage, 0) {
    t.Field("sprite", &UiImage::sprite);
    t.Field("preserveAspect", &UiImage::preserveAspect);
    t.Field("coverRect", &UiImage::coverRect);
}

void UiImage::SetNativeSize() {
    UiRect* r = rectangle();
    if (!r || !sprite) return;
    r->anchorMax = r->anchorMin;
    r->sizeDelta = {sprite->rectWidth, sprite->rectHeight};
}

}  // namespace host
