#pragma once

#include <memory>

#include "engine/ui/control.hpp"

namespace engine {

/// A control that draws the theme style box "panel".
class Panel : public Control {
 public:
  using Control::Control;
  void draw() override;
  std::vector<std::string_view> theme_types() const override { return {"Panel"}; }
};

/// A rectangle of one colour.
class ColorRect : public Control {
 public:
  /// A rectangle of `c`.
  explicit ColorRect(Color c = Color(1, 1, 1, 1), std::string name = "ColorRect")
      : Control(std::move(name)), _color(c) {}
  /// Sets the colour.
  void set_color(const Color& c) {
    _color = c;
    queue_redraw();
  }
  /// The colour.
  const Color& color() const { return _color; }
  void draw() override { draw_rect(Rect2(Vec2(), size()), _color); }

 private:
  Color _color;
};

/// A picture in a control.
class TextureRect : public Control {
 public:
  /// How the picture fills the rectangle.
  enum class StretchMode {
    Scale,
    Tile,
    Keep,
    KeepCentered,
    KeepAspect,
    KeepAspectCentered,
    KeepAspectCovered
  };
  /// A picture control.
  explicit TextureRect(std::shared_ptr<Texture> t = nullptr, std::string name = "TextureRect");
  /// Sets the picture.
  void set_texture(std::shared_ptr<Texture> t);
  /// The picture.
  const std::shared_ptr<Texture>& texture() const { return _texture; }
  /// How the picture fills the rectangle.
  StretchMode stretch_mode = StretchMode::Scale;
  /// Ignore the picture's size for the minimum size (the picture fits whatever size is given).
  bool expand = false;
  /// Mirror horizontally.
  bool flip_h = false;
  /// Mirror vertically.
  bool flip_v = false;
  Vec2 get_minimum_size() const override;
  void draw() override;
  std::vector<std::string_view> theme_types() const override { return {"TextureRect"}; }

 private:
  std::shared_ptr<Texture> _texture;
};

}  // namespace engine
