// Routines: resumable tasks on C++20 coroutines, owned by a component.
//
//   host::Routine CoFade(float seconds) {
//       co_await host::WaitSeconds(seconds);
//       ...
//   }
//   RoutineHandle h = StartRoutine(CoFade(0.5f));
//
// A routine runs its first step at once when started; each co_await suspends it until the next
// frame, a number of seconds of game or real time, the end of the frame, the next physics step,
// a condition, or another routine run to its end. A wait never resumes in the step that started
// it, so a wait of 0 seconds takes exactly one frame. Game-time waits stand still while the time
// scale is 0; real-time waits do not. Stopping a routine, stopping all routines of its
// component, disabling the component or destroying its object ends it, with every routine it is
// awaiting. Coroutine parameters are taken by value: a routine outlives the call that made it.
#pragma once

#include "host/core/Coroutine.h"
#include <cstdint>
#include <functional>
#include <utility>

namespace host {

class Component;
class Scheduler;
struct RoutineState;

// What a hand-over to the next routine returns (host/core/Coroutine.h).
#if HOST_ROUTINE_TAIL_RESUME
using RoutineHandoff = co::coroutine_handle<>;
#else
using RoutineHandoff = void;
#endif

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;              // the started routine this frame belongs to
        co::coroutine_handle<> continuation;       // the awaiting parent, for nested routines

        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            RoutineHandoff await_suspend(co::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as part of the awaiting one: its first step at once, and the
    // awaiting routine resumes in the step in which it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        RoutineHandoff await_suspend(co::coroutine_handle<> parent) noexcept;
        void await_resume() noexcept {}
    };
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine; reads as not running once it has ended or been stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    bool IsRunning() const;
    // Ends the routine (and the routines it awaits); nothing happens when it is not running.
    void Stop() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;
    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

enum class WaitKind : uint8_t {
    None,
    NextFrame,
    GameSeconds,
    RealSeconds,
    EndOfFrame,
    PhysicsStep,
    Until,
};

// ---- awaitables -------------------------------------------------------------------------------

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

// The next frame's routine step.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0.0, {}}; }
// `seconds` of game time (stands still while the time scale is 0).
inline WaitAwaiter WaitSeconds(double seconds) { return {WaitKind::GameSeconds, seconds, {}}; }
// `seconds` of real (unscaled) time.
inline WaitAwaiter WaitRealSeconds(double seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
// After drawing, at the end of the current frame.
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0.0, {}}; }
// After the next physics step.
inline WaitAwaiter NextPhysicsStep() { return {WaitKind::PhysicsStep, 0.0, {}}; }
// The first frame step (after this one) at which `condition` holds.
inline WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {WaitKind::Until, 0.0, std::move(condition)};
}
inline WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return {WaitKind::Until, 0.0, [c = std::move(condition)] { return !c(); }};
}

}  // namespace host
