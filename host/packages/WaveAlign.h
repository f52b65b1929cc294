// The water stand-in: a wave surface, and the wave-alignment component that makes its object
// ride it while enabled.
//
// The surface is a travelling sine wave along world x at the height of the surface's object:
// height(x) = y + amplitude × sin(2π (x − speed × t) / wavelength), t the game time.
#pragma once

#include "host/core/Component.h"
#include "host/core/Reflection.h"

namespace host {

class WaveSurface : public Component {
    HOST_COMPONENT(WaveSurface, Component)

    float amplitude = 0.1f;
    float wavelength = 2.0f;
    float speed = 0.5f;  // units per second along +x

    float Height(float x) const;
    // dHeight / dx.
    float Slope(float x) const;
};

// Rides the wave surface while enabled: in the late step the object's world height moves to the
// surface height under it plus `heightOffset` (at once when `followRate` is 0 or less, otherwise
// closing the gap by 1 − e^(−followRate × dt) each frame), and with `alignToSlope` its z
// rotation follows the wave's slope. A dynamic rigid body on the object loses its vertical speed
// so that gravity does not fight the ride. Without `surface` the first surface in the scene is
// ridden; with none, one warning and nothing moves.
class WaveAlign : public Component {
    HOST_COMPONENT(WaveAlign, Component)

    Ref<WaveSurface> surface;
    float heightOffset = 0.0f;
    float followRate = 6.0f;
    bool alignToSlope = false;

    void OnLateFrame() override;

private:
    bool warned_ = false;
};

}  // namespace host
