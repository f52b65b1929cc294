// The engine: owns the scenes and their objects and runs their lifecycle and the frame loop. Its
// parts live beside it: the object index (ObjectIndex.h), the call lists and their dispatch
// (CallLists.h), the scene registry and loading (SceneRegistry.h), batch destruction
// (Destruction.cpp) and time (Time.h).
//
// One frame (Tick), in order:
//   1. Complete a pending scene load (creation and enable of the new scene in priority order,
//      then the scene-loaded notification, then the active-scene change).
//   2. Sample input (subsystems).
//   3. Before-first-frame calls for components that have not had theirs, so that they come
//      before a component's first physics step; then zero or more fixed physics steps: physics-step calls in priority order, the world step with
//      its contact and trigger calls (subsystems), then routines waiting for the physics step.
//   4. Before-first-frame calls for components created since, then per-frame calls.
//   5. Routines waiting for the next frame, a time or a condition resume.
//   6. Late per-frame calls; then subsystems' after-late-frame work (audio, UI layout).
//   7. Drawing (subsystems).
//   8. Routines waiting for the end of the frame resume.
//   9. Pending destructions take effect; subsystems' end of frame.
//  10. In checked builds (debug, sanitizer), the soundness of the index, the call lists and the
//      handle and routine slot pools, so that a broken invariant stops the frame it broke in.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/core/CallLists.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/ObjectIndex.h"
#include "host/core/Routine.h"
#include "host/core/Scene.h"
#include "host/core/SceneObject.h"
#include "host/core/SceneRegistry.h"
#include "host/core/Time.h"
#include "host/core/Transform.h"

// Checked builds verify the engine's bookkeeping at the end of every frame.
#ifndef HOST_FRAME_CHECKS
#define HOST_FRAME_CHECKS 0
#endif

namespace host {

// A part of the host that takes part in the frame (input, physics, audio, drawing ...).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void SampleInput() {}
    // The world step of one physics step of length dt, with its contact and trigger calls.
    virtual void StepPhysics(float /*dt*/) {}
    virtual void AfterLateFrame() {}
    virtual void Draw() {}
    virtual void EndFrame() {}
    // A scene is about to be unloaded (its objects are still there).
    virtual void SceneUnloading(Scene&) {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the most recently constructed live one).
    static Engine& Current() {
        assert(current_ && "no engine");
        return *current_;
    }
    static bool Exists() { return current_ != nullptr; }

    // ---- the frame ----
    // Runs one frame whose real length is `realFrameTime` seconds.
    void Tick(float realFrameTime);
    // Runs `frames` frames of a fixed length (headless runs: 1/60 s by default).
    void RunFrames(int frames, float frameTime = 1.0f / 60.0f);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    void AddSubsystem(Subsystem* s);
    void RemoveSubsystem(Subsystem* s);

    // The engine's one instance of a host service (physics world, input, audio, drawing ...),
    // made on first use with T(Engine&) and joined to the frame as a subsystem. Services outlive
    // every scene object: they are destroyed, newest first, after all scenes are unloaded.
    template <typename T>
    T& Service() {
        static_assert(std::is_base_of_v<Subsystem, T>);
        if (T* existing = FindService<T>()) return *existing;
        auto owned = std::make_unique<T>(*this);
        T* raw = owned.get();
        services_.push_back({ServiceKey<T>(), std::move(owned)});
        AddSubsystem(raw);
        return *raw;
    }
    // The service if it was made, else nullptr.
    template <typename T>
    T* FindService() const {
        for (const auto& s : services_)
            if (s.key == ServiceKey<T>()) return static_cast<T*>(s.service.get());
        return nullptr;
    }

