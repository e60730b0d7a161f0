/*
 * Times how long the pointer rests on or presses a control with tip text, then shows that text
 * beside it. Each process() call finds the control that owns the tip, restarts the clock if the
 * owner or press state changed, and shows the tip once the delay has passed.
 */
#include "engine/ui/tooltip.hpp"

#include <algorithm>

#include "engine/ui/gui_viewport.hpp"

namespace engine {

Tooltip::Tooltip() : PanelContainer("Tooltip") {
  mouse_filter = MouseFilter::Ignore;
  top_level = true;
  _label = make_child<Label>("", "Text");
  _label->set_theme_type_variation("TooltipLabel");
  _label->mouse_filter = MouseFilter::Ignore;
  set_visible(false);
}

// An empty tip does not stop the search, but the first ancestor that is not a control does. *owner
// is left untouched when nothing is found, so callers should set it beforehand.
std::string Tooltip::text_for(const Control* c, const Control** owner) {
  for (const Node* n = c; n; n = n->parent()) {
    const auto* ctl = as_control(n);
    if (!ctl) break;
    if (const Json* j = ctl->meta(META); j && j->is_string() && !j->get<std::string>().empty()) {
      if (owner) *owner = ctl;
      return j->get<std::string>();
    }
  }
  return {};
}

void Tooltip::process(double dt) {
  auto* vp = as_gui_viewport(viewport());
  if (!vp) return;
  // The pressed control takes priority over the hovered one, so sliding off it during a press does
  // not switch tips.
  const Control* held = vp->mouse_focus();
  const Control* under = held ? held : vp->hovered();
  const Control* owner = nullptr;
  const std::string text = text_for(under, &owner);
  if (owner != _candidate || (held != nullptr) != _candidate_held) {
    // A new control, or a hover turning into a press: count again (a shown tip stays while the
    // same control is pressed).
    const bool same_owner = owner == _candidate;
    _candidate = owner;
    _candidate_held = held != nullptr;
    _rest = 0;
    // Pressing a control whose tip shows keeps it; releasing turns held to false and hides it.
    if (!same_owner || !_candidate_held) _hide();
  }
  if (!_candidate) return;
  _rest += dt;
  const double need = _candidate_held ? LONG_PRESS : HOVER_DELAY;
  // An empty _shown means hidden, so the tip is laid out once per showing. _candidate equals the
  // owner found in this call.
  if (_shown.empty() && _rest >= need) _show(_candidate, text);
}

void Tooltip::_show(const Control* owner, const std::string& text) {
  _owner = owner;
  _shown = text;
  _label->set_text(text);
  set_visible(true);
  // Text and visibility come first, so that the size read next reflects the new text.
  flush_layout();
  const Vec2 sz = combined_minimum_size();
  set_size(sz);
  const Rect2 r = owner->global_rect();
  const Vec2 view = viewport() ? viewport()->visible_size() : Vec2(1e9, 1e9);
  // For a control at y 700 to 730, a tip 30 high and a view 720 high, y is 738; 768 exceeds 720,
  // so it becomes 700 - 8 - 30 = 662.
  Vec2 p(r.center().x - sz.x / 2, r.end().y + GAP);
  if (p.y + sz.y > view.y) p.y = r.position.y - GAP - sz.y;  // above when there is no room below
  // The inner max keeps the upper bound from going below 0, which std::clamp requires; a tip wider
  // than the view starts at 0.
  p.x = std::clamp(p.x, 0.0, std::max(0.0, view.x - sz.x));
  p.y = std::clamp(p.y, 0.0, std::max(0.0, view.y - sz.y));
  set_position(p);
}

void Tooltip::_hide() {
  _owner = nullptr;
  _shown.clear();
  set_visible(false);
}

}  // namespace engine
