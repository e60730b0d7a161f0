/*
 * Draws batched canvas frames with OpenGL 3.3 into render-target textures, by default an internal
 * one that stands for the screen. Impl mirrors engine textures and shaders as GL objects keyed by
 * id: ensure() brings a texture up to date, program_for() picks a program, and sweep() frees what
 * belonged to destroyed textures. render_canvas() uses them in that order, and present() then
 * copies the screen target to the window. Colours stay premultiplied throughout, and row 0 of a
 * target is the top of the picture. The GL work needs this device's context to be current.
 */
#include "engine/render/gl_render_device.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace engine {

namespace {

// Kept outside the device because a failed create function returns null, leaving no object to ask.
std::string g_last_error;

// Maps target pixels to clip space: x 200 on a target 800 wide becomes -0.5. There is no y flip,
// so pixel row 0 lands in framebuffer row 0.
const char* VERTEX_SRC = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen_size;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  vec2 ndc = a_pos / u_screen_size * 2.0 - 1.0;
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// Targets are drawn with row 0 at the top of the picture, so gl_FragCoord is in picture pixels.
const char* FRAGMENT_HEADER = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
uniform sampler2D u_texture;
uniform vec2 u_screen_size;
bool is_textured() { return v_uv.x < 1.5; }
vec4 sample_texture(vec2 uv) { return is_textured() ? texture(u_texture, uv) : vec4(1.0); }
vec2 screen_position() { return gl_FragCoord.xy; }
)";

// A material's code takes this text's place between header and main, so it must define shade()
// with this same signature.
const char* DEFAULT_SHADE = R"(
vec4 shade(vec2 uv, vec4 color) { return sample_texture(uv) * color; }
)";

// Untextured vertices carry their UVs shifted by 2. Subtracting it hands shade() the local value,
// so 2.25 arrives as 0.25.
const char* FRAGMENT_MAIN = R"(
void main() { frag_color = shade(is_textured() ? v_uv : v_uv - 2.0, v_color); }
)";

GLuint compile(GLenum kind, const std::string& src, std::string& err) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    err = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// An id of 0 marks a program that failed to build. A location of -1 means the shader does not use
// that uniform, and GL ignores writes to it.
struct Program {
  GLuint id = 0;
  GLint screen_size = -1;
  GLint texture = -1;
};

// Builds a program from the shared vertex shader and one shade() body. On failure the id stays 0,
// err holds the GL log and no GL objects are left behind.
Program link(const std::string& fragment_body, std::string& err) {
  Program p;
  GLuint vs = compile(GL_VERTEX_SHADER, VERTEX_SRC, err);
  if (!vs) return p;
  GLuint fs = compile(GL_FRAGMENT_SHADER,
                      std::string(FRAGMENT_HEADER) + fragment_body + FRAGMENT_MAIN, err);
  if (!fs) {
    glDeleteShader(vs);
    return p;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // An attached shader is merely flagged for deletion, so it lives on until the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(prog, sizeof log, nullptr, log);
    err = log;
    glDeleteProgram(prog);
    return p;
  }
  p.id = prog;
  p.screen_size = glGetUniformLocation(prog, "u_screen_size");
  p.texture = glGetUniformLocation(prog, "u_texture");
  return p;
}

}  // namespace

struct GlRenderDevice::Impl {
  SDL_GLContext context = nullptr;
  GLuint vao = 0, vbo = 0, ebo = 0;
  Program default_program;
  std::unordered_map<uint64_t, Program> programs;  // by shader id; id 0 = failed marker
  struct GlTexture {
    // A weak reference, so this cache does not keep a texture alive; its expiry tells sweep() to
    // free the GL objects.
    std::weak_ptr<Texture> owner;
    GLuint tex = 0, fbo = 0;
    int w = 0, h = 0;
    uint64_t version = 0;
    bool filter = true;
  };
  std::unordered_map<uint64_t, GlTexture> textures;
  GLuint white = 0;
  std::shared_ptr<Texture> screen;

