// The desktop window's mode: full screen (a maximised window with the full-screen flag) or a 16:9
// window. The pause panel's window button and the settings panel's full-screen toggle both set
// it through here. The choice the window button stored in an earlier run ("TQ_WindowMode_IsFullscreen":
// 1 full screen, 0 windowed) is applied when the program starts, unless the command line chose the
// window's mode or size.
//
// The windowed size: h = round(clamp(heightRatio, 0.3, 0.9) × the main display's height),
// w = round(h × 16 / 9), halves going to the even neighbour.
#pragma once

namespace game::window_mode {

inline constexpr const char* kPrefKey = "TQ_WindowMode_IsFullscreen";
// The window's height as a share of the display's, for a window opened at start or by a setting.
inline constexpr float kDefaultHeightRatio = 0.7f;

struct Size {
    int width = 0;
    int height = 0;
};
// The windowed size for a display of `displayHeight` pixels.
Size WindowedSize(float heightRatio, int displayHeight);
// Full screen, or the 16:9 window of heightRatio.
void Apply(bool fullscreen, float heightRatio);
// The choice stored by an earlier run, applied unless the run chose the window's mode or size.
void ApplyStored();
// Full screen, or a window that is not a plain window (maximised).
bool IsFullscreen();

}  // namespace game::window_mode
