#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rect2.hpp"
#include "engine/render/canvas_shader.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/simple_controls.hpp"

namespace tumblo {

/// The animated full-screen background of the bolder menu screens in one of four palettes:
/// "ocean" (light spot, sheen, rising bubbles), "royal" (warm spot, sheen, sparkles), "pop"
/// (sunburst, falling confetti) and "meadow" (a landscape brought to life by sun rays,
/// waterfalls, a lamp, butterflies, seeds, leaves and wind). Follows reduced motion and the
/// quality tier of Settings. Fills its parent and never takes the pointer.
class V3Backdrop : public engine::Control {
 public:
  /// Frames of the live meadow animation.
  static constexpr int LIVE_FRAMES = 78;
  /// Size of one live frame, px.
  static constexpr engine::Vec2 LIVE_SIZE{640, 360};
  /// Length of the live loop, s.
  static constexpr double LIVE_DURATION = 2.6;
  /// Frames per atlas page.
  static constexpr int LIVE_PAGE_CAPACITY = 20;
  /// The atlas pages.
  static constexpr std::array<std::string_view, 4> LIVE_PATHS = {
      "assets/ui/v3/bg/live_meadow/atlas_0.png", "assets/ui/v3/bg/live_meadow/atlas_1.png",
      "assets/ui/v3/bg/live_meadow/atlas_2.png", "assets/ui/v3/bg/live_meadow/atlas_3.png"};
  /// The still meadow picture.
  static constexpr std::string_view MEADOW = "assets/ui/v3/bg/lobby_meadow.png";
  /// Colours of the pop palette's bits.
  static constexpr std::array<std::string_view, 7> POP_COLS = {
      "ffe14a", "4fe0ff", "ff5fae", "7cf06a", "ffffff", "ff9a2e", "b98bff"};

  /// One drifting particle.
  struct Bit {
    double x, y, s, v, ph;
    bool fly = false;
  };

  /// A backdrop of `palette`.
  explicit V3Backdrop(std::string palette = "ocean");
  ~V3Backdrop() override;
  /// The palette name.
  const std::string& palette() const { return _palette; }
  /// Sets the palette and applies it at once when shown.
  void set_palette(std::string p);
  /// Animation time, s.
  double time() const { return _t; }
  /// The bits (7 or 14, fixed at creation).
  const std::vector<Bit>& bits() const { return _bits; }
  /// The meadow's seeds (made at the first meadow use).
  const std::vector<Bit>& seeds() const { return _seeds; }
  /// True while the live animation shows.
  bool live_showing() const { return _live_showing; }
  /// True once an atlas page failed (for the life of this backdrop).
  bool live_failed() const { return _live_failed; }
  /// True while the wind shader is on the picture.
  bool wind_on() const;
  /// The background picture control.
  engine::TextureRect* picture() const { return _picture; }
  /// Meadow redraws so far (tests read the cadence).
  int meadow_updates() const { return _meadow_updates; }

  /// The live frame shown at time t for a quality tier (tiers clamped to 0 … 2).
  static int live_frame(double t, int tier);
  /// The atlas page of a frame and the frame's region on it, px.
  static std::pair<int, engine::Rect2> live_region(int frame);

  void enter_tree() override;
  void process(double dt) override;
  void draw() override;

 protected:
  void size_changed() override;

 private:
  void _apply();
  void _update_meadow();
  bool _try_live();
  void _drop_live();
  void _draw_spot_and_bits(bool royal);
  void _draw_pop();
  void _draw_meadow();
  bool _reduced() const;
  int _tier() const;

  std::string _palette;
  double _t = 0.0;
  std::vector<Bit> _bits;
  std::vector<Bit> _seeds;
  engine::TextureRect* _picture = nullptr;
  std::shared_ptr<engine::CanvasMaterial> _wind;
  std::vector<std::shared_ptr<engine::Texture>> _pages;
  bool _live_failed = false;
  bool _live_showing = false;
  int _frame = -1;
  int _last_reduced = -1;
  int _last_tier = -1;
  double _since_update = 0.0;
  int _meadow_updates = 0;
  engine::Rect2 _placed;  // where the still meadow picture lies
};

}  // namespace tumblo
