/*
 * Drives the glow's alpha and the object's scale from one sine phase per frame, so brightness and
 * size move in step. The scale captured at creation is the base for each frame's multiplication,
 * which keeps the pulse from accumulating. Unset glow targets are skipped, but the scale is
 * written on all three axes every frame, so an axis switched off is held at its captured size.
 */
#include "game/story/GlowBlinkWithScale.h"

#include <cmath>
#include <numbers>

#include "host/core/Engine.h"
#include "host/render/Material.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(GlowBlinkWithScale, 0) {
    HOST_FIELD(t, spriteRenderer);
    HOST_FIELD(t, meshRenderer);
    HOST_FIELD(t, uiImage);
    HOST_FIELD(t, glowColor);
    HOST_FIELD(t, minAlpha);
    HOST_FIELD(t, maxAlpha);
    HOST_FIELD(t, minScale);
    HOST_FIELD(t, maxScale);
    HOST_FIELD(t, affectX);
    HOST_FIELD(t, affectY);
    HOST_FIELD(t, affectZ);
    HOST_FIELD(t, blinkSpeed);
    HOST_FIELD(t, originalScale);
}

void GlowBlinkWithScale::OnCreate() { originalScale = transform().localScale(); }

void GlowBlinkWithScale::OnFrame() {
    // 1. The blink: a sine of game time mapped to 0..1, then to the alpha range.
    const float g = static_cast<float>(Time::GameTime());
    // With blinkSpeed 2, g = 0.125 s gives a sine of 1 and k = 1, and g = 0.375 s gives k = 0.
    const float k = Clamp01((std::sin(2.0f * std::numbers::pi_v<float> * blinkSpeed * g) + 1.0f) * 0.5f);
    const float a = minAlpha + (maxAlpha - minAlpha) * k;

    // 2. The glow on whichever targets are set.
    if (SpriteRenderer* sr = spriteRenderer.Get()) sr->color = glowColor.WithAlpha(a);
    if (Renderer* mr = meshRenderer.Get()) {
        const Color emission = glowColor * a;
        if (std::shared_ptr<Material> m = mr->material()) m->SetEmissionColor(emission);
        mr->SetEmissiveContribution(emission);
    }
    if (UiImage* image = uiImage.Get()) image->color = glowColor.WithAlpha(a);

    // 3. The pulse on the enabled axes.
    const float f = minScale + (maxScale - minScale) * k;
    transform().SetLocalScale({affectX ? originalScale.x * f : originalScale.x,
                               affectY ? originalScale.y * f : originalScale.y,
                               affectZ ? originalScale.z * f : originalScale.z});
}

}  // namespace game
