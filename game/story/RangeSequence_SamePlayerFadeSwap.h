// A scripted scene played on the player character itself. When the player enters the trigger
// volume the player is frozen for good (the hard lock), the character turns to a first pose, a
// row of objects slides one by one to a target point and vanishes, the character fades down to
// a faint floor opacity, switches to a second pose (with a sound) and fades back up. At the end
// the next story step, the inline hint sequence, is switched on.
//
// The hard lock is one for the whole process: one player is locked at a time, one enforcement
// routine zeroes its velocities for every instance, and the lock stays until the active scene
// changes. Fades run on game time: linear for the sliding objects, by `fadeCurve` for the player.
//
// The run, step by step (Run):
//   1. started; the lock again; `extraDestroyOnE` destroyed; the first pose;
//   2. each moving object slides to the target (smootherstep) and fades out, then is destroyed;
//   3. the player fades to the floor, takes the second pose at the switch level, fades back;
//   4. the next sequence is activated and enabled.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/story/PinholeInlineSequence.h"
#include "host/anim/Animator.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Curve.h"
#include "host/core/Event.h"
#include "host/core/SceneObject.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiImage.h"

namespace game {

class PlayerController;

class RangeSequence_SamePlayerFadeSwap : public host::Component {
    HOST_COMPONENT(RangeSequence_SamePlayerFadeSwap, host::Component)

    static constexpr int kPriority = -1100;

    std::string playerTag = "Player";
    std::vector<host::Ref<host::SceneObject>> rangeObjects;
    host::Ref<host::SceneObject> playerRoot;
    host::Ref<host::Animator> playerAnimator;
    std::string anim_FinStand1 = "Fin-stand1";
    std::string anim_FinStand2 = "Fin-stand2dd";
    std::vector<host::Ref<host::Component>> moveScriptsToDisable;
    float fadeOutDuration = 0.6f;
    float fadeInDuration = 0.6f;
    host::Ref<host::SceneObject> extraDestroyOnE;
    std::vector<host::Ref<host::Transform>> movingObjects;
    host::Ref<host::Transform> targetPoint;
    bool useLocalMove = false;
    float moveDurationPerObj = 0.8f;
    float fadeDurationPerObj = 0.4f;
    bool useDirectTargetPosition = false;
    host::Vector3 directTargetPosition{0.0f, 0.0f, 0.0f};
    bool forceMaterialTransparentIfNeeded = true;
    float switchAtAlpha = 0.15f;
    float anim2CrossFade = 0.15f;
    host::Curve fadeCurve;
    float minAlphaFloor = 0.2f;
    float floorHold = 0.0f;
    host::Ref<PinholeInlineSequence> nextSequence;  // none: the first in the scene
    bool startNextOnComplete = true;
    host::Ref<PlayerController> playerRef;
    host::Ref<host::AudioSource> switchSFXSource;
    std::shared_ptr<host::AudioClip> switchSFX;
    float switchSFXVolume = 1.0f;
    float switchSFXDelay = 0.0f;
    std::vector<host::Ref<host::UiButton>> buttonsToDisableInThisScene;
    std::vector<host::Ref<host::UiImage>> imagesToDisableInThisScene;
    bool started = false;
    int insideCount = 0;

    // ---- the process-wide hard lock (cleared whenever the active scene changes) ----
    static bool s_GlobalHardLockActive;
    static host::Ref<PlayerController> s_Player;
    static host::RoutineHandle s_EnforceLoop;
    static bool s_PlayerComponentsDisabled;
    // A fresh process for tests.
    static void ResetStatics();

    // Starts the sequence: the lock, the listed buttons and images off, then Run.
    void End();
    void ForceHardLockNowAndBindPlayer();
    void ApplyOneTimeHardLock();
    // Zeroes the locked player's body velocities.
    static void EnforceHardLockNow();
    void SetRangeObjectsActive(bool on);
    host::Vector3 ResolveTargetPosition() const;

    host::Routine Run();
    // Materials, sprites and canvas groups under obj, linear on game time; then destroyed a frame later.
    host::Routine FadeObject(host::Ref<host::SceneObject> obj, float from, float to, float duration, bool destroyAtEnd);
    host::Routine FadeOutSwitchToAnim2ThenFadeIn();
    host::Routine PlaySwitchSFXDelayed(float delay);

    PlayerController* playerInRange() const { return _playerInRange.Get(); }

    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

private:
    static host::Routine EnforceLoop();
    PlayerController* FindPlayer() const;
    void PlaySwitchSound();

    host::Ref<PlayerController> _playerInRange;
    host::ListenerId _sceneChange = 0;
};

}  // namespace game
