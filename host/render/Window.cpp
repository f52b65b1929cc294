/*
 * Opens an SDL window with a renderer, on the display or offscreen, and turns SDL's event queue
 * into the engine's own events. Open closes what was there, starts the video driver the options
 * need, tries an accelerated renderer and falls back to a software one. Video is shared by all
 * windows through globals here and outlives them until exit or a change of driver. PumpEvents
 * first settles the window's size and then translates the queue, so that positions come out in
 * picture pixels from the bottom left. The static display operations act on the current engine's
 * window; without an engine they do nothing or give a default.
 */
#include "host/render/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "host/core/Log.h"
#include "host/platform/Platform.h"
#include "host/render/GpuSlot.h"
#include "host/render/Screen.h"
#include "host/render/Sprite.h"
#include "host/render/WindowNative.h"

namespace host {
namespace {

// How long SDL's size of a window may differ from its real one before the window is given
// SDL's size: a window manager answers a full-screen request well within this.
constexpr uint64_t kSizeSettleMs = 250;

// Given as the main display's size when no window is open on a display or SDL cannot read the
// desktop's mode.
constexpr int kOffscreenDisplayWidth = 1920;
constexpr int kOffscreenDisplayHeight = 1080;

// Starts at 1 because Close uses 0 for "no renderer owns the device copies". Every opened window
// takes a new number, so copies made for an earlier renderer can be told apart.
uint32_t g_nextGeneration = 1;
// SDL's video stays started for the rest of the process once started: starting it again for
// every window is slow, and unloading the GL drivers hides what they allocated from the leak
// checker. It is restarted only to change between the offscreen and the display driver.
int g_videoState = 0;  // 0 not started, 1 offscreen, 2 display
// Counts windows that hold a renderer: Open adds one only after both window and renderer exist,
// and Close takes one off only if there was a renderer.
int g_openWindows = 0;
// Set once the exit handler is registered, so that starting video again for the other driver does
// not register it twice.
bool g_stopAtExit = false;

// Ends video when the process ends, so that the GL driver joins its worker threads and frees
// what it holds before exit handlers that inspect the whole process (the leak checker of the
// sanitizer builds stops every thread it finds). A window still open at exit (one held by a
// static object) keeps video running, since its own teardown comes later.
// The libraries the video driver loaded stay mapped: unmapping them would turn what their
// globals still hold into reported leaks without names.
// Ends video, giving back the GL library held since it started (without that, SDL keeps the GL
// loader's data of the driver being left when it changes between offscreen and the display).
void StopVideo() {
    // The order matters: the platform's hook runs while video is still up, and the GL library
    // taken in Open is given back before the subsystem that loaded it ends.
    platform::BeforeVideoStops();
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoState = 0;
}

void StopVideoAtExit() {
    if (g_videoState == 0 || g_openWindows > 0) return;
    StopVideo();
}

// The cast checks nothing: pass only a pointer that came from SDL_CreateWindow, or from
// SDL_CreateRenderer for the one below.
SDL_Window* AsWindow(void* p) { return static_cast<SDL_Window*>(p); }
SDL_Renderer* AsRenderer(void* p) { return static_cast<SDL_Renderer*>(p); }

// Maps by the key's physical place (scancode), not by the character the keyboard layout gives it.
// Letters, the digits 1 to 9 and the function keys are mapped by offset, so those runs of Key must
// stay consecutive and in SDL's order: SDL_SCANCODE_C is A + 2 and becomes Key::A + 2. A key
// without a counterpart gives Key::None, which PumpEvents drops.
Key KeyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL numbers 0 after 9, so it lies outside the run of digits above.
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_GRAVE: return Key::BackQuote;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return Key::None;
    }
}

// SDL counts left 1, middle 2, right 3, while the engine's events use left 0, right 1, middle 2.
// Further buttons keep SDL's number, so the first side button gives 4.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return sdlButton;
    }
}

}  // namespace

Window::Window(Engine&) {}

Window::~Window() { Close(); }

Window& Window::Current() { return Engine::Current().Service<Window>(); }

// Gives drawing code a hidden offscreen window of the current Screen size when none is open. A
// window that is already open is kept, whatever its options.
bool Window::EnsureOpen() {
    if (isOpen()) return true;
    WindowOptions o;
    o.headless = true;
    o.width = Screen::Width();
    o.height = Screen::Height();
    return Open(o);
}

