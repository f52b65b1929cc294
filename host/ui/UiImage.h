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

    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();
};

}  // namespace host
