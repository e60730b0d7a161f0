#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"
#include "src/ui/menu_stage.hpp"

namespace tumblo {

/// The menu stage without the 3D one (builds and tests without the application host): the
/// skin's portrait standing on a floor ellipse. A press released within TAP_SLOP px over the hero
/// starts its tap reaction and reports hero_tapped.
class PortraitStage : public MenuStage {
 public:
  /// Largest pointer travel of a tap, px.
  static constexpr double TAP_SLOP = 14.0;
  /// Seconds of the tap reaction.
  static constexpr double TAP_REACTION = 0.6;
  /// Seconds between automatic waves.
  static constexpr double WAVE_EVERY = 6.0;
  /// The default portrait.
  static constexpr std::string_view DEFAULT_PORTRAIT = "assets/startup/mascot_24.png";

  /// A stage named `name` set up by `settings` (the portrait is loaded when it enters the tree).
  explicit PortraitStage(MenuStageSettings settings = {}, std::string name = "Stage");
  /// The portrait path of a skin: its hero's portrait, the classic cat faces for 0-16, else the
  /// default.
  static std::string portrait_for(int64_t skin);
  /// Seconds of tap reaction left.
  double tap_left() const { return _tap_left; }
  /// Whether the hero waves on its own.
  bool auto_wave() const { return _auto_wave; }

  bool has_hero() const override { return inside_tree(); }
  double cheer_left() const override { return _cheer_left; }
  engine::Rect2 hero_rect() const override;

  void process(double dt) override;
  void draw() override;
  void gui_input(const engine::InputEvent& e) override;

 protected:
  void apply_skin(int skin, const engine::Json& outfit) override;
  void apply_cheer(double seconds) override { _cheer_left = seconds; }
  bool apply_tap() override;
  void apply_hero_visible(bool v) override;
  void apply_preview(const std::string&) override {}

 private:
  std::shared_ptr<engine::Texture> _portrait;
  engine::Vec2 _press_at;
  bool _pressing = false;
  bool _auto_wave = false;
  double _t = 0.0;
  double _next_wave = 4.0;
  double _cheer_left = 0.0;
  double _tap_left = 0.0;
};

}  // namespace tumblo
