#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class DrawList;
class FontFile;

/// Owns FreeType and the shared glyph atlas that every font rasterises into, so text of any font
/// and size batches into few draw calls. One per process is enough (see shared()).
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// The process-wide library (created on first use).
  static std::shared_ptr<FontLibrary> shared();
  /// The FreeType handle (an FT_Library).
  void* ft() const { return _ft; }
  /// The glyph atlas (premultiplied white glyphs on 1024 px pages).
  TextureAtlas& atlas() { return _atlas; }

 private:
  void* _ft = nullptr;
  TextureAtlas _atlas{1024, 1};
};

/// One shaped glyph of a run: which font and glyph, where the pen goes (px) and its source byte.
struct ShapedGlyph {
  const class Font* font = nullptr;  ///< Font that draws it (the asked one or a fallback).
  uint32_t index = 0;                ///< Glyph index in that font.
  float advance = 0;                 ///< Horizontal advance (px).
  float x_offset = 0;                ///< Offset from the pen (px).
  float y_offset = 0;                ///< Upward offset from the baseline (px).
  uint32_t cluster = 0;              ///< Byte offset of its text in the shaped string.
  bool is_space = false;             ///< The glyph stands for a space (a break opportunity).
};

/// A rasterised glyph: its place in the atlas and its bearing (px).
struct GlyphImage {
  std::shared_ptr<Texture> page;  ///< Atlas page (null for an empty glyph such as a space).
  RectI region;                   ///< Area on the page (px).
  int left = 0;                   ///< Horizontal bearing from the pen (px).
  int top = 0;                    ///< Distance from the baseline up to the bitmap's top (px).
};

/// A font at any pixel size: a font file, an artificial embolden strength and fallback fonts for
/// characters it lacks. Shapes UTF-8 text with HarfBuzz (kerning, ligatures) and caches rasterised
/// glyphs per size, outline width and strength.
class Font {
 public:
  /// Loads a TTF/OTF file; null when it cannot be read.
  static std::shared_ptr<Font> load(const std::string& path,
                                    std::shared_ptr<FontLibrary> lib = FontLibrary::shared());
  /// A font from file bytes; null when they are no font.
  static std::shared_ptr<Font> from_memory(
      std::string bytes, std::shared_ptr<FontLibrary> lib = FontLibrary::shared());
  ~Font();

  /// A variation of this font (same file) with an artificial embolden strength (0: none; 1 ≈ 1/24
  /// of the size).
  std::shared_ptr<Font> with_embolden(double strength) const;
  /// Embolden strength of this variation.
  double embolden() const { return _embolden; }
  /// Adds a font consulted for characters this one has no glyph for.
  void add_fallback(std::shared_ptr<Font> f) { _fallbacks.push_back(std::move(f)); }

  /// Distance from the baseline to the top of a line at `size` px.
  double ascent(int size) const;
  /// Distance from the baseline to the bottom of a line at `size` px.
  double descent(int size) const;
  /// Line height (ascent + descent) at `size` px.
  double height(int size) const { return ascent(size) + descent(size); }
  /// Width and line height of one line of text at `size` px.
  Vec2 string_size(std::string_view text, int size) const;
  /// `text` as it fits on one line `max_width` px wide at `size` px: unchanged when it fits,
  /// otherwise its longest head (whole code points, trailing spaces dropped) followed by "…";
  /// "" when not even "…" fits.
  std::string shortened(std::string_view text, int size, double max_width) const;
  /// Shapes one line of UTF-8 text at `size` px (no line breaking).
  std::vector<ShapedGlyph> shape(std::string_view text, int size) const;
  /// The rasterised glyph `index` at `size` px, optionally stroked `outline` px wide.
  const GlyphImage& glyph(uint32_t index, int size, int outline = 0) const;
  /// True when the font's file maps code point `cp` to a glyph.
  bool has_char(char32_t cp) const;

  /// Draws one line with its baseline starting at `pos` (px); an outline and a shadow are drawn
  /// under it.
  void draw_string(DrawList& list, Vec2 pos, std::string_view text, int size, const Color& color,
                   int outline_size = 0, const Color& outline_color = Color(0, 0, 0, 1)) const;
  /// Draws shaped glyphs with the baseline starting at `pos`; outline_size > 0 draws only the
  /// outline.
  void draw_glyphs(DrawList& list, Vec2 pos, const std::vector<ShapedGlyph>& glyphs, int size,
                   const Color& color, int outline_size = 0) const;

 private:
  Font() = default;
  std::shared_ptr<FontFile> _file;
  std::shared_ptr<FontLibrary> _lib;
  double _embolden = 0;
  std::vector<std::shared_ptr<Font>> _fallbacks;
  mutable std::unordered_map<uint64_t, GlyphImage> _glyphs;
};

}  // namespace engine
