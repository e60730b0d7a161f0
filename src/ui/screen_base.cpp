#include "src/ui/screen_base.hpp"

#include <algorithm>

#include "engine/canvas/canvas_viewport.hpp"

namespace tumblo {

ScreenBase::ScreenBase(std::string name) : engine::Control(std::move(name)) {
  set_anchors_preset(engine::LayoutPreset::FullRect);
  mouse_filter = engine::MouseFilter::Ignore;
}

SafeInsets ScreenBase::safe_margins() const {
  return UIKit::safe_insets(viewport());
}

void ScreenBase::apply_safe_area(engine::MarginContainer* margin, int base) const {
  if (!margin) return;
  const SafeInsets in = safe_margins();
  const int v = static_cast<int>(base * 0.66);
  margin->set_margins(base + static_cast<int>(in.left), v + static_cast<int>(in.top),
                      base + static_cast<int>(in.right), v + static_cast<int>(in.bottom));
}

engine::Vec2 ScreenBase::view_size(engine::Vec2 fallback) const {
  const engine::CanvasViewport* vp = viewport();
  return vp ? vp->visible_size() : fallback;
}

void ScreenBase::enter_tree() {
  engine::Control::enter_tree();
  _view_conn.disconnect();
  _rearrangements = 0;
  mark_arranged();
  if (engine::CanvasViewport* vp = viewport())
    _view_conn = vp->size_changed.connect(this, [this] { _view_changed(); });
}

void ScreenBase::exit_tree() {
  _view_conn.disconnect();
  engine::Control::exit_tree();
}

void ScreenBase::mark_arranged() { _arranged_class = arrangement_class(view_size()); }

void ScreenBase::_view_changed() {
  // Several changes may come in one frame (size, then scale), and the change may be emitted from
  // inside a control's own handler (the UI scale button): decide once, after the frame's events.
  if (_check_queued) return;
  _check_queued = true;
  call_deferred([this] {
    _check_queued = false;
    if (!inside_tree()) return;
    const int now = arrangement_class(view_size());
    if (now == _arranged_class) return;
    _arranged_class = now;
    ++_rearrangements;
    rearrange();
  });
}

void ScreenBase::build_content(const std::function<void()>& build) {
  const int before = child_count();
  build();
  for (int i = before; i < child_count(); ++i) _arranged.emplace_back(get_child(i));
}

void ScreenBase::remake(const std::function<void()>& build) {
  // The new content takes the place of the old: what lay below it (backdrops) stays below, what
  // lay above it (dialogs and popups opened over the screen) stays above.
  int at = child_count();
  std::vector<engine::Node*> old;
  for (const auto& ref : _arranged)
    if (engine::Node* n = ref.get(); n && n->parent() == this) {
      at = std::min(at, n->index());
      old.push_back(n);
    }
  _arranged.clear();
  for (engine::Node* n : old) n->free_now();
  const int before = child_count();
  build_content(build);
  for (int i = 0; i < child_count() - before; ++i) move_child(get_child(before + i), at + i);
}

}  // namespace tumblo
