/*
 * Reacts to tagged colliders entering and leaving a volume by driving two effects: particles found
 * by path below a camera, and a canvas border dimmed through its CanvasGroup. OnCreate settles
 * which group dims the border before the trigger calls need it. One role switches the blood and
 * shows the border at once, the other starts a fade of the border. Volumes that share a border
 * cooperate: showing it first stops the fades that other instances run on it.
 */
#include "game/story/ToggleCameraBloodOnTrigger.h"

#include "host/core/Engine.h"
#include "host/core/Tween.h"
#include "host/physics/Collider.h"
#include "host/render/Camera.h"
#include "host/render/ParticleSystem.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ToggleCameraBloodOnTrigger, 0) {
    HOST_FIELD(t, role);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, cameraRoot);
    HOST_FIELD(t, bloodPath);
    HOST_FIELD(t, enableOnEnter);
    HOST_FIELD(t, disableOnExit);
    HOST_FIELD(t, canvasBorder);
    HOST_FIELD(t, fadeOutDuration);
    HOST_FIELD(t, borderGroup);
    t.Operation("SetBlood", &ToggleCameraBloodOnTrigger::SetBlood);
    t.Operation("ShowBorderImmediate", &ToggleCameraBloodOnTrigger::ShowBorderImmediate);
    t.Operation("StartBorderFadeOut", &ToggleCameraBloodOnTrigger::StartBorderFadeOut);
}

void ToggleCameraBloodOnTrigger::OnCreate() {
    SceneObject* border = canvasBorder.Get();
    if (!border) return;
    CanvasGroup* group = border->GetComponent<CanvasGroup>();
    if (!group) group = border->AddComponent<CanvasGroup>();
    borderGroup = group;
}

void ToggleCameraBloodOnTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(playerTag)) return;
    ++_playerInside;
    if (role == Role::KnockFadeOutOnly) {
        StartBorderFadeOut();
        return;
    }
    if (enableOnEnter) SetBlood(true);
    ShowBorderImmediate();
}

void ToggleCameraBloodOnTrigger::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(playerTag)) return;
    // Stopping at zero keeps an exit without a counted entry from making the count negative, which
    // would hide a later entry from OnDisable.
    if (_playerInside > 0) --_playerInside;
    if (role == Role::BloodAndKnockShow && disableOnExit) SetBlood(false);
}

void ToggleCameraBloodOnTrigger::OnDisable() {
    // The volume's own exit calls stop with it.
    const bool wasInside = _playerInside > 0;
    // Cleared because exits missed while disabled cannot bring the count down; a stale count would
    // make a later disable act as if the player were inside.
    _playerInside = 0;
    if (wasInside && role == Role::BloodAndKnockShow && disableOnExit) SetBlood(false);
}

void ToggleCameraBloodOnTrigger::SetBlood(bool on) {
    Transform* root = cameraRoot.Get();
    if (!root) {
        Camera* main = Camera::Main();
        root = main ? &main->transform() : nullptr;
    }
    if (!root) return;
    // The path is looked up on each call, so a changed camera or effect is picked up; if either is
    // missing, nothing happens.
    Transform* blood = root->Find(bloodPath);
    if (!blood) return;
    SceneObject& effect = blood->object();
    ParticleSystem* particles = effect.GetComponent<ParticleSystem>();
    if (on) {
        if (!effect.activeSelf()) effect.SetActive(true);
        if (particles) particles->Play(true);
    } else {
        if (particles) particles->Stop(true, true);
        effect.SetActive(false);
    }
}

void ToggleCameraBloodOnTrigger::ShowBorderImmediate() {
    SceneObject* border = canvasBorder.Get();
    if (!border) return;
    // Every fade of this border stops, also one that a fading volume of its own runs: left
    // running, it would take the border away while the player is back in the pricking volume.
    for (ToggleCameraBloodOnTrigger* other : FindAll<ToggleCameraBloodOnTrigger>())
        if (other->canvasBorder.Get() == border) other->StopRoutine(other->fadeRoutine);
    border->SetActive(true);
    if (CanvasGroup* group = borderGroup.Get()) group->alpha = 1.0f;
}

void ToggleCameraBloodOnTrigger::StartBorderFadeOut() {
    if (!canvasBorder) return;
    // Without this, two entries would leave two fades writing the same alpha. The new fade goes on
    // from the current value: a border at 0.4 falls from 0.4 to 0 over the whole fadeOutDuration.
    StopRoutine(fadeRoutine);
    fadeRoutine = StartRoutine(FadeOutBorder());
}

Routine ToggleCameraBloodOnTrigger::FadeOutBorder() {
    CanvasGroup* group = borderGroup.Get();
    if (!group) {
        if (SceneObject* border = canvasBorder.Get()) border->SetActive(false);
        co_return;
    }
    // A border already at 0 (or below) fades from full.
    const float start = group->alpha > 0.0f ? group->alpha : 1.0f;
    Tween fade;
    fade.duration = fadeOutDuration;  // a step per frame; the one that crosses the end writes 0
    fade.write = [g = Ref<CanvasGroup>(group), start](float k, bool atEnd) {
        CanvasGroup* cg = g.Get();
        if (!cg) return false;
        cg->alpha = atEnd ? 0.0f : start * (1.0f - k);
        return true;
    };
    co_await RunTween(std::move(fade));
    // The group and the border are looked up again after the wait, since either may have been
    // destroyed during the fade.
    if (CanvasGroup* cg = borderGroup.Get()) cg->alpha = 0.0f;
    if (SceneObject* border = canvasBorder.Get()) border->SetActive(false);
}

}  // namespace game
