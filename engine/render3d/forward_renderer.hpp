#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render3d/render_target_3d.hpp"
#include "engine/scene3d/render_scene.hpp"

namespace engine {

/// Counts of the last rendered frame.
struct RenderStats3D {
  int draw_calls = 0;        ///< GL draw calls issued.
  size_t triangles = 0;      ///< Triangles submitted (instances counted).
  int transparent_items = 0; ///< Surfaces drawn in the blended pass.
};

/// The small forward renderer: depth-tested opaque pass, then blended surfaces far to near, lit by
/// up to four directional lights with ambient, a GGX highlight, rim light and emission, tone mapped
/// and written as sRGB with premultiplied alpha. Front faces are wound clockwise. Needs a current
/// GL 3.3 core context for its whole life.
class ForwardRenderer3D {
 public:
  ForwardRenderer3D();
  ~ForwardRenderer3D();
  ForwardRenderer3D(const ForwardRenderer3D&) = delete;
  ForwardRenderer3D& operator=(const ForwardRenderer3D&) = delete;

  /// False when the shaders did not build (see error).
  bool ok() const;
  /// Why the renderer is not ok.
  const std::string& error() const;
  /// Draws `scene` into `target` (cleared first) and resolves it.
  void render(const RenderScene& scene, RenderTarget3D& target);
  /// Counts of the last render.
  const RenderStats3D& last_stats() const;
  /// Frames rendered since creation.
  uint64_t frames_rendered() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
