// The engine: owns the scenes and their objects, the indexed look-ups, the lifecycle, time, the
// routine scheduler and the frame loop.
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
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Routine.h"
#include "host/core/Scene.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"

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

// The state of an asynchronous scene load; a routine waits for it with
// co_await WaitUntil([op] { return op->done; }).
struct SceneLoadOperation {
    std::string name;
    bool done = false;
    bool failed = false;
    Scene* scene = nullptr;
    std::string error;                   // why a refused load was refused (its one log line)
    std::string file;                    // the file system path of the scene file read
    std::vector<std::string> templates;  // content paths of the templates its document builds
};

// A scene load waiting for the start of the next frame. `build` creates the scene's objects
// (with the engine's staging open, so that no lifecycle call runs yet) and returns false when
// the scene cannot be built; nothing of it then stays.
struct SceneLoadRequest {
    std::string name;
    int buildIndex = -1;
    std::string path;
    LoadMode mode = LoadMode::Single;
    std::function<bool(Scene&)> build;
    std::shared_ptr<SceneLoadOperation> operation;
};

struct TimeState {
    double time = 0.0;            // game time
    double unscaledTime = 0.0;
    double physicsTime = 0.0;     // game time reached by the physics steps
    float frameTime = 0.0f;       // scaled, capped
    float unscaledFrameTime = 0.0f;
    float physicsStep = 0.02f;
    float timeScale = 1.0f;
    float maxFrameTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    double sceneLoadTime = 0.0;   // game time when the last single load finished
    bool inPhysicsStep = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the most recently constructed live one).
    static Engine& Current();
    static bool Exists();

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
    Scene& PersistentScene() { return *persistent_; }
    // Loaded scenes (the persistent one last).
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(std::string_view name) const;
    // Creates an empty loaded scene at once (tests, tools); it becomes active when requested.
    Scene& CreateScene(std::string name, int buildIndex = -1, bool makeActive = true);
    // Queues a load; it completes at the start of the next frame. A second request before then
    // replaces the first.
    std::shared_ptr<SceneLoadOperation> QueueSceneLoad(SceneLoadRequest request);
    bool LoadPending() const { return pendingLoad_ != nullptr; }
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
    Component* FindFirst(const TypeInfo& type, bool includeInactive = false) const;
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
        if (type.id >= typeIndex_.size()) return;
        for (const Entry& e : typeIndex_[type.id].items) {
            Component* c = e.component;
            if (c && (includeInactive || IsLiveObject(c))) fn(c);
        }
    }
    size_t CountOfType(const TypeInfo& type, bool includeInactive = false) const;
    SceneObject* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const;
    SceneObject* FindByName(std::string_view name, bool includeInactive = false) const;
    // A component type by its registered name.
    static const TypeInfo* FindType(std::string_view name) { return TypeRegistry::Find(name); }

    // ---- routines ----
    Scheduler& scheduler() { return *scheduler_; }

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

    struct Entry {
        uint64_t sequence;
        Component* component;  // nullptr marks a removed entry
    };
    struct SortedList {
        std::vector<Entry> items;  // by sequence
        size_t holes = 0;
        void Insert(Component* c);
        void Remove(Component* c);
        void Compact();
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using ObjectIndex = std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>>;
    struct Bucket {
        int priority;
        SortedList list;
    };
    enum CallList { kFrame = 0, kLateFrame = 1, kPhysics = 2, kCallListCount = 3 };

    static bool IsLiveObject(const Component* c);
    void Register(Component& c);
    void Unregister(Component& c);
    void AddToCallLists(Component& c);
    void RemoveFromCallLists(Component& c);
    SortedList& CallBucket(int list, int priority);
    void Dispatch(int list, void (Component::*hook)());
    void RunStarts();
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
    // Calls fn for every subsystem; services made during the call (on first use) are appended
    // and called too, so the list may grow while it runs.
    template <typename Fn>
    void ForEachSubsystem(Fn&& fn) {
        for (size_t i = 0; i < subsystems_.size(); ++i) fn(*subsystems_[i]);
    }
    static void IndexAdd(ObjectIndex& index, const std::string& key, SceneObject* o);
    static void IndexRemove(ObjectIndex& index, const std::string& key, SceneObject* o);
    // IndexRemove for an object of the batch being freed: its batch-mates of the same key leave
    // with it in one sweep.
    static void LeaveIndex(ObjectIndex& index, const std::string& key, SceneObject* o);
    static bool IsLive(const SceneObject* o);
    SceneObject* FirstInIndex(const ObjectIndex& index, std::string_view key, bool includeInactive) const;

    TimeState time_;
    std::unique_ptr<Scheduler> scheduler_;
    std::vector<Subsystem*> subsystems_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* persistent_ = nullptr;
    Scene* active_ = nullptr;
    std::unique_ptr<SceneLoadRequest> pendingLoad_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // swap-removed; order is not creation order
    uint64_t nextSequence_ = 1;
    std::vector<SortedList> typeIndex_;  // by TypeInfo::id, every type in the ancestry
    ObjectIndex byTag_;
    ObjectIndex byName_;

    std::vector<Bucket> callLists_[kCallListCount];  // buckets sorted by priority
    int dispatching_ = -1;  // the call list being dispatched, or -1
    std::vector<Component*> deferredAdds_[kCallListCount];
    std::vector<Component*> pendingStarts_;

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
};

// Time of the current engine. Inside a physics step the frame time is the physics step length
// and the game time is the time reached by the physics steps.
class Time {
public:
    static float FrameTime();
    static float UnscaledFrameTime();
    static double GameTime();
    static double UnscaledTime();
    static float PhysicsStep();
    static void SetPhysicsStep(float seconds);
    static float Scale();
    static void SetScale(float scale);
    static uint64_t FrameCount();
    // Game time since the last scene load (single mode) finished.
    static double SinceSceneLoad();
    static float MaxFrameTime();
    static void SetMaxFrameTime(float seconds);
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
