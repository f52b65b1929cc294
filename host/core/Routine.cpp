/*
 * Drives coroutines step by step and keeps them in pooled slots. Start takes over a coroutine
 * frame, binds it to a RoutineState and runs its first step; a wait inside it only records its
 * terms on that state. When control returns to Resume, the state is either freed or its handle is
 * queued in one of three wait lists, which the Run functions go through. Nested routines share the
 * outermost one's state, with leaf naming the frame to resume next. The lists hold handles, not
 * pointers, so entries of stopped routines simply fail to resolve.
 */
#include "host/core/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "host/core/Component.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Scheduler.h"

namespace host {

namespace {
Scheduler* g_current = nullptr;
}

// ---- the coroutine type ----------------------------------------------------------------------

RoutineHandoff Routine::promise_type::FinalAwaiter::await_suspend(co::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    RoutineState* st = p.state;
    // A stop request, including one set by an error in this routine, keeps the parent suspended,
    // so Resume frees the whole chain.
    if (st && !st->stopRequested && p.continuation) {
        // A nested routine ended: its parent resumes in this same step.
        st->leaf = p.continuation;
#if HOST_ROUTINE_TAIL_RESUME
        return p.continuation;
#else
        st->handoff = true;
        return;
#endif
    }
    // Only the outermost routine has no continuation, so a nested one ending never marks the whole
    // as finished.
    if (st && !p.continuation) st->finished = true;
#if HOST_ROUTINE_TAIL_RESUME
    return co::noop_coroutine();
#endif
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown error";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("[Routine] A routine stopped on an error: " + what);
    if (state) state->stopRequested = true;
}

RoutineHandoff Routine::Awaiter::await_suspend(co::coroutine_handle<> parent) noexcept {
    auto typedParent = co::coroutine_handle<promise_type>::from_address(parent.address());
    RoutineState* st = typedParent.promise().state;
    // Sharing the state makes a wait inside the child suspend the whole chain: Resume then
    // continues at the child, not at the parent.
    child.promise().state = st;
    child.promise().continuation = parent;
    if (st) st->leaf = child;
    // The child's first step runs at once.
#if HOST_ROUTINE_TAIL_RESUME
    return child;
#else
    if (st)
        st->handoff = true;
    else
        child.resume();
#endif
}

void WaitAwaiter::await_suspend(co::coroutine_handle<Routine::promise_type> h) {
    RoutineState* st = h.promise().state;
    if (!st) return;
    Scheduler::Current().BeginWait(*st, kind, seconds, std::move(condition));
}

bool RoutineHandle::IsRunning() const { return g_current && g_current->IsRunning(*this); }

void RoutineHandle::Stop() const {
    if (g_current) g_current->Stop(*this);
}

// ---- the scheduler ---------------------------------------------------------------------------

Scheduler::Scheduler(const TimeState& time) : time_(time) { g_current = this; }

Scheduler::~Scheduler() {
    slots_.ForEachLive([](uint32_t, std::unique_ptr<RoutineState>& s) {
        if (s->top) {
            s->top.destroy();
            s->top = {};
        }
    });
    if (g_current == this) g_current = nullptr;
}

Scheduler& Scheduler::Current() { return *g_current; }

RoutineState* Scheduler::Resolve(RoutineHandle h) const {
    const std::unique_ptr<RoutineState>* st = slots_.Find({h.index(), h.generation()});
    return st ? st->get() : nullptr;
}

RoutineHandle Scheduler::HandleOf(const RoutineState& st) const {
    SlotId id = slots_.IdOf(st.index);
    return RoutineHandle(id.index, id.generation);
}

bool Scheduler::IsRunning(RoutineHandle h) const {
    const RoutineState* st = Resolve(h);
    return st && !st->finished && !st->stopRequested;
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    const uint32_t index = slots_.Acquire();
    std::unique_ptr<RoutineState>& slot = slots_[index];
    // The promise keeps a raw pointer to the state, so it is held by unique_ptr: its address stays
    // put even if the slot storage moves.
    if (!slot) {
        slot = std::make_unique<RoutineState>();
        slot->index = index;
    }
    RoutineState& st = *slot;
    st.owner = owner;
    st.top = routine.Release();
    st.top.promise().state = &st;
    st.leaf = st.top;
    st.wait = WaitKind::None;
    st.stopRequested = st.finished = st.running = st.handoff = false;
    ++running_;
    // Taken before the first step, since a routine that never waits is freed inside Resume; the
    // caller then gets a handle that no longer runs.
    RoutineHandle handle = HandleOf(st);
    if (owner) owner->routines_.push_back(handle);
    Resume(st);
    return handle;
}

void Scheduler::Resume(RoutineState& st) {
    // Cleared so that a wait found after the step is one this step began.
    st.wait = WaitKind::None;
    st.running = true;
    co::coroutine_handle<> leaf = st.leaf;
    leaf.resume();
#if !HOST_ROUTINE_TAIL_RESUME
    // Hand-overs within the step (a nested routine starting or ending) resume the next frame here.
    while (st.handoff) {
        // Cleared before resuming because the frame may hand over again: a parent awaiting a child
        // that ends at once takes two passes, one into the child and one back.
        st.handoff = false;
        st.leaf.resume();
    }
#endif
    // Must come before Free, which only sets stopRequested while the state is marked running.
    st.running = false;
    if (st.finished || st.stopRequested) {
        Free(st);
    } else if (st.wait != WaitKind::None) {
        Enqueue(st);
    }
}

void Scheduler::BeginWait(RoutineState& st, WaitKind kind, double seconds, std::function<bool()> condition) {
    st.wait = kind;
    st.waitSeconds = seconds;
    st.waitFrame = time_.frameCount;
    st.waitPhysicsStep = time_.physicsStepCount;
    st.waitStart = kind == WaitKind::RealSeconds ? time_.unscaledTime : time_.time;
    st.condition = std::move(condition);
}

void Scheduler::Enqueue(RoutineState& st) {
    RoutineHandle h = HandleOf(st);
    switch (st.wait) {
        case WaitKind::EndOfFrame: endWaits_.push_back(h); break;
        case WaitKind::PhysicsStep: physicsWaits_.push_back(h); break;
        default: frameWaits_.push_back(h); break;
    }
}

void Scheduler::Free(RoutineState& st) {
    if (!slots_.IsLive(st.index)) return;
    if (st.running) {
        // Still on the call stack: Resume frees it when it returns.
        st.stopRequested = true;
        return;
    }
    const RoutineHandle h = HandleOf(st);
    // The frame is taken out here and destroyed last, when the slot is already released:
    // destructors of its locals may call Stop, which must not find a half-freed routine. Entries
    // left in the wait lists are dropped by RunList when they no longer resolve.
    Routine::Handle top = std::exchange(st.top, {});
    st.leaf = {};
    st.condition = nullptr;
    if (st.owner) {
        auto& list = st.owner->routines_;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == h) {
                list[i] = list.back();
                list.pop_back();
                break;
            }
    }
    st.owner = nullptr;
    slots_.Release(st.index);
    --running_;
    // Destroying the frame ends the routines it awaits too (their frames live inside it).
    if (top) top.destroy();
}

