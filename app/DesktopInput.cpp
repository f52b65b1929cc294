/*
 * Turns window events into input calls, draws and applies the cursor, and times the frames of
 * windowed play. Apply walks a batch of events in order and hands gamepad ones to ApplyGamepad.
 * Finger ids, held buttons and moved axes are remembered between batches, so that later events can
 * be matched or undone. CursorPicture serves both ApplyCursor and the painted cursor, so the two
 * agree on which picture is meant.
 */
#include "app/DesktopInput.h"

#include "host/platform/Platform.h"
#include "host/render/Sprite.h"

namespace app {

using namespace host;

namespace {

// The pointer is borrowed from the input's cursor image. An empty image or one of another type
// gives null, since a dynamic_cast of null is null.
const Texture* CursorPicture(const Input& input) {
    const auto& image = input.cursorImage().image;
    if (auto* t = dynamic_cast<const Texture*>(image.get())) return t;
    if (auto* s = dynamic_cast<const Sprite*>(image.get())) return s->texture.get();
    return nullptr;
}

}  // namespace

void DesktopInput::ApplyCursor(const Input& input) {
    const Texture* picture = CursorPicture(input);
    // Without a usable picture a software cursor could not be painted, so the system's cursor
    // stays visible.
    const bool software = input.cursorImage().software && picture;
    Window::SetCursorVisible(input.cursorVisible() && !software);
    Window::SetCursorLock(input.cursorLock() == CursorLock::Locked, input.cursorLock() == CursorLock::Confined);
    Window::SetCursorImage(software ? nullptr : picture, input.cursorImage().hotspot);
}

void SoftwareCursor::PaintScreen(ScreenPainter& p) {
    if (!input_.cursorImage().software || !input_.cursorVisible() || !input_.pointerPresent()) return;
    const Texture* picture = CursorPicture(input_);
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    const Vector2 at = input_.pointerPosition();
    const Vector2 hot = input_.cursorImage().hotspot;  // from the picture's top-left corner
    const float w = static_cast<float>(picture->width), h = static_cast<float>(picture->height);
    // Screen y grows upwards while the hotspot is measured down from the top. With the pointer at
    // (100, 100), hotspot (4, 2) and a 32 x 32 picture, the corner is (96, 70) and the top edge
    // 102, which puts the hotspot on the pointer.
    p.Rect({at.x - hot.x, at.y + hot.y - h, w, h}, picture, {0, 0, 1, 1}, Color::White());
}

int DesktopInput::TouchId(int64_t fingerId, bool allocate) {
    auto it = touchIds_.find(fingerId);
    if (it != touchIds_.end()) return it->second;
    // Negative, so that callers testing for id >= 0 ignore a finger that has no touch under way.
    if (!allocate) return -2;
    // The lowest id not in use, as touch screens number their fingers.
    int id = 0;
    // With ids 0 and 2 in use the next finger gets 1. The map is finite, so a free id is always
    // found.
    for (;;) {
        bool taken = false;
        for (const auto& [finger, used] : touchIds_) taken = taken || used == id;
        if (!taken) break;
        ++id;
    }
    touchIds_[fingerId] = id;
    return id;
}

void DesktopInput::Apply(const std::vector<WindowEvent>& events, Input& input) {
    using T = WindowEvent::Type;
    if (!reading) return;
    for (const WindowEvent& e : events) {
        switch (e.type) {
            case T::KeyDown:
                // Key repeats are dropped, so holding a key does not press it again.
                if (!e.repeat) input.KeyDown(e.key);
                break;
            case T::KeyUp: input.KeyUp(e.key); break;
            case T::PointerMove: input.PointerMove(e.position); break;
            case T::PointerDown: input.PointerDown(e.button, e.position); break;
            case T::PointerUp: input.PointerUp(e.button, e.position); break;
            case T::TouchDown: input.TouchBegin(TouchId(e.touchId, true), e.position); break;
            case T::TouchMove: {
                int id = TouchId(e.touchId, false);
                if (id >= 0) input.TouchMove(id, e.position);
                break;
            }
            case T::TouchUp: {
                int id = TouchId(e.touchId, false);
                if (id >= 0) input.TouchEnd(id, e.position);
                // Erased only after the lookup above has used it; the id is then free for the next
                // finger.
                touchIds_.erase(e.touchId);
                break;
            }
            case T::FocusLost:
                input.ReleaseAll();
                // With the ids forgotten, a late move or lift of an old finger finds none and is
                // ignored.
                touchIds_.clear();
                padHeld_.reset();
                for (bool& moved : padMoved_) moved = false;
                break;
            case T::GamepadButtonDown:
            case T::GamepadButtonUp:
            case T::GamepadAxis:
            case T::GamepadRemoved:
                ApplyGamepad(e, input);
                break;
            default: break;
        }
    }
}

void DesktopInput::ApplyGamepad(const WindowEvent& e, Input& input) {
    using T = WindowEvent::Type;
    // Passes on changes only: a trigger going 0.6, 0.7, 0.4, 0.2 gives one press at 0.6 and one
    // release at 0.2.
    auto press = [&](GamepadButton b, bool down) {
        const size_t i = static_cast<size_t>(b);
        if (padHeld_[i] == down) return;
        padHeld_[i] = down;
        down ? input.GamepadDown(b) : input.GamepadUp(b);
    };
    switch (e.type) {
        case T::GamepadButtonDown: press(e.gamepadButton, true); break;
        case T::GamepadButtonUp: press(e.gamepadButton, false); break;
        case T::GamepadAxis: {
            input.GamepadMove(e.gamepadAxis, e.value);
            // Remembers which axes are away from zero, so ReleaseGamepad recentres just those.
            padMoved_[static_cast<size_t>(e.gamepadAxis)] = e.value != 0.0f;
            // A trigger counts as pressed past 0.5 and as let go below 0.3, so a trigger held
            // near half way does not chatter.
            if (e.gamepadAxis == GamepadAxis::LeftTrigger || e.gamepadAxis == GamepadAxis::RightTrigger) {
                const GamepadButton b = e.gamepadAxis == GamepadAxis::LeftTrigger ? GamepadButton::LeftTrigger
                                                                                  : GamepadButton::RightTrigger;
                if (e.value > 0.5f) press(b, true);
                if (e.value < 0.3f) press(b, false);
            }
            break;
        }
        case T::GamepadRemoved: ReleaseGamepad(input); break;
        default: break;
    }
}

void DesktopInput::ReleaseGamepad(Input& input) {
    for (int i = 1; i < kGamepadButtonCount; ++i) {
        if (!padHeld_[static_cast<size_t>(i)]) continue;
        input.GamepadUp(static_cast<GamepadButton>(i));
    }
    // Cleared after the loop, which still reads it.
    padHeld_.reset();
    for (int i = 0; i < kGamepadAxisCount; ++i) {
        if (padMoved_[i]) input.GamepadMove(static_cast<GamepadAxis>(i), 0.0f);
        padMoved_[i] = false;
    }
}

bool WaitWhileHidden(host::Window& window, DesktopInput& desktop, host::Input& input,
                     const std::function<void()>& wait) {
    // In the browser a hidden page gets no frames at all, and nothing may block: the first
    // frame after it shows again is the one that was away.
    if (!host::platform::MayBlock()) return host::platform::TakeResumedAfterPause();
    constexpr int kLongestWaitMs = 250;
    bool waited = false;
    while (window.hidden() && !host::Window::QuitRequested()) {
        if (wait) {
            wait();
        } else {
            window.WaitForEvents(kLongestWaitMs);
        }
        // Events are applied during the wait too, so a key let go meanwhile does not stay held.
        desktop.Apply(window.PumpEvents(), input);
        waited = true;
    }
    return waited;
}

// The clock is read through now_, which the class declares before last_ and so is initialised
// first.
FrameClock::FrameClock(std::function<TimePoint()> now) : now_(std::move(now)), last_(now_()) {}

float FrameClock::BeginFrame() {
    const TimePoint t = now_();
    const float dt = std::chrono::duration<float>(t - last_).count();
    last_ = t;
    ++frames_;
    return dt;
}

void FrameClock::EndFrame() {
    // If the first frame runs from 0 s to 3 s and the second begins at 3.02 s, BeginFrame then
    // returns 0.02 rather than 3.02.
    if (frames_ == 1) Restart();
}

// The frame count is kept, so a restart after a hidden window does not make the next frame count
// as the first.
void FrameClock::Restart() { last_ = now_(); }

}  // namespace app
