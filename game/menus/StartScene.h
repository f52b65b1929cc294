// The start menu's three buttons: new game (deletes the save and goes to "Level1"), continue
// (interactable exactly while a save exists; continues through the checkpoint service) and quit.
// The buttons call the operations through their scene-bound click events.
#pragma once

#include "host/core/Component.h"
#include "host/ui/UiButton.h"

namespace game {

class StartScene : public host::Component {
    HOST_COMPONENT(StartScene, host::Component)

    static constexpr const char* kNewGameScene = "Level1";

    host::Ref<host::UiButton> newGameButton;
    host::Ref<host::UiButton> continueButton;
    host::Ref<host::UiButton> quitButton;
    float sceneFade = 0.5f;
    float musicFade = 0.5f;

    void RefreshContinueButton();
    void OnClickNewGame();
    void OnClickContinue();
    void OnClickQuit();

    void OnCreate() override;
    void OnEnable() override;
};

}  // namespace game
