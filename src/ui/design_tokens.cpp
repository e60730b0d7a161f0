/*
 * Builds the styles and small widgets that share one look. The button and the chip take their
 * backgrounds from panel() and then adjust them, while icons, labels and press feedback come from
 * UIKit. Each call makes new objects, so a caller can change what it receives without affecting
 * another widget.
 */
#include "src/ui/design_tokens.hpp"

#include <cmath>

#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

std::shared_ptr<engine::StyleBoxFlat> DS::panel(const Color& bg, double radius, const Color& border,
                                                double bw, double shadow) {
  auto sb = std::make_shared<engine::StyleBoxFlat>();
  sb->bg_color = bg;
  sb->set_corner_radius_all(radius);
  sb->corner_detail = 8;
  sb->anti_aliased = true;
  sb->border_color = border;
  // With a zero width the style box keeps its own default border widths; the border colour is set
  // either way.
  if (bw > 0) sb->set_border_width_all(bw);
  if (shadow > 0) {
    sb->shadow_color = Color(0.16, 0.1, 0.05, 0.28);
    sb->shadow_size = shadow;
    // The shadow drops by half its size: the default 6 moves it down by 3.
    sb->shadow_offset = Vec2(0, 0.5 * shadow);
  } else {
    sb->shadow_size = 0;
  }
  sb->set_content_margins(PAD, 14, PAD, 14);
  return sb;
}

std::unique_ptr<engine::Button> DS::round_button(std::string_view kind, const Color& bg,
                                                 std::function<void()> cb, double side,
                                                 const Color& fg) {
  auto b = std::make_unique<engine::Button>(std::string(), "RoundButton");
  b->focus_mode = engine::FocusMode::None;
  b->set_custom_minimum_size(Vec2(side, side));
  // Half the side makes the square a circle: 84 gives a radius of 42, and an odd 85 is rounded
  // down to 42 too.
  const double r = std::floor(side / 2);
  auto normal = panel(bg, r, Color(1, 1, 1, 0.9), 4, 5);
  // The shadow size shrinks from 5 to 1 when pressed and to 0 when disabled, so the button seems
  // to sink.
  auto pressed = panel(bg.darkened(0.12), r, Color(1, 1, 1, 0.9), 4, 1);
  auto disabled = panel(bg.lerp(Color::hex("b9b2a6"), 0.7), r, Color(1, 1, 1, 0.5), 4, 0);
  b->add_theme_stylebox_override("normal", normal);
  // Hover looks like normal but has its own copy, so changing one style later leaves the other
  // alone.
  b->add_theme_stylebox_override("hover", normal->clone());
  b->add_theme_stylebox_override("pressed", pressed);
  b->add_theme_stylebox_override("hover_pressed", pressed->clone());
  b->add_theme_stylebox_override("disabled", disabled);
  b->add_theme_stylebox_override("focus", std::make_shared<engine::StyleBoxEmpty>());
  auto icon = UIKit::icon(kind, fg, 0);
  icon->set_anchors_preset(engine::LayoutPreset::FullRect);
  // A quarter of the side is left free at each edge, so an 84 px button holds a 42 px icon.
  icon->set_offset(engine::Side::Left, side / 4);
  icon->set_offset(engine::Side::Top, side / 4);
  icon->set_offset(engine::Side::Right, -side / 4);
  icon->set_offset(engine::Side::Bottom, -side / 4);
  b->add_child(std::move(icon));
  // Calling an empty std::function throws, so a button without a callback gets no connection.
  if (cb) b->pressed.connect(b.get(), [cb = std::move(cb)] { cb(); });
  UIKit::juice(b.get());
  return b;
}

std::unique_ptr<engine::PanelContainer> DS::chip(std::string_view kind, std::string_view text,
                                                 const Color& bg, const Color& fg, int font_size) {
  auto p = std::make_unique<engine::PanelContainer>();
  p->set_name("Chip");
  p->mouse_filter = engine::MouseFilter::Ignore;
  auto sb = panel(bg, 18, Color(0, 0, 0, 0), 0, 0);
  // Replaces the wider margins that panel() has just set.
  sb->set_content_margins(10, 4, 14, 4);
  p->add_theme_stylebox_override("panel", sb);
  auto* row = p->make_child<engine::HBoxContainer>("Row");
  row->add_theme_constant_override("separation", 6);
  row->mouse_filter = engine::MouseFilter::Ignore;
  if (!kind.empty()) {
    // The icon is 6 px larger than the font size: 23 beside the default 17.
    auto i = UIKit::icon(kind, fg, font_size + 6);
    i->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    row->add_child(std::move(i));
  }
  auto l = UIKit::label(text, {}, font_size, fg);
  if (auto f = title_font()) l->add_theme_font_override("font", f);
  l->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  row->add_child(std::move(l));
  return p;
}

std::shared_ptr<engine::Font> DS::title_font() {
  return ThemeBuilder::display_font();
}

}  // namespace tumblo
