#pragma once

#include <optional>
#include <string>

#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"
#include "engine/math/rect2.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/ui/sub_viewport_container.hpp"
#include "src/stage/hero_stage.hpp"

namespace tumblo {

/// The drawn preview of a Rodu Zada cosmetic over a stage: a frame or sparkles that fade in, hold
/// and fade out, then remove themselves.
class PolarisPreview : public engine::Control {
 public:
  /// Fade-in, hold and fade-out times (s).
  static constexpr double FADE_IN = 0.42, HOLD = 1.5, FADE_OUT = 0.45;
  /// A preview of `item` (one of StageView's four preview items).
  explicit PolarisPreview(std::string item);
  /// The item shown.
  const std::string& item() const { return _item; }
  /// Seconds since the start.
  double elapsed() const { return _t; }
  /// Opacity now.
  double opacity() const;
  /// Centre of sparkle `i` (0-11) in local px.
  engine::Vec2 sparkle_at(int i) const;
  /// The preview's colour.
  engine::Color colour() const;
  void draw() override;
  void process(double dt) override;
  void size_changed() override { queue_redraw(); }

 private:
  std::string _item;
  double _t = 0;
};

/// A 2D control showing a live 3D hero stage: its own world and viewport sized to the control,
/// taps on the hero become reactions and drags turn it.
class StageView : public engine::SubViewportContainer {
 public:
  /// Distance a press must move to count as a drag (px).
  static constexpr double DRAG_THRESHOLD = 14;
  /// Turn per px of horizontal drag (rad).
  static constexpr double YAW_PER_PX = 0.012;

  /// A view named "StageView".
  StageView();
  ~StageView() override;

  // --- settings (before entering the tree) ---
  std::string variant = "village";           ///< Set of the stage.
  bool transparent = false;                  ///< Transparent picture around the hero.
  std::string camera_preset = "lobby";       ///< Camera placement.
  bool allow_rotate = false;                 ///< Drags on the hero turn it.
  engine::Rect2 tap_zone{0.36, 0.22, 0.28, 0.66};  ///< Where presses start (fractions of the size).
  int initial_skin = -1;                     ///< First skin; -1: the equipped skin and saved outfit.
  engine::Json initial_outfit = engine::Json::object();  ///< Outfit with `initial_skin`.
  bool initial_hero_visible = true;          ///< Hero shown from the start.
  int auto_wave_override = -1;               ///< -1: waves on "village" only; 0 never; 1 always.
  /// Share of the control's height (0 to 0.5) left above the camera placement's framing: the
  /// placement fills the lower part as it would fill the whole, and the picture goes on above it.
  double headroom = 0;
  /// Blink and wave source for the hero (its own when null); set before entering the tree.
  engine::Rng* rng = nullptr;

  /// Emitted when a tap on the hero started a reaction.
  engine::Signal<> hero_tapped;

  /// The hero, or null before the view is in the tree.
  HeroActor* hero() const { return _stage ? _stage->hero : nullptr; }
  /// The stage, or null before the view is in the tree.
  HeroStage* stage() const { return _stage; }
  /// The viewport.
  engine::SubViewport* viewport() const { return _viewport; }
  /// The preview overlay, or null.
  PolarisPreview* preview() const { return _preview; }
  /// Puts another skin and outfit on the hero (nothing before the view is in the tree).
  void show_skin(int skin, const engine::Json& outfit);
  /// Shows or hides the hero and its shadow; hiding drops the tracked pointer.
  void set_hero_visible(bool v);
  /// Plays the drawn preview of one of the four preview items; others are ignored.
  void preview_polaris_item(const std::string& item);
  /// True while a pointer is tracked.
  bool tracking() const { return _pointer.has_value(); }
  /// Drops the tracked pointer (no tap follows).
  void drop_pointer() { _pointer.reset(); }
  /// Applies the render quality of the settings.
  void apply_quality();
  /// Fits the "party" camera to the control's aspect.
  void fit_party_camera();
  /// Field of view of the "party" camera on a control of `aspect` (width / height), degrees.
  static double party_fov(double aspect);
  /// Widens the camera's picture upwards by `headroom`, keeping the placement's framing below.
  void fit_headroom();
  /// The box the drawn hero covers in the control (local units): every vertex of its shown
  /// meshes through the stage camera; empty when no hero is shown.
  engine::Rect2 hero_box() const;

  void enter_tree() override;
  void gui_input(const engine::InputEvent& e) override;
  void size_changed() override;

 private:
  bool _in_zone(engine::Vec2 local) const;
  void _press(int pointer, engine::Vec2 at);
  void _release(int pointer, engine::Vec2 at);
  void _move(int pointer, engine::Vec2 at, engine::Vec2 relative);
  bool _hero_shown() const;

  static constexpr int MOUSE = -1;
  engine::SubViewport* _viewport = nullptr;
  HeroStage* _stage = nullptr;
  PolarisPreview* _preview = nullptr;
  std::optional<int> _pointer;
  engine::Vec2 _press_at;
  bool _dragged = false;
};

}  // namespace tumblo
