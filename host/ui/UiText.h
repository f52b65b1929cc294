// UI texts: a string drawn inside its rectangle, and the text anchors shared with world texts.
#pragma once

#include <memory>
#include <string>

#include "host/core/Reflection.h"
#include "host/render/Sprite.h"
#include "host/ui/UiGraphic.h"

namespace host {

// Where a block of text sits: vertical position (upper, middle, lower) and horizontal
// alignment (left, centre, right).
enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

class UiText final : public UiGraphic {
    HOST_COMPONENT(UiText, UiGraphic)

    std::string text;
    int fontSize = 14;          // canvas units per line of type
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    // The text wraps at its rectangle's width; when the wrapped text is still taller or wider
    // than the rectangle, it is drawn at the largest smaller size that fits (down to a third of
    // `fontSize`), so it never runs over its rectangle's edges.
    bool fitToRect = true;
    std::shared_ptr<Font> font; // none: the host's default font

    bool drawsSomething() const override { return !text.empty(); }
};

}  // namespace host

HOST_ENUM(host::TextAnchor, "TextAnchor", {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
          {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6},
          {"LowerCenter", 7}, {"LowerRight", 8})
