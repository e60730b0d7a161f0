#pragma once

#include <memory>
#include <string>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"
#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/style_box.hpp"

namespace tumblo {

class CatView;
class Settings;

/// One runner of an online match: its hero rendered off screen at the size and rate of the
/// graphics settings, posed from the row's velocity and flags, with a ground shadow, shield,
/// stun stars, name tag and pass cosmetics drawn around its feet (the node's origin). Without a
/// display an orange disc stands in for the hero.
class OnlineRunnerView : public engine::Node2D {
 public:
  /// Flag bits of a runner row.
  static constexpr int FLAG_ALIVE = 1, FLAG_RESPAWNING = 4, FLAG_SHIELDED = 8, FLAG_STUNNED = 16,
                       FLAG_BOT = 32;
  /// Draw order of the own runner and of the others.
  static constexpr int Z_LOCAL = 20, Z_OTHER = 10;
  /// Speed above which a runner is in the air, px/s.
  static constexpr double AIR_VY = 40.0;
  /// Hit flash after a stun, seconds.
  static constexpr double HIT_FLASH_S = 0.35;
  /// Landing squash, seconds.
  static constexpr double SQUASH_S = 0.25;
  /// Render widths of the other runners at quality tier 0 and above, px.
  static constexpr int REMOTE_PX_LOW = 128, REMOTE_PX = 150;
  /// Name tag font size, px.
  static constexpr int TAG_SIZE = 24;
  /// Name tag baseline above the feet, px.
  static constexpr double TAG_BASELINE = 150.0;
  /// Tag text of the own runner.
  static constexpr const char* TEXT_YOU = "KAMU";
  /// Suffix of a bot's tag.
  static constexpr const char* TEXT_BOT = " · AI";

  /// A view named `name` (setup fills it).
  explicit OnlineRunnerView(std::string name = "OnlineRunnerView");
  ~OnlineRunnerView() override;

  /// The skin of a roster entry: its `skin`, 24 when it has none or none that fits an int.
  static int roster_skin(const engine::Json& entry);
  /// Sets the fields and keeps a copy of `outfit`; returns the view. Call before it enters the
  /// tree: entering builds the hero of that skin and outfit.
  OnlineRunnerView* setup(int skin, std::string name, bool is_local, bool is_bot, int team,
                          const engine::Json& outfit = engine::Json::object());
  /// Takes one runner row [x, y, vx, vy, flags, facing, ...]: velocity, flags, facing, the hit
  /// flash and landing squash, and the visibility.
  void apply(const engine::Json& row);
  /// Re-reads render size, cadence, skin effect and outline from the graphics settings.
  void apply_graphics();

  int skin = 24;                                 ///< Skin id.
  std::string display_name;                      ///< Name on the tag.
  bool is_local = false;                         ///< The player's own runner.
  bool is_bot = false;                           ///< A bot by the roster.
  int team = -1;                                 ///< 0 blue, 1 orange, -1 none.
  engine::Json outfit = engine::Json::object();  ///< The runner's cosmetics (own copy).
  engine::Vec2 vel;                              ///< The row's (vx, vy), px/s.
  int flags = 0;                                 ///< The row's flag bits.
  int facing = 1;                                ///< 1 right, -1 left.
  bool won = false;                              ///< Podium: cheering; set before entering.
  /// Widest the name tag may be, px in the view's own scale (0: as wide as its text); a longer
  /// name is shortened with "…".
  double tag_max_width = 0;

  /// The pose the next render uses.
  std::string pose() const;
  /// The tag's text.
  std::string tag_text() const;
  /// The tag's text as drawn: tag_text() shortened to tag_max_width.
  std::string shown_tag_text() const;
  /// The tag's box in the view's own coordinates (empty without a font).
  engine::Rect2 tag_rect() const;
  /// Tag box colour.
  engine::Color tag_color() const;
  /// The outfit the hero was built with.
  const engine::Json& worn_outfit() const { return _worn; }
  /// Render width, px (0 without a 3D view).
  int render_px() const { return _px; }
  /// Renders per second.
  int cadence() const { return _cadence; }
  /// Hit flash left, seconds.
  double hit_flash() const { return _hit_flash; }
  /// Squash left, seconds.
  double squash() const { return _squash; }
  /// Renders asked for since creation.
  int renders() const { return _renders; }
  /// The off-screen hero view, null without a display.
  CatView* hero_view() const { return _view; }
  /// The picture showing it, null without a display.
  engine::Sprite2D* picture() const { return _sprite; }

  void enter_tree() override;
  void process(double delta) override;
  void draw() override;

 private:
  Settings* _settings() const;
  void _layout_picture();
  int _wanted_px() const;
  int _wanted_cadence() const;

  CatView* _view = nullptr;
  engine::Sprite2D* _sprite = nullptr;
  engine::Json _worn = engine::Json::object();
  bool _made = false;
  double _anim = 0, _render_clock = 0, _hit_flash = 0, _squash = 0;
  int _cadence = 30;
  int _px = 0, _base_px = 0;
  engine::Vec2 _base_size;
  bool _prev_stun = false, _prev_air = false;
  int _renders = 0;
  engine::StyleBoxFlat _tag_box;
};

}  // namespace tumblo
