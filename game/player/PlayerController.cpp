/*
 * Runs the touch-controlled character in two halves. OnFrame reads the panel, tests the ground and
 * runs the ability step of the current state; it leaves moveInput for OnPhysicsStep, which turns
 * it and any pending jump into body velocity. While wood is ridden, its smoothed velocity replaces
 * the walking speed of an idle character. SetPlayerState changes the state together with its
 * sound, event and blade. One audio source plays the one-shots, and a growing list of looping
 * sources carries the movement sound.
 */
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/player/SpringPlacement.h"

#include "game/player/MobileInputUI.h"
#include "game/player/PaperAirplane.h"
#include "host/anim/Animator.h"
#include "host/core/Engine.h"
#include "host/core/Tween.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/RigidBody.h"
#include "host/render/Camera.h"
#include "host/render/MeshRenderer.h"
#include "host/render/Shader.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/UiButton.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PlayerController, 0) {
    PlayerControllerCore::DescribeSettings(t);
    HOST_FIELD(t, scissorBlade);
    HOST_FIELD(t, microBackPerSec);
    HOST_FIELD(t, maxRelativeVX);
    HOST_FIELD(t, woodTag);
    HOST_FIELD(t, throwAudio);
    HOST_FIELD(t, springBounceAudio);
    HOST_FIELD(t, uiSwitchAudio);
    HOST_FIELD(t, moveLoopPitch);
    HOST_FIELD(t, moveLoopPitchLerp);
    HOST_FIELD(t, throwGain);
    HOST_FIELD(t, springGain);
    HOST_FIELD(t, uiGain);
    HOST_FIELD(t, sfxMaxGain);
    HOST_FIELD(t, moveLoopClip);
    HOST_FIELD(t, moveLoopGain);
    HOST_FIELD(t, moveLoopFadeIn);
    HOST_FIELD(t, moveLoopFadeOut);
    HOST_FIELD(t, inputDeadzone);
    HOST_FIELD(t, moveLoopMaxLayers);
    HOST_FIELD(t, movementLocked);
    HOST_FIELD(t, jumpLocked);
    HOST_FIELD(t, platformVelSmooth);
    HOST_FIELD(t, stickSnap);
    HOST_FIELD(t, waterLayer);
    HOST_FIELD(t, waterTag);
    HOST_FIELD(t, springWaterCheckRadius);
    HOST_FIELD(t, springFadeSeconds);
    HOST_FIELD(t, springDisablePhysicsOnHit);
    // Run-time state, read by name by other components and shown in state dumps.
    HOST_FIELD(t, playerState);
    HOST_FIELD(t, moveInput);
    HOST_FIELD(t, isGrounded);
    HOST_FIELD(t, isJumpPressed);
    HOST_FIELD(t, hasStarted);
    HOST_FIELD(t, isThrowing);
    HOST_FIELD(t, lastThrowTime);
    HOST_FIELD(t, springInWorld);
    HOST_FIELD(t, currentAirplane);
    HOST_FIELD(t, springFading);
    HOST_FIELD(t, dirToMouse);
    HOST_FIELD(t, rb);
    HOST_FIELD(t, animator);
    HOST_FIELD(t, aud);
    HOST_FIELD(t, mobileInputUI);
    HOST_FIELD(t, moveLoopSources);
    HOST_FIELD(t, currentWood);
    HOST_FIELD(t, woodContacts);
    HOST_FIELD(t, _woodPrevPos);
    HOST_FIELD(t, _woodVel);
    // Operations other components reach by name (messages without a required receiver).
    t.Operation("SetPlayerState", &PlayerController::SetPlayerState);
    // Callers look these up by the string, so a string must stay as it is even if the method
    // behind it is renamed.
    t.Operation("LockMovement", &PlayerController::LockMovement);
    t.Operation("LockJump", &PlayerController::LockJump);
    t.Operation("Jump", &PlayerController::Jump);
    t.Operation("HideAimLine", &PlayerController::HideAimLine);
}

