/*
 * Puts a ScrollMotion behind a container: the motion object computes the offset, and this class
 * feeds it settings and child geometry and moves the content to match. _sync() copies that input
 * afresh before calls that depend on it, so changes made since the last call count. Offset changes
 * return through on_scrolled, which places the content and emits the signal. While in the tree it
 * is registered with the GestureRouter, whose drags arrive in viewport pixels.
 */
#include "src/input/swipe_scroll.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

using engine::Vec2;

SwipeScroll::SwipeScroll(std::string name) : engine::Container(std::move(name)) {
  clip_contents = true;
  mouse_filter = engine::MouseFilter::Stop;
  // The content is placed before the signal goes out, so handlers find it at its new position.
  _m.on_scrolled = [this](double o) {
    _place();
    queue_redraw();
    scrolled.emit(o);
  };
  _m.on_snapped = [this](int i) { snapped.emit(i); };
  _m.reduced_motion = [this] {
    Settings* s = tree() ? Settings::get(*tree()) : nullptr;
    return s && s->reduced_motion();
  };
}

SwipeScroll::~SwipeScroll() = default;

double SwipeScroll::_scale() const {
  const engine::CanvasViewport* vp = viewport();
  return vp ? vp->content_scale() : 1.0;
}

engine::Control* SwipeScroll::content() const {
  for (const auto& c : children())
    if (auto* ctl = dynamic_cast<engine::Control*>(c.get()); ctl && !ctl->top_level) return ctl;
  return nullptr;
}

void SwipeScroll::_sync() const {
  _m.snap_to_children = snap_to_children;
  _m.snap_center = snap_center;
  _m.max_fling_items = max_fling_items;
  _m.overscroll = overscroll;
  _m.enabled = enabled;
  _m.edge_padding = edge_padding;
  engine::Control* c = content();
  const bool v = axis == Axis::VERTICAL;
  const double view = v ? size().y : size().x;
  std::vector<ScrollItem> items;
  double content_len = 0;
  if (c) {
    content_len = v ? c->combined_minimum_size().y : c->combined_minimum_size().x;
    for (const auto& ch : c->children()) {
      auto* k = dynamic_cast<engine::Control*>(ch.get());
      if (!k || k->top_level) continue;
      items.push_back(ScrollItem{v ? k->position().y : k->position().x,
                                 v ? k->size().y : k->size().x, k->visible()});
    }
  }
  _m.set_geometry(view, content_len, std::move(items));
}

void SwipeScroll::enter_tree() {
  engine::Container::enter_tree();
  if (GestureRouter* g = tree() ? GestureRouter::get(*tree()) : nullptr) g->register_scroller(this);
}

void SwipeScroll::exit_tree() {
  if (GestureRouter* g = tree() ? GestureRouter::get(*tree()) : nullptr)
    g->unregister_scroller(this);
  engine::Container::exit_tree();
}

void SwipeScroll::sort_children() {
  engine::Control* c = content();
  if (!c) return;
  const bool v = axis == Axis::VERTICAL;
  const Vec2 min = c->combined_minimum_size();
  // Content shorter than the view is stretched to fill it between the paddings: size 400, padding
  // 20 and a minimum of 100 give 360.
  const double along = v ? std::max(min.y, size().y - 2 * edge_padding)
                         : std::max(min.x, size().x - 2 * edge_padding);
  const double pos = edge_padding - std::round(_m.offset());
  c->set_rect(v ? engine::Rect2(0, pos, size().x, along) : engine::Rect2(pos, 0, along, size().y));
  // Must come before after_layout(), which checks the offset against the limit derived from this
  // geometry.
  _sync();
  _m.after_layout();
}

void SwipeScroll::_place() {
  engine::Control* c = content();
  if (!c) return;
  // Has to match the position in sort_children(), or the content would jump at the next layout.
  // The motion keeps its fraction; just the placement is rounded.
  const double pos = edge_padding - std::round(_m.offset());
  c->set_position(axis == Axis::VERTICAL ? Vec2(c->position().x, pos) : Vec2(pos, c->position().y));
}

int SwipeScroll::snap_index() const {
  _sync();
  return _m.snap_index();
}

void SwipeScroll::set_scroll(double position, bool emit) {
  // Passes false so that on_scrolled stays quiet; otherwise the signal would go out even with emit
  // off, and twice with it on.
  _m.set_scroll(position, false);
  _place();
  queue_redraw();
  if (emit) scrolled.emit(position);
}

