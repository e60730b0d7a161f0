/*
 * Turns UTF-8 text into textured quads in a DrawList. shape() runs HarfBuzz to get glyph indices
 * and advances, glyph() rasterises each index with FreeType into the library's shared atlas and
 * caches the result, and draw_glyphs() joins the two into quads. Variations made by
 * with_embolden() share one FontFile, and with it one FreeType face whose pixel size is mutable
 * state, so the size is set before each glyph load. Layout is measured in local units, while
 * bitmaps are made at the list's raster scale.
 */
#include "engine/render/font.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include <hb.h>

#include "engine/math/string_hash.hpp"
#include "engine/render/draw_list.hpp"

namespace engine {

// When FreeType fails to start, the handle stays null; from_memory() tests for that and returns no
// font.
FontLibrary::FontLibrary() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) == 0) _ft = lib;
}

FontLibrary::~FontLibrary() {
  if (_ft) FT_Done_FreeType(static_cast<FT_Library>(_ft));
}

std::shared_ptr<FontLibrary> FontLibrary::shared() {
  static std::shared_ptr<FontLibrary> lib = std::make_shared<FontLibrary>();
  return lib;
}

/// A loaded font file shared by its variations: the bytes, the FreeType face and HarfBuzz fonts per
/// size.
class FontFile {
 public:
  // The FreeType face and the HarfBuzz blob both point into this buffer without copying it, so it
  // must not change or move while they exist.
  std::string bytes;
  // Keeps FreeType initialised until the destructor has released the face; members are destroyed
  // after the destructor's body has run.
  std::shared_ptr<FontLibrary> lib;
  FT_Face face = nullptr;
  hb_blob_t* blob = nullptr;
  hb_face_t* hb_face = nullptr;
  std::map<int, hb_font_t*> hb_fonts;
  int current_size = -1;

  ~FontFile() {
    for (auto& [s, f] : hb_fonts) hb_font_destroy(f);
    if (hb_face) hb_face_destroy(hb_face);
    if (blob) hb_blob_destroy(blob);
    if (face) FT_Done_Face(face);
  }
  // Returns the HarfBuzz font for a size, created on first use. The scale of size × 64 makes
  // HarfBuzz answer in 1/64 px, which is why its results are divided by 64 elsewhere.
  hb_font_t* font_at(int size) {
    auto it = hb_fonts.find(size);
    if (it != hb_fonts.end()) return it->second;
    hb_font_t* f = hb_font_create(hb_face);
    hb_font_set_scale(f, size * 64, size * 64);
    hb_fonts[size] = f;
    return f;
  }
  // The face is shared by all variations of the file, so the size last set may come from another
  // Font. Remembering it here skips the FreeType call when nothing changed.
  void set_size(int size) {
    if (current_size == size) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    current_size = size;
  }
};

std::shared_ptr<Font> Font::load(const std::string& path, std::shared_ptr<FontLibrary> lib) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return from_memory(std::move(bytes), std::move(lib));
}

