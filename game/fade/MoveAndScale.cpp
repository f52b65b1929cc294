/*
 * Moves an object's local position and scale to an end pose that is worked out once, as the run
 * begins. CoRun settles the start and end values and hands a Tween two callbacks: one writes the
 * blended pose, the other ends the tween when the component is gone. The initial pose is taken at
 * the first reset or run, not at creation, so a move made before then becomes part of it.
 */
#include "game/fade/MoveAndScale.h"

#include <algorithm>

#include "game/fade/FadeTimes.h"
#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/core/Tween.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(MoveAndScale, 0) {
    HOST_FIELD(t, deltaLocalPos);
    HOST_FIELD(t, deltaLocalScale);
    HOST_FIELD(t, affectX);
    HOST_FIELD(t, affectY);
    HOST_FIELD(t, affectZ);
    HOST_FIELD(t, duration);
    HOST_FIELD(t, relativeToInitial);
    HOST_FIELD(t, resetBeforeEachRun);
    HOST_FIELD(t, stayAtEnd);
    t.Field("_cached", &MoveAndScale::cached_);
    t.Field("_initPos", &MoveAndScale::initPos_);
    t.Field("_initScale", &MoveAndScale::initScale_);
    t.Operation("TestRun", &MoveAndScale::TestRun);
    t.Operation("ResetState", &MoveAndScale::ResetState);
}

void MoveAndScale::EnsureCached() {
    if (cached_) return;
    initPos_ = transform().localPosition();
    initScale_ = transform().localScale();
    cached_ = true;
}

void MoveAndScale::ResetState() {
    EnsureCached();
    transform().SetLocalPosition(initPos_);
    transform().SetLocalScale(initScale_);
}

Routine MoveAndScale::Run() { return CoRun(this); }

void MoveAndScale::TestRun() { StartRoutine(Run()); }

namespace {
// base + delta on the affected axes; an axis that is not affected keeps its start value.
Vector3 EndOf(Vector3 base, Vector3 delta, Vector3 start, const MoveAndScale& m) {
    return {m.affectX ? base.x + delta.x : start.x, m.affectY ? base.y + delta.y : start.y,
            m.affectZ ? base.z + delta.z : start.z};
}
}  // namespace

Routine MoveAndScale::CoRun(Ref<MoveAndScale> self) {
    MoveAndScale* m = self.Get();
    if (!m) co_return;
    m->EnsureCached();
    // The reset has to come before the start pose is read below; otherwise the blend would set out
    // from wherever an earlier run left the object.
    if (m->resetBeforeEachRun) m->ResetState();
    Transform& tr = m->transform();
    const Vector3 startPos = tr.localPosition();
    const Vector3 startScale = tr.localScale();
    // With relativeToInitial, repeated runs share one end: scale 1 and delta -0.227 give 0.773
    // each time. Without it, and with the reset off and stayAtEnd on, runs add up: 0.773, then
    // 0.546.
    const Vector3 basePos = m->relativeToInitial ? m->initPos_ : startPos;
    const Vector3 baseScale = m->relativeToInitial ? m->initScale_ : startScale;
    const Vector3 endPos = EndOf(basePos, m->deltaLocalPos, startPos, *m);
    const Vector3 endScale = EndOf(baseScale, m->deltaLocalScale, startScale, *m);
    Tween move;
    move.duration = m->duration;
    move.shortest = fade::kShortestFade;
    move.ease = SmoothStep01;
    // The write callback uses the component without a null test, so this condition has to end the
    // tween once the component is gone.
    move.stopWhen = [self] { return !self; };
    move.write = [self, startPos, startScale, endPos, endScale](float k, bool atEnd) {
        MoveAndScale* m = self.Get();
        Transform& tr = m->transform();
        if (!atEnd) {
            tr.SetLocalPosition(Vector3::LerpUnclamped(startPos, endPos, k));
            tr.SetLocalScale(Vector3::LerpUnclamped(startScale, endScale, k));
        } else if (m->stayAtEnd) {
            tr.SetLocalPosition(endPos);
            tr.SetLocalScale(endScale);
        } else {
            tr.SetLocalPosition(m->initPos_);
            tr.SetLocalScale(m->initScale_);
        }
        return true;
    };
    co_await RunTween(std::move(move));
}

}  // namespace game
