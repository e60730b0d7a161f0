/*
 * Turns raw input into calls on controls, and keeps the hover, focus, press capture and modal
 * state that decides who gets them. Each event first rebuilds the list of drawn items; _pick
 * searches it for the control under the pointer, and _deliver carries the event from there up
 * through the parent controls. Key events skip the search and start at the focused control. The
 * state holds plain pointers, so control_removed has to run when a control leaves, before its
 * subtree is taken apart.
 */
#include "engine/ui/gui_viewport.hpp"

#include <algorithm>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/ui/control.hpp"

namespace engine {

GuiViewport::~GuiViewport() = default;

// Visits plain nodes and layers too, since controls may sit below them.
void GuiViewport::set_theme(std::shared_ptr<Theme> t) {
  theme = std::move(t);
  std::vector<Node*> stack{this};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* c = as_control(n)) c->theme_changed();
    for (const auto& ch : n->children()) stack.push_back(ch.get());
  }
}

void GuiViewport::update_layout() {
  // Every control whose parent is no control is a layout root, also below a control (a canvas
  // layer or plain node in between) and in the free layers this viewport draws.
  std::vector<Node*> stack{this};
  for (CanvasLayer* cl : free_layers()) stack.push_back(cl);
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    const bool in_control = as_control(n) != nullptr;
    for (const auto& ch : n->children()) {
      // A nested viewport is skipped with its whole subtree.
      if (as_canvas_viewport(ch.get())) continue;
      if (auto* c = as_control(ch.get())) {
        if (!in_control) c->flush_layout();
        stack.push_back(c);  // its controls are laid out; other roots may lie deeper
        continue;
      }
      stack.push_back(ch.get());
    }
  }
}

void GuiViewport::_refresh_items() {
  _items = collect_items();
  _xf.clear();
  for (const Entry& e : _items) _xf.emplace(e.item, e.state.transform);
}

Transform2D GuiViewport::_transform_of(Control* c) {
  // Controls inside canvas layers carry the layer transform; the collected entries know it.
  auto it = _xf.find(c);
  if (it != _xf.end()) return it->second;
  Transform2D s(Vec2(content_scale(), 0), Vec2(0, content_scale()), Vec2());
  return s * c->global_transform();
}

// Walks the items backwards, so the one collected last wins where several overlap. The clip is
// tested in viewport pixels, has_point in the control's own space. With `within` set, only that
// control and its descendants can be hit.
Control* GuiViewport::_pick(Vec2 px, Control* within) {
  const auto& items = _items;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->item) continue;
    auto* c = as_control(it->item);
    if (!c || c->mouse_filter == MouseFilter::Ignore) continue;
    if (within && within != c && !within->is_ancestor_of(c)) continue;
    if (it->state.clip && !it->state.clip->has_point(px)) continue;
    Vec2 local = it->state.transform.affine_inverse().xform(px);
    if (c->has_point(local)) return c;
  }
  return nullptr;
}

Control* GuiViewport::control_at(Vec2 px) {
  _refresh_items();
  return _pick(px, top_modal());
}

// Returns true once the event is used up: accepted, stopped by a Stop filter, or its receiver
// destroyed. An Ignore ancestor is passed over for pointer events, but the target itself is not.
bool GuiViewport::_deliver(Control* target, const InputEvent& e, bool propagate) {
  for (Control* c = target; c; c = as_control(c->parent())) {
    if (c->mouse_filter == MouseFilter::Ignore && e.is_pointer() && c != target) {
      if (!propagate) break;
      continue;
    }
    InputEvent local = e;
    if (e.has_position()) {
      Transform2D inv = _transform_of(c).affine_inverse();
      Vec2 p = inv.xform(e.position());
      Vec2 sc(inv.x.x, inv.y.y);
      // The shift makes scale and shift together land on p. With inverse scale 0.5 and p = (20,
      // 30) for an event at (60, 100), it is (20 - 30, 30 - 50) = (-10, -20).
      local = e.transformed(sc, p - Vec2(e.position().x * sc.x, e.position().y * sc.y));
    }
    _accepted = false;
    // A handler may destroy its own control, so c is not touched again unless this reference still
    // holds.
    WeakRef<Control> alive(c);
    c->gui_input(local);
    if (alive.get()) c->gui_input_signal.emit(local);
    if (_accepted) return true;
    if (!alive.get()) return true;
    if (e.is_pointer() && c->mouse_filter == MouseFilter::Stop) return true;
    if (!propagate) break;
    if (c->top_level) break;
  }
  return false;
}

