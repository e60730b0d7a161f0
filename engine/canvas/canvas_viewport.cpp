/*
 * Turns the node tree around a viewport into a sorted list of draw entries and renders it to the
 * screen or to a texture. render() draws nested viewports first, then build_frame() calls
 * collect_items() and feeds the result to the batcher. Collection is a recursive walk that passes
 * transform, modulate, clip, material and z down the tree, while the camera transform, layer base
 * and order counter are members reset for each collection. Size and scale setters keep
 * `_content_scale` current, and the walk bakes it into every transform.
 */
#include "engine/canvas/canvas_viewport.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/canvas_layer.hpp"
#include "engine/core/scene_tree.hpp"

namespace engine {

void CanvasViewport::set_size(Vec2 px) {
  // Whole pixels, at least 1 each way, so the render target never gets a zero dimension and the
  // scale never divides by zero.
  px = Vec2(std::max(1.0, std::round(px.x)), std::max(1.0, std::round(px.y)));
  if (px == _size) return;
  _size = px;
  if (_texture) _texture->resize_target(static_cast<int>(px.x), static_cast<int>(px.y));
  // Recomputed here rather than through _update_scale(), so a resize that also changes the scale
  // emits size_changed once. The parent item and the listeners below already see the new scale.
  _content_scale = std::max(pixels_per_unit() * _ui_scale, 0.01);
  if (auto* p = as_canvas_item(parent())) p->child_viewport_changed();
  size_changed.emit();
}

void CanvasViewport::enter_tree() {
  if (auto* p = as_canvas_item(parent())) p->child_viewport_changed();
}

double CanvasViewport::pixels_per_unit() const {
  if (_short_units <= 0) return 1.0;
  // With 720 units, a 1080 × 1920 viewport gives 1080 / 720 = 1.5 pixels per unit, in portrait and
  // landscape alike.
  return std::max(std::min(_size.x, _size.y) / _short_units, 0.01);
}

void CanvasViewport::set_units_on_short_side(double units) {
  units = std::max(units, 0.0);
  if (units == _short_units) return;
  _short_units = units;
  _update_scale();
}

void CanvasViewport::set_ui_scale(double s) {
  s = std::max(s, 0.01);
  if (s == _ui_scale) return;
  _ui_scale = s;
  _update_scale();
}

void CanvasViewport::_update_scale() {
  const double k = std::max(pixels_per_unit() * _ui_scale, 0.01);
  // Listeners hear only of a real change in the combined scale, not of each setter call.
  if (k == _content_scale) return;
  _content_scale = k;
  size_changed.emit();
}

const std::shared_ptr<Texture>& CanvasViewport::texture() {
  // Created on first request at the current size; from then on set_size() resizes the same target.
  if (!_texture)
    _texture = Texture::render_target(static_cast<int>(_size.x), static_cast<int>(_size.y));
  return _texture;
}

CanvasViewport* CanvasViewport::main_viewport_of(const Node* n) {
  if (!n) return nullptr;
  while (n->parent()) n = n->parent();
  // Only direct children of the topmost node are checked, so a main viewport placed deeper is not
  // found.
  for (const auto& c : n->children())
    if (auto* vp = as_canvas_viewport(c.get()); vp && vp->draws_free_layers) return vp;
  return nullptr;
}

std::vector<CanvasLayer*> CanvasViewport::free_layers() const {
  std::vector<CanvasLayer*> out;
  if (!draws_free_layers || !parent()) return out;
  const Node* top = this;
  while (top->parent()) top = top->parent();
  std::vector<Node*> stack{const_cast<Node*>(top)};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    // Stopping at viewports, this one included, leaves only layers that no viewport contains. The
    // walk also stops at each layer, so a layer nested in another is not listed.
    if (as_canvas_viewport(n)) continue;
    if (auto* cl = as_canvas_layer(n)) {
      if (cl->visible) out.push_back(cl);
      continue;
    }
    const auto& kids = n->children();
    // Pushed in reverse so that the stack pops the first child first, which keeps tree order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

Camera2D* CanvasViewport::current_camera() const {
  Camera2D* first = nullptr;
  std::vector<const Node*> stack{this};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) {
      Node* c = it->get();
      // Cameras inside a nested viewport belong to that viewport and are not considered. With no
      // current camera the result is null, and collect_items() then uses an identity view.
      if (as_canvas_viewport(c)) continue;
      if (auto* cam = dynamic_cast<Camera2D*>(c)) {
        if (cam->is_current()) return cam;
      }
      stack.push_back(c);
    }
  }
  return first;
}

void CanvasViewport::_collect(Node* n, int layer, const Transform2D& xf, const Color& mod,
                              const std::optional<Rect2>& clip,
                              const std::shared_ptr<CanvasMaterial>& mat, int parent_z,
                              std::vector<CanvasViewport*>& nested) {
  for (const auto& child : n->children()) {
    Node* c = child.get();
    if (auto* vp = as_canvas_viewport(c)) {
      nested.push_back(vp);
      continue;
    }
    if (auto* ci = as_canvas_item(c)) {
      _collect_item(ci, layer, xf, mod, clip, mat, parent_z, nested);
      continue;
    }
    if (auto* cl = as_canvas_layer(c)) {
      _collect_layer(cl, nested);
      continue;
    }
    // A plain node restarts the chain at the layer's own transform.
    _collect(c, layer, xf, mod, clip, mat, parent_z, nested);
  }
}