  // Creates or updates the GL copy of a texture and leaves it bound to GL_TEXTURE_2D. A new entry
  // has size 0 × 0, so its first use goes through the resized path. Resizing a target also changes
  // the bound framebuffer, so callers bind their own afterwards.
  GlTexture& ensure(const std::shared_ptr<Texture>& t) {
    GlTexture& g = textures[t->id()];
    if (g.owner.expired()) g.owner = t;
    bool target = t->is_render_target();
    bool resized = g.w != t->width() || g.h != t->height();
    if (!g.tex) {
      glGenTextures(1, &g.tex);
      resized = true;
    }
    glBindTexture(GL_TEXTURE_2D, g.tex);
    if (g.filter != t->filter || resized) {
      GLint f = t->filter ? GL_LINEAR : GL_NEAREST;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      g.filter = t->filter;
    }
    if (target) {
      if (resized) {
        // A target gets storage without contents, since its pixels come from drawing. A resize
        // therefore discards the old picture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        if (!g.fbo) glGenFramebuffers(1, &g.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
        g.w = t->width();
        g.h = t->height();
      }
      g.version = t->version();
      return g;
    }
    const Image& img = t->image();
    // Returns before the version is recorded, so the upload still happens once the image has
    // pixels.
    if (image_empty(img)) return g;
    if (resized || g.version != t->version()) {
      // New storage needs the whole image; otherwise just the changed area is sent.
      RectI d = resized ? RectI{0, 0, img.width, img.height} : t->dirty();
      // Width and height are clipped before x and y are clamped, because they depend on the
      // original corner. An area at x -2, 10 wide, in a 64 px image gives w = 8 and then x = 0;
      // clamping x first would give 10.
      d.w = std::min(d.x + d.w, img.width) - std::max(d.x, 0);
      d.h = std::min(d.y + d.h, img.height) - std::max(d.y, 0);
      d.x = std::max(d.x, 0);
      d.y = std::max(d.y, 0);
      if (resized) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        g.w = img.width;
        g.h = img.height;
      }
      if (!d.empty()) upload(img, d, t->premultiplied());
      g.version = t->version();
      t->page()->clear_dirty();
    }
    return g;
  }

  // Writes area d of the image into the bound texture, which must already have storage.
  // Premultiplied images go straight from their own memory; others are converted in a temporary
  // buffer.
  void upload(const Image& img, RectI d, bool premultiplied) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (premultiplied) {
      // Makes GL step by full image rows while reading a narrower area. It is global state, so it
      // is reset to 0 for the tightly packed uploads.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, img.width);
      glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.w, d.h, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixel_ptr(img, d.x, d.y));
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      return;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(d.w) * d.h * 4);
    for (int y = 0; y < d.h; ++y) {
      const uint8_t* s = pixel_ptr(img, d.x, d.y + y);
      uint8_t* o = &buf[static_cast<size_t>(y) * d.w * 4];
      for (int x = 0; x < d.w; ++x, s += 4, o += 4) {
        unsigned a = s[3];
        // Adding 127 rounds to nearest: 50 at alpha 100 gives 5127 / 255 = 20, where plain
        // division would give 19.
        o[0] = static_cast<uint8_t>((s[0] * a + 127) / 255);
        o[1] = static_cast<uint8_t>((s[1] * a + 127) / 255);
        o[2] = static_cast<uint8_t>((s[2] * a + 127) / 255);
        o[3] = static_cast<uint8_t>(a);
      }
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.w, d.h, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
  }

  // Returns a reference into the map or to default_program. Both keep their address when programs
  // are added, so render_canvas() can compare addresses to spot a change.
  const Program& program_for(const std::shared_ptr<CanvasMaterial>& m) {
    if (!m || !m->shader()) return default_program;
    auto it = programs.find(m->shader()->id());
    if (it != programs.end()) return it->second.id ? it->second : default_program;
    std::string err;
    Program p = link(m->shader()->code(), err);
    if (!p.id) std::fprintf(stderr, "canvas shader: %s\n", err.c_str());
    // Failures are stored too, so a broken shader is compiled and reported once and its material
    // then draws with the default program.
    const Program& stored = programs.emplace(m->shader()->id(), p).first->second;
    return stored.id ? stored : default_program;
  }

  // Must run with the context current and while no caller still uses a GlTexture reference, as it
  // erases entries.
  void sweep() {
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.owner.expired() && !(screen && it->first == screen->id())) {
        if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
        if (it->second.tex) glDeleteTextures(1, &it->second.tex);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }
};

