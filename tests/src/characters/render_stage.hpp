/*
 * Builds a small fixed scene, draws it off screen and measures the resulting pictures. A test
 * first calls gl(), which makes the shared context current, then creates a stage, adds models
 * under its stage node and calls render(). The stage's projection turns world points into pixels
 * of that picture, so a test can look up the place where a part should be. The pixel helpers treat
 * an alpha above 0.5 as solid, which relies on the stage drawing over a transparent background.
 */
#pragma once

// The runner view's scene for off-screen renders of the models (512 × 640, 4× multisampling) and
// the pixel helpers the render tests share.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/render3d/gl_context.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

namespace tumblo::test_render {

using engine::Color;
using engine::Image;
using engine::Vec3;

constexpr int W = 512, H = 640;
// Spread over 512 pixels this gives about 157.5 pixels per unit, and the picture's height covers
// about 4.06 units.
constexpr double SIZE = 3.25;  // orthographic width (units)
constexpr double DEG = std::numbers::pi / 180;

inline engine::OffscreenGlContext* gl() {
  // Created on the first call and deliberately never deleted, so it lasts for the whole process. A
  // failed creation is remembered as null and not tried again.
  static engine::OffscreenGlContext* ctx = engine::OffscreenGlContext::create().release();
  if (ctx) ctx->make_current();
  return ctx;
}

struct RunnerStage {
  // Declared before the backend, so it is destroyed after it.
  engine::SceneTree tree;
  std::unique_ptr<engine::GlViewport3DBackend> backend;
  engine::SubViewport* vp = nullptr;
  engine::Camera3D* cam = nullptr;
  engine::Node3D* stage = nullptr;

