/*
 * Shaders built from code take increasing ids from an atomic counter starting at 1; looking up an
 * unset uniform yields null.
 */
#include "engine/render/canvas_shader.hpp"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_next_shader_id{1};
}  // namespace

CanvasShader::CanvasShader(std::string code) : _code(std::move(code)), _id(g_next_shader_id++) {}

const UniformValue* CanvasMaterial::uniform(const std::string& name) const {
  auto it = _uniforms.find(name);
  return it == _uniforms.end() ? nullptr : &it->second;
}

}  // namespace engine