    // ---- scenes ----
    // The scene new objects go to.
    Scene& ActiveScene();
    bool SetActiveScene(Scene& scene);
    Scene& PersistentScene() { return scenes_.persistent(); }
    // Loaded scenes (the persistent one last).
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(std::string_view name) const;
    // Creates an empty loaded scene at once (tests, tools); it becomes active when requested.
    Scene& CreateScene(std::string name, int buildIndex = -1, bool makeActive = true);
    // Queues a load; it completes at the start of the next frame. A second request before then
    // replaces the first.
    std::shared_ptr<SceneLoadOperation> QueueSceneLoad(SceneLoadRequest request);
    bool LoadPending() const { return scenes_.pending != nullptr; }
    // Unloads a scene at once: disable and destroy calls for all its objects.
    void UnloadScene(Scene& scene);
    // Moves the object's tree to the persistent scene (a child is first made a root, keeping
    // its world placement).
    void MarkPersistent(SceneObject& obj);

    // (name, build index, mode) after the objects of a newly loaded scene were created.
    Event<Scene&, LoadMode> sceneLoaded;
    // (previous, new) active scene.
    Event<Scene*, Scene&> activeSceneChanged;
    Event<Scene&> sceneUnloaded;

    // ---- staging: objects built while staging is open get no lifecycle calls until it closes;
    // then creation and enable run for all of them in priority order, then creation order.
    void BeginStaging();
    void EndStaging();
    bool staging() const { return stagingDepth_ > 0; }

    // ---- objects ----
    SceneObject* CreateObject(std::string name, Scene* scene = nullptr);
    // Requests destruction of an object (with its children) or of a component; it takes effect
    // at the end of the frame. The transform cannot be destroyed on its own.
    void Destroy(SceneObject* obj);
    void Destroy(Component* component);
    // Requests destruction once `delaySeconds` of game time have passed (at the end of that
    // frame); a delay of 0 or less is the same as Destroy(obj).
    void Destroy(SceneObject* obj, float delaySeconds);
    // Destroys at once (scene unloads, tools); never during a lifecycle call of the target.
    void DestroyImmediate(SceneObject* obj);
    size_t ObjectCount() const { return objects_.size(); }
    // Every object in creation order (including inactive ones).
    template <typename Fn>
    void ForEachObject(Fn&& fn) const {
        for (const auto& o : objects_) fn(*o);
    }

    // ---- indexed look-ups. "Active" means active in the hierarchy and not being destroyed;
    // with `includeInactive` every object that still exists counts. "First" means creation
    // order. ----
    Component* FindFirst(const TypeInfo& type, bool includeInactive = false) const {
        return index_.FindFirst(type, includeInactive);
    }
    template <typename T>
    T* FindFirst(bool includeInactive = false) const {
        return static_cast<T*>(FindFirst(T::StaticType(), includeInactive));
    }
    template <typename T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachOfType(T::StaticType(), includeInactive, [&](Component* c) { out.push_back(static_cast<T*>(c)); });
        return out;
    }
    // Calls fn for every component of the type in creation order; fn may not create or destroy
    // components of that type.
    template <typename Fn>
    void ForEachOfType(const TypeInfo& type, bool includeInactive, Fn&& fn) const {
        index_.ForEachOfType(type, includeInactive, std::forward<Fn>(fn));
    }
    size_t CountOfType(const TypeInfo& type, bool includeInactive = false) const {
        return index_.CountOfType(type, includeInactive);
    }
    SceneObject* FindWithTag(std::string_view tag, bool includeInactive = false) const {
        return index_.FindWithTag(tag, includeInactive);
    }
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const {
        return index_.FindAllWithTag(tag, includeInactive);
    }
    SceneObject* FindByName(std::string_view name, bool includeInactive = false) const {
        return index_.FindByName(name, includeInactive);
    }
    // A component type by its registered name.
    static const TypeInfo* FindType(std::string_view name) { return TypeRegistry::Find(name); }

    // ---- routines ----
    Scheduler& scheduler() { return *scheduler_; }

    // ---- soundness ----
    // The first broken invariant of the engine's bookkeeping (the object index against the
    // objects, the call lists and first-frame queue against the live components, the handle
    // table and the routine pool), or empty when all hold. Checked builds run it at the end of
    // every frame; it walks everything, so it is not for release frames.
    std::string CheckInvariants() const;

    // Called by components and objects; not for game code.
    void OnComponentAdded(Component& c);
    void SetComponentEnabled(Component& c, bool on);
    void SetObjectActive(SceneObject& o, bool active);
    void OnObjectRenamed(SceneObject& o, const std::string& oldName);
    void OnObjectRetagged(SceneObject& o, const std::string& oldTag);
    void OnParentChanged(SceneObject& o, Scene* oldScene, bool wasRoot);

