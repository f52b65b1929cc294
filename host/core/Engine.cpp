/*
 * Runs the main loop and owns the scenes, their objects and the order of component hooks. Tick
 * drives a frame: queued scene load, input, first-frame calls, physics steps, frame and late-frame
 * hooks, drawing, then queued destroys. A component enters through OnComponentAdded, is created
 * and made live by Activate, waits in pendingStarts_ for RunStarts, then sits in the call lists
 * that Dispatch walks. Hooks may create, disable or destroy things midway, so the code uses
 * swapped-out queues, handles looked up again after calls, and lists that keep holes while walked.
 * One sequence counter orders objects and components by creation.
 */
#include "host/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "host/core/Contract.h"
#include "host/core/Log.h"
#include "host/core/Scheduler.h"

namespace host {
namespace {

Engine* g_engine = nullptr;

bool ByPriorityThenSequence(const Component* a, const Component* b) {
    int pa = a->Type().priority, pb = b->Type().priority;
    if (pa != pb) return pa < pb;
    return a->sequence() < b->sequence();
}

}  // namespace

// ---- sorted lists ----------------------------------------------------------------------------

void Engine::SortedList::Insert(Component* c) {
    uint64_t seq = c->sequence();
    // Entries stay sorted by sequence. New components carry the highest number so far and take the
    // append path; the search serves ones that come back, for example after being re-enabled.
    if (items.empty() || items.back().sequence < seq) {
        items.push_back({seq, c});
        return;
    }
    auto it = std::lower_bound(items.begin(), items.end(), seq,
                               [](const Entry& e, uint64_t s) { return e.sequence < s; });
    // The same sequence means the same component: if its slot is a hole from an earlier Remove, it
    // is filled again, otherwise the component is already listed and nothing changes.
    if (it != items.end() && it->sequence == seq) {
        if (!it->component) {
            it->component = c;
            --holes;
        }
        return;
    }
    items.insert(it, {seq, c});
}

void Engine::SortedList::Remove(Component* c) {
    uint64_t seq = c->sequence();
    auto it = std::lower_bound(items.begin(), items.end(), seq,
                               [](const Entry& e, uint64_t s) { return e.sequence < s; });
    if (it == items.end() || it->sequence != seq || it->component != c) return;
    // Just the pointer is cleared, so the indexes of other entries stay put and a Dispatch loop in
    // progress neither skips nor repeats a component. The sequence stays behind to keep the binary
    // search valid.
    it->component = nullptr;
    ++holes;
}

void Engine::SortedList::Compact() {
    if (holes == 0) return;
    std::erase_if(items, [](const Entry& e) { return e.component == nullptr; });
    holes = 0;
}

// ---- construction ----------------------------------------------------------------------------

Engine::Engine() {
    // Engines nest: the newest becomes current and the destructor puts the former one back, so
    // they must be destroyed in reverse order of construction.
    previous_ = g_engine;
    g_engine = this;
    scheduler_ = std::make_unique<Scheduler>(time_);
    auto persistent = std::unique_ptr<Scene>(new Scene("Persistent", -1, "", true));
    persistent->loaded_ = true;
    persistent_ = persistent.get();
    scenes_.push_back(std::move(persistent));
}

Engine::~Engine() {
    // Unload every scene, the persistent one last, with the usual disable and destroy calls.
    for (Scene* s : LoadedScenes())
        if (s != persistent_) UnloadScene(*s);
    UnloadScene(*persistent_);
    while (!services_.empty()) {
        RemoveSubsystem(services_.back().service.get());
        services_.pop_back();
    }
    // The scheduler outlives the scenes because MakeDead and FinishDestroy call StopAll on it.
    // g_engine stays on this engine until here as well, so hooks run during the unloading still
    // find it through Current().
    scheduler_.reset();
    g_engine = previous_;
}

Engine& Engine::Current() {
    assert(g_engine && "no engine");
    return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

void Engine::AddSubsystem(Subsystem* s) {
    if (std::find(subsystems_.begin(), subsystems_.end(), s) == subsystems_.end()) subsystems_.push_back(s);
}

void Engine::RemoveSubsystem(Subsystem* s) { std::erase(subsystems_, s); }

// ---- scenes ----------------------------------------------------------------------------------

Scene& Engine::ActiveScene() {
    if (!active_) active_ = &CreateScene("Untitled", -1, true);
    return *active_;
}

bool Engine::SetActiveScene(Scene& scene) {
    if (!scene.loaded_ || scene.persistent_) return false;
    if (active_ == &scene) return true;
    Scene* old = active_;
    active_ = &scene;
    activeSceneChanged.Raise(old, scene);
    return true;
}

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_)
        if (s->loaded_ && !s->persistent_) out.push_back(s.get());
    out.push_back(persistent_);
    return out;
}

