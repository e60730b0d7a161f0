#include "engine/scene3d/sub_viewport.hpp"

#include <algorithm>
#include <functional>

#include "engine/core/scene_tree.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

namespace engine {

SubViewport::~SubViewport() = default;

void SubViewport::set_size(int width, int height) {
  _width = std::max(width, 1);
  _height = std::max(height, 1);
}

bool SubViewport::render_due() const {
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
  return !img.pixels.empty() && engine::save_png(path, img);
}

void SubViewport::enter_tree() { add_to_group(SUB_VIEWPORT_GROUP); }

void SubViewport::exit_tree() { remove_from_group(SUB_VIEWPORT_GROUP); }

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
  std::function<void(const Node*, const Transform3D&, bool)> walk = [&](const Node* n, const Transform3D& parent,
                                                                         bool parent_is_3d) {
    Transform3D global;
    bool is_3d = false;
    if (auto* n3 = dynamic_cast<const Node3D*>(n)) {
      if (!n3->visible) return;
      is_3d = true;
      // A 3D node under a non-3D node starts a new chain, as Node3D::global_transform does.
      global = parent_is_3d ? parent * n3->transform() : n3->transform();
      if (auto* cam = dynamic_cast<const Camera3D*>(n)) {
        if (!first_camera) first_camera = cam;
        if (cam->current && !current_camera) current_camera = cam;
      } else if (auto* light = dynamic_cast<const DirectionalLight3D*>(n)) {
        LightParams lp;
        lp.direction = global.basis.xform({0, 0, -1}).normalized();
        lp.color = light->color;
        lp.energy = light->energy;
        scene.lights.push_back(lp);
      } else {
        n3->add_draw_items(global, scene.items);
      }
    } else if (auto* env = dynamic_cast<const WorldEnvironment*>(n)) {
      if (!have_env) {
        scene.environment = env->environment;
        have_env = true;
      }
    }
    for (const auto& ch : n->children()) {
      if (dynamic_cast<const SubViewport*>(ch.get())) continue;  // a world of its own
      walk(ch.get(), global, is_3d);
    }
  };
  for (const auto& ch : children()) {
    if (!dynamic_cast<const SubViewport*>(ch.get())) walk(ch.get(), Transform3D(), false);
  }
  const Camera3D* cam = current_camera ? current_camera : first_camera;
  if (cam) scene.camera = cam->params();
  if (transparent_bg) scene.environment.background.a = 0.0;
  return scene;
}

int render_sub_viewports(SceneTree& tree, Viewport3DBackend& backend) {
  int rendered = 0;
  std::vector<SubViewport*> due;
  for (Node* n : tree.get_nodes_in_group(SUB_VIEWPORT_GROUP)) {
    auto* vp = dynamic_cast<SubViewport*>(n);
    if (vp && vp->render_due()) due.push_back(vp);
  }
  for (SubViewport* vp : due) {
    if (backend.draws()) backend.render(*vp, vp->collect_scene());
    vp->finish_frame();
    ++rendered;
  }
  // Awaits resume after every picture of the frame is done; a resumed coroutine may free viewports.
  std::vector<WeakRef<SubViewport>> refs;
  for (SubViewport* vp : due) refs.emplace_back(vp);
  for (auto& r : refs) {
    if (SubViewport* vp = r.get()) vp->rendered_signal.emit();
  }
  return rendered;
}

}  // namespace engine
