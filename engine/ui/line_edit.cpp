/*
 * Edits one line of text kept twice: _cps holds code points for editing and _text holds the same
 * text in UTF-8 for callers. Caret and selection are indices into _cps, from 0 to its size. Input
 * reaches gui_input, which moves the caret or edits _cps; user edits end in _changed, which
 * rebuilds _text and emits. draw works out _scroll_x, and gui_input uses that value to turn a
 * press into a caret column.
 */
#include "engine/ui/line_edit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/string_hash.hpp"

namespace engine {

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
  focus_mode = FocusMode::All;
  mouse_filter = MouseFilter::Stop;
  // Its clip rectangle, which clips_own_drawing applies to the field's own text.
  clip_contents = true;
}

void LineEdit::set_text(std::string t) {
  _cps = utf8_to_u32(t);
  // The cut is made on code points, so it can't split a UTF-8 sequence; _text is then rebuilt from
  // the shortened _cps.
  if (_max_length > 0 && static_cast<int>(_cps.size()) > _max_length) _cps.resize(_max_length);
  _text = u32_to_utf8(_cps);
  _caret = static_cast<int>(_cps.size());
  // Old selection indices could lie past the end of the new text.
  _sel_from = _sel_to = 0;
  queue_redraw();
}

void LineEdit::set_placeholder(std::string p) {
  _placeholder = std::move(p);
  queue_redraw();
}

void LineEdit::set_max_length(int n) {
  // Negative lengths become 0, which means unlimited.
  _max_length = std::max(0, n);
  // Passing the current text through set_text makes the cut, which also moves the caret to the end
  // and emits nothing.
  if (_max_length > 0 && static_cast<int>(_cps.size()) > _max_length) set_text(_text);
}

void LineEdit::set_secret(bool on) {
  _secret = on;
  queue_redraw();
}

void LineEdit::set_horizontal_alignment(HAlign a) {
  _align = a;
  queue_redraw();
}

// Gives the left edge of the text before scrolling. draw and gui_input both use it, so presses are
// measured from where the text is drawn. With content 100 wide and text 40 wide, Center adds 30
// and Right adds 60.
double LineEdit::_text_x(const Rect2& content, double text_width) const {
  // Text wider than the field starts at the left edge whatever the alignment.
  const double room = std::max(0.0, content.size.x - text_width);
  switch (_align) {
    case HAlign::Center:
      return content.position.x + std::floor(room / 2);
    case HAlign::Right:
      return content.position.x + room;
    default:
      return content.position.x;
  }
}

void LineEdit::select_all() {
  _sel_from = 0;
  _sel_to = static_cast<int>(_cps.size());
  _caret = _sel_to;
  queue_redraw();
}

void LineEdit::deselect() {
  _sel_from = _sel_to = 0;
  queue_redraw();
}

std::string LineEdit::selected_text() const {
  if (!has_selection()) return {};
  // The ends are ordered first, so the selection may run in either direction.
  int a = std::min(_sel_from, _sel_to), b = std::max(_sel_from, _sel_to);
  return u32_to_utf8(std::u32string_view(_cps).substr(a, b - a));
}

void LineEdit::set_caret_column(int c) {
  _caret = std::clamp(c, 0, static_cast<int>(_cps.size()));
  queue_redraw();
}

// Changes _cps only and leaves _text stale, so a caller must go on to _changed. The caret lands
// where the removed text began.
void LineEdit::_delete_selection() {
  if (!has_selection()) return;
  int a = std::min(_sel_from, _sel_to), b = std::max(_sel_from, _sel_to);
  _cps.erase(a, b - a);
  _caret = a;
  _sel_from = _sel_to = 0;
}

void LineEdit::_changed() {
  // _text is rebuilt before the signal, so listeners that call text() see the new value.
  _text = u32_to_utf8(_cps);
  queue_redraw();
  text_changed.emit(_text);
}