Scene* Engine::FindScene(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->loaded_ && s->name_ == name) return s.get();
    return nullptr;
}

Scene& Engine::CreateScene(std::string name, int buildIndex, bool makeActive) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex, "", false)));
    Scene& s = *scenes_.back();
    s.loaded_ = true;
    if (makeActive || !active_) {
        if (!active_) {
            active_ = &s;
        } else {
            SetActiveScene(s);
        }
    }
    return s;
}

std::shared_ptr<SceneLoadOperation> Engine::QueueSceneLoad(SceneLoadRequest request) {
    if (!request.operation) request.operation = std::make_shared<SceneLoadOperation>();
    request.operation->name = request.name;
    // There is room for one queued load and the latest wins. It is carried out early in the next
    // Tick, so a hook that asks for a scene change finishes its frame in the old scene.
    if (pendingLoad_) {
        // The earlier request is replaced; its waiters see it end as failed.
        pendingLoad_->operation->failed = true;
        pendingLoad_->operation->done = true;
    }
    auto op = request.operation;
    pendingLoad_ = std::make_unique<SceneLoadRequest>(std::move(request));
    return op;
}

void Engine::CompleteSceneLoad() {
    // Taking the request out empties pendingLoad_, so a load queued by the build function or an
    // event handler below is kept for the following Tick.
    std::unique_ptr<SceneLoadRequest> req = std::move(pendingLoad_);
    auto op = req->operation;

    // Build the new scene first, unloaded and staged: a scene that fails to build leaves
    // everything as it was.
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(req->name, req->buildIndex, req->path, false)));
    Scene* scene = scenes_.back().get();
    // Staging holds back the creation calls: components added by the build function gather in
    // staged_ and get no OnCreate until the scene is complete.
    BeginStaging();
    bool ok = req->build ? req->build(*scene) : true;
    if (!ok) {
        std::vector<SceneObject*> all;
        for (SceneObject* r : std::vector<SceneObject*>(scene->roots_)) CollectSubtree(*r, all);
        for (Component* c : staged_) c->staged_ = false;
        std::erase_if(staged_, [scene](Component* c) { return c->object_->scene_ == scene; });
        FinishDestroy(all);
        std::erase_if(scenes_, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
        --stagingDepth_;
        op->failed = true;
        op->done = true;
        return;
    }

    Scene* previousActive = active_;
    if (req->mode == LoadMode::Single) {
        // Made active before the old scenes go, so a destroy hook that asks for the active scene
        // gets the new one, and UnloadScene does not pick a replacement.
        active_ = scene;
        for (Scene* s : LoadedScenes())
            if (s != persistent_ && s != scene) UnloadScene(*s);
        time_.sceneLoadTime = time_.time;
    }

    // RefreshActive reads loaded_, so it is set first; the scene's objects were inactive until
    // now. The two collected lists are not used: the new components are still staged, and
    // EndStaging activates them.
    scene->loaded_ = true;
    std::vector<Component*> toActivate, toDeactivate;
    for (SceneObject* r : std::vector<SceneObject*>(scene->roots_)) RefreshActive(*r, toActivate, toDeactivate);
    EndStaging();

    op->scene = scene;
    op->done = true;
    sceneLoaded.Raise(*scene, req->mode);
    if (req->mode == LoadMode::Single && previousActive != scene) activeSceneChanged.Raise(nullptr, *scene);
}

