/*
 * Opens a hidden 16 by 16 SDL window with a GL 3.3 core context and ties both to one object's
 * lifetime. Creation goes through video subsystem, window and context; a step that fails undoes
 * the earlier ones and leaves its reason in a string shared by the whole process.
 */
#include "engine/render3d/gl_context.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine {

namespace {
std::string g_last_error;
}

std::unique_ptr<OffscreenGlContext> OffscreenGlContext::create() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_last_error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // SDL uses these attributes while creating the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("offscreen3d", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    g_last_error = std::string("SDL window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    g_last_error = std::string("GL context: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<OffscreenGlContext> ctx(new OffscreenGlContext());
  ctx->_window = window;
  ctx->_context = context;
  ctx->make_current();
  // glGetString needs a current context and may return null, which a std::string cannot be built
  // from.
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ctx->_renderer = r ? r : "";
  return ctx;
}

std::string OffscreenGlContext::last_error() { return g_last_error; }

OffscreenGlContext::~OffscreenGlContext() {
  // Released in reverse order of creation, since the context was made for the window and the
  // window needs video.
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenGlContext::make_current() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), static_cast<SDL_GLContext>(_context));
}

}  // namespace engine
