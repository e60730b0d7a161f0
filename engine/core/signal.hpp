#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/future.hpp"
#include "engine/core/weak_ref.hpp"

namespace engine {

/// Connection flag: the connection is removed before its first call.
inline constexpr unsigned CONNECT_ONE_SHOT = 1u;
/// Connection flag: calls are queued and run with the deferred calls of the frame.
inline constexpr unsigned CONNECT_DEFERRED = 2u;

/// Queues `fn` on the receiver's tree (or the current tree); dropped if the receiver is freed
/// first.
void defer_call(const Node* receiver, std::function<void()> fn);

namespace detail {
struct SignalCoreBase {
  virtual ~SignalCoreBase() = default;
  /// Removes connection `id`.
  virtual void disconnect(uint64_t id) = 0;
  /// True while connection `id` is live.
  virtual bool is_connected(uint64_t id) const = 0;
};
}  // namespace detail

/// A handle to one connection, for owners that are not nodes. Copyable; does not disconnect on
/// destruction (use ScopedConnection for that).
class Connection {
 public:
  /// An empty handle.
  Connection() = default;
  /// Removes the connection (no effect when already gone).
  void disconnect() {
    if (auto c = _core.lock()) c->disconnect(_id);
    _core.reset();
  }
  /// True while the connection exists (its signal is alive and it was not removed).
  bool connected() const {
    auto c = _core.lock();
    return c && c->is_connected(_id);
  }

 private:
  template <class...>
  friend class Signal;
  Connection(std::weak_ptr<detail::SignalCoreBase> core, uint64_t id)
      : _core(std::move(core)), _id(id) {}
  std::weak_ptr<detail::SignalCoreBase> _core;
  uint64_t _id = 0;
};

/// Owns a connection and removes it when destroyed.
class ScopedConnection {
 public:
  /// Holds nothing.
  ScopedConnection() = default;
  /// Takes over `c`.
  ScopedConnection(Connection c) : _c(std::move(c)) {}  // NOLINT
  /// Takes over `o`'s connection.
  ScopedConnection(ScopedConnection&& o) noexcept : _c(std::move(o._c)) { o._c = {}; }
  /// Removes the held connection and takes over `o`'s.
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      _c.disconnect();
      _c = std::move(o._c);
      o._c = {};
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  /// Removes the held connection.
  ~ScopedConnection() { _c.disconnect(); }
  /// Removes the connection now.
  void disconnect() { _c.disconnect(); }
  /// True while the connection exists.
  bool connected() const { return _c.connected(); }
  /// Gives up ownership without disconnecting.
  Connection release() { return std::exchange(_c, Connection{}); }

 private:
  Connection _c;
};

/// The value `co_await signal.next()` gives: nothing, the single argument, or a tuple of them.
template <class... A>
struct SignalResult {
  using type = std::tuple<std::decay_t<A>...>;
};
template <>
struct SignalResult<> {
  using type = void;
};
template <class A>
struct SignalResult<A> {
  using type = std::decay_t<A>;
};

/// A list of callbacks called synchronously, in connection order, by emit(). Connecting or
/// disconnecting during an emission is safe (new connections wait for the next emission), and so
/// is destroying the signal from one of its callbacks.
template <class... A>
class Signal {
 public:
  /// The callback type.
  using Fn = std::function<void(A...)>;
  /// What next() resolves with.
  using Result = typename SignalResult<A...>::type;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  /// Drops every connection; an emission in progress stops.
  ~Signal() {
    if (_core) {
      _core->alive = false;
      _core->slots.clear();
    }
  }