void Engine::UnloadScene(Scene& scene) {
    ForEachSubsystem([&](Subsystem& s) { s.SceneUnloading(scene); });
    std::vector<SceneObject*> all;
    for (SceneObject* r : std::vector<SceneObject*>(scene.roots_)) CollectSubtree(*r, all);
    FinishDestroy(all);
    // Objects created by destroy calls of this scene's components are taken along.
    while (!scene.roots_.empty()) {
        all.clear();
        for (SceneObject* r : std::vector<SceneObject*>(scene.roots_)) CollectSubtree(*r, all);
        FinishDestroy(all);
    }
    if (scene.persistent_) return;  // the persistent scene stays loaded
    scene.loaded_ = false;
    sceneUnloaded.Raise(scene);
    Scene* gone = &scene;
    if (active_ == gone) {
        active_ = nullptr;
        for (const auto& s : scenes_)
            if (s.get() != gone && s->loaded_ && !s->persistent_) {
                active_ = s.get();
                break;
            }
    }
    std::erase_if(scenes_, [gone](const std::unique_ptr<Scene>& s) { return s.get() == gone; });
}

void Engine::MarkPersistent(SceneObject& obj) {
    if (obj.transform_->parent_) obj.transform_->SetParent(nullptr, true);
    if (obj.scene_ == persistent_) return;
    Scene* old = obj.scene_;
    old->RemoveRoot(&obj);
    persistent_->AddRoot(&obj);
    std::vector<SceneObject*> tree;
    CollectSubtree(obj, tree);
    for (SceneObject* o : tree) o->scene_ = persistent_;
    std::vector<Component*> toActivate, toDeactivate;
    RefreshActive(obj, toActivate, toDeactivate);
    for (Component* c : toDeactivate) MakeDead(*c);
    Activate(toActivate);
}

// ---- staging ---------------------------------------------------------------------------------

void Engine::BeginStaging() { ++stagingDepth_; }

