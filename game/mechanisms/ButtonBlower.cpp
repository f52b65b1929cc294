/*
 * Runs a push button that starts wind and a wind sound, plus the relay that tells it whether the
 * hearer stands in the area. A hit leads through Press to the click, the wind object, the loop and
 * the sinking routine. The loop plays even when nobody hears it: _inside only chooses its volume,
 * so hits and area events may come in either order. Creation has to run first, since it silences
 * the sources and ties the relay to this blower.
 */
#include "game/mechanisms/ButtonBlower.h"

#include "game/mechanisms/MechanismSupport.h"
#include "host/core/Engine.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ButtonBlower, 0) {
    HOST_FIELD(t, windObject);
    HOST_FIELD(t, buttonTargetPos);
    HOST_FIELD(t, pressSFXSource);
    HOST_FIELD(t, pressSFXClip);
    HOST_FIELD(t, pressSFXVolume);
    HOST_FIELD(t, windLoopSource);
    HOST_FIELD(t, windLoopClip);
    HOST_FIELD(t, windLoopVolume);
    HOST_FIELD(t, fadeOutTime);
    HOST_FIELD(t, loopArea);
    HOST_FIELD(t, hearerTag);
    HOST_FIELD(t, hasMoved);
    HOST_FIELD(t, _inside);
    HOST_FIELD(t, buttonOriginalPos);
    t.Operation("Press", &ButtonBlower::Press);
    t.Operation("RestoreOriginalState", &ButtonBlower::RestoreOriginalState);
    t.Operation("OnHearerEnterArea", &ButtonBlower::OnHearerEnterArea);
    t.Operation("OnHearerExitArea", &ButtonBlower::OnHearerExitArea);
}

HOST_REGISTER_COMPONENT(WindLoopAreaTrigger, 0) {
    HOST_FIELD(t, owner);
    HOST_FIELD(t, hearerTag);
}

namespace {
// The button always sinks in this time.
constexpr float kButtonMoveSeconds = 0.3f;
}  // namespace

void ButtonBlower::OnCreate() {
    if (AudioSource* s = pressSFXSource.Get()) {
        s->SetPlayOnCreation(false);
        s->SetClip(nullptr);
    }
    if (AudioSource* s = windLoopSource.Get()) {
        s->SetPlayOnCreation(false);
        s->SetLoop(true);
        s->SetClip(nullptr);
        s->SetVolume(0.0f);
    }
    // The hearing area becomes a trigger volume with a kinematic body that reports to this blower.
    if (SceneObject* area = loopArea.Get()) {
        Collider* col = area->GetComponent<Collider>();
        if (!col) col = area->AddComponent<BoxCollider>();
        col->SetTrigger(true);
        auto* body = area->GetComponent<RigidBody>();
        if (!body) body = area->AddComponent<RigidBody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        auto* relay = area->GetComponent<WindLoopAreaTrigger>();
        if (!relay) relay = area->AddComponent<WindLoopAreaTrigger>();
        // A relay already on the area is pointed at this blower too, which overwrites its owner
        // and tag.
        relay->Init(this, hearerTag);
    }
    // Read here as well as in MoveButton, so that a restore before the first press has a position
    // to go back to.
    buttonOriginalPos = transform().localPosition();
}

void ButtonBlower::OnContactStart(const Contact& c) {
    if (c.collider && c.collider->CompareTag("PaperAirplane")) Press();
}

void ButtonBlower::Press() {
    // 1. The click, on every hit.
    AudioSource* click = pressSFXSource.Get();
    if (click && pressSFXClip) click->PlayOneShot(pressSFXClip, pressSFXVolume);
    // 2. Wind on.
    if (SceneObject* w = windObject.Get()) w->SetActive(true);
    StartWindLoop();
    // 3. The button sinks (once until restored).
    StartRoutine(MoveButton());
}

void ButtonBlower::StartWindLoop() {
    AudioSource* s = windLoopSource.Get();
    if (!s || !windLoopClip) return;
    s->SetClip(windLoopClip);
    if (!s->isPlaying()) s->Play();
    // With the hearer outside, the loop runs at volume zero, so a later entry finds it playing and
    // only has to raise the volume.
    s->SetVolume(_inside ? windLoopVolume : 0.0f);
}

Routine ButtonBlower::MoveButton() {
    if (hasMoved) co_return;
    // Set before the first wait, so a second hit during the 0.3 s sink ends at the check above and
    // cannot store a half-sunk position as the original.
    hasMoved = true;
    buttonOriginalPos = transform().localPosition();
    co_await LerpLocalPosition(&transform(), buttonOriginalPos, buttonTargetPos, kButtonMoveSeconds);
}

void ButtonBlower::OnHearerEnterArea() {
    // Stored before the early return: an entry before any press changes no sound, but
    // StartWindLoop reads the flag later.
    _inside = true;
    AudioSource* s = windLoopSource.Get();
    if (!s || !s->isPlaying()) return;
    // A fade still running from the last exit would go on pulling the volume down to zero.
    _fadeCo.Stop();
    s->SetVolume(windLoopVolume);
}

void ButtonBlower::OnHearerExitArea() {
    _inside = false;
    AudioSource* s = windLoopSource.Get();
    if (!s || !s->isPlaying()) return;
    _fadeCo.Stop();
    _fadeCo = StartRoutine(FadeVolume(s, 0.0f, fadeOutTime));
}

void ButtonBlower::RestoreOriginalState() {
    // A button move still running goes on to the pressed position.
    transform().SetLocalPosition(buttonOriginalPos);
    // The next hit may sink the button again. _inside is kept, so the next loop start still goes
    // by the last area event.
    hasMoved = false;
    if (AudioSource* s = windLoopSource.Get()) s->Stop();
    if (SceneObject* w = windObject.Get()) w->SetActive(false);
}

// ---- the hearing area ----------------------------------------------------------------------------

void WindLoopAreaTrigger::Init(ButtonBlower* o, std::string tag) {
    owner = o;
    hearerTag = std::move(tag);
}

bool WindLoopAreaTrigger::Hears(const Collider& other) const {
    // An empty tag matches nothing here.
    return owner && !hearerTag.empty() && other.CompareTag(hearerTag);
}

void WindLoopAreaTrigger::OnTriggerEnter(Collider& other) {
    if (Hears(other)) owner->OnHearerEnterArea();
}

void WindLoopAreaTrigger::OnTriggerExit(Collider& other) {
    if (Hears(other)) owner->OnHearerExitArea();
}

}  // namespace game