namespace {
constexpr float kStartDelay = 0.1f;
// Input below this counts as idle on wood. It is separate from inputDeadzone, which governs the
// movement sound and turning towards the aim.
constexpr float kIdleOnWoodInput = 0.08f;
constexpr float kBladeDepth = 7.0f;
}  // namespace

// The style's defaults are this controller's: a child aim line, 0.2 wide and tiled from the
// start, in the custom material when there is one; airplanes live 1.5 s; springs stand at the
// character's depth.
PlayerController::PlayerController() : PlayerControllerCore(Style{}) {}

// ---- creation and the first frame --------------------------------------------------------------

void PlayerController::FindBody() {
    // A body already held is kept, so repeated calls are cheap. LockMovement and OnDisable call
    // this too and so do not rely on OnCreate having run first.
    if (rb) return;
    RigidBody* body = GetComponent<RigidBody>();
    if (!body) body = object().GetComponentInChildren<RigidBody>(true);
    rb = body;
}

void PlayerController::OnCreate() {
    FindBody();
    if (RigidBody* body = rb.Get()) {
        // Continuous detection keeps a fast body from passing through thin colliders,
        // interpolation smooths the drawn motion between physics steps, and frozen rotation keeps
        // contacts from tipping the character over.
        body->SetCollisionDetection(CollisionDetection::Continuous);
        body->SetInterpolation(Interpolation::Interpolate);
        body->SetFreezeRotation(true);
    }
    AudioSource* source = GetComponent<AudioSource>();
    if (!source) source = object().AddComponent<AudioSource>();
    aud = source;
    mobileInputUI = Engine::Current().FindFirst<MobileInputUI>();
    if (MobileInputUI* panel = mobileInputUI.Get()) {
        if (UiButton* button = panel->jumpButton.Get()) {
            // The button and listener id are kept for OnDestroy, because the lambda captures
            // `this` and must not be called after the controller is gone.
            jumpButton_ = button;
            jumpListener_ = button->AddClickListener([this] { Jump(); }, this);
        }
    }
    // A spatial blend of zero plays the sounds flat, with no falloff by distance.
    if (AudioSource* a = aud.Get()) a->SetSpatialBlend(0.0f);
    EnsureAimLine();
}

void PlayerController::OnDestroy() {
    if (UiButton* button = jumpButton_.Get()) button->RemoveClickListener(jumpListener_);
}

void PlayerController::OnBeforeFirstFrame() {
    animator = GetComponent<Animator>();
    // Assigned directly and not through SetPlayerState, so starting up plays no switch sound and
    // raises no StateChanged. The blade therefore has to be hidden separately.
    playerState = PlayerState::Normal;
    if (SceneObject* blade = scissorBlade.Get()) blade->SetActive(false);
    TakeFirstPose();
}

// ---- every frame -------------------------------------------------------------------------------

void PlayerController::OnFrame() {
    // A throw in progress suspends this whole step, including the ground test, the movement sound
    // and the water check.
    if (isThrowing) return;

    MobileInputUI* panel = mobileInputUI.Get();
    moveInput = movementLocked ? 0.0f : (panel ? panel->Horizontal() : 0.0f);
    if (Animator* a = animator.Get()) a->SetFloat("Speed", std::fabs(moveInput));

    if (!movementLocked && moveInput != 0.0f) {
        Vector3 s = transform().localScale();
        // Facing is the sign of the x scale. Taking the absolute value first keeps the size: -2
        // with input to the right becomes 2. Zero input keeps the last facing.
        s.x = moveInput > 0.0f ? std::fabs(s.x) : -std::fabs(s.x);
        transform().SetLocalScale(s);
    }

    // The ground test comes first because UpdateMoveLoop decides from isGrounded whether the sound
    // plays or fades.
    GroundTest();
    UpdateMoveLoop();

    // Without the springFading test, a spring lying in water would start another fade on each
    // frame.
    if (SceneObject* spring = springInWorld.Get(); spring && !springFading && CheckSpringHitWater(spring)) {
        StartRoutine(FadeAndDestroySpring(Ref<SceneObject>(spring)));
    }

    if (!hasStarted) {
        // The tolerance lets a frame that lands a rounding error short of 0.1 s count as having
        // reached it. Walking and the movement sound already run during the delay; only the
        // ability steps below wait.
        if (Time::SinceSceneLoad() < kStartDelay - 1e-6) return;
        hasStarted = true;
    }

    if (playerState == PlayerState::PaperAirplane) {
        HandlePaperAirplane();
    } else {
        HideAimLine();
    }
    // A tap on the central area places a spring.
    MobileInputUI* springPanel = mobileInputUI.Get();
    Touch tap;
    HandleSpring(springPanel && springPanel->GetCenterTouch(TouchPhase::Began, tap));
    if (playerState == PlayerState::Scissor) HandleScissor();
}

