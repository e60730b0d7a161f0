/*
 * Lays out text in two cached stages and draws the result. Shaping turns each hard-broken
 * paragraph into a run of glyphs; layout then breaks those runs into lines, applies the line limit
 * and ellipsis, and aligns them. Setters only mark stages stale, and the first getter that needs
 * the result runs them. Changing the font, size or text invalidates both stages, while the other
 * settings invalidate layout alone.
 */
#include "engine/render/text_paragraph.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_list.hpp"

namespace engine {

void TextParagraph::set(std::shared_ptr<Font> font, int size, std::string text) {
  // Fonts are compared by pointer, so passing the same font, size and text again keeps the cached
  // layout.
  if (font == _font && size == _size && text == _text) return;
  _font = std::move(font);
  _size = size;
  _text = std::move(text);
  _dirty = true;
  _shaped_dirty = true;
}

void TextParagraph::set_text(std::string text) {
  if (text == _text) return;
  _text = std::move(text);
  _dirty = true;
  // Must be set together with the layout flag, because shaping runs only from within _layout.
  _shaped_dirty = true;
}

void TextParagraph::set_width(double w) {
  if (w == _width) return;
  _width = w;
  _dirty = true;
}

void TextParagraph::set_autowrap(AutowrapMode m) {
  if (m == _wrap) return;
  _wrap = m;
  _dirty = true;
}

void TextParagraph::set_ellipsis(bool on) {
  if (on == _ellipsis) return;
  _ellipsis = on;
  _dirty = true;
}

void TextParagraph::set_max_lines(int n) {
  if (n == _max_lines) return;
  _max_lines = n;
  _dirty = true;
}

void TextParagraph::set_align(HAlign a) {
  if (a == _align) return;
  _align = a;
  _dirty = true;
}

void TextParagraph::set_line_spacing(double px) {
  if (px == _spacing) return;
  _spacing = px;
  _dirty = true;
}

const std::vector<TextParagraph::Line>& TextParagraph::lines() const {
  if (_dirty) _layout();
  return _lines;
}

int TextParagraph::total_line_count() const {
  if (_dirty) _layout();
  return _total_lines;
}

double TextParagraph::natural_width() const {
  if (_dirty) _layout();
  return _natural;
}

double TextParagraph::line_height() const {
  return _font ? _font->height(_size) : 0.0;
}

Vec2 TextParagraph::size() const {
  const auto& ls = lines();
  double w = 0;
  for (const Line& l : ls) w = std::max(w, l.width);
  // Spacing falls between lines only: three lines of 20 px with spacing 4 take 3 * 20 + 2 * 4 = 68
  // px. Negative spacing could push the sum below zero, hence the clamp on the next line.
  double h = ls.empty() ? 0 : ls.size() * line_height() + (ls.size() - 1) * _spacing;
  return Vec2(std::ceil(w), std::ceil(std::max(0.0, h)));
}

namespace {

double width_of(const std::vector<ShapedGlyph>& g, size_t from, size_t to) {
  double w = 0;
  for (size_t i = from; i < to; ++i) w += g[i].advance;
  return w;
}

// Width of a line without its trailing spaces.
double trimmed_width(const std::vector<ShapedGlyph>& g) {
  size_t end = g.size();
  while (end > 0 && g[end - 1].is_space) --end;
  return width_of(g, 0, end);
}

}  // namespace

// Fills _shaped with one run per paragraph and sets _natural to the widest run, trailing spaces
// included. The loop condition admits start == size, so empty text gives one empty run and "a\n"
// gives two, which keeps the blank last line.
void TextParagraph::_shape() const {
  _shaped_dirty = false;
  _shaped.clear();
  _natural = 0;
  if (!_font) return;
  size_t start = 0;
  // Hard breaks split the text into paragraphs shaped one by one.
  while (start <= _text.size()) {
    size_t nl = _text.find('\n', start);
    size_t end = nl == std::string::npos ? _text.size() : nl;
    std::vector<ShapedGlyph> glyphs =
        _font->shape(std::string_view(_text).substr(start, end - start), _size);
    // Shifts clusters from paragraph offsets to offsets in the whole text: in "ab\ncd" the second
    // run starts at 3, so its cluster 0 becomes 3.
    for (ShapedGlyph& g : glyphs) g.cluster += static_cast<uint32_t>(start);
    _natural = std::max(_natural, width_of(glyphs, 0, glyphs.size()));
    _shaped.push_back(std::move(glyphs));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

// Shaping is kept apart from line breaking: a label measured at one width and then laid out at
// another (or re-aligned) breaks the same shaped runs again instead of shaping its text anew.
void TextParagraph::_layout() const {
  _dirty = false;
  _lines.clear();
  _total_lines = 0;
  if (_shaped_dirty) _shape();
  if (!_font) return;
  std::vector<std::vector<ShapedGlyph>> raw;
  const bool wrap = _wrap != AutowrapMode::Off && _width > 0;
  for (const std::vector<ShapedGlyph>& glyphs : _shaped) {
    if (!wrap) {
      // Copied rather than moved, since the shaped run must survive for the next layout, and later
      // steps cut glyphs or widen spaces.
      raw.push_back(glyphs);
    } else {
      size_t i = 0;
      // Greedy breaking. With 10 px glyphs and a width of 50, "abc defg" runs up to the "e", which
      // would reach 60; the cut goes back to just after the space, giving "abc" and "defg".
      while (i < glyphs.size()) {
        double w = 0;
        size_t j = i, last_break = 0;
        bool has_break = false;
        while (j < glyphs.size()) {
          if (glyphs[j].is_space) {
            last_break = j;
            // A space never triggers a break, even past the limit, because trailing spaces are
            // stripped from the line below. The j > i test in the next branch puts at least one
            // glyph on a line, so a glyph wider than the limit cannot stall the loop.
            has_break = true;
          } else if (w + glyphs[j].advance > _width + 1e-6 && j > i) {
            break;
          }
          w += glyphs[j].advance;
          ++j;
        }
        size_t cut = j;
        if (j < glyphs.size()) {
          // Without a space after the line's first glyph, or in Arbitrary mode, the cut stays at
          // the overflowing glyph and splits the word.
          if (_wrap == AutowrapMode::Word && has_break && last_break > i) cut = last_break + 1;
        }
        std::vector<ShapedGlyph> line(glyphs.begin() + i, glyphs.begin() + cut);
        while (!line.empty() && line.back().is_space) line.pop_back();
        raw.push_back(std::move(line));
        i = cut;
        while (i < glyphs.size() && glyphs[i].is_space) ++i;  // spaces at a break vanish
      }
      // An empty paragraph never enters the loop, so its blank line is added here.
      if (glyphs.empty()) raw.emplace_back();
    }
  }
  // Counted before the line limit is applied, so callers can tell that lines were dropped.
  _total_lines = static_cast<int>(raw.size());
  size_t visible = raw.size();
  bool cut_lines = _max_lines > 0 && static_cast<int>(visible) > _max_lines;
  if (cut_lines) visible = _max_lines;
  double asc = _font->ascent(_size), lh = line_height();
  for (size_t k = 0; k < visible; ++k) {
    Line line;
    line.glyphs = std::move(raw[k]);
    line.width = trimmed_width(line.glyphs);
    bool last = k + 1 == visible;
    bool overflow = _width > 0 && line.width > _width + 1e-6;
    // Only the last visible line can get the ellipsis: either it is too wide itself or further
    // lines were dropped after it.
    if (_ellipsis && last && (overflow || cut_lines)) {
      std::vector<ShapedGlyph> dots = _font->shape("…", _size);
      double dw = width_of(dots, 0, dots.size());
      // With no width set, the limit is exactly the line plus the dots, so nothing is trimmed and
      // the dots are just appended.
      double limit = _width > 0 ? _width : line.width + dw;
      // Trimmed width of every prefix in one pass, then the longest prefix that fits.
      std::vector<double> prefix(line.glyphs.size() + 1, 0.0);
      double sum = 0, trimmed = 0;
      for (size_t g = 0; g < line.glyphs.size(); ++g) {
        sum += line.glyphs[g].advance;
        if (!line.glyphs[g].is_space) trimmed = sum;
        prefix[g + 1] = trimmed;
      }
      // With 10 px glyphs, 10 px dots and a limit of 35, two glyphs are kept: 20 + 10 fits, 30 +
      // 10 does not. If nothing fits, keep reaches 0 and the dots stand alone.
      size_t keep = line.glyphs.size();
      while (keep > 0 && prefix[keep] + dw > limit + 1e-6) --keep;
      line.glyphs.resize(keep);
      while (!line.glyphs.empty() && line.glyphs.back().is_space) line.glyphs.pop_back();
      // The dots take the cluster of the last kept glyph, since their own offsets refer to the "…"
      // string and not to the text.
      uint32_t at = line.glyphs.empty() ? 0 : line.glyphs.back().cluster;
      for (ShapedGlyph g : dots) {
        g.cluster = at;
        line.glyphs.push_back(g);
      }
      line.width = trimmed_width(line.glyphs);
      line.ellipsized = true;
    }
    double avail = _width > 0 ? _width : 0;
    switch (_align) {
      case HAlign::Left:
      case HAlign::Fill:
        line.x = 0;
        break;
      case HAlign::Center:
        // Floored to a whole pixel: a 33 px line in 100 px starts at 33, not 33.5.
        line.x = avail > 0 ? std::floor((avail - line.width) / 2) : 0;
        break;
      case HAlign::Right:
        line.x = avail > 0 ? avail - line.width : 0;
        break;
    }
    if (_align == HAlign::Fill && avail > 0 && !last && !line.ellipsized) {
      // Spread the remaining width over the spaces of every line but the last.
      int spaces = 0;
      for (const ShapedGlyph& g : line.glyphs) spaces += g.is_space;
      if (spaces > 0) {
        // An 80 px line with four spaces in a width of 100 widens each space by 5 px.
        float extra = static_cast<float>((avail - line.width) / spaces);
        for (ShapedGlyph& g : line.glyphs)
          if (g.is_space) g.advance += extra;
        line.width = avail;
      }
    }
    line.baseline = asc + k * (lh + _spacing);
    _lines.push_back(std::move(line));
  }
}

void TextParagraph::draw(DrawList& list, Vec2 pos, const TextStyle& style) const {
  const auto& ls = lines();
  if (!_font || ls.empty()) return;
  Vec2 sz = size();
  double x0 = pos.x + (_width > 0 ? 0 : 0);
  list.log(DrawOp::Text, Rect2(pos, Vec2(_width > 0 ? _width : sz.x, sz.y)), style.color, _text);
  if (style.shadow_color.a > 0) {
    // The shadow is at least as thick as the outline, so it matches the outlined shape. Each layer
    // is drawn for all lines before the next, which keeps one line's shadow or outline from
    // covering another line's fill.
    int so = std::max(style.shadow_outline_size, style.outline_size);
    for (const Line& l : ls)
      _font->draw_glyphs(list, Vec2(x0 + l.x, pos.y + l.baseline) + style.shadow_offset, l.glyphs,
                         _size, style.shadow_color, so);
  }
  if (style.outline_size > 0 && style.outline_color.a > 0) {
    for (const Line& l : ls)
      _font->draw_glyphs(list, Vec2(x0 + l.x, pos.y + l.baseline), l.glyphs, _size,
                         style.outline_color, style.outline_size);
  }
  for (const Line& l : ls)
    _font->draw_glyphs(list, Vec2(x0 + l.x, pos.y + l.baseline), l.glyphs, _size, style.color, 0);
}

}  // namespace engine
