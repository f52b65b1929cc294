// The player character: reads the on-screen input panel, walks, jumps, rides floating wood,
// drives its animator and layered movement sound, holds the player state and runs the ability
// steps of that state (aim and throw paper airplanes, place springs, move the scissor blade).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Layers.h"
#include "host/data/Template.h"
#include "host/physics/PhysicsTypes.h"
#include "host/render/LineRenderer.h"
#include "host/render/Material.h"

namespace host {
class Animator;
class UiButton;
class RigidBody;
}  // namespace host

namespace game {

enum class PlayerState : int32_t { Normal = 0, PaperAirplane = 1, Spring = 2, Scissor = 3, Thread = 4 };

class MobileInputUI;

class PlayerController : public host::Component {
    HOST_COMPONENT(PlayerController, host::Component)

    // ---- player attributes ----
    float moveSpeed = 3.0f;
    float jumpForce = 4.0f;
    float springMultiplier = 1.5f;
    host::Ref<host::Transform> groundCheckTransform;
    float groundCheckRadius = 0.1f;
    host::LayerMask groundLayer;

    // ---- mechanics ----
    std::shared_ptr<host::Template> paperAirplanePrefab;
    float throwSpeed = 0.5f;
    float throwCooldown = 0.5f;
    std::shared_ptr<host::Template> springPrefab;
    host::Ref<host::Transform> springIndicator;

    // ---- aim line ----
    host::Ref<host::LineRenderer> lr;
    std::shared_ptr<host::Material> customLineMaterial;
    host::Ref<host::SceneObject> scissorBlade;

    // ---- moving wood ----
    float microBackPerSec = 0.0015f;
    float maxRelativeVX = 0.002f;
    std::string woodTag = "FloatingWood";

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
    void HideAimLine();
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
    void OnContactStart(const host::Contact& c) override;
    void OnContactStay(const host::Contact& c) override;
    void OnContactEnd(const host::Contact& c) override;

private:
    void FindBody();
    void GroundTest();
    void UpdateMoveLoop();
    void FadeOutAndStopMoveLoop();
    void StopAllMoveLoopImmediate();
    void EnsureMoveLoopChannels(int count);
    void HandlePaperAirplane();
    void HandleSpring();
    void HandleScissor();
    void CollapseAimLine();
    void AimAt(host::Vector2 screenPos);
    void ThrowAirplane();
    void StartRiding(host::Transform* wood);
    host::Transform* WoodRoot(const host::Contact& c) const;
    void SpringBounce(const host::Contact& c);
    float FacingSign() const;

    host::Routine ResumeMoveAfterThrow();
    host::Routine SpringJumpDelay();
    host::Routine FadeAndDestroySpring(host::Ref<host::SceneObject> spring);

    host::ListenerId jumpListener_ = 0;
    host::Ref<host::UiButton> jumpButton_;
    std::vector<host::Collider*> overlapScratch_;

    // ---- run-time state (registered, so scene files, the reset volume and the state dump reach it) ----
    bool movementLocked = false;  // LockMovement
    bool jumpLocked = false;      // LockJump
    PlayerState playerState = PlayerState::Normal;
    float moveInput = 0.0f;
    bool isGrounded = false;
    bool isJumpPressed = false;
    bool hasStarted = false;
    bool isThrowing = false;
    float lastThrowTime = -999.0f;
    host::Ref<host::SceneObject> springInWorld;
    host::Ref<host::SceneObject> currentAirplane;
    bool springFading = false;
    host::Vector2 dirToMouse;
    host::Ref<host::RigidBody> rb;
    host::Ref<host::Animator> animator;
    host::Ref<host::AudioSource> aud;
    host::Ref<MobileInputUI> mobileInputUI;
    std::vector<host::Ref<host::AudioSource>> moveLoopSources;
    host::Ref<host::Transform> currentWood;
    int woodContacts = 0;
    host::Vector3 _woodPrevPos;
    host::Vector3 _woodVel;
};

}  // namespace game

HOST_ENUM(game::PlayerState, "PlayerState", {"Normal", 0}, {"PaperAirplane", 1}, {"Spring", 2}, {"Scissor", 3},
          {"Thread", 4})
