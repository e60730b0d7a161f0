#pragma once

#include <string>

#include "engine/render/text_paragraph.hpp"
#include "engine/ui/control.hpp"

namespace engine {

/// Text in the theme's font: alignment, word wrap, ellipsis, a maximum line count, outline and
/// shadow. Theme items (type "Label"): font, font_size, font_color, font_outline_color,
/// font_shadow_color, constants outline_size, shadow_offset_x, shadow_offset_y,
/// shadow_outline_size, line_spacing, style box "normal".
class Label : public Control {
 public:
  /// A label showing `text`.
  explicit Label(std::string text = {}, std::string name = "Label");

  /// Sets the text.
  void set_text(std::string t);
  /// The text.
  const std::string& text() const { return _text; }
  /// Horizontal alignment.
  void set_horizontal_alignment(HAlign a);
  /// Vertical alignment.
  void set_vertical_alignment(VAlign a);
  /// Line breaking.
  void set_autowrap_mode(AutowrapMode m);
  /// Cuts overflowing text with "…".
  void set_ellipsis(bool on);
  /// True when overflowing text is cut with "…".
  bool ellipsis() const { return _ellipsis; }
  /// Line breaking in effect.
  AutowrapMode autowrap_mode() const { return _wrap; }
  /// Largest number of lines shown (≤ 0: all).
  void set_max_lines_visible(int n);
  /// Shows the text in upper case.
  void set_uppercase(bool on);

  /// Number of lines the text takes at the current width.
  int line_count() const;
  /// The paragraph as laid out for the current size.
  const TextParagraph& paragraph() const;

  Vec2 get_minimum_size() const override;
  void draw() override;
  void theme_changed() override;
  std::vector<std::string_view> theme_types() const override { return {"Label"}; }

 protected:
  void size_changed() override;

 private:
  void _sync() const;
  // Theme items looked up once per theme generation.
  struct Style {
    uint64_t generation = 0;
    std::shared_ptr<Font> font;
    int font_size = 0;
    std::shared_ptr<StyleBox> normal;
    int line_spacing = 0;
    int outline_size = 0;
    TextStyle text;
  };
  const Style& _style() const;
  mutable Style _cached;
  std::string _text;
  HAlign _halign = HAlign::Left;
  VAlign _valign = VAlign::Top;
  AutowrapMode _wrap = AutowrapMode::Off;
  bool _ellipsis = false;
  int _max_lines = 0;
  bool _upper = false;
  mutable TextParagraph _para;
};

}  // namespace engine