void CanvasViewport::_collect_layer(CanvasLayer* cl, std::vector<CanvasViewport*>& nested) {
  if (!cl->visible) return;
  // Content scale is applied last, so layer offsets are in units: an offset of 10 at scale 1.5
  // lands at pixel 15. A following layer also puts the camera transform innermost.
  Transform2D base = Transform2D(Vec2(_content_scale, 0), Vec2(0, _content_scale), Vec2());
  Transform2D lxf = base * cl->transform();
  if (cl->follow_viewport) lxf = lxf * _camera_xf;
  // Layers can be met in the middle of another layer's walk, so the outer base must be restored
  // for top-level items visited afterwards.
  Transform2D saved = _layer_base;
  _layer_base = lxf;
  // The layer starts afresh with white modulate, no clip, no material and z 0, whatever lies above
  // it.
  _collect(cl, cl->layer, lxf, Color(1, 1, 1, 1), std::nullopt, nullptr, 0, nested);
  _layer_base = saved;
}

void CanvasViewport::_collect_item(CanvasItem* ci, int layer, const Transform2D& parent_xf,
                                   const Color& parent_mod, const std::optional<Rect2>& clip,
                                   const std::shared_ptr<CanvasMaterial>& parent_mat, int parent_z,
                                   std::vector<CanvasViewport*>& nested) {
  // Returning here drops the whole subtree, including any layers under the item.
  if (!ci->visible()) return;
  // Must come before local_transform() below, which derives the parallax shift from this centre.
  if (auto* pl = dynamic_cast<ParallaxLayer*>(ci)) pl->set_camera_center(_camera_center);
  // A top-level item is placed in its layer's space and not clipped by its parents.
  bool top = ci->is_top_level();
  Transform2D xf = (top ? _layer_base : parent_xf) * ci->local_transform();
  Color mod = parent_mod * ci->modulate;
  // Under a parent at z 5, a z_index of -2 gives 3 when relative and -2 when not.
  int z = ci->z_as_relative ? parent_z + ci->z_index : ci->z_index;
  std::shared_ptr<CanvasMaterial> mat =
      ci->material ? ci->material : (ci->use_parent_material ? parent_mat : nullptr);

  std::optional<Rect2> own_clip = top ? std::nullopt : clip;
  std::optional<Rect2> child_clip = own_clip;
  if (std::optional<Rect2> own = ci->clip_rect()) {
    // Clips are kept in viewport pixels so that rectangles from different items can be
    // intersected.
    Rect2 r = xf.xform_rect(*own);
    child_clip = clip ? clip->intersection(r) : r;
  }

  // Copies of a repeating parallax layer cover the whole view.
  std::vector<double> copies{0.0};
  if (auto* pl = dynamic_cast<ParallaxLayer*>(ci); pl && pl->repeat_width > 0) {
    // Repeat period in pixels along x. Zero or negative steps keep the single copy, which also
    // avoids dividing by zero below.
    double step = xf.basis_xform(Vec2(pl->repeat_width, 0)).x;
    if (step > 1e-6) {
      copies.clear();
      double x0 = xf.origin.x;
      // One spare copy is added on each side. With step 512, origin -700 and width 1280, k runs
      // from 0 to 5. The offsets stay in the layer's own units because they are applied inside
      // `xf`, and the count is capped at 256.
      int k0 = static_cast<int>(std::floor(-x0 / step)) - 1;
      int k1 = static_cast<int>(std::ceil((_size.x - x0) / step)) + 1;
      for (int k = k0; k <= k1 && copies.size() < 256; ++k) copies.push_back(k * pl->repeat_width);
    }
  }
  for (double dx : copies) {
    Transform2D cxf = dx == 0 ? xf : xf * Transform2D::translation(Vec2(dx, 0));
    auto emit_self = [&] {
      // The order number is taken when the item is emitted, so children visited before emit_self()
      // sort behind it and later ones in front, as long as layer and z are equal.
      Entry e{layer, z, _order++, ci, CanvasItemState{}};
      e.state.transform = cxf;
      // self_modulate enters only this entry; children receive `mod` without it.
      e.state.modulate = mod * ci->self_modulate;
      e.state.material = mat;
      e.state.blend = ci->blend;
      e.state.clip = ci->clips_own_drawing() ? child_clip : own_clip;
      _entries.push_back(std::move(e));
    };
    for (const auto& child : ci->children()) {
      auto* cc = as_canvas_item(child.get());
      if (cc && cc->show_behind_parent)
        _collect_item(cc, layer, cxf, mod, child_clip, mat, z, nested);
    }
    emit_self();
    for (const auto& child : ci->children()) {
      Node* c = child.get();
      auto* cc = as_canvas_item(c);
      if (cc) {
        if (!cc->show_behind_parent) _collect_item(cc, layer, cxf, mod, child_clip, mat, z, nested);
      } else if (auto* vp = as_canvas_viewport(c)) {
        nested.push_back(vp);
      } else if (auto* cl = as_canvas_layer(c)) {
        // A layer below an item is drawn in its own pass, placed like any other layer (once,
        // not per parallax copy).
        if (dx == copies.front()) _collect_layer(cl, nested);
      } else {
        Transform2D base =
            layer == 0
                ? Transform2D(Vec2(_content_scale, 0), Vec2(0, _content_scale), Vec2()) * _camera_xf
                : Transform2D(Vec2(_content_scale, 0), Vec2(0, _content_scale), Vec2());
        _collect(c, layer, base, Color(1, 1, 1, 1), std::nullopt, nullptr, 0, nested);
      }
    }
  }
}

