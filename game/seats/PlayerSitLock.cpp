#include "game/seats/PlayerSitLock.h"

#include <algorithm>
#include <cmath>

#include "game/player/PlayerController.h"
#include "game/seats/SeatZone.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Math.h"
#include "host/physics/Physics.h"
#include "host/render/LineRenderer.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PlayerSitLock, 0) {
    using P = PlayerSitLock;
    HOST_FIELD(t, playerController);
    HOST_FIELD(t, anim);
    HOST_FIELD(t, sitEnterState);
    HOST_FIELD(t, sitPostState);
    HOST_FIELD(t, sitEnterFallback);
    HOST_FIELD(t, waitTimeAfterSit);
    HOST_FIELD(t, lockPoseAtEnd);
    HOST_FIELD(t, movementToDisable);
    HOST_FIELD(t, followLog);
    HOST_FIELD(t, uprightLerp);
    HOST_FIELD(t, overlapLift);
    HOST_FIELD(t, overlapMask);
    HOST_FIELD(t, sequenceRootToActivate);
    HOST_FIELD(t, sequenceComponent);
    HOST_FIELD(t, sequenceTypeName);
    HOST_FIELD(t, startMethodName);
    HOST_FIELD(t, rb);
    HOST_FIELD(t, zone);
    t.Field("busy", &P::_busy);
    t.Field("sitting", &P::_sitting);
    HOST_FIELD(t, myCols);
    t.Operation("Sit", &P::Sit);
    t.Operation("TriggerSequence", &P::TriggerSequence);
    t.Operation("DisablePCNow", &P::DisablePCNow);
    t.Operation("TryLiftIfOverlapping", &P::TryLiftIfOverlapping);
}

namespace {
// The time each step of the wait for a state may take before the fallback is used.
constexpr float kStateGuardSeconds = 0.25f;
// Progress of the sit-down state at which the glide is complete.
constexpr float kGlideDone = 0.98f;
constexpr const char* kMissingSequence =
    "[PlayerSitLock] 未找到序列组件（FiveImagesSequenceWithTextn）。请在 Inspector 拖入 sequenceComponent "
    "或设置正确的 sequenceTypeName。";
}  // namespace

void PlayerSitLock::OnCreate() {
    rb.Reset(GetComponent<RigidBody>());
    for (Collider* c : object().GetComponentsInChildren<Collider>(true)) myCols.emplace_back(c);
    if (waitTimeAfterSit < 0.0f) waitTimeAfterSit = 0.0f;
}

Animator* PlayerSitLock::Anim() const {
    if (Animator* a = anim.Get()) return a;
    return object().GetComponentInChildren<Animator>(true);
}

void PlayerSitLock::SetCollidersEnabled(bool on) {
    for (const Ref<Collider>& c : myCols)
        if (Collider* col = c.Get()) col->SetEnabled(on);
}

// ---- entering and leaving seats --------------------------------------------------------------------

void PlayerSitLock::OnTriggerEnter(Collider& other) {
    // A free seat becomes the zone; then every entry tries to sit (at once: no key is needed).
    SeatZone* seat = other.object().GetComponent<SeatZone>();
    if (seat && !seat->used) zone.Reset(seat);
    Sit();
}

void PlayerSitLock::OnTriggerExit(Collider& other) {
    SeatZone* z = zone.Get();
    if (z && &other.object() == &z->object() && !_busy && !_sitting) zone.Reset(nullptr);
}

void PlayerSitLock::Sit() {
    SeatZone* z = zone.Get();
    if (_busy || _sitting || !z) return;
    z->KillPromptPermanently();
    DisablePCNow();
    StartRoutine(SitRoutine(zone));
}

void PlayerSitLock::DisablePCNow() {
    PlayerController* pc = playerController.Get();
    if (!pc) pc = GetComponent<PlayerController>();
    if (pc) {
        pc->HideAimLine();
        pc->StopAllRoutines();
        pc->SetEnabled(false);
    }
    if (LineRenderer* line = object().GetComponentInChildren<LineRenderer>(true)) {
        line->SetEnabled(false);
        line->SetPositionCount(0);
    }
    for (const Ref<Component>& c : movementToDisable)
        if (Component* comp = c.Get()) comp->SetEnabled(false);
}

// ---- the sit ---------------------------------------------------------------------------------------