// Returns false with no window or renderer held when something fails; video may stay started then,
// ready for the next try.
bool Window::Open(const WindowOptions& options) {
    Close();
    options_ = options;
    // The same values as g_videoState: 1 offscreen, 2 display.
    const int wanted = options.headless ? 1 : 2;
    // SDL chooses its video driver when the subsystem starts, so going between headless and
    // display means stopping and starting it. With the right driver already running, this whole
    // block is skipped.
    if (g_videoState != wanted) {
        if (g_videoState != 0) StopVideo();
        if (options.headless) {
            // Overrides SDL_VIDEODRIVER from the environment too: headless means no display.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, platform::HeadlessVideoDriver(), SDL_HINT_OVERRIDE);
        } else {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        // On failure g_videoState is still 0, either from the start or through StopVideo, so a
        // later Open tries again.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("[Window] Could not start video: ") + SDL_GetError());
            return false;
        }
        g_videoState = wanted;
        if (!g_stopAtExit) {
            g_stopAtExit = true;
            std::atexit(StopVideoAtExit);
        }
        // Holds the GL library for as long as video runs, so that closing a window does not
        // unload and reload the GL drivers each time.
        SDL_GL_LoadLibrary(nullptr);
    }

    // Each side falls back by itself: width 0 with height 600 gives 1280 x 600. These are window
    // units, which on a high-density display can be fewer than the picture's pixels.
    const int w = options.width > 0 ? options.width : 1280;
    const int h = options.height > 0 ? options.height : 720;
    uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_RESIZABLE | (options.fullscreen ? static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string glFailure;
    // First attempt: a window made for OpenGL with the platform's accelerated renderer. If either
    // step fails, the reason is kept for the log and both pointers are null again, which sends
    // control to the plain attempt below.
    if (!options.software) {
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  flags | SDL_WINDOW_OPENGL);
        if (window) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, platform::AcceleratedRenderer());
            uint32_t rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
            // A headless picture is never shown, so waiting for a display's refresh would only
            // slow the run.
            if (options.vsync && !options.headless) rflags |= SDL_RENDERER_PRESENTVSYNC;
            renderer = SDL_CreateRenderer(window, -1, rflags);
            if (!renderer) {
                glFailure = SDL_GetError();
                SDL_DestroyWindow(window);
                window = nullptr;
            }
            // The hint is global to SDL; left set, it would also steer renderers created later.
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        } else {
            glFailure = SDL_GetError();
        }
    }
    // Reached when software drawing was asked for or the accelerated attempt failed. The window is
    // made anew without the OpenGL flag.
    if (!renderer) {
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window) {
            Log::Error(std::string("[Window] Could not open a window: ") + SDL_GetError());
            Close();
            return false;
        }
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) {
            Log::Error(std::string("[Window] Could not start any renderer: ") + SDL_GetError());
            // window_ does not hold the new window yet, so Close would not destroy it.
            SDL_DestroyWindow(window);
            Close();
            return false;
        }
    }
    // The members take over only when both exist, so a failed Open leaves them null. From here
    // Close is responsible for both.
    window_ = window;
    renderer_ = renderer;
    ++g_openWindows;
    generation_ = g_nextGeneration++;
    // Device copies of images made from now on belong to this renderer.
    detail::g_gpuGeneration = generation_;
    // Valid only while this renderer lives, which is why Close clears it before destroying the
    // renderer.
    detail::g_gpuFree = [](void* handle) { SDL_DestroyTexture(static_cast<SDL_Texture*>(handle)); };

    // The name and the acceleration flag come from the renderer SDL really made, which after a
    // fallback is not the one first tried.
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    rendererName_ = info.name ? info.name : "unknown";
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    fullscreen_ = options.fullscreen;
    mode_ = options.fullscreen ? WindowMode::Fullscreen : WindowMode::Windowed;
    // Forgets the requested size and the mismatch clock of an earlier window, so that the new one
    // gets its own time to settle.
    askedWidth_ = askedHeight_ = 0;
    sizeMismatchSince_ = 0;
    givenWidth_ = givenHeight_ = 0;
    // The picture's size is read from the renderer, not from the options, because full screen and
    // high-density displays give other sizes than the one asked for.
    UpdateSize();
    // Game controllers: SDL reports each one already plugged in as an added device at the
    // first pump, and later ones as they come. Headless runs take input from replays only.
    if (!options.headless && !gamepadStarted_) {
        // A failure here is not fatal: the window works without controllers, and since the flag
        // stays false the next Open tries again.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
            gamepadStarted_ = true;
        else
            Log::Warning(std::string("[Window] Game controllers are not available: ") + SDL_GetError());
    }

    // The name is tested first, so success with OpenGL is plain information. The warning is left
    // for a run that wanted acceleration and got a failure; asking for software is no failure.
    std::string where = options.headless ? "offscreen, headless" : "on the display";
    if (rendererName_ == "opengl")
        Log::Info("[Render] Drawing with the OpenGL renderer (" + where + ").");
    else if (options.software)
        Log::Info("[Render] Drawing with the software renderer as asked (" + where + ").");
    else if (!glFailure.empty())
        Log::Warning("[Render] OpenGL could not start (" + glFailure + "); drawing with the " + rendererName_ +
                     " renderer (" + where + ").");
    else
        Log::Info("[Render] Drawing with the " + rendererName_ + " renderer (" + where + ").");
    return true;
}

