// The screen the game draws to: its size in pixels (the window's drawable size, or the
// headless frame size).
#pragma once

namespace host {

class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);
};

}  // namespace host