void GuiViewport::_set_hover(Control* c) {
  if (c == _hover) return;
  Control* old = _hover;
  // Stored before the callbacks run, so they already see the new state.
  _hover = c;
  if (old) old->mouse_hover_changed(false);
  if (c) c->mouse_hover_changed(true);
}

void GuiViewport::set_focus_owner(Control* c) {
  if (c == _focus) return;
  Control* old = _focus;
  _focus = c;
  if (old) old->focus_changed(false);
  if (c) c->focus_changed(true);
}

void GuiViewport::push_modal(Control* c) {
  // Removing it first keeps each modal in the list once and moves a reopened one to the end.
  pop_modal(c);
  _modals.push_back(c);
  if (_mouse_focus && !c->is_ancestor_of(_mouse_focus) && _mouse_focus != c) _mouse_focus = nullptr;
}

void GuiViewport::pop_modal(Control* c) {
  _modals.erase(std::remove(_modals.begin(), _modals.end(), c), _modals.end());
}

// Clears the pointers without calling focus_changed or mouse_hover_changed on the leaving
// controls.
void GuiViewport::control_removed(Control* c) {
  // Cached entries may point into the leaving subtree.
  _items.clear();
  _xf.clear();
  auto gone = [c](Control* p) { return p && (p == c || c->is_ancestor_of(p)); };
  if (gone(_focus)) _focus = nullptr;
  if (gone(_mouse_focus)) _mouse_focus = nullptr;
  if (gone(_hover)) _hover = nullptr;
  _modals.erase(std::remove_if(_modals.begin(), _modals.end(), gone), _modals.end());
}

bool GuiViewport::gui_input_event(const InputEvent& e) {
  _refresh_items();  // lays out first
  if (const auto* mb = e.as<MouseButtonEvent>()) {
    bool wheel = mb->button >= MouseButton::WheelUp && mb->button <= MouseButton::WheelRight;
    if (mb->pressed && !wheel) {
      Control* modal = top_modal();
      Control* target = _pick(mb->position, modal);
      if (!target && modal) {
        // A press outside an open modal is taken by it (popups close themselves in gui_input).
        _mouse_focus = nullptr;
        _deliver(modal, e, false);
        return true;
      }
      // Only the first button held picks the capture. Press left on A, then right on B: both
      // presses go to A, and A keeps the pointer until both are released.
      if (_buttons == 0) _mouse_focus = target;
      _buttons |= mouse_button_bit(mb->button);
      Control* focusable = target;
      // Focus goes to the nearest control up the chain that takes it. If none does, the press
      // clears focus; a press on empty space leaves it alone.
      while (focusable && focusable->focus_mode == FocusMode::None)
        focusable = as_control(focusable->parent());
      if (focusable && focusable->focus_mode != FocusMode::None)
        focusable->grab_focus();
      else if (target)
        set_focus_owner(nullptr);
      if (!target) return false;
      return _deliver(_mouse_focus ? _mouse_focus : target, e, true);
    }
    if (!mb->pressed && !wheel) {
      _buttons &= ~mouse_button_bit(mb->button);
      // Read before the capture is cleared, so the last release still reaches the control that was
      // pressed.
      Control* captured = _mouse_focus;
      if (_buttons == 0) _mouse_focus = nullptr;
      if (captured) return _deliver(captured, e, true);
      Control* target = _pick(mb->position, top_modal());
      return target ? _deliver(target, e, true) : top_modal() != nullptr;
    }
    Control* target = _pick(mb->position, top_modal());
    return target ? _deliver(target, e, true) : top_modal() != nullptr;
  }
  if (const auto* mm = e.as<MouseMotionEvent>()) {
    Control* under = _pick(mm->position, top_modal());
    if (_mouse_focus) {
      // While a press is captured, no other control can become hovered.
      _set_hover(under == _mouse_focus ? under : nullptr);
      return _deliver(_mouse_focus, e, true);
    }
    _set_hover(under);
    return under ? _deliver(under, e, true) : top_modal() != nullptr;
  }
  if (e.as<TouchEvent>() || e.as<DragEvent>()) {
    Control* target = _pick(e.position(), top_modal());
    return target ? _deliver(target, e, true) : top_modal() != nullptr;
  }
  if (e.as<KeyEvent>() || e.as<TextInputEvent>() || e.as<JoyButtonEvent>() || e.as<ActionEvent>()) {
    if (!_focus) return false;
    // Typed text stays with the focused control; the other kinds may climb to its parents.
    return _deliver(_focus, e, !e.as<TextInputEvent>());
  }
  return false;
}

}  // namespace engine
