#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "engine/core/future.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class Node;

namespace detail {
/// Shared by every frame of one started task (the started coroutine and those it awaits).
struct TaskChain {
  Node* owner = nullptr;         ///< The node that started it; null once freed.
  std::coroutine_handle<> root;  ///< The started coroutine.
  int running = 0;               ///< > 0 while some frame of the chain executes.
  bool cancelled = false;        ///< The owner was freed while the chain executed.
  /// Destroys the whole chain (every frame is suspended at this point).
  void destroy_root() {
    auto r = std::exchange(root, {});
    if (r) r.destroy();
  }
};
/// Called when a started task ends: its node forgets it and its frames are destroyed.
void task_chain_finished(TaskChain& chain);
}  // namespace detail

/// A C++20 coroutine of the game: started with Node::start (owned by that node, destroyed at its
/// suspension point and never resumed when the node is freed) or awaited by another Task
/// (`co_await helper();` runs it to its end). It can await Future, a Signal (its next emission),
/// signal.next(), tree waits and other Tasks.
class [[nodiscard]] Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    std::shared_ptr<detail::TaskChain> chain;  // set when started or awaited
    std::coroutine_handle<> continuation;      // the awaiting Task, if any

    /// Coroutine machinery: the Task handed to the caller.
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    /// Coroutine machinery: a task starts when started or awaited.
    std::suspend_always initial_suspend() noexcept { return {}; }
    /// Coroutine machinery: at the end, resume the awaiting task or let the owner drop the chain.
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    /// Coroutine machinery: see FinalAwaiter.
    FinalAwaiter final_suspend() noexcept { return {}; }
    /// Coroutine machinery: tasks give back nothing.
    void return_void() {}
    /// Coroutine machinery: exceptions never cross a task (programmer error).
    void unhandled_exception() { std::terminate(); }

    /// Wraps every co_await so a chain whose owner was freed is destroyed at its next suspension.
    template <class Aw>
    auto await_transform(Aw&& aw) {
      return Guard<Aw&&>{std::forward<Aw>(aw), chain.get(), false, false, {}, {}};
    }
    /// `co_await signal` waits for its next emission (as `co_await signal.next()`).
    template <class... A>
    auto await_transform(Signal<A...>& s) {
      return Guard<Future<typename Signal<A...>::Result>>{s.next(), chain.get(), false, false,
                                                          {}, {}};
    }

    template <class S>
    /// Coroutine machinery: the awaitable wrapper made by await_transform. A frame destroyed
    /// while suspended here takes its wait off the awaited future's state, so a future held
    /// outside the frame never resumes it.
    struct Guard {
      S aw;  // the awaitable, or a reference to it
      detail::TaskChain* chain;
      bool suspended = false;
      bool resumed = false;
      std::weak_ptr<detail::FutureStateBase> waited;  // a future's state, while suspended on it
      std::coroutine_handle<> handle;
      ~Guard() {
        if (suspended && !resumed)
          if (auto s = waited.lock()) s->drop(handle);
      }
      bool await_ready() {
        if (chain && chain->cancelled) return false;
        return aw.await_ready();
      }
      template <class P>
      auto await_suspend(std::coroutine_handle<P> h) {
        using R = decltype(aw.await_suspend(h));
        suspended = true;
        if (chain) --chain->running;
        if (chain && chain->cancelled) {
          if (chain->running == 0) chain->destroy_root();
          if constexpr (std::is_same_v<R, void>)
            return;
          else if constexpr (std::is_same_v<R, bool>)
            return true;
          else
            return std::coroutine_handle<>(std::noop_coroutine());
        } else {
          if constexpr (requires { aw.wait_state(); }) {
            waited = aw.wait_state();
            handle = h;
          }
          return aw.await_suspend(h);
        }
      }
      decltype(auto) await_resume() {
        resumed = true;
        if (suspended && chain) ++chain->running;
        return aw.await_resume();
      }
    };
  };

  /// Takes over `o`'s coroutine.
  Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
  /// Destroys the held coroutine and takes over `o`'s.
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  /// Destroys the coroutine if it is still held (never started, or awaited and ended).
  ~Task() { reset(); }

  /// True when the coroutine has run to its end (or holds nothing).
  bool done() const { return !_h || _h.done(); }

  /// Awaiter: runs this task inside the awaiting one until it ends.
  bool await_ready() const noexcept { return done(); }
  /// Awaiter: starts this task; the awaiting coroutine resumes when it ends.
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) {
    _h.promise().continuation = awaiting;
    if constexpr (requires { awaiting.promise().chain; })
      _h.promise().chain = awaiting.promise().chain;
    if (auto& c = _h.promise().chain) ++c->running;
    return _h;
  }
  /// Awaiter: nothing to give back.
  void await_resume() noexcept {}

  /// Takes the coroutine handle out (used by Node::start).
  Handle release() { return std::exchange(_h, {}); }

 private:
  explicit Task(Handle h) : _h(h) {}
  void reset() {
    if (_h) std::exchange(_h, {}).destroy();
  }
  Handle _h;
};

inline std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  auto chain = p.chain;  // keeps the chain alive past the frames
  if (chain) --chain->running;
  if (p.continuation && !(chain && chain->cancelled)) {
    return p.continuation;  // the awaiting Task owns and destroys this frame
  }
  if (chain) detail::task_chain_finished(*chain);  // destroys the root frame (and so this one)
  return std::noop_coroutine();
}

}  // namespace engine
