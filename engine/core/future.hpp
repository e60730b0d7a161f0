#pragma once

#include <algorithm>
#include <cassert>
#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace engine {

template <class T>
class Future;
template <class T>
class Completion;

namespace detail {

/// What every awaitable result shares: the coroutines waiting and the count of live futures.
struct FutureStateBase {
  std::vector<std::coroutine_handle<>> waiters;  ///< Suspended coroutines, in await order.
  int futures = 0;                               ///< Live Future objects on this state.
  bool done = false;                             ///< Resolved.

  /// Resumes every waiter once, tolerating waiters destroyed by earlier ones.
  void resume_all() {
    while (!waiters.empty()) {
      auto h = waiters.front();
      waiters.erase(waiters.begin());
      h.resume();
    }
  }
  /// Removes a waiter (its coroutine is being destroyed).
  void drop(std::coroutine_handle<> h) {
    waiters.erase(std::remove(waiters.begin(), waiters.end(), h), waiters.end());
  }
};

template <class T>
struct FutureState : FutureStateBase {
  std::optional<T> value;
};

template <>
struct FutureState<void> : FutureStateBase {};

}  // namespace detail

/// The producer side of an awaitable result: resolve it from the main loop (an HTTP reply, a
/// finished render, a timer) and every coroutine awaiting one of its futures resumes at once.
template <class T = void>
class Completion {
 public:
  /// A fresh, unresolved completion.
  Completion() : _s(std::make_shared<detail::FutureState<T>>()) {}

  /// A future on this completion (any number may exist; each can be awaited once at a time).
  Future<T> future() const { return Future<T>(_s); }
  /// Stores the value and resumes the waiters; later calls are ignored.
  template <class U = T>
  requires(!std::is_void_v<T>) void resolve(U&& v) {
    if (_s->done) return;
    _s->value.emplace(std::forward<U>(v));
    _s->done = true;
    auto keep = _s;
    keep->resume_all();
  }
  /// Marks the result done and resumes the waiters; later calls are ignored.
  void resolve() requires std::is_void_v<T> {
    if (_s->done) return;
    _s->done = true;
    auto keep = _s;
    keep->resume_all();
  }
  /// True once resolved.
  bool resolved() const { return _s->done; }
  /// True when no future on it is alive any more (nobody can observe the result).
  bool abandoned() const { return _s->futures == 0; }
  /// True when some coroutine is suspended on it.
  bool has_waiters() const { return !_s->waiters.empty(); }

  /// The shared state (for engine code that needs liveness checks).
  const std::shared_ptr<detail::FutureState<T>>& state() const { return _s; }

 private:
  std::shared_ptr<detail::FutureState<T>> _s;
};

/// An awaitable result of type T (void for "it happened"). `co_await future` suspends until the
/// completion resolves (or not at all when it already has). Destroying a suspended coroutine
/// destroys its futures, which then forget the coroutine, so it is never resumed.
template <class T = void>
class Future {
 public:
  /// An empty future that never resolves.
  Future() = default;
  /// Takes over `o` (which must not be awaited at the time).
  Future(Future&& o) noexcept : _s(std::move(o._s)), _waiting(o._waiting) { o._waiting = {}; }
  /// Drops this future's state and takes over `o`.
  Future& operator=(Future&& o) noexcept {
    if (this != &o) {
      release();
      _s = std::move(o._s);
      _waiting = o._waiting;
      o._waiting = {};
    }
    return *this;
  }
  Future(const Future&) = delete;
  Future& operator=(const Future&) = delete;
  /// Forgets the awaiting coroutine, if any, so it is never resumed through this future.
  ~Future() { release(); }

  /// A future that is already resolved with `v`.
  template <class U = T>
  requires(!std::is_void_v<T>) static Future resolved(U&& v) {
    Completion<T> c;
    c.resolve(std::forward<U>(v));
    return c.future();
  }
  /// A future that is already resolved.
  static Future resolved() requires std::is_void_v<T> {
    Completion<void> c;
    c.resolve();
    return c.future();
  }

  /// True once the result is there.
  bool ready() const { return _s && _s->done; }
  /// The result once ready (null before).
  template <class U = T>
  requires(!std::is_void_v<U>) const U* value() const { return ready() ? &*_s->value : nullptr; }

  /// Awaiter: no suspension when already resolved.
  bool await_ready() const noexcept { return ready(); }
  /// Awaiter: remembers the coroutine until the completion resolves.
  void await_suspend(std::coroutine_handle<> h) {
    if (!_s) return;  // never resolves; the owner's destruction frees the coroutine
    _waiting = h;
    _s->waiters.push_back(h);
  }
  /// Awaiter support: the shared state, for an awaiting frame that must forget its wait when it
  /// is destroyed while this future lives on elsewhere.
  std::weak_ptr<detail::FutureStateBase> wait_state() const { return _s; }
  /// Awaiter: the result (a copy, so several futures may read it).
  T await_resume() {
    _waiting = {};
    if constexpr (!std::is_void_v<T>) return *_s->value;
  }

 private:
  friend class Completion<T>;
  explicit Future(std::shared_ptr<detail::FutureState<T>> s) : _s(std::move(s)) { ++_s->futures; }
  void release() {
    if (!_s) return;
    if (_waiting) _s->drop(_waiting);
    _waiting = {};
    --_s->futures;
    _s.reset();
  }

  std::shared_ptr<detail::FutureState<T>> _s;
  std::coroutine_handle<> _waiting;
};

}  // namespace engine
