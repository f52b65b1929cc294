// Destroying objects and components: requests during the frame, taking effect in one batch at
// its end (or after a delay), and the batch itself, which frees a whole tree in four sweeps
// (disable, destroy calls, leaving the indexes and the hierarchy, freeing) so that unloading a
// scene stays linear in the number of its objects.
#include <algorithm>

#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Scheduler.h"

namespace host {

void Engine::Destroy(SceneObject* obj) {
    if (!obj || obj->destroyPending_) return;
    std::vector<SceneObject*> tree;
    CollectSubtree(*obj, tree);
    ++SceneObject::destroyRequests_;
    for (SceneObject* o : tree) {
        o->destroyPending_ = true;
        for (auto& c : o->components_) c->destroyPending_ = true;
    }
    destroyQueue_.emplace_back(obj);
}

void Engine::Destroy(SceneObject* obj, float delaySeconds) {
    if (!obj) return;
    if (delaySeconds <= 0.0f) {
        Destroy(obj);
        return;
    }
    timedDestroys_.push_back({Ref<SceneObject>(obj), time_.time + delaySeconds});
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    if (component == component->object_->transform_) {
        Log::Warning("[Engine] A transform cannot be destroyed on its own; destroy its object instead.");
        return;
    }
    component->destroyPending_ = true;
    componentDestroyQueue_.emplace_back(component);
}

void Engine::DestroyImmediate(SceneObject* obj) {
    if (!obj) return;
    std::vector<SceneObject*> tree;
    CollectSubtree(*obj, tree);
    ++SceneObject::destroyRequests_;
    for (SceneObject* o : tree) o->destroyPending_ = true;
    FinishDestroy(tree);
}

void Engine::CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* child : o.transform_->children_) CollectSubtree(child->object(), out);
}

void Engine::Unregister(Component& c) {
    callLists_.Remove(c);
    callLists_.CancelStart(c);
    index_.Remove(c);
}

void Engine::FinishDestroy(std::vector<SceneObject*>& objects) {
    if (objects.empty()) return;
    // 1. Disable: everything of the tree leaves the hierarchy.
    ++SceneObject::destroyRequests_;
    for (SceneObject* o : objects) {
        o->destroyPending_ = true;
        o->freeing_ = true;
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) {
            c->destroyPending_ = true;
            if (c->live_) MakeDead(*c);
        }
    }
    // 2. Destroy calls, for components that were created.
    for (SceneObject* o : objects)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->created_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->OnDestroy();
            }
            scheduler_->StopAll(*c);
        }
    // 3. Leave the indexes, the scene and the parent. Lists that lose many members at once
    // (a scene's roots, the objects of one name) are swept once rather than once per member, so
    // that unloading stays linear in the number of objects.
    bool stagedLeft = false;
    std::vector<std::pair<Scene*, size_t>> rootsLeaving;  // scene, how many of its roots go
    for (SceneObject* o : objects) {
        for (auto& c : o->components_) Unregister(*c);
        for (auto& c : o->components_)
            if (c->staged_) {
                c->staged_ = false;
                stagedLeft = true;
            }
        index_.LeaveWithBatch(*o);
        Transform* parent = o->transform_->parent_;
        if (!parent) {
            auto it = std::find_if(rootsLeaving.begin(), rootsLeaving.end(),
                                   [o](const auto& e) { return e.first == o->scene_; });
            if (it == rootsLeaving.end()) {
                rootsLeaving.emplace_back(o->scene_, 1);
            } else {
                ++it->second;
            }
        } else if (!parent->object().freeing_) {
            std::erase(parent->children_, o->transform_);
        }
    }
    if (stagedLeft) std::erase_if(staged_, [](Component* c) { return !c->staged_ && c->object_->freeing_; });
    for (auto [scene, count] : rootsLeaving) {
        if (count == 1) {
            for (SceneObject* o : objects)
                if (!o->transform_->parent_ && o->scene_ == scene) {
                    scene->RemoveRoot(o);
                    break;
                }
        } else {
            std::erase_if(scene->roots_, [](const SceneObject* r) { return r->freeing_; });
        }
    }
    // 4. Free, children before parents.
    ++SceneObject::componentChanges_;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        SceneObject* o = *it;
        size_t idx = o->masterIndex_;
        if (idx != objects_.size() - 1) {
            std::swap(objects_[idx], objects_.back());
            objects_[idx]->masterIndex_ = idx;
        }
        objects_.pop_back();  // deletes the object and its components
    }
}

void Engine::ProcessDestroyQueue() {
    if (!timedDestroys_.empty()) {
        std::erase_if(timedDestroys_, [this](const TimedDestroy& d) {
            SceneObject* o = d.object.Get();
            if (!o) return true;
            if (d.due > time_.time + 1e-9) return false;
            Destroy(o);
            return true;
        });
    }
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(componentDestroyQueue_);
        for (const Ref<Component>& ref : components) {
            Component* c = ref.Get();
            if (!c || c->destroyed_) continue;
            SceneObject* o = c->object_;
            if (c->live_) MakeDead(*c);
            if (c->created_) {
                c->destroyed_ = true;
                c->OnDestroy();
            }
            scheduler_->StopAll(*c);
            Unregister(*c);
            if (c->staged_) std::erase(staged_, c);
            std::erase_if(o->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            ++SceneObject::componentChanges_;
        }
        std::vector<Ref<SceneObject>> objects;
        objects.swap(destroyQueue_);
        for (const Ref<SceneObject>& ref : objects) {
            SceneObject* o = ref.Get();
            if (!o) continue;
            std::vector<SceneObject*> tree;
            CollectSubtree(*o, tree);
            FinishDestroy(tree);
        }
    }
}

}  // namespace host
