/*
 * Keeps one resolve framebuffer whose colour attachment is the final texture, and puts separate
 * multisampled colour and depth buffers in front of it when there is more than one sample. The
 * calls run configure, bind_for_drawing, resolve, then read_back, which reads the resolve
 * framebuffer and so sees multisampled drawing only after resolve. Size and sample count are
 * remembered, so repeating configure with the same values does no GL work.
 */
#include "engine/render3d/render_target_3d.hpp"

#include <algorithm>
#include <cstring>

#include <epoxy/gl.h>

namespace engine {

RenderTarget3D::~RenderTarget3D() {
  release_buffers();
  if (_texture) glDeleteTextures(1, &_texture);
  if (_resolve_fbo) glDeleteFramebuffers(1, &_resolve_fbo);
}

// Zeroing the names lets configure and the destructor both call this without deleting a name
// twice. The texture and the resolve framebuffer are left alone, so the texture's name survives a
// resize.
void RenderTarget3D::release_buffers() {
  if (_msaa_fbo) glDeleteFramebuffers(1, &_msaa_fbo);
  if (_msaa_color) glDeleteRenderbuffers(1, &_msaa_color);
  if (_depth) glDeleteRenderbuffers(1, &_depth);
  _msaa_fbo = _msaa_color = _depth = 0;
}

void RenderTarget3D::set_external_texture(unsigned gl_texture) {
  if (_external == gl_texture) return;
  _external = gl_texture;
  _width = 0;  // forces the attachments to be remade on the next configure
}

void RenderTarget3D::configure(int width, int height, int samples) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Rounds down to 4, 2 or 1: a request for 8 gives 4, 3 gives 2 and 0 gives 1.
  samples = samples >= 4 ? 4 : (samples >= 2 ? 2 : 1);
  if (width == _width && height == _height && samples == _samples && _resolve_fbo) return;
  _width = width;
  _height = height;
  _samples = samples;
  // The attachment work below rebinds the framebuffer, so the caller's binding is saved here and
  // restored at the end.
  GLint prev_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fbo);
  unsigned color = _external;
  if (!color) {
    if (!_texture) glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    color = _texture;
  }
  if (!_resolve_fbo) glGenFramebuffers(1, &_resolve_fbo);
  release_buffers();
  glGenRenderbuffers(1, &_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  if (samples > 1) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glGenRenderbuffers(1, &_msaa_color);
    glBindRenderbuffer(GL_RENDERBUFFER, _msaa_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glGenFramebuffers(1, &_msaa_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _msaa_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaa_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolve_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // Deleting a renderbuffer does not detach it from a framebuffer that is not bound, so a depth
    // buffer left by an earlier single-sample setup is removed here.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolve_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev_fbo));
}

void RenderTarget3D::bind_for_drawing() {
  glBindFramebuffer(GL_FRAMEBUFFER, _samples > 1 ? _msaa_fbo : _resolve_fbo);
  glViewport(0, 0, _width, _height);
}

void RenderTarget3D::resolve() {
  if (_samples <= 1) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaa_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolve_fbo);
  // Source and destination rectangles are equal because a multisampled blit cannot scale. Only
  // colour is copied; depth stays behind in the multisampled buffer.
  glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, _resolve_fbo);
}

Image RenderTarget3D::read_back() {
  // Covers a target not yet configured, and one whose external texture changed since the last
  // configure, which leaves the width at 0.
  if (!_resolve_fbo || _width <= 0 || _height <= 0) return Image();
  Image img(_width, _height);
  GLint prev_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolve_fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(static_cast<size_t>(_width) * _height * 4);
  glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev_fbo));
  size_t row = static_cast<size_t>(_width) * 4;
  for (int y = 0; y < _height; ++y) {
    // GL rows run bottom to top unless the renderer drew the picture flipped.
    const uint8_t* src = raw.data() + static_cast<size_t>(_top_down ? y : _height - 1 - y) * row;
    uint8_t* dst = img.pixels.data() + static_cast<size_t>(y) * row;
    for (int x = 0; x < _width; ++x) {
      const uint8_t* s = src + x * 4;
      uint8_t* d = dst + x * 4;
      uint8_t a = s[3];
      // Zero alpha leaves no colour to recover and would divide by zero below.
      if (a == 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
      } else if (a == 255) {
        std::memcpy(d, s, 4);
      } else {
        // Undoes the premultiplication, adding a / 2 so the division rounds to nearest: 64 at
        // alpha 128 gives (16320 + 64) / 128 = 128. The cap handles a channel larger than its
        // alpha: 200 at alpha 100 gives 510, which would wrap in the 8-bit cast.
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::min(255, (s[c] * 255 + a / 2) / a));
        d[3] = a;
      }
    }
  }
  return img;
}

}  // namespace engine
