#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/rect2.hpp"
#include "engine/render/font.hpp"

namespace engine {

class DrawList;

/// Horizontal placement of lines.
enum class HAlign { Left, Center, Right, Fill };
/// Vertical placement of a block.
enum class VAlign { Top, Center, Bottom };
/// Line breaking.
enum class AutowrapMode { Off, Word, Arbitrary };

/// How text is painted: fill, outline and shadow.
struct TextStyle {
  Color color{1, 1, 1, 1};          ///< Fill colour.
  int outline_size = 0;             ///< Outline width (px; 0: none).
  Color outline_color{0, 0, 0, 1};  ///< Outline colour.
  Color shadow_color{0, 0, 0, 0};   ///< Shadow colour (alpha 0: no shadow).
  Vec2 shadow_offset{1, 1};         ///< Shadow offset (px).
  int shadow_outline_size = 0;      ///< Grows the shadow like an outline (px).
};

/// A block of UTF-8 text shaped and broken into lines: word wrap, hard line breaks, ellipsis, a
/// maximum line count, alignment and line spacing. Lays out lazily and keeps the result until a
/// setting changes.
class TextParagraph {
 public:
  /// One laid-out line.
  struct Line {
    std::vector<ShapedGlyph> glyphs;  ///< Glyphs with their advances.
    double width = 0;                 ///< Width (px).
    double x = 0;                     ///< Offset from the left edge after alignment (px).
    double baseline = 0;              ///< Baseline from the block's top (px).
    bool ellipsized = false;          ///< The line was cut and ends in "…".
  };

  /// Sets font, size (px) and text.
  void set(std::shared_ptr<Font> font, int size, std::string text);
  /// Sets the text only.
  void set_text(std::string text);
  /// Sets the width lines are broken and aligned to (px; ≤ 0: unlimited).
  void set_width(double w);
  /// Line breaking mode.
  void set_autowrap(AutowrapMode m);
  /// Cuts overflowing text with "…" (single lines, or the last allowed line).
  void set_ellipsis(bool on);
  /// Largest number of lines shown (≤ 0: all).
  void set_max_lines(int n);
  /// Horizontal alignment inside the width.
  void set_align(HAlign a);
  /// Extra space between lines (px; may be negative).
  void set_line_spacing(double px);

  /// The text.
  const std::string& text() const { return _text; }
  /// The font.
  const std::shared_ptr<Font>& font() const { return _font; }
  /// The font size (px).
  int font_size() const { return _size; }
  /// The laid-out lines (visible ones only when max_lines applies).
  const std::vector<Line>& lines() const;
  /// Number of lines the text needs before max_lines applies.
  int total_line_count() const;
  /// Width of the widest visible line and height of the visible lines (px).
  Vec2 size() const;
  /// Height of one line (px).
  double line_height() const;
  /// Width of the text on one line, ignoring the width limit (px).
  double natural_width() const;

  /// Draws the block with its top-left at `pos` (px); outlines and shadows go under the fill.
  void draw(DrawList& list, Vec2 pos, const TextStyle& style) const;

 private:
  void _layout() const;
  void _shape() const;
  std::shared_ptr<Font> _font;
  int _size = 16;
  std::string _text;
  double _width = 0;
  AutowrapMode _wrap = AutowrapMode::Off;
  bool _ellipsis = false;
  int _max_lines = 0;
  HAlign _align = HAlign::Left;
  double _spacing = 0;
  mutable bool _dirty = true;
  mutable bool _shaped_dirty = true;
  mutable std::vector<std::vector<ShapedGlyph>> _shaped;  // one run per hard-broken paragraph
  mutable std::vector<Line> _lines;
  mutable int _total_lines = 0;
  mutable double _natural = 0;
};

}  // namespace engine
