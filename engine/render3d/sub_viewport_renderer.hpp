#pragma once

#include <memory>
#include <string>

#include "engine/render3d/gl_viewport_backend.hpp"
#include "engine/scene3d/sub_viewport.hpp"

namespace engine {

class RenderDevice;
class SceneTree;

/// The frame's 3D step for an app: renders the due SubViewports of a tree before the 2D pass. On
/// the GL device it draws on the device's own context straight into the viewports' textures (no
/// copies); on the null device, or when the 3D shaders do not build, it uses the null backend
/// (sizes answered, awaits complete, nothing drawn).
class SubViewportRenderer {
 public:
  /// A step that draws nothing (a headless program without a render device).
  SubViewportRenderer() = default;
  /// A step for `device`, which must outlive it and every SubViewport it renders.
  explicit SubViewportRenderer(RenderDevice& device);
  ~SubViewportRenderer();
  SubViewportRenderer(const SubViewportRenderer&) = delete;
  SubViewportRenderer& operator=(const SubViewportRenderer&) = delete;

  /// Renders every due SubViewport of `tree` and resolves their awaits; answers how many rendered.
  /// Call it in the draw hook before drawing 2D.
  int render(SceneTree& tree);
  /// True when pictures are really drawn (GL device with a working renderer).
  bool draws() const { return _gl != nullptr; }
  /// Why a GL device fell back to drawing nothing ("" otherwise).
  const std::string& error() const { return _error; }
  /// The GL backend (statistics), or null when nothing is drawn.
  GlViewport3DBackend* gl_backend() const { return _gl.get(); }

 private:
  std::unique_ptr<GlViewport3DBackend> _gl;
  NullViewport3DBackend _null;
  std::string _error;
};

}  // namespace engine
