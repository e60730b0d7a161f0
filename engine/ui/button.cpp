/*
 * Turns pointer and key input into button signals, and lays out and draws the button from its
 * theme. BaseButton holds the state: gui_input decides when a click counts, _activate changes the
 * toggle and emits, and draw_mode reduces the flags to one look that Button uses to pick its style
 * and font colour. Button measures and draws icon and text, leaving a strip at the right that
 * CheckButton fills with its indicator.
 */
#include "engine/ui/button.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

BaseButton* ButtonGroup::pressed_button() const {
  for (BaseButton* b : _buttons)
    if (b->is_pressed()) return b;
  return nullptr;
}

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
  focus_mode = FocusMode::All;
  mouse_filter = MouseFilter::Stop;
}

BaseButton::~BaseButton() {
  // The group lists its members by bare pointer, so a dying button has to take itself off that
  // list.
  set_button_group(nullptr);
}

void BaseButton::set_disabled(bool d) {
  if (d == _disabled) return;
  _disabled = d;
  // Dropping the hold means a release after disabling no longer activates; the toggle state is
  // kept.
  if (d) _held = false;
  queue_redraw();
}

// Unlike set_pressed, this leaves the other members of the group as they are.
void BaseButton::set_pressed_no_signal(bool p) {
  if (!toggle_mode || p == _pressed) return;
  _pressed = p;
  queue_redraw();
}

void BaseButton::set_pressed(bool p) {
  if (!toggle_mode || p == _pressed) return;
  _pressed = p;
  // Siblings are released first, so their toggled(false) comes before this button's toggled(true).
  // The nested calls pass false and skip this block, which ends the recursion.
  if (p && _group) {
    for (BaseButton* b : _group->_buttons)
      if (b != this && b->_pressed) b->set_pressed(false);
  }
  queue_redraw();
  toggled.emit(p);
}

