// Desktop controls: the window's events go into the input service. The mouse is the pointer
// and, through the input's touch simulation, a touch on the on-screen controls and the central
// touch area; keys pass through as keys (Space is the jump button, Escape, E and the back-quote
// key as the game reads them; arrows and A/D drive the "Horizontal" axis); real touches stay
// touches. Losing the focus lifts every key and button. Game controllers feed the input's one
// gamepad: buttons and axes pass through, each trigger past half way also counts as a button,
// and a controller unplugged lets go of everything the gamepad held.
#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "host/input/Input.h"
#include "host/render/Drawer.h"
#include "host/render/Window.h"

namespace app {

class DesktopInput {
public:
    // Off while a replay drives the run: the window's events are dropped instead of applied.
    bool reading = true;

    void Apply(const std::vector<host::WindowEvent>& events, host::Input& input);

    // Gives the window the cursor state the game set on the input: visibility, lock, and the
    // picture, drawn by the system or, for a software cursor, by the game on top of the picture.
    void ApplyCursor(const host::Input& input);

private:
    int TouchId(int64_t fingerId, bool allocate);
    void ApplyGamepad(const host::WindowEvent& e, host::Input& input);
    void ReleaseGamepad(host::Input& input);
    std::unordered_map<int64_t, int> touchIds_;
    std::bitset<host::kGamepadButtonCount> padHeld_;
    bool padMoved_[host::kGamepadAxisCount] = {};
};

// Windowed play while the window is minimised or hidden: frames would draw what nobody sees,
// as fast as they can, so this waits for the window to show again (or for a quit), applying
// the window's events meanwhile. `wait` sleeps until the window has events (by default
// Window::WaitForEvents, a quarter of a second at most). True when it waited.
bool WaitWhileHidden(host::Window& window, DesktopInput& desktop, host::Input& input,
                     const std::function<void()>& wait = {});

// The real length of each frame of windowed play. The first frame builds the first scene and
// makes the first device copies of its pictures and sounds, which takes far longer than a
// frame: that is start-up rather than play, so the clock of play starts when the first frame
// ends and the second frame steps only its own time.
class FrameClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    explicit FrameClock(std::function<TimePoint()> now = &std::chrono::steady_clock::now);
    // The length in seconds of the frame about to run: the time since the previous one began
    // (or since the clock started).
    float BeginFrame();
    // After the frame's tick.
    void EndFrame();
    // Starts the clock again: time spent away (a hidden window) is not play.
    void Restart();
    // The time since the current frame began.
    std::chrono::steady_clock::duration SinceFrameBegan() const { return now_() - last_; }

private:
    std::function<TimePoint()> now_;
    TimePoint last_;
    uint64_t frames_ = 0;
};

// Draws a software cursor's picture at the pointer, over everything else.
class SoftwareCursor final : public host::ScreenLayer {
public:
    explicit SoftwareCursor(const host::Input& input) : input_(input) {}
    void PaintScreen(host::ScreenPainter& painter) override;

private:
    const host::Input& input_;
};

}  // namespace app
