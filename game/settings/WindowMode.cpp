#include "game/settings/WindowMode.h"

#include <cmath>

#include "game/settings/StartupOrder.h"
#include "host/core/Engine.h"
#include "host/core/Math.h"
#include "host/data/Prefs.h"
#include "host/data/SceneLoader.h"
#include "host/render/Window.h"

namespace game::window_mode {

using namespace host;

namespace {

constexpr float kMinRatio = 0.3f;
constexpr float kMaxRatio = 0.9f;

// The nearest integer, a value exactly halfway going to the even one.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// The window mode chosen in an earlier run, applied before the first scene loads, unless the
// run chose the window's mode or size itself (--fullscreen, --width, --height, a replay's size):
// the command line wins for the whole run.
HOST_STARTUP_HOOK(WindowModeRestore, startup_order::kWindowMode) { ApplyStored(); }

Size WindowedSize(float heightRatio, int displayHeight) {
    const double ratio = Clamp(heightRatio, kMinRatio, kMaxRatio);
    Size s;
    s.height = RoundHalfEven(ratio * displayHeight);
    s.width = RoundHalfEven(static_cast<double>(s.height) * 16.0 / 9.0);
    return s;
}

void Apply(bool fullscreen, float heightRatio) {
    if (fullscreen) {
        Window::SetMode(WindowMode::Maximized);
        Window::SetFullscreen(true);
        return;
    }
    Window::SetMode(WindowMode::Windowed);
    Window::SetFullscreen(false);
    Size s = WindowedSize(heightRatio, Window::MainDisplayHeight());
    Window::SetResolution(s.width, s.height, false);
}

void ApplyStored() {
    Prefs& prefs = Prefs::Shared();
    if (!prefs.HasKey(kPrefKey)) return;
    Window* window = Engine::Exists() ? Engine::Current().FindService<Window>() : nullptr;
    if (window && window->modeChosenAtOpen()) return;
    Apply(prefs.GetInt(kPrefKey, 1) == 1, kDefaultHeightRatio);
}

bool IsFullscreen() { return Window::Fullscreen() || Window::Mode() != WindowMode::Windowed; }

}  // namespace game::window_mode
