// A text drawn in the world (not on a canvas), facing along its object's forward axis. Its
// line height is `characterSize` world units; `fontSize` is only the size the type is
// rasterised at. The object's position is the text block's `anchor` point.
#pragma once

#include <memory>
#include <string>

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/render/Sprite.h"
#include "host/ui/UiText.h"

namespace host {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class WorldText final : public Component {
    HOST_COMPONENT(WorldText, Component)

    std::string text;
    Color color = Color::White();
    float characterSize = 0.5f;
    int fontSize = 64;
    float lineSpacing = 1.0f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center;
    std::shared_ptr<Font> font;
};

}  // namespace host

HOST_ENUM(host::TextAlignment, "TextAlignment", {"Left", 0}, {"Center", 1}, {"Right", 2})
