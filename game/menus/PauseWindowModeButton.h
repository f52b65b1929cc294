// A button on the pause panel that switches the desktop window between full screen and a 16:9
// window (game/settings/WindowMode.h) and remembers the choice under "TQ_WindowMode_IsFullscreen"
// (1 full screen, 0 windowed). The stored choice is applied when the program starts (unless the
// command line chose the window's mode or size) and when the player uses the button; a button that
// is created only shows the mode the window is in, so the window keeps its size and mode when the
// pause panel first appears. With nothing stored nothing is stored until the button is used.
#pragma once

#include <string>

#include "game/settings/WindowMode.h"
#include "host/core/Component.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiText.h"

namespace game {

class PauseWindowModeButton : public host::Component {
    HOST_COMPONENT(PauseWindowModeButton, host::Component)

    static constexpr const char* PREF_KEY = window_mode::kPrefKey;

    host::Ref<host::UiText> label;
    std::string fullscreenText = "Display: Fullscreen";
    std::string windowedText = "Display: Windowed (16:9)";
    float windowHeightRatio = window_mode::kDefaultHeightRatio;  // in [0.3, 0.9]
    host::Ref<host::SceneObject> hoverLightFullscreen;
    host::Ref<host::SceneObject> hoverLightWindowed;
    host::Ref<host::UiButton> relatedButton;

    bool isFullscreen() const { return _isFullscreen; }

    void ToggleWindowMode();
    void ApplyMode(bool fullscreen);
    void UpdateLabel();
    void RefreshHoverLight();

    void OnCreate() override;
    void OnFrame() override;
    void OnPointerEnter(const host::PointerEvent&) override;
    void OnPointerExit(const host::PointerEvent&) override;

private:
    void HoverLightsOff();

    bool _isFullscreen = true;
    bool _isPointerOver = false;
};

}  // namespace game
