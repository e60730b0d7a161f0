#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/math/vec2.hpp"
#include "engine/math/vec3.hpp"

namespace hero_test {

/// One decoded part of a baked file.
struct DecodedPart {
  std::string name;                          ///< Part name.
  std::vector<engine::Vec3> positions;       ///< Vertex positions.
  std::vector<engine::Vec3> normals;         ///< Normals.
  std::vector<std::array<float, 4>> colors;  ///< r, g, b, fur weight.
  std::vector<float> cream;                  ///< Cream weights (empty without "m").
  std::vector<engine::Vec2> uvs;             ///< Texture coordinates (empty without "u").
  std::vector<int32_t> indices;              ///< Triangle indices.
};

/// A decoded baked file.
struct DecodedFile {
  engine::Json doc;                ///< The whole JSON document.
  std::vector<DecodedPart> parts;  ///< Parts in file order.
  /// The part of that name, or null.
  const DecodedPart* find(const std::string& name) const;
};

/// Decodes a "pelmora-mesh-1" file strictly; nothing with `error` set on any fault.
std::optional<DecodedFile> decode_baked(const std::string& text, std::string* error);

/// Rest placement of a part in the model frame (bones at rest, head scaled as a hero's).
engine::Transform3D rest_transform(const DecodedFile& f, const std::string& part, bool cat_ears);

}  // namespace hero_test
