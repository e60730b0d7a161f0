#pragma once

#include <memory>
#include <string>

namespace engine {

/// An OpenGL 3.3 core context on a hidden SDL window, for rendering without a display (tests, tools,
/// benchmarks; SDL_VIDEODRIVER=offscreen gives one on Mesa llvmpipe).
class OffscreenGlContext {
 public:
  /// Creates and makes current a context; null on failure (see last_error).
  static std::unique_ptr<OffscreenGlContext> create();
  /// Why the last create failed.
  static std::string last_error();
  ~OffscreenGlContext();
  OffscreenGlContext(const OffscreenGlContext&) = delete;
  OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

  /// Makes this context current on the calling thread.
  void make_current();
  /// The GL_RENDERER text.
  const std::string& renderer() const { return _renderer; }

 private:
  OffscreenGlContext() = default;
  void* _window = nullptr;
  void* _context = nullptr;
  std::string _renderer;
};

}  // namespace engine
