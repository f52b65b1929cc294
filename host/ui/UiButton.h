// UI buttons: a click on the button's element (pressed and released over it with the primary
// button or a touch) raises `onClick`, whose scene-bound calls run first and then its run-time
// listeners. The target graphic is tinted by state: normal, hovered, pressed, disabled; tints
// blend over `fadeDuration` seconds of real time.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Object.h"
#include "host/core/SceneEvent.h"

namespace host {

class UiGraphic;

class UiButton final : public Component {
    HOST_COMPONENT(UiButton, Component)

    bool interactable = true;
    Ref<UiGraphic> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
    SceneEvent onClick;

    ListenerId AddClickListener(std::function<void()> fn, const void* owner = nullptr) {
        return onClick.AddListener(std::move(fn), owner);
    }
    void RemoveClickListener(ListenerId id) { onClick.RemoveListener(id); }

    // Interactable itself, active and enabled, and allowed by its canvas groups.
    bool IsInteractable() const;
    bool hovered() const { return hoverCount_ > 0; }
    bool pressed() const { return pressCount_ > 0; }
    // Clicks the button from code (as a pointer click would, if interactable).
    void Click();

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;
    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    Color TargetTint() const;
    void ApplyTint(bool instant);

    int hoverCount_ = 0;
    int pressCount_ = 0;
    Color from_ = Color::White();
    Color to_ = Color::White();
    float fadeT_ = 1.0f;
};

}  // namespace host