// ---- every physics step ------------------------------------------------------------------------

void PlayerController::OnPhysicsStep() {
    const float dt = Time::PhysicsStep();
    // Kept within 0 to 1 so the smoothing cannot overshoot: 1 takes the measured wood velocity at
    // once, 0 ignores it.
    const float factor = Clamp01(platformVelSmooth);

    // 1. Wood velocity, horizontal and depth only.
    if (Transform* wood = currentWood.Get()) {
        Vector3 p = wood->position();
        Vector3 raw{(p.x - _woodPrevPos.x) / dt, 0.0f, (p.z - _woodPrevPos.z) / dt};
        // Moves part of the way to the measured velocity. With the default 0.5 and wood at a
        // steady 2 units per second, a new ride gives 1, 1.5, 1.75 in successive steps.
        _woodVel = _woodVel + (raw - _woodVel) * factor;
        _woodPrevPos = p;
    } else {
        // With no wood, what is left of the velocity decays by the same factor.
        _woodVel = _woodVel + (Vector3::Zero() - _woodVel) * factor;
    }

    RigidBody* body = rb.Get();
    // 2. Pending jump.
    if (isJumpPressed) {
        // The request is used up even without a body, so it cannot fire later. The vertical speed
        // is replaced, not added to, so a jump starts equally fast whatever the body was doing.
        isJumpPressed = false;
        if (body) {
            Vector3 v = body->velocity();
            body->SetVelocity({v.x, jumpForce, v.z});
        }
    }
    // 3.
    if (Animator* a = animator.Get()) a->SetBool("isJumping", !isGrounded);
    if (!body) return;

    const bool riding = currentWood.Get() != nullptr;
    // 4. Stick to wood.
    if (riding && isGrounded && body->velocity().y <= 0.0f) {
        if (Collider* col = GetComponent<Collider>()) {
            Bounds b = col->bounds();
            float bottom = b.min().y;
            // The ray starts 0.15 above the feet so that it still begins above a surface they have
            // sunk into slightly. Its length adds the same 0.15, which leaves a reach of stickSnap
            // below the feet.
            Vector3 origin{b.center.x, bottom + 0.15f, b.center.z};
            RaycastHit hit;
            if (Physics::Raycast(origin, Vector3::Down(), hit, stickSnap + 0.15f, groundLayer, QueryTriggers::Ignore)) {
                // Positive when the feet hover, negative when they have sunk in. With feet at 1.02
                // and wood at 1.00 the gap is 0.02, inside the default 0.03, so the body moves
                // down 0.019 and rests 0.001 above the surface.
                float gap = bottom - hit.point.y;
                if (gap <= stickSnap + 0.001f) {
                    Vector3 p = body->position();
                    body->MovePosition({p.x, p.y - gap + 0.001f, p.z});
                }
            }
        }
    }
    // 5. Horizontal velocity.
    float vx = movementLocked ? 0.0f : moveInput * moveSpeed;
    if (riding && isGrounded && std::fabs(moveInput) < kIdleOnWoodInput) {
        // An idle rider takes the wood's velocity, less a tiny slip limited by maxRelativeVX. With
        // the defaults, no input and wood at 2, back is 0.0015, the difference of -2.0015 is
        // clamped to -0.002, and vx becomes 1.998.
        float back = _woodVel.x >= 0.0f ? microBackPerSec : -microBackPerSec;
        float rel = Clamp(vx - back - _woodVel.x, -maxRelativeVX, maxRelativeVX);
        vx = _woodVel.x + rel;
    }
    Vector3 v = body->velocity();
    // Only x is set here; y keeps gravity and any jump applied above.
    body->SetVelocity({vx, v.y, v.z});
}

