/*
 * Collects input as queued events and turns them into per-frame state. The injection methods only
 * append to the queue; SampleInput, run once per input step, clears the previous step's edges,
 * applies the events in order and then moves the stick-driven pointer and the smoothed axes. The
 * read methods report the state that step left behind. A key, button or touch that would change a
 * second time in one step stops the queue, and that event waits with those behind it for the next
 * step. A quick press and release therefore shows as down in one frame and up in the next instead
 * of vanishing.
 */
#include "host/input/Input.h"

#include <algorithm>
#include <cmath>

#include "host/core/Contract.h"
#include "host/core/Log.h"

namespace host {

Input::Input(Engine& engine) : engine_(engine) {
    // Within each pair the negative side comes first: main keys, alternative keys, D-pad buttons,
    // then the stick axis.
    axes_[kHorizontal] = {Key::LeftArrow, Key::RightArrow, Key::A, Key::D,
                          GamepadButton::DPadLeft, GamepadButton::DPadRight, GamepadAxis::LeftX};
    axes_[kVertical] = {Key::DownArrow, Key::UpArrow, Key::S, Key::W,
                        GamepadButton::DPadDown, GamepadButton::DPadUp, GamepadAxis::LeftY};
}

Input::~Input() = default;

// One id field serves several kinds: a finger id, a pointer button, a gamepad button or a gamepad
// axis, depending on the kind. Whoever applies the event must check the range for that kind.
static InputEvent Ev(InputEvent::Kind kind, int id = 0, Vector2 position = {}, bool hasPosition = false,
                     Key key = Key::None, float value = 0.0f) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = position;
    e.hasPosition = hasPosition;
    e.key = key;
    e.value = value;
    return e;
}

// ---- injection ---------------------------------------------------------------------------------

void Input::Queue(const InputEvent& e) { queue_.push_back(e); }

void Input::TouchBegin(int id, Vector2 position) {
    Queue(Ev(InputEvent::Kind::TouchBegin, id, position, true));
}
void Input::TouchMove(int id, Vector2 position) {
    Queue(Ev(InputEvent::Kind::TouchMove, id, position, true));
}
void Input::TouchEnd(int id, Vector2 position) {
    Queue(Ev(InputEvent::Kind::TouchEnd, id, position, true));
}
// Carries no position, so the touch is canceled where it last was.
void Input::TouchCancel(int id) { Queue(Ev(InputEvent::Kind::TouchCancel, id)); }
void Input::PointerMove(Vector2 position) {
    Queue(Ev(InputEvent::Kind::PointerMove, 0, position, true));
}
// Without a position the button acts at the place the pointer has when the event is applied, not
// when it is queued.
void Input::PointerDown(int button) { Queue(Ev(InputEvent::Kind::PointerDown, button)); }
void Input::PointerDown(int button, Vector2 position) {
    Queue(Ev(InputEvent::Kind::PointerDown, button, position, true));
}
void Input::PointerUp(int button) { Queue(Ev(InputEvent::Kind::PointerUp, button)); }
void Input::PointerUp(int button, Vector2 position) {
    Queue(Ev(InputEvent::Kind::PointerUp, button, position, true));
}
void Input::KeyDown(Key key) { Queue(Ev(InputEvent::Kind::KeyDown, 0, {}, false, key)); }
void Input::KeyUp(Key key) { Queue(Ev(InputEvent::Kind::KeyUp, 0, {}, false, key)); }
void Input::SetJoystick(float value) {
    Queue(Ev(InputEvent::Kind::Joystick, 0, {}, false, Key::None, value));
}
// Queued like the rest, so it releases what the events before it pressed and leaves those after it
// alone.
void Input::ReleaseAll() { Queue(Ev(InputEvent::Kind::ReleaseAll)); }
void Input::GamepadDown(GamepadButton b) { Queue(Ev(InputEvent::Kind::GamepadButtonDown, static_cast<int>(b))); }
void Input::GamepadUp(GamepadButton b) { Queue(Ev(InputEvent::Kind::GamepadButtonUp, static_cast<int>(b))); }
void Input::GamepadMove(GamepadAxis axis, float value) {
    Queue(Ev(InputEvent::Kind::GamepadAxis, static_cast<int>(axis), {}, false, Key::None, value));
}

// ---- reads -------------------------------------------------------------------------------------

