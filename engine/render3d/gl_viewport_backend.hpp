#pragma once

#include <memory>

#include "engine/render3d/forward_renderer.hpp"
#include "engine/scene3d/sub_viewport.hpp"

namespace engine {

/// Draws SubViewports with the forward renderer on the current GL context.
class GlViewport3DBackend : public Viewport3DBackend {
 public:
  /// A backend on the GL context current now (it must stay current while the backend is used).
  GlViewport3DBackend() : _renderer(std::make_unique<ForwardRenderer3D>()) {}
  /// False when the renderer's shaders did not build.
  bool ok() const { return _renderer->ok(); }
  /// The renderer (statistics, errors).
  ForwardRenderer3D& renderer() { return *_renderer; }

  bool draws() const override { return true; }
  void render(SubViewport& viewport, const RenderScene& scene) override;

 private:
  std::unique_ptr<ForwardRenderer3D> _renderer;
};

}  // namespace engine
