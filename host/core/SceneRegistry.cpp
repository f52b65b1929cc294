// The scene registry, and the engine's scene operations built on it: creating, loading (the
// pending load completes at the start of a frame), unloading and the persistent scene.
#include "host/core/SceneRegistry.h"

#include <algorithm>

#include "host/core/Engine.h"

namespace host {

// ---- the registry ----------------------------------------------------------------------------

SceneRegistry::SceneRegistry() {
    // Made with new because the constructor is private to Scene's friends, which std::make_unique
    // is not.
    auto persistent = std::unique_ptr<Scene>(new Scene("Persistent", -1, "", true));
    persistent->loaded_ = true;
    persistent_ = persistent.get();
    scenes_.push_back(std::move(persistent));
}

std::vector<Scene*> SceneRegistry::Loaded() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_)
        if (s->loaded_ && !s->persistent_) out.push_back(s.get());
    // Comes last in the result, although it is the first one stored.
    out.push_back(persistent_);
    return out;
}

// Returns the earliest added match; a scene still being built is not loaded and so is not found.
Scene* SceneRegistry::Find(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->loaded_ && s->name_ == name) return s.get();
    return nullptr;
}

Scene& SceneRegistry::Add(std::string name, int buildIndex, std::string path) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex, std::move(path), false)));
    return *scenes_.back();
}

void SceneRegistry::Remove(Scene& scene) {
    Scene* gone = &scene;
    // The active scene is replaced before the erase, by the first other loaded scene; with none
    // left it stays null and ActiveScene creates one on demand.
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

// ---- the engine's scene operations -----------------------------------------------------------

Scene& Engine::ActiveScene() {
    if (!scenes_.active()) scenes_.SetActive(&CreateScene("Untitled", -1, true));
    return *scenes_.active();
}

bool Engine::SetActiveScene(Scene& scene) {
    if (!scene.loaded_ || scene.persistent_) return false;
    Scene* old = scenes_.active();
    if (old == &scene) return true;
    scenes_.SetActive(&scene);
    activeSceneChanged.Raise(old, scene);
    return true;
}

std::vector<Scene*> Engine::LoadedScenes() const { return scenes_.Loaded(); }

Scene* Engine::FindScene(std::string_view name) const { return scenes_.Find(name); }

Scene& Engine::CreateScene(std::string name, int buildIndex, bool makeActive) {
    Scene& s = scenes_.Add(std::move(name), buildIndex, "");
    s.loaded_ = true;
    // The first scene becomes active whatever makeActive says, and without raising
    // activeSceneChanged.
    if (!scenes_.active()) {
        scenes_.SetActive(&s);
    } else if (makeActive) {
        SetActiveScene(s);
    }
    return s;
}

std::shared_ptr<SceneLoadOperation> Engine::QueueSceneLoad(SceneLoadRequest request) {
    if (!request.operation) request.operation = std::make_shared<SceneLoadOperation>();
    request.operation->name = request.name;
    if (scenes_.pending) {
        // The earlier request is replaced; its waiters see it end as failed.
        scenes_.pending->operation->failed = true;
        scenes_.pending->operation->done = true;
    }
    // Copied out because the request is moved into the pending slot on the next line.
    auto op = request.operation;
    scenes_.pending = std::make_unique<SceneLoadRequest>(std::move(request));
    return op;
}

// Needs a pending request. The operation is marked done on both paths, with failed telling them
// apart.
void Engine::CompleteSceneLoad() {
    // Emptied first, so a load queued by the build or by a handler becomes the next pending one
    // and is not lost.
    std::unique_ptr<SceneLoadRequest> req = std::move(scenes_.pending);
    auto op = req->operation;

    // Build the new scene first, unloaded and staged: a scene that fails to build leaves
    // everything as it was.
    Scene* scene = &scenes_.Add(req->name, req->buildIndex, req->path);
    BeginStaging();
    bool ok = req->build ? req->build(*scene) : true;
    if (!ok) {
        std::vector<SceneObject*> all;
        for (SceneObject* r : std::vector<SceneObject*>(scene->roots_)) CollectSubtree(*r, all);
        for (Component* c : staged_) c->staged_ = false;
        std::erase_if(staged_, [scene](Component* c) { return c->object_->scene_ == scene; });
        FinishDestroy(all);
        scenes_.Remove(*scene);
        --stagingDepth_;
        op->failed = true;
        op->done = true;
        return;
    }

    // Kept only for the comparison at the end: the unloading below may free this scene, which is
    // why the event is raised with a null old scene.
    Scene* previousActive = scenes_.active();
    if (req->mode == LoadMode::Single) {
        // Set before the others go, so Remove does not pick a fallback from scenes about to be
        // unloaded.
        scenes_.SetActive(scene);
        for (Scene* s : LoadedScenes())
            if (s != &scenes_.persistent() && s != scene) UnloadScene(*s);
        time_.sceneLoadTime = time_.time;
    }

    // Must precede RefreshActive, since an object counts as active only in a loaded scene.
    scene->loaded_ = true;
    std::vector<Component*> toActivate, toDeactivate;
    for (SceneObject* r : std::vector<SceneObject*>(scene->roots_)) RefreshActive(*r, toActivate, toDeactivate);
    EndStaging();

    op->scene = scene;
    op->done = true;
    // Handlers run last, when the operation is already done and names the scene.
    sceneLoaded.Raise(*scene, req->mode);
    if (req->mode == LoadMode::Single && previousActive != scene) activeSceneChanged.Raise(nullptr, *scene);
}

void Engine::UnloadScene(Scene& scene) {
    // Subsystems are told while the scene's objects still exist.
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
    // The scene is already marked unloaded but still exists for the handlers; Remove then frees
    // it, and references to it end there.
    sceneUnloaded.Raise(scene);
    scenes_.Remove(scene);
}

void Engine::MarkPersistent(SceneObject& obj) {
    Scene& persistent = scenes_.persistent();
    // Only root objects are in a scene's root list, so a child is detached first.
    if (obj.transform_->parent_) obj.transform_->SetParent(nullptr, true);
    if (obj.scene_ == &persistent) return;
    Scene* old = obj.scene_;
    old->RemoveRoot(&obj);
    persistent.AddRoot(&obj);
    std::vector<SceneObject*> tree;
    CollectSubtree(obj, tree);
    for (SceneObject* o : tree) o->scene_ = &persistent;
    std::vector<Component*> toActivate, toDeactivate;
    // The move can change activity: an object from a scene not yet loaded lands in a loaded one.
    RefreshActive(obj, toActivate, toDeactivate);
    for (Component* c : toDeactivate) MakeDead(*c);
    Activate(toActivate);
}

}  // namespace host
