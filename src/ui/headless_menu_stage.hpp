#pragma once

#include <string>

#include "src/ui/menu_stage.hpp"

namespace tumblo {

/// The menu stage where the tree offers no maker of the 3D one: a tree without the application
/// host, as in the unit tests of the menu widgets. The program always has the host's 3D stage
/// (headless too), so players never see this. It draws nothing and has no hero: it only
/// remembers what it was asked to show (MenuStage does), never waves and refuses every tap.
class HeadlessMenuStage final : public MenuStage {
 public:
  /// A stage named `name` set up by `settings`.
  explicit HeadlessMenuStage(MenuStageSettings settings = {}, std::string name = "Stage")
      : MenuStage(std::move(settings), std::move(name)) {}

  /// False: there is no drawn hero.
  bool has_hero() const override { return false; }
  /// 0: nothing waves.
  double cheer_left() const override { return 0; }
  /// The tap zone of the settings, px in the stage.
  engine::Rect2 hero_rect() const override {
    const engine::Rect2& z = settings().tap_zone;
    return engine::Rect2(z.position.x * size().x, z.position.y * size().y, z.size.x * size().x,
                         z.size.y * size().y);
  }

 protected:
  void apply_skin(int, const engine::Json&) override {}
  void apply_cheer(double) override {}
  bool apply_tap() override { return false; }
  void apply_hero_visible(bool) override {}
  void apply_preview(const std::string&) override {}
};

}  // namespace tumblo
