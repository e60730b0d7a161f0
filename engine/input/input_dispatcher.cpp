/*
 * Runs each input event through the input state, the hooks, the GUI and the unhandled handlers,
 * and copes with events that arise while another is being delivered. dispatch() calls deliver(),
 * which calls deliver_one() for the event and again for a mouse event made from finger 0. A
 * non-empty _stack means delivery is under way: inject() then parks events in _pending and
 * remove() only marks entries dead. The outermost dispatch() drains _pending and erases the dead
 * entries before it returns.
 */
#include "engine/input/input_dispatcher.hpp"

#include <algorithm>

#include "engine/input/input.hpp"

namespace engine {

InputDispatcher::InputDispatcher(Input* input) : _input(input) {}

InputHandlerId InputDispatcher::add_hook(InputHandler fn) {
  _hooks.push_back({_next_id, std::move(fn)});
  return _next_id++;
}

void InputDispatcher::set_gui_handler(InputHandler fn) {
  // deliver_one() asks _gui first, so it must be cleared or fn would not be called.
  _gui = nullptr;
  _gui_fn = std::move(fn);
}

InputHandlerId InputDispatcher::add_unhandled(InputHandler fn) {
  _unhandled.push_back({_next_id, std::move(fn)});
  return _next_id++;
}

void InputDispatcher::remove(InputHandlerId id) {
  for (auto* list : {&_hooks, &_unhandled}) {
    for (auto& e : *list) {
      if (e.id == id) e.alive = false;
    }
  }
  // The loops in deliver_one() hold indices into these lists, so erasing waits until no delivery
  // is running.
  if (_stack.empty()) compact();
}

void InputDispatcher::compact() {
  for (auto* list : {&_hooks, &_unhandled}) {
    std::erase_if(*list, [](const Entry& e) { return !e.alive; });
  }
}

void InputDispatcher::set_input_as_handled() {
  if (!_stack.empty()) _stack.back().handled = true;
}

bool InputDispatcher::is_input_handled() const {
  return !_stack.empty() && _stack.back().handled;
}

const InputEvent* InputDispatcher::current_event() const {
  return _stack.empty() ? nullptr : _stack.back().event;
}

void InputDispatcher::queue(InputEvent e) {
  _queue.push_back(std::move(e));
}

void InputDispatcher::flush() {
  // Events queued while flushing wait for the next flush, so a handler that queues cannot
  // keep this loop running.
  size_t n = _queue.size();
  // The empty check matters when a handler calls flush() itself and drains the queue before this
  // loop reaches n.
  for (size_t i = 0; i < n && !_queue.empty(); ++i) {
    InputEvent e = std::move(_queue.front());
    _queue.pop_front();
    dispatch(e);
  }
}

void InputDispatcher::inject(InputEvent e) {
  e.synthetic = true;
  if (!_stack.empty()) {
    _pending.push_back(std::move(e));
    return;
  }
  dispatch(e);
}

void InputDispatcher::dispatch(const InputEvent& e) {
  bool outermost = _stack.empty();
  deliver(e);
  if (!outermost) return;
  while (!_pending.empty()) {
    InputEvent next = std::move(_pending.front());
    _pending.pop_front();
    deliver(next);
  }
  compact();
}

void InputDispatcher::deliver(const InputEvent& e) {
  // The touch and its mouse event get separate frames, so handling the touch does not hold back
  // the mouse event.
  deliver_one(e);
  if (!_emulate_mouse || e.emulated) return;
  // Finger 0 doubles as the left mouse button so that pointer-only code works on touch screens.
  if (const auto* t = e.as<TouchEvent>()) {
    if (t->index != 0) return;
    MouseButtonEvent mb;
    mb.button = MouseButton::Left;
    // A canceled touch counts as a release, so the mask drops to 0 and the left button does not
    // stay held.
    mb.pressed = t->pressed && !t->canceled;
    mb.double_click = t->double_tap;
    mb.position = t->position;
    _emulated_mask = mb.pressed ? mouse_button_bit(MouseButton::Left) : 0u;
    mb.button_mask = _emulated_mask;
    _emulated_position = t->position;
    _has_emulated_position = true;
    InputEvent m(mb);
    m.emulated = true;
    m.synthetic = e.synthetic;
    deliver_one(m);
  } else if (const auto* d = e.as<DragEvent>()) {
    if (d->index != 0) return;
    MouseMotionEvent mm;
    mm.position = d->position;
    // Measured from the last emulated position when there is one: from (10, 10) to (14, 12) gives
    // (4, 2), whatever the drag reports.
    mm.relative = _has_emulated_position ? d->position - _emulated_position : d->relative;
    mm.button_mask = _emulated_mask;
    _emulated_position = d->position;
    _has_emulated_position = true;
    InputEvent m(mm);
    m.emulated = true;
    m.synthetic = e.synthetic;
    deliver_one(m);
  }
}

void InputDispatcher::deliver_one(const InputEvent& e) {
  if (_input != nullptr) _input->parse(e);
  _stack.push_back({&e, false});
  auto stop = [&] { return _stack.back().handled; };
  // New entries added during delivery wait for the next event.
  size_t hook_count = _hooks.size();
  for (size_t i = 0; i < hook_count && !stop(); ++i) {
    if (!_hooks[i].alive) continue;
    InputHandler fn = _hooks[i].fn;  // the vector may grow during the call
    if (fn(e)) _stack.back().handled = true;
  }
  if (!stop()) {
    if (_gui != nullptr) {
      if (_gui->gui_input_event(e)) _stack.back().handled = true;
    } else if (_gui_fn) {
      InputHandler fn = _gui_fn;
      if (fn(e)) _stack.back().handled = true;
    }
  }
  size_t unhandled_count = _unhandled.size();
  // Testing before the decrement keeps the unsigned index in range: a count of 3 visits 2, 1, 0,
  // and a count of 0 visits nothing.
  for (size_t i = unhandled_count; i-- > 0 && !stop();) {
    if (!_unhandled[i].alive) continue;
    InputHandler fn = _unhandled[i].fn;
    if (fn(e)) _stack.back().handled = true;
  }
  _stack.pop_back();
}

}  // namespace engine
