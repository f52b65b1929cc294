// The sound of a breakable body's demolition, played through the sound-effect hub at this
// object's position, so that it survives the body's object being put away. By default it fires
// once; `alsoOnDisable` also fires it when the component is disabled before the body broke.
#pragma once

#include <memory>
#include <string>

#include "host/audio/AudioClip.h"
#include "host/audio/MixerGroup.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/packages/BreakableBody.h"

namespace game {

class DemolitionSfx : public host::Component {
    HOST_COMPONENT(DemolitionSfx, host::Component)

    std::shared_ptr<host::AudioClip> clip;
    float volume = 1.0f;  // 0..1
    bool sfx3D = false;
    float maxDistance = 20.0f;
    std::shared_ptr<host::MixerGroup> outputGroup;
    bool playOnce = true;
    bool alsoOnDisable = false;

    // The handler of the body's demolition.
    void OnDemolished(host::BreakableBody& body);
    // Plays the sound through the hub; `reason` says what fired it.
    void FireSfx(const std::string& reason);
    bool fired() const { return _fired; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    host::Ref<host::BreakableBody> _body;
    host::ListenerId _listener = 0;
    bool _fired = false;
};

}  // namespace game
