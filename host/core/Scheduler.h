// The routine scheduler: started routines, their waits, and the routine steps of the frame.
#pragma once

#include "host/core/Coroutine.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Routine.h"
#include "host/core/SlotPool.h"

namespace host {

class Component;
struct TimeState;

// A started routine. States live in the scheduler's slot pool and are reused by later routines.
struct RoutineState {
    uint32_t index = 0;  // slot in the scheduler's pool
    Component* owner = nullptr;
    Routine::Handle top;
    co::coroutine_handle<> leaf;  // the innermost suspended routine frame
    WaitKind wait = WaitKind::None;
    double waitStart = 0.0;
    double waitSeconds = 0.0;
    uint64_t waitFrame = 0;
    uint64_t waitPhysicsStep = 0;
    std::function<bool()> condition;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    bool handoff = false;  // the step goes on in `leaf` (routines handed over without tail calls)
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

    // What is wrong with the routine pool (a state out of its slot, a count that drifted, an
    // owner that does not list its routine), or empty when it is sound. Between frames only.
    std::string Fault() const;
    // Increases whenever a routine starts or its state is freed.
    uint64_t PoolChanges() const { return slots_.changes(); }

    // Used by the awaitables.
    void BeginWait(RoutineState& st, WaitKind kind, double seconds, std::function<bool()> condition);

private:
    RoutineState* Resolve(RoutineHandle h) const;
    RoutineHandle HandleOf(const RoutineState& st) const;
    void Resume(RoutineState& st);
    void Free(RoutineState& st);
    void Enqueue(RoutineState& st);
    bool Ready(const RoutineState& st) const;
    void RunList(std::vector<RoutineHandle>& list, std::vector<RoutineHandle>& scratch);

    const TimeState& time_;
    SlotPool<std::unique_ptr<RoutineState>> slots_;
    size_t running_ = 0;
    std::vector<RoutineHandle> frameWaits_, endWaits_, physicsWaits_, scratch_;
};

}  // namespace host
