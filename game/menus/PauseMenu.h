// The in-game pause panel. The toggle key (Escape) opens and closes it with a short fade on
// unscaled time and freezes the game while it is open. Its buttons resume, restart the active
// scene, go to the main menu, or go back to the last checkpoint.
//
// Restart and main menu do not use the scene fader: they go through the menu's own transition
// runner, a persistent object that fades the music out, covers the screen with a black overlay
// of its own, loads the scene and fades back in. The checkpoint button goes through the
// checkpoint service. The key, the buttons and the routines exclude one another through
// `isFading` and `isTransitioning`.
//
// Before a scene change started here, `s_SuppressAutoOpenOnce` is set: the next pause menu that
// is created or enabled closes itself hard and clears it, so a new scene never starts paused.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/Key.h"
#include "host/core/Routine.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiButton.h"

namespace game {

class PauseMenuTransitionRunner;

class PauseMenu : public host::Component {
    HOST_COMPONENT(PauseMenu, host::Component)

    using TransitionRunner = PauseMenuTransitionRunner;

    // Set before a scene change started from the menu; cleared by the next menu that closes
    // itself because of it.
    static bool& s_SuppressAutoOpenOnce();

    host::Ref<host::SceneObject> menuRoot;
    host::Ref<host::CanvasGroup> panelGroup;
    host::Ref<host::UiButton> resumeButton;
    host::Ref<host::UiButton> restartButton;
    host::Ref<host::UiButton> mainMenuButton;
    host::Ref<host::UiButton> loadCheckpointButton;
    float menuFade = 0.35f;   // at least 0.05
    float sceneFade = 0.6f;   // at least 0.05
    float musicFade = 0.6f;   // at least 0.05
    host::Key toggleKey = host::Key::Escape;
    bool freezeTimeOnPause = true;
    bool startOpen = false;
    std::string mainMenuSceneName = "Level0";

    // Opens the panel, or closes it when open, as the toggle key does (the on-screen pause
    // button, for touch); nothing during a fade or a scene change.
    void Toggle();
    void OnClickResume();
    void OnClickRestart();
    void OnClickMainMenu();
    void OnClickLoadCheckpoint();
    // Closed at once: invisible, no input, time running, no fade.
    void HardCloseNow();
    void StartTransition(const std::string& sceneName);
    // Makes "EventSystem_Auto" when no UI event system exists.
    static void EnsureEventSystem();

    host::Routine FadeInMenu();
    host::Routine FadeOutMenu(bool resumeGame);
    host::Routine CoLoadCheckpoint();

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    friend class PauseMenuTransitionRunner;  // gives a menu back its panel when a load is refused
    bool _ready = false;  // set up on creation; a menu without its root or group stays off

    bool isOpen = false;
    bool isFading = false;
    bool isTransitioning = false;
};

// The restart and main-menu transition: lives on its own persistent object "TransitionRunner"
// from `Begin` to the end of `Run`, across the scene load. When the scene cannot be loaded (the
// loader says why), the picture and the sound come back on the scene that stays, and its pause
// menu works again.
class PauseMenuTransitionRunner : public host::Component {
    HOST_COMPONENT(PauseMenuTransitionRunner, host::Component)

    static void Begin(const std::string& sceneName, float sceneFade, float musicFade);
    // The black overlay "Fader_DDOL" (persistent, sort order 32767, alpha 0); its canvas group.
    static host::CanvasGroup* CreateFader();

    host::Routine Run(std::string sceneName, float sceneFade, float musicFade, host::Ref<host::SceneObject> host);
    static host::Routine FadeCanvasGroup(host::Ref<host::CanvasGroup> group, float a0, float a1, float dur);
    static host::Routine FadeListenerVolume(float from, float to, float dur);
};

}  // namespace game