// With a maximum of 5, text "abc", the caret at the end and "wxyz" inserted, room is 2: "yz" is
// reported as rejected, "wx" goes in and the caret ends at 5.
void LineEdit::insert_text_at_caret(const std::string& s) {
  std::u32string add;
  for (char32_t c : utf8_to_u32(s))
    if (c >= 0x20 && c != 0x7f) add.push_back(c);  // one line: control characters are dropped
  // Input made up only of control characters leaves the selection untouched.
  if (add.empty()) return;
  size_t before = _cps.size();
  _delete_selection();
  if (_max_length > 0) {
    // Room is counted after the selection is gone, so replaced characters free their places.
    int room = _max_length - static_cast<int>(_cps.size());
    if (room <= 0) {
      if (_cps.size() != before) _changed();
      text_change_rejected.emit(u32_to_utf8(add));
      return;
    }
    if (static_cast<int>(add.size()) > room) {
      text_change_rejected.emit(u32_to_utf8(add.substr(room)));
      add.resize(room);
    }
  }
  _cps.insert(_caret, add);
  _caret += static_cast<int>(add.size());
  _changed();
}

std::string LineEdit::_shown() const {
  if (!_secret) return _text;
  std::string out;
  // One mask per code point keeps caret columns valid in the shown text, provided secret_character
  // is a single character.
  for (size_t i = 0; i < _cps.size(); ++i) out += secret_character;
  return out;
}

void LineEdit::focus_changed(bool focused) {
  Control::focus_changed(focused);
  if (focused && select_all_on_focus) select_all();
  if (!focused) deselect();
}

void LineEdit::gui_input(const InputEvent& e) {
  if (const auto* mb = e.as<MouseButtonEvent>()) {
    if (mb->button == MouseButton::Left && mb->pressed) {
      accept_event();
      // The caret goes to the character boundary nearest the press.
      auto sb = get_theme_stylebox(has_focus() ? "focus" : "normal");
      const Rect2 r(Vec2(), size());
      const Rect2 content = sb ? sb->content_rect(r) : r;
      int best = static_cast<int>(_cps.size());
      if (auto f = get_theme_font("font")) {
        int size = get_theme_font_size("font_size");
        const std::string text = _shown();
        // Starts at the first character's left edge, including the scroll offset left by the last
        // draw.
        double x = _text_x(content, text.empty() ? 0.0 : f->string_size(text, size).x) - _scroll_x;
        double best_d = 1e30;
        std::u32string shown = utf8_to_u32(text);
        // Visits each boundary, including the one after the last character. With boundaries at 4,
        // 14 and 24, a press at 17 is 13, 3 and 7 away, so the caret goes to column 1. On a tie
        // the left boundary wins.
        for (size_t i = 0; i <= shown.size(); ++i) {
          double d = std::abs(mb->position.x - x);
          if (d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
          }
          if (i < shown.size()) x += f->string_size(u32_to_utf8(shown.substr(i, 1)), size).x;
        }
      }
      _caret = best;
      _sel_from = _sel_to = 0;
      queue_redraw();
    }
    return;
  }
  if (!has_focus()) return;
  if (const auto* t = e.as<TextInputEvent>()) {
    accept_event();
    // A read-only field still accepts the event but drops the text.
    if (editable) insert_text_at_caret(t->text);
    return;
  }
  const auto* k = e.as<KeyEvent>();
  if (!k || !k->pressed) return;
  int n = static_cast<int>(_cps.size());
  switch (k->keycode) {
    case Keycode::A:
      // A plain A is left unaccepted here; typed characters arrive as text input events.
      if (k->mods.ctrl || k->mods.meta) {
        accept_event();
        select_all();
      }
      return;
    case Keycode::Left:
      accept_event();
      // With a selection the caret jumps to its near end instead of stepping: for 2 to 5, Left
      // gives 2 and Right gives 5. This must come before deselect, which clears both ends.
      _caret = has_selection() ? std::min(_sel_from, _sel_to) : std::max(0, _caret - 1);
      deselect();
      return;
    case Keycode::Right:
      accept_event();
      _caret = has_selection() ? std::max(_sel_from, _sel_to) : std::min(n, _caret + 1);
      deselect();
      return;
    case Keycode::Home:
      accept_event();
      _caret = 0;
      deselect();
      return;
    case Keycode::End:
      accept_event();
      _caret = n;
      deselect();
      return;
    case Keycode::Backspace:
      accept_event();
      if (!editable) return;
      if (has_selection()) {
        _delete_selection();
        _changed();
      } else if (_caret > 0) {
        _cps.erase(_caret - 1, 1);
        _caret--;
        _changed();
      }
      return;
    case Keycode::Delete:
      accept_event();
      if (!editable) return;
      if (has_selection()) {
        _delete_selection();
        _changed();
      } else if (_caret < n) {
        _cps.erase(_caret, 1);
        _changed();
      }
      return;
    case Keycode::Return:
    case Keycode::KpEnter:
      accept_event();
      // Repeats from a held key are accepted but don't submit again.
      if (!k->echo) text_submitted.emit(_text);
      return;
    default:
      return;
  }
}