void Engine::EndStaging() {
    if (!HOST_CHECK(stagingDepth_ > 0, "EndStaging without a BeginStaging")) return;
    // Stagings nest: with depth 2 the first EndStaging just lowers it to 1, and the second one
    // runs the activation.
    if (--stagingDepth_ > 0) return;
    std::vector<Component*> staged;
    staged.swap(staged_);
    // Flags are cleared for the whole batch first, because Activate skips staged components. Those
    // on inactive objects are dropped here; RefreshActive collects them for Activate when their
    // object becomes active.
    for (Component* c : staged) c->staged_ = false;
    std::erase_if(staged, [](Component* c) { return !c->object_->activeInHierarchy_; });
    Activate(staged);
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject* Engine::CreateObject(std::string name, Scene* scene) {
    Scene* target = scene ? scene : &ActiveScene();
    auto owned = std::unique_ptr<SceneObject>(new SceneObject());
    SceneObject* o = owned.get();
    o->name_ = std::move(name);
    o->scene_ = target;
    o->sequence_ = nextSequence_++;
    o->masterIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    IndexAdd(byName_, o->name_, o);
    target->AddRoot(o);
    o->activeInHierarchy_ = o->activeSelf_ && target->loaded_;
    o->transform_ = o->AddComponent<Transform>();
    return o;
}

void Engine::Destroy(SceneObject* obj) {
    if (!obj || obj->destroyPending_) return;
    std::vector<SceneObject*> tree;
    CollectSubtree(*obj, tree);
    ++SceneObject::destroyRequests_;
    // Marks the subtree at once so that lookups for live objects skip it, but live components keep
    // getting their hooks until ProcessDestroyQueue runs at the end of the frame.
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
    // Due by scaled game time: with a time scale of 0.5, a delay of 2 comes due after about 4 real
    // seconds if no frame hits the cap, and at scale 0 it waits. The handle lets the object be
    // destroyed earlier by other means.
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

// Skips the queue: the hooks run and the memory is freed before this returns, so pointers into the
// subtree are dead for the caller.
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
            // Walked by index because OnDestroy may add a component and make the container move.
            // destroyed_ is set before the call, so a nested destroy does not call the hook again.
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
        LeaveIndex(byName_, o->name_, o);
        if (!o->tag_.empty()) LeaveIndex(byTag_, o->tag_, o);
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
        // The last object fills the freed slot, so removal takes constant time. Freeing slot 1 of
        // 5 swaps slot 4 into it, gives that object masterIndex_ 1, and pops the end; objects_ is
        // therefore not in creation order.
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
    // Destroy hooks may queue further destroys; the loop takes them in the same frame. Each round
    // swaps the queues out first, so that such additions do not disturb the walk.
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
            // The index, the call lists and staged_ hold raw pointers, so they are cleared before
            // the component is freed by the erase below.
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

// ---- the index -------------------------------------------------------------------------------

void Engine::OnComponentAdded(Component& c) {
    c.sequence_ = nextSequence_++;
    Register(c);
    SceneObject& o = *c.object_;
    if (o.destroyPending_) c.destroyPending_ = true;
    // In staging, creation waits for EndStaging; otherwise OnCreate and OnEnable run right here,
    // before the adder gets control back. On an inactive object neither runs until the object
    // becomes active.
    if (stagingDepth_ > 0) {
        c.staged_ = true;
        staged_.push_back(&c);
        return;
    }
    if (o.activeInHierarchy_) {
        std::vector<Component*> one{&c};
        Activate(one);
    }
}

void Engine::Register(Component& c) {
    const TypeInfo& t = c.Type();
    if (typeIndex_.size() < TypeRegistry::Count()) typeIndex_.resize(TypeRegistry::Count());
    // Listing the component under its whole ancestry lets a search for a base type find derived
    // components in one list.
    for (const TypeInfo* a : t.ancestry) typeIndex_[a->id].Insert(&c);
}

void Engine::Unregister(Component& c) {
    RemoveFromCallLists(c);
    // Both index and pointer are compared: RunStarts swaps the list out, so a stored index may by
    // now be out of range or name another component's slot in the new list.
    if (c.pendingStart_) {
        // Left as a gap (RunStarts skips it), so that removing many components stays linear.
        if (c.pendingStartIndex_ < pendingStarts_.size() && pendingStarts_[c.pendingStartIndex_] == &c)
            pendingStarts_[c.pendingStartIndex_] = nullptr;
        c.pendingStart_ = false;
    }
    for (const TypeInfo* a : c.Type().ancestry) {
        SortedList& l = typeIndex_[a->id];
        l.Remove(&c);
        // Compaction waits for more than 32 holes that also make up over half the list: 33 holes
        // in 60 entries trigger it, 33 in 70 do not. That spreads the cost of a sweep over many
        // removals.
        if (l.holes > 32 && l.holes * 2 > l.items.size()) l.Compact();
    }
}

bool Engine::IsLiveObject(const Component* c) {
    // The enabled flag is not looked at: a disabled component on an active object still counts as
    // found.
    return !c->destroyPending_ && c->object_->activeInHierarchy_ && !c->object_->destroyPending_;
}

bool Engine::IsLive(const SceneObject* o) { return o->activeInHierarchy_ && !o->destroyPending_; }

Component* Engine::FindFirst(const TypeInfo& type, bool includeInactive) const {
    if (type.id >= typeIndex_.size()) return nullptr;
    for (const Entry& e : typeIndex_[type.id].items) {
        Component* c = e.component;
        if (c && (includeInactive || IsLiveObject(c))) return c;
    }
    return nullptr;
}

size_t Engine::CountOfType(const TypeInfo& type, bool includeInactive) const {
    size_t n = 0;
    ForEachOfType(type, includeInactive, [&](Component*) { ++n; });
    return n;
}

void Engine::IndexAdd(ObjectIndex& index, const std::string& key, SceneObject* o) {
    auto& list = index[key];
    // Same scheme as SortedList: append for the newest object, otherwise insert by sequence, so an
    // older object renamed later still comes first in FirstInIndex.
    if (list.empty() || list.back()->sequence_ < o->sequence_) {
        list.push_back(o);
        return;
    }
    auto it = std::lower_bound(list.begin(), list.end(), o->sequence_,
                               [](const SceneObject* a, uint64_t s) { return a->sequence_ < s; });
    list.insert(it, o);
}

// Used for objects being freed: unless the object is last in the list, one pass removes the whole
// marked batch, so later calls for its members find nothing to do. IndexRemove, by contrast, takes
// out one living object.
void Engine::LeaveIndex(ObjectIndex& index, const std::string& key, SceneObject* o) {
    auto found = index.find(key);
    if (found == index.end()) return;
    auto& list = found->second;
    auto it = std::lower_bound(list.begin(), list.end(), o->sequence_,
                               [](const SceneObject* a, uint64_t s) { return a->sequence_ < s; });
    if (it == list.end() || *it != o) return;  // already swept with an earlier one of its batch
    if (it + 1 == list.end()) {
        list.pop_back();
    } else {
        std::erase_if(list, [](const SceneObject* x) { return x->freeing_; });
    }
    if (list.empty()) index.erase(found);
}

void Engine::IndexRemove(ObjectIndex& index, const std::string& key, SceneObject* o) {
    auto found = index.find(key);
    if (found == index.end()) return;
    auto& list = found->second;
    auto it = std::lower_bound(list.begin(), list.end(), o->sequence_,
                               [](const SceneObject* a, uint64_t s) { return a->sequence_ < s; });
    if (it != list.end() && *it == o) list.erase(it);
    if (list.empty()) index.erase(found);
}

SceneObject* Engine::FirstInIndex(const ObjectIndex& index, std::string_view key, bool includeInactive) const {
    auto found = index.find(key);
    if (found == index.end()) return nullptr;
    for (SceneObject* o : found->second)
        if (includeInactive || IsLive(o)) return o;
    return nullptr;
}

SceneObject* Engine::FindWithTag(std::string_view tag, bool includeInactive) const {
    return FirstInIndex(byTag_, tag, includeInactive);
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<SceneObject*> out;
    auto found = byTag_.find(tag);
    if (found == byTag_.end()) return out;
    for (SceneObject* o : found->second)
        if (includeInactive || IsLive(o)) out.push_back(o);
    return out;
}

SceneObject* Engine::FindByName(std::string_view name, bool includeInactive) const {
    return FirstInIndex(byName_, name, includeInactive);
}

void Engine::OnObjectRenamed(SceneObject& o, const std::string& oldName) {
    IndexRemove(byName_, oldName, &o);
    IndexAdd(byName_, o.name_, &o);
}

void Engine::OnObjectRetagged(SceneObject& o, const std::string& oldTag) {
    if (!oldTag.empty()) IndexRemove(byTag_, oldTag, &o);
    if (!o.tag_.empty()) IndexAdd(byTag_, o.tag_, &o);
}

// ---- lifecycle -------------------------------------------------------------------------------

void Engine::Activate(std::vector<Component*>& components) {
    std::stable_sort(components.begin(), components.end(), ByPriorityThenSequence);
    // A creation call may destroy or deactivate later entries; look each up again by handle.
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    for (const Ref<Component>& ref : refs) {
        Component* c = ref.Get();
        if (!c || c->destroyPending_ || c->staged_) continue;
        if (!c->object_->activeInHierarchy_ || c->object_->destroyPending_) continue;
        // Creation happens once, when the object is first active, even if the component is
        // disabled; OnEnable follows right away for an enabled one, before the next component's
        // OnCreate. A hook therefore cannot count on later entries having been created.
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
            // OnCreate may have destroyed this very component, so the handle is checked before c
            // is touched again.
            if (!ref.Get()) continue;
        }
        if (c->enabled_ && !c->live_ && c->object_->activeInHierarchy_ && !c->destroyPending_) MakeLive(*c);
    }
}

void Engine::MakeLive(Component& c) {
    // live_ is set before OnEnable so that a SetComponentEnabled(false) inside the hook goes
    // through MakeDead; the check after the call sees it.
    c.live_ = true;
    c.OnEnable();
    if (!c.live_) return;  // disabled itself
    // Frame hooks wait for OnBeforeFirstFrame: a component that has not started goes to
    // pendingStarts_. pendingStart_ keeps one that was disabled and re-enabled before RunStarts
    // from being queued twice.
    if (c.started_) {
        AddToCallLists(c);
    } else if (!c.pendingStart_) {
        c.pendingStart_ = true;
        c.pendingStartIndex_ = static_cast<uint32_t>(pendingStarts_.size());
        pendingStarts_.push_back(&c);
    }
}

void Engine::MakeDead(Component& c) {
    // live_ drops first, so disabling again from within OnDisable does nothing, and OnDisable
    // comes last, after the component has left the call lists and StopAll has run.
    c.live_ = false;
    RemoveFromCallLists(c);
    scheduler_->StopAll(c);
    c.OnDisable();
}

void Engine::SetComponentEnabled(Component& c, bool on) {
    if (c.enabled_ == on) return;
    c.enabled_ = on;
    // enabled_ is recorded even when nothing happens now; Activate reads it when the component's
    // turn comes.
    if (c.staged_ || !c.created_ || c.destroyPending_) return;
    if (!c.object_->activeInHierarchy_) return;
    if (on && !c.live_) {
        MakeLive(c);
    } else if (!on && c.live_) {
        MakeDead(c);
    }
}

void Engine::RefreshActive(SceneObject& o, std::vector<Component*>& toActivate, std::vector<Component*>& toDeactivate) {
    Transform* parent = o.transform_->parent_;
    // Needs the parent's flag to be up to date, which the parent-first recursion provides. Flags
    // of the whole subtree change before a hook runs, since components are just collected here.
    bool now = o.activeSelf_ && o.scene_->loaded_ && (parent ? parent->object().activeInHierarchy_ : true);
    if (now != o.activeInHierarchy_) {
        o.activeInHierarchy_ = now;
        for (auto& c : o.components_) {
            if (now) {
                toActivate.push_back(c.get());
            } else if (c->live_) {
                toDeactivate.push_back(c.get());
            }
        }
    }
    for (Transform* child : o.transform_->children_) RefreshActive(child->object(), toActivate, toDeactivate);
}

void Engine::SetObjectActive(SceneObject& o, bool active) {
    if (o.activeSelf_ == active) return;
    o.activeSelf_ = active;
    std::vector<Component*> toActivate, toDeactivate;
    RefreshActive(o, toActivate, toDeactivate);
    for (Component* c : toDeactivate)
        if (c->live_) MakeDead(*c);
    Activate(toActivate);
}

void Engine::OnParentChanged(SceneObject& o, Scene* oldScene, bool wasRoot) {
    Transform* parent = o.transform_->parent_;
    // Detaching leaves the object in its old scene; attaching moves its whole subtree into the
    // parent's scene.
    Scene* newScene = parent ? parent->object().scene_ : oldScene;
    if (wasRoot && parent) oldScene->RemoveRoot(&o);
    if (!wasRoot && !parent) newScene->AddRoot(&o);
    if (newScene != oldScene) {
        std::vector<SceneObject*> tree;
        CollectSubtree(o, tree);
        for (SceneObject* t : tree) t->scene_ = newScene;
    }
    std::vector<Component*> toActivate, toDeactivate;
    RefreshActive(o, toActivate, toDeactivate);
    for (Component* c : toDeactivate)
        if (c->live_) MakeDead(*c);
    Activate(toActivate);
}

// ---- call lists ------------------------------------------------------------------------------

Engine::SortedList& Engine::CallBucket(int list, int priority) {
    auto& buckets = callLists_[list];
    auto it = std::lower_bound(buckets.begin(), buckets.end(), priority,
                               [](const Bucket& b, int p) { return b.priority < p; });
    if (it == buckets.end() || it->priority != priority) it = buckets.insert(it, Bucket{priority, {}});
    return it->list;
}

void Engine::AddToCallLists(Component& c) {
    const TypeInfo& t = c.Type();
    const bool wants[kCallListCount] = {t.hasFrame, t.hasLateFrame, t.hasPhysicsStep};
    for (int l = 0; l < kCallListCount; ++l) {
        if (!wants[l]) continue;
        // Inserting into the list being walked could shift entries under the loop's index, so the
        // addition waits until Dispatch ends. A component started or re-enabled by an OnFrame call
        // thus gets its own OnFrame from the next dispatch on.
        if (dispatching_ == l) {
            deferredAdds_[l].push_back(&c);
        } else {
            CallBucket(l, t.priority).Insert(&c);
        }
    }
}

void Engine::RemoveFromCallLists(Component& c) {
    const TypeInfo& t = c.Type();
    const bool wants[kCallListCount] = {t.hasFrame, t.hasLateFrame, t.hasPhysicsStep};
    for (int l = 0; l < kCallListCount; ++l) {
        if (!wants[l]) continue;
        std::erase(deferredAdds_[l], &c);
        auto& buckets = callLists_[l];
        auto it = std::lower_bound(buckets.begin(), buckets.end(), t.priority,
                                   [](const Bucket& b, int p) { return b.priority < p; });
        if (it != buckets.end() && it->priority == t.priority) it->list.Remove(&c);
    }
}

void Engine::Dispatch(int list, void (Component::*hook)()) {
    dispatching_ = list;
    for (Bucket& b : callLists_[list]) {
        auto& items = b.list.items;
        // The list may gain holes during a hook but not entries, so the index stays good; a
        // component removed by an earlier hook in this pass is skipped.
        for (size_t i = 0; i < items.size(); ++i) {
            Component* c = items[i].component;
            if (c) (c->*hook)();
        }
    }
    dispatching_ = -1;
    for (Bucket& b : callLists_[list])
        if (b.list.holes > 0) b.list.Compact();
    if (!deferredAdds_[list].empty()) {
        std::vector<Component*> adds;
        adds.swap(deferredAdds_[list]);
        for (Component* c : adds)
            if (c->live_ && c->started_) CallBucket(list, c->Type().priority).Insert(c);
    }
}

void Engine::RunStarts() {
    if (pendingStarts_.empty()) return;
    std::vector<Component*> starts;
    // Components that go live inside OnBeforeFirstFrame land in the emptied pendingStarts_ and
    // wait for the next RunStarts.
    starts.swap(pendingStarts_);
    std::erase(starts, nullptr);
    std::stable_sort(starts.begin(), starts.end(), ByPriorityThenSequence);
    std::vector<Ref<Component>> refs(starts.begin(), starts.end());
    for (const Ref<Component>& ref : refs) {
        Component* c = ref.Get();
        if (!c) continue;
        // Cleared even for a component that is disabled now, so MakeLive can queue it again later.
        c->pendingStart_ = false;
        if (!c->live_ || c->started_) continue;
        c->started_ = true;
        c->OnBeforeFirstFrame();
        if (ref.Get() && c->live_) AddToCallLists(*c);
    }
}

// ---- the frame -------------------------------------------------------------------------------

void Engine::ApplyPhysicsSteps() {
    const double step = time_.physicsStep;
    if (step <= 0.0) return;
    // Physics runs in fixed steps behind game time. With a step of 0.02 and time at 0.05, steps
    // end at 0.02 and 0.04; the remaining 0.01 carries over, so at time 0.10 three more follow.
    // The 1e-9 absorbs rounding that would otherwise push a step that falls due exactly now into
    // the next frame.
    while (time_.physicsTime + step <= time_.time + 1e-9) {
        time_.physicsTime += step;
        ++time_.physicsStepCount;
        // While set, Time::FrameTime and GameTime answer with physics values, so a hook can use
        // the same calls in either phase.
        time_.inPhysicsStep = true;
        Dispatch(kPhysics, &Component::OnPhysicsStep);
        ForEachSubsystem([&](Subsystem& s) { s.StepPhysics(static_cast<float>(step)); });
        scheduler_->RunPhysicsStepWaits();
        time_.inPhysicsStep = false;
    }
}

void Engine::Tick(float realFrameTime) {
    if (realFrameTime < 0.0f) realFrameTime = 0.0f;
    ++time_.frameCount;
    time_.unscaledFrameTime = realFrameTime;
    time_.unscaledTime += realFrameTime;
    // The cap applies before the scale: a real frame of 0.5 with a cap of 0.1 and scale 2 advances
    // game time by 0.2. It also limits how many physics steps a long hitch can cause; unscaledTime
    // takes the full 0.5.
    time_.frameTime = std::min(realFrameTime, time_.maxFrameTime) * time_.timeScale;
    time_.time += time_.frameTime;

    if (pendingLoad_) CompleteSceneLoad();                          // 1
    ForEachSubsystem([](Subsystem& s) { s.SampleInput(); });      // 2
    RunStarts();  // components get their first call before their first physics step
    ApplyPhysicsSteps();                                            // 3
    // Catches components that went live during the physics steps or the first round, so they get
    // OnFrame in this same frame.
    RunStarts();                                                    // 4
    Dispatch(kFrame, &Component::OnFrame);
    scheduler_->RunFrameWaits();                                    // 5
    Dispatch(kLateFrame, &Component::OnLateFrame);                  // 6
    ForEachSubsystem([](Subsystem& s) { s.AfterLateFrame(); });
    ForEachSubsystem([](Subsystem& s) { s.Draw(); });             // 7
    scheduler_->RunEndOfFrameWaits();                               // 8
    ProcessDestroyQueue();                                          // 9
    ForEachSubsystem([](Subsystem& s) { s.EndFrame(); });
}

void Engine::RunFrames(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) Tick(frameTime);
}

