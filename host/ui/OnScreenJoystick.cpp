/*
 * Turns a pointer held on the control into a stick value and moves the handle to show it. One
 * pointer drives at a time while later ones queue in waiting_; the queue is consulted when the
 * driver lifts or is found gone. Pointer events start and end drags, but positions are read from
 * the input on demand, so the value follows the pointer between events.
 */
#include "host/ui/OnScreenJoystick.h"

#include <cmath>

#include "host/input/Input.h"
#include "host/ui/PointerEvent.h"
#include "host/ui/UiRect.h"

namespace host {

HOST_REGISTER_COMPONENT(OnScreenJoystick, 0) {
    HOST_FIELD(t, handle);
    HOST_FIELD(t, handleRange);
    HOST_FIELD(t, deadZone);
    HOST_FIELD(t, useKeyboardAxis);
}

bool OnScreenJoystick::PointerPosition(int pointerId, Vector2& out) const {
    const Input& in = Input::Get();
    if (pointerId == PointerEvent::kMouse) {
        out = in.pointerPosition();
        // The mouse still has a position in the frame its button comes up, so HandOver has to test
        // for the release separately.
        return in.GetButton(0) || in.GetButtonUp(0);
    }
    const Touch* t = in.FindTouch(pointerId);
    if (!t || t->fromPointer) return false;
    out = t->position;
    return true;
}

Vector2 OnScreenJoystick::DragOffset() const {
    if (!dragging_ || !isActiveAndEnabled()) return {};
    auto* rect = GetComponent<UiRect>();
    Vector2 screen, local;
    if (!rect || !PointerPosition(screen)) return {};
    if (!rect->ScreenPointToLocalPoint(screen, rect->eventCamera(), local)) return {};
    const Rect2D r = rect->rect();
    const Vector2 half{r.width() * 0.5f, r.height() * 0.5f};
    if (half.x <= 0.0f || half.y <= 0.0f) return {};
    Vector2 v = local - r.center();
    v = {v.x / half.x, v.y / half.y};
    // Only offsets beyond length 1 are shortened: a pointer in the corner, (1, 1), becomes about
    // (0.71, 0.71), while (0.3, 0.4) stays as it is.
    return v.SqrLength() > 1.0f ? v.Normalized() : v;
}

float OnScreenJoystick::ApplyDeadZone(float v) const {
    // The upper limit keeps the divisor below from reaching zero. With a dead zone of 0.1, an
    // offset of 0.55 gives 0.45 / 0.9 = 0.5.
    const float dz = Clamp(deadZone, 0.0f, 0.99f);
    const float a = std::fabs(v);
    if (a < dz) return 0.0f;
    return (v < 0.0f ? -1.0f : 1.0f) * Clamp01((a - dz) / (1.0f - dz));
}

float OnScreenJoystick::Horizontal() const {
    Vector2 screen;
    // A drag whose pointer is gone (its release never reached the control) no longer counts.
    if (dragging_ && PointerPosition(screen)) return ApplyDeadZone(DragOffset().x);
    const Input& in = Input::Get();
    if (in.joystickValue() != 0.0f) return in.joystickValue();
    return useKeyboardAxis ? in.GetAxis("Horizontal") : 0.0f;
}

void OnScreenJoystick::OnPointerDown(const PointerEvent& e) {
    if (e.button != 0) return;
    if (dragging_) {
        if (e.pointerId != pointerId_) waiting_.push_back(e.pointerId);
        return;
    }
    dragging_ = true;
    pointerId_ = e.pointerId;
}

void OnScreenJoystick::OnPointerUp(const PointerEvent& e) {
    // A waiting pointer that lifts just leaves the queue; only the driver's release passes the
    // drag on.
    std::erase(waiting_, e.pointerId);
    if (dragging_ && e.pointerId == pointerId_) HandOver();
}

void OnScreenJoystick::HandOver() {
    dragging_ = false;
    Vector2 at;
    // A waiting pointer lifted in this frame no longer counts, though the input still lists it.
    const Input& in = Input::Get();
    std::erase_if(waiting_, [&](int id) {
        if (!PointerPosition(id, at)) return true;
        if (id == PointerEvent::kMouse) return !in.GetButton(0);
        // Not null here: PointerPosition has already found this touch.
        const Touch* t = in.FindTouch(id);
        return t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled;
    });
    if (waiting_.empty()) return;
    dragging_ = true;
    pointerId_ = waiting_.front();
    waiting_.erase(waiting_.begin());
}

void OnScreenJoystick::OnDisable() {
    dragging_ = false;
    waiting_.clear();
    // No late frame follows to recentre the handle while disabled, so it is done here.
    if (UiRect* h = handle.Get()) h->anchoredPosition = {};
}

void OnScreenJoystick::OnLateFrame() {
    Vector2 screen;
    // Waiting pointers whose release never reached the control are forgotten with their touch
    // (a later finger given the same id is not one of them).
    std::erase_if(waiting_, [&](int id) { return !PointerPosition(id, screen); });
    // Covers a driver that vanished without a release event, which would otherwise leave the drag
    // stuck.
    if (dragging_ && !PointerPosition(screen)) HandOver();
    UiRect* h = handle.Get();
    auto* rect = GetComponent<UiRect>();
    if (!h || !rect) return;
    const Rect2D r = rect->rect();
    const Vector2 half{r.width() * 0.5f, r.height() * 0.5f};
    // While dragged, the handle shows the offset before the dead zone, on both axes; otherwise it
    // shows the reported value along x. An offset of 0.5 on a half width of 100 moves it 50 units
    // at range 1.
    Vector2 v = dragging_ ? DragOffset() : Vector2{Horizontal(), 0.0f};
    h->anchoredPosition = Vector2::Scale(v, half) * handleRange;
}

}  // namespace host
