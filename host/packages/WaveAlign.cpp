/*
 * Evaluates a travelling sine wave and, in the late step, moves riders onto it. Height and Slope
 * share Phase, so both describe the same wave at the same game time. A rider's height is set
 * first, then its tilt, then its body's velocity.
 */
#include "host/packages/WaveAlign.h"

#include <cmath>

#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/physics/RigidBody.h"

namespace host {

HOST_REGISTER_COMPONENT(WaveSurface, 0) {
    HOST_FIELD(t, amplitude);
    HOST_FIELD(t, wavelength);
    HOST_FIELD(t, speed);
}

HOST_REGISTER_COMPONENT(WaveAlign, 0) {
    HOST_FIELD(t, surface);
    HOST_FIELD(t, heightOffset);
    HOST_FIELD(t, followRate);
    HOST_FIELD(t, alignToSlope);
}

namespace {
float Phase(const WaveSurface& s, float x) {
    // A wavelength of 0 or less gives phase 0, hence a flat surface at the object's height,
    // instead of a division by zero.
    float k = s.wavelength > 0.0f ? 2.0f * kPi / s.wavelength : 0.0f;
    return k * (x - s.speed * static_cast<float>(Time::GameTime()));
}
}  // namespace

float WaveSurface::Height(float x) const { return transform().position().y + amplitude * std::sin(Phase(*this, x)); }

float WaveSurface::Slope(float x) const {
    float k = wavelength > 0.0f ? 2.0f * kPi / wavelength : 0.0f;
    return amplitude * k * std::cos(Phase(*this, x));
}

void WaveAlign::OnLateFrame() {
    WaveSurface* s = surface.Get();
    // The surface found is not stored, so the search repeats each frame and picks up one that
    // appears later.
    if (!s) s = Engine::Current().FindFirst<WaveSurface>();
    if (!s) {
        if (!warned_) {
            warned_ = true;
            Log::Warning("[WaveAlign] " + Log::Quote(object().name()) + " has no wave surface to ride.");
        }
        return;
    }
    Transform& t = transform();
    Vector3 p = t.position();
    float target = s->Height(p.x) + heightOffset;
    float dt = Time::FrameTime();
    // The exponential makes the easing independent of frame rate for a still target: at rate 6, a
    // 1/60 s frame closes 1 − e^(−0.1), about 9.5% of the gap.
    if (followRate > 0.0f)
        p.y += (target - p.y) * (1.0f - std::exp(-followRate * dt));
    else
        p.y = target;
    t.SetPosition(p);
    if (alignToSlope) {
        Vector3 e = t.eulerAngles();
        // The arctangent turns rise over run into an angle: slope 1 gives 45 degrees.
        t.SetEulerAngles({e.x, e.y, std::atan(s->Slope(p.x)) * kRad2Deg});
    }
    if (RigidBody* rb = GetComponent<RigidBody>(); rb && !rb->isKinematic()) {
        Vector3 v = rb->velocity();
        if (v.y != 0.0f) rb->SetVelocity({v.x, 0.0f, v.z});
    }
}

}  // namespace host
