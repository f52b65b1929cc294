/*
 * Passes each call to the TimeState of the current engine, so no clock is kept here and the
 * readings follow whichever engine is current. Getters that depend on the physics step test
 * inPhysicsStep on every call, so the same game code works in both places.
 */
#include "host/core/Time.h"

#include "host/core/Engine.h"

namespace host {

float Time::FrameTime() {
    const TimeState& t = Engine::Current().time();
    return t.inPhysicsStep ? t.physicsStep : t.frameTime;
}
float Time::UnscaledFrameTime() {
    const TimeState& t = Engine::Current().time();
    return t.inPhysicsStep ? t.physicsStep : t.unscaledFrameTime;
}
double Time::GameTime() {
    const TimeState& t = Engine::Current().time();
    return t.inPhysicsStep ? t.physicsTime : t.time;
}
double Time::UnscaledTime() { return Engine::Current().time().unscaledTime; }
float Time::PhysicsStep() { return Engine::Current().time().physicsStep; }
// A zero, negative or NaN length fails the comparison and leaves the previous step in force.
void Time::SetPhysicsStep(float seconds) {
    if (seconds > 0.0f) Engine::Current().time().physicsStep = seconds;
}
float Time::Scale() { return Engine::Current().time().timeScale; }
void Time::SetScale(float scale) { Engine::Current().time().timeScale = scale < 0.0f ? 0.0f : scale; }
uint64_t Time::FrameCount() { return Engine::Current().time().frameCount; }
double Time::SinceSceneLoad() {
    const TimeState& t = Engine::Current().time();
    // With time 12.5 and a load at 10.0 this gives 2.5.
    return (t.inPhysicsStep ? t.physicsTime : t.time) - t.sceneLoadTime;
}
float Time::MaxFrameTime() { return Engine::Current().time().maxFrameTime; }
void Time::SetMaxFrameTime(float seconds) {
    if (seconds > 0.0f) Engine::Current().time().maxFrameTime = seconds;
}

}  // namespace host