// ---- jump, locks, state ------------------------------------------------------------------------

void PlayerController::Jump() {
    // A controller that is switched off (a level intro holding the character, a seat) takes no
    // jump: the press would otherwise wait and fire when it is switched on again.
    if (!isActiveAndEnabled()) return;
    // Tested now rather than taken from the last frame: the per-frame test does not run while a
    // throw is in progress, and a press in the air must not count as one on the ground.
    GroundTest();
    if (!isGrounded || jumpLocked) return;
    // Only a request is recorded; the next physics step applies jumpForce. Two presses before that
    // step still give one jump.
    isJumpPressed = true;
    if (Animator* a = animator.Get()) a->SetBool("isJumping", true);
}

void PlayerController::LockMovement(bool on) {
    movementLocked = on;
    // Cleared at once because a physics step may come before the next OnFrame and would still
    // apply the old input.
    moveInput = 0.0f;
    if (Animator* a = animator.Get()) a->SetFloat("Speed", 0.0f);
    FindBody();
    if (on) {
        if (RigidBody* body = rb.Get()) {
            Vector3 v = body->velocity();
            // The vertical speed is kept, so a character locked in mid-air goes on falling.
            body->SetVelocity({0.0f, v.y, 0.0f});
        }
    }
    StopAllMoveLoopImmediate();
}

void PlayerController::LockJump(bool on) {
    jumpLocked = on;
    // Drops a jump that was requested but not yet applied; otherwise the next physics step would
    // still launch the character.
    if (on) isJumpPressed = false;
}

Event<PlayerController&, PlayerState>& PlayerController::StateChanged() {
    // One event shared by all controllers and created on first use, so a listener can subscribe
    // before any player exists. The first argument tells it which player changed.
    static Event<PlayerController&, PlayerState> event;
    return event;
}

void PlayerController::SetPlayerState(PlayerState s) {
    // Setting the current state again is silent: no sound and no event. Otherwise the new state is
    // stored before Raise, so a listener that calls GetPlayerState already sees it. The blade is
    // switched after the listeners have run.
    if (s == playerState) return;
    playerState = s;
    if (uiSwitchAudio) PlaySfxStacked(uiSwitchAudio, uiGain);
    StateChanged().Raise(*this, s);
    if (SceneObject* blade = scissorBlade.Get()) blade->SetActive(s == PlayerState::Scissor);
}

void PlayerController::OnDisable() {
    // Stops what would carry on without this component's own steps: the looping sources and the
    // body's motion. Input and a pending jump are cleared so that neither takes effect when it is
    // enabled again.
    StopAllMoveLoopImmediate();
    moveInput = 0.0f;
    isJumpPressed = false;
    FindBody();
    if (RigidBody* body = rb.Get()) {
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }
}

// ---- contacts ----------------------------------------------------------------------------------

void PlayerController::RideStarted(Transform& wood) {
    // Starting from the wood's present position keeps the first step from reading the distance to
    // an old _woodPrevPos as speed.
    _woodPrevPos = wood.position();
    _woodVel = Vector3::Zero();
}

void PlayerController::RideEnded() { _woodVel = Vector3::Zero(); }

// ---- sounds ------------------------------------------------------------------------------------

void PlayerController::PlaySfxStacked(const std::shared_ptr<AudioClip>& clip, float gain) {
    AudioSource* source = aud.Get();
    if (!clip || !source || gain <= 0.0f) return;
    // The limit is at least 1, so a low sfxMaxGain cannot weaken a gain of 1 or less.
    float limit = std::max(1.0f, sfxMaxGain);
    float g = Clamp(gain, 0.0f, limit);
    // Gain above 1 is made by playing the clip several times at once: 2.5 gives two copies at full
    // volume and one at 0.5.
    int n = static_cast<int>(std::floor(g));
    for (int i = 0; i < n; ++i) source->PlayOneShot(clip, 1.0f);
    float rest = g - static_cast<float>(n);
    if (rest > 0.0f) source->PlayOneShot(clip, rest);
}

