/*
 * Folds the enabled groups from an object up through its parents into one effective state,
 * starting from fully opaque and interactive. Alphas multiply, so 0.5 inside 0.5 gives 0.25, and
 * one false flag is enough to switch the result off.
 */
#include "host/ui/CanvasGroup.h"

#include "host/core/SceneObject.h"

namespace host {

HOST_REGISTER_COMPONENT(CanvasGroup, 0) {
    HOST_FIELD(t, alpha);
    HOST_FIELD(t, interactable);
    HOST_FIELD(t, blocksPointer);
    HOST_FIELD(t, ignoreParentGroups);
}

CanvasGroup::Effective CanvasGroup::EffectiveFor(const SceneObject& object) {
    Effective e;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->object().components()) {
            if (!c->Type().IsA(StaticType()) || !c->enabled()) continue;
            const auto& g = static_cast<const CanvasGroup&>(*c);
            e.alpha *= Clamp01(g.alpha);
            e.interactable = e.interactable && g.interactable;
            e.blocksPointer = e.blocksPointer && g.blocksPointer;
            stop = stop || g.ignoreParentGroups;
        }
        // Checked after the object's whole component list, so other groups on the same object
        // still count; only the parents are cut off.
        if (stop) break;
    }
    return e;
}

}  // namespace host
