// A one-shot eased move and scale of the own transform by a fixed delta (for example an icon
// that flies to its place and shrinks after it has faded in).
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace game {

class MoveAndScale : public host::Component {
    HOST_COMPONENT(MoveAndScale, host::Component)

    host::Vector3 deltaLocalPos{-6.45f, 10.46f, 5.5f};
    host::Vector3 deltaLocalScale{-0.227f, -0.227f, -0.227f};
    bool affectX = true;
    bool affectY = true;
    bool affectZ = true;
    float duration = 0.5f;
    bool relativeToInitial = true;
    bool resetBeforeEachRun = true;
    bool stayAtEnd = true;

    // The move: from the current local position and scale to base + delta over `duration`
    // (smoothstep), base being the initial values or, without relativeToInitial, the start.
    // It may be started on any component; it ends early once this component is gone.
    host::Routine Run();
    // Starts Run on this component (the authoring action "Test Run").
    void TestRun();
    // Puts the local position and scale back to the initial values.
    void ResetState();
    // Takes the initial local position and scale once.
    void EnsureCached();

private:
    static host::Routine CoRun(host::Ref<MoveAndScale> self);

    // The initial local position and scale, taken once.
    bool cached_ = false;
    host::Vector3 initPos_{};
    host::Vector3 initScale_{};
};

}  // namespace game
