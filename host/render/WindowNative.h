// The window as the display system itself has it, where SDL does not say: on an X display, the
// real size of the window and a way to give it one. SDL keeps its own idea of a window's size,
// and without a window manager nothing makes a full-screen request real: SDL then draws and maps
// the pointer for the display's size while the window stays as it was. Kept apart from
// Window.cpp because the X headers define names (None, Status, Bool) that clash with the host's.
#pragma once

namespace host::detail {

// The window's size on the display; false where it cannot be asked (not X, or no X support
// built in).
bool NativeWindowSize(void* sdlWindow, int& width, int& height);
// Moves the window to (x, y) on the display and gives it that size; false where it cannot.
bool NativeMoveResize(void* sdlWindow, int x, int y, int width, int height);

}  // namespace host::detail
