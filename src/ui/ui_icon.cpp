/*
 * Paints one tinted icon across the control's rectangle through the shared painter, which fetches
 * currency pictures through a callback.
 */
#include "src/ui/ui_icon.hpp"

#include "src/ui/icon_paint.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {

UiIcon::UiIcon(std::string k, engine::Color c)
    : engine::Control("UiIcon"), kind(std::move(k)), color(c) {
  mouse_filter = engine::MouseFilter::Ignore;
}

std::shared_ptr<engine::Texture> UiIcon::texture_for(std::string_view k) {
  // Only currency kinds reach the texture loader, so "star" never asks for a picture
  // "assets/currency/star.png".
  if (!is_currency_kind(k)) return nullptr;
  return ThemeBuilder::load_texture("assets/currency/" + std::string(k) + ".png");
}

void UiIcon::set_kind(std::string k) {
  kind = std::move(k);
  queue_redraw();
}

void UiIcon::set_color(const engine::Color& c) {
  color = c;
  queue_redraw();
}

void UiIcon::draw() {
  paint_icon_cached(canvas(), kind, engine::Rect2(engine::Vec2(), size()), color,
                    [](std::string_view k) { return texture_for(k); });
}

}  // namespace tumblo
