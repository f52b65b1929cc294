// Lights. The picture is not lit per pixel: an enabled point or spot light shows as a soft glow
// of its colour around its position (radius = range x glowScale, strength from the intensity),
// added on top of the scene. Directional lights show nothing.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace host {

enum class LightType { Point = 0, Spot = 1, Directional = 2 };

class Light : public Component {
    HOST_COMPONENT(Light, Component)

    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float glowScale = 0.25f;

    // Radius of the glow in world units; 0 when it shows nothing.
    float glowRadius() const;
    // The glow's colour at its centre (alpha = strength).
    Color glowColor() const;
};

}  // namespace host

HOST_ENUM(host::LightType, "LightType", {"Point", 0}, {"Spot", 1}, {"Directional", 2})