  /// Connects `fn` bound to `receiver`: the connection dies with the receiver node.
  Connection connect(const Node* receiver, Fn fn, unsigned flags = 0) {
    return add(receiver ? node_anchor(receiver) : nullptr, std::move(fn), flags, nullptr);
  }
  /// Connects `fn` for an owner that is not a node; keep the Connection to remove it.
  Connection connect(Fn fn, unsigned flags = 0) {
    return add(nullptr, std::move(fn), flags, nullptr);
  }
  /// Calls every live connection with `args`, in connection order.
  void emit(A... args) {
    if (!_core || _core->slots.empty()) return;
    auto core = _core;  // the signal may be destroyed by a callback
    size_t count = core->slots.size();
    ++core->emitting;
    for (size_t i = 0; i < count && core->alive && i < core->slots.size(); ++i) {
      std::shared_ptr<Slot> s = core->slots[i];
      if (s->dead) continue;
      if (s->receiver && !s->receiver->node) {
        s->dead = true;
        continue;
      }
      if (s->flags & CONNECT_ONE_SHOT) s->dead = true;
      if (s->flags & CONNECT_DEFERRED) {
        const Node* r = s->receiver ? s->receiver->node : nullptr;
        defer_call(r, [s, tup = std::make_tuple(std::decay_t<A>(args)...)]() mutable {
          if (s->cancelled) return;
          std::apply(s->fn, std::move(tup));
        });
      } else {
        s->fn(args...);
      }
    }
    if (--core->emitting == 0 && core->alive) core->compact();
  }
  /// An awaitable that resolves with the arguments of the next emission (connects now).
  Future<Result> next() {
    Completion<Result> done;
    Future<Result> f = done.future();
    std::shared_ptr<detail::FutureStateBase> watch = done.state();
    add(
        nullptr,
        [done](A... args) mutable {
          if constexpr (sizeof...(A) == 0)
            done.resolve();
          else if constexpr (sizeof...(A) == 1)
            done.resolve(std::decay_t<A>(args)...);
          else
            done.resolve(Result(args...));
        },
        CONNECT_ONE_SHOT, std::move(watch));
    return f;
  }
  /// Number of live connections.
  size_t connection_count() const {
    if (!_core) return 0;
    size_t n = 0;
    for (const auto& s : _core->slots)
      if (!s->dead && !(s->receiver && !s->receiver->node)) ++n;
    return n;
  }
  /// True when a live connection is bound to `receiver`.
  bool is_connected_to(const Node* receiver) const {
    if (!_core || !receiver) return false;
    for (const auto& s : _core->slots)
      if (!s->dead && s->receiver && s->receiver->node == receiver) return true;
    return false;
  }
  /// Removes every connection bound to `receiver`.
  void disconnect_receiver(const Node* receiver) {
    if (!_core || !receiver) return;
    for (auto& s : _core->slots)
      if (s->receiver && s->receiver->node == receiver) kill(*s);
    _core->compact();
  }
  /// Removes every connection.
  void disconnect_all() {
    if (!_core) return;
    for (auto& s : _core->slots) kill(*s);
    _core->compact();
  }

 private:
  struct Slot {
    Fn fn;
    std::shared_ptr<const NodeAnchor> receiver;
    std::shared_ptr<detail::FutureStateBase> awaiting;  // next(): dead once nobody awaits
    unsigned flags = 0;
    uint64_t id = 0;
    bool dead = false;
    bool cancelled = false;
  };
  static void kill(Slot& s) {
    s.dead = true;
    s.cancelled = true;
  }
  struct Core : detail::SignalCoreBase {
    std::vector<std::shared_ptr<Slot>> slots;
    uint64_t next_id = 1;
    int emitting = 0;
    bool alive = true;
    void disconnect(uint64_t id) override {
      for (auto& s : slots)
        if (s->id == id) kill(*s);
      compact();
    }
    bool is_connected(uint64_t id) const override {
      for (const auto& s : slots)
        if (s->id == id) return !s->dead && !(s->receiver && !s->receiver->node);
      return false;
    }
    void compact() {
      if (emitting) return;
      std::erase_if(slots, [](const std::shared_ptr<Slot>& s) {
        return s->dead || (s->receiver && !s->receiver->node) ||
               (s->awaiting && s->awaiting->futures == 0);
      });
    }
  };

  Connection add(std::shared_ptr<const NodeAnchor> receiver, Fn fn, unsigned flags,
                 std::shared_ptr<detail::FutureStateBase> awaiting) {
    if (!_core) _core = std::make_shared<Core>();
    _core->compact();
    auto s = std::make_shared<Slot>();
    s->fn = std::move(fn);
    s->receiver = std::move(receiver);
    s->awaiting = std::move(awaiting);
    s->flags = flags;
    s->id = _core->next_id++;
    _core->slots.push_back(s);
    return Connection(std::weak_ptr<detail::SignalCoreBase>(_core), s->id);
  }

  std::shared_ptr<Core> _core;
};

}  // namespace engine
