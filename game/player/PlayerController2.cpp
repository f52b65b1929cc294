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
    HOST_FIELD(t, moveSpeed);
    HOST_FIELD(t, jumpForce);
    HOST_FIELD(t, springMultiplier);
    HOST_FIELD(t, groundCheckTransform);
    HOST_FIELD(t, groundCheckRadius);
    HOST_FIELD(t, groundLayer);
    HOST_FIELD(t, paperAirplanePrefab);
    HOST_FIELD(t, throwSpeed);
    HOST_FIELD(t, throwCooldown);
    HOST_FIELD(t, springPrefab);
    HOST_FIELD(t, springIndicator);
    HOST_FIELD(t, lr);
    HOST_FIELD(t, customLineMaterial);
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
constexpr float kMaxAimAngle = 60.0f;
constexpr float kAirplaneLifetime = 1.0f;
constexpr float kThrowDuration = 0.5f;
constexpr float kSpringSecondBounceDelay = 0.1f;
constexpr float kAimDepth = 7.0f;
const Color kAimLineColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}  // namespace

// ---- creation and the first frame --------------------------------------------------------------

void PlayerController2::OnCreate() {
    // The body of this object only; continuous collision detection and nothing else.
    rb = GetComponent<RigidBody>();
    if (RigidBody* body = rb.Get()) body->SetCollisionDetection(CollisionDetection::Continuous);
}

void PlayerController2::OnBeforeFirstFrame() {
    animator = GetComponent<Animator>();
    playerState = PlayerState::Normal;
    if (!lr) CreateAimLine();
    GroundTest();
    if (Animator* a = animator.Get()) {
        a->SetBool("isJumping", !isGrounded);
        a->ResetTrigger("Throw");
    }
}

void PlayerController2::CreateAimLine() {
    // A free object, not a child of the player; thin until the first valid aim.
    SceneObject* lineObj = Engine::Current().CreateObject("DirectionLine", object().scene());
    LineRenderer* line = lineObj->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetWidth(0.05f, 0.05f);
    line->SetSharedMaterial(Material::Create(Shader::kSpriteDefault));
    line->SetColors(kAimLineColor, kAimLineColor);
    line->SetEnabled(false);
    const Vector3 p = transform().position();
    line->SetPosition(0, p);
    line->SetPosition(1, p);
    lr = line;
}

void PlayerController2::GroundTest() {
    // Without a check point the last result stands.
    Transform* check = groundCheckTransform.Get();
    if (!check) return;
    isGrounded = Physics::OverlapSphere(check->position(), groundCheckRadius, overlapScratch_, groundLayer,
                                        QueryTriggers::Collide) > 0;
}

float PlayerController2::FacingSign() const { return transform().localScale().x >= 0.0f ? 1.0f : -1.0f; }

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
    HandleSpring();
}

// ---- every physics step ------------------------------------------------------------------------

void PlayerController2::OnPhysicsStep() {
    RigidBody* body = rb.Get();
    // 1. Horizontal velocity, before the jump.
    if (body) {
        const Vector3 v = body->velocity();
        body->SetVelocity({moveInput * moveSpeed, v.y, v.z});
    }
    // 2. Pending jump.
    if (isJumpPressed) {
        isJumpPressed = false;
        if (body) {
            const Vector3 v = body->velocity();
            body->SetVelocity({v.x, jumpForce, v.z});
        }
    }
    // 3. Airborne flag.
    if (Animator* a = animator.Get()) a->SetBool("isJumping", !isGrounded);
    // 4. Riding wood: carried by the wood's own displacement in x and z since the last step.
    if (Transform* wood = currentWood.Get(); wood && body) {
        const Vector3 now = wood->position();
        const Vector3 p = body->position();
        body->MovePosition({p.x + (now.x - woodPrevPos.x), p.y, p.z + (now.z - woodPrevPos.z)});
        woodPrevPos = now;
    }
}

// ---- aim line and throw ------------------------------------------------------------------------

void PlayerController2::CollapseAimLine() {
    LineRenderer* line = lr.Get();
    if (!line) return;
    const Vector3 p = transform().position();
    line->SetPositionCount(2);
    line->SetPosition(0, p);
    line->SetPosition(1, p);
}

void PlayerController2::HideAimLine() {
    if (LineRenderer* line = lr.Get()) {
        line->SetEnabled(false);
        CollapseAimLine();
    }
}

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

    if (!isGrounded) {
        CollapseAimLine();
        return;
    }
    const float facing = FacingSign();
    const float angle = dirToMouse == Vector2::Zero() ? 0.0f : Vector2::Angle({facing, 0.0f}, dirToMouse);
    if (angle > kMaxAimAngle) {
        CollapseAimLine();
        return;
    }

    const Vector2 d = dirToMouse;
    line->SetPosition(0, {p.x + facing * 0.4f + d.x * 0.4f, p.y - 0.2f + d.y * 0.4f, p.z});
    line->SetPosition(1, {p.x + facing * 0.4f + d.x * 5.0f, p.y - 0.2f + d.y * 5.0f, p.z});
    line->SetWidth(0.2f, 0.2f);
    line->textureMode = LineTextureMode::Tile;
    if (customLineMaterial && line->sharedMaterial() != customLineMaterial) line->SetSharedMaterial(customLineMaterial);

    const float now = static_cast<float>(Time::GameTime());
    if (Input::Get().GetButtonDown(0) && now - lastThrowTime > throwCooldown) ThrowAirplane();
}

