// The coroutine library, under one name for every toolchain: the standard header where the
// C++ library has it, else the library's earlier experimental one (the WebAssembly toolchain's
// C++ library ships only that). Routines name `host::co::coroutine_handle` and the rest
// through this header only.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace host::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace host::co
#else
#include <experimental/coroutine>
namespace host::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace host::co
#endif

// How a routine hands over to the next one in the same step (a nested routine's first step, and
// its parent once it ends). 1: await_suspend returns the next coroutine and the compiler resumes
// it with a tail call (on WebAssembly that needs the tail-call feature, -mtail-call). 0: the
// awaiter records the next coroutine and the scheduler resumes it in a loop (Scheduler::Resume).
// Both run the same steps in the same order; the build picks one (cmake/Web.cmake).
#ifndef HOST_ROUTINE_TAIL_RESUME
#define HOST_ROUTINE_TAIL_RESUME 1
#endif
