// The engine's own part: construction and ownership (services, subsystems, objects), staging,
// the lifecycle of components as objects become active or not, and the frame.
#include "host/core/Engine.h"

#include <algorithm>

#include "host/core/Contract.h"
#include "host/core/Log.h"
#include "host/core/Scheduler.h"

namespace host {

// ---- construction ----------------------------------------------------------------------------

Engine::Engine() {
    // Engines nest: each remembers the one that was current before it and the destructor puts that
    // one back, so they must be destroyed in reverse order of construction.
    previous_ = current_;
    current_ = this;
    scheduler_ = std::make_unique<Scheduler>(time_);
}

Engine::~Engine() {
    // Unload every scene, the persistent one last, with the usual disable and destroy calls.
    for (Scene* s : LoadedScenes())
        if (s != &scenes_.persistent()) UnloadScene(*s);
    UnloadScene(scenes_.persistent());
    // Goes from the last service to the first, taking each out of subsystems_ before its entry is
    // dropped, so that list keeps no pointer to a service that is gone.
    while (!services_.empty()) {
        RemoveSubsystem(services_.back().service.get());
        services_.pop_back();
    }
    // Must outlast the scenes, because disabling and destroying their components calls StopAll on
    // the scheduler.
    scheduler_.reset();
    current_ = previous_;
}

void Engine::AddSubsystem(Subsystem* s) {
    if (std::find(subsystems_.begin(), subsystems_.end(), s) == subsystems_.end()) subsystems_.push_back(s);
}

void Engine::RemoveSubsystem(Subsystem* s) { std::erase(subsystems_, s); }

// ---- staging ---------------------------------------------------------------------------------

void Engine::BeginStaging() { ++stagingDepth_; }

void Engine::EndStaging() {
    if (!HOST_CHECK(stagingDepth_ > 0, "EndStaging without a BeginStaging")) return;
    if (--stagingDepth_ > 0) return;
    // The list is emptied before any creation call runs, so components staged by those calls
    // collect in a fresh list. The staged_ flags are cleared first because Activate skips
    // components that still carry one.
    std::vector<Component*> staged;
    staged.swap(staged_);
    for (Component* c : staged) c->staged_ = false;
    // Components of inactive objects are dropped here without loss: RefreshActive gathers them
    // again once their object becomes active.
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
    // Taken before the push, so it equals the slot the object is about to fill. FinishDestroy
    // relies on it to swap the object out without a search.
    o->masterIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    index_.AddObject(*o);
    target->AddRoot(o);
    // Has to be set before the transform is added, since OnComponentAdded reads it to decide
    // whether to activate at once. A new object has no parent, so only its own flag and the scene
    // count.
    o->activeInHierarchy_ = o->activeSelf_ && target->loaded_;
    o->transform_ = o->AddComponent<Transform>();
    return o;
}

void Engine::OnComponentAdded(Component& c) {
    // Objects and components draw from one counter. The number must be in place before the index
    // sees the component, as its lists are ordered by it.
    c.sequence_ = nextSequence_++;
    index_.Add(c);
    SceneObject& o = *c.object_;
    // A component added to an object already marked for destruction takes over the mark, so
    // Activate passes it by and it gets no creation call.
    if (o.destroyPending_) c.destroyPending_ = true;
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

void Engine::OnObjectRenamed(SceneObject& o, const std::string& oldName) { index_.Renamed(o, oldName); }

void Engine::OnObjectRetagged(SceneObject& o, const std::string& oldTag) { index_.Retagged(o, oldTag); }

// ---- lifecycle -------------------------------------------------------------------------------

void Engine::Activate(std::vector<Component*>& components) {
    // Lower priority values go first: priorities 0, 5, 0 with sequences 7, 8, 9 run as 7, 9, 8.
    std::stable_sort(components.begin(), components.end(), ByPriorityThenSequence);
    // A creation call may destroy or deactivate later entries; look each up again by handle.
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    for (const Ref<Component>& ref : refs) {
        Component* c = ref.Get();
        if (!c || c->destroyPending_ || c->staged_) continue;
        if (!c->object_->activeInHierarchy_ || c->object_->destroyPending_) continue;
        // The flag is set before the call so that an activation nested inside OnCreate cannot
        // create the component again. OnCreate also runs for a disabled component; only going live
        // depends on enabled_.
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
            if (!ref.Get()) continue;
        }
        // Every condition is tested afresh because OnCreate may have changed it. If it disabled
        // and re-enabled the component, SetComponentEnabled has already made it live, and the
        // live_ test prevents a second OnEnable.
        if (c->enabled_ && !c->live_ && c->object_->activeInHierarchy_ && !c->destroyPending_) MakeLive(*c);
    }
}

void Engine::MakeLive(Component& c) {
    // Set before OnEnable so that a component disabling itself there is seen as live by
    // SetComponentEnabled and goes through MakeDead, which clears the flag again.
    c.live_ = true;
    c.OnEnable();
    if (!c.live_) return;  // disabled itself
    // A component that already had its first-frame call rejoins the call lists directly; otherwise
    // it waits in the queue for RunStarts.
    if (c.started_) {
        callLists_.Add(c);
    } else {
        callLists_.QueueStart(c);
    }
}

void Engine::MakeDead(Component& c) {
    // Cleared first, so callers that test live_ do not disable the component twice. By the time
    // OnDisable runs, it is off the call lists and its routines are stopped.
    c.live_ = false;
    callLists_.Remove(c);
    scheduler_->StopAll(c);
    c.OnDisable();
}

void Engine::SetComponentEnabled(Component& c, bool on) {
    if (c.enabled_ == on) return;
    c.enabled_ = on;
    // For a staged or not yet created component only the flag changes; Activate reads it later.
    if (c.staged_ || !c.created_ || c.destroyPending_) return;
    if (!c.object_->activeInHierarchy_) return;
    if (on && !c.live_) {
        MakeLive(c);
    } else if (!on && c.live_) {
        MakeDead(c);
    }
}

// Only collects components and makes no calls, so callbacks cannot alter the hierarchy during the
// recursion. Parents are updated before their children because each child reads its parent's
// activeInHierarchy_.
void Engine::RefreshActive(SceneObject& o, std::vector<Component*>& toActivate, std::vector<Component*>& toDeactivate) {
    Transform* parent = o.transform_->parent_;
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
    // The live_ test is repeated here because an earlier OnDisable in this loop may already have
    // disabled a later component.
    for (Component* c : toDeactivate)
        if (c->live_) MakeDead(*c);
    Activate(toActivate);
}

void Engine::OnParentChanged(SceneObject& o, Scene* oldScene, bool wasRoot) {
    Transform* parent = o.transform_->parent_;
    // An object that loses its parent becomes a root of the scene it was in; one that gains a
    // parent moves to the parent's scene.
    Scene* newScene = parent ? parent->object().scene_ : oldScene;
    if (wasRoot && parent) oldScene->RemoveRoot(&o);
    if (!wasRoot && !parent) newScene->AddRoot(&o);
    // The whole subtree must change scene before RefreshActive, which reads each object's
    // scene_->loaded_.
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

// ---- the frame -------------------------------------------------------------------------------

void Engine::ApplyPhysicsSteps() {
    const double step = time_.physicsStep;
    // A step of zero would never advance physicsTime, and the loop below would not end.
    if (step <= 0.0) return;
    // With a step of 0.02, physicsTime at 0.10 and time at 0.15, steps run to 0.12 and 0.14, and
    // the remaining 0.01 carries over to the next frame. The small tolerance keeps rounding from
    // postponing a step that is due.
    while (time_.physicsTime + step <= time_.time + 1e-9) {
        time_.physicsTime += step;
        ++time_.physicsStepCount;
        time_.inPhysicsStep = true;
        callLists_.Dispatch(CallList::PhysicsStep, &Component::OnPhysicsStep);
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
    // The cap applies before the scale: a real 0.4 s with a cap of 0.1 and a scale of 0.5 advances
    // time by 0.05 but unscaledTime by 0.4. This also bounds how many physics steps a long frame
    // has to catch up on.
    time_.frameTime = std::min(realFrameTime, time_.maxFrameTime) * time_.timeScale;
    time_.time += time_.frameTime;

    if (scenes_.pending) CompleteSceneLoad();                       // 1
    ForEachSubsystem([](Subsystem& s) { s.SampleInput(); });      // 2
    callLists_.RunStarts();  // components get their first call before their first physics step
    ApplyPhysicsSteps();                                            // 3
    // Runs again for components that went live during the physics steps, so they are started
    // before the frame calls.
    callLists_.RunStarts();                                         // 4
    callLists_.Dispatch(CallList::Frame, &Component::OnFrame);
    scheduler_->RunFrameWaits();                                    // 5
    callLists_.Dispatch(CallList::LateFrame, &Component::OnLateFrame);  // 6
    ForEachSubsystem([](Subsystem& s) { s.AfterLateFrame(); });
    ForEachSubsystem([](Subsystem& s) { s.Draw(); });             // 7
    scheduler_->RunEndOfFrameWaits();                               // 8
    // Comes after drawing and the end-of-frame waits, so objects whose destruction was requested
    // during the frame exist until then.
    ProcessDestroyQueue();                                          // 9
    ForEachSubsystem([](Subsystem& s) { s.EndFrame(); });
    if constexpr (HOST_FRAME_CHECKS) CheckAtFrameEnd();             // 10
}

void Engine::RunFrames(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) Tick(frameTime);
}

// ---- soundness -------------------------------------------------------------------------------

std::string Engine::CheckInvariants() const { return Check(false); }

// Each part changes only through its own operations, which move its change count; a part whose
// count stands still since it was found sound is as it was. The objects and their components are
// the index's members, so a change among them moves the index's count too.
std::string Engine::Check(bool onlyChanged) const {
    const CheckedAt now{Object::HandleTableChanges(), scheduler_->PoolChanges(), index_.changes(),
                        callLists_.changes()};
    const auto changed = [&](uint64_t CheckedAt::*part) { return !onlyChanged || now.*part != checkedAt_.*part; };
    if (changed(&CheckedAt::index) || changed(&CheckedAt::handles)) {
        for (size_t i = 0; i < objects_.size(); ++i) {
            const SceneObject& o = *objects_[i];
            if (o.masterIndex_ != i) return "objects: \"" + o.name_ + "\" does not know its place in the object list";
            if (Object::FromHandle(o.handleIndex(), o.handleGeneration()) != &o)
                return "handle table: \"" + o.name_ + "\" does not resolve through its handle";
            for (const auto& c : o.components_)
                if (Object::FromHandle(c->handleIndex(), c->handleGeneration()) != c.get())
                    return "handle table: \"" + o.name_ + "\" " + c->Type().name + " does not resolve through its handle";
        }
    }
    if (changed(&CheckedAt::handles))
        if (std::string f = Object::HandleTableFault(); !f.empty()) return f;
    if (changed(&CheckedAt::routines))
        if (std::string f = scheduler_->Fault(); !f.empty()) return f;
    if (changed(&CheckedAt::index))
        if (std::string f = index_.Fault(objects_); !f.empty()) return f;
    // The call lists are compared with the objects, so a change in the index calls for this check
    // even when the lists stood still.
    if (changed(&CheckedAt::index) || changed(&CheckedAt::calls))
        if (std::string f = callLists_.Fault(objects_); !f.empty()) return f;
    // Reached only when no fault was found. An early return keeps the old counts, so an unrepaired
    // fault is found again by the next check.
    checkedAt_ = now;
    return {};
}

void Engine::CheckAtFrameEnd() const {
    const std::string fault = Check(true);
    HOST_CHECK(fault.empty(), "frame " + std::to_string(time_.frameCount) + ": " + fault);
}

}  // namespace host
