#include "game/player/HudLayout.h"

#include <algorithm>

#include "host/core/SceneObject.h"
#include "host/ui/Canvas.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(HudLayout, -10) {
    HOST_FIELD(t, joystick);
    HOST_FIELD(t, jumpButton);
    HOST_FIELD(t, centerArea);
    HOST_FIELD(t, pauseButton);
    HOST_FIELD(t, abilityButtons);
}

namespace {

constexpr float kMargin = 40.0f;       // from the picture's edges to the touch area
constexpr float kGap = 30.0f;          // between controls and the touch area
constexpr float kJoystickSize = 300.0f;
constexpr float kJoystickCentre = 220.0f;  // from the left and bottom edges
constexpr float kJumpSize = 200.0f;
constexpr float kJumpCentre = 200.0f;      // from the right and bottom edges
constexpr float kAbilitySize = 140.0f;
constexpr float kAbilityStep = 170.0f;     // centre to centre
constexpr float kAbilityFromRight = 110.0f;  // the last button's centre from the right edge
constexpr float kAbilityFromTop = 100.0f;    // the row's centre from the top edge
constexpr float kPauseSize = 120.0f;
constexpr float kPauseFromLeft = 100.0f;     // its centre from the left edge

Rect2D Around(Vector2 c, float size) { return {c.x - size * 0.5f, c.y - size * 0.5f, c.x + size * 0.5f, c.y + size * 0.5f}; }
float Area(const Rect2D& r) { return std::max(0.0f, r.width()) * std::max(0.0f, r.height()); }

}  // namespace

HudPlacement LayOutHud(Vector2 size) {
    const float w = std::max(size.x, 1.0f), h = std::max(size.y, 1.0f);
    HudPlacement p;
    p.joystick = Around({kJoystickCentre, kJoystickCentre}, kJoystickSize);
    p.jump = Around({w - kJumpCentre, kJumpCentre}, kJumpSize);
    for (int i = 0; i < 4; ++i)
        p.abilities[i] = Around({w - kAbilityFromRight - kAbilityStep * static_cast<float>(3 - i), h - kAbilityFromTop},
                                kAbilitySize);
    p.pause = Around({kPauseFromLeft, h - kAbilityFromTop}, kPauseSize);

    // The central touch area: the larger of the band between the bottom controls and the band
    // above them, either ending below the ability row.
    const float reachRight = p.joystick.xMax + kJoystickReach + kGap;
    const float reachTop = std::max(p.joystick.yMax + kJoystickReach, p.jump.yMax) + kGap;
    const float top = p.abilities[0].yMin - kGap;
    const Rect2D between{reachRight, kMargin, p.jump.xMin - kGap, top};
    const Rect2D above{kMargin, reachTop, w - kMargin, top};
    p.center = Area(between) >= Area(above) ? between : above;
    return p;
}

void HudLayout::Apply() {
    Canvas* canvas = object().GetComponentInParent<Canvas>(true);
    UiRect* canvasRect = canvas ? canvas->rootCanvas()->rectangle() : nullptr;
    if (!canvasRect) return;
    const Vector2 size = canvasRect->size();
    if (size == placedFor_) return;
    placedFor_ = size;
    const HudPlacement p = LayOutHud(size);
    auto place = [](UiRect* r, const Rect2D& at) {
        if (!r) return;
        r->anchorMin = r->anchorMax = {0.0f, 0.0f};
        r->pivot = {0.5f, 0.5f};
        r->anchoredPosition = at.center();
        r->sizeDelta = {at.width(), at.height()};
    };
    place(joystick.Get(), p.joystick);
    place(jumpButton.Get(), p.jump);
    place(centerArea.Get(), p.center);
    place(pauseButton.Get(), p.pause);
    for (size_t i = 0; i < abilityButtons.size() && i < p.abilities.size(); ++i) place(abilityButtons[i].Get(), p.abilities[i]);
}

}  // namespace game
