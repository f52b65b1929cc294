#include "game/menus/StartScene.h"

#include "game/flow/SceneFader.h"
#include "game/checkpoints/CheckpointService.h"
#include "host/core/Log.h"
#include "host/render/Window.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(StartScene, 0) {
    HOST_FIELD(t, newGameButton);
    HOST_FIELD(t, continueButton);
    HOST_FIELD(t, quitButton);
    HOST_FIELD(t, sceneFade);
    HOST_FIELD(t, musicFade);
    t.Operation("RefreshContinueButton", &StartScene::RefreshContinueButton);
    t.Operation("OnClickNewGame", &StartScene::OnClickNewGame);
    t.Operation("OnClickContinue", &StartScene::OnClickContinue);
    t.Operation("OnClickQuit", &StartScene::OnClickQuit);
}

// 1. On creation and whenever enabled.
void StartScene::OnCreate() { RefreshContinueButton(); }

void StartScene::OnEnable() { RefreshContinueButton(); }

void StartScene::RefreshContinueButton() {
    // The first use of the service makes it.
    const bool hasSave = CheckpointService::Instance().HasSave();
    if (UiButton* b = continueButton.Get()) b->interactable = hasSave;
}

void StartScene::OnClickNewGame() {
    // 2. A fresh start: the save goes, continue is off at once, the first level loads.
    CheckpointService::Instance().ClearSave();
    if (UiButton* b = continueButton.Get()) b->interactable = false;
    SceneFader::Go(kNewGameScene, nullptr);
}

void StartScene::OnClickContinue() {
    // 3. Only with a save; the service does the rest.
    if (!CheckpointService::Instance().HasSave()) {
        Log::Info("[Menu] 无存档，无法继续。");
        return;
    }
    if (!CheckpointService::Instance().ContinueFromDisk(sceneFade, musicFade)) Log::Warning("[Menu] 加载存档失败。");
}

// 4.
void StartScene::OnClickQuit() { Window::Quit(); }

}  // namespace game
