// Places the on-screen controls from the picture's shape. The HUD canvases scale with the
// shorter side of the screen (Canvas ShorterSide), so the canvas is 1080 units on its shorter
// side and as long as the shape makes the other; this lays out, in those units:
// - the joystick in the lower-left corner and the jump button in the lower-right corner (the
//   thumbs' places);
// - the four ability buttons in one row along the top edge, flush right, airplane to thread from
//   left to right (the keys 1 to 4 in that order);
// - the pause button in the top-left corner, on the ability row's line (the corner a phone's
//   player looks to for a way out; the page's own buttons keep clear of it);
// - the central touch area in the larger of two free regions: the band between the joystick
//   (with room for a finger overshooting its rim) and the jump button, or the band above both;
//   either stops below the ability row.
// Between the ability row and the bottom controls the middle of the picture stays free, which
// is where the levels keep their hint signs.
//
// A panel's layout names only the rectangles it holds (the input panel: joystick, jump button,
// touch area; the ability canvas: its buttons); both compute the same placement, so they never
// disagree. Rectangles are re-placed whenever the canvas size changes.
#pragma once

#include <array>
#include <vector>

#include "host/core/Component.h"
#include "host/ui/UiRect.h"

namespace game {

// The placement of every control, in canvas units with the origin at the canvas's lower-left
// corner.
struct HudPlacement {
    host::Rect2D joystick;
    host::Rect2D jump;
    host::Rect2D center;
    std::array<host::Rect2D, 4> abilities;  // airplane, spring, scissor, thread
    host::Rect2D pause;
};

// The placement for a canvas of this size (canvas units).
HudPlacement LayOutHud(host::Vector2 canvasSize);

// How far a finger may overshoot the joystick's rim and still steer it, in canvas units; the
// central touch area keeps this far away.
constexpr float kJoystickReach = 75.0f;

class HudLayout : public host::Component {
    HOST_COMPONENT(HudLayout, host::Component)

    host::Ref<host::UiRect> joystick;
    host::Ref<host::UiRect> jumpButton;
    host::Ref<host::UiRect> centerArea;
    host::Ref<host::UiRect> pauseButton;
    std::vector<host::Ref<host::UiRect>> abilityButtons;  // airplane, spring, scissor, thread

    void OnCreate() override { Apply(); }
    void OnBeforeFirstFrame() override { Apply(); }
    void OnFrame() override { Apply(); }

    // Places the held rectangles for the canvas's current size (nothing when it is unchanged).
    void Apply();

private:
    host::Vector2 placedFor_{-1.0f, -1.0f};
};

}  // namespace game