std::shared_ptr<Font> Font::from_memory(std::string bytes, std::shared_ptr<FontLibrary> lib) {
  if (!lib || !lib->ft() || bytes.empty()) return nullptr;
  auto file = std::make_shared<FontFile>();
  // The bytes move to their final place before the face and the blob are created, since both keep
  // pointers to them.
  file->bytes = std::move(bytes);
  file->lib = lib;
  if (FT_New_Memory_Face(static_cast<FT_Library>(lib->ft()),
                         reinterpret_cast<const FT_Byte*>(file->bytes.data()),
                         static_cast<FT_Long>(file->bytes.size()), 0, &file->face) != 0) {
    file->face = nullptr;
    return nullptr;
  }
  file->blob = hb_blob_create(file->bytes.data(), static_cast<unsigned>(file->bytes.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  file->hb_face = hb_face_create(file->blob, 0);
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<Font> f(new Font());
  f->_file = std::move(file);
  f->_lib = std::move(lib);
  return f;
}

Font::~Font() = default;

// The glyph cache is not copied: its key holds no strength, and the same index rasterises
// differently here. The fallback list is copied as it stands, so a fallback added later to one
// font does not reach the other.
std::shared_ptr<Font> Font::with_embolden(double strength) const {
  std::shared_ptr<Font> f(new Font());
  f->_file = _file;
  f->_lib = _lib;
  f->_embolden = strength;
  f->_fallbacks = _fallbacks;
  return f;
}

double Font::ascent(int size) const {
  hb_font_extents_t e{};
  hb_font_get_h_extents(_file->font_at(size), &e);
  return e.ascender / 64.0;
}

// HarfBuzz gives the descender as negative below the baseline. The sign is flipped so that
// height() can add the two: -256 becomes 4 px.
double Font::descent(int size) const {
  hb_font_extents_t e{};
  hb_font_get_h_extents(_file->font_at(size), &e);
  return -e.descender / 64.0;
}

// Index 0 is the font's missing-glyph entry. Fallbacks are not consulted.
bool Font::has_char(char32_t cp) const {
  return FT_Get_Char_Index(_file->face, cp) != 0;
}

std::vector<ShapedGlyph> Font::shape(std::string_view text, int size) const {
  std::vector<ShapedGlyph> out;
  if (text.empty() || size <= 0) return out;
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buf);
  hb_shape(_file->font_at(size), buf, nullptr, 0);
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  // Emboldening widens the outline, so the pen must move further too: strength 1 at size 24 adds 1
  // px. Glyphs with no advance, such as combining marks, get nothing added and stay on their base.
  float extra = static_cast<float>(_embolden * size / 24.0);
  out.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    ShapedGlyph g;
    g.font = this;
    g.index = info[i].codepoint;
    g.advance = pos[i].x_advance / 64.0f + (pos[i].x_advance > 0 ? extra : 0.0f);
    g.x_offset = pos[i].x_offset / 64.0f;
    g.y_offset = pos[i].y_offset / 64.0f;
    g.cluster = info[i].cluster;
    char c = g.cluster < text.size() ? text[g.cluster] : 0;
    g.is_space = c == ' ' || c == '\t';
    out.push_back(g);
  }
  hb_buffer_destroy(buf);
  if (_fallbacks.empty()) return out;
  // Characters this font lacks are shaped again with the first fallback that has them.
  std::vector<ShapedGlyph> merged;
  merged.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].index != 0) {
      merged.push_back(out[i]);
      continue;
    }
    // The missing text runs to the next larger cluster. All glyphs are searched because clusters
    // decrease in right-to-left runs. With a three-byte character at byte 1 of a five-byte text,
    // start is 1 and end is 4.
    uint32_t start = out[i].cluster, end = static_cast<uint32_t>(text.size());
    for (const ShapedGlyph& g : out)
      if (g.cluster > start) end = std::min(end, g.cluster);
    std::string_view part = text.substr(start, end - start);
    std::u32string cps = utf8_to_u32(part);
    const Font* fb = nullptr;
    for (const auto& f : _fallbacks)
      if (!cps.empty() && f->has_char(cps[0])) {
        fb = f.get();
        break;
      }
    if (!fb) {
      merged.push_back(out[i]);
      continue;
    }
    // The fallback shapes the part with its own fallbacks in turn. Its clusters count from the
    // part's start, so they are shifted back to offsets in the whole text.
    for (ShapedGlyph g : fb->shape(part, size)) {
      g.cluster += start;
      merged.push_back(g);
    }
    while (i + 1 < out.size() && out[i + 1].cluster == start) ++i;
  }
  return merged;
}

Vec2 Font::string_size(std::string_view text, int size) const {
  double w = 0;
  for (const ShapedGlyph& g : shape(text, size)) w += g.advance;
  return Vec2(w, height(size));
}

std::string Font::shortened(std::string_view text, int size, double max_width) const {
  if (string_size(text, size).x <= max_width) return std::string(text);
  static constexpr std::string_view ELLIPSIS = "\u2026";
  const std::u32string cps = utf8_to_u32(text);
  auto head = [&cps](size_t n) {
    size_t end = n;
    while (end > 0 && cps[end - 1] == U' ') --end;
    return u32_to_utf8(std::u32string_view(cps).substr(0, end));
  };
  // The longest head that fits with the ellipsis after it; widths grow with the head.
  size_t lo = 0, hi = cps.size();
  while (lo < hi) {
    // Rounding up keeps the search moving: with lo 3 and hi 4, rounding down would test 3 again
    // and leave lo unchanged forever.
    const size_t mid = (lo + hi + 1) / 2;
    if (string_size(head(mid) + std::string(ELLIPSIS), size).x <= max_width)
      lo = mid;
    else
      hi = mid - 1;
  }
  const std::string out = head(lo) + std::string(ELLIPSIS);
  // A head of length 0 is not measured by the search, so the ellipsis alone may still be too wide.
  return string_size(out, size).x <= max_width ? out : "";
}

