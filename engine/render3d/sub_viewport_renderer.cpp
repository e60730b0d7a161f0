/*
 * Picks the backend once, at construction, and sends later render calls to it: the GL one when the
 * device casts to GlRenderDevice and the shaders built, otherwise the null one.
 */
#include "engine/render3d/sub_viewport_renderer.hpp"

#include "engine/render/gl_render_device.hpp"

namespace engine {

SubViewportRenderer::SubViewportRenderer(RenderDevice& device) {
  auto* gl = dynamic_cast<GlRenderDevice*>(&device);
  if (!gl) return;
  auto backend = std::make_unique<GlViewport3DBackend>(*gl);
  if (backend->ok())
    _gl = std::move(backend);
  else
    _error = backend->renderer().error();
}

SubViewportRenderer::~SubViewportRenderer() = default;

int SubViewportRenderer::render(SceneTree& tree) {
  if (_gl) return render_sub_viewports(tree, *_gl);
  return render_sub_viewports(tree, _null);
}

}  // namespace engine
