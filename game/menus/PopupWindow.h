// Sits on an authored popup; its buttons close it, or close it and go on to `nextSceneName`
// through the scene fader after the music has faded out. An empty `nextSceneName` means the
// scene after the active one in the build list (after the last one, the first: the start menu).
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/Routine.h"

namespace game {

class PopupWindow : public host::Component {
    HOST_COMPONENT(PopupWindow, host::Component)

    std::string nextSceneName = "Level3";
    float bgmFadeSeconds = 0.8f;  // at least 0.05

    void CloseWindow();
    void CloseWindowAndToNextScene();
    host::Routine CoCloseAndGo();

    // The scene after the active one in the build list, the first after the last; empty when
    // the active scene is not in the list.
    static std::string NextSceneOfBuildList();

private:
    bool busy = false;
};

}  // namespace game