// Closes the controllers before ending the subsystem they belong to. SDL counts starts and stops
// of a subsystem, so it is ended only if this window started it.
void Window::CloseGamepads() {
    for (auto& [id, pad] : gamepads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    gamepads_.clear();
    if (gamepadStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    gamepadStarted_ = false;
}

// Lets go in order of dependence: controllers and cursor, then the shared device state, the
// renderer and last its window. Each step tests its own member and clears it, so Close may run
// twice or after a failed Open. Video stays started, and a pending quit request survives.
void Window::Close() {
    CloseGamepads();
    if (cursor_) {
        // The default cursor goes in first so that the one being freed is not in use. Clearing the
        // id makes a later SetCursorImage with the same picture build its cursor again.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
        cursor_ = nullptr;
        cursorImageId_ = 0;
    }
    // If another window was opened since, the shared state carries that window's generation and
    // must be left to it.
    if (renderer_ && detail::g_gpuGeneration == generation_) {
        // Destroying the renderer frees every texture it made; slots still naming one must not.
        detail::g_gpuGeneration = 0;
        detail::g_gpuFree = nullptr;
    }
    if (renderer_) {
        SDL_DestroyRenderer(AsRenderer(renderer_));
        --g_openWindows;
    }
    if (window_) SDL_DestroyWindow(AsWindow(window_));
    renderer_ = nullptr;
    window_ = nullptr;
    rendererName_.clear();
}

// Takes the renderer's output size in pixels and publishes it to Screen. Without a renderer, or
// with an output that has no area, the last known size stays.
void Window::UpdateSize() {
    if (!renderer_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(AsRenderer(renderer_), &w, &h);
    if (w > 0 && h > 0) {
        width_ = w;
        height_ = h;
        Screen::SetSize(w, h);
    }
}

// SDL draws at the size it believes the window has and maps the pointer by it. A full-screen
// request without a window manager leaves the real window as it was while SDL believes it
// covers the display: the picture would be cut and clicks land off their mark. When the two
// still differ after a moment, the window is given SDL's size (full screen: the display's
// bounds), once until the two agree again.
void Window::KeepToDrawable() {
    if (!window_ || options_.headless) return;
    SDL_Window* w = AsWindow(window_);
    int sdlW = 0, sdlH = 0, realW = 0, realH = 0;
    SDL_GetWindowSize(w, &sdlW, &sdlH);
    // Example: SDL believes 1920 x 1080 while the real window is 1280 x 720. The first call notes
    // the time, calls in the next 250 ms change nothing, and the first one after that resizes the
    // window. Then givenWidth_ and givenHeight_ hold 1920 x 1080, so that size is not forced again
    // until the two agree or SDL's size changes. A real size that cannot be read counts as
    // agreement.
    if (detail::NativeWindowSize(window_, realW, realH) && (realW != sdlW || realH != sdlH)) {
        const uint64_t now = SDL_GetTicks64();
        if (sizeMismatchSince_ == 0) {
            sizeMismatchSince_ = now;
        } else if (now - sizeMismatchSince_ >= kSizeSettleMs && (givenWidth_ != sdlW || givenHeight_ != sdlH)) {
            // Preset to SDL's size at 0, 0, so that if the display's bounds cannot be read the
            // window simply goes to the origin.
            SDL_Rect bounds{0, 0, sdlW, sdlH};
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &bounds);
            const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
            // A plain window is centred on its display: 800 wide on a display 1920 wide starting
            // at 0 goes to x 560.
            const int x = full ? bounds.x : bounds.x + (bounds.w - sdlW) / 2;
            const int y = full ? bounds.y : bounds.y + (bounds.h - sdlH) / 2;
            if (detail::NativeMoveResize(window_, x, y, sdlW, sdlH))
                Log::Info("[Window] The desktop left the window at " + std::to_string(realW) + " x " +
                          std::to_string(realH) + " where " + std::to_string(sdlW) + " x " + std::to_string(sdlH) +
                          " was asked; the window is given that size.");
            // Recorded even when the native call fails, so that a desktop that refuses is not
            // asked again and again.
            givenWidth_ = sdlW;
            givenHeight_ = sdlH;
            sizeMismatchSince_ = 0;
        }
    } else {
        sizeMismatchSince_ = 0;
        givenWidth_ = givenHeight_ = 0;
    }
    UpdateSize();
}

// The returned list is the window's own and is cleared by the next call, so copy what must last
// longer. Events keep SDL's order, with a possible resize in front and a possible pointer move at
// the end. Without a window the list is empty.
const std::vector<WindowEvent>& Window::PumpEvents() {
    events_.clear();
    if (!window_) return events_;
    // KeepToDrawable also reads the size again, so comparing before and after catches a change
    // that has not come as an event yet. It runs before the queue is read so that positions use
    // the new size.
    const int widthBefore = width_, heightBefore = height_;
    KeepToDrawable();
    if (width_ != widthBefore || height_ != heightBefore) {
        WindowEvent resized;
        resized.type = WindowEvent::Type::Resized;
        resized.width = width_;
        resized.height = height_;
        events_.push_back(resized);
    }
    // A point of the window (top left, y down) as a pixel of the picture (bottom left, y up), by
    // the sizes as they are when the event is read: a resize earlier in the same pump counts.
    auto toScreen = [&](float x, float y) {
        // SDL gives the pointer in window units, which may differ from pixels. With a window of
        // 800 x 600 and a picture of 1600 x 1200 both scales are 2, and the point 100, 50 becomes
        // 200, 1100. A window size of zero gives scale 1 instead of a division by zero.
        int winW = 1, winH = 1;
        SDL_GetWindowSize(AsWindow(window_), &winW, &winH);
        const float sx = winW > 0 ? static_cast<float>(width_) / static_cast<float>(winW) : 1.0f;
        const float sy = winH > 0 ? static_cast<float>(height_) / static_cast<float>(winH) : 1.0f;
        return Vector2{x * sx, static_cast<float>(height_) - y * sy};
    };
    // A window that moves or changes size under a still pointer gets no motion: the pointer's
    // place in the picture is read again at the end of the pump.
    bool placeChanged = events_.size() > 0;
    SDL_Event e;
    // Inside the switch, continue drops the SDL event and goes on to the next one, while break
    // leads to the push_back below.
    while (SDL_PollEvent(&e)) {
        WindowEvent out;
        switch (e.type) {
            case SDL_QUIT:
                out.type = WindowEvent::Type::Quit;
                // Also remembered in the window, so QuitRequested stays true until
                // ClearQuitRequest, even if nobody looks at the event.
                quit_ = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                out.type = e.type == SDL_KEYDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
                out.key = KeyFromScancode(e.key.keysym.scancode);
                out.repeat = e.key.repeat != 0;
                if (out.key == Key::None) continue;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) continue;  // touches come as touches
                out.type = WindowEvent::Type::PointerMove;
                out.position = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also makes mouse buttons out of touches; letting them through would report
                // one tap twice.
                if (e.button.which == SDL_TOUCH_MOUSEID) continue;
                out.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::PointerDown : WindowEvent::Type::PointerUp;
                out.button = ButtonIndex(e.button.button);
                out.position = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEWHEEL:
                out.type = WindowEvent::Type::Wheel;
                out.delta = {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                out.type = e.type == SDL_FINGERDOWN   ? WindowEvent::Type::TouchDown
                           : e.type == SDL_FINGERUP   ? WindowEvent::Type::TouchUp
                                                      : WindowEvent::Type::TouchMove;
                out.touchId = static_cast<int64_t>(e.tfinger.fingerId);
                // SDL gives touches as fractions of the window from its top-left corner, so they
                // scale by the picture's size without toScreen: y 0.25 in a picture 1080 high
                // becomes 810.
                out.position = {e.tfinger.x * static_cast<float>(width_),
                                static_cast<float>(height_) - e.tfinger.y * static_cast<float>(height_)};
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                if (!TranslateGamepad(&e, out)) continue;
                break;
            case SDL_WINDOWEVENT:
                // SDL sends this for every change of size, whether from the user or the program.
                // SDL_WINDOWEVENT_RESIZED follows it only for changes from outside, so handling
                // both would report those twice.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    UpdateSize();
                    out.type = WindowEvent::Type::Resized;
                    out.width = width_;
                    out.height = height_;
                    placeChanged = true;
                } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
                    // The move itself is not reported; it only causes the pointer to be read again
                    // below.
                    placeChanged = true;
                    continue;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    out.type = WindowEvent::Type::FocusLost;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    out.type = WindowEvent::Type::FocusGained;
                } else {
                    continue;
                }
                break;
            default:
                continue;
        }
        events_.push_back(out);
    }
    // In relative mode the pointer has no place to report, and without mouse focus it is not over
    // this window.
    if (placeChanged && !SDL_GetRelativeMouseMode() && SDL_GetMouseFocus() == AsWindow(window_)) {
        int gx = 0, gy = 0, wx = 0, wy = 0, winW = 0, winH = 0;
        // The pointer's place in the window is worked out from desktop coordinates, because SDL's
        // window-relative state still holds the last motion event's place.
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(AsWindow(window_), &wx, &wy);
        SDL_GetWindowSize(AsWindow(window_), &winW, &winH);
        const int x = gx - wx, y = gy - wy;
        // The window's right and bottom edges are exclusive: in a window 800 wide, x 799 is inside
        // and 800 is not.
        if (x >= 0 && y >= 0 && x < winW && y < winH) {
            WindowEvent moved;
            moved.type = WindowEvent::Type::PointerMove;
            moved.position = toScreen(static_cast<float>(x), static_cast<float>(y));
            events_.push_back(moved);
        }
    }
    return events_;
}

