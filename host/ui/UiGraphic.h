// The base of drawn UI elements (images, texts and the invisible ray-cast area): a colour, and
// whether the UI ray cast hits it. The button tint is kept apart from the authored colour; the
// colour drawn is color x tint x the canvas groups' alpha.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace host {

class Canvas;
class UiRect;

class UiGraphic : public Component {
    HOST_COMPONENT(UiGraphic, Component)

    Color color = Color::White();
    bool raycastTarget = true;

    // Set by buttons (hover and press tints); white when untinted.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    // Drawn at all (texts without characters and invisible areas are not).
    virtual bool drawsSomething() const { return true; }

    UiRect* rectangle() const;
    Canvas* canvas() const;

private:
    Color tint_ = Color::White();
};

// A rectangle that takes pointer rays and draws nothing.
class UiRaycastArea final : public UiGraphic {
    HOST_COMPONENT(UiRaycastArea, UiGraphic)
    bool drawsSomething() const override { return false; }
};

}  // namespace host
