#pragma once
// The one place that picks the coroutine header: <coroutine> where the library
// has it, <experimental/coroutine> on older libc++ (the web build's toolchain).
#if __has_include(<coroutine>)
#include <coroutine>
namespace m3::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace m3::coro
#else
#include <experimental/coroutine>
namespace m3::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace m3::coro
#endif