// ---- time ------------------------------------------------------------------------------------

float Time::FrameTime() {
    const TimeState& t = Engine::Current().time();
    return t.inPhysicsStep ? t.physicsStep : t.frameTime;
}
float Time::UnscaledFrameTime() {
    const TimeState& t = Engine::Current().time();
    return t.inPhysicsStep ? t.physicsStep : t.unscaledFrameTime;
}
double Time::GameTime() {
    const TimeState& t = Engine::Current().time();
    return t.inPhysicsStep ? t.physicsTime : t.time;
}
double Time::UnscaledTime() { return Engine::Current().time().unscaledTime; }
float Time::PhysicsStep() { return Engine::Current().time().physicsStep; }
void Time::SetPhysicsStep(float seconds) {
    // Zero or negative steps are ignored and the former value stays; ApplyPhysicsSteps would run
    // no steps with such a value.
    if (seconds > 0.0f) Engine::Current().time().physicsStep = seconds;
}
float Time::Scale() { return Engine::Current().time().timeScale; }
// A negative scale becomes 0, which stops game time instead of letting it run backwards.
void Time::SetScale(float scale) { Engine::Current().time().timeScale = scale < 0.0f ? 0.0f : scale; }
uint64_t Time::FrameCount() { return Engine::Current().time().frameCount; }
double Time::SinceSceneLoad() {
    const TimeState& t = Engine::Current().time();
    // sceneLoadTime is set by Single loads, so additive loads and CreateScene do not restart this
    // clock.
    return (t.inPhysicsStep ? t.physicsTime : t.time) - t.sceneLoadTime;
}
float Time::MaxFrameTime() { return Engine::Current().time().maxFrameTime; }
void Time::SetMaxFrameTime(float seconds) {
    if (seconds > 0.0f) Engine::Current().time().maxFrameTime = seconds;
}

}  // namespace host
