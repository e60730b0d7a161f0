#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/future.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/io/image.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene3d/render_scene.hpp"
#include "engine/ui/sub_viewport_container.hpp"

namespace engine {

class SceneTree;

/// When a SubViewport draws.
enum class UpdateMode {
  Disabled,     ///< Only on request_render().
  Once,         ///< One frame, then Disabled.
  WhenVisible,  ///< Every frame while shown (its container keeps `shown` in step).
  Always,       ///< Every frame.
};

/// Multisampling of a SubViewport.
enum class Msaa { Off = 1, X2 = 2, X4 = 4 };

/// An off-screen picture of its own 3D world: every node below it (up to a nested SubViewport).
/// It renders only when due, in the frame's draw step (render_sub_viewports), into a texture whose
/// GPU object stays the same across renders and resizes. As a child of a SubViewportContainer its
/// picture is shown in 2D (the container sizes it when stretching and keeps `shown` in step).
class SubViewport : public Node, public ViewportSource {
 public:
  /// GPU storage a backend keeps with the viewport; freed with it (the GL context must be current).
  struct GpuState {
    virtual ~GpuState() = default;
    /// The last rendered picture, straight alpha, rows top to bottom.
    virtual Image read_back() = 0;
    /// GL name of the resolved colour texture (premultiplied alpha); 0 when none.
    virtual unsigned gl_texture() const = 0;
  };

  /// A viewport named "SubViewport".
  SubViewport() : Node("SubViewport") {}
  /// A named viewport.
  explicit SubViewport(std::string name) : Node(std::move(name)) {}
  ~SubViewport() override;

  /// Picture width (px).
  int width() const { return _width; }
  /// Picture height (px).
  int height() const { return _height; }
  /// Changes the picture size (px, at least 1); the texture object is kept, and a viewport that
  /// has rendered and is shown renders again at the next step (the resized texture is blank).
  void set_size(int width, int height);
  bool transparent_bg = false;            ///< Clears to alpha 0 whatever the environment's background.
  Msaa msaa = Msaa::Off;                  ///< Samples per pixel.
  UpdateMode update_mode = UpdateMode::WhenVisible;  ///< When it draws.
  bool shown = true;                      ///< Whether its picture is on screen (for WhenVisible).
  /// Asks for exactly one frame at the next draw step, whatever the update mode.
  void request_render() { _requested = true; }
  /// True when the next draw step will render it.
  bool render_due() const;
  /// Resolves after the next frame this viewport renders (also with the null backend).
  Future<void> rendered() { return rendered_signal.next(); }
  /// Emitted after each rendered frame.
  Signal<> rendered_signal;
  /// Frames rendered since creation.
  uint64_t render_count() const { return _render_count; }
  /// The last rendered picture (straight alpha); empty before the first render or without a GPU.
  Image get_image() const { return gpu ? gpu->read_back() : Image(); }
  /// Saves the last rendered picture as PNG; false when there is none or the write failed.
  bool save_png(const std::string& path) const;

  /// The picture as a texture for 2D drawing and the UI (premultiplied alpha), made on first use:
  /// a render target that a GL backend on the 2D device's context draws into directly. The object
  /// stays the same across renders and resizes.
  const std::shared_ptr<Texture>& texture();
  /// True once texture() has been asked for (backends skip copies nobody shows).
  bool has_texture() const { return _texture != nullptr; }
  /// Copies a read-back picture (straight alpha) into texture(), for backends whose GL context is
  /// not the 2D device's. The first copy turns a render-target texture into a picture texture
  /// (a new object, and the parent is told to redraw); later copies keep the object.
  void copy_picture_to_texture(Image picture);

  void set_viewport_size(Vec2 px) override;
  Vec2 viewport_size() const override { return Vec2(_width, _height); }
  std::shared_ptr<Texture> viewport_texture() override { return texture(); }
  void set_viewport_shown(bool on) override { shown = on; }
  /// The world snapshot to render: environment, current camera, visible lights, meshes and labels.
  RenderScene collect_scene() const;

  /// Backend storage (created by the backend on first render).
  std::unique_ptr<GpuState> gpu;

  void enter_tree() override;
  void exit_tree() override;

 private:
  friend int render_sub_viewports(SceneTree& tree, class Viewport3DBackend& backend);
  void finish_frame();
  void _tell_parent();
  int _width = 512, _height = 512;
  std::shared_ptr<Texture> _texture;
  bool _picture_texture = false;  // texture() holds copied pixels, not a render target
  bool _requested = false;
  uint64_t _render_count = 0;
};

/// Draws SubViewports: the GL renderer, or the null backend that draws nothing.
class Viewport3DBackend {
 public:
  virtual ~Viewport3DBackend() = default;
  /// True when the backend really draws.
  virtual bool draws() const = 0;
  /// Renders `scene` into the viewport's picture (creating its GpuState when needed).
  virtual void render(SubViewport& viewport, const RenderScene& scene) = 0;
};

/// The backend without a GPU: answers sizes and completes the awaits, drawing nothing.
class NullViewport3DBackend : public Viewport3DBackend {
 public:
  bool draws() const override { return false; }
  void render(SubViewport&, const RenderScene&) override {}
};

/// Renders every due SubViewport of `tree` in tree order and resolves their awaits; answers how
/// many rendered. Call it from the frame's draw step before 2D drawing.
int render_sub_viewports(SceneTree& tree, Viewport3DBackend& backend);

/// The group every SubViewport in a tree belongs to.
inline constexpr const char* SUB_VIEWPORT_GROUP = "_sub_viewports";

}  // namespace engine