void PlayerController::PlayScissorCutSfx(const std::shared_ptr<AudioClip>&) {}

void PlayerController::PlayAbilitySound(AbilitySound sound) {
    switch (sound) {
        case AbilitySound::Throw:
            PlaySfxStacked(throwAudio, throwGain);
            break;
        case AbilitySound::SpringBounce:
            if (springBounceAudio) PlaySfxStacked(springBounceAudio, springGain);
            break;
    }
}

void PlayerController::EnsureMoveLoopChannels(int count) {
    // Channels are added but not removed, so the list can be longer than the count asked for now.
    // New ones start silent and are faded in by UpdateMoveLoop.
    while (static_cast<int>(moveLoopSources.size()) < count) {
        AudioSource* s = object().AddComponent<AudioSource>();
        s->SetLoop(true);
        s->SetPlayOnCreation(false);
        s->SetSpatialBlend(0.0f);
        s->SetVolume(0.0f);
        moveLoopSources.emplace_back(s);
    }
}

void PlayerController::StopAllMoveLoopImmediate() {
    for (const Ref<AudioSource>& ref : moveLoopSources) {
        AudioSource* s = ref.Get();
        if (!s) continue;
        s->SetVolume(0.0f);
        if (s->isPlaying()) s->Stop();
    }
}

void PlayerController::FadeOutAndStopMoveLoop() {
    // The fade time covers the full range from 1 to 0: with 0.1 s and a frame of 0.02 s the step
    // is 0.2, or five frames. The floor of 0.01 prevents a division by zero.
    const float step = Time::FrameTime() / std::max(0.01f, moveLoopFadeOut);
    for (const Ref<AudioSource>& ref : moveLoopSources) {
        AudioSource* s = ref.Get();
        if (!s || !(s->isPlaying() || s->volume() > 0.0f)) continue;
        s->SetVolume(MoveTowards(s->volume(), 0.0f, step));
        if (s->isPlaying() && s->volume() <= 0.001f) s->Stop();
    }
}

void PlayerController::UpdateMoveLoop() {
    if (!moveLoopClip) {
        StopAllMoveLoopImmediate();
        return;
    }
    if (!isGrounded || movementLocked || std::fabs(moveInput) < inputDeadzone || isThrowing) {
        FadeOutAndStopMoveLoop();
        return;
    }
    const float limit = std::max(1.0f, sfxMaxGain);
    const float g = Clamp(moveLoopGain, 0.0f, limit);
    const int whole = static_cast<int>(std::floor(g));
    const float frac = g - static_cast<float>(whole);
    // A gain of 2.5 needs three channels, with targets of 1, 1 and 0.5. moveLoopMaxLayers then
    // caps the number, so a cap of 2 drops the half layer. At least one channel is kept even at
    // zero gain.
    const int needed = std::max(1, whole + (frac > 0.0f ? 1 : 0));
    const int count = std::min(needed, std::max(1, moveLoopMaxLayers));
    EnsureMoveLoopChannels(count);

    for (int i = 0; i < count; ++i) {
        AudioSource* s = moveLoopSources[static_cast<size_t>(i)].Get();
        // A channel that is already playing is left alone, so continued walking does not restart
        // the clip. A stopped one starts at zero volume and is raised by the loop below.
        if (!s || s->isPlaying()) continue;
        s->SetClip(moveLoopClip);
        s->SetLoop(true);
        s->SetPlayOnCreation(false);
        s->SetSpatialBlend(0.0f);
        s->SetVolume(0.0f);
        s->SetPitch(1.0f);
        s->Play();
    }

    const float dt = Time::FrameTime();
    // Goes over the whole list and not just the first `count`, so layers left from a higher gain
    // fade out and stop.
    for (size_t i = 0; i < moveLoopSources.size(); ++i) {
        AudioSource* s = moveLoopSources[i].Get();
        if (!s) continue;
        const int index = static_cast<int>(i);
        float target;
        if (index >= count) {
            target = 0.0f;
        } else if (g < 1.0f) {
            target = g;
        } else if (index < whole) {
            target = 1.0f;
        } else if (index == whole) {
            target = frac;
        } else {
            target = 0.0f;
        }
        float cur = s->volume();
        // The rate is the number of seconds for the full volume range, chosen by whether this
        // channel is rising or falling.
        float rate = target > cur ? std::max(0.01f, moveLoopFadeIn) : std::max(0.01f, moveLoopFadeOut);
        s->SetVolume(MoveTowards(cur, target, dt / rate));
        if (target <= 0.0f && s->volume() <= 0.001f && s->isPlaying()) s->Stop();
        // Closes part of the remaining pitch difference each frame: a fifth of it with the default
        // 10 and a frame of 0.02 s. The clamp keeps a long frame from overshooting.
        if (s->isPlaying()) s->SetPitch(s->pitch() + (moveLoopPitch - s->pitch()) * Clamp01(moveLoopPitchLerp * dt));
    }
}

