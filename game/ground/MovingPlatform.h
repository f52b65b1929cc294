// Moving ground that measures its own velocity once per frame, after every per-frame update,
// for riders to read. `MovingPlatform` guards against a zero frame time; `MovingSurface` divides
// by the frame time as it is (its velocity is read by nothing in the game; a zero frame time
// leaves the previous velocity in place instead of dividing by zero).
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace game {

class MovingPlatform : public host::Component {
    HOST_COMPONENT(MovingPlatform, host::Component)

    // The velocity measured at the last frame (world units per second).
    host::Vector3 Velocity{};

    void OnCreate() override;
    void OnLateFrame() override;

private:
    host::Vector3 _lastPos{};
};

class MovingSurface : public host::Component {
    HOST_COMPONENT(MovingSurface, host::Component)

    host::Vector3 Velocity{};

    void OnCreate() override;
    void OnLateFrame() override;

private:
    host::Vector3 _lastPos{};
};

// Moves its object back and forth between two points given as offsets from where it starts, in physics steps and before the
// riders' own physics steps (a lower execution priority), so that a rider follows the platform's
// displacement of the same step and nothing lags a frame behind. The transform is placed (a
// kinematic body on the object is taken along without a velocity of its own, so friction adds
// nothing to what the riders inherit). The travel eases in and out and pauses at both ends.
class PlatformShuttle : public host::Component {
    HOST_COMPONENT(PlatformShuttle, host::Component)

    // Offsets from the start position (local).
    host::Vector3 pointA{};
    host::Vector3 pointB{4.0f, 0.0f, 0.0f};
    float travelTime = 3.0f;
    float pauseTime = 1.0f;
    // false: stays at pointA until Run is called.
    bool runOnStart = true;

    void Run();
    void Stop();

    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    // Where the shuttle is in its cycle (seconds since it started).
    float _clock = 0.0f;
    host::Vector3 _start{};
    bool _running = false;
};

}  // namespace game
