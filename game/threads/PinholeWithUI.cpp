/*
 * Turns the player's entering and leaving of a trigger volume into a single switch, SetNear, which
 * sets lights, pulses and click flags together. Before the first frame both pinholes are locked,
 * so a click needs a trigger enter first. Once this object's own pinhole is connected the switch
 * does nothing, and everything keeps its last state.
 */
#include "game/threads/PinholeWithUI.h"

#include "game/threads/Pinhole.h"
#include "game/threads/PulseLight.h"
#include "host/core/Engine.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PinholeWithUI, 0) {
    HOST_FIELD(t, lightObject);
    HOST_FIELD(t, uiObject);
    HOST_FIELD(t, uiThread);
    t.Operation("DestroyGlowingThread", &PinholeWithUI::DestroyGlowingThread);
}

namespace {
Pinhole* PinholeOf(SceneObject* obj) { return obj ? obj->GetComponent<Pinhole>() : nullptr; }

// Shows or hides an object and starts or stops its pulse.
void Glow(SceneObject* obj, bool on) {
    if (!obj) return;
    obj->SetActive(on);
    if (PulseLight* pulse = obj->GetComponent<PulseLight>()) {
        if (on) {
            // SetActive has to come first: under an inactive parent the object stays inactive even
            // then, and the pulse is not started.
            if (pulse->isActiveAndEnabled()) pulse->StartPulsing();
        } else {
            pulse->StopPulsing();
        }
    }
}
}  // namespace

void PinholeWithUI::OnBeforeFirstFrame() {
    if (Pinhole* own = GetComponent<Pinhole>()) own->canClick = false;
    if (Pinhole* ui = PinholeOf(uiObject.Get())) ui->canClick = false;
}

void PinholeWithUI::SetNear(bool near) {
    Pinhole* own = GetComponent<Pinhole>();
    // Tested before anything changes, otherwise walking away from a connected pinhole would darken
    // its light. Without a Pinhole here the rest still switches.
    if (own && own->isConnected) return;
    if (SceneObject* light = lightObject.Get()) light->SetActive(near);
    // The pulse that lights the pinhole is this object's own.
    if (PulseLight* pulse = GetComponent<PulseLight>()) {
        if (near) {
            pulse->StartPulsing();
        } else {
            pulse->StopPulsing();
        }
    }
    if (own) own->canClick = near;
    Glow(uiObject.Get(), near);
    if (Pinhole* ui = PinholeOf(uiObject.Get())) ui->canClick = near;
    Glow(uiThread.Get(), near);
}

void PinholeWithUI::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("Player")) SetNear(true);
}

void PinholeWithUI::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Player")) SetNear(false);
}

void PinholeWithUI::DestroyGlowingThread() {
    // The reference reads empty once its target is gone, so a later call does nothing.
    if (SceneObject* t = uiThread.Get()) Destroy(t);
}

}  // namespace game
