// The settings panel: music and effects volume, full screen, reduced motion, pause when the
// window loses focus, and the controls (a key and a gamepad button per action), each change
// applied and remembered at once (GameSettings, Controls). The panel builds its own rows when
// created, under a child "SettingsRoot" that stays hidden until `Open`; `openButton` (a button of
// the menu it belongs to) opens it, its "Back" button closes it.
//
// Rebinding: a click on a key or gamepad cell waits for the next key (for a key cell) or gamepad
// button (for a gamepad cell) and binds it; a control another action had moves to that action's
// old place. Escape, or a second click on the cell, cancels the wait ("Reset controls" gives
// Escape back to the pause action). The pause menu ignores its key while a cell waits.
#pragma once

#include <string>
#include <vector>

#include "game/settings/Controls.h"
#include "host/core/Component.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiText.h"

namespace host {
class Sprite;
class UiRect;
}  // namespace host

namespace game {

class SettingsPanel : public host::Component {
    HOST_COMPONENT(SettingsPanel, host::Component)

    host::Ref<host::UiButton> openButton;
    std::shared_ptr<host::Sprite> cardSprite;
    std::shared_ptr<host::Sprite> buttonSprite;
    host::Color textColor{0.25f, 0.2f, 0.3f, 1.0f};
    int volumeStep = 10;

    // Whether a panel is waiting for a key or button to bind, or bound one in this frame: the
    // game's controls and the pause menu's key then do nothing, so the key pressed to bind
    // does not also act.
    static bool AnyCapturing();

    void Open();
    void Close();
    bool isOpen() const;

    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    // Scales the card down so that it fits inside the picture with a small margin.
    void FitToScreen();

private:
    struct Cell {
        ControlAction action;
        bool pad;
        host::Ref<host::UiText> label;
    };
    host::SceneObject* MakeRect(host::SceneObject* parent, const std::string& name, host::Vector2 at, host::Vector2 size);
    host::UiText* MakeText(host::SceneObject* parent, const std::string& text, host::Vector2 at, host::Vector2 size,
                           int fontSize, host::TextAnchor alignment);
    host::UiText* MakeButton(host::SceneObject* parent, const std::string& name, host::Vector2 at, host::Vector2 size,
                             const std::string& text, std::function<void()> onClick);
    void Build();
    void Refresh();
    void StartCapture(size_t cell);
    void EndCapture();

    host::Ref<host::SceneObject> root_;
    host::Ref<host::SceneObject> content_;  // the card and its controls, scaled to fit the picture
    static constexpr host::Vector2 kContentSize{1500.0f, 1000.0f};
    host::Ref<host::UiText> musicLabel_, effectsLabel_, fullscreenLabel_, motionLabel_, focusLabel_;
    std::vector<Cell> cells_;
    int capturing_ = -1;           // the cell waiting for a control, or -1
    uint64_t captureFrame_ = 0;    // the frame the wait began (its own click is not taken)
    host::Ref<host::UiButton> listenedButton_;
    host::ListenerId openListener_ = 0;
};

}  // namespace game
