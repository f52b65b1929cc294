// Makes a sprite, a mesh's emission or a UI image glow in and out and pulse in size,
// continuously, on game time.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/render/Renderer.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/UiImage.h"

namespace game {

class GlowBlinkWithScale : public host::Component {
    HOST_COMPONENT(GlowBlinkWithScale, host::Component)

    host::Ref<host::SpriteRenderer> spriteRenderer;  // gets the glow colour with the blinking alpha
    host::Ref<host::Renderer> meshRenderer;          // gets the glow colour times the alpha as emission
    host::Ref<host::UiImage> uiImage;                // gets the glow colour with the blinking alpha
    host::Color glowColor{255.0f / 255.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    float minAlpha = 0.3f;
    float maxAlpha = 1.0f;
    float minScale = 1.0f;
    float maxScale = 1.1f;
    bool affectX = true;
    bool affectY = true;
    bool affectZ = true;
    float blinkSpeed = 2.0f;  // cycles per second

    void OnCreate() override;
    void OnFrame() override;

private:
    host::Vector3 originalScale = host::Vector3::One();
};

}  // namespace game
