// Scene changes: darken the screen with a full-screen overlay, load the next scene, optionally
// start that scene's music, and clear the overlay again; the music follows the overlay through
// the music manager's curtain. Every scene change of the game goes through the static `Go`
// forms.
//
// There is one persistent fader: placed in a scene (the first one created wins; a later one
// removes itself) or made on demand by the first `Go` as "SceneFader (Auto)", which starts clear.
//
// A transition, step by step (unscaled time throughout, so it completes while the game is
// paused):
//   1. darken over `fadeOutSeconds`, the music falling as (1 - alpha)^bgmFollowExponentOnFadeOut;
//   2. load the scene and wait until it is done; 3. wait for the end of that frame;
//   4. fully dark, curtain 0; start the pending next clip and wait for its fade-in;
//   5. clear over `fadeInSeconds`, the music rising as (1 - alpha)^bgmFollowExponentOnFadeIn;
//   6. fade every canvas group in (not waited for).
// A transition started while another runs takes over: its first fade stops the running fade
// and the older transition ends there, so only the newest one loads its scene.
//
// While the overlay shows (alpha above 0.001) and `blockInput` is on, the overlay takes every
// pointer that reaches the UI: buttons, the joystick and other UI below it get nothing until it
// clears, so a player cannot press a menu button twice or press one in a scene being left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/audio/AudioClip.h"
#include "host/core/Component.h"
#include "host/core/Curve.h"
#include "host/core/Math.h"
#include "host/core/Routine.h"
#include "host/data/SceneLoader.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiImage.h"

namespace game {

class SceneFader : public host::Component {
    HOST_COMPONENT(SceneFader, host::Component)

    // The persistent fader, or null.
    static SceneFader* Instance();

    // ---- scene changes (each makes sure a fader exists, then starts the transition) ----
    // Alone, replacing the loaded scenes; `nextBGM` becomes the clip started after the load
    // (none clears it).
    static void Go(const std::string& sceneName, std::shared_ptr<host::AudioClip> nextBGM = nullptr);
    static void Go(int buildIndex, std::shared_ptr<host::AudioClip> nextBGM = nullptr);
    // With a load mode; the pending clip is left as it is.
    static void Go(const std::string& sceneName, host::LoadMode mode);
    static void Go(int buildIndex, host::LoadMode mode);
    // With a load mode and the next clip.
    static void Go(const std::string& sceneName, host::LoadMode mode, std::shared_ptr<host::AudioClip> nextBGM);
    static void Go(int buildIndex, host::LoadMode mode, std::shared_ptr<host::AudioClip> nextBGM);

    // Makes "SceneFader (Auto)" when there is no fader; it starts clear with the curtain up.
    static SceneFader* Ensure();
    // The clip started after the next load, or null.
    static const std::shared_ptr<host::AudioClip>& PendingNextBGM();

    host::Color color{0.0f, 0.0f, 0.0f, 1.0f};
    float fadeOutSeconds = 1.0f;
    float fadeInSeconds = 1.0f;
    host::Curve ease = host::Curve::EaseInOut();
    bool blockInput = true;
    bool fadeInOnStart = true;
    bool fadeInUIOnSceneLoaded = true;
    float uiFadeInSeconds = 1.0f;
    bool syncBGM = true;
    float bgmFadeInSeconds = 1.0f;
    float bgmFollowExponentOnFadeOut = 1.8f;
    float bgmFollowExponentOnFadeIn = 1.0f;

    // Stops the running fade and fades the overlay from its alpha to `target`.
    host::Routine FadeTo(float target, float seconds, bool forceUnscaled);
    // Overlay alpha (clamped), and the overlay's pointer switches.
    void SetAlpha(float a);
    // Clear at once, the curtain up.
    void ForceClear();
    static float UnscaledDt();

    float alpha() const;
    bool fading() const { return _fadeRoutine.IsRunning(); }
    host::CanvasGroup* group() const { return _group.Get(); }
    host::UiImage* image() const { return _img.Get(); }

    void OnCreate() override;
    void OnEnable() override;

private:
    void BuildOverlay();
    void UpdateCurtain(float a, float from, float target);
    void StartTransition(host::Routine transition);
    host::Routine FadeToImpl(float target, float seconds, bool forceUnscaled);
    host::Routine CoGoByName(std::string name, host::LoadMode mode);
    host::Routine CoGoByIndex(int index, host::LoadMode mode);
    host::Routine CoGo(std::string name, bool byIndex, int index, host::LoadMode mode);
    host::Routine CoFadeInUI(float seconds);

    host::Ref<host::CanvasGroup> _group;
    host::Ref<host::UiImage> _img;
    host::RoutineHandle _fadeRoutine;
    uint64_t _transition = 0;  // the newest transition; older ones end at their next step
    // The fade-in on start, decided in the creation step, starts as the fader goes live.
    bool _startFadePending = false;
};

}  // namespace game
