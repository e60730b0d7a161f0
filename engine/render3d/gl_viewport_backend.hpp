#pragma once

#include <memory>

#include "engine/render3d/forward_renderer.hpp"
#include "engine/scene3d/sub_viewport.hpp"

namespace engine {

class GlRenderDevice;

/// Draws SubViewports with the forward renderer. On the 2D device's GL context the pictures go
/// straight into the viewports' textures (no copy); on a context of its own (tools, tests) a
/// viewport whose texture is asked for gets a read-back copy after each render.
class GlViewport3DBackend : public Viewport3DBackend {
 public:
  /// A backend on the GL context current now (it must stay current while the backend is used).
  GlViewport3DBackend() : _renderer(std::make_unique<ForwardRenderer3D>()) {}
  /// A backend on the context of `device`, drawing into the device's textures; the device must
  /// outlive the backend.
  explicit GlViewport3DBackend(GlRenderDevice& device);
  ~GlViewport3DBackend() override;
  /// False when the renderer's shaders did not build.
  bool ok() const { return _renderer->ok(); }
  /// The renderer (statistics, errors).
  ForwardRenderer3D& renderer() { return *_renderer; }
  /// The 2D device whose context and textures are shared, or null.
  GlRenderDevice* device() const { return _device; }

  bool draws() const override { return true; }
  void render(SubViewport& viewport, const RenderScene& scene) override;

 private:
  GlRenderDevice* _device = nullptr;
  std::unique_ptr<ForwardRenderer3D> _renderer;
};

}  // namespace engine
