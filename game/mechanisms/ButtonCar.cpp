/*
 * Runs a button that turns on wind at once and sends a car off later. A paper airplane's hit sets
 * _buttonRealPressed; from then on OnFrame looks for the thread each frame and starts CoSequence,
 * which shows the walls, fades in the drive sound and moves the car along two segments. The wind
 * sound is independent of the drive: the relay on the hearing area sets _insideWindArea, which
 * chooses its volume. ResetSceneLike stops the routines and clears the flags, so a new hit can
 * begin the cycle again.
 */
#include "game/mechanisms/ButtonCar.h"

#include <algorithm>

#include "game/fade/FadeTimes.h"
#include "game/mechanisms/MechanismSupport.h"
#include "host/core/Engine.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ButtonCar, 0) {
    HOST_FIELD(t, button);
    HOST_FIELD(t, car);
    HOST_FIELD(t, wallsDuringMove);
    HOST_FIELD(t, threadNames);
    HOST_FIELD(t, searchRoot);
    HOST_FIELD(t, fullPressLocalPos);
    HOST_FIELD(t, pressTime);
    HOST_FIELD(t, _buttonInitPos);
    HOST_FIELD(t, carTargetLocalPos1);
    HOST_FIELD(t, carMoveTime1);
    HOST_FIELD(t, carTargetLocalPos2);
    HOST_FIELD(t, carMoveTime2);
    HOST_FIELD(t, waitBetweenSegments);
    HOST_FIELD(t, _carInitPos);
    DescribeMoveLoop(t);
    DescribeButtonClick(t);
    HOST_FIELD(t, windObject);
    HOST_FIELD(t, windLoopSource);
    HOST_FIELD(t, windLoopClip);
    HOST_FIELD(t, windLoopVolume);
    HOST_FIELD(t, windFadeOut);
    HOST_FIELD(t, windHearArea);
    HOST_FIELD(t, hearerTag);
    HOST_FIELD(t, _insideWindArea);
    HOST_FIELD(t, _buttonRealPressed);
    HOST_FIELD(t, _sequenceStarted);
    t.Operation("HandleButtonHit", &ButtonCar::HandleButtonHit);
    t.Operation("OnHearEnter", &ButtonCar::OnHearEnter);
    t.Operation("OnHearExit", &ButtonCar::OnHearExit);
}

HOST_REGISTER_COMPONENT(WindHearAreaRelay, 0) {
    HOST_FIELD(t, owner);
    HOST_FIELD(t, hearerTag);
}

namespace {

void SetAll(const std::vector<Ref<SceneObject>>& objects, bool active) {
    for (const Ref<SceneObject>& r : objects)
        if (SceneObject* o = r.Get()) o->SetActive(active);
}

// A silent looping source that the mechanism fills in when it plays.
void PrepareLoop(AudioSource* s) {
    if (!s) return;
    s->SetPlayOnCreation(false);
    s->SetLoop(true);
    // Volume zero and no clip: the code that starts a loop sets both, so nothing is heard before
    // then.
    s->SetVolume(0.0f);
    s->SetClip(nullptr);
}
}  // namespace

void ButtonCar::OnCreate() {
    if (Transform* b = button.Get()) _buttonInitPos = b->localPosition();
    if (Transform* c = car.Get()) _carInitPos = c->localPosition();
    // Tells ResetSceneLike that both start positions have been read.
    _created = true;
    SetAll(wallsDuringMove, false);
    if (SceneObject* w = windObject.Get()) w->SetActive(false);
    if (AudioSource* s = buttonSFXSource.Get()) s->SetPlayOnCreation(false);
    PrepareLoop(moveLoopSource.Get());
    if (AudioSource* s = moveLoopSource.Get()) s->SetSpatialBlend(moveSpatialBlend);
    PrepareLoop(windLoopSource.Get());
    // The hearing area becomes a trigger volume that reports to this car.
    if (SceneObject* area = windHearArea.Get()) {
        Collider* col = area->GetComponent<Collider>();
        if (!col) col = area->AddComponent<BoxCollider>();
        col->SetTrigger(true);
        auto* relay = area->GetComponent<WindHearAreaRelay>();
        if (!relay) relay = area->AddComponent<WindHearAreaRelay>();
        // Runs for a relay that was already there as well, so it always reports to this car with
        // the current tag.
        relay->Init(this, hearerTag);
    }
}

void ButtonCar::OnContactStart(const Contact& c) {
    if (c.collider && c.collider->CompareTag("PaperAirplane")) HandleButtonHit();
}

void ButtonCar::HandleButtonHit() {
    // 1. Once until reset.
    if (_buttonRealPressed) return;
    // Besides blocking further hits, this flag arms the check in OnFrame; the car itself does not
    // start here.
    _buttonRealPressed = true;
    // 2.-3. Click, and the button sinks all the way.
    PressButton(*this, buttonSFXSource.Get(), buttonSFXClip, buttonSFXVolume, button.Get(), _buttonInitPos,
                fullPressLocalPos, pressTime);
    // 4. Wind on.
    if (SceneObject* w = windObject.Get()) w->SetActive(true);
    StartWindLoop();
}

