// A vine or a wire that holds an object in place. A vine is removed by a thrown paper airplane
// entering its trigger volume, a wire by a pointer press on its collider. Once triggered it sinks
// at `dropSpeed` towards the point 1 unit below where it started; the frame it comes within 0.1 of
// that point it releases its EntangledObject and is destroyed.
#pragma once

#include <cstdint>
#include <memory>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Math.h"

namespace game {

class EntangledObject;

enum class EntanglerType : int32_t { Vine = 0, Wire = 1 };

class Entangler : public host::Component {
    HOST_COMPONENT(Entangler, host::Component)

    EntanglerType type = EntanglerType::Vine;
    float dropSpeed = 0.0f;
    host::Ref<EntangledObject> entangledObject;
    host::Ref<host::AudioSource> audioSource;
    std::shared_ptr<host::AudioClip> triggerClip;
    float volume = 1.0f;
    float triggerDelay = 0.0f;

    // Starts the removal, once.
    void TriggerDisappear();

    void OnBeforeFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnColliderPointerDown() override;

private:
    host::Routine CoTriggerSound();

    host::Vector3 targetPosition{};  // 1 unit below the start
    bool startDisappear = false;     // triggered
};

}  // namespace game

HOST_ENUM(game::EntanglerType, "EntanglerType", {"Vine", 0}, {"Wire", 1})
