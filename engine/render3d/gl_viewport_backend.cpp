#include "engine/render3d/gl_viewport_backend.hpp"

#include "engine/render/gl_render_device.hpp"

namespace engine {

namespace {

struct GlViewportState : SubViewport::GpuState {
  RenderTarget3D target;
  Image read_back() override { return target.read_back(); }
  unsigned gl_texture() const override { return target.texture(); }
};

// Makes the device's context current before the renderer's GL objects are made.
std::unique_ptr<ForwardRenderer3D> renderer_on(GlRenderDevice& device) {
  device.make_current();
  return std::make_unique<ForwardRenderer3D>();
}

}  // namespace

GlViewport3DBackend::GlViewport3DBackend(GlRenderDevice& device)
    : _device(&device), _renderer(renderer_on(device)) {}

GlViewport3DBackend::~GlViewport3DBackend() {
  if (_device) _device->make_current();
  _renderer.reset();
}

void GlViewport3DBackend::render(SubViewport& viewport, const RenderScene& scene) {
  auto* state = dynamic_cast<GlViewportState*>(viewport.gpu.get());
  if (!state) {
    if (_device) _device->make_current();
    viewport.gpu = std::make_unique<GlViewportState>();
    state = static_cast<GlViewportState*>(viewport.gpu.get());
  }
  // A viewport that already holds copied pixels keeps being fed copies.
  const bool shared = _device && viewport.texture()->is_render_target();
  if (shared) {
    // The device sizes its texture first; the target then attaches the same GL name.
    state->target.set_external_texture(_device->gl_texture_name(viewport.texture()));
    state->target.set_top_down(true);
  }
  state->target.configure(viewport.width(), viewport.height(), static_cast<int>(viewport.msaa));
  _renderer->render(scene, state->target);
  if (!shared && viewport.has_texture())
    viewport.copy_picture_to_texture(state->target.read_back());
}

}  // namespace engine