Vec2 LineEdit::get_minimum_size() const {
  auto sb = get_theme_stylebox("normal");
  Vec2 m = sb ? sb->minimum_size() : Vec2();
  if (auto f = get_theme_font("font")) {
    int size = get_theme_font_size("font_size");
    // The width is that of four capital Ms, whatever the text, so typing never resizes the field
    // and the setters need no minimum-size update.
    m += Vec2(std::ceil(f->string_size("MMMM", size).x), std::ceil(f->height(size)));
  }
  return m;
}

void LineEdit::draw() {
  Rect2 r(Vec2(), size());
  auto sb =
      get_theme_stylebox(!editable && get_theme_stylebox("read_only") ? "read_only" : "normal");
  if (sb) draw_style_box(*sb, r);
  bool focused = has_focus();
  if (focused) {
    if (auto fs = get_theme_stylebox("focus")) draw_style_box(*fs, r);
  }
  Rect2 c = sb ? sb->content_rect(r) : r;
  auto f = get_theme_font("font");
  if (!f) return;
  int size = get_theme_font_size("font_size");
  bool placeholder = _cps.empty();
  std::string shown = placeholder ? _placeholder : _shown();
  _para.set(f, size, shown);
  _para.set_width(0);
  double th = f->height(size);
  const double tw = shown.empty() ? 0.0 : f->string_size(shown, size).x;
  // Distance from the start of the text to the boundary before column col, measured on the shown
  // text so that masked input is measured by its masks.
  auto x_at = [&](int col) {
    if (placeholder || col <= 0) return 0.0;
    std::u32string s = utf8_to_u32(shown);
    return f->string_size(u32_to_utf8(s.substr(0, col)), size).x;
  };
  // Text wider than a focused field moves left just enough to keep the caret in view; an
  // unfocused field shows its start.
  const double caret_room = std::max(0.0, c.size.x - 2);
  if (focused && !placeholder && tw > c.size.x) {
    const double caret = x_at(_caret);
    // Keeps the caret within the visible span. With content 100 wide, caret_room is 98; a caret at
    // 150 moves a scroll of 0 to 52.
    _scroll_x = std::clamp(_scroll_x, caret - caret_room, caret);
    // Stops the scroll at the end of the text, so that deleting characters doesn't leave a gap on
    // the right.
    _scroll_x = std::clamp(_scroll_x, 0.0, tw - caret_room);
  } else {
    _scroll_x = 0;
  }
  Vec2 pos(_text_x(c, tw) - _scroll_x, c.position.y + std::floor((c.size.y - th) / 2));
  // An empty field's caret sits where typed text would begin.
  const double caret_x0 = placeholder ? _text_x(c, 0) - pos.x : 0.0;
  // Drawn before the text so that the characters stay on top of the highlight.
  if (has_selection() && !placeholder) {
    double a = x_at(std::min(_sel_from, _sel_to)), b = x_at(std::max(_sel_from, _sel_to));
    draw_rect(Rect2(pos.x + a, pos.y, b - a, th), get_theme_color("selection_color"));
  }
  if (!shown.empty()) {
    TextStyle st;
    st.color = get_theme_color(placeholder ? "font_placeholder_color" : "font_color");
    draw_paragraph(_para, pos, st);
  }
  if (focused && editable) {
    // caret_x0 matters only for an empty field: centred in 100, a placeholder 60 wide starts at 20
    // but the caret belongs at 50, so it adds 30.
    double cx = std::round(pos.x + caret_x0 + x_at(_caret));
    draw_rect(Rect2(cx, pos.y, 2, th), get_theme_color("caret_color"));
  }
}

}  // namespace engine
