#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

/// The hero shown on a menu stage: its skin and outfit, its tap reaction and its wave.
class StageHero {
 public:
  /// Skin id shown.
  int64_t skin_id = 24;
  /// Outfit shown (slot → item).
  engine::Json outfit = engine::Json::object();
  /// Starts the tap reaction; false while one still runs.
  bool tap();
  /// Waves for `seconds`.
  void cheer(double seconds = 1.6) { _cheer_left = seconds; }
  /// Seconds of waving left.
  double cheer_left() const { return _cheer_left; }
  /// Seconds of tap reaction left.
  double tap_left() const { return _tap_left; }
  /// Advances the reactions by dt seconds.
  void step(double dt);

 private:
  double _cheer_left = 0.0;
  double _tap_left = 0.0;
};

/// The menus' hero stage until the 3D stage exists: the skin's portrait standing on a floor
/// ellipse. A press released within TAP_SLOP px over the hero reports hero_tapped.
class PortraitStage : public engine::Control {
 public:
  /// Largest pointer travel of a tap, px.
  static constexpr double TAP_SLOP = 14.0;
  /// The default portrait.
  static constexpr std::string_view DEFAULT_PORTRAIT = "assets/startup/mascot_24.png";

  /// An empty stage named "Stage" (the hero is built when it enters the tree).
  PortraitStage();
  /// Shows another skin and outfit.
  void show_skin(int64_t skin, const engine::Json& outfit);
  /// The hero, or null before the stage built it.
  StageHero* hero() { return _hero.get(); }
  /// −1 waves on its own only on a village stage (never here), 1 always, 0 never; read when the
  /// hero is built.
  int auto_wave_override = -1;
  /// Emitted on a tap on the hero.
  engine::Signal<> hero_tapped;
  /// The rectangle of the hero's portrait, px in the stage.
  engine::Rect2 hero_rect() const;
  /// The portrait path of a skin: its hero's portrait, the classic cat faces for 0-16, else the
  /// default.
  static std::string portrait_for(int64_t skin);

  void enter_tree() override;
  void process(double dt) override;
  void draw() override;
  void gui_input(const engine::InputEvent& e) override;

 private:
  std::unique_ptr<StageHero> _hero;
  std::shared_ptr<engine::Texture> _portrait;
  engine::Vec2 _press_at;
  bool _pressing = false;
  bool _auto_wave = false;
  double _t = 0.0;
  double _next_wave = 4.0;
};

}  // namespace tumblo
