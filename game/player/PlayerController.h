// The player character: reads the on-screen input panel, walks, jumps, rides floating wood,
// drives its animator and layered movement sound, holds the player state and runs the ability
// steps of that state (aim and throw paper airplanes, place springs, move the scissor blade).
// The settings, the aim, throw and spring steps it shares with the keyboard-and-mouse variant
// are in PlayerControllerCore.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/player/PlayerControllerCore.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Layers.h"
#include "host/physics/PhysicsTypes.h"

namespace host {
class UiButton;
}  // namespace host

namespace game {

class MobileInputUI;

class PlayerController : public PlayerControllerCore {
    HOST_COMPONENT(PlayerController, PlayerControllerCore)

    PlayerController();

    // ---- scissors ----
    host::Ref<host::SceneObject> scissorBlade;

    // ---- moving wood ----
    float microBackPerSec = 0.0015f;
    float maxRelativeVX = 0.002f;

    // ---- sounds ----
    std::shared_ptr<host::AudioClip> throwAudio;
    std::shared_ptr<host::AudioClip> springBounceAudio;
    std::shared_ptr<host::AudioClip> uiSwitchAudio;
    float moveLoopPitch = 1.0f;
    float moveLoopPitchLerp = 10.0f;
    float throwGain = 1.0f;
    float springGain = 1.0f;
    float uiGain = 1.0f;
    float sfxMaxGain = 6.0f;
    std::shared_ptr<host::AudioClip> moveLoopClip;
    float moveLoopGain = 1.0f;
    float moveLoopFadeIn = 0.05f;
    float moveLoopFadeOut = 0.1f;
    float inputDeadzone = 0.12f;
    int moveLoopMaxLayers = 6;

    // ---- moving platform ----
    float platformVelSmooth = 0.5f;
    float stickSnap = 0.03f;

    // ---- spring on water ----
    host::LayerMask waterLayer;
    std::string waterTag = "Water";
    float springWaterCheckRadius = 0.18f;
    float springFadeSeconds = 0.6f;
    bool springDisablePhysicsOnHit = true;

    // ---- operations ----
    void SetPlayerState(PlayerState s);
    PlayerState GetPlayerState() const { return playerState; }
    // Raised by SetPlayerState when the state changes, in the same call, with the player and its
    // new state (the cursor's look follows it: game/cursor/Mouse2.cpp).
    static host::Event<PlayerController&, PlayerState>& StateChanged();
    void LockMovement(bool on);
    void LockJump(bool on);
    void Jump();
    using PlayerControllerCore::HideAimLine;
    // Makes the aim line when the scene gives none.
    void EnsureAimLine();
    void PlaySfxStacked(const std::shared_ptr<host::AudioClip>& clip, float gain);
    // The hook for a cut sound; it plays nothing.
    void PlayScissorCutSfx(const std::shared_ptr<host::AudioClip>& clipOverride);
    bool CheckSpringHitWater(host::SceneObject* spring);

    // ---- lifecycle ----
    void OnCreate() override;
    void OnBeforeFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void PlayAbilitySound(AbilitySound sound) override;
    void RideStarted(host::Transform& wood) override;
    void RideEnded() override;

private:
    void FindBody();
    void UpdateMoveLoop();
    void FadeOutAndStopMoveLoop();
    void StopAllMoveLoopImmediate();
    void EnsureMoveLoopChannels(int count);
    void HandlePaperAirplane();
    void HandleScissor();
    void AimAt(host::Vector2 screenPos);

    host::Routine FadeAndDestroySpring(host::Ref<host::SceneObject> spring);

    host::ListenerId jumpListener_ = 0;
    host::Ref<host::UiButton> jumpButton_;

    // ---- run-time state (registered, so scene files, the reset volume and the state dump reach it;
    //      the state shared with the other controller is in PlayerControllerCore) ----
    bool movementLocked = false;  // LockMovement
    bool jumpLocked = false;      // LockJump
    bool springFading = false;
    host::Ref<host::AudioSource> aud;
    host::Ref<MobileInputUI> mobileInputUI;
    std::vector<host::Ref<host::AudioSource>> moveLoopSources;
    host::Vector3 _woodPrevPos;
    host::Vector3 _woodVel;
};

}  // namespace game
