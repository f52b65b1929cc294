/*
 * Carries out what the character does in the world: riding wood, bouncing on springs, throwing
 * airplanes and setting springs down. Physics contacts drive the ride and the bounce, while
 * aiming, throwing and placing happen when a controller calls those steps. The steps rely on
 * shared state: isGrounded as GroundTest last left it and dirToMouse as last set, so both must be
 * current before PlaceAimLine or HandleSpring runs. Facing is read from the sign of the
 * character's x scale, which PlaceAimLine may flip, so a throw or placement that follows uses the
 * new side. The end of a throw and the second spring push come later, from routines.
 */
#include "game/player/PlayerControllerCore.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/player/PaperAirplane.h"
#include "game/player/SpringPlacement.h"
#include "host/anim/Animator.h"
#include "host/core/Engine.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/RigidBody.h"
#include "host/render/Shader.h"
#include "host/render/SpriteRenderer.h"

namespace game {

using namespace host;

namespace {
constexpr float kMaxAimAngle = 60.0f;
constexpr float kAimLineWidth = 0.2f;
constexpr float kThrowDuration = 0.5f;
constexpr float kSpringSecondBounceDelay = 0.1f;
const Color kAimLineColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}  // namespace

void PlayerControllerCore::GroundTest() {
    Transform* check = groundCheckTransform.Get();
    if (!check) return;
    isGrounded = Physics::OverlapSphere(check->position(), groundCheckRadius, overlapScratch_, groundLayer,
                                        QueryTriggers::Collide) > 0;
}

void PlayerControllerCore::TakeFirstPose() {
    GroundTest();
    if (Animator* a = animator.Get()) {
        a->SetBool("isJumping", !isGrounded);
        a->ResetTrigger("Throw");
    }
}

float PlayerControllerCore::FacingSign() const { return transform().localScale().x >= 0.0f ? 1.0f : -1.0f; }

Transform* PlayerControllerCore::WoodRoot(const Contact& c) const {
    // With a body, the tag must sit on the body's own object, which need not be the top of its
    // hierarchy. Wood without a body is recognised by its topmost object instead, so a tag on a
    // child collider alone does not count.
    if (c.body) return &c.body->transform();
    if (c.collider) {
        if (RigidBody* attached = c.collider->attachedBody()) return &attached->transform();
        return c.collider->transform().root();
    }
    return nullptr;
}

// ---- contacts ----------------------------------------------------------------------------------

void PlayerControllerCore::StartRiding(Transform& wood) {
    currentWood = &wood;
    RideStarted(wood);
}

void PlayerControllerCore::OnContactStart(const Contact& c) {
    if (c.collider && c.collider->CompareTag("Spring")) {
        SpringBounce(c);
        return;
    }
    Transform* root = WoodRoot(c);
    if (root && root->object().CompareTag(woodTag)) {
        // Counted because one piece of wood can touch through several colliders: with two contacts
        // the count is 2, and losing one leaves 1, so the ride goes on.
        ++woodContacts;
        if (!currentWood) StartRiding(*root);
    }
}

void PlayerControllerCore::OnContactStay(const Contact& c) {
    Transform* root = WoodRoot(c);
    // Takes up a ride when currentWood is empty although the contact lasts. woodContacts is left
    // alone, since it counts starts and ends only.
    if (root && root->object().CompareTag(woodTag) && !currentWood) StartRiding(*root);
}

void PlayerControllerCore::OnContactEnd(const Contact& c) {
    Transform* root = WoodRoot(c);
    if (root && root->object().CompareTag(woodTag)) {
        // The floor of 0 absorbs an end whose start was not counted. At -1 the next start would
        // give 0 and its end -1 again, so the test below would miss the end of that ride.
        woodContacts = std::max(0, woodContacts - 1);
        if (woodContacts == 0) {
            currentWood = nullptr;
            // An uncounted end also arrives here with the count at 0, so an override has to cope
            // with no ride being under way.
            RideEnded();
        }
    }
}

// ---- aim line and throw ------------------------------------------------------------------------

void PlayerControllerCore::MakeAimLine() {
    SceneObject* lineObj = Engine::Current().CreateObject("DirectionLine", object().scene());
    if (style_.lineIsChild) {
        lineObj->transform().SetParent(&transform(), false);
        lineObj->transform().SetLocalPosition(Vector3::Zero());
    }
    LineRenderer* line = lineObj->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetWidth(style_.lineWidth, style_.lineWidth);
    if (style_.lineStartsTiled) line->textureMode = LineTextureMode::Tile;
    const bool custom = style_.lineStartsWithCustomMaterial && customLineMaterial;
    line->SetSharedMaterial(custom ? customLineMaterial : Material::Create(Shader::kSpriteDefault));
    line->SetColors(kAimLineColor, kAimLineColor);
    line->SetEnabled(false);
    const Vector3 p = transform().position();
    line->SetPosition(0, p);
    line->SetPosition(1, p);
    lr = line;
}

void PlayerControllerCore::CollapseAimLine() {
    LineRenderer* line = lr.Get();
    if (!line) return;
    const Vector3 p = transform().position();
    // Points 0 and 1 must exist before they are set, and a line supplied by the scene may have
    // another count. PlaceAimLine relies on this, as it sets both points without setting the
    // count.
    line->SetPositionCount(2);
    line->SetPosition(0, p);
    line->SetPosition(1, p);
}

void PlayerControllerCore::HideAimLine() {
    LineRenderer* line = lr.Get();
    if (!line) return;
    line->SetEnabled(false);
    CollapseAimLine();
}

bool PlayerControllerCore::PlaceAimLine(LineRenderer& line, bool turnTowardsAim) {
    if (!isGrounded) {
        CollapseAimLine();
        return false;
    }
    float facing = FacingSign();
    // An aim within 0.01 of vertical keeps the present side, so tiny sideways changes do not flip
    // the character back and forth. A turn changes only the sign of x, so the size stays: 0.5
    // becomes -0.5.
    if (turnTowardsAim && std::fabs(dirToMouse.x) > 0.01f) {
        const float aimSign = dirToMouse.x >= 0.0f ? 1.0f : -1.0f;
        if (aimSign != facing) {
            Vector3 s = transform().localScale();
            s.x = aimSign * std::fabs(s.x);
            transform().SetLocalScale(s);
            facing = aimSign;
        }
    }
    // A zero direction has no angle and counts as straight ahead. Facing right, (0.6, 0.8) is
    // about 53 degrees off and valid, while (0.28, 0.96) is about 74 and refused. Facing left,
    // (0.6, 0.8) is about 127 off, so it passes only if the character has turned first.
    const float angle = dirToMouse == Vector2::Zero() ? 0.0f : Vector2::Angle({facing, 0.0f}, dirToMouse);
    if (angle > kMaxAimAngle) {
        CollapseAimLine();
        return false;
    }
    // From just ahead of the hands, 0.4 to 5 units along the aim.
    const Vector3 p = transform().position();
    const Vector2 d = dirToMouse;
    // The distances hold for a dirToMouse of length 1. At (2, 1), facing right and aiming along
    // (1, 0), the line runs from (2.8, 0.8) to (7.4, 0.8).
    line.SetPosition(0, {p.x + facing * 0.4f + d.x * 0.4f, p.y - 0.2f + d.y * 0.4f, p.z});
    line.SetPosition(1, {p.x + facing * 0.4f + d.x * 5.0f, p.y - 0.2f + d.y * 5.0f, p.z});
    if (style_.widenLineOnAim) {
        line.SetWidth(kAimLineWidth, kAimLineWidth);
        line.textureMode = LineTextureMode::Tile;
    }
    // Compared first so that the material is assigned once, not on every aimed frame. This also
    // brings the custom material to a line that started with another one.
    if (customLineMaterial && line.sharedMaterial() != customLineMaterial) line.SetSharedMaterial(customLineMaterial);
    return true;
}

bool PlayerControllerCore::ThrowCooledDown() const {
    // The starting value of -999 lets the first throw pass even at time 0.
    return static_cast<float>(Time::GameTime()) - lastThrowTime > throwCooldown;
}

void PlayerControllerCore::ThrowAirplane() {
    // Neither the cooldown, the ground nor the aim is tested here, so the caller has to settle
    // them first. Without a prefab the animation, sound, stop and cooldown still take place.
    const float now = static_cast<float>(Time::GameTime());
    const float facing = FacingSign();
    isThrowing = true;
    if (SceneObject* previous = currentAirplane.Get()) host::Destroy(previous);
    if (Animator* a = animator.Get()) a->SetTrigger("Throw");
    PlayAbilitySound(AbilitySound::Throw);
    moveInput = 0.0f;
    if (RigidBody* body = rb.Get()) {
        const Vector3 v = body->velocity();
        // Only the walking axis is stopped; keeping y lets a rise or fall carry on.
        body->SetVelocity({0.0f, v.y, v.z});
    }
    const Vector3 p = transform().position();
    // The airplane starts at the point the aim line is measured from, 0.4 towards the facing and
    // 0.2 down.
    SceneObject* plane = paperAirplanePrefab
                             ? host::Instantiate(*paperAirplanePrefab, {p.x + facing * 0.4f, p.y - 0.2f, p.z},
                                                 Quaternion::Identity())
                             : nullptr;
    currentAirplane = plane;
    if (plane) PaperAirplane::Launch(*plane, dirToMouse, throwSpeed);
    StartRoutine(ResumeMoveAfterThrow());
    lastThrowTime = now;
    if (plane) host::Destroy(plane, style_.airplaneLifetime);
}

Routine PlayerControllerCore::ResumeMoveAfterThrow() {
    // A fixed time, not the animation's end, closes the throw, so a longer clip needs a larger
    // kThrowDuration.
    co_await WaitSeconds(kThrowDuration);
    isThrowing = false;
}

// ---- springs -----------------------------------------------------------------------------------

void PlayerControllerCore::HandleSpring(bool place) {
    Transform* indicator = springIndicator.Get();
    // The indicator is hidden only by a call, so this step must keep running after the player
    // leaves the Spring state.
    if (playerState != PlayerState::Spring || !isGrounded) {
        if (indicator) indicator->object().SetActive(false);
        return;
    }
    bool onSpring = false;
    if (Transform* check = groundCheckTransform.Get()) {
        // Searches all layers, unlike GroundTest, because a spring need not be in groundLayer. The
        // buffer is shared with that test, so only the first n entries are read.
        const int n = Physics::OverlapSphere(check->position(), groundCheckRadius, overlapScratch_, LayerMask::All(),
                                             QueryTriggers::UseGlobal);
        for (int i = 0; i < n && !onSpring; ++i) onSpring = overlapScratch_[static_cast<size_t>(i)]->CompareTag("Spring");
    }
    const bool right = FacingSign() > 0.0f;
    const Vector3 p = transform().position();
    // 1 unit ahead on the right, 0.8 on the left, at the feet.
    const float depth = style_.springAtCharacterDepth ? p.z : 0.0f;
    const Vector3 ahead = right ? Vector3{p.x + 1.0f, p.y - 0.83f, depth} : Vector3{p.x - 0.8f, p.y - 0.83f, depth};
    // Against a wall or a step's face the spring is pulled back to stand flush against it.
    const std::optional<Vector3> spot = onSpring ? std::nullopt : SpringSpot(transform(), ahead, springInWorld.Get());
    if (indicator) {
        indicator->object().SetActive(!onSpring && spot);
        // The preview stands where the spring would, at the character's depth.
        if (spot) indicator->SetPosition({spot->x, spot->y, p.z});
    }
    // Refusing while on a spring also keeps the one underfoot from being destroyed as the old
    // spring.
    if (onSpring || !place) return;
    if (!spot) return;  // boxed in: no clear ground in front of the feet
    const Vector3 at = *spot;

    // The old spring goes only once a spot is found, so a boxed-in attempt leaves it standing.
    if (SceneObject* old = springInWorld.Get()) host::Destroy(old);
    springInWorld = nullptr;
    if (!springPrefab) return;
    SceneObject* spring = host::Instantiate(*springPrefab, at, Quaternion::Identity());
    springInWorld = spring;
    if (!spring) return;
    auto sprites = spring->GetComponentsInChildren<SpriteRenderer>(true);
    if (!sprites.empty()) {
        // Flipping the sprites leaves the spring's scale untouched; only a spring without sprites
        // is mirrored through its x scale.
        for (SpriteRenderer* sr : sprites) sr->flipX = !right;
    } else {
        Vector3 s = spring->transform().localScale();
        s.x = right ? std::fabs(s.x) : -std::fabs(s.x);
        spring->transform().SetLocalScale(s);
    }
}

void PlayerControllerCore::SpringBounce(const Contact& c) {
    if (RigidBody* body = rb.Get()) {
        const Vector3 v = body->velocity();
        // The upward speed is set, not added, so the height does not depend on how fast the
        // character fell: 4 * 1.5 gives 6 by default.
        body->SetVelocity({v.x, jumpForce * springMultiplier, v.z});
    }
    if (Animator* a = c.collider->GetComponent<Animator>()) a->SetTrigger("Bounce");
    PlayAbilitySound(AbilitySound::SpringBounce);
    StartRoutine(SpringJumpDelay());
}

Routine PlayerControllerCore::SpringJumpDelay() {
    co_await WaitSeconds(kSpringSecondBounceDelay);
    if (RigidBody* body = rb.Get()) {
        const Vector3 v = body->velocity();
        // Restores the full upward speed instead of adding to it, and reads x and z afresh so that
        // steering during the delay is kept.
        body->SetVelocity({v.x, jumpForce * springMultiplier, v.z});
    }
}

}  // namespace game