namespace {

// A button without a counterpart gives None, which makes TranslateGamepad refuse the event.
GamepadButton GamepadButtonOf(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DPadRight;
        default: return GamepadButton::None;
    }
}

}  // namespace

// Fills out from a controller event and returns whether to report it. On false, out may be partly
// filled and PumpEvents drops it. The pointer must name an SDL_Event, as the cast checks nothing.
bool Window::TranslateGamepad(const void* sdlEvent, WindowEvent& out) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device, which is a device index, good only for opening it. Later events
            // name the controller by its instance id, so gamepads_ is keyed by that id.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) {
                Log::Warning(std::string("[Window] Could not open a game controller: ") + SDL_GetError());
                return false;
            }
            const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            for (const auto& [known, open] : gamepads_) {
                if (known == id) {  // reported twice (present at start and added)
                    // SDL counts the opens of a controller, so this gives back only the second one
                    // and the known entry stays usable.
                    SDL_GameControllerClose(pad);
                    return false;
                }
            }
            gamepads_.emplace_back(id, pad);
            const char* name = SDL_GameControllerName(pad);
            Log::Info(std::string("[Window] Game controller connected: ") + (name ? name : "unnamed") + ".");
            out.type = WindowEvent::Type::GamepadAdded;
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = gamepads_.begin(); it != gamepads_.end(); ++it) {
                // Here which is the instance id, unlike in the added event. A controller that was
                // never opened is not found and its removal is not reported.
                if (it->first != e.cdevice.which) continue;
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                gamepads_.erase(it);
                Log::Info("[Window] Game controller disconnected.");
                out.type = WindowEvent::Type::GamepadRemoved;
                return true;
            }
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            out.type = e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEvent::Type::GamepadButtonDown
                                                          : WindowEvent::Type::GamepadButtonUp;
            out.gamepadButton = GamepadButtonOf(e.cbutton.button);
            return out.gamepadButton != GamepadButton::None;
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's axis values run from -32768 to 32767, so full right gives exactly 1. Triggers
            // start at 0 and therefore give 0 to 1.
            const float v = static_cast<float>(e.caxis.value) / 32767.0f;
            out.type = WindowEvent::Type::GamepadAxis;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: out.gamepadAxis = GamepadAxis::LeftX; out.value = v; break;
                // SDL counts a stick's y downwards; the sign is turned so that up is positive, as
                // in screen positions.
                case SDL_CONTROLLER_AXIS_LEFTY: out.gamepadAxis = GamepadAxis::LeftY; out.value = -v; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: out.gamepadAxis = GamepadAxis::RightX; out.value = v; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: out.gamepadAxis = GamepadAxis::RightY; out.value = -v; break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out.gamepadAxis = GamepadAxis::LeftTrigger; out.value = v; break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out.gamepadAxis = GamepadAxis::RightTrigger; out.value = v; break;
                default: return false;
            }
            // -32768 gives about -1.00003, or 1.00003 on a negated y axis, so both ends need the
            // limit.
            out.value = out.value < -1.0f ? -1.0f : out.value > 1.0f ? 1.0f : out.value;
            return true;
        }
        default: return false;
    }
}

