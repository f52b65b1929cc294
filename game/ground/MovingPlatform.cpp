/*
 * Provides ground that moves and ground that reports how fast it moves. The two measuring
 * components compare the position with the one remembered from the previous late frame, while
 * PlatformShuttle places its transform in physics steps from a running clock.
 */
#include "game/ground/MovingPlatform.h"

#include <algorithm>
#include <cmath>

#include "host/core/Engine.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(MovingPlatform, 0) {
    HOST_FIELD(t, Velocity);
    HOST_FIELD(t, _lastPos);
}

HOST_REGISTER_COMPONENT(MovingSurface, 0) {
    HOST_FIELD(t, Velocity);
    HOST_FIELD(t, _lastPos);
}

// The negative priority places the shuttle ahead of riders registered at 0 in the same physics
// step.
HOST_REGISTER_COMPONENT(PlatformShuttle, -10) {
    HOST_FIELD(t, pointA);
    HOST_FIELD(t, pointB);
    HOST_FIELD(t, travelTime);
    HOST_FIELD(t, pauseTime);
    HOST_FIELD(t, runOnStart);
    HOST_FIELD(t, _clock);
    HOST_FIELD(t, _running);
    HOST_FIELD(t, _start);
    t.Operation("Run", &PlatformShuttle::Run);
    t.Operation("Stop", &PlatformShuttle::Stop);
}

void MovingPlatform::OnCreate() { _lastPos = transform().position(); }

void MovingPlatform::OnLateFrame() {
    const Vector3 p = transform().position();
    Velocity = (p - _lastPos) / std::max(Time::FrameTime(), 0.000001f);
    _lastPos = p;
}

void MovingSurface::OnCreate() { _lastPos = transform().position(); }

void MovingSurface::OnLateFrame() {
    const Vector3 p = transform().position();
    const float dt = Time::FrameTime();
    if (dt != 0.0f) Velocity = (p - _lastPos) / dt;
    _lastPos = p;
}

// ---- the shuttle -------------------------------------------------------------------------------

void PlatformShuttle::OnCreate() {
    _start = transform().localPosition();
    // _start has to be read first; it is the origin for both offsets, and this line already moves
    // the object away from it.
    transform().SetLocalPosition(_start + pointA);
    _running = runOnStart;
}

void PlatformShuttle::Run() { _running = true; }

void PlatformShuttle::Stop() { _running = false; }

void PlatformShuttle::OnPhysicsStep() {
    // The clock stands still while stopped, so Run resumes from the same point of the cycle.
    if (!_running) return;
    _clock += Time::PhysicsStep();
    // One cycle: pause at A, travel to B, pause at B, travel back.
    const float travel = std::max(travelTime, 0.01f);
    const float pause = std::max(pauseTime, 0.0f);
    // With travel 3 and pause 1 the cycle is 8 seconds: at 2.5 u is 0.5 on the way out, from 4 to
    // 5 it is 1, and at 6.5 it is 0.5 on the way back. The minimum travel keeps both this and the
    // divisor below above zero.
    const float cycle = 2.0f * (travel + pause);
    const float at = std::fmod(_clock, cycle);
    float u;  // 0 at A, 1 at B
    if (at < pause) u = 0.0f;
    else if (at < pause + travel) u = (at - pause) / travel;
    else if (at < 2.0f * pause + travel) u = 1.0f;
    else u = 1.0f - (at - 2.0f * pause - travel) / travel;
    const float k = SmoothStep(0.0f, 1.0f, u);
    transform().SetLocalPosition(_start + Vector3::LerpUnclamped(pointA, pointB, k));
}

}  // namespace game
