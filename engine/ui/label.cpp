/*
 * Turns a string and theme values into a laid-out paragraph, then measures and draws from it. The
 * setters store a value and queue a redraw, and those that can alter the needed space also update
 * the minimum size. Layout is deferred to _sync, which copies the stored state into the mutable
 * _para. paragraph, get_minimum_size and draw each call _sync before they read _para or _cached,
 * and new code that reads either must do the same.
 */
#include "engine/ui/label.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/string_hash.hpp"

namespace engine {

namespace {
// Maps code points one for one: ASCII a to z, and U+00E0 to U+00FE by subtracting 0x20, so é (E9)
// becomes É (C9). U+00F7 is the division sign and is skipped. Characters outside these ranges,
// such as ß or Greek letters, stay as they are.
std::string to_upper_utf8(const std::string& s) {
  std::u32string cps = utf8_to_u32(s);
  for (char32_t& c : cps) {
    if (c >= U'a' && c <= U'z')
      c = c - U'a' + U'A';
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
      c -= 0x20;
  }
  return u32_to_utf8(cps);
}
}  // namespace

Label::Label(std::string text, std::string name)
    : Control(std::move(name)), _text(std::move(text)) {
  mouse_filter = MouseFilter::Ignore;
}

void Label::set_text(std::string t) {
  if (t == _text) return;
  _text = std::move(t);
  queue_redraw();
  update_minimum_size();
}

void Label::set_horizontal_alignment(HAlign a) {
  _halign = a;
  queue_redraw();
}

void Label::set_vertical_alignment(VAlign a) {
  _valign = a;
  queue_redraw();
}

void Label::set_autowrap_mode(AutowrapMode m) {
  _wrap = m;
  queue_redraw();
  update_minimum_size();
}

void Label::set_ellipsis(bool on) {
  _ellipsis = on;
  queue_redraw();
  update_minimum_size();
}

void Label::set_max_lines_visible(int n) {
  _max_lines = n;
  queue_redraw();
  update_minimum_size();
}

void Label::set_uppercase(bool on) {
  _upper = on;
  queue_redraw();
  update_minimum_size();
}

void Label::theme_changed() {
  Control::theme_changed();
}

void Label::size_changed() {
  // Wrapped height depends on the width, so a resize can change the minimum size. Without wrap or
  // ellipsis it comes from the text alone.
  if (_wrap != AutowrapMode::Off || _ellipsis) update_minimum_size();
}

const Label::Style& Label::_style() const {
  uint64_t gen = Theme::generation();
  // Theme lookups run again only when the global theme generation has moved on.
  if (_cached.generation == gen) return _cached;
  _cached.generation = gen;
  _cached.font = get_theme_font("font");
  _cached.font_size = get_theme_font_size("font_size");
  _cached.normal = get_theme_stylebox("normal");
  _cached.line_spacing = get_theme_constant("line_spacing");
  _cached.outline_size = get_theme_constant("outline_size");
  TextStyle& st = _cached.text;
  st.color = get_theme_color("font_color");
  st.outline_size = _cached.outline_size;
  st.outline_color = get_theme_color("font_outline_color");
  st.shadow_color = get_theme_color("font_shadow_color");
  st.shadow_offset =
      Vec2(get_theme_constant("shadow_offset_x"), get_theme_constant("shadow_offset_y"));
  st.shadow_outline_size = get_theme_constant("shadow_outline_size");
  return _cached;
}

void Label::_sync() const {
  const Style& s = _style();
  // In upper case _para holds the converted text, which can't be compared with _text, so it is set
  // on each call. Otherwise it is set only when text, font or size differ.
  if (_upper)
    _para.set(s.font, s.font_size, to_upper_utf8(_text));
  else if (_para.text() != _text || _para.font() != s.font || _para.font_size() != s.font_size)
    _para.set(s.font, s.font_size, _text);
  const auto& sb = s.normal;
  double avail = Control::size().x - (sb ? sb->minimum_size().x : 0);
  bool limit = _wrap != AutowrapMode::Off || _ellipsis || _halign != HAlign::Left;
  // Width 0 stands for no limit, hence the floor of 1 for a label narrower than its style box. A
  // label 100 wide with a box minimum of 16 gets 84.
  _para.set_width(limit ? std::max(avail, 1.0) : 0);
  _para.set_autowrap(_wrap);
  _para.set_ellipsis(_ellipsis);
  _para.set_max_lines(_max_lines);
  _para.set_align(_halign);
  _para.set_line_spacing(s.line_spacing);
}

const TextParagraph& Label::paragraph() const {
  _sync();
  return _para;
}

int Label::line_count() const {
  return static_cast<int>(paragraph().lines().size());
}

Vec2 Label::get_minimum_size() const {
  _sync();
  const auto& sb = _cached.normal;
  Vec2 m = sb ? sb->minimum_size() : Vec2();
  if (!_para.font()) return m;
  int outline = _cached.outline_size;
  if (_wrap != AutowrapMode::Off) {
    // Wrapped text needs no width of its own; its height follows the width it is given.
    return m + Vec2(1, _para.size().y);
  }
  Vec2 ts = _para.size();
  // With ellipsis the text asks for no width, so the label may shrink and cut it. Otherwise a
  // natural width of 40.2 and an outline of 2 give 41 + 2 = 43.
  double w = _ellipsis ? 0 : std::ceil(_para.natural_width()) + outline;
  double lines = std::max<size_t>(1, _para.lines().size());
  // Empty text still reserves one line, so the height doesn't collapse when the text is cleared.
  double h = _text.empty() ? _para.line_height() : std::max(ts.y, lines * _para.line_height());
  return m + Vec2(w, h);
}

void Label::draw() {
  _sync();
  const auto& sb = _cached.normal;
  Rect2 r(Vec2(), size());
  if (sb) {
    draw_style_box(*sb, r);
    r = sb->content_rect(r);
  }
  if (!_para.font() || _text.empty()) return;
  const TextStyle& st = _cached.text;
  Vec2 ts = _para.size();
  double y = r.position.y;
  // Centring is floored to a whole unit: 50 high content with 23 high text moves down 13, not
  // 13.5. Text taller than the content gets a negative offset and starts above it.
  if (_valign == VAlign::Center)
    y += std::floor((r.size.y - ts.y) / 2);
  else if (_valign == VAlign::Bottom)
    y += r.size.y - ts.y;
  // Only the left edge is passed, since _sync has already put the horizontal alignment into the
  // paragraph.
  draw_paragraph(_para, Vec2(r.position.x, y), st);
}

}  // namespace engine