GlRenderDevice::GlRenderDevice() : _impl(std::make_unique<Impl>()) {}

GlRenderDevice::~GlRenderDevice() {
  // Without a context no GL objects were made, as after a failed _init(). Otherwise it is made
  // current first, since the deletions act on the current context.
  if (_impl->context) {
    SDL_GL_MakeCurrent(_window, _impl->context);
    for (auto& [id, t] : _impl->textures) {
      if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
      if (t.tex) glDeleteTextures(1, &t.tex);
    }
    for (auto& [id, p] : _impl->programs)
      if (p.id) glDeleteProgram(p.id);
    if (_impl->default_program.id) glDeleteProgram(_impl->default_program.id);
    if (_impl->vbo) glDeleteBuffers(1, &_impl->vbo);
    if (_impl->ebo) glDeleteBuffers(1, &_impl->ebo);
    if (_impl->vao) glDeleteVertexArrays(1, &_impl->vao);
    SDL_GL_DeleteContext(_impl->context);
  }
  // The window goes after its context, and only if this device owns it.
  if (_own_window && _window) SDL_DestroyWindow(_window);
}

std::string GlRenderDevice::last_error() {
  return g_last_error;
}

// SDL applies these attributes when it creates a window and its context, so this has to be called
// before SDL_CreateWindow.
void GlRenderDevice::set_window_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

// The window stays the caller's property and must outlive the device.
std::unique_ptr<GlRenderDevice> GlRenderDevice::create_for_window(SDL_Window* window, bool vsync) {
  std::unique_ptr<GlRenderDevice> d(new GlRenderDevice());
  if (!d->_init(window, false, vsync)) return nullptr;
  int w = 0, h = 0;
  // The drawable size is in pixels and can exceed the window size on high-density displays.
  SDL_GL_GetDrawableSize(window, &w, &h);
  d->set_screen_size(w, h);
  return d;
}

std::unique_ptr<GlRenderDevice> GlRenderDevice::create_offscreen(int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_last_error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // Keep the GL driver loaded for the process: unloading Mesa after every device leaves leak
  // reports whose frames can no longer be symbolised (and so not suppressed), and reloading it is
  // slow.
  static bool gl_pinned = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)gl_pinned;
  set_window_attributes();
  // The hidden window just supplies a context. Its 16 × 16 size does not limit drawing, which goes
  // to the screen target.
  SDL_Window* w =
      SDL_CreateWindow("offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) {
    g_last_error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<GlRenderDevice> d(new GlRenderDevice());
  // From here the device owns the window, so a failed _init() below destroys it along with the
  // device.
  d->_window = w;
  d->_own_window = true;
  if (!d->_init(w, true, false)) return nullptr;
  d->set_screen_size(width, height);
  return d;
}