void ButtonCar::StartWindLoop() {
    AudioSource* s = windLoopSource.Get();
    if (!s || !windLoopClip) return;
    s->SetClip(windLoopClip);
    if (!s->isPlaying()) s->Play();
    // The loop is started even with the hearer outside, at volume zero, because OnHearEnter only
    // acts on a source that is already playing.
    s->SetVolume(_insideWindArea ? windLoopVolume : 0.0f);
}

void ButtonCar::OnFrame() {
    // The flags are tested first, so the search by name runs only between the hit and the start of
    // the drive.
    if (_buttonRealPressed && !_sequenceStarted && IsThreadReady()) StartRoutine(CoSequence());
}

bool ButtonCar::IsThreadReady() const { return AnyByNameActiveInHierarchy(threadNames, searchRoot.Get()); }

Routine ButtonCar::CoSequence() {
    // 1. Once; the walls block the way during the drive.
    if (_sequenceStarted) co_return;
    // Set before the first wait and left set after arrival. It ends the polling in OnFrame, so the
    // car drives once until a reset, even if the thread stays active.
    _sequenceStarted = true;
    SetAll(wallsDuringMove, true);
    // 2. The drive loop fades in first.
    if (AudioSource* s = moveLoopSource.Get(); s && moveLoopClip) {
        s->SetClip(moveLoopClip);
        // Zero before Play, so the loop does not sound at an old volume before the fade takes
        // over.
        s->SetVolume(0.0f);
        s->Play();
        // The fade is awaited, so the car stands still until it is done; with no source or clip
        // the drive starts at once. The floor keeps a zero or negative fade time from reaching the
        // fade.
        co_await FadeVolume(s, moveLoopVolume, std::max(moveFadeIn, fade::kShortestFade));
    }
    // 3.-5. Two segments, each from where the car is, with an optional pause between them.
    if (Transform* c = car.Get())
        co_await LerpLocalPosition(c, c->localPosition(), carTargetLocalPos1,
                                   std::max(carMoveTime1, fade::kShortestFade));
    if (waitBetweenSegments > 0.0f) co_await WaitSeconds(waitBetweenSegments);
    // The second segment starts from the car's position at this moment, so anything that moved it
    // during the pause causes no jump back to the first target.
    if (Transform* c = car.Get())
        co_await LerpLocalPosition(c, c->localPosition(), carTargetLocalPos2,
                                   std::max(carMoveTime2, fade::kShortestFade));
    // 6. Arrived: the way is free.
    SetAll(wallsDuringMove, false);
    // 7. The drive loop fades out and stops.
    co_await EndMoveLoop(moveLoopSource, moveFadeOut, {});
}

void ButtonCar::OnHearEnter() {
    // Recorded even when no loop is playing, so that a hit made while the hearer is already inside
    // starts the wind at full volume.
    _insideWindArea = true;
    AudioSource* s = windLoopSource.Get();
    if (!s || !s->isPlaying()) return;
    // Otherwise a fade left from the last exit would keep lowering the volume set below.
    _windFadeCo.Stop();
    s->SetVolume(windLoopVolume);
}

void ButtonCar::OnHearExit() {
    _insideWindArea = false;
    AudioSource* s = windLoopSource.Get();
    if (!s || !s->isPlaying()) return;
    _windFadeCo.Stop();
    // The handle is kept so that the next entry can stop this fade midway.
    _windFadeCo = StartRoutine(FadeVolume(s, 0.0f, std::max(windFadeOut, fade::kShortestFade)));
}

void ButtonCar::ResetSceneLike(bool /*instant*/) {
    // Comes first, so that no drive, button or fade routine writes a position or volume after the
    // values restored below.
    StopAllRoutines();
    _windFadeCo = {};
    for (AudioSource* s : {moveLoopSource.Get(), windLoopSource.Get()}) {
        if (!s || !s->isPlaying()) continue;
        s->Stop();
        // Dropping the clip is harmless to the next cycle, since StartWindLoop and CoSequence set
        // it again before they play.
        s->SetClip(nullptr);
        s->SetVolume(0.0f);
    }
    // A car that was never created has no start positions to go back to.
    if (_created) {
        // Car and button jump back at once; the parameter is not used, so there is no gradual
        // return.
        if (Transform* c = car.Get()) c->SetLocalPosition(_carInitPos);
        if (Transform* b = button.Get()) b->SetLocalPosition(_buttonInitPos);
    }
    SetAll(wallsDuringMove, false);
    if (SceneObject* w = windObject.Get()) w->SetActive(false);
    _insideWindArea = false;
    // Both flags go together: with only _sequenceStarted cleared, OnFrame would send the car off
    // again without a new hit as soon as the thread was ready.
    _buttonRealPressed = false;
    _sequenceStarted = false;
}

// ---- the hearing area ----------------------------------------------------------------------------

void WindHearAreaRelay::Init(ButtonCar* o, std::string tag) {
    owner = o;
    hearerTag = std::move(tag);
}

// Includes the owner test, because both trigger callbacks use owner without checking it
// themselves.
bool WindHearAreaRelay::Hears(const Collider& other) const {
    // An empty tag lets any collider count as the hearer.
    return owner && (hearerTag.empty() || other.CompareTag(hearerTag));
}

void WindHearAreaRelay::OnTriggerEnter(Collider& other) {
    if (Hears(other)) owner->OnHearEnter();
}

void WindHearAreaRelay::OnTriggerExit(Collider& other) {
    if (Hears(other)) owner->OnHearExit();
}

}  // namespace game
