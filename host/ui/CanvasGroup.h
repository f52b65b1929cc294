// Canvas groups: opacity and pointer switches for a UI subtree. Nested groups multiply their
// alpha and AND their flags, up to a group that ignores its parents. A disabled group has no
// effect.
#pragma once

#include "host/core/Component.h"

namespace host {

class CanvasGroup final : public Component {
    HOST_COMPONENT(CanvasGroup, Component)

    float alpha = 1.0f;
    bool interactable = true;   // buttons and controls under it take input
    bool blocksPointer = true;  // its elements are hit by the UI ray cast
    bool ignoreParentGroups = false;

    // The combined state of the groups on this object and its parents.
    struct Effective {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksPointer = true;
    };
    static Effective EffectiveFor(const SceneObject& object);
};

}  // namespace host