// ---- aim line and throw ------------------------------------------------------------------------

void PlayerController::EnsureAimLine() {
    // Called from OnCreate and again from the airplane step, so a line that has gone missing in
    // between is made anew.
    if (!lr) MakeAimLine();
}

void PlayerController::AimAt(Vector2 screenPos) {
    Camera* cam = Camera::Main();
    if (!cam) {
        dirToMouse = Vector2::Zero();
        return;
    }
    Vector3 self = cam->WorldToScreenPoint(transform().position());
    Vector2 d = screenPos - Vector2{self.x, self.y};
    // The aim is measured on the screen, from the character to the touch: 30 right and 40 up gives
    // (0.6, 0.8). A touch practically on the character gives zero, which avoids dividing by a
    // length near zero.
    dirToMouse = d.Length() <= kNormalizeEpsilon ? Vector2::Zero() : d.Normalized();
}

void PlayerController::HandlePaperAirplane() {
    EnsureAimLine();
    LineRenderer* line = lr.Get();
    if (!line) return;
    // A touch on the central area shows the line and aims, moving it aims again, and releasing it
    // throws.
    MobileInputUI* panel = mobileInputUI.Get();
    Touch touch;
    if (panel && panel->GetCenterTouch(TouchPhase::Began, touch)) {
        line->SetEnabled(true);
        AimAt(touch.position);
    }
    if (panel && panel->GetCenterTouch(TouchPhase::Moved, touch)) AimAt(touch.position);

    // Standing still, the character turns towards the aim.
    if (!PlaceAimLine(*line, std::fabs(moveInput) < inputDeadzone)) return;

    if (panel && panel->GetCenterTouch(TouchPhase::Ended, touch)) {
        // The line goes off on release even if the throw is then refused, in the air or during the
        // cooldown.
        line->SetEnabled(false);
        if (isGrounded && ThrowCooledDown()) ThrowAirplane();
    }
}

// ---- springs -----------------------------------------------------------------------------------

bool PlayerController::CheckSpringHitWater(SceneObject* spring) {
    if (!spring) return false;
    // The floor keeps a zero or negative setting from producing a sphere that can touch nothing.
    const float radius = std::max(0.01f, springWaterCheckRadius);
    const Vector3 at = spring->transform().position();
    // Water can be marked by layer or by tag. The layer query runs first, and a hit there skips
    // the wider search; both queries include triggers, so water built as a trigger volume counts.
    if (!waterLayer.Empty()) {
        if (Physics::OverlapSphere(at, radius, overlapScratch_, waterLayer, QueryTriggers::Collide) > 0) return true;
    }
    if (waterTag.empty()) return false;
    int n = Physics::OverlapSphere(at, radius, overlapScratch_, LayerMask::All(), QueryTriggers::Collide);
    // Reads only the n entries this query reported, since overlapScratch_ is shared between
    // queries.
    for (int i = 0; i < n; ++i)
        if (overlapScratch_[static_cast<size_t>(i)]->CompareTag(waterTag)) return true;
    return false;
}

