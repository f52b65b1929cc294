// Game time: the engine's clock (TimeState, advanced by the frame) and `Time`, game code's view of
// the current engine's clock.
#pragma once

#include <cstdint>

namespace host {

struct TimeState {
    double time = 0.0;            // game time
    double unscaledTime = 0.0;
    double physicsTime = 0.0;     // game time reached by the physics steps
    float frameTime = 0.0f;       // scaled, capped
    float unscaledFrameTime = 0.0f;
    float physicsStep = 0.02f;
    float timeScale = 1.0f;
    float maxFrameTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    double sceneLoadTime = 0.0;   // game time when the last single load finished
    bool inPhysicsStep = false;
};

// Time of the current engine. Inside a physics step the frame time is the physics step length
// and the game time is the time reached by the physics steps.
class Time {
public:
    static float FrameTime();
    static float UnscaledFrameTime();
    static double GameTime();
    static double UnscaledTime();
    static float PhysicsStep();
    static void SetPhysicsStep(float seconds);
    static float Scale();
    static void SetScale(float scale);
    static uint64_t FrameCount();
    // Game time since the last scene load (single mode) finished.
    static double SinceSceneLoad();
    static float MaxFrameTime();
    static void SetMaxFrameTime(float seconds);
};

}  // namespace host