  RunnerStage() {
    tree.use_fake_clock();
    backend = std::make_unique<engine::GlViewport3DBackend>();
    vp = tree.root()->make_child<engine::SubViewport>("view");
    vp->set_size(W, H);
    vp->transparent_bg = true;
    vp->msaa = engine::Msaa::X4;
    // Nothing is drawn unless render() asks for it, so one call gives one picture.
    vp->update_mode = engine::UpdateMode::Disabled;
    stage = vp->make_child<engine::Node3D>("stage");
    auto* env = stage->make_child<engine::WorldEnvironment>();
    env->environment.background = Color(0, 0, 0, 0);
    env->environment.ambient_color = Color::hex("f3e6ef");
    env->environment.ambient_energy = 0.55;
    env->environment.tone_map = engine::ToneMap::Linear;
    struct L {
      Vec3 rot;
      const char* colour;
      double energy;
    } lights[] = {{{-35, -35, 0}, "fff0d8", 1.05},
                  {{-15, 145, 0}, "a8e8ff", 0.45},
                  {{-12, 172, 0}, "ffd9ef", 0.8}};
    for (const L& l : lights) {
      auto* d = stage->make_child<engine::DirectionalLight3D>();
      // The angles above are in degrees, while the node takes radians.
      d->rotation = l.rot * DEG;
      d->color = Color::hex(l.colour);
      d->energy = l.energy;
    }
    cam = stage->make_child<engine::Camera3D>();
    cam->set_orthogonal(SIZE, 0.05, 100);
    // SIZE is the width, so project() can use the one scale W / SIZE for both axes.
    cam->keep = engine::KeepAspect::Width;
    engine::Transform3D t = engine::Transform3D::looking_at({0, 1.65, 6}, {0, 1.3, 0});
    // The picture is 1.25 times as tall as wide. Moving the camera up by half the extra height,
    // 0.40625 units, keeps the lower edge where a square view would have it and gives all the
    // extra room to the top.
    t.origin = t.origin + t.basis.column(1) * (SIZE * (1.25 - 1) * 0.5);
    cam->set_transform(t);
    cam->make_current();
  }
  ~RunnerStage() {
    // The context must be current while the viewport is freed, and that happens before the
    // members, the backend among them, are destroyed.
    gl();
    vp->free_now();
  }
  Image render() {
    vp->request_render();
    engine::render_sub_viewports(tree, *backend);
    return vp->get_image();
  }
  // Pixel of a world point.
  engine::Vec2 project(Vec3 p) const {
    const Vec3 c = cam->global_transform().affine_inverse().xform(p);
    const double k = W / SIZE;
    // The view is orthographic, so depth plays no part once the point is in camera space. Rows
    // count downwards, hence the minus: a point one unit right and one up from the view's centre
    // lands near (413.5, 162.5).
    return {W / 2.0 + c.x * k, H / 2.0 - c.y * k};
  }
};

inline void save(const Image& img, const std::string& name) {
  const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "characters";
  std::filesystem::create_directories(dir);
  engine::save_png((dir / (name + ".png")).string(), img);
}

struct Box {
  // Starts inside out, so the first solid pixel sets all four edges and x1 = -1 means that none
  // was found. The edges are inclusive: the width is x1 - x0 + 1.
  int x0 = W, y0 = H, x1 = -1, y1 = -1;
};
inline Box silhouette(const Image& img) {
  Box b;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.get_pixel(x, y).a > 0.5) {
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y),
        b.y1 = std::max(b.y1, y);
      }
  return b;
}
inline int row_width(const Image& img, int y) {
  // Measures from the first solid pixel to the last, gaps included: solid pixels at 10 and 50
  // alone give 41.
  int x0 = -1, x1 = -1;
  for (int x = 0; x < img.width; ++x)
    if (img.get_pixel(x, y).a > 0.5) {
      if (x0 < 0) x0 = x;
      x1 = x;
    }
  return x0 < 0 ? 0 : x1 - x0 + 1;
}
inline int mask_diff(const Image& a, const Image& b) {
  int n = 0;
  // Walks the full stage size, so both pictures must be renders of W × H.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) n += (a.get_pixel(x, y).a > 0.5) != (b.get_pixel(x, y).a > 0.5);
  return n;
}
inline int colour_diff(const Image& a, const Image& b, int x0, int y0, int w, int h,
                       double tol = 0.04) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
      // A pixel counts once, however many of its channels differ by more than the tolerance.
      n += std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol ||
           std::abs(p.a - q.a) > tol;
    }
  return n;
}
// Lays `img` shrunk `factor` times (a box filter weighted by alpha) over `sheet` with its top
// left at (`ox`, `oy`): one cell of a contact sheet.
inline void paste_shrunk(Image& sheet, const Image& img, int factor, int ox, int oy) {
  const int n = factor * factor;
  for (int y = 0; y < img.height / factor; ++y)
    for (int x = 0; x < img.width / factor; ++x) {
      Color acc(0, 0, 0, 0);
      for (int d = 0; d < n; ++d) {
        // d runs through the block row by row: with a factor of 4, d = 6 reads column 2, row 1.
        const Color p = img.get_pixel(factor * x + d % factor, factor * y + d / factor);
        // Weighting by alpha keeps the colour of clear pixels out of the average. Two solid red
        // and two clear pixels give (0.5, 0, 0, 0.5), which over white becomes (1, 0.5, 0.5).
        acc = Color(acc.r + p.r * p.a / n, acc.g + p.g * p.a / n, acc.b + p.b * p.a / n,
                    acc.a + p.a / n);
      }
      const Color bg = sheet.get_pixel(ox + x, oy + y);
      sheet.set_pixel(ox + x, oy + y,
                      Color(acc.r + bg.r * (1 - acc.a), acc.g + bg.g * (1 - acc.a),
                            acc.b + bg.b * (1 - acc.a), 1));
    }
}
// Turns back-face culling off on the overridden materials of `n` and the nodes below it that
// `pick` accepts (each gets its own copy of the material).
inline void disable_culling(engine::Node& n, const std::function<bool(const engine::Node&)>& pick) {
  if (auto* mi = dynamic_cast<engine::MeshInstance3D*>(&n);
      mi && mi->material_override && pick(n)) {
    // Materials can be shared between nodes and models, so changing the original would also affect
    // parts that were not picked.
    auto copy = std::make_shared<engine::Material>(*mi->material_override);
    copy->cull = engine::CullMode::Disabled;
    mi->material_override = copy;
  }
  // Goes on below nodes that were not picked, so a match deeper in the tree is still found.
  for (const auto& c : n.children()) disable_culling(*c, pick);
}
inline double dist(Color a, Color b) {
  // A sum over three channels, from 0 for equal colours to 3 for black against white; alpha is
  // ignored.
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// World box of every visible mesh of the model.
inline engine::AABB world_box(const engine::Node& n) {
  bool any = false;
  Vec3 lo, hi;
  std::function<void(const engine::Node&)> walk = [&](const engine::Node& node) {
    if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&node);
        mi && mi->mesh && mi->is_visible_in_tree()) {
      const engine::AABB b = mi->mesh->aabb();
      const engine::Transform3D g = mi->global_transform();
      // A turned box needs all eight corners. The result encloses the mesh but can be larger than
      // it.
      for (int c = 0; c < 8; ++c) {
        const Vec3 p = g.xform(
            b.position + Vec3(c & 1 ? b.size.x : 0, c & 2 ? b.size.y : 0, c & 4 ? b.size.z : 0));
        // The first corner starts the box, so the origin is not included by accident.
        if (!any) lo = hi = p, any = true;
        lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
      }
    }
    for (const auto& c : node.children()) walk(*c);
  };
  walk(n);
  return engine::AABB(lo, hi - lo);
}

}  // namespace tumblo::test_render
