#pragma once

#include <cstdint>

#include "engine/io/image.hpp"

namespace engine {

/// GPU storage of one off-screen 3D picture: colour and depth (multisampled when asked), resolved
/// into an RGBA8 texture with premultiplied alpha. Needs the GL context current for every call.
class RenderTarget3D {
 public:
  RenderTarget3D() = default;
  ~RenderTarget3D();
  RenderTarget3D(const RenderTarget3D&) = delete;
  RenderTarget3D& operator=(const RenderTarget3D&) = delete;

  /// Sets size (px) and samples (1, 2 or 4); storage is remade only on a change and the resolved
  /// texture keeps its GL name across changes.
  void configure(int width, int height, int samples);
  /// Width (px).
  int width() const { return _width; }
  /// Height (px).
  int height() const { return _height; }
  /// Samples per pixel of the drawing buffers (1 means no multisampling).
  int samples() const { return _samples; }
  /// GL name of the resolved colour texture, own or external (0 before configure).
  unsigned texture() const { return _external ? _external : _texture; }
  /// Stores rows top to bottom, as the 2D device's textures do (the renderer flips its
  /// projection); off, rows run bottom to top as usual in GL.
  void set_top_down(bool on) { _top_down = on; }
  /// True when rows are stored top to bottom.
  bool top_down() const { return _top_down; }
  /// Draws into a texture owned elsewhere (for example the 2D device's render target) instead of
  /// an own one; 0 goes back to the own texture. The texture's storage must match width × height.
  void set_external_texture(unsigned gl_texture);
  /// Binds the framebuffer to draw into and sets the viewport.
  void bind_for_drawing();
  /// Resolves the multisampled buffer into the texture (nothing without multisampling).
  void resolve();
  /// The resolved picture, rows top to bottom, straight (not premultiplied) alpha.
  Image read_back();

 private:
  void release_buffers();
  int _width = 0, _height = 0, _samples = 0;
  unsigned _texture = 0;        // own resolved texture
  unsigned _external = 0;       // texture owned elsewhere, when set
  bool _top_down = false;
  unsigned _resolve_fbo = 0;
  unsigned _msaa_fbo = 0;
  unsigned _msaa_color = 0;
  unsigned _depth = 0;
};

}  // namespace engine
