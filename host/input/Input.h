// The input state of the game: touches, the pointer (mouse), keys and named axes, fed through
// one injection interface by the window, by replays and by tests.
//
// Frame semantics. Events may be queued at any time (on the main thread); they take effect in
// the input step at the start of the next frame (Subsystem::SampleInput), in the order queued.
// Everything read during a frame therefore describes that frame exactly:
//   - a key or pointer button "went down" / "went up" in exactly one frame, and is held from
//     its down frame until the frame before its up frame;
//   - a touch is Began in its first frame, then Moved (in a frame with a move) or Stationary,
//     and Ended or Canceled in its last frame; it is gone from the list in the frame after that.
// Each key, button and touch changes its pressed state at most once per frame: when a second
// change arrives in the same frame (a key pressed and released before the frame started, a
// touch that began and ended within one frame), that event and every event queued after it are
// kept for the next frame, so a quick tap is still seen as down in one frame and up in the next.
// Moves only update positions and never wait.
//
// Gamepads: every controller feeds one logical gamepad (buttons and sticks by `GamepadButton` /
// `GamepadAxis`). The d-pad and the left stick also drive the "Horizontal" and "Vertical" axes;
// the right stick moves the pointer and `gamepadClickButton` presses its primary button, so the
// drawn cursor aims, threads and cuts as the mouse does. `gamepadInUse()` tells whether the
// gamepad or the keyboard and mouse were used last (for hints).
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Event.h"
#include "host/core/Gamepad.h"
#include "host/core/Key.h"
#include "host/core/Math.h"
#include "host/core/Reflection.h"

namespace host {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

enum class CursorLock { None = 0, Locked = 1, Confined = 2 };

struct Touch {
    int fingerId = 0;
    Vector2 position;        // screen pixels, origin bottom-left, y up
    Vector2 deltaPosition;   // movement since the previous frame
    Vector2 startPosition;   // where the touch began
    TouchPhase phase = TouchPhase::Began;
    // Made from the primary pointer button (see Input::simulateTouchWithPointer); the UI event
    // system skips these because it already follows the pointer itself.
    bool fromPointer = false;
};

struct InputEvent {
    enum class Kind : uint8_t {
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel,
        PointerMove,
        PointerDown,
        PointerUp,
        KeyDown,
        KeyUp,
        Joystick,    // the on-screen joystick's value, set directly (replays)
        ReleaseAll,  // the window lost focus: every key and button goes up, touches cancel
        GamepadButtonDown,  // id: the GamepadButton
        GamepadButtonUp,
        GamepadAxis,        // id: the GamepadAxis, value: its position
    };
    Kind kind = Kind::PointerMove;
    int id = 0;               // touch id or pointer button
    Vector2 position;
    bool hasPosition = false; // pointer buttons may come without a position
    Key key = Key::None;
    float value = 0.0f;       // Joystick, GamepadAxis

    host::GamepadButton gamepadButton() const { return static_cast<host::GamepadButton>(id); }
    host::GamepadAxis gamepadAxis() const { return static_cast<host::GamepadAxis>(id); }
};

class Input final : public Subsystem {
public:
    static constexpr int kButtonCount = 5;  // 0 primary, 1 secondary, 2 middle, 3-4 extra
    static constexpr int kPointerTouchId = -1;

    explicit Input(Engine& engine);
    ~Input() override;

    // The current engine's input service.
    static Input& Get() { return Engine::Current().Service<Input>(); }

    // ---- injection ----
    void Queue(const InputEvent& e);
    void TouchBegin(int id, Vector2 position);
    void TouchMove(int id, Vector2 position);
    void TouchEnd(int id, Vector2 position);
    void TouchCancel(int id);
    void PointerMove(Vector2 position);
    void PointerDown(int button);
    void PointerDown(int button, Vector2 position);
    void PointerUp(int button);
    void PointerUp(int button, Vector2 position);
    void KeyDown(Key key);
    void KeyUp(Key key);
    void SetJoystick(float value);
    void ReleaseAll();
    void GamepadDown(GamepadButton button);
    void GamepadUp(GamepadButton button);
    void GamepadMove(GamepadAxis axis, float value);
    size_t queuedCount() const { return queue_.size(); }

    // Raised in the input step for every event as it takes effect, with the frame number; the
    // recorder writes these so that a replay queues each event just before its frame.
    Event<const InputEvent&, uint64_t> applied;

    // When set, the primary pointer button also acts as a touch (id kPointerTouchId) following
    // the pointer, so touch-driven controls work with a mouse. Off by default.
    bool simulateTouchWithPointer = false;

    // ---- touches, in the platform's order (the order in which they began) ----
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // The touch at index 0..touchCount()-1; an index outside gives a touch that has ended.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }
    // The touch with this id, or nullptr.
    const Touch* FindTouch(int id) const;

    // ---- pointer ----
    Vector2 pointerPosition() const { return pointer_; }
    Vector2 pointerDelta() const { return pointer_ - previousPointer_; }
    bool pointerPresent() const { return pointerPresent_; }
    bool GetButton(int button) const;      // held
    bool GetButtonDown(int button) const;  // pressed this frame
    bool GetButtonUp(int button) const;    // released this frame

    // ---- keys ----
    bool GetKey(Key key) const;            // held
    bool GetKeyDown(Key key) const;        // went down this frame
    bool GetKeyUp(Key key) const;          // went up this frame
    // A ReleaseAll took effect this frame: the window lost the focus.
    bool focusLost() const { return focusLost_; }
    bool anyKey() const { return keys_.any() || buttons_ != 0; }
    bool anyKeyDown() const { return keysDown_.any() || buttonsDown_ != 0; }