void PlayerController2::ThrowAirplane() {
    const float now = static_cast<float>(Time::GameTime());
    const float facing = FacingSign();
    isThrowing = true;
    if (SceneObject* previous = currentAirplane.Get()) host::Destroy(previous);
    if (Animator* a = animator.Get()) a->SetTrigger("Throw");
    moveInput = 0.0f;
    if (RigidBody* body = rb.Get()) {
        const Vector3 v = body->velocity();
        body->SetVelocity({0.0f, v.y, v.z});
    }
    const Vector3 p = transform().position();
    SceneObject* plane = paperAirplanePrefab
                             ? host::Instantiate(*paperAirplanePrefab, {p.x + facing * 0.4f, p.y - 0.2f, p.z},
                                                 Quaternion::Identity())
                             : nullptr;
    currentAirplane = plane;
    if (plane) PaperAirplane::Launch(*plane, dirToMouse, throwSpeed);
    StartRoutine(ResumeMoveAfterThrow());
    lastThrowTime = now;
    if (plane) host::Destroy(plane, kAirplaneLifetime);
}

Routine PlayerController2::ResumeMoveAfterThrow() {
    co_await WaitSeconds(kThrowDuration);
    isThrowing = false;
}

// ---- springs -----------------------------------------------------------------------------------

void PlayerController2::HandleSpring() {
    Transform* indicator = springIndicator.Get();
    if (playerState != PlayerState::Spring || !isGrounded) {
        if (indicator) indicator->object().SetActive(false);
        return;
    }
    bool onSpring = false;
    if (Transform* check = groundCheckTransform.Get()) {
        const int n = Physics::OverlapSphere(check->position(), groundCheckRadius, overlapScratch_, LayerMask::All(),
                                             QueryTriggers::UseGlobal);
        for (int i = 0; i < n && !onSpring; ++i) onSpring = overlapScratch_[static_cast<size_t>(i)]->CompareTag("Spring");
    }
    const bool right = FacingSign() > 0.0f;
    const Vector3 p = transform().position();
    // 1 unit ahead on the right, 0.8 on the left, at the feet, always at depth 0.
    const Vector3 ahead = right ? Vector3{p.x + 1.0f, p.y - 0.83f, 0.0f} : Vector3{p.x - 0.8f, p.y - 0.83f, 0.0f};
    // Against a wall or a step's face the spring is pulled back to stand flush against it.
    const std::optional<Vector3> spot = onSpring ? std::nullopt : SpringSpot(transform(), ahead, springInWorld.Get());
    if (indicator) {
        indicator->object().SetActive(!onSpring && spot);
        if (spot) indicator->SetPosition({spot->x, spot->y, p.z});
    }
    if (onSpring || !Input::Get().GetButtonDown(0)) return;
    if (!spot) return;  // boxed in: no clear ground in front of the feet
    const Vector3 at = *spot;

    if (SceneObject* old = springInWorld.Get()) host::Destroy(old);
    springInWorld = nullptr;
    if (!springPrefab) return;
    SceneObject* spring = host::Instantiate(*springPrefab, at, Quaternion::Identity());
    springInWorld = spring;
    if (!spring) return;
    auto sprites = spring->GetComponentsInChildren<SpriteRenderer>(true);
    if (!sprites.empty()) {
        for (SpriteRenderer* sr : sprites) sr->flipX = !right;
    } else {
        Vector3 s = spring->transform().localScale();
        s.x = right ? std::fabs(s.x) : -std::fabs(s.x);
        spring->transform().SetLocalScale(s);
    }
}

Routine PlayerController2::SpringJumpDelay() {
    co_await WaitSeconds(kSpringSecondBounceDelay);
    if (RigidBody* body = rb.Get()) {
        const Vector3 v = body->velocity();
        body->SetVelocity({v.x, jumpForce * springMultiplier, v.z});
    }
}

// ---- contacts ----------------------------------------------------------------------------------

Transform* PlayerController2::WoodRoot(const Contact& c) const {
    if (c.body) return &c.body->transform();
    if (c.collider) {
        if (RigidBody* attached = c.collider->attachedBody()) return &attached->transform();
        return c.collider->transform().root();
    }
    return nullptr;
}

void PlayerController2::OnContactStart(const Contact& c) {
    if (c.collider && c.collider->CompareTag("Spring")) {
        // The bounce, as the touch controller's, without its sound.
        if (RigidBody* body = rb.Get()) {
            const Vector3 v = body->velocity();
            body->SetVelocity({v.x, jumpForce * springMultiplier, v.z});
        }
        if (Animator* a = c.collider->GetComponent<Animator>()) a->SetTrigger("Bounce");
        StartRoutine(SpringJumpDelay());
        return;
    }
    Transform* root = WoodRoot(c);
    if (root && root->object().CompareTag(woodTag)) {
        ++woodContacts;
        if (!currentWood) {
            currentWood = root;
            woodPrevPos = root->position();
        }
    }
}

void PlayerController2::OnContactStay(const Contact& c) {
    Transform* root = WoodRoot(c);
    if (root && root->object().CompareTag(woodTag) && !currentWood) {
        currentWood = root;
        woodPrevPos = root->position();
    }
}

void PlayerController2::OnContactEnd(const Contact& c) {
    Transform* root = WoodRoot(c);
    if (root && root->object().CompareTag(woodTag)) {
        woodContacts = std::max(0, woodContacts - 1);
        if (woodContacts == 0) currentWood = nullptr;
    }
}

}  // namespace game