// Creates the context, the default program, the buffers and the screen target. On false the device
// is partly built, and its destructor releases what exists.
bool GlRenderDevice::_init(SDL_Window* window, bool own_window, bool vsync) {
  _window = window;
  _own_window = own_window;
  _impl->context = SDL_GL_CreateContext(window);
  if (!_impl->context) {
    g_last_error = std::string("GL context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window, _impl->context);
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
  _renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  _vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  std::string err;
  _impl->default_program = link(DEFAULT_SHADE, err);
  if (!_impl->default_program.id) {
    g_last_error = "canvas shader: " + err;
    return false;
  }
  glGenVertexArrays(1, &_impl->vao);
  glGenBuffers(1, &_impl->vbo);
  glGenBuffers(1, &_impl->ebo);
  glBindVertexArray(_impl->vao);
  glBindBuffer(GL_ARRAY_BUFFER, _impl->vbo);
  // The vertex array records this binding and the attribute layout, so both must be set while it
  // is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _impl->ebo);
  glEnableVertexAttribArray(0);
  // The layout must match CanvasVertex: position at byte 0, UV at 8 and colour at 16, with a
  // stride of 20.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  // The normalised flag turns colour bytes 0–255 into 0.0–1.0 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CanvasVertex),
                        reinterpret_cast<void*>(16));
  glBindVertexArray(0);
  // A 1×1 white texture stands in when a call has no texture page.
  glGenTextures(1, &_impl->white);
  glBindTexture(GL_TEXTURE_2D, _impl->white);
  uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps, and this texture has a single level, so without
  // this it would be incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // A placeholder size; both create functions set the real one straight after.
  _impl->screen = Texture::render_target(16, 16);
  return true;
}

void GlRenderDevice::make_current() {
  SDL_GL_MakeCurrent(_window, _impl->context);
}

// Brings the texture up to date before answering. When it has a page_ptr(), the name returned is
// that page's, so UVs must refer to the page.
unsigned GlRenderDevice::gl_texture_name(const std::shared_ptr<Texture>& texture) {
  if (!texture) return 0;
  make_current();
  return _impl->ensure(texture->page_ptr() ? texture->page_ptr() : texture).tex;
}

Vec2 GlRenderDevice::screen_size() const {
  return _impl->screen->size();
}

// No GL call is made here: ensure() reallocates the storage when it next sees a different size.
void GlRenderDevice::set_screen_size(int width, int height) {
  _impl->screen->resize_target(width, height);
}

// Draws one frame into the given target, or the screen target when it is null. Without a clear
// colour the earlier contents stay and are drawn over. A frame with no calls still clears and
// counts.
void GlRenderDevice::render_canvas(const CanvasFrame& frame,
                                   const std::shared_ptr<Texture>& target_in,
                                   std::optional<Color> clear) {
  make_current();
  const std::shared_ptr<Texture>& target = target_in ? target_in : _impl->screen;
  // The reference stays valid while ensure() adds more textures below, since unordered_map does
  // not move its elements.
  Impl::GlTexture& rt = _impl->ensure(target);
  int tw = target->width(), th = target->height();
  glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo);
  glViewport(0, 0, tw, th);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // A scissor rectangle would also limit glClear, so it is turned off first.
  glDisable(GL_SCISSOR_TEST);
  if (clear) {
    // Targets hold premultiplied colour, so red at alpha 0.5 clears to (0.5, 0, 0, 0.5).
    double a = clear->a;
    glClearColor(static_cast<float>(clear->r * a), static_cast<float>(clear->g * a),
                 static_cast<float>(clear->b * a), static_cast<float>(a));
    glClear(GL_COLOR_BUFFER_BIT);
  }
  _frames++;
  _last_calls = frame.calls.size();
  if (!frame.calls.empty()) {
    // Upload every page first: texture uploads rebind GL_TEXTURE_2D.
    for (const CanvasDrawCall& c : frame.calls)
      if (c.page) _impl->ensure(c.page);
    // ensure() may have bound another framebuffer while allocating a page that is itself a target.
    glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo);
    glBindVertexArray(_impl->vao);
    glBindBuffer(GL_ARRAY_BUFFER, _impl->vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(CanvasVertex)),
                 frame.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _impl->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.indices.size() * sizeof(uint32_t)),
                 frame.indices.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    const Program* bound = nullptr;
    for (const CanvasDrawCall& c : frame.calls) {
      if (c.index_count == 0) continue;
      const Program& p = _impl->program_for(c.material);
      if (&p != bound) {
        glUseProgram(p.id);
        glUniform2f(p.screen_size, static_cast<float>(tw), static_cast<float>(th));
        glUniform1i(p.texture, 0);
        bound = &p;
      }
      // A material whose shader failed draws with the default program, which has none of its
      // uniforms.
      if (c.material && p.id != _impl->default_program.id) {
        for (const auto& [name, value] : c.material->uniforms()) {
          GLint loc = glGetUniformLocation(p.id, name.c_str());
          if (loc < 0) continue;
          if (auto* f = std::get_if<float>(&value))
            glUniform1f(loc, *f);
          else if (auto* v = std::get_if<Vec2>(&value))
            glUniform2f(loc, static_cast<float>(v->x), static_cast<float>(v->y));
          else if (auto* col = std::get_if<Color>(&value))
            glUniform4f(loc, static_cast<float>(col->r), static_cast<float>(col->g),
                        static_cast<float>(col->b), static_cast<float>(col->a));
          else if (auto* i = std::get_if<int>(&value))
            glUniform1i(loc, *i);
        }
        bound = nullptr;  // uniforms differ per material; rebind next time
      }
      // This lookup relies on the upload loop above having created the entry for each page.
      glBindTexture(GL_TEXTURE_2D, c.page ? _impl->textures[c.page->id()].tex : _impl->white);
      // Reverse subtract computes destination minus source. It applies to alpha as well, where the
      // factors below reduce it to the destination's own value.
      glBlendEquation(c.blend == BlendMode::Subtract ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD);
      switch (c.blend) {
        case BlendMode::Mix:
        case BlendMode::PremultipliedAlpha:
          // Colours arrive premultiplied, so the source is added as it is and both modes share one
          // formula: 0.5 at alpha 0.5 over 1.0 gives 0.5 + 0.5 = 1.0.
          glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          break;
        case BlendMode::Add:
        case BlendMode::Subtract:
          // Colour is added or subtracted in full, and the target's alpha is kept.
          glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
          break;
        case BlendMode::Multiply:
          // Computes source × destination + destination × (1 - alpha), so transparent parts change
          // nothing. A destination of 0.8 under a premultiplied 0.25 at alpha 0.5 gives 0.2 + 0.4
          // = 0.6.
          glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
          break;
      }
      if (c.clip) {
        glEnable(GL_SCISSOR_TEST);
        // GL counts scissor rows from framebuffer row 0, which is the picture's top here, so no
        // flip is needed.
        glScissor(c.clip_rect.x, c.clip_rect.y, c.clip_rect.w, c.clip_rect.h);
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      // With an element buffer bound, the last argument is a byte offset: first index 6 becomes
      // 24.
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(c.index_count), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(c.first_index) * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
  }
  // Runs last, when neither the target's reference nor the page lookups are needed any more.
  _impl->sweep();
}