// Checks the pool's invariants and returns an empty string when they hold. Call it between steps:
// a routine in the middle of one is itself reported.
std::string Scheduler::Fault() const {
    const char* fault = slots_.Fault([this](uint32_t index, const std::unique_ptr<RoutineState>& st,
                                            bool live) -> const char* {
        if (!live) return st && (st->top || st->owner) ? "a free state still holds a routine" : nullptr;
        if (!st || st->index != index) return "a live slot's state is not its own";
        if (st->running) return "a routine is still marked running";
        if (st->owner) {
            const RoutineHandle h = HandleOf(*st);
            const auto& list = st->owner->routines_;
            if (std::find(list.begin(), list.end(), h) == list.end()) return "a routine's owner does not list it";
        }
        return nullptr;
    });
    if (fault) return std::string("routine pool: ") + fault;
    if (running_ != slots_.liveCount()) return "routine pool: the running count differs from the live slots";
    return {};
}

void Scheduler::Stop(RoutineHandle handle) {
    if (RoutineState* st = Resolve(handle)) Free(*st);
}

void Scheduler::StopAll(Component& owner) {
    while (!owner.routines_.empty()) {
        RoutineHandle h = owner.routines_.back();
        RoutineState* st = Resolve(h);
        if (!st) {
            owner.routines_.pop_back();
            continue;
        }
        if (st->running) {
            // A routine stopping its own owner's routines: it ends at its next wait.
            st->stopRequested = true;
            // With the owner cleared, the later Free does not reach into a component that may be
            // gone by then.
            st->owner = nullptr;
            owner.routines_.pop_back();
            continue;
        }
        Free(*st);
    }
}

// Tests the waits of the frame list; a wait begun in frame 10 can first pass in frame 11, even
// with 0 seconds.
bool Scheduler::Ready(const RoutineState& st) const {
    // A wait never resumes in the frame step that started it.
    if (time_.frameCount <= st.waitFrame) return false;
    // Absorbs rounding in the time sums: a 0.5 s wait begun at 2.0 passes at 2.49999995, since
    // 0.49999995 + 0.0000001 is at least 0.5.
    constexpr double kEpsilon = 1e-7;
    switch (st.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::GameSeconds: return time_.time - st.waitStart + kEpsilon >= st.waitSeconds;
        case WaitKind::RealSeconds: return time_.unscaledTime - st.waitStart + kEpsilon >= st.waitSeconds;
        case WaitKind::Until: return !st.condition || st.condition();
        default: return false;
    }
}

void Scheduler::RunList(std::vector<RoutineHandle>& list, std::vector<RoutineHandle>& scratch) {
    // Waits begun while the list runs go into the fresh list and wait for a later step.
    scratch.clear();
    scratch.swap(list);
    for (size_t i = 0; i < scratch.size(); ++i) {
        // Resolved anew for each entry, as a routine resumed earlier in the loop may have stopped
        // this one.
        RoutineState* st = Resolve(scratch[i]);
        if (!st || st->finished || st->stopRequested) continue;
        bool ready;
        switch (st->wait) {
            case WaitKind::EndOfFrame: ready = true; break;
            // A wait begun at physics step 4 is ready once the count reaches 5.
            case WaitKind::PhysicsStep: ready = time_.physicsStepCount > st->waitPhysicsStep; break;
            default: ready = Ready(*st); break;
        }
        if (ready) {
            Resume(*st);
        } else {
            list.push_back(scratch[i]);
        }
    }
    scratch.clear();
}

void Scheduler::RunPhysicsStepWaits() {
    std::vector<RoutineHandle> scratch;
    // The shared buffer is moved into a local while the list runs, so a nested run started by a
    // routine would not clear the entries being walked; swapping it back keeps its capacity for
    // the next call.
    scratch.swap(scratch_);
    RunList(physicsWaits_, scratch);
    scratch_.swap(scratch);
}

void Scheduler::RunFrameWaits() {
    std::vector<RoutineHandle> scratch;
    scratch.swap(scratch_);
    RunList(frameWaits_, scratch);
    scratch_.swap(scratch);
}

void Scheduler::RunEndOfFrameWaits() {
    std::vector<RoutineHandle> scratch;
    scratch.swap(scratch_);
    RunList(endWaits_, scratch);
    scratch_.swap(scratch);
}

}  // namespace host