private:
    template <typename T>
    static const void* ServiceKey() {
        static const char key = 0;
        return &key;
    }
    struct ServiceEntry {
        const void* key;
        std::unique_ptr<Subsystem> service;
    };
    std::vector<ServiceEntry> services_;

    // The parts of the engine tests reach to break an invariant on purpose.
    friend struct EngineInternals;

    void Unregister(Component& c);
    void MakeLive(Component& c);
    void MakeDead(Component& c);
    // Runs creation and enable for components in priority and creation order.
    void Activate(std::vector<Component*>& components);
    void RefreshActive(SceneObject& o, std::vector<Component*>& toActivate, std::vector<Component*>& toDeactivate);
    void CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out);
    void FinishDestroy(std::vector<SceneObject*>& objects);
    void ProcessDestroyQueue();
    void CompleteSceneLoad();
    void ApplyPhysicsSteps();
    // The soundness check; with `onlyChanged`, parts whose bookkeeping has not changed since they
    // were last found sound are taken as still sound.
    std::string Check(bool onlyChanged) const;
    void CheckAtFrameEnd() const;
    // Calls fn for every subsystem; services made during the call (on first use) are appended
    // and called too, so the list may grow while it runs.
    template <typename Fn>
    void ForEachSubsystem(Fn&& fn) {
        for (size_t i = 0; i < subsystems_.size(); ++i) fn(*subsystems_[i]);
    }

    TimeState time_;
    std::unique_ptr<Scheduler> scheduler_;
    std::vector<Subsystem*> subsystems_;
    SceneRegistry scenes_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // swap-removed; order is not creation order
    uint64_t nextSequence_ = 1;
    ObjectIndex index_;
    CallLists callLists_;
    // The change counts of the checked parts when they were last found sound.
    struct CheckedAt {
        uint64_t handles = ~0ull, routines = ~0ull, index = ~0ull, calls = ~0ull;
    };
    mutable CheckedAt checkedAt_;

    int stagingDepth_ = 0;
    std::vector<Component*> staged_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    struct TimedDestroy {
        Ref<SceneObject> object;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    Engine* previous_ = nullptr;
    // Inline, so that the many small reads of the current engine (Time, the look-ups) are not
    // calls into another file.
    static inline Engine* current_ = nullptr;
};

// Convenience for game code: the engine's look-ups and object operations.
inline SceneObject* Instantiate(std::string name) { return Engine::Current().CreateObject(std::move(name)); }
inline void Destroy(SceneObject* o) { if (o) Engine::Current().Destroy(o); }
inline void Destroy(SceneObject* o, float delaySeconds) { if (o) Engine::Current().Destroy(o, delaySeconds); }
inline void Destroy(Component* c) { if (c) Engine::Current().Destroy(c); }
template <typename T>
T* FindFirst(bool includeInactive = false) {
    return Engine::Current().FindFirst<T>(includeInactive);
}
template <typename T>
std::vector<T*> FindAll(bool includeInactive = false) {
    return Engine::Current().FindAll<T>(includeInactive);
}
inline SceneObject* FindWithTag(std::string_view tag) { return Engine::Current().FindWithTag(tag); }
inline SceneObject* FindByName(std::string_view name) { return Engine::Current().FindByName(name); }

}  // namespace host