// The reference is taken by value because the routine outlives the call that starts it. It turns
// empty once the spring is destroyed, which the checks before, during and after the fade depend
// on.
Routine PlayerController::FadeAndDestroySpring(Ref<SceneObject> spring) {
    if (!spring) co_return;
    springFading = true;
    const float seconds = std::max(0.05f, springFadeSeconds);

    if (springDisablePhysicsOnHit) {
        // With its colliders off, the fading spring can no longer touch anything; making the body
        // kinematic keeps gravity from pulling it away, as nothing would hold it up.
        for (Collider* col : spring->GetComponentsInChildren<Collider>(true)) col->SetEnabled(false);
        if (RigidBody* body = spring->GetComponentInChildren<RigidBody>(true)) {
            body->SetKinematic(true);
            body->SetVelocity(Vector3::Zero());
            body->SetAngularVelocity(Vector3::Zero());
        }
    }

    // Holds each sprite's starting colour, so that every step scales the original alpha: 0.8 at a
    // progress of 0.25 becomes 0.6.
    struct SpriteFade {
        Ref<SpriteRenderer> renderer;
        Color color;
    };
    std::vector<SpriteFade> sprites;
    for (SpriteRenderer* sr : spring->GetComponentsInChildren<SpriteRenderer>(true)) sprites.push_back({sr, sr->color});
    std::vector<std::shared_ptr<Material>> copies;
    for (MeshRenderer* mr : spring->GetComponentsInChildren<MeshRenderer>(true))
        for (const auto& m : mr->materials()) copies.push_back(m);

    // Linear, ending in the step whose frame time reaches the end, without a last frame's wait.
    Tween fade;
    fade.duration = seconds;
    fade.endOnArrival = true;
    // Destroyed by other means (a new placement, the reset, a water volume): nothing more to do.
    fade.stopWhen = [spring] { return !spring; };
    // Both lists move into the closure, which keeps them for the length of the fade; the local
    // variables must not be used after this.
    fade.write = [sprites = std::move(sprites), copies = std::move(copies)](float progress, bool) {
        const float k = 1.0f - progress;
        for (const SpriteFade& s : sprites)
            if (SpriteRenderer* sr = s.renderer.Get()) sr->color = s.color.WithAlpha(s.color.a * k);
        for (const auto& m : copies) {
            // Shaders differ in the name of their tint: the base colour is preferred, the main
            // colour is the fallback, and a material with neither is left as it is.
            const char* property = m->HasColor(Shader::kBaseColor) ? Shader::kBaseColor
                                   : m->HasColor(Shader::kMainColor) ? Shader::kMainColor
                                                                     : nullptr;
            if (!property) continue;
            Color c = m->GetColor(property);
            m->SetColor(property, c.WithAlpha(Clamp01(c.a * k)));
        }
        return true;
    };
    co_await RunTween(std::move(fade));
    // Looked up again after the wait, because the fade also ends when the spring is destroyed.
    // springInWorld is cleared only if it still refers to this spring, so one placed meanwhile
    // stays tracked.
    if (SceneObject* s = spring.Get()) {
        if (springInWorld.Get() == s) springInWorld = nullptr;
        host::Destroy(s);
    }
    // Reached whether the fade finished or was cut short, so the next spring can be tested for
    // water.
    springFading = false;
}

// ---- scissors ----------------------------------------------------------------------------------

void PlayerController::HandleScissor() {
    SceneObject* blade = scissorBlade.Get();
    MobileInputUI* panel = mobileInputUI.Get();
    Camera* cam = Camera::Main();
    Touch touch;
    // The blade follows a moving touch only; otherwise it stays where it was last put.
    if (!blade || !panel || !cam || !panel->GetCenterTouch(TouchPhase::Moved, touch)) return;
    // A touch has no depth of its own, so kBladeDepth supplies the third coordinate for the
    // conversion.
    blade->transform().SetPosition(cam->ScreenToWorldPoint({touch.position.x, touch.position.y, kBladeDepth}));
}

}  // namespace game
