#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/render_device.hpp"

struct SDL_Window;

namespace engine {

/// The OpenGL 3.3 core backend (SDL2 context, libepoxy). Draws every frame into an off-screen
/// screen target, which present() copies to the window; so read-back and screenshots work with or
/// without a visible window (SDL_VIDEODRIVER=offscreen gives a real context on Mesa).
class GlRenderDevice : public RenderDevice {
 public:
  /// Sets the SDL GL attributes (3.3 core, double buffer); call before creating the window.
  static void set_window_attributes();
  /// A device on an existing SDL window created with SDL_WINDOW_OPENGL (null on failure; see
  /// last_error).
  static std::unique_ptr<GlRenderDevice> create_for_window(SDL_Window* window, bool vsync = true);
  /// A device with its own hidden window, for rendering without a display (null on failure).
  static std::unique_ptr<GlRenderDevice> create_offscreen(int width, int height);
  /// Why the last create failed.
  static std::string last_error();

  ~GlRenderDevice() override;

  bool headless() const override { return false; }
  std::string adapter_name() const override { return _renderer; }
  std::string adapter_vendor() const override { return _vendor; }
  Vec2 screen_size() const override;
  void set_screen_size(int width, int height) override;
  void render_canvas(const CanvasFrame& frame, const std::shared_ptr<Texture>& target,
                     std::optional<Color> clear) override;
  Image read_pixels(const std::shared_ptr<Texture>& target) override;
  void present() override;
  /// Makes this device's GL context current (for a 3D renderer sharing it).
  void make_current();
  /// The SDL window this device draws to.
  SDL_Window* window() const { return _window; }
  /// GL name of the storage of `texture` (its page), made or uploaded first, so a renderer on this
  /// device's context can draw into a render target directly; the name is kept across resizes.
  /// Makes the context current; 0 for null.
  unsigned gl_texture_name(const std::shared_ptr<Texture>& texture);

 private:
  struct Impl;
  GlRenderDevice();
  bool _init(SDL_Window* window, bool own_window, bool vsync);

  std::unique_ptr<Impl> _impl;
  SDL_Window* _window = nullptr;
  bool _own_window = false;
  std::string _renderer, _vendor;
};

}  // namespace engine
