#pragma once

#include <array>
#include <memory>

#include "engine/math/color.hpp"
#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class DrawList;

/// Sides of a rectangle, in the order left, top, right, bottom.
enum class Side { Left = 0, Top = 1, Right = 2, Bottom = 3 };
/// Corners of a rectangle, clockwise from the top-left.
enum class Corner { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

/// How a frame is painted behind a control, with the margins its content keeps.
class StyleBox {
 public:
  virtual ~StyleBox() = default;
  /// Paints the frame into `r` (local px).
  virtual void draw(DrawList& list, const Rect2& r) const = 0;
  /// A deep copy.
  virtual std::shared_ptr<StyleBox> clone() const = 0;
  /// Content margin of a side (px): the set one, or the style's own default when unset (< 0).
  double content_margin(Side s) const;
  /// Sets one content margin (px; negative means "use the style's default").
  void set_content_margin(Side s, double v) { _content[static_cast<int>(s)] = v; }
  /// Sets all four content margins (px).
  void set_content_margins(double l, double t, double r, double b) { _content = {l, t, r, b}; }
  /// Left + right, top + bottom content margins (px).
  Vec2 minimum_size() const;
  /// The rectangle left for content inside `r`.
  Rect2 content_rect(const Rect2& r) const;

 protected:
  /// The margin used when none is set (px).
  virtual double default_margin(Side) const { return 0; }
  std::array<double, 4> _content{-1, -1, -1, -1};
};

/// A style box that draws nothing (only margins).
class StyleBoxEmpty : public StyleBox {
 public:
  void draw(DrawList&, const Rect2&) const override {}
  std::shared_ptr<StyleBox> clone() const override {
    return std::make_shared<StyleBoxEmpty>(*this);
  }
};

/// A drawn frame: rounded corners, borders per side, drop shadow, anti-aliased edges.
class StyleBoxFlat : public StyleBox {
 public:
  Color bg_color{0.6, 0.6, 0.6, 1};      ///< Fill colour.
  bool draw_center = true;               ///< Paint the fill (false: border only).
  Color border_color{0.8, 0.8, 0.8, 1};  ///< Border colour.
  std::array<double, 4> border_width{0, 0, 0,
                                     0};  ///< Border widths, left, top, right, bottom (px).
  bool border_blend = false;              ///< Fade the border into the fill.
  std::array<double, 4> corner_radius{
      0, 0, 0, 0};        ///< Radii top-left, top-right, bottom-right, bottom-left (px).
  int corner_detail = 8;  ///< Segments per rounded corner.
  std::array<double, 4> expand_margin{0, 0, 0, 0};  ///< Growth beyond the rectangle, per side (px).
  Color shadow_color{0, 0, 0, 0.6};                 ///< Shadow colour.
  double shadow_size = 0;                           ///< Shadow fade distance (px; 0: no shadow).
  Vec2 shadow_offset;                               ///< Shadow offset (px).
  bool anti_aliased = true;                         ///< 1 px soft edges.
  double anti_aliasing_size = 1.0;                  ///< Width of the soft edge (px).
  Vec2 skew;  ///< Horizontal/vertical slant of the box (fraction of size).

  /// Same radius on every corner (px).
  void set_corner_radius_all(double r) { corner_radius = {r, r, r, r}; }
  /// Same border width on every side (px).
  void set_border_width_all(double w) { border_width = {w, w, w, w}; }
  /// Same expand margin on every side (px).
  void set_expand_margin_all(double m) { expand_margin = {m, m, m, m}; }
  void draw(DrawList& list, const Rect2& r) const override;
  std::shared_ptr<StyleBox> clone() const override { return std::make_shared<StyleBoxFlat>(*this); }

 protected:
  double default_margin(Side s) const override { return border_width[static_cast<int>(s)]; }
};

/// How a nine-slice edge or centre fills its span.
enum class AxisStretch {
  Stretch,  ///< Scaled to the span.
  Tile,     ///< Repeated at its size, the last tile cut.
  TileFit,  ///< Whole tiles repeated and slightly scaled to fill the span.
};

/// A nine-slice frame cut from a texture: margins stay unscaled, edges and centre stretch or tile.
class StyleBoxTexture : public StyleBox {
 public:
  std::shared_ptr<Texture> texture;  ///< Picture to slice.
  std::array<double, 4> texture_margin{0, 0, 0,
                                       0};  ///< Unscaled border of the picture, per side (px).
  std::array<double, 4> expand_margin{0, 0, 0, 0};  ///< Growth beyond the rectangle, per side (px).
  Rect2 region;  ///< Source area of the texture (px; zero size: whole).
  AxisStretch axis_stretch_horizontal =
      AxisStretch::Stretch;  ///< Horizontal fill of edges and centre.
  AxisStretch axis_stretch_vertical = AxisStretch::Stretch;  ///< Vertical fill of edges and centre.
  bool draw_center = true;                                   ///< Paint the centre slice.
  Color modulate{1, 1, 1, 1};                                ///< Tint multiplied into the picture.

  /// Sets the four texture margins (px).
  void set_texture_margins(double l, double t, double r, double b) {
    texture_margin = {l, t, r, b};
  }
  void draw(DrawList& list, const Rect2& r) const override;
  std::shared_ptr<StyleBox> clone() const override {
    return std::make_shared<StyleBoxTexture>(*this);
  }

 protected:
  double default_margin(Side s) const override { return texture_margin[static_cast<int>(s)]; }

 private:
  // Vertex colours cannot exceed 1, so a brightening tint is baked into a copy of the picture.
  std::shared_ptr<Texture> _tinted_texture() const;
  mutable std::shared_ptr<Texture> _tinted;
  mutable uint64_t _tinted_source = 0, _tinted_version = 0;
  mutable Color _tinted_by;
};

}  // namespace engine
