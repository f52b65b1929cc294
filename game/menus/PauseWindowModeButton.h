// A button on the pause panel that switches the desktop window between full screen and a 16:9
// window and remembers the choice under "TQ_WindowMode_IsFullscreen" (1 full screen, 0
// windowed). The stored choice is applied when the program starts (unless the command line chose
// the window's mode or size) and when the player uses the button; a button that is created only
// shows the mode the window is in, so the window keeps its size and mode when the pause panel
// first appears. With nothing stored nothing is stored until the button is used.
//
// The windowed size: h = round(clamp(windowHeightRatio, 0.3, 0.9) × the main display's height),
// w = round(h × 16 / 9), halves going to the even neighbour.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiText.h"

namespace game {

class PauseWindowModeButton : public host::Component {
    HOST_COMPONENT(PauseWindowModeButton, host::Component)

    static constexpr const char* PREF_KEY = "TQ_WindowMode_IsFullscreen";

    host::Ref<host::UiText> label;
    std::string fullscreenText = "Display: Fullscreen";
    std::string windowedText = "Display: Windowed (16:9)";
    float windowHeightRatio = 0.7f;  // in [0.3, 0.9]
    host::Ref<host::SceneObject> hoverLightFullscreen;
    host::Ref<host::SceneObject> hoverLightWindowed;
    host::Ref<host::UiButton> relatedButton;

    bool isFullscreen() const { return _isFullscreen; }

    void ToggleWindowMode();
    void ApplyMode(bool fullscreen);
    void UpdateLabel();
    void RefreshHoverLight();

    // The windowed size for a display of `displayHeight` pixels.
    struct Size {
        int width = 0;
        int height = 0;
    };
    static Size WindowedSize(float heightRatio, int displayHeight);
    // Full screen (a maximised window with the full-screen flag) or the 16:9 window.
    static void ApplyWindowMode(bool fullscreen, float heightRatio);
    // The choice stored by an earlier run, applied at start (a start-up hook) unless the run
    // chose the window's mode or size itself.
    static void ApplyStoredMode();

    void OnCreate() override;
    void OnFrame() override;
    void OnPointerEnter(const host::PointerEvent&) override;
    void OnPointerExit(const host::PointerEvent&) override;

private:
    static bool WindowIsFullscreen();
    void HoverLightsOff();

    bool _isFullscreen = true;
    bool _isPointerOver = false;
};

}  // namespace game