Routine PlayerSitLock::SitRoutine(Ref<SeatZone> seatZone) {
    SeatZone* z = seatZone.Get();
    if (!z) co_return;
    Ref<Transform> seat = z->seatPoint;
    Transform& me = transform();

    // 1. Busy, and the seat is taken.
    _busy = true;
    z->used = true;

    // 2. The body stands still and touches nothing.
    if (RigidBody* body = rb.Get()) {
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
        body->SetKinematic(true);
        body->SetDetectCollisions(false);
        body->SetConstraints(RigidBody::kFreezeAll);
    }
    SetCollidersEnabled(false);

    // 3. The sit-down state from its start.
    Ref<Animator> animator(Anim());
    if (Animator* a = animator.Get()) {
        a->applyRootMotion = false;
        a->speed = 1.0f;
        a->Play(sitEnterState, 0, 0.0f);
    }
    auto inState = [&animator](const std::string& state) {
        Animator* a = animator.Get();
        return a && a->CurrentState(0).IsName(state);
    };

    // 4. Wait for the state; an animator that does not reach it costs the fallback time.
    float guard = 0.0f;
    while (!inState(sitEnterState) && guard < kStateGuardSeconds) {
        co_await NextFrame();
        guard += Time::FrameTime();
    }
    if (guard >= kStateGuardSeconds && sitEnterFallback > 0.0f) co_await WaitSeconds(sitEnterFallback);

    // 5.-6. Glide onto the seat as the state plays.
    const Vector3 fromPos = me.position();
    const Quaternion fromRot = me.rotation();
    if (Transform* s = seat.Get()) {
        for (;;) {
            Animator* a = animator.Get();
            const float k = a ? Clamp(a->CurrentState(0).normalizedTime, 0.0f, 1.0f) : 1.0f;
            s = seat.Get();
            if (!s) break;
            me.SetPosition(fromPos + (s->position() - fromPos) * k);
            me.SetRotation(Quaternion::Slerp(fromRot, s->rotation(), k));
            if (k >= kGlideDone) break;
            co_await NextFrame();
        }
    }

    // 7. Exactly on the seat; lifted once when overlapping; the seated pose.
    if (Transform* s = seat.Get()) me.SetPositionAndRotation(s->position(), s->rotation());
    Physics::SyncTransforms();
    TryLiftIfOverlapping();
    if (Animator* a = animator.Get()) a->CrossFade(sitPostState, 0.05f, 0);

    // 8. Optionally frozen on the last frame of the seated pose.
    if (lockPoseAtEnd) {
        float postGuard = 0.0f;
        while (!inState(sitPostState) && postGuard < kStateGuardSeconds) {
            co_await NextFrame();
            postGuard += Time::FrameTime();
        }
        for (;;) {
            Animator* a = animator.Get();
            if (!a || a->CurrentState(0).normalizedTime >= kGlideDone) break;
            co_await NextFrame();
        }
        if (Animator* a = animator.Get()) {
            a->Play(sitPostState, 0, 0.999f);
            a->Evaluate(0.0f);
            a->speed = 0.0f;
        }
    } else if (Animator* a = animator.Get()) {
        a->speed = 1.0f;
    }

    // 9. Riding the seat: the world pose is kept (the character already sits on the point).
    if (followLog) {
        if (Transform* s = seat.Get()) me.SetParent(s, true);
    }

    // 10. Seated: still kinematic and touching nothing, but free to be moved with the seat.
    _sitting = true;
    if (RigidBody* body = rb.Get()) body->SetConstraints(RigidBody::kFreezeNone);
    SetCollidersEnabled(true);

    // 11.-13. A pause, then the story.
    _busy = false;
    if (waitTimeAfterSit > 0.0f) co_await WaitSeconds(waitTimeAfterSit);
    TriggerSequence();
}

void PlayerSitLock::OnFrame() {
    // The upright hold: the seated character is pulled to the seat's rotation.
    if (!_sitting || uprightLerp <= 0.0f) return;
    SeatZone* z = zone.Get();
    Transform* s = z ? z->seatPoint.Get() : nullptr;
    if (!s) return;
    transform().SetRotation(
        Quaternion::Slerp(transform().rotation(), s->rotation(), Time::FrameTime() * std::max(uprightLerp, 1.0f)));
}

void PlayerSitLock::TryLiftIfOverlapping() {
    auto* capsule = GetComponent<CapsuleCollider>();
    if (!capsule) return;
    Transform& me = transform();
    const Vector3 scale = me.lossyScale();
    const Vector3 centre = me.TransformPoint(capsule->center());
    const float r = std::abs(capsule->radius()) * std::max(std::abs(scale.x), std::abs(scale.z));
    const float half = std::max(0.0f, std::max(capsule->height() * std::abs(scale.y), 2.0f * r) * 0.5f - r);
    const Vector3 up = Vector3::Up();
    Transform* myRoot = me.root();
    for (Collider* c : Physics::OverlapCapsule(centre + up * half, centre - up * half, r, overlapMask,
                                               QueryTriggers::Ignore)) {
        if (c->transform().root() == myRoot) continue;
        me.SetPosition(me.position() + up * std::abs(overlapLift));
        Physics::SyncTransforms();
        return;
    }
}

// ---- the sequence ----------------------------------------------------------------------------------

const TypeInfo* PlayerSitLock::FindTypeByName(const std::string& typeName) {
    if (typeName.empty()) return nullptr;
    return Engine::FindType(typeName);
}

void PlayerSitLock::TriggerSequence() {
    // 1. The sequence's interface.
    if (SceneObject* root = sequenceRootToActivate.Get(); root && !root->activeSelf()) root->SetActive(true);

    // 2. The set component, else the first of the named type, inactive ones included.
    Component* seq = sequenceComponent.Get();
    if (!seq) {
        if (const TypeInfo* type = FindTypeByName(sequenceTypeName)) seq = Engine::Current().FindFirst(*type, true);
    }
    // 3. None.
    if (!seq) {
        Log::Warning(kMissingSequence);
        return;
    }
    // 4. Switched on.
    if (!seq->object().activeSelf()) seq->object().SetActive(true);
    if (!seq->enabled()) seq->SetEnabled(true);
    // 5. Started by name: the operation when it has one, else a message to its object.
    const OperationInfo* op = seq->Type().FindOperation(startMethodName);
    if (op && !op->hasArgument) {
        op->invoke(*seq, Value{});
    } else {
        seq->object().SendMessage(startMethodName);
    }
}

}  // namespace game
