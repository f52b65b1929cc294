/*
 * Turns a tagged collider's entry into Play on a blink light, and its exit or a timeout into Stop.
 * Entry runs StartBlink, which plays at once or books _DelayedPlay; both paths end in
 * ScheduleStop, so the timeout counts from the actual start of play. The light is looked up on
 * demand by EnsureLight and then remembered.
 */
#include "game/story/GuideTrigger.h"

#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(GuideTrigger, 0) {
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, oneShot);
    HOST_FIELD(t, uiLightRoot);
    HOST_FIELD(t, uiLight);
    HOST_FIELD(t, startDelay);
    HOST_FIELD(t, stopWhenExit);
    HOST_FIELD(t, autoStopAfter);
    HOST_FIELD(t, used);
    // Called by name after their delays.
    t.Operation("StartBlink", &GuideTrigger::StartBlink);
    t.Operation("_DelayedPlay", &GuideTrigger::_DelayedPlay);
    t.Operation("StopBlink", &GuideTrigger::StopBlink);
}

void GuideTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(playerTag)) return;
    if (oneShot && used) return;
    used = true;
    StartBlink();
}

void GuideTrigger::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(playerTag)) return;
    if (stopWhenExit && EnsureLight()) uiLight->Stop();
}

void GuideTrigger::ScheduleStop() {
    if (autoStopAfter <= 0.0f) return;
    // Cancelling the pending stop restarts the countdown: with autoStopAfter 5 and no start delay,
    // a restart 3 s in moves the stop to 8 s.
    CancelCall("StopBlink");
    CallLater("StopBlink", autoStopAfter);
}

void GuideTrigger::StartBlink() {
    if (SceneObject* root = uiLightRoot.Get(); root && !root->activeSelf()) root->SetActive(true);
    if (!EnsureLight()) return;
    if (startDelay > 0.0f) {
        CancelCall("_DelayedPlay");
        CallLater("_DelayedPlay", startDelay);
        return;
    }
    uiLight->Play();
    ScheduleStop();
}

void GuideTrigger::_DelayedPlay() {
    if (!EnsureLight()) return;
    uiLight->Play();
    ScheduleStop();
}

void GuideTrigger::StopBlink() {
    if (EnsureLight()) uiLight->Stop();
}

bool GuideTrigger::EnsureLight() {
    if (!uiLight) {
        if (SceneObject* root = uiLightRoot.Get()) uiLight = root->GetComponentInChildren<UIBlinkLight>(true);
    }
    return static_cast<bool>(uiLight);
}

}  // namespace game
