#pragma once

#include <memory>
#include <string>

#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"
#include "engine/math/rect2.hpp"
#include "engine/ui/control.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// How a menu's hero stage is set up; given before the stage enters the tree.
struct MenuStageSettings {
  std::string variant = "village";      ///< Set: "village", "studio", "podium" or "podium_v3".
  bool transparent = false;             ///< The screen shows through around the hero.
  std::string camera_preset = "lobby";  ///< Camera placement ("lobby", "showroom", "prerace", …).
  bool allow_rotate = false;            ///< Drags on the hero turn it.
  engine::Rect2 tap_zone{0.36, 0.22, 0.28, 0.66};  ///< Where presses start (fractions of the size).
  int auto_wave_override = -1;       ///< -1: waves on "village" only; 0 never; 1 always.
  double headroom = 0;               ///< Share of the height above the camera's framing (0 to 0.5).
  bool initial_hero_visible = true;  ///< Hero shown from the start.
  int initial_skin = -1;             ///< First skin; -1: the equipped skin and saved outfit.
  engine::Json initial_outfit = engine::Json::object();  ///< Outfit with `initial_skin`.
};

/// A menu screen's hero stage: shows a skin in an outfit, cheers, reacts to taps and reports
/// them. It remembers what it was asked to show, whatever draws it (the 3D stage of the
/// application host, or nothing in a tree without the host).
class MenuStage : public engine::Control {
 public:
  /// A stage named `name` set up by `settings`.
  explicit MenuStage(MenuStageSettings settings, std::string name = "Stage");
  /// The settings it was made with.
  const MenuStageSettings& settings() const { return _settings; }

  /// Shows `skin` with `outfit` (slot → piece id).
  void show_skin(int skin, const engine::Json& outfit);
  /// Lets the hero wave for `seconds`.
  void cheer(double seconds = 1.6);
  /// Starts the hero's tap reaction; false when none started (one still runs, or no hero).
  bool tap();
  /// Shows or hides the hero.
  void set_hero_visible(bool v);
  /// Plays the drawn preview of `item` (an item id such as "trail:polaris").
  void preview_item(const std::string& item);

  /// Skin shown (the equipped one once a stage set to -1 entered the tree).
  int skin() const { return _skin; }
  /// Outfit shown.
  const engine::Json& outfit() const { return _outfit; }
  /// Whether the hero is shown.
  bool hero_visible() const { return _hero_visible; }
  /// Number of cheers asked for.
  int cheers() const { return _cheers; }
  /// The last item previewed ("" when none).
  const std::string& previewed() const { return _previewed; }

  /// True once the drawn hero exists (after entering the tree).
  virtual bool has_hero() const = 0;
  /// Seconds of waving left.
  virtual double cheer_left() const = 0;
  /// Where a tap reaches the hero, px in the stage.
  virtual engine::Rect2 hero_rect() const = 0;
  /// The box the drawn hero covers, px in the stage; empty while it is hidden. Without a drawn
  /// figure the tap zone stands for it.
  virtual engine::Rect2 figure_rect() const { return _hero_visible ? hero_rect() : engine::Rect2(); }

  /// Emitted when a tap on the hero started a reaction.
  engine::Signal<> hero_tapped;

  void enter_tree() override;

 protected:
  /// Puts the skin and outfit on the drawn hero.
  virtual void apply_skin(int skin, const engine::Json& outfit) = 0;
  /// Makes the drawn hero wave for `seconds`.
  virtual void apply_cheer(double seconds) = 0;
  /// Starts the drawn hero's tap reaction; true when one started.
  virtual bool apply_tap() = 0;
  /// Shows or hides the drawn hero.
  virtual void apply_hero_visible(bool v) = 0;
  /// Plays the drawn item preview.
  virtual void apply_preview(const std::string& item) = 0;

 private:
  MenuStageSettings _settings;
  int _skin = 24;
  engine::Json _outfit = engine::Json::object();
  bool _hero_visible = true;
  bool _skin_given = false;
  bool _entered = false;
  int _cheers = 0;
  std::string _previewed;
};

/// What makes the 3D menu stage: the application host offers it.
class MenuStageMaker {
 public:
  virtual ~MenuStageMaker() = default;
  /// A new 3D stage named `name` set up by `settings`.
  virtual std::unique_ptr<MenuStage> make_menu_stage(const MenuStageSettings& settings,
                                                     const std::string& name) = 0;
};

/// A stage from the tree's maker (the application host), else a HeadlessMenuStage.
std::unique_ptr<MenuStage> make_menu_stage(const engine::SceneTree* tree,
                                           const MenuStageSettings& settings,
                                           const std::string& name = "Stage");

}  // namespace tumblo