const Touch& Input::GetTouch(int index) const {
    // Built once and returned by reference for a bad index. A finger id of -1 and the phase Ended
    // make it read as a finished touch.
    static const Touch kNoTouch = [] {
        Touch t;
        t.fingerId = -1;
        t.phase = TouchPhase::Ended;
        return t;
    }();
    if (!HOST_CHECK(index >= 0 && index < touchCount(),
                    "touch " + std::to_string(index) + " of " + std::to_string(touchCount())))
        return kNoTouch;
    return touches_[static_cast<size_t>(index)];
}

// The result points into touches_, so it must not be kept across a SampleInput or Reset, which
// remove entries.
const Touch* Input::FindTouch(int id) const {
    for (const Touch& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

Touch* Input::FindTouchMutable(int id) {
    for (Touch& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

namespace {
// A pointer button a caller asks about must exist (0..kButtonCount-1).
bool CheckButton(int b) {
    return HOST_CHECK(b >= 0 && b < Input::kButtonCount,
                      "pointer button " + std::to_string(b) + " (0.." + std::to_string(Input::kButtonCount - 1) + ")");
}
}  // namespace

// CheckButton comes first and keeps the shift in range. With buttons_ = 5 (binary 101), button 2
// reads as held and button 1 as not held.
bool Input::GetButton(int b) const { return CheckButton(b) && (buttons_ >> b & 1u); }
bool Input::GetButtonDown(int b) const { return CheckButton(b) && (buttonsDown_ >> b & 1u); }
bool Input::GetButtonUp(int b) const { return CheckButton(b) && (buttonsUp_ >> b & 1u); }

// Refuses 0 as well, which is Key::None, so an axis side left without a key reads as not held.
static bool ValidKey(Key k) {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeyCount;
}
bool Input::GetKey(Key k) const { return ValidKey(k) && keys_[static_cast<size_t>(k)]; }
bool Input::GetKeyDown(Key k) const { return ValidKey(k) && keysDown_[static_cast<size_t>(k)]; }
bool Input::GetKeyUp(Key k) const { return ValidKey(k) && keysUp_[static_cast<size_t>(k)]; }

int Input::AxisIndexOf(std::string_view name) const {
    if (name == "Horizontal") return kHorizontal;
    if (name == "Vertical") return kVertical;
    // Warns once for each unknown name, as axes are typically read every frame; the names already
    // reported are remembered.
    if (std::find(warnedAxes_.begin(), warnedAxes_.end(), name) == warnedAxes_.end()) {
        warnedAxes_.emplace_back(name);
        Log::Warning("[Input] unknown axis " + Log::Quote(std::string(name)) + "; it reads 0");
    }
    return -1;
}

// Keys and pad buttons of one side count once, opposite sides cancel, and the stick is added
// before the clamp. The right key with the stick at 0.5 gives 1.5, clamped to 1; the left key with
// the same stick gives -0.5.
float Input::Raw(const Axis& a) const {
    float v = 0.0f;
    if (GetKey(a.positive) || GetKey(a.altPositive) || GetGamepadButton(a.padPositive)) v += 1.0f;
    if (GetKey(a.negative) || GetKey(a.altNegative) || GetGamepadButton(a.padNegative)) v -= 1.0f;
    return Clamp(v + GetGamepadAxis(a.stick), -1.0f, 1.0f);
}

// Replaces the four keys only; the gamepad buttons, the stick and the current smoothed value stay.
// An unknown name changes nothing.
void Input::SetAxisKeys(std::string_view name, Key negative, Key positive, Key altNegative, Key altPositive) {
    const int i = AxisIndexOf(name);
    if (i < 0) return;
    axes_[i].negative = negative;
    axes_[i].positive = positive;
    axes_[i].altNegative = altNegative;
    axes_[i].altPositive = altPositive;
}

static bool ValidPadButton(GamepadButton b) {
    const int i = static_cast<int>(b);
    return i > 0 && i < kGamepadButtonCount;
}
bool Input::GetGamepadButton(GamepadButton b) const { return ValidPadButton(b) && pad_[static_cast<size_t>(b)]; }
bool Input::GetGamepadButtonDown(GamepadButton b) const {
    return ValidPadButton(b) && padDown_[static_cast<size_t>(b)];
}
bool Input::GetGamepadButtonUp(GamepadButton b) const { return ValidPadButton(b) && padUp_[static_cast<size_t>(b)]; }

float Input::GetGamepadAxis(GamepadAxis axis) const {
    const int i = static_cast<int>(axis);
    if (i < 0 || i >= kGamepadAxisCount) return 0.0f;
    const float v = padAxes_[i];
    // Triggers skip the dead zone and return the stored value.
    if (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger) return v;
    // The upper limit of 0.95 keeps the divisor below at 0.05 or more.
    const float dz = Clamp(gamepadDeadZone, 0.0f, 0.95f);
    if (std::fabs(v) <= dz) return 0.0f;
    // Rescales what is left beyond the dead zone to the full range, so the value does not jump at
    // its edge. With a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5 and -0.6 gives -0.5.
    return std::copysign((std::fabs(v) - dz) / (1.0f - dz), v);
}

// Returns the value smoothed by the last SampleInput, whereas GetAxisRaw works it out from the
// current key and stick state on each call.
float Input::GetAxis(std::string_view name) const {
    int i = AxisIndexOf(name);
    return i < 0 ? 0.0f : axes_[i].value;
}

float Input::GetAxisRaw(std::string_view name) const {
    int i = AxisIndexOf(name);
    return i < 0 ? 0.0f : Raw(axes_[i]);
}

// Drops the state without raising any up edges, and waiting events are lost. The pointer keeps its
// place, and previousPointer_ is set to it so that no movement is seen. Axis bindings stay as they
// are.
void Input::Reset() {
    queue_.clear();
    touches_.clear();
    touchChanged_.clear();
    keys_.reset();
    keysDown_.reset();
    keysUp_.reset();
    keysChanged_.reset();
    buttons_ = buttonsDown_ = buttonsUp_ = buttonsChanged_ = 0;
    previousPointer_ = pointer_;
    joystick_ = 0.0f;
    for (Axis& a : axes_) a.value = 0.0f;
    pad_.reset();
    padDown_.reset();
    padUp_.reset();
    padChanged_.reset();
    for (float& v : padAxes_) v = 0.0f;
    gamepadInUse_ = false;
}

// ---- the input step ----------------------------------------------------------------------------

void Input::SampleInput() {
    // Must come before events are applied, so that the difference to pointer_ is this step's
    // movement.
    previousPointer_ = pointer_;
    keysDown_.reset();
    keysUp_.reset();
    keysChanged_.reset();
    buttonsDown_ = buttonsUp_ = buttonsChanged_ = 0;
    padDown_.reset();
    padUp_.reset();
    padChanged_.reset();
    focusLost_ = false;
    touchChanged_.clear();
    // A finished touch stays readable for the one step in which it ended and is removed here at
    // the start of the next. This also frees its id for a new touch.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Survivors start as stationary with no movement; a move event applied below turns them into
    // moved ones.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    // Listeners of `applied` may queue new events; those go behind the ones that wait.
    std::swap(queue_, processing_);
    const uint64_t frame = engine_.time().frameCount;
    size_t done = 0;
    for (; done < processing_.size(); ++done) {
        // Stops at the first event that must wait, even if later ones could be applied, so that
        // events keep their order.
        if (!Apply(processing_[done])) break;
        if (!applied.Empty()) applied.Raise(processing_[done], frame);
    }
    // Takes out the applied events, then puts the waiting ones ahead of those queued meanwhile.
    // From [A down, A up, B down] the first is applied and the second refused; if a listener
    // queued C, the queue becomes [A up, B down, C].
    processing_.erase(processing_.begin(), processing_.begin() + static_cast<std::ptrdiff_t>(done));
    processing_.insert(processing_.end(), queue_.begin(), queue_.end());
    std::swap(queue_, processing_);
    processing_.clear();

    // Unscaled time, so the pointer and the axes do not follow the game's time scale.
    const float dt = engine_.time().unscaledFrameTime;
    MovePointerByStick(dt);
    for (Axis& a : axes_) {
        float raw = Raw(a);
        if (raw != 0.0f) {
            // On a change of direction the value drops to zero first instead of travelling back.
            // From -0.8 towards 1 with a step of 0.3 it becomes 0.3 at once, not -0.5.
            if (a.value != 0.0f && (a.value > 0.0f) != (raw > 0.0f)) a.value = 0.0f;
            a.value = MoveTowards(a.value, raw, axisSensitivity * dt);
        } else {
            a.value = MoveTowards(a.value, 0.0f, axisGravity * dt);
        }
    }
}

// Applies one touch event and returns false when it has to be tried again in the next step. Real
// touches and the one simulated from the pointer share this path and differ in id and in the
// fromPointer mark.
bool Input::ApplyTouch(const InputEvent& e, bool fromPointer) {
    using K = InputEvent::Kind;
    Touch* t = FindTouchMutable(e.id);
    bool changed = std::find(touchChanged_.begin(), touchChanged_.end(), e.id) != touchChanged_.end();
    switch (e.kind) {
        case K::TouchBegin:
            if (t) {
                if (changed) return false;
                // A second begin for a live id: the platform lost the end. The old touch is
                // canceled in this frame and the new one begins in the next.
                t->phase = TouchPhase::Canceled;
                // When the begin event is tried again, SampleInput has already removed the
                // canceled touch, so the id is free and the new touch is added.
                touchChanged_.push_back(e.id);
                return false;
            }
            touches_.push_back({e.id, e.position, {}, e.position, TouchPhase::Began, fromPointer});
            touchChanged_.push_back(e.id);
            return true;
        case K::TouchMove:
            // Moves for an unknown or finished touch are used up without effect; returning false
            // would hold up the queue.
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
            // Adds up over the step: moves from x = 10 to 13 and then to 17 give a delta of 7.
            // This must run before the position is overwritten.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // A touch that began in this step keeps the phase Began even if it moved, so readers
            // do not miss its start.
            if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
            return true;
        case K::TouchEnd:
        case K::TouchCancel:
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
            if (changed) return false;  // began this frame: it ends in the next
            if (e.hasPosition) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
            }
            t->phase = e.kind == K::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
            touchChanged_.push_back(e.id);
            return true;
        default:
            return true;
    }
}

// Returns true when the event is used up, which includes events ignored as invalid or repeated,
// and false when it must stay at the head of the queue until the next step.
bool Input::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::TouchBegin:
            gamepadInUse_ = false;
            return ApplyTouch(e, false);
        case K::TouchMove:
        case K::TouchEnd:
        case K::TouchCancel:
            return ApplyTouch(e, false);
        case K::GamepadButtonDown:
        case K::GamepadButtonUp:
            return ApplyGamepadButton(e);
        case K::GamepadAxis: {
            const int i = e.id;
            if (i < 0 || i >= kGamepadAxisCount) return true;
            const bool trigger = e.gamepadAxis() == GamepadAxis::LeftTrigger || e.gamepadAxis() == GamepadAxis::RightTrigger;
            // Triggers are limited to 0..1 and the other axes to -1..1; a NaN becomes 0 so that it
            // cannot spread into the axis and pointer values.
            padAxes_[i] = std::isnan(e.value) ? 0.0f : Clamp(e.value, trigger ? 0.0f : -1.0f, 1.0f);
            // Tests the value after the dead zone, so slight drift of a resting stick does not
            // count as using the gamepad.
            if (GetGamepadAxis(e.gamepadAxis()) != 0.0f) gamepadInUse_ = true;
            return true;
        }
        case K::PointerMove:
            gamepadInUse_ = false;
            pointer_ = e.position;
            pointerPresent_ = true;
            // A drag exists only while the primary button is held; otherwise there is no simulated
            // touch to move.
            if (simulateTouchWithPointer && GetButton(0))
                ApplyTouch(Ev(K::TouchMove, kPointerTouchId, pointer_, true), true);
            return true;
        case K::PointerDown:
        case K::PointerUp:
            if (!ValidButton(e.id)) return true;
            gamepadInUse_ = false;
            return ApplyPointerButton(e.id, e.kind == K::PointerDown, e.hasPosition, e.position);
        case K::KeyDown:
        case K::KeyUp: {
            if (!ValidKey(e.key)) return true;
            const size_t k = static_cast<size_t>(e.key);
            const bool down = e.kind == K::KeyDown;
            if (keys_[k] == down) return true;  // key repeat, or up without down
            // The key already changed in this step. A second change would put its down and up
            // edges into the same frame, so the event waits.
            if (keysChanged_[k]) return false;
            if (down) gamepadInUse_ = false;
            keysChanged_[k] = true;
            keys_[k] = down;
            (down ? keysDown_ : keysUp_)[k] = true;
            return true;
        }
        case K::Joystick:
            joystick_ = std::isnan(e.value) ? 0.0f : Clamp(e.value, -1.0f, 1.0f);  // NaN: a broken replay
            return true;
        case K::ReleaseAll: {
            // Held and changed together means pressed in this step. Releasing such a key or button
            // now would show down and up at once, so the release waits one step, after which the
            // changed flags are clear. Touches that just began are treated alike.
            if ((keys_ & keysChanged_).any() || (buttons_ & buttonsChanged_) != 0 || (pad_ & padChanged_).any())
                return false;
            for (const Touch& t : touches_)
                if (t.phase == TouchPhase::Began) return false;
            // The held keys are copied into the up edges before they are cleared; in the other
            // order no release would be reported. Buttons and pad follow the same order.
            keysUp_ |= keys_;
            keysChanged_ |= keys_;
            keys_.reset();
            buttonsUp_ |= buttons_;
            buttonsChanged_ |= buttons_;
            buttons_ = 0;
            focusLost_ = true;
            padUp_ |= pad_;
            padChanged_ |= pad_;
            pad_.reset();
            for (float& v : padAxes_) v = 0.0f;
            for (Touch& t : touches_) {
                // A touch that already ended in this step keeps its phase rather than turning into
                // a canceled one.
                if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
                t.phase = TouchPhase::Canceled;
                touchChanged_.push_back(t.fingerId);
            }
            return true;
        }
    }
    return true;
}

bool Input::ApplyPointerButton(int button, bool down, bool hasPosition, Vector2 position) {
    using K = InputEvent::Kind;
    const uint32_t bit = 1u << button;
    const bool held = (buttons_ & bit) != 0;
    if (held == down) return true;               // repeated down, or up without down
    if (buttonsChanged_ & bit) return false;     // second change this frame: next frame
    // Placed after the two returns above, so an event that has to wait does not move the pointer a
    // frame early.
    if (hasPosition) {
        pointer_ = position;
        pointerPresent_ = true;
    }
    buttonsChanged_ |= bit;
    if (down) {
        buttons_ |= bit;
        buttonsDown_ |= bit;
    } else {
        buttons_ &= ~bit;
        buttonsUp_ |= bit;
    }
    // Uses pointer_ rather than the argument, as the event may have come without a position.
    if (simulateTouchWithPointer && button == 0)
        ApplyTouch(Ev(down ? K::TouchBegin : K::TouchEnd, kPointerTouchId, pointer_, true), true);
    return true;
}

bool Input::ApplyGamepadButton(const InputEvent& e) {
    const GamepadButton b = e.gamepadButton();
    if (!ValidPadButton(b)) return true;
    const size_t i = static_cast<size_t>(b);
    const bool down = e.kind == InputEvent::Kind::GamepadButtonDown;
    if (pad_[i] == down) return true;  // repeated down, or up without down
    if (padChanged_[i]) return false;
    // The click button is also the pointer's primary button: both change in the same frame,
    // or both wait for the next one.
    if (b == gamepadClickButton && GetButton(0) != down) {
        // Checked before the pad state is written, so that a refusal leaves both unchanged.
        if (buttonsChanged_ & 1u) return false;
        // A pointer never placed clicks where the right stick starts it: the middle.
        if (!pointerPresent_ && pointerArea_.x > 0.0f && pointerArea_.y > 0.0f) {
            pointer_ = pointerArea_ * 0.5f;
            pointerPresent_ = true;
        }
        // The result can be ignored: the checks above have ruled out both a repeated state and a
        // second change in this step.
        ApplyPointerButton(0, down, false, {});
    }
    padChanged_[i] = true;
    pad_[i] = down;
    (down ? padDown_ : padUp_)[i] = true;
    if (down) gamepadInUse_ = true;
    return true;
}

// Runs after the step's events, so the stick and button states it reads are the new ones. Inside
// the dead zone it returns early and leaves the pointer unplaced if it was so.
void Input::MovePointerByStick(float dt) {
    const Vector2 stick{GetGamepadAxis(GamepadAxis::RightX), GetGamepadAxis(GamepadAxis::RightY)};
    if (stick.x == 0.0f && stick.y == 0.0f) return;
    // A pointer that was never placed starts from the middle of the area.
    if (!pointerPresent_) pointer_ = pointerArea_ * 0.5f;
    // The speed is in position units per second: half tilt at a speed of 1000 over 0.02 seconds
    // moves the pointer by 10.
    pointer_ += stick * (gamepadPointerSpeed * dt);
    // Limits the pointer only when the area has a size; with a zero area the clamp would pin it to
    // the origin.
    if (pointerArea_.x > 0.0f && pointerArea_.y > 0.0f) {
        pointer_.x = Clamp(pointer_.x, 0.0f, pointerArea_.x);
        pointer_.y = Clamp(pointer_.y, 0.0f, pointerArea_.y);
    }
    pointerPresent_ = true;
    // Moving the pointer by stick with the button held drags the simulated touch, as a pointer
    // move event does.
    if (simulateTouchWithPointer && GetButton(0))
        ApplyTouch(Ev(InputEvent::Kind::TouchMove, kPointerTouchId, pointer_, true), true);
}

}  // namespace host