// Looks up or rasterises one glyph. The key packs index, size and outline into bits 0–31, 32–47
// and 48–63. The returned reference survives later insertions, because unordered_map does not move
// its elements.
const GlyphImage& Font::glyph(uint32_t index, int size, int outline) const {
  uint64_t key = static_cast<uint64_t>(index) | (static_cast<uint64_t>(size & 0xffff) << 32) |
                 (static_cast<uint64_t>(outline & 0xffff) << 48);
  auto it = _glyphs.find(key);
  if (it != _glyphs.end()) return it->second;
  GlyphImage gi;
  FontFile& f = *_file;
  f.set_size(size);
  if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0 &&
      f.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Outline coordinates are in 1/64 px, so strength 1 at size 24 gives 64 units, or 1 px.
    if (_embolden > 0)
      FT_Outline_Embolden(&f.face->glyph->outline,
                          static_cast<FT_Pos>(std::lround(_embolden * size * 64.0 / 24.0)));
    // This takes a copy out of the face's glyph slot. The stroker and the bitmap conversion below
    // each replace the copy and free the one before it, so a single FT_Done_Glyph is enough.
    FT_Glyph g = nullptr;
    if (FT_Get_Glyph(f.face->glyph, &g) == 0) {
      if (outline > 0) {
        FT_Stroker stroker = nullptr;
        FT_Stroker_New(static_cast<FT_Library>(_lib->ft()), &stroker);
        // An outline of size s reaches s/2 px beyond the glyph's edge.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outline * 32), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        FT_Glyph_StrokeBorder(&g, stroker, 0, 1);
        FT_Stroker_Done(stroker);
      }
      if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(g);
        const FT_Bitmap& bm = bg->bitmap;
        gi.left = bg->left;
        gi.top = bg->top;
        int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        std::shared_ptr<Texture> page;
        RectI area;
        if (w > 0 && h > 0 && _lib->atlas().reserve(w, h, page, area)) {
          Image& img = page->edit_image();
          for (int y = 0; y < h; ++y) {
            // Rows are stepped by pitch, which may differ from the width in bytes.
            const unsigned char* row = bm.buffer + y * bm.pitch;
            for (int x = 0; x < w; ++x) {
              uint8_t* p = pixel_ptr(img, area.x + x, area.y + y);
              // Coverage goes into all four channels, giving premultiplied white that the vertex
              // colour can tint.
              p[0] = p[1] = p[2] = p[3] = row[x];
            }
          }
          page->mark_dirty(area);
          gi.page = page;
          gi.region = area;
        }
      }
      FT_Done_Glyph(g);
    }
  }
  // Empty and failed glyphs are cached as well, with a null page, so a space is not loaded again
  // on each draw.
  return _glyphs.emplace(key, gi).first->second;
}

void Font::draw_glyphs(DrawList& list, Vec2 pos, const std::vector<ShapedGlyph>& glyphs, int size,
                       const Color& color, int outline_size) const {
  // Glyphs are rasterised at the list's device density and placed back in local units, so a
  // view scaled by k shows bitmaps of k × size pixels instead of magnified ones.
  const double k = list.raster_scale();
  // Size 16 at scale 1.5 is rasterised at 24 px. The floor of 1 keeps very small scales from
  // asking for size 0.
  const int px = std::max(1, static_cast<int>(std::lround(size * k)));
  const int outline = outline_size > 0 ? std::max(1, static_cast<int>(std::lround(outline_size * k))) : 0;
  // Rounds to whole device pixels in local units: at scale 2, 10.3 becomes 10.5.
  auto snap = [k](double v) { return std::round(v * k) / k; };
  double pen = snap(pos.x);
  double base = snap(pos.y);
  for (const ShapedGlyph& sg : glyphs) {
    // A glyph index is valid only in the font that shaped it, which may be a fallback.
    const Font* f = sg.font ? sg.font : this;
    const GlyphImage& gi = f->glyph(sg.index, px, outline);
    if (gi.page) {
      const Texture* page = gi.page.get();
      double pw = page->width(), ph = page->height();
      // Bearings are in device pixels and are divided by k, while shaping offsets are local
      // already. Canvas y grows downwards, so upward distances are subtracted: baseline 20, top 12
      // and scale 2 put the quad's top at 14.
      double x0 = snap(pen + sg.x_offset) + gi.left / k, y0 = base - sg.y_offset - gi.top / k;
      const double w = gi.region.w / k, h = gi.region.h / k;
      Vec2 p[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
      double u0 = gi.region.x / pw, v0 = gi.region.y / ph, u1 = (gi.region.x + gi.region.w) / pw,
             v1 = (gi.region.y + gi.region.h) / ph;
      Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      list.add_quad(p, uv, color, gi.page);
    }
    // The pen itself is not snapped, so rounding errors do not add up along the line.
    pen += sg.advance;
  }
}

void Font::draw_string(DrawList& list, Vec2 pos, std::string_view text, int size,
                       const Color& color, int outline_size, const Color& outline_color) const {
  std::vector<ShapedGlyph> glyphs = shape(text, size);
  double w = 0;
  for (const ShapedGlyph& g : glyphs) w += g.advance;
  list.log(DrawOp::Text, Rect2(pos.x, pos.y - ascent(size), w, height(size)), color,
           std::string(text));
  // The outline is a filled, enlarged glyph, so it goes first and the text colour covers its
  // middle.
  if (outline_size > 0 && outline_color.a > 0)
    draw_glyphs(list, pos, glyphs, size, outline_color, outline_size);
  draw_glyphs(list, pos, glyphs, size, color, 0);
}

}  // namespace engine
