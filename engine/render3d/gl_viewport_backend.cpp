#include "engine/render3d/gl_viewport_backend.hpp"

namespace engine {

namespace {

struct GlViewportState : SubViewport::GpuState {
  RenderTarget3D target;
  Image read_back() override { return target.read_back(); }
  unsigned gl_texture() const override { return target.texture(); }
};

}  // namespace

void GlViewport3DBackend::render(SubViewport& viewport, const RenderScene& scene) {
  auto* state = dynamic_cast<GlViewportState*>(viewport.gpu.get());
  if (!state) {
    viewport.gpu = std::make_unique<GlViewportState>();
    state = static_cast<GlViewportState*>(viewport.gpu.get());
  }
  state->target.configure(viewport.width(), viewport.height(), static_cast<int>(viewport.msaa));
  _renderer->render(scene, state->target);
}

}  // namespace engine
