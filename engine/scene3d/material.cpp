/*
 * Turns a material's settings into a text key for comparison and supplies one shared default
 * material.
 */
#include "engine/scene3d/material.hpp"

#include <cstdint>
#include <cstdio>

namespace engine {

std::string Material::key() const {
  char buf[768];
  // A new field needs a place in both the format and the arguments, in the same order, or
  // materials differing only in it would share a key. The texture counts by address, so separate
  // images with equal pixels give different keys.
  std::snprintf(
      buf, sizeof buf,
      "a%.9g,%.9g,%.9g,%.9g|t%llx|vc%d|r%.9g|m%.9g|s%.9g|rim%d,%.9g,%.9g|e%d,%.9g,%.9g,%.9g,%.9g|u%d|tr%d,%.9g|"
      "dw%d|c%d|f%d,%d|uv%.9g,%.9g,%.9g,%.9g,%.9g,%.9g|tp%d,%.9g",
      albedo.r, albedo.g, albedo.b, albedo.a,
      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(albedo_texture.get())),
      vertex_color_use_as_albedo, roughness, metallic, specular, rim_enabled, rim, rim_tint, emission_enabled,
      emission.r, emission.g, emission.b, emission_energy, unshaded, static_cast<int>(transparency),
      alpha_scissor_threshold, depth_write, static_cast<int>(cull), static_cast<int>(filter), texture_repeat,
      uv1_scale.x, uv1_scale.y, uv1_scale.z, uv1_offset.x, uv1_offset.y, uv1_offset.z, uv1_triplanar,
      uv1_triplanar_sharpness);
  return buf;
}

const std::shared_ptr<Material>& default_material() {
  // Built on the first call; callers share this one object, so a change made through it reaches
  // them all.
  static const std::shared_ptr<Material> m = std::make_shared<Material>();
  return m;
}

}  // namespace engine
