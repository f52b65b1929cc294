// Copies of live scene objects: the whole tree with names, tags, layers, own active flags, local
// placements, components, enabled flags and every registered field. References that point into
// the original tree point at the copy's own objects and components; references out of it stay
// as they are. Run-time listeners of scene events are not copied.
#pragma once

#include <unordered_map>

#include "host/core/Engine.h"

namespace host {

// The copy's root: under `parent` with the original's local placement, or, without a parent, a
// root of the original's scene with the original's world placement. Creation and enable of the
// copy run in priority order once the whole copy exists (at once, unless the engine is staging).
SceneObject* Clone(const SceneObject& original, Transform* parent = nullptr);

// Where references of a copy point: original objects and components to their copies; targets
// that are not in it are kept.
struct CloneMap {
    std::unordered_map<const Object*, Object*> targets;
    Object* operator()(Object* o) const {
        if (!o) return nullptr;
        auto it = targets.find(o);
        return it == targets.end() ? o : it->second;
    }
};

// Copies one value of the C++ type that `type` describes, mapping references through `remap`.
void CopyFieldValue(const TypeDesc& type, const void* from, void* to, const CloneMap& remap);

}  // namespace host
