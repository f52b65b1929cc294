// The on-screen joystick: a UI control dragged by a touch or the mouse. It reports `Horizontal`
// in -1..1: the pointer's offset from the centre of the control's rectangle, as a fraction of
// its half width (the offset vector is limited to length 1), with a dead zone: offsets below
// `deadZone` read 0, and the rest is rescaled so that the value still rises from 0 to 1.
// Not dragged, it reports the joystick value set directly on the input (replays) when that is
// not 0, otherwise (with `useKeyboardAxis`) the input's "Horizontal" axis. The first pointer
// pressed on it drives it until that pointer is released; a second finger pressed on it while
// the first holds it then takes it over, if still down (a thumb put down beside the other one
// before that one lifts keeps the player walking).
#pragma once

#include <vector>

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Object.h"

namespace host {

class UiRect;

class OnScreenJoystick final : public Component {
    HOST_COMPONENT(OnScreenJoystick, Component)

    Ref<UiRect> handle;          // moved with the value (optional)
    float handleRange = 1.0f;    // fraction of the half size the handle travels
    float deadZone = 0.1f;
    bool useKeyboardAxis = true;

    float Horizontal() const;
    // The drag offset in -1..1 on both axes (length at most 1), before the dead zone; zero when
    // not dragged.
    Vector2 DragOffset() const;
    bool dragging() const { return dragging_; }

    void OnDisable() override;
    void OnLateFrame() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

private:
    bool PointerPosition(Vector2& out) const { return PointerPosition(pointerId_, out); }
    bool PointerPosition(int pointerId, Vector2& out) const;
    // The drive passes to the earliest waiting pointer still down (none: the drag ends).
    void HandOver();
    float ApplyDeadZone(float v) const;

    bool dragging_ = false;
    int pointerId_ = 0;
    std::vector<int> waiting_;  // pointers pressed on the control while another drives it
};

}  // namespace host
