/*
 * Shows the texture of an off-screen viewport child and keeps the two sizes in step. With stretch
 * on, size flows from the container to the child; with it off, the child's size sets the
 * container's minimum. The child is looked up afresh for each operation, so no pointer to it is
 * kept.
 */
#include "engine/ui/sub_viewport_container.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_viewport.hpp"

namespace engine {

namespace {
// At most one pointer is set; neither owns the child.
struct Source {
  ViewportSource* vs = nullptr;
  CanvasViewport* cv = nullptr;
};
// Searches direct children only, and the first match in child order wins.
Source find_source(const Node* n) {
  for (const auto& c : n->children()) {
    if (auto* vs = dynamic_cast<ViewportSource*>(c.get())) return {vs, nullptr};
    if (auto* cv = as_canvas_viewport(c.get())) return {nullptr, cv};
  }
  return {};
}
}  // namespace

Vec2 SubViewportContainer::source_size() const {
  Source s = find_source(this);
  if (s.vs) return s.vs->viewport_size();
  if (s.cv) return s.cv->size();
  return Vec2();
}

Vec2 SubViewportContainer::get_minimum_size() const {
  // Reporting the child's size here would stop the container from shrinking, as that size follows
  // its own.
  if (stretch) return Vec2();
  return source_size();
}

void SubViewportContainer::_sync_size() {
  if (!stretch) return;
  // The picture is rendered at the screen's real pixel size (units × the content scale), so
  // a scaled-up view stays sharp.
  const CanvasViewport* vp = viewport();
  const double scale = vp ? vp->content_scale() : 1.0;
  const double k = std::max(1, stretch_shrink);
  // 300 units at scale 1.5 with shrink 2 give 225 px. The 1e-6 keeps a product such as 224.9999999
  // from flooring to 224, and the lower bound of 1 avoids an empty render target.
  Vec2 px(std::max(1.0, std::floor(size().x * scale / k + 1e-6)),
          std::max(1.0, std::floor(size().y * scale / k + 1e-6)));
  Source s = find_source(this);
  if (s.vs) s.vs->set_viewport_size(px);
  if (s.cv) s.cv->set_size(px);
}

void SubViewportContainer::size_changed() {
  _sync_size();
}

void SubViewportContainer::child_viewport_changed() {
  queue_redraw();
  if (!stretch) update_minimum_size();
}

void SubViewportContainer::sync_shown() {
  if (ViewportSource* vs = find_source(this).vs) vs->set_viewport_shown(is_visible_in_tree());
}

void SubViewportContainer::enter_tree() {
  Control::enter_tree();
  sync_shown();
}

void SubViewportContainer::exit_tree() {
  // Reports false outright, before the base class leaves the tree.
  if (ViewportSource* vs = find_source(this).vs) vs->set_viewport_shown(false);
  Control::exit_tree();
}

void SubViewportContainer::visibility_hook() {
  Control::visibility_hook();
  sync_shown();
}

void SubViewportContainer::draw() {
  // Repeated here because stretch, stretch_shrink, the content scale or the child may have changed
  // without a resize.
  _sync_size();
  Source s = find_source(this);
  std::shared_ptr<Texture> t = s.vs ? s.vs->viewport_texture() : (s.cv ? s.cv->texture() : nullptr);
  if (!t) return;
  Rect2 r = stretch ? Rect2(Vec2(), size()) : Rect2(Vec2(), source_size());
  draw_texture_rect(t, r);
}

}  // namespace engine
