/*
 * Works out the size and strength of the soft glow that stands for a light.
 */
#include "host/render/Light.h"

namespace host {

HOST_REGISTER_COMPONENT(Light, 0) {
    HOST_FIELD(t, type);
    HOST_FIELD(t, color);
    HOST_FIELD(t, intensity);
    HOST_FIELD(t, range);
    HOST_FIELD(t, spotAngle);
    HOST_FIELD(t, glowScale);
}

float Light::glowRadius() const {
    if (type == LightType::Directional || intensity <= 0.0f) return 0.0f;
    return std::fmax(0.0f, range * glowScale);
}

// Strength grows with intensity up to 2: an intensity of 1 gives half the colour's alpha, 2 or
// more all of it.
Color Light::glowColor() const {
    return {color.r, color.g, color.b, Clamp01(0.5f * intensity) * color.a};
}

}  // namespace host