// Returns the target as a straight-alpha image with its top row first. glReadPixels waits for
// pending drawing, so this stalls the pipeline.
Image GlRenderDevice::read_pixels(const std::shared_ptr<Texture>& target_in) {
  make_current();
  const std::shared_ptr<Texture>& target = target_in ? target_in : _impl->screen;
  Impl::GlTexture& rt = _impl->ensure(target);
  Image img(target->width(), target->height());
  glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  // Targets hold premultiplied colour; pictures are straight alpha.
  for (size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
    unsigned a = img.pixels[i + 3];
    // At alpha 0 there is no colour to recover and dividing would fail; at 255 both forms are
    // equal.
    if (a == 0 || a == 255) continue;
    // Divides by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // matters where colour exceeds alpha, as after additive blending, which raises colour but not
    // alpha.
    for (int k = 0; k < 3; ++k)
      img.pixels[i + k] =
          static_cast<uint8_t>(std::min(255u, (img.pixels[i + k] * 255u + a / 2) / a));
  }
  return img;
}

void GlRenderDevice::present() {
  // An owned window is the hidden offscreen one, so there is nothing to show.
  if (_own_window) return;
  make_current();
  Impl::GlTexture& rt = _impl->ensure(_impl->screen);
  int w = 0, h = 0;
  // The window may differ in size from the screen target; the blit then scales the picture to fit.
  SDL_GL_GetDrawableSize(_window, &w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, rt.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The screen target's row 0 is the top of the picture; the window's is the bottom.
  glBlitFramebuffer(0, 0, rt.w, rt.h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(_window);
}

}  // namespace engine
