#include "host/core/Scene.h"

#include <algorithm>

#include "host/core/SceneObject.h"

namespace host {

void Scene::AddRoot(SceneObject* o) {
    // Roots stay in creation order unless moved by sibling index.
    if (roots_.empty() || roots_.back()->sequence() < o->sequence()) {
        roots_.push_back(o);
        return;
    }
    auto it = std::lower_bound(roots_.begin(), roots_.end(), o->sequence(),
                               [](const SceneObject* a, uint64_t s) { return a->sequence() < s; });
    roots_.insert(it, o);
}

void Scene::RemoveRoot(SceneObject* o) {
    // Usually near the end (recent objects) or found by its sequence.
    for (size_t i = roots_.size(); i-- > 0;)
        if (roots_[i] == o) {
            roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

}  // namespace host
