#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/style_box.hpp"
#include "engine/render/texture.hpp"

namespace engine {

/// Named looks of controls, by theme type ("Button", "Label", or a variation such as
/// "PrimaryButton" registered with its base type): style boxes, colours, constants, fonts, font
/// sizes and icons. Controls look items up through themselves, their ancestors, the viewport's root
/// theme and finally the engine's default theme.
class Theme {
 public:
  /// The engine's fallback theme (plain grey looks; its default font is set by the application).
  static const std::shared_ptr<Theme>& default_theme();
  /// A counter bumped by every change to any theme or theme override; controls that cache looked-up
  /// items compare it to know their cache is still good.
  static uint64_t generation();
  /// Bumps generation() (theme setters and control overrides call it).
  static void bump_generation();

  /// Font for controls whose types name none.
  std::shared_ptr<Font> default_font;
  /// Font size for controls whose types name none (px; ≤ 0: unset).
  int default_font_size = 0;

  /// Sets a colour of a type.
  void set_color(std::string_view name, std::string_view type, const Color& c);
  /// Sets an integer constant (separations, margins, outline sizes; px).
  void set_constant(std::string_view name, std::string_view type, int v);
  /// Sets a font.
  void set_font(std::string_view name, std::string_view type, std::shared_ptr<Font> f);
  /// Sets a font size (px).
  void set_font_size(std::string_view name, std::string_view type, int px);
  /// Sets a style box (shared; copy it before changing it for one control).
  void set_stylebox(std::string_view name, std::string_view type, std::shared_ptr<StyleBox> sb);
  /// Sets an icon texture.
  void set_icon(std::string_view name, std::string_view type, std::shared_ptr<Texture> t);
  /// Registers `variation` as a look based on `base_type` (lookups fall back to the base).
  void set_type_variation(std::string_view variation, std::string_view base_type);
  /// The base type of a variation ("" when none).
  std::string type_variation_base(std::string_view variation) const;

  /// A colour, if this theme has it for `type`.
  const Color* color(std::string_view name, std::string_view type) const;
  /// A constant, if this theme has it.
  const int* constant(std::string_view name, std::string_view type) const;
  /// A font, or null.
  std::shared_ptr<Font> font(std::string_view name, std::string_view type) const;
  /// A font size, if set.
  const int* font_size(std::string_view name, std::string_view type) const;
  /// A style box, or null.
  std::shared_ptr<StyleBox> stylebox(std::string_view name, std::string_view type) const;
  /// An icon, or null.
  std::shared_ptr<Texture> icon(std::string_view name, std::string_view type) const;
  /// True when a style box entry exists (even a null one).
  bool has_stylebox(std::string_view name, std::string_view type) const;

 private:
  /// Hashes strings and string views alike, so lookups need no temporary string.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class V>
  using Map = std::unordered_map<std::string, V, KeyHash, std::equal_to<>>;

  static std::string key(std::string_view name, std::string_view type);
  /// "type/name" in a per-thread buffer (valid until the next call on the thread).
  static std::string_view lookup_key(std::string_view name, std::string_view type);
  Map<Color> _colors;
  Map<int> _constants;
  Map<std::shared_ptr<Font>> _fonts;
  Map<int> _font_sizes;
  Map<std::shared_ptr<StyleBox>> _styles;
  Map<std::shared_ptr<Texture>> _icons;
  Map<std::string> _variations;
};

}  // namespace engine
