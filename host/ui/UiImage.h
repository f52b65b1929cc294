// A UI image: a sprite (or a plain colour when none is set) stretched over its rectangle.
#pragma once

#include <memory>

#include "host/render/Sprite.h"
#include "host/ui/UiGraphic.h"

namespace host {

class UiImage final : public UiGraphic {
    HOST_COMPONENT(UiImage, UiGraphic)

    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;  // fit the sprite inside the rectangle, centred
    // Fill the rectangle keeping the sprite's shape, trimming the sprite's overflowing sides
    // equally (a backdrop that must neither stretch nor leave bars at any picture shape).
    bool coverRect = false;

    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();
};

}  // namespace host
