#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"

namespace engine {

/// A custom fragment stage for canvas items, in GLSL 3.30. The code defines
/// `vec4 shade(vec2 uv, vec4 color)` returning a premultiplied colour, and may declare its own
/// uniforms. Available to it: `sample_texture(uv)` (white for untextured geometry), `u_texture`,
/// `is_textured()`, `screen_position()` (px, top-left origin) and `u_screen_size` (px).
class CanvasShader {
 public:
  /// A shader from its fragment code.
  explicit CanvasShader(std::string code);
  /// The user code.
  const std::string& code() const { return _code; }
  /// Unique id (devices cache the compiled program under it).
  uint64_t id() const { return _id; }

 private:
  std::string _code;
  uint64_t _id;
};

/// A uniform value: float, vec2, vec4 (a colour, passed straight) or int.
using UniformValue = std::variant<float, Vec2, Color, int>;

/// A canvas shader with the values of its uniforms, set on a canvas item.
class CanvasMaterial {
 public:
  /// A material of `shader`.
  explicit CanvasMaterial(std::shared_ptr<CanvasShader> shader) : _shader(std::move(shader)) {}
  /// The shader.
  const std::shared_ptr<CanvasShader>& shader() const { return _shader; }
  /// Sets a uniform by name.
  void set_uniform(const std::string& name, UniformValue v) { _uniforms[name] = v; }
  /// A uniform's value, or null when unset.
  const UniformValue* uniform(const std::string& name) const;
  /// All uniforms by name.
  const std::map<std::string, UniformValue>& uniforms() const { return _uniforms; }

 private:
  std::shared_ptr<CanvasShader> _shader;
  std::map<std::string, UniformValue> _uniforms;
};

}  // namespace engine
