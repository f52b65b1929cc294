// Hint objects that appear and then breathe: when the sequence starts its items are activated,
// their visible parts fade in from transparent (game time, linear) and each one pulses in scale
// for as long as the component's routines run. It starts once per component: `_running` is set
// on the start and never cleared, and other components read it by that name.
//
// The thread tutorial stops the pulsing by writing 0 to `pulseSpeed`, which the pulse reads
// every frame: the items then keep the scale factor of that moment.
#pragma once

#include <string>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/render/Shader.h"

namespace host {
class Material;
}

namespace game {

// One hint object of the sequence.
struct PulseItem {
    host::Ref<host::Transform> target;
    bool affectX = true;
    bool affectY = true;
    bool affectZ = true;
    host::Vector3 baseScale{0.0f, 0.0f, 0.0f};  // the target's local scale, recorded at the start
};

class PinholeInlineSequence : public host::Component {
    HOST_COMPONENT(PinholeInlineSequence, host::Component)

    bool autoStartOnEnable = true;
    float beginDelay = 0.0f;
    std::vector<PulseItem> pulsingItems;
    float pulseScaleMin = 0.95f;
    float pulseScaleMax = 1.08f;
    float pulseSpeed = 2.0f;  // radians per second, read every frame
    bool fadeInOnStart = true;
    float fadeInDuration = 0.6f;
    float fadeTargetAlpha = 1.0f;
    bool includeChildrenForFade = true;
    std::string pipelineBaseColorProp = host::Shader::kBaseColor;
    std::string standardColorProp = host::Shader::kMainColor;
    bool forceTransparentBlend = true;

    // Starts the sequence unless it has started before.
    void StartSequence();
    // The one-way switch of a material to alpha-blended drawing; the caller checks
    // forceTransparentBlend.
    static bool TrySetMaterialTransparent(host::Material* m);

    void OnEnable() override;

private:
    host::Routine CoMain();
    host::Routine PulseScalePerItem();
    host::Routine FadeInVisibleParts(std::vector<PulseItem> items, float duration, float targetAlpha);

    bool _running = false;
    host::RoutineHandle _pulseCo;
};

}  // namespace game

HOST_RECORD(game::PulseItem)
