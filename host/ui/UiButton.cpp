/*
 * Counts pointer enters, exits, presses and releases into a hover and press state, and on each
 * late frame eases the target graphic's tint toward the colour for that state. Pointer clicks and
 * clicks from code meet in Click, which checks interactability before raising onClick.
 */
#include "host/ui/UiButton.h"

#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/PointerEvent.h"
#include "host/ui/UiGraphic.h"

namespace host {

HOST_REGISTER_COMPONENT(UiButton, 0) {
    HOST_FIELD(t, interactable);
    HOST_FIELD(t, targetGraphic);
    HOST_FIELD(t, normalColor);
    HOST_FIELD(t, highlightedColor);
    HOST_FIELD(t, pressedColor);
    HOST_FIELD(t, disabledColor);
    HOST_FIELD(t, colorMultiplier);
    HOST_FIELD(t, fadeDuration);
    HOST_FIELD(t, onClick);
    t.Operation("Click", &UiButton::Click);
}

bool UiButton::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::EffectiveFor(object()).interactable;
}

void UiButton::Click() {
    if (IsInteractable()) onClick.Invoke();
}

// The pressed colour needs hover as well: dragging off while held falls back to normal, and
// dragging back shows pressed again.
Color UiButton::TargetTint() const {
    Color c = normalColor;
    if (!IsInteractable()) c = disabledColor;
    else if (pressed() && hovered()) c = pressedColor;
    else if (hovered()) c = highlightedColor;
    c = c * colorMultiplier;
    return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)};
}

void UiButton::ApplyTint(bool instant) {
    UiGraphic* g = targetGraphic.Get();
    Color target = TargetTint();
    if (instant || fadeDuration <= 0.0f) {
        from_ = to_ = target;
        fadeT_ = 1.0f;
        if (g) g->SetTint(target);
        return;
    }
    // A new target restarts the fade from the tint now shown, so a change halfway through a fade
    // does not jump.
    if (target != to_) {
        from_ = g ? g->tint() : to_;
        to_ = target;
        fadeT_ = 0.0f;
    }
    if (fadeT_ < 1.0f) fadeT_ = Clamp01(fadeT_ + Time::UnscaledFrameTime() / fadeDuration);
    if (g) g->SetTint(Color::Lerp(from_, to_, fadeT_));
}

void UiButton::OnEnable() { ApplyTint(true); }

// Zeroing the counts keeps a re-enabled button from starting hovered or pressed; the handlers'
// checks then stop a late exit or release from going below zero.
void UiButton::OnDisable() {
    hoverCount_ = pressCount_ = 0;
    if (UiGraphic* g = targetGraphic.Get()) g->SetTint(normalColor);
}

void UiButton::OnLateFrame() { ApplyTint(false); }

// A count rather than a flag, since several pointers can be over the button at once.
void UiButton::OnPointerEnter(const PointerEvent&) { ++hoverCount_; }
void UiButton::OnPointerExit(const PointerEvent&) {
    if (hoverCount_ > 0) --hoverCount_;
}
void UiButton::OnPointerDown(const PointerEvent& e) {
    if (e.button == 0) ++pressCount_;
}
void UiButton::OnPointerUp(const PointerEvent& e) {
    if (e.button == 0 && pressCount_ > 0) --pressCount_;
}
void UiButton::OnPointerClick(const PointerEvent& e) {
    if (e.button == 0) Click();
}

}  // namespace host
