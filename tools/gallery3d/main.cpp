// Renders the 3D gallery page: a lit scene of primitives showing each material flag, 512 × 512
// with 4× multisampling, to a PNG (first argument, default "gallery3d.png").
#include <cstdio>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/render3d/gl_context.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "tools/gallery3d/gallery3d_scene.hpp"

using namespace engine;

// Returns 1 when the context, the backend or the file fails, and 0 otherwise.
int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "gallery3d.png";
  auto ctx = OffscreenGlContext::create();
  if (!ctx) {
    std::fprintf(stderr, "gallery3d: %s\n", OffscreenGlContext::last_error().c_str());
    return 1;
  }
  int code = 0;
  {
    // The block ends the backend and then the tree while `ctx` still exists, so GPU objects are
    // released with a live context.
    SceneTree tree;
    GlViewport3DBackend backend;
    if (!backend.ok()) {
      std::fprintf(stderr, "gallery3d: %s\n", backend.renderer().error().c_str());
      return 1;
    }
    auto* vp = tree.root()->make_child<SubViewport>("gallery");
    vp->set_size(512, 512);
    vp->msaa = Msaa::X4;
    // The picture is drawn in a single pass, so size, multisampling and the scene must all be in
    // place before render_sub_viewports, and save_png can only follow it.
    vp->update_mode = UpdateMode::Once;
    gallery::build_gallery3d_scene(*vp);
    render_sub_viewports(tree, backend);
    if (!vp->save_png(out)) {
      std::fprintf(stderr, "gallery3d: cannot write %s\n", out.c_str());
      code = 1;
    } else {
      std::printf("gallery3d: %s (%d draw calls, %zu triangles)\n", out.c_str(), backend.renderer().last_stats().draw_calls,
                  backend.renderer().last_stats().triangles);
    }
  }
  return code;
}