// No window counts as not hidden. A headless window is created with the hidden flag, so it counts
// as hidden.
bool Window::hidden() const {
    if (!window_) return false;
    return (SDL_GetWindowFlags(AsWindow(window_)) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// Returns true as soon as an event is queued, and false when the time runs out or no window is
// open.
bool Window::WaitForEvents(int timeoutMs) {
    if (!window_) return false;
    // A null event leaves the event in the queue for PumpEvents.
    return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
}

// With vsync this may block until the display refreshes.
void Window::Present() {
    if (renderer_) SDL_RenderPresent(AsRenderer(renderer_));
}

// Brings SDL in line with fullscreen_ and mode_, so callers set those first. Full screen is left
// before maximizing or restoring, since those act on an ordinary window. A headless window keeps
// the request in its members only.
void Window::ApplyMode() {
    if (!window_ || options_.headless) return;
    SDL_Window* w = AsWindow(window_);
    if (fullscreen_ || mode_ == WindowMode::Fullscreen) {
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(w, 0);
        if (mode_ == WindowMode::Maximized)
            SDL_MaximizeWindow(w);
        else
            SDL_RestoreWindow(w);
    }
    UpdateSize();
}

// ---- display operations ----

bool Window::Fullscreen() { return Engine::Exists() && Current().fullscreen_; }

void Window::SetFullscreen(bool on) {
    if (!Engine::Exists()) return;
    Window& w = Current();
    w.fullscreen_ = on;
    w.ApplyMode();
}

WindowMode Window::Mode() { return Engine::Exists() ? Current().mode_ : WindowMode::Windowed; }

void Window::SetMode(WindowMode mode) {
    if (!Engine::Exists()) return;
    Window& w = Current();
    w.mode_ = mode;
    w.ApplyMode();
}

// A size that is not positive rejects the whole request, the full-screen flag included. Otherwise
// the size is recorded even without a display, so that WindowWidth and WindowHeight can report it.
void Window::SetResolution(int width, int height, bool fullscreen) {
    if (!Engine::Exists() || width <= 0 || height <= 0) return;
    Window& w = Current();
    w.fullscreen_ = fullscreen;
    w.askedWidth_ = width;
    w.askedHeight_ = height;
    if (w.window_ && !w.options_.headless) {
        SDL_Window* sw = AsWindow(w.window_);
        // The mode goes first, because in desktop full screen SDL keeps a new size only for when
        // the window leaves it; the picture stays at the desktop's size.
        SDL_SetWindowFullscreen(sw, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_SetWindowSize(sw, width, height);
        if (!fullscreen) SDL_SetWindowPosition(sw, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        w.UpdateSize();
    }
    // Without a display the picture keeps the run's size: the request is only recorded.
}

// The size last asked for through SetResolution, not the real one: opening a window sets it back
// to 0.
int Window::WindowWidth() { return Engine::Exists() ? Current().askedWidth_ : 0; }

int Window::WindowHeight() { return Engine::Exists() ? Current().askedHeight_ : 0; }

// Display 0 is taken as the main one. Headless runs get the fixed size, so their result does not
// depend on the machine.
int Window::MainDisplayWidth() {
    if (Engine::Exists() && Current().window_ && !Current().options_.headless) {
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(0, &m) == 0) return m.w;
    }
    return kOffscreenDisplayWidth;
}

int Window::MainDisplayHeight() {
    if (Engine::Exists() && Current().window_ && !Current().options_.headless) {
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(0, &m) == 0) return m.h;
    }
    return kOffscreenDisplayHeight;
}

// Only raises the flag; the window stays open until code that checks QuitRequested acts on it.
void Window::Quit() {
    if (Engine::Exists()) Current().quit_ = true;
}

bool Window::QuitRequested() { return Engine::Exists() && Current().quit_; }

void Window::ClearQuitRequest() {
    if (Engine::Exists()) Current().quit_ = false;
}

// The state is remembered in the window, so a repeated call does not reach SDL, and a headless
// window only records it.
void Window::SetCursorVisible(bool visible) {
    if (!Engine::Exists()) return;
    Window& w = Current();
    if (w.cursorVisible_ == visible) return;
    w.cursorVisible_ = visible;
    if (w.window_ && !w.options_.headless) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool Window::CursorVisible() { return !Engine::Exists() || Current().cursorVisible_; }

// Locking uses SDL's relative mode, which hides the pointer and reports movement only; confining
// just keeps the pointer inside the window. Locking includes the grab, so confined makes no
// difference to SDL while locked is true.
void Window::SetCursorLock(bool locked, bool confined) {
    if (!Engine::Exists()) return;
    Window& w = Current();
    if (w.cursorLocked_ == locked && w.cursorConfined_ == confined) return;
    w.cursorLocked_ = locked;
    w.cursorConfined_ = confined;
    if (!w.window_ || w.options_.headless) return;
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(AsWindow(w.window_), (locked || confined) ? SDL_TRUE : SDL_FALSE);
}

// Pixel data shorter than width * height * 4 bytes is refused, because SDL would read past its
// end. The product is taken in size_t so that large sizes do not overflow int.
void Window::SetIcon(const Texture& image) {
    if (!window_ || options_.headless || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return;
    // The surface borrows the pixels instead of copying them, so the image must stay unchanged
    // until the surface is freed. The const_cast only satisfies SDL's signature; RGBA32 means the
    // byte order R, G, B, A on every machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Warning(std::string("[Window] Could not make the window's icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(static_cast<SDL_Window*>(window_), s);  // SDL keeps its own copy
    SDL_FreeSurface(s);
}

// A null image brings back the default cursor. Id, revision and hotspot of the last request are
// kept, so calling this every frame costs little until one of them changes. Texture ids start at
// 1, which leaves 0 for "no image".
void Window::SetCursorImage(const Texture* image, Vector2 hotspot) {
    if (!Engine::Exists()) return;
    Window& w = Current();
    const uint64_t id = image ? image->id : 0;
    const uint64_t revision = image ? image->revision : 0;
    if (id == w.cursorImageId_ && revision == w.cursorRevision_ && hotspot == w.cursorHotspot_) return;
    w.cursorImageId_ = id;
    w.cursorRevision_ = revision;
    w.cursorHotspot_ = hotspot;
    if (!w.window_ || w.options_.headless) return;
    SDL_Cursor* next = nullptr;
    if (image && image->width > 0 && image->height > 0 &&
        image->rgba.size() >= static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image->rgba.data()), image->width,
                                                            image->height, 32, image->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            // SDL refuses a hotspot outside the picture, so it is limited to the last pixel: x 40
            // in a picture 32 wide becomes 31.
            const int hx = Clamp(static_cast<int>(hotspot.x), 0, image->width - 1);
            const int hy = Clamp(static_cast<int>(hotspot.y), 0, image->height - 1);
            next = SDL_CreateColorCursor(s, hx, hy);
            SDL_FreeSurface(s);
        }
        if (!next) Log::Warning(std::string("[Window] Could not make a cursor from the picture: ") + SDL_GetError());
    }
    // The new cursor, or the default if none was made, is set before the old one is freed, so that
    // the cursor in use is never the one released. The window then owns the new one until the next
    // change or Close.
    SDL_SetCursor(next ? next : SDL_GetDefaultCursor());
    if (w.cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(w.cursor_));
    w.cursor_ = next;
}

}  // namespace host
