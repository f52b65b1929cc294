// An ambient loop of a player area: it fades in to `volume` while the player is inside the
// trigger volume on this object and out when the player leaves. A new fade starts from the
// current volume and replaces the running one, so leaving and coming back during a fade turns it
// around where it is. Fades run on game time.
#pragma once

#include <memory>
#include <string>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Routine.h"

namespace game {

class AreaLoopSimple : public host::Component {
    HOST_COMPONENT(AreaLoopSimple, host::Component)

    std::string playerTag = "Player";
    std::shared_ptr<host::AudioClip> loopClip;
    float fadeIn = 1.0f;
    float fadeOut = 1.0f;
    // The level inside (the source's own range stops at 1).
    float volume = 1.5f;

    // Fades the loop from its current volume to `to` over `dur` seconds (at once for 0 or less).
    void StartFade(float to, float dur);
    // Makes the own collider a trigger volume (what a freshly added component expects).
    void Reset();
    host::AudioSource* loopSource() const { return _src.Get(); }

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
    void OnTriggerEnter2D(host::Collider2D& other) override;
    void OnTriggerExit2D(host::Collider2D& other) override;

private:
    host::Routine CoFade(float to, float dur);

    host::Ref<host::AudioSource> _src;
    host::RoutineHandle _fadeCo;
};

}  // namespace game