engine::Task SwipeScroll::_retry_index(int index, bool animate) {
  // Gives the layout one frame to produce snap points. The second result is ignored, so there is a
  // single retry. The caller has checked that the node is inside the tree.
  co_await tree()->next_frame();
  _sync();
  _m.scroll_to_index(index, animate);
}

void SwipeScroll::scroll_to_index(int index, bool animate) {
  _sync();
  if (!_m.scroll_to_index(index, animate) && inside_tree()) start(_retry_index(index, animate));
}

void SwipeScroll::ensure_visible(engine::Control* control, bool animate) {
  engine::Control* c = content();
  if (!control || !c) return;
  _sync();
  // Subtracting the content's own position cancels the current scroll and also works for controls
  // nested deeper than its direct children.
  const Vec2 rel = control->global_position() - c->global_position();
  const bool v = axis == Axis::VERTICAL;
  _m.ensure_visible(v ? rel.y : rel.x, v ? control->size().y : control->size().x, animate);
}

int SwipeScroll::scroll_vertical() const {
  return axis == Axis::VERTICAL ? static_cast<int>(std::lround(_m.offset())) : 0;
}

void SwipeScroll::set_scroll_vertical(int v) {
  if (axis == Axis::VERTICAL) set_scroll(v);
}

engine::Rect2 SwipeScroll::gesture_rect() const {
  const engine::Rect2 r = global_rect();
  const double k = _scale();
  return engine::Rect2(r.position * k, r.size * k);
}

bool SwipeScroll::can_scroll() const {
  _sync();
  return _m.can_scroll();
}

void SwipeScroll::begin_drag() {
  _sync();
  _m.begin_drag();
  queue_redraw();
  drag_started.emit();
}

void SwipeScroll::drag_by(Vec2 delta) {
  _sync();
  const double k = _scale();
  // Viewport pixels become local ones: at a scale of 2, a finger movement of 30 scrolls by 15.
  _m.drag_by((axis == Axis::VERTICAL ? delta.y : delta.x) / k);
}

void SwipeScroll::end_drag(Vec2 velocity) {
  _sync();
  const double k = _scale();
  _m.end_drag((axis == Axis::VERTICAL ? velocity.y : velocity.x) / k);
  drag_ended.emit();
}

void SwipeScroll::stop_motion() {
  _m.stop_motion();
}

void SwipeScroll::wheel(double amount) {
  _sync();
  _m.wheel(amount);
}

void SwipeScroll::process(double dt) {
  if (_m.dragging()) {
    queue_redraw();
    return;
  }
  // step() measures against max_offset(), so a moving or out-of-range offset needs current
  // geometry. Idle frames skip the walk over the children.
  if (_m.moving() || _m.offset() < 0 || _m.offset() > _m.max_offset()) _sync();
  _m.step(dt);
  // Position changes already queue a redraw through on_scrolled; this one serves the fade after
  // movement has ended.
  if (_m.indicator_opacity() != _last_indicator) {
    _last_indicator = _m.indicator_opacity();
    queue_redraw();
  }
}

std::optional<engine::Rect2> SwipeScroll::indicator_rect() const {
  if (!show_indicator || snap_to_children || _m.indicator_opacity() <= 0.01) return std::nullopt;
  _sync();
  const double content_len = _m.content_length(), view = _m.view_length();
  if (content_len - view <= 1) return std::nullopt;
  const double fraction = view / content_len;
  // The clamp keeps the bar at its end while content is pulled past it. With view and size 400,
  // content 1600 and offset 600, the bar is 100 long, share is 0.5 and it starts at 150.
  const double share = std::clamp(_m.offset() / std::max(1.0, content_len - view), 0.0, 1.0);
  if (axis == Axis::VERTICAL) {
    const double len = std::max(36.0, size().y * fraction);
    return engine::Rect2(size().x - 7, (size().y - len) * share, 5, len);
  }
  const double len = std::max(36.0, size().x * fraction);
  return engine::Rect2((size().x - len) * share, size().y - 7, len, 5);
}

void SwipeScroll::draw() {
  if (auto r = indicator_rect())
    draw_rect(*r, engine::Color(0.29, 0.2, 0.15, 0.45 * _m.indicator_opacity()));
}

}  // namespace tumblo
