// The routine scheduler: started routines, their waits, and the routine steps of the frame.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/core/Routine.h"

namespace host {

class Component;
struct TimeState;

struct RoutineState {
    uint32_t index = 0;
    uint32_t generation = 1;
    bool inUse = false;
    Component* owner = nullptr;
    Routine::Handle top;
    std::coroutine_handle<> leaf;  // the innermost suspended routine frame
    WaitKind wait = WaitKind::None;
    double waitStart = 0.0;
    double waitSeconds = 0.0;
    uint64_t waitFrame = 0;
    uint64_t waitPhysicsStep = 0;
    std::function<bool()> condition;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

class Scheduler {
public:
    explicit Scheduler(const TimeState& time);
    ~Scheduler();

    static Scheduler& Current();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const { return running_; }

    // The routine steps of the frame.
    void RunPhysicsStepWaits();
    void RunFrameWaits();
    void RunEndOfFrameWaits();

    // Used by the awaitables.
    void BeginWait(RoutineState& st, WaitKind kind, double seconds, std::function<bool()> condition);

private:
    RoutineState* Resolve(RoutineHandle h) const;
    void Resume(RoutineState& st);
    void Free(RoutineState& st);
    void Enqueue(RoutineState& st);
    bool Ready(const RoutineState& st) const;
    void RunList(std::vector<RoutineHandle>& list, std::vector<RoutineHandle>& scratch);

    const TimeState& time_;
    std::vector<std::unique_ptr<RoutineState>> slots_;
    std::vector<uint32_t> free_;
    size_t running_ = 0;
    std::vector<RoutineHandle> frameWaits_, endWaits_, physicsWaits_, scratch_;
};

}  // namespace host
