/*
 * Registers the light's fields and derives its glow from them.
 */
#include "host/render/Light.h"

namespace host {

HOST_REGISTER_COMPONENT(Light, 0) {
    t.Field("type", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("spotAngle", &Light::spotAngle);
    t.Field("glowScale", &Light::glowScale);
}

float Light::glowRadius() const {
    if (type == LightType::Directional || intensity <= 0.0f) return 0.0f;
    return std::fmax(0.0f, range * glowScale);
}

// The strength is half the intensity, held to 0..1, times the colour's alpha: with opaque white,
// intensity 1 gives 0.5, and 2 or more gives 1.
Color Light::glowColor() const {
    return {color.r, color.g, color.b, Clamp01(0.5f * intensity) * color.a};
}

}  // namespace host
