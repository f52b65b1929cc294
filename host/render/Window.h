// The display window and the drawing device behind it. A window opens on the display when
// there is one; headless runs open SDL's offscreen video driver instead, which gives the same
// OpenGL renderer without a display. The software renderer is the fallback when OpenGL cannot
// start. The window reports what it got in the log.
//
// The display operations (fullscreen flag, window mode, resolution, the main display's height,
// quitting) act on the current engine's window; headless runs record them without a display,
// and the offscreen display counts as 1920 x 1080. A headless picture keeps the size the run
// chose (so that a replay's screen points mean the same throughout); a resolution asked of it
// is only recorded (`WindowWidth`, `WindowHeight`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Engine.h"
#include "host/core/Gamepad.h"
#include "host/core/Key.h"
#include "host/core/Math.h"

namespace host {

class Texture;

enum class WindowMode { Fullscreen = 0, Maximized = 1, Windowed = 2 };

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Paperstitch";
    bool headless = false;   // the offscreen driver, no display needed
    bool software = false;   // skip OpenGL and use the software renderer
    bool vsync = true;       // windowed runs only
    bool fullscreen = false;
    // The command line chose the window's mode or size (or a replay its size): window modes
    // stored by earlier runs are not applied at start.
    bool modeChosen = false;
};

// What happened at the window since the last pump, in screen pixels (origin bottom left, y up).
// A display window also opens every game controller, those plugged in later too, and reports
// their buttons and axes.
struct WindowEvent {
    enum class Type {
        Quit,
        KeyDown,
        KeyUp,
        PointerMove,
        PointerDown,
        PointerUp,
        Wheel,
        TouchDown,
        TouchMove,
        TouchUp,
        Resized,
        FocusLost,
        FocusGained,
        GamepadButtonDown,
        GamepadButtonUp,
        GamepadAxis,
        GamepadAdded,    // a game controller was plugged in (or was there when the window opened)
        GamepadRemoved,  // one was unplugged: what it held should be let go
    };
    Type type = Type::Quit;
    Key key = Key::None;      // key events
    bool repeat = false;      // a key held down repeats
    int button = 0;           // pointer buttons: 0 left, 1 right, 2 middle
    int64_t touchId = 0;      // touch events
    Vector2 position;         // pointer and touch events
    Vector2 delta;            // wheel
    int width = 0, height = 0;  // resized
    GamepadButton gamepadButton = GamepadButton::None;  // gamepad buttons
    GamepadAxis gamepadAxis = GamepadAxis::LeftX;       // gamepad axes
    float value = 0.0f;         // gamepad axes: -1..1 (sticks, y up) or 0..1 (triggers)
};

class Window : public Subsystem {
public:
    explicit Window(Engine& engine);
    ~Window() override;

    // Opens the window and its drawing device; false (one error line) when no video device
    // can be opened at all. Opening again closes the first.
    bool Open(const WindowOptions& options);
    // Opens a headless window of the screen's size unless one is open.
    bool EnsureOpen();
    void Close();
    bool isOpen() const { return renderer_ != nullptr; }
    bool headless() const { return options_.headless; }
    // The run chose the window's mode or size when it opened it (full screen, a size, a
    // replay's size): a mode stored by an earlier run is not applied to it.
    bool modeChosenAtOpen() const { return options_.modeChosen || options_.fullscreen; }
    // "opengl", "opengles2", "software" ... (empty when closed).
    const std::string& rendererName() const { return rendererName_; }
    bool accelerated() const { return accelerated_; }
    // Size of the drawable area in pixels.
    int width() const { return width_; }
    int height() const { return height_; }

    // Collects the window's events since the last call (none headless). The picture's size
    // and the pointer's mapping follow the window's drawable as it is now, whatever the desktop
    // did to the window (a Resized event says when it changed); a window that nothing gave the
    // size SDL draws at (full screen without a window manager) is given that size here.
    const std::vector<WindowEvent>& PumpEvents();
    // Minimised or hidden: nothing drawn into the window would be seen.
    bool hidden() const;
    // Sleeps until the window has an event for PumpEvents or `timeoutMs` has passed; true when
    // an event waits.
    bool WaitForEvents(int timeoutMs);
    // Shows the drawn frame.
    void Present();
    // The picture the desktop shows for the window (title bar, task switcher); nothing headless.
    void SetIcon(const Texture& image);

    // ---- display operations (on the current engine's window) ----
    static bool Fullscreen();
    static void SetFullscreen(bool on);
    static WindowMode Mode();
    static void SetMode(WindowMode mode);
    // Changes the window's size; `fullscreen` sets the flag too.
    static void SetResolution(int width, int height, bool fullscreen);
    // The window size last asked for through SetResolution (0 before any).
    static int WindowWidth();
    static int WindowHeight();
    static int MainDisplayWidth();
    static int MainDisplayHeight();
    // Asks the program to end after this frame.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();
    // The system cursor: shown or hidden; held in the window (locked: hidden and moving without
    // bounds, confined: kept inside the window); its picture (nullptr: the system's arrow) with
    // the hotspot in pixels from the picture's top-left corner.
    static void SetCursorVisible(bool visible);
    static bool CursorVisible();
    static void SetCursorLock(bool locked, bool confined);
    static void SetCursorImage(const Texture* image, Vector2 hotspot);

    // The device handles, for the drawer.
    void* sdlRenderer() const { return renderer_; }
    void* sdlWindow() const { return window_; }
    uint32_t generation() const { return generation_; }

    // The window of the current engine (made on first use; not opened).
    static Window& Current();

private:
    void ApplyMode();
    void UpdateSize();
    void KeepToDrawable();
    bool TranslateGamepad(const void* sdlEvent, WindowEvent& out);
    void CloseGamepads();

    WindowOptions options_;
    void* window_ = nullptr;
    void* renderer_ = nullptr;
    std::string rendererName_;
    bool accelerated_ = false;
    int width_ = 0, height_ = 0;
    int askedWidth_ = 0, askedHeight_ = 0;
    uint64_t sizeMismatchSince_ = 0;   // SDL's size and the real one differ since (ms), 0: agree
    int givenWidth_ = 0, givenHeight_ = 0;  // the size last given to the window by KeepToDrawable
    uint32_t generation_ = 0;
    bool fullscreen_ = false;
    WindowMode mode_ = WindowMode::Windowed;
    bool quit_ = false;
    bool cursorVisible_ = true;
    bool cursorLocked_ = false, cursorConfined_ = false;
    void* cursor_ = nullptr;  // the system cursor made from a picture
    uint64_t cursorImageId_ = 0, cursorRevision_ = 0;
    Vector2 cursorHotspot_;
    std::vector<WindowEvent> events_;
    // Game controllers opened by a display window (headless runs open none), by instance id.
    std::vector<std::pair<int32_t, void*>> gamepads_;
    bool gamepadStarted_ = false;
};

}  // namespace host

#include "host/core/Reflection.h"
HOST_ENUM(host::WindowMode, "WindowMode", {"Fullscreen", 0}, {"Maximized", 1}, {"Windowed", 2})
