// Marks an object as a gate of the thread tutorial: a click whose UI ray cast (UIGate) or scene
// ray cast (SceneGate) finds this component on the hit object or an ancestor counts as a click
// on the gate.
#pragma once

#include <cstdint>

#include "host/core/Component.h"

namespace game {

enum class ThreadGateType : int32_t { UIGate = 0, SceneGate = 1 };

class ThreadGate : public host::Component {
    HOST_COMPONENT(ThreadGate, host::Component)

    ThreadGateType type = ThreadGateType::SceneGate;

    // The gate of `type` on the object or an ancestor; `expected` (when given) must be that very
    // gate.
    static ThreadGate* Find(host::SceneObject* hit, ThreadGateType type, const ThreadGate* expected = nullptr);
};

}  // namespace game

HOST_ENUM(game::ThreadGateType, "ThreadGateType", {"UIGate", 0}, {"SceneGate", 1})
