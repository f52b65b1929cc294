/*
 * Both ways of triggering end in TriggerDisappear, which only sets a flag and starts the sound.
 * OnFrame does the rest: it moves the entangler while the flag is set, and releases the held
 * object once the target is near. The target is fixed before the first frame, from the position
 * the entangler has then.
 */
#include "game/threads/Entangler.h"

#include "game/threads/EntangledObject.h"
#include "host/core/Engine.h"
#include "host/core/Transform.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

namespace {
constexpr float kSinkDepth = 1.0f;
constexpr float kReleaseDistance = 0.1f;
}  // namespace

HOST_REGISTER_COMPONENT(Entangler, 0) {
    HOST_FIELD(t, type);
    HOST_FIELD(t, dropSpeed);
    HOST_FIELD(t, entangledObject);
    HOST_FIELD(t, audioSource);
    HOST_FIELD(t, triggerClip);
    HOST_FIELD(t, volume);
    HOST_FIELD(t, triggerDelay);
    HOST_FIELD(t, targetPosition);
    HOST_FIELD(t, startDisappear);
    t.Operation("TriggerDisappear", &Entangler::TriggerDisappear);
}

void Entangler::OnBeforeFirstFrame() {
    startDisappear = false;
    targetPosition = transform().position() - Vector3{0, kSinkDepth, 0};
    if (!audioSource) {
        AudioSource* src = object().AddComponent<AudioSource>();
        src->SetPlayOnCreation(false);
        audioSource = src;
    }
}

void Entangler::OnTriggerEnter(Collider& other) {
    if (type == EntanglerType::Vine && other.CompareTag("PaperAirplane")) TriggerDisappear();
}

void Entangler::OnColliderPointerDown() {
    if (type == EntanglerType::Wire) TriggerDisappear();
}

void Entangler::TriggerDisappear() {
    // The flag is not cleared after a trigger, so further hits or presses neither restart the
    // sinking nor repeat the sound.
    if (startDisappear) return;
    startDisappear = true;
    if (triggerClip) StartRoutine(CoTriggerSound());
}

Routine Entangler::CoTriggerSound() {
    if (triggerDelay > 0.0f) co_await WaitSeconds(triggerDelay);
    if (AudioSource* src = audioSource.Get(); src && triggerClip) {
        src->SetVolume(volume);
        src->PlayOneShot(triggerClip, volume);
    }
}

void Entangler::OnFrame() {
    // Destroy leaves the object pending for a while; without this test a further frame could call
    // StartMove on the held object again.
    if (object().destroyPending()) return;
    // While triggered it sinks towards the point below its start.
    if (startDisappear) {
        // MoveTowards does not overshoot. With dropSpeed 0.5 the release comes after about 1.8
        // seconds, when 0.9 of the 1 unit is covered.
        transform().SetPosition(
            Vector3::MoveTowards(transform().position(), targetPosition, dropSpeed * Time::FrameTime()));
    }
    // Close enough (whether triggered or not): the held object goes free and the entangler goes.
    if (Vector3::Distance(transform().position(), targetPosition) <= kReleaseDistance) {
        if (EntangledObject* held = entangledObject.Get()) held->StartMove();
        Destroy(&object());
    }
}

}  // namespace game