// Leaving the old group first keeps a single entry when the same group is set again. toggle_mode
// stays on after a button leaves its group.
void BaseButton::set_button_group(std::shared_ptr<ButtonGroup> g) {
  if (_group) {
    auto& v = _group->_buttons;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  _group = std::move(g);
  if (_group) {
    _group->_buttons.push_back(this);
    toggle_mode = true;
  }
}

ButtonDrawMode BaseButton::draw_mode() const {
  if (_disabled) return ButtonDrawMode::Disabled;
  // A held button looks pressed even while the pointer is outside it.
  bool down = _held ? true : (toggle_mode && _pressed);
  if (_held && toggle_mode && _pressed) down = true;
  if (down) return is_hovered() ? ButtonDrawMode::HoverPressed : ButtonDrawMode::Pressed;
  return is_hovered() ? ButtonDrawMode::Hover : ButtonDrawMode::Normal;
}

void BaseButton::mouse_hover_changed(bool inside) {
  Control::mouse_hover_changed(inside);
  queue_redraw();
}

void BaseButton::_activate() {
  // Handlers may free the button, so the weak reference is checked after the emits before members
  // are touched again.
  WeakRef<BaseButton> self(this);
  if (toggle_mode) {
    if (_group && _pressed && !_group->allow_unpress) {
      // The pressed member of an exclusive group stays pressed.
    } else {
      set_pressed(!_pressed);
      if (!self.get()) return;
    }
    // Also reached when an exclusive member is clicked again: toggled stays silent, but the
    // group's signal and `pressed` still fire.
    if (_group) _group->pressed.emit(this);
    if (!self.get()) return;
  }
  pressed.emit();
}

void BaseButton::gui_input(const InputEvent& e) {
  if (_disabled) {
    // A disabled button still consumes pointer events; key events are left unaccepted.
    if (e.is_pointer()) accept_event();
    return;
  }
  WeakRef<BaseButton> self(this);
  if (const auto* mb = e.as<MouseButtonEvent>()) {
    if (mb->button != MouseButton::Left) return;
    accept_event();
    if (mb->pressed) {
      _held = true;
      queue_redraw();
      button_down.emit();
      if (self.get() && action_mode == ActionMode::Press) _activate();
    } else if (_held) {
      _held = false;
      queue_redraw();
      // Worked out before button_up, whose handler may move or free the button. A release outside
      // still emits button_up but does not activate.
      bool inside = has_point(mb->position);
      button_up.emit();
      if (self.get() && inside && action_mode == ActionMode::Release) _activate();
    }
    return;
  }
  if (const auto* mm = e.as<MouseMotionEvent>()) {
    (void)mm;
    return;
  }
  if (const auto* k = e.as<KeyEvent>()) {
    bool activate_key = k->keycode == Keycode::Space || k->keycode == Keycode::Return ||
                        k->keycode == Keycode::KpEnter;
    if (!activate_key || !has_focus()) return;
    accept_event();
    // Key repeats and releases are consumed without acting. Keys activate on the press whatever
    // action_mode says, and emit neither button_down nor button_up.
    if (k->pressed && !k->echo) _activate();
  }
}

// --- Button ---

Button::Button(std::string text, std::string name)
    : BaseButton(std::move(name)), _text(std::move(text)) {}

void Button::set_text(std::string t) {
  if (t == _text) return;
  _text = std::move(t);
  queue_redraw();
  update_minimum_size();
}

void Button::set_icon(std::shared_ptr<Texture> t) {
  _icon = std::move(t);
  queue_redraw();
  update_minimum_size();
}

std::shared_ptr<StyleBox> Button::current_style() const {
  switch (draw_mode()) {
    case ButtonDrawMode::Normal:
      return get_theme_stylebox("normal");
    case ButtonDrawMode::Hover:
      return get_theme_stylebox("hover");
    case ButtonDrawMode::Pressed:
      return get_theme_stylebox("pressed");
    case ButtonDrawMode::HoverPressed:
      return get_theme_stylebox("hover_pressed");
    case ButtonDrawMode::Disabled:
      return get_theme_stylebox("disabled");
  }
  return nullptr;
}

Color Button::current_font_color() const {
  switch (draw_mode()) {
    case ButtonDrawMode::Normal:
      // The focus colour applies only in the Normal look and only if the theme has one; hover and
      // pressed colours win over it.
      return has_focus() && has_theme_color("font_focus_color")
                 ? get_theme_color("font_focus_color")
                 : get_theme_color("font_color");
    case ButtonDrawMode::Hover:
      return get_theme_color("font_hover_color");
    case ButtonDrawMode::Pressed:
      return get_theme_color("font_pressed_color");
    case ButtonDrawMode::HoverPressed:
      return get_theme_color("font_hover_pressed_color");
    case ButtonDrawMode::Disabled:
      return get_theme_color("font_disabled_color");
  }
  return Color();
}

// Run at the start of both measuring and drawing, so each works with the current theme font and
// text.
void Button::_sync() const {
  _para.set(get_theme_font("font"), get_theme_font_size("font_size"), _text);
}

Vec2 Button::_icon_size(double avail_h) const {
  if (!_icon) return Vec2();
  Vec2 s = _icon->size();
  // A 64×32 icon with 16 px of height becomes 32×16; an icon_max_width of 24 then makes it 24×12.
  // An avail_h of 0 skips the first step.
  if (expand_icon && avail_h > 0 && s.y > 0) s = s * (avail_h / s.y);
  int max_w = get_theme_constant("icon_max_width");
  if (max_w > 0 && s.x > max_w) s = s * (max_w / s.x);
  return s;
}

Vec2 Button::get_minimum_size() const {
  _sync();
  Vec2 m;
  if (!_text.empty() && _para.font()) {
    Vec2 ts = _para.font()->string_size(_text, _para.font_size());
    m = Vec2(std::ceil(ts.x) + get_theme_constant("outline_size"), std::ceil(ts.y));
  }
  // An expanding icon takes its size from the button's height, so it adds nothing to the minimum.
  if (_icon && !expand_icon) {
    Vec2 is = _icon_size(0);
    m.x += is.x + (_text.empty() ? 0 : get_theme_constant("h_separation"));
    m.y = std::max(m.y, is.y);
  }
  m.x += right_reserve();
  if (!flat) {
    Vec2 sm;
    // Taking the largest box of these states keeps the minimum size from changing as the button
    // moves between them.
    for (const char* st : {"normal", "hover", "pressed", "disabled"})
      if (auto sb = get_theme_stylebox(st))
        sm = Vec2(std::max(sm.x, sb->minimum_size().x), std::max(sm.y, sb->minimum_size().y));
    m += sm;
  }
  return Vec2(std::ceil(m.x), std::ceil(m.y));
}

void Button::draw() {
  _sync();
  Rect2 r(Vec2(), size());
  auto sb = current_style();
  if (sb && !flat) draw_style_box(*sb, r);
  if (has_focus()) {
    if (auto focus = get_theme_stylebox("focus")) draw_style_box(*focus, r);
  }
  Rect2 content = sb ? sb->content_rect(r) : r;
  double reserve = right_reserve();
  // Only the text and icon lose the reserved strip; draw_indicator gets the full content box.
  Rect2 text_area(content.position, Vec2(std::max(0.0, content.size.x - reserve), content.size.y));
  Vec2 is = _icon_size(content.size.y);
  double sep = (_icon && !_text.empty()) ? get_theme_constant("h_separation") : 0;
  double tw = 0;
  if (!_text.empty() && _para.font()) tw = _para.natural_width();
  double total = is.x + sep + tw;
  double x = text_area.position.x;
  // With 100 px of room, a 16 px icon, a gap of 4 and 40 px of text, the total is 60 and centring
  // starts 20 px in.
  if (alignment == HAlign::Center)
    x += std::floor((text_area.size.x - total) / 2);
  else if (alignment == HAlign::Right)
    x += text_area.size.x - total;
  if (_icon) {
    Rect2 ir(x, content.position.y + std::floor((content.size.y - is.y) / 2), is.x, is.y);
    Color m = icon_modulate;
    if (disabled()) m = m * Color(1, 1, 1, 0.5);
    draw_texture_rect(_icon, ir, false, m);
    x += is.x + sep;
  }
  if (!_text.empty() && _para.font()) {
    double th = _para.line_height();
    Vec2 pos(x, content.position.y + std::floor((content.size.y - th) / 2));
    _text_rect = Rect2(pos, Vec2(tw, th));
    TextStyle st;
    st.color = current_font_color();
    st.outline_size = get_theme_constant("outline_size");
    st.outline_color = get_theme_color("font_outline_color");
    st.shadow_color = get_theme_color("font_shadow_color");
    st.shadow_offset =
        Vec2(get_theme_constant("shadow_offset_x"), get_theme_constant("shadow_offset_y"));
    draw_paragraph(_para, pos, st);
  }
  draw_indicator(content);
}

// --- CheckButton ---

CheckButton::CheckButton(std::string text, std::string name)
    : Button(std::move(text), std::move(name)) {
  toggle_mode = true;
  alignment = HAlign::Left;
}

std::shared_ptr<Texture> CheckButton::_current_icon() const {
  bool on = is_pressed();
  if (disabled()) {
    auto t = get_theme_icon(on ? "checked_disabled" : "unchecked_disabled");
    // A theme without the disabled variant falls through to the ordinary icon.
    if (t) return t;
  }
  return get_theme_icon(on ? "checked" : "unchecked");
}

// The base class counts this width in the minimum size and keeps text out of it when drawing. The
// gap is added only when there is text to separate.
double CheckButton::right_reserve() const {
  auto t = _current_icon();
  return t ? t->width() + (text().empty() ? 0 : get_theme_constant("h_separation")) : 0;
}

Vec2 CheckButton::get_minimum_size() const {
  Vec2 m = Button::get_minimum_size();
  auto t = _current_icon();
  if (t) {
    auto sb = get_theme_stylebox("normal");
    double extra = sb ? sb->minimum_size().y : 0;
    // Only height is adjusted here, since the base minimum already includes the icon's width
    // through right_reserve.
    m.y = std::max(m.y, t->height() + extra);
  }
  return m;
}

void CheckButton::draw_indicator(const Rect2& content) {
  auto t = _current_icon();
  if (!t) return;
  // Flush with the right edge and centred vertically: a 16 px icon in 30 px of height sits 7 px
  // down.
  Vec2 p(content.end().x - t->width(),
         content.position.y + std::floor((content.size.y - t->height()) / 2));
  draw_texture(t, p);
}

}  // namespace engine
