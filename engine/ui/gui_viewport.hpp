#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/input/input_dispatcher.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

class Control;

/// The viewport of the user interface: lays out its controls before every frame and routes input
/// to them — pointer events to the top-most control under the pointer (then up its parents while
/// their mouse filter passes), key and text events to the focused control; a pressed control keeps
/// the pointer until release; an open modal control takes all pointer input.
/// Plug it into the input dispatcher with `dispatcher.set_gui(viewport)`.
class GuiViewport : public CanvasViewport, public GuiInputTarget {
 public:
  /// A viewport named "Node".
  GuiViewport() { add_kind(KIND_GUI_VIEWPORT); }
  /// A viewport with the given name.
  explicit GuiViewport(std::string name) : CanvasViewport(std::move(name)) {
    add_kind(KIND_GUI_VIEWPORT);
  }
  ~GuiViewport() override;

  /// The root theme (below every control's own theme, above the default theme).
  std::shared_ptr<Theme> theme;
  /// Sets the root theme and refreshes every control.
  void set_theme(std::shared_ptr<Theme> t);

  /// Lays out every control now.
  void update_layout();
  void prepare_frame() override { update_layout(); }

  /// Offers an event in viewport pixels; true when a control took it.
  bool gui_input_event(const InputEvent& e) override;
  /// Marks the event being delivered as handled.
  void accept_event() { _accepted = true; }
  /// The top-most control that takes the pointer at `px` (viewport pixels), or null.
  Control* control_at(Vec2 px);

  /// The focused control, or null.
  Control* focus_owner() const { return _focus; }
  /// Moves focus (null clears it).
  void set_focus_owner(Control* c);
  /// The control holding the pointer after a press, or null.
  Control* mouse_focus() const { return _mouse_focus; }
  /// The control under the pointer, or null.
  Control* hovered() const { return _hover; }

  /// Opens `c` as a modal: pointer input goes only to it and its descendants until popped.
  void push_modal(Control* c);
  /// Closes the modal `c` (no effect when not open).
  void pop_modal(Control* c);
  /// The top modal, or null.
  Control* top_modal() const { return _modals.empty() ? nullptr : _modals.back(); }

  /// Forgets a control that leaves the tree.
  void control_removed(Control* c);

 private:
  bool _deliver(Control* target, const InputEvent& e, bool propagate);
  Control* _pick(Vec2 px, Control* within);
  void _set_hover(Control* c);
  Transform2D _transform_of(Control* c);

  void _refresh_items();
  std::vector<Entry> _items;  // drawing order at the start of the current event
  std::unordered_map<const CanvasItem*, Transform2D> _xf;
  Control* _focus = nullptr;
  Control* _mouse_focus = nullptr;
  Control* _hover = nullptr;
  unsigned _buttons = 0;
  std::vector<Control*> _modals;
  bool _accepted = false;
};

/// `n` as a GuiViewport when it is one, else null (no RTTI walk).
inline GuiViewport* as_gui_viewport(Node* n) {
  return n && n->is_kind(Node::KIND_GUI_VIEWPORT) ? static_cast<GuiViewport*>(n) : nullptr;
}
/// `n` as a GuiViewport when it is one, else null (no RTTI walk).
inline const GuiViewport* as_gui_viewport(const Node* n) {
  return n && n->is_kind(Node::KIND_GUI_VIEWPORT) ? static_cast<const GuiViewport*>(n) : nullptr;
}

}  // namespace engine
