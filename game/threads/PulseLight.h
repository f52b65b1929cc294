// A pulsing highlight: the alpha of some sprites and UI images and the uniform scale of a node
// rise and fall linearly, one full pulse every pulseDuration seconds of game time.
#pragma once

#include <vector>

#include "host/core/Component.h"
#include "host/render/SpriteRenderer.h"
#include "host/ui/UiImage.h"

namespace game {

class PulseLight : public host::Component {
    HOST_COMPONENT(PulseLight, host::Component)

    std::vector<host::Ref<host::SpriteRenderer>> targetSprites;
    std::vector<host::Ref<host::UiImage>> targetImages;
    host::Ref<host::Transform> scaleRoot;  // own transform when empty
    float pulseDuration = 2.0f;
    float minAlpha = 0.3f;
    float maxAlpha = 1.0f;
    float minScale = 1.0f;
    float maxScale = 1.1f;
    bool affectAlpha = true;
    bool affectScale = true;

    // (Re)starts the pulse.
    void StartPulsing();
    // Stops it and leaves the targets at the bottom of the pulse (minAlpha, minScale).
    void StopPulsing();
    bool isPulsing() const { return pulsing_.IsRunning(); }
    host::Routine Pulse();
    host::Routine Animate(float a0, float a1, float s0, float s1, float dur);
    void Apply(float alpha, float scale);

    void OnCreate() override;

private:
    host::RoutineHandle pulsing_;  // the running Pulse routine
};

}  // namespace game