    // ---- axes: "Horizontal" (left/right arrows, A/D) and "Vertical" (up/down arrows, W/S) ----
    // Each also follows the gamepad's d-pad and left stick.
    // The smoothed value in -1..1: it moves towards the held direction at `axisSensitivity`
    // units per second, back to 0 at `axisGravity` per second, and snaps to 0 first when the
    // direction reverses. Unknown names give 0 (one warning per name).
    float GetAxis(std::string_view name) const;
    // The unsmoothed value: -1, 0 or 1 from keys and the d-pad; with the left stick pushed,
    // the stick's value (keys and d-pad add to it, the sum kept within -1..1).
    float GetAxisRaw(std::string_view name) const;
    float axisSensitivity = 3.0f;
    float axisGravity = 3.0f;

    // Which keys drive an axis (rebinding): negative and positive, each with an alternative
    // (Key::None for none). Unknown names change nothing (one warning).
    void SetAxisKeys(std::string_view name, Key negative, Key positive, Key altNegative, Key altPositive);

    // ---- gamepad ----
    bool GetGamepadButton(GamepadButton button) const;      // held
    bool GetGamepadButtonDown(GamepadButton button) const;  // pressed this frame
    bool GetGamepadButtonUp(GamepadButton button) const;    // released this frame
    // A stick axis beyond the dead zone, rescaled to rise from 0 at its edge to 1; a trigger
    // as it stands (0..1).
    float GetGamepadAxis(GamepadAxis axis) const;
    // The gamepad was used last (a button pressed or a stick pushed past the dead zone), not
    // the keyboard, the mouse or a touch.
    bool gamepadInUse() const { return gamepadInUse_; }
    float gamepadDeadZone = 0.25f;
    // The gamepad button that acts as the pointer's primary button (None: no button does).
    GamepadButton gamepadClickButton = GamepadButton::RightShoulder;
    // Pointer speed at full tilt of the right stick, in screen pixels per second of unscaled
    // time; the pointer stays inside the pointer area (0 x 0: unbounded).
    float gamepadPointerSpeed = 900.0f;
    void SetPointerArea(Vector2 size) { pointerArea_ = size; }

    // The joystick value set directly (replays); 0 when none was set.
    float joystickValue() const { return joystick_; }

    // ---- the system cursor (the window applies these every frame) ----
    bool cursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
    CursorLock cursorLock() const { return cursorLock_; }
    void SetCursorLock(CursorLock lock) { cursorLock_ = lock; }
    // The system cursor's look: an image (a texture; none: the system's default arrow), its
    // hotspot in pixels from the image's top-left corner, and whether the game draws it itself
    // (software) instead of the system.
    struct CursorImage {
        std::shared_ptr<Asset> image;
        Vector2 hotspot;
        bool software = false;
    };
    const CursorImage& cursorImage() const { return cursorImage_; }
    void SetCursorImage(std::shared_ptr<Asset> image, Vector2 hotspot = {}, bool software = false) {
        cursorImage_ = {std::move(image), hotspot, software};
    }

    // Forgets every key, button, touch, axis value and queued event.
    void Reset();

    void SampleInput() override;

private:
    struct Axis {
        Key negative, positive, altNegative, altPositive;
        GamepadButton padNegative, padPositive;
        GamepadAxis stick;
        float value = 0.0f;
    };
    enum AxisIndex { kHorizontal = 0, kVertical = 1, kAxisCount = 2 };

    bool Apply(const InputEvent& e);  // false: the event must wait for the next frame
    bool ApplyTouch(const InputEvent& e, bool fromPointer);
    bool ApplyPointerButton(int button, bool down, bool hasPosition, Vector2 position);
    bool ApplyGamepadButton(const InputEvent& e);
    void MovePointerByStick(float dt);
    Touch* FindTouchMutable(int id);
    int AxisIndexOf(std::string_view name) const;
    float Raw(const Axis& a) const;
    static bool ValidButton(int b) { return b >= 0 && b < kButtonCount; }

    std::vector<InputEvent> queue_;
    std::vector<InputEvent> processing_;  // the events being applied this frame
    mutable std::vector<std::string> warnedAxes_;
    std::vector<Touch> touches_;
    std::vector<int> touchChanged_;  // ids whose phase changed this frame
    std::bitset<kKeyCount> keys_, keysDown_, keysUp_, keysChanged_;
    uint32_t buttons_ = 0, buttonsDown_ = 0, buttonsUp_ = 0, buttonsChanged_ = 0;
    Vector2 pointer_, previousPointer_;
    bool pointerPresent_ = false;
    float joystick_ = 0.0f;
    Axis axes_[kAxisCount];
    std::bitset<kGamepadButtonCount> pad_, padDown_, padUp_, padChanged_;
    float padAxes_[kGamepadAxisCount] = {};
    bool gamepadInUse_ = false;
    bool focusLost_ = false;
    Vector2 pointerArea_;
    bool cursorVisible_ = true;
    CursorLock cursorLock_ = CursorLock::None;
    CursorImage cursorImage_;
    Engine& engine_;
};

}  // namespace host

HOST_ENUM(host::TouchPhase, "TouchPhase", {"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3},
          {"Canceled", 4})
HOST_ENUM(host::CursorLock, "CursorLock", {"None", 0}, {"Locked", 1}, {"Confined", 2})
