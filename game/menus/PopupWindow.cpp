/*
 * Closes a popup, alone or as the first part of a scene change. The second way runs as a coroutine
 * on the popup itself, so the popup has to live until the music is out; only then is it destroyed
 * and the scene fader called.
 */
#include "game/menus/PopupWindow.h"

#include <algorithm>

#include "game/audio/BGMManager.h"
#include "game/flow/SceneFader.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/data/Project.h"

namespace game {

using namespace host;

namespace {
constexpr float kShortestFade = 0.05f;
}

HOST_REGISTER_COMPONENT(PopupWindow, 0) {
    HOST_FIELD(t, nextSceneName);
    HOST_FIELD(t, bgmFadeSeconds);
    HOST_FIELD(t, busy);
    t.Operation("CloseWindow", &PopupWindow::CloseWindow);
    t.Operation("CloseWindowAndToNextScene", &PopupWindow::CloseWindowAndToNextScene);
}

std::string PopupWindow::NextSceneOfBuildList() {
    const std::vector<std::string>& list = Project::BuildList();
    const Scene& active = Engine::Current().ActiveScene();
    auto it = std::find(list.begin(), list.end(), active.name());
    if (it == list.end()) return {};
    // After the last scene the list starts again, at the start menu.
    return it + 1 == list.end() ? list.front() : *(it + 1);
}

void PopupWindow::CloseWindow() {
    // 1. The popup goes.
    Destroy(&object());
}

void PopupWindow::CloseWindowAndToNextScene() {
    // 2. One scene change only.
    if (busy) return;
    // Not reset in this file: the popup is destroyed at the end of the routine, so a second click
    // during the music fade does nothing.
    busy = true;
    StartRoutine(CoCloseAndGo());
}

Routine PopupWindow::CoCloseAndGo() {
    // 3. The music out first, then the popup goes and the fader takes over.
    if (BGMManager* music = BGMManager::Instance()) {
        RoutineHandle fade = music->FadeOut(std::max(bgmFadeSeconds, kShortestFade));
        while (fade.IsRunning()) co_await NextFrame();
        // Looked up again, because the manager may have gone while the fade ran.
        if (BGMManager* still = BGMManager::Instance()) still->SetCurtainScale(0.0f);
        co_await NextFrame();
    }
    // Worked out into a local before the popup is destroyed. An empty result still closes the
    // popup, with a warning and no scene change.
    std::string next = nextSceneName.empty() ? NextSceneOfBuildList() : nextSceneName;
    if (next.empty())
        Log::Warning("[PopupWindow] " + Log::Quote(object().name()) + " names no next scene and the active scene " +
                     Log::Quote(Engine::Current().ActiveScene().name()) + " is not in the build list.");
    Destroy(&object());
    if (!next.empty()) SceneFader::Go(next);
}

}  // namespace game
