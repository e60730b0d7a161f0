#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/input/input_event.hpp"

namespace engine {

class Input;

/// A stage handler: returns true when it has handled the event (delivery then stops).
using InputHandler = std::function<bool(const InputEvent&)>;

/// Handle of a registered handler, for removal.
using InputHandlerId = uint64_t;

/// The GUI stage: the UI tree plugs in here (top-most control under the pointer, then up the
/// parents; focused control for keys).
class GuiInputTarget {
 public:
  virtual ~GuiInputTarget() = default;
  /// Offers the event to the controls; returns true when a control accepted it.
  virtual bool gui_input_event(const InputEvent& e) = 0;
};

/// Delivers input events in order: the input state is updated, then the global hooks see the
/// event (registration order), then the GUI, then the unhandled-input handlers (newest first).
/// Any stage stops delivery by returning true or by calling set_input_as_handled().
class InputDispatcher {
 public:
  /// A dispatcher that updates `input` (may be null) before every delivery.
  explicit InputDispatcher(Input* input = nullptr);

  /// The input state updated by this dispatcher (may be null).
  Input* input() const { return _input; }
  /// Sets the input state to update.
  void set_input(Input* input) { _input = input; }

  /// Adds a global hook (sees every event first; may mark handled and inject events).
  InputHandlerId add_hook(InputHandler fn);
  /// Sets the GUI stage (null: no GUI). The target must outlive its registration.
  void set_gui(GuiInputTarget* gui) { _gui = gui; }
  /// Sets the GUI stage as a function (replaces any GuiInputTarget).
  void set_gui_handler(InputHandler fn);
  /// Adds an unhandled-input handler; later handlers are asked first.
  InputHandlerId add_unhandled(InputHandler fn);
  /// Removes a hook or unhandled handler (safe during delivery; unknown ids are ignored).
  void remove(InputHandlerId id);

  /// Delivers a device event now. Events injected during delivery follow it, in order.
  void dispatch(const InputEvent& e);
  /// Queues a device event for the next flush().
  void queue(InputEvent e);
  /// Delivers the queued events in order (the main loop calls it before the tree's iteration).
  void flush();
  /// Number of queued events.
  size_t queued() const { return _queue.size(); }
  /// Delivers a synthetic event as if it came from the platform: at once, or right after the
  /// event being delivered when called during delivery. Marked `synthetic`.
  void inject(InputEvent e);

  /// Marks the event being delivered as handled: no later stage sees it.
  void set_input_as_handled();
  /// True when the event being delivered has been handled.
  bool is_input_handled() const;
  /// The event being delivered, or null outside delivery.
  const InputEvent* current_event() const;

  /// Whether touches of finger 0 are also delivered as left-button mouse events (default on).
  void set_emulate_mouse_from_touch(bool on) { _emulate_mouse = on; }
  /// True when touch-as-mouse emulation is on.
  bool emulate_mouse_from_touch() const { return _emulate_mouse; }

 private:
  struct Entry {
    InputHandlerId id;
    InputHandler fn;
    bool alive = true;
  };
  struct Frame {
    const InputEvent* event;
    bool handled = false;
  };
  void deliver(const InputEvent& e);
  void deliver_one(const InputEvent& e);
  void compact();

  Input* _input = nullptr;
  std::vector<Entry> _hooks;
  std::vector<Entry> _unhandled;
  GuiInputTarget* _gui = nullptr;
  InputHandler _gui_fn;
  std::vector<Frame> _stack;
  std::deque<InputEvent> _pending;
  std::deque<InputEvent> _queue;
  InputHandlerId _next_id = 1;
  bool _emulate_mouse = true;
  unsigned _emulated_mask = 0;
  Vec2 _emulated_position;
  bool _has_emulated_position = false;
};

}  // namespace engine
