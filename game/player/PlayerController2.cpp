#include "game/player/PlayerController2.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/player/SpringPlacement.h"

#include "game/settings/Controls.h"
#include "game/player/PaperAirplane.h"
#include "host/anim/Animator.h"
#include "host/core/Engine.h"
#include "host/input/Input.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/RigidBody.h"
#include "host/render/Camera.h"
#include "host/render/Shader.h"
#include "host/render/SpriteRenderer.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PlayerController2, 0) {
    PlayerControllerCore::DescribeSettings(t);
    HOST_FIELD(t, woodTag);
    // Run-time state, shown in state dumps.
    HOST_FIELD(t, playerState);
    HOST_FIELD(t, moveInput);
    HOST_FIELD(t, rb);
    HOST_FIELD(t, animator);
    HOST_FIELD(t, springInWorld);
    HOST_FIELD(t, currentAirplane);
    HOST_FIELD(t, hasStarted);
    HOST_FIELD(t, lastThrowTime);
    HOST_FIELD(t, isThrowing);
    HOST_FIELD(t, isGrounded);
    HOST_FIELD(t, isJumpPressed);
    HOST_FIELD(t, currentWood);
    HOST_FIELD(t, woodPrevPos);
    HOST_FIELD(t, woodContacts);
    HOST_FIELD(t, dirToMouse);
}

namespace {
constexpr float kStartDelay = 0.1f;
constexpr float kAimDepth = 7.0f;
}  // namespace

// A free aim line, thin and in the default material until the first valid aim widens and tiles
// it; airplanes live 1 s; springs stand at depth 0.
PlayerController2::PlayerController2()
    : PlayerControllerCore(Style{.lineIsChild = false,
                                 .lineWidth = 0.05f,
                                 .lineStartsWithCustomMaterial = false,
                                 .lineStartsTiled = false,
                                 .widenLineOnAim = true,
                                 .airplaneLifetime = 1.0f,
                                 .springAtCharacterDepth = false}) {}

// ---- creation and the first frame --------------------------------------------------------------

void PlayerController2::OnCreate() {
    // The body of this object only; continuous collision detection and nothing else.
    rb = GetComponent<RigidBody>();
    if (RigidBody* body = rb.Get()) body->SetCollisionDetection(CollisionDetection::Continuous);
}

void PlayerController2::OnBeforeFirstFrame() {
    animator = GetComponent<Animator>();
    playerState = PlayerState::Normal;
    if (!lr) MakeAimLine();
    TakeFirstPose();
}

// ---- every frame -------------------------------------------------------------------------------

void PlayerController2::OnFrame() {
    if (isThrowing) return;
    const Input& in = Input::Get();

    // Input and facing: the "Horizontal" axis, no locks.
    moveInput = in.GetAxis("Horizontal");
    if (Animator* a = animator.Get()) a->SetFloat("Speed", std::fabs(moveInput));
    if (moveInput != 0.0f) {
        Vector3 s = transform().localScale();
        s.x = moveInput > 0.0f ? std::fabs(s.x) : -std::fabs(s.x);
        transform().SetLocalScale(s);
    }
    GroundTest();

    // Tab cycles the state, already during the start delay.
    if (in.GetKeyDown(Key::Tab)) {
        playerState = playerState == PlayerState::Normal          ? PlayerState::PaperAirplane
                      : playerState == PlayerState::PaperAirplane ? PlayerState::Spring
                                                                  : PlayerState::Normal;
    }

    if (!hasStarted) {
        if (Time::SinceSceneLoad() < kStartDelay - 1e-6) return;
        hasStarted = true;
    }

    // The jump control (Space, or the gamepad's A, unless rebound) jumps, from the ground only.
    if (Controls::Down(ControlAction::Jump) && isGrounded) {
        isJumpPressed = true;
        if (Animator* a = animator.Get()) a->SetBool("isJumping", true);
    }

    if (playerState == PlayerState::PaperAirplane) {
        HandlePaperAirplane();
    } else {
        HideAimLine();
    }
    // The primary mouse button places a spring.
    HandleSpring(in.GetButtonDown(0));
}

// ---- every physics step ------------------------------------------------------------------------

void PlayerController2::OnPhysicsStep() {
    RigidBody* body = rb.Get();
    // 1. Horizontal velocity, before the jump.
    if (body) {
        const Vector3 v = body->velocity();
        // Replaces x velocity on every step, so a sideways push from elsewhere lasts no longer
        // than the next step. With moveInput -1 and moveSpeed 3 it becomes -3, while y and z are
        // left to physics.
        body->SetVelocity({moveInput * moveSpeed, v.y, v.z});
    }
    // 2. Pending jump.
    if (isJumpPressed) {
        // Cleared even when there is no body, so a press cannot stay pending and fire later.
        isJumpPressed = false;
        if (body) {
            const Vector3 v = body->velocity();
            // Sets the upward speed instead of adding to it, so the jump starts equally fast
            // whatever the vertical speed was.
            body->SetVelocity({v.x, jumpForce, v.z});
        }
    }
    // 3. Airborne flag.
    if (Animator* a = animator.Get()) a->SetBool("isJumping", !isGrounded);
    // 4. Riding wood: carried by the wood's own displacement in x and z since the last step.
    if (Transform* wood = currentWood.Get(); wood && body) {
        const Vector3 now = wood->position();
        const Vector3 p = body->position();
        // If the wood went from x 2.00 to 2.03, the player is shifted by 0.03 on top of its own
        // walking. Height is left out, so gravity and contact still settle it.
        body->MovePosition({p.x + (now.x - woodPrevPos.x), p.y, p.z + (now.z - woodPrevPos.z)});
        // Has to follow every move; otherwise the same displacement would be applied again on the
        // next step.
        woodPrevPos = now;
    }
}

// ---- aim line and throw ------------------------------------------------------------------------

void PlayerController2::HandlePaperAirplane() {
    LineRenderer* line = lr.Get();
    Camera* cam = Camera::Main();
    if (!line) return;
    line->SetEnabled(true);

    // The aim: towards the mouse's world point at depth 7, divided by the full 3D distance.
    const Vector3 p = transform().position();
    if (cam) {
        const Vector2 mouse = Input::Get().pointerPosition();
        const Vector3 d = cam->ScreenToWorldPoint({mouse.x, mouse.y, kAimDepth}) - p;
        const float length = d.Length();
        dirToMouse = length > 0.0f ? Vector2{d.x / length, d.y / length} : Vector2::Zero();
    }

    if (!PlaceAimLine(*line, false)) return;
    if (Input::Get().GetButtonDown(0) && ThrowCooledDown()) ThrowAirplane();
}

// ---- contacts ----------------------------------------------------------------------------------

void PlayerController2::RideStarted(Transform& wood) { woodPrevPos = wood.position(); }

}  // namespace game
