/*
 * Reaches through SDL to the X window behind it, to read its real size or to move, resize and
 * raise it. Both operations fetch the X handles first and return false, leaving the caller's
 * outputs alone, when SDL runs on another driver. Without X support built in they always return
 * false.
 */
#include "host/render/WindowNative.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace host::detail {

#if defined(PAPERSTITCH_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

bool X11Handles(void* sdlWindow, Display*& display, ::Window& window) {
    if (!sdlWindow) return false;
    SDL_SysWMinfo info;
    // SDL checks the version in this struct before filling it, so it must be set ahead of the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    window = info.info.x11.window;
    return display != nullptr && window != 0;
}

}  // namespace

bool NativeWindowSize(void* sdlWindow, int& width, int& height) {
    Display* display = nullptr;
    ::Window window = 0;
    if (!X11Handles(sdlWindow, display, window)) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

bool NativeMoveResize(void* sdlWindow, int x, int y, int width, int height) {
    Display* display = nullptr;
    ::Window window = 0;
    if (!X11Handles(sdlWindow, display, window)) return false;
    XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XRaiseWindow(display, window);
    // Xlib queues requests; flushing sends them now instead of with some later call.
    XFlush(display);
    return true;
}

#else

bool NativeWindowSize(void*, int&, int&) { return false; }
bool NativeMoveResize(void*, int, int, int, int) { return false; }

#endif

}  // namespace host::detail
