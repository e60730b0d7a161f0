/*
 * Turns the nodes below each SubViewport into an off-screen picture. On each call
 * render_sub_viewports picks the due viewports from their group, flattens the world under each
 * into a RenderScene for the backend, and then wakes whoever awaits the pictures. The texture is
 * made on first request and is either a render target or a holder of copied pixels;
 * _picture_texture tells which. A CanvasItem parent is told when the size or the texture object
 * changes.
 */
#include "engine/scene3d/sub_viewport.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

namespace engine {

SubViewport::~SubViewport() = default;

void SubViewport::set_size(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Sizes are compared after clamping, so set_size(0, -5) on a 1×1 viewport leaves here and keeps
  // its picture.
  if (width == _width && height == _height) return;
  _width = width;
  _height = height;
  if (_texture) {
    if (_picture_texture)
      _texture->set_image(Image(width, height));
    else
      _texture->resize_target(width, height);
    // The resized texture holds no picture: a viewport shown after rendering draws again at the
    // next step whatever its update mode.
    if (render_count() > 0) _requested = true;
  }
  _tell_parent();
}

void SubViewport::set_viewport_size(Vec2 px) {
  set_size(static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)));
}

const std::shared_ptr<Texture>& SubViewport::texture() {
  if (!_texture) {
    _texture = _picture_texture ? Texture::from_image(Image(_width, _height))
                                : Texture::render_target(_width, _height);
  }
  return _texture;
}

void SubViewport::copy_picture_to_texture(Image picture) {
  // A picture of another size is dropped, such as a 512×512 read-back that arrives after a resize
  // to 256×256.
  if (picture.width != _width || picture.height != _height) return;
  if (_texture && !_picture_texture) {
    _texture.reset();
    // Must be set before texture() runs, which reads it to choose the kind of texture it makes.
    _picture_texture = true;
    texture()->set_image(std::move(picture));
    _tell_parent();
    return;
  }
  _picture_texture = true;
  texture()->set_image(std::move(picture));
}

void SubViewport::_tell_parent() {
  if (auto* p = dynamic_cast<CanvasItem*>(parent())) p->child_viewport_changed();
}

bool SubViewport::render_due() const {
  // Tested before the mode, so a request also draws a Disabled viewport.
  if (_requested) return true;
  switch (update_mode) {
    case UpdateMode::Disabled:
      return false;
    case UpdateMode::Once:
    case UpdateMode::Always:
      return true;
    case UpdateMode::WhenVisible:
      return shown;
  }
  return false;
}

bool SubViewport::save_png(const std::string& path) const {
  Image img = get_image();
  // The engine:: prefix is needed because the member function hides the free one of the same name.
  return !img.pixels.empty() && engine::save_png(path, img);
}

void SubViewport::enter_tree() {
  add_to_group(SUB_VIEWPORT_GROUP);
  // Under any other parent `shown` keeps the value it had.
  if (auto* c = dynamic_cast<SubViewportContainer*>(parent())) shown = c->is_visible_in_tree();
  _tell_parent();
}

void SubViewport::exit_tree() {
  remove_from_group(SUB_VIEWPORT_GROUP);
}

void SubViewport::finish_frame() {
  _requested = false;
  if (update_mode == UpdateMode::Once) update_mode = UpdateMode::Disabled;
  ++_render_count;
}

RenderScene SubViewport::collect_scene() const {
  RenderScene scene;
  const Camera3D* first_camera = nullptr;
  const Camera3D* current_camera = nullptr;
  bool have_env = false;
  std::function<void(const Node*, const Transform3D&, bool)> walk =
      [&](const Node* n, const Transform3D& parent, bool parent_is_3d) {
        Transform3D global;
        bool is_3d = false;
        if (auto* n3 = dynamic_cast<const Node3D*>(n)) {
          // Hiding a node cuts its whole subtree, including cameras, lights and environments below
          // it.
          if (!n3->visible) return;
          is_3d = true;
          // A 3D node under a non-3D node starts a new chain, as Node3D::global_transform does.
          global = parent_is_3d ? parent * n3->transform() : n3->transform();
          if (auto* cam = dynamic_cast<const Camera3D*>(n)) {
            if (!first_camera) first_camera = cam;
            if (cam->current && !current_camera) current_camera = cam;
          } else if (auto* light = dynamic_cast<const DirectionalLight3D*>(n)) {
            LightParams lp;
            // Normalized because a scaled ancestor would otherwise change the length; an unrotated
            // light gives (0, 0, -1).
            lp.direction = global.basis.xform({0, 0, -1}).normalized();
            lp.color = light->color;
            lp.energy = light->energy;
            scene.lights.push_back(lp);
          } else {
            n3->add_draw_items(global, scene.items);
          }
        } else if (auto* env = dynamic_cast<const WorldEnvironment*>(n)) {
          // The walk visits parents before children, and the first environment met wins.
          if (!have_env) {
            scene.environment = env->environment;
            have_env = true;
          }
        }
        for (const auto& ch : n->children()) {
          if (dynamic_cast<const SubViewport*>(ch.get())) continue;  // a world of its own
          // Below a non-3D node `global` is still the identity and is_3d is false, so the next 3D
          // node starts afresh.
          walk(ch.get(), global, is_3d);
        }
      };
  for (const auto& ch : children()) {
    if (!dynamic_cast<const SubViewport*>(ch.get())) walk(ch.get(), Transform3D(), false);
  }
  const Camera3D* cam = current_camera ? current_camera : first_camera;
  if (cam) scene.camera = cam->params();
  // Has to follow the walk, which overwrites the whole environment; only alpha changes, the
  // background's colour stays.
  if (transparent_bg) scene.environment.background.a = 0.0;
  return scene;
}

int render_sub_viewports(SceneTree& tree, Viewport3DBackend& backend) {
  int rendered = 0;
  std::vector<SubViewport*> due;
  for (Node* n : tree.get_nodes_in_group(SUB_VIEWPORT_GROUP)) {
    auto* vp = dynamic_cast<SubViewport*>(n);
    if (!vp) continue;
    // An ancestor of the container may have been hidden since the last frame.
    if (auto* c = dynamic_cast<SubViewportContainer*>(vp->parent())) c->sync_shown();
    if (vp->render_due()) due.push_back(vp);
  }
  for (SubViewport* vp : due) {
    // A backend that draws nothing skips the scene walk, yet finish_frame still runs, so counts
    // advance and awaits complete.
    if (backend.draws()) backend.render(*vp, vp->collect_scene());
    vp->finish_frame();
    ++rendered;
  }
  // Awaits resume after every picture of the frame is done; a resumed coroutine may free viewports.
  std::vector<WeakRef<SubViewport>> refs;
  // Weak references let the loop below skip a viewport freed by an earlier handler.
  for (SubViewport* vp : due) refs.emplace_back(vp);
  for (auto& r : refs) {
    if (SubViewport* vp = r.get()) vp->rendered_signal.emit();
  }
  return rendered;
}

}  // namespace engine
