/*
 * Lays an optional icon and a label over the skin that the base button draws, whose own text is
 * kept empty. The row is built on first entering the tree; a new icon kind rebuilds it, while a
 * new label text or theme only restyles it. Restyling copies the theme's font values onto the
 * label and drops the remembered draw mode. Every draw compares the current mode with that memory
 * first, so offsets and colours are set again only when one of them has changed.
 */
#include "src/ui/components/premium_button.hpp"

#include <algorithm>

#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Side;
using engine::Vec2;

PremiumButton::PremiumButton() : engine::Button({}, "PremiumButton") {
  focus_mode = engine::FocusMode::None;
}

void PremiumButton::enter_tree() {
  engine::Button::enter_tree();
  if (!_built) _build();
  UIKit::juice(this);
}

// Before the first build only label_text is stored; _build reads it when the button enters the
// tree.
void PremiumButton::set_label(std::string text) {
  label_text = std::move(text);
  if (_label) {
    _label->set_text(label_text);
    _restyle();
  }
}

// After the first build this replaces the whole row, so pointers taken earlier from row(), label()
// or icon() must not be kept across the call.
void PremiumButton::set_icon_kind(std::string kind) {
  icon_kind = std::move(kind);
  if (_built) _build();
}

void PremiumButton::_build() {
  // The label and icon are children of the row and go with it, so all three pointers are cleared
  // together. _icon then stays null if the new kind is empty.
  if (_row) {
    _row->free_now();
    _row = nullptr;
    _label = nullptr;
    _icon = nullptr;
  }
  set_text({});
  auto row = std::make_unique<engine::HBoxContainer>("Row");
  row->alignment = engine::BoxAlignment::Center;
  row->add_theme_constant_override("separation", 10);
  row->mouse_filter = engine::MouseFilter::Ignore;
  row->set_anchors_preset(engine::LayoutPreset::FullRect);
  _row = add_child(std::move(row));
  if (!icon_kind.empty()) {
    auto i = UIKit::icon(icon_kind, engine::Color(1, 1, 1, 1), 30);
    i->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    _icon = _row->add_child(std::move(i));
  }
  auto l = UIKit::label(label_text);
  l->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _label = _row->add_child(std::move(l));
  _built = true;
  _restyle();
}

void PremiumButton::theme_changed() {
  engine::Button::theme_changed();
  if (_built) _restyle();
}

void PremiumButton::_restyle() {
  if (!_label) return;
  _label->add_theme_font_override("font", get_theme_font("font"));
  _label->add_theme_font_size_override("font_size", get_theme_font_size("font_size"));
  const engine::Color outline = get_theme_color("font_outline_color");
  _label->add_theme_color_override("font_outline_color", outline);
  _label->add_theme_constant_override("outline_size",
                                      outline.a > 0 ? get_theme_constant("outline_size") : 0);
  // Forces _apply_state past its early return: the mode may be the same, but the margins and
  // colours of the theme may not be.
  _last_mode = -1;
  _apply_state();
  update_minimum_size();
}

Vec2 PremiumButton::get_minimum_size() const {
  double hs = 24, vs = 20;
  if (auto sb = get_theme_stylebox("normal")) {
    hs = sb->content_margin(Side::Left) + sb->content_margin(Side::Right);
    vs = sb->content_margin(Side::Top) + sb->content_margin(Side::Bottom);
  }
  const Vec2 r = _row ? _row->combined_minimum_size() : Vec2();
  // The content sets the size unless min_size is larger. With a 120 x 30 row and the fallback
  // margins the width is 120 + 24 + 8 = 152, and the height is 64 because 30 + 20 is less.
  return Vec2(std::max(min_size.x, r.x + hs + 8), std::max(min_size.y, r.y + vs));
}

void PremiumButton::_apply_state() {
  if (!_row) return;
  const engine::ButtonDrawMode mode = draw_mode();
  const int m = static_cast<int>(mode);
  if (m == _last_mode) return;
  _last_mode = m;
  const bool down =
      mode == engine::ButtonDrawMode::Pressed || mode == engine::ButtonDrawMode::HoverPressed;
  auto normal = get_theme_stylebox("normal");
  auto pressed = get_theme_stylebox("pressed");
  // Only the top and bottom margins come from the pressed skin, which makes the content sink
  // without moving sideways.
  auto margins = down && pressed ? pressed : normal;
  if (normal) {
    _row->set_offset(Side::Left, normal->content_margin(Side::Left));
    _row->set_offset(Side::Right, -normal->content_margin(Side::Right));
  }
  if (margins) {
    _row->set_offset(Side::Top, margins->content_margin(Side::Top));
    _row->set_offset(Side::Bottom, -margins->content_margin(Side::Bottom));
  }
  engine::Color col = get_theme_color("font_color");
  // Disabled wins over pressed. The pressed colour is kept for toggle buttons; a plain button held
  // down stays in font_color.
  if (mode == engine::ButtonDrawMode::Disabled)
    col = get_theme_color("font_disabled_color");
  else if (toggle_mode && down)
    col = get_theme_color("font_pressed_color");
  if (_label) _label->add_theme_color_override("font_color", col);
  if (_icon) _icon->set_color(col);
}

void PremiumButton::draw() {
  _apply_state();
  engine::Button::draw();
}

}  // namespace tumblo