const std::vector<CanvasViewport::Entry>& CanvasViewport::collect_items() {
  // Runs before anything is read, since layout may move items or change what is visible.
  prepare_frame();
  std::vector<CanvasViewport*> nested;
  _entries.clear();
  _order = 0;
  Vec2 view = visible_size();
  Camera2D* cam = current_camera();
  _camera_xf = cam ? cam->canvas_transform(view) : Transform2D();
  // Without a camera the centre is the middle of the view, in units, which is what parallax layers
  // then shift against.
  _camera_center = cam ? cam->view_center(view) : view * 0.5;
  Transform2D base(Vec2(_content_scale, 0), Vec2(0, _content_scale), Vec2());
  _layer_base = base * _camera_xf;
  const Node* top = this;
  while (top->parent()) top = top->parent();
  // A viewport that draws no free layers, or is itself the topmost node, walks only its own
  // subtree.
  if (!draws_free_layers || top == this) {
    _collect(this, 0, base * _camera_xf, Color(1, 1, 1, 1), std::nullopt, nullptr, 0, nested);
  } else {
    // The whole tree in order: this viewport's own items where it stands, the free layers
    // around it where they stand (ties within a layer keep tree order).
    std::vector<Node*> stack{const_cast<Node*>(top)};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (n == this) {
        _collect(this, 0, base * _camera_xf, Color(1, 1, 1, 1), std::nullopt, nullptr, 0, nested);
        continue;
      }
      if (as_canvas_viewport(n)) continue;
      if (auto* cl = as_canvas_layer(n)) {
        _collect_layer(cl, nested);
        continue;
      }
      const auto& kids = n->children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
    }
  }
  std::stable_sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.z != b.z) return a.z < b.z;
    // Order numbers are unique within a collection, so equal layer and z always resolve to tree
    // order.
    return a.order < b.order;
  });
  return _entries;
}

void CanvasViewport::build_frame(CanvasFrame& frame) {
  collect_items();
  CanvasBatcher batcher;
  batcher.begin(frame, _size);
  // A starting value below ordinary layer numbers makes the first entry open a pass. As entries
  // are sorted by layer, each layer gets one pass.
  int layer = INT32_MIN;
  for (Entry& e : _entries) {
    if (e.layer != layer) {
      batcher.begin_pass(e.layer);
      layer = e.layer;
    }
    // Passing the scale lets an item redraw when its cached list was made at another density.
    batcher.add(e.item->draw_list(_content_scale), e.state);
  }
  batcher.end();
}

void CanvasViewport::render(RenderDevice& device, bool to_texture) {
  // Nested viewports first, so their textures are fresh when this one samples them.
  std::vector<CanvasViewport*> nested;
  std::vector<Node*> stack;
  for (const auto& c : children()) stack.push_back(c.get());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* vp = as_canvas_viewport(n)) {
      // Only the nearest viewports are gathered; each one renders those inside it through its own
      // render() call.
      nested.push_back(vp);
      continue;
    }
    for (const auto& c : n->children()) stack.push_back(c.get());
  }
  for (CanvasViewport* vp : nested) {
    // Skipping a disabled viewport also skips the viewports nested in it, and its texture keeps
    // the last picture.
    if (vp->update_mode == UpdateMode::Disabled) continue;
    vp->render(device, true);
    if (vp->update_mode == UpdateMode::Once) vp->update_mode = UpdateMode::Disabled;
  }
  if (!to_texture) {
    Vec2 s = device.screen_size();
    // Done before build_frame(), so layout and transforms use the current screen size.
    if (s != _size) set_size(s);
  }
  build_frame(_frame);
  std::optional<Color> clear = transparent_bg ? Color(0, 0, 0, 0) : clear_color;
  device.render_canvas(_frame, to_texture ? texture() : nullptr, clear);
  // Reads back only after the draw, and only for texture renders; a screen render leaves the last
  // captured picture as it was.
  if (to_texture && capture) _captured = device.read_pixels(texture());
  rendered.emit();
}

Image CanvasViewport::read_back(RenderDevice& device, bool from_texture) {
  return device.read_pixels(from_texture ? texture() : nullptr);
}

}  // namespace engine
