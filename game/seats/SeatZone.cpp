/*
 * Shows a prompt while a tagged collider stands in a free seat and withdraws it once the seat is
 * taken. `used` decides between the two: ShowPrompt only hides when it is set, and
 * KillPromptPermanently sets it before fading or hiding.
 */
#include "game/seats/SeatZone.h"

#include "host/core/Math.h"
#include "host/core/Tween.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(SeatZone, 0) {
    HOST_FIELD(t, seatPoint);
    HOST_FIELD(t, used);
    HOST_FIELD(t, prompt);
    HOST_FIELD(t, promptGroup);
    HOST_FIELD(t, fadeOut);
    HOST_FIELD(t, fadeDuration);
    HOST_FIELD(t, playerTag);
    t.Operation("ShowPrompt", &SeatZone::ShowPrompt);
    t.Operation("HidePrompt", &SeatZone::HidePrompt);
    t.Operation("KillPromptPermanently", &SeatZone::KillPromptPermanently);
}

void SeatZone::OnCreate() {
    if (!prompt) {
        if (Transform* child = transform().Find("Prompt")) prompt.Reset(&child->object());
    }
    // Looked up after the prompt because it is found on the prompt's object. References already
    // set are kept, and with neither found the hiding below does nothing.
    if (!promptGroup) {
        if (SceneObject* p = prompt.Get()) promptGroup.Reset(p->GetComponent<CanvasGroup>());
    }
    HidePrompt();
}

void SeatZone::HideGroupAndPrompt() {
    if (CanvasGroup* g = promptGroup.Get()) {
        g->alpha = 0.0f;
        g->interactable = false;
        g->blocksPointer = false;
    }
    if (SceneObject* p = prompt.Get()) p->SetActive(false);
}

void SeatZone::HidePrompt() { HideGroupAndPrompt(); }

void SeatZone::ShowPrompt() {
    if (used) {
        HidePrompt();
        return;
    }
    // Shown, but never in the way of the pointer.
    if (CanvasGroup* g = promptGroup.Get()) {
        g->alpha = 1.0f;
        g->interactable = false;
        g->blocksPointer = false;
    }
    if (SceneObject* p = prompt.Get()) p->SetActive(true);
}

void SeatZone::OnTriggerEnter(Collider& other) {
    if (other.object().CompareTag(playerTag) && !used) ShowPrompt();
}

void SeatZone::OnTriggerExit(Collider& other) {
    if (other.object().CompareTag(playerTag)) HidePrompt();
}

void SeatZone::KillPromptPermanently() {
    // Has to run before anything else sets `used`, or it returns here and leaves the prompt on
    // screen. PlayerSitLock::Sit calls it before starting the routine that marks the seat.
    if (used) return;
    used = true;
    StopAllRoutines();
    if (fadeOut && promptGroup && isActiveAndEnabled()) {
        StartRoutine(FadeOut(promptGroup, fadeDuration));
    } else {
        HideGroupAndPrompt();
    }
}

Routine SeatZone::FadeOut(Ref<CanvasGroup> group, float duration) {
    CanvasGroup* g = group.Get();
    if (!g) co_return;
    // From the current alpha to 0, linear in time, then hidden for good.
    const float from = g->alpha;
    Tween fade;
    fade.duration = duration;
    fade.timeBase = TimeBase::Game;
    // Captures the Ref instead of `g`, since the group may be gone by a later frame.
    fade.write = [group, from](float k, bool atEnd) {
        CanvasGroup* cg = group.Get();
        if (!cg) return false;
        cg->alpha = TweenValue(from, 0.0f, k, atEnd);
        return true;
    };
    co_await RunTween(std::move(fade));
    HideGroupAndPrompt();
}

}  // namespace game
