#pragma once

#include <memory>
#include <string>

#include "engine/math/vec2.hpp"
#include "engine/scene3d/node_3d.hpp"

namespace engine {

class Font;
class ArrayMesh;
class Material;

/// One line of text in 3D: a flat, unshaded, two-sided picture of the text centred on the node,
/// `pixel_size` units per font pixel, optionally turned to face the camera.
class Label3D : public Node3D {
 public:
  /// A label named "Label3D".
  Label3D() : Node3D("Label3D") {}
  /// A named label.
  explicit Label3D(std::string name) : Node3D(std::move(name)) {}

  std::string text;              ///< UTF-8 text (one line).
  std::shared_ptr<Font> font;    ///< Font (nothing is drawn without one).
  int font_size = 32;            ///< Font size (px).
  double pixel_size = 0.005;     ///< Units per font pixel.
  Color modulate{1, 1, 1, 1};    ///< Text colour (sRGB) and alpha.
  bool billboard = false;        ///< Faces the camera.

  /// Width and line height of the text at font_size (font px); zero without a font.
  Vec2 text_size() const;
  void add_draw_items(const Transform3D& global, std::vector<DrawItem>& out) const override;

 private:
  void rebuild() const;
  mutable std::string _signature;
  mutable std::shared_ptr<ArrayMesh> _mesh;
  mutable std::shared_ptr<Material> _material;
};

}  // namespace engine
