/*
 * Fills in one fixed set of stage settings, varying just skin and outfit, and creates a preview
 * from them with a minimum size.
 */
#include "src/ui/account/hero_preview.hpp"

namespace tumblo {

MenuStageSettings hero_preview_settings(int skin, const engine::Json& outfit) {
  MenuStageSettings s;
  s.variant = "podium_v3";
  s.camera_preset = "showroom";
  s.allow_rotate = true;
  s.auto_wave_override = 0;
  s.tap_zone = engine::Rect2(0.2, 0.1, 0.6, 0.85);
  s.initial_skin = skin;
  // Anything but an object, such as null, becomes an empty outfit, so the stage receives an object
  // in every case.
  s.initial_outfit = outfit.is_object() ? outfit : engine::Json::object();
  return s;
}

std::unique_ptr<HeroPreview> make_hero_preview(const engine::SceneTree* tree, engine::Vec2 min_size,
                                               int skin, const engine::Json& outfit) {
  std::unique_ptr<HeroPreview> p =
      make_menu_stage(tree, hero_preview_settings(skin, outfit), "HeroPreview");
  p->set_custom_minimum_size(min_size);
  return p;
}

}  // namespace tumblo
