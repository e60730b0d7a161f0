#pragma once

#include <memory>
#include <string>

#include "engine/math/color.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics2d/character_body2d.hpp"
#include "engine/render/style_box.hpp"
#include "src/arena/config/arena_session.hpp"
#include "src/arena/match/ability_system.hpp"

namespace engine {
class Sprite2D;
}

namespace tumblo {
class CatView;
}

namespace tumblo::arena {

class ArenaManager;
class ArenaBot;

/// One animal of a local arena match: a capsule character body moved by the configured
/// platformer physics, steered by the player's input or its bot, hit, launched and eliminated by
/// obstacles. Its position is the point between its feet; the body centre is 46 px above. With a
/// display its hero is rendered off screen at the size and rate of the graphics settings and posed
/// from its state each frame; without one (or without settings) the flat animal stands in. The
/// picture never touches the simulation.
class ArenaRunner : public engine::CharacterBody2D {
 public:
  /// Collision layer of runners.
  static constexpr uint32_t RUNNER_LAYER = 2;
  /// Collision layer of the world.
  static constexpr uint32_t WORLD_LAYER = 1;
  /// Capsule radius (px).
  static constexpr double CAPSULE_RADIUS = 30.0;
  /// Capsule height (px).
  static constexpr double CAPSULE_HEIGHT = 92.0;
  /// Height of the body centre above the feet (px).
  static constexpr double BODY_UP = 46.0;
  /// Seconds after a respawn during which the runner cannot be eliminated.
  static constexpr double RESPAWN_GRACE = 1.0;
  /// Braking of a finished runner (px/s²).
  static constexpr double FINISH_BRAKE = 2000.0;
  /// Horizontal rate while stunned (px/s²).
  static constexpr double STUN_RATE = 900.0;
  /// Render widths of the bots' heroes at quality tier 0 and above (px).
  static constexpr int BOT_PX_LOW = 128, BOT_PX = 150;
  /// Speed above which a runner counts as running (px/s).
  static constexpr double RUN_VX = 30.0;
  /// The player's name tag text.
  static constexpr const char* PLAYER_TAG = "KAMU";
  /// Baseline of the name tag above the feet with and without the 3D view (px).
  static constexpr double TAG_BASELINE_VIEW = 196.0, TAG_BASELINE_FLAT = 150.0;
  /// Name tag text size, box height, margin and corner radius (px).
  static constexpr int TAG_SIZE = 22, TAG_HEIGHT = 30, TAG_MARGIN = 10, TAG_RADIUS = 14;
  /// Height of the stun stars' circle above the feet with and without the 3D view (px).
  static constexpr double STARS_VIEW = 170.0, STARS_FLAT = 126.0;
  /// Length of a blink (s).
  static constexpr double BLINK_TIME = 0.12;

  /// A runner (setup fills it).
  explicit ArenaRunner(std::string name = "ArenaRunner");
  ~ArenaRunner() override;

  /// Fills the fields from a roster entry and keeps the match; returns the runner.
  ArenaRunner* setup(const SessionRosterEntry& entry, ArenaManager* match);

  ArenaManager* arena = nullptr;  ///< The match (not owned).
  std::string id;                 ///< Roster id.
  std::string display_name;       ///< Display name.
  std::string species = "cat";    ///< Species.
  engine::Color body_color;       ///< Body colour.
  bool is_player = false;         ///< The player's runner.
  int64_t skin_id = 24;           ///< Skin id.
  std::unique_ptr<ArenaBot> bot;  ///< The bot steering it, or none.
  double input_axis = 0;          ///< Horizontal input −1..1.
  bool jump_held = false;         ///< Jump control held.
  double facing = 1;              ///< Looking direction ±1.
  double stun = 0;                ///< Stun left (s).
  double shield = 0;              ///< Shield left (s).
  bool alive = true;              ///< Still in the match.
  bool finished = false;          ///< Crossed the finish.
  int kicks = 0;                  ///< Kicks that hit someone.
  engine::Vec2 checkpoint;        ///< Respawn point in a race.
  double speed_mult = 1.0;        ///< Run-speed factor of this step (obstacles set it).

  /// True when alive, not finished, not stunned and the match is in play.
  bool can_act() const;
  /// Remembers a jump press for the configured buffer time.
  void press_jump();
  /// Knock-back with a stun (ignored with a shield, or when out or finished).
  void hit(engine::Vec2 impulse, double stun_time);
  /// Launch upward at `vy` (kept by the jump cut until falling).
  void launch(double vy);
  /// Out of the match, or back at the checkpoint in a race (decided by the match).
  void eliminate(const std::string& reason = "");
  /// Puts the runner back at `point` with a short grace.
  void respawn_at(engine::Vec2 point);
  /// The runner's own fixed step (called by the match after its tick, in roster order).
  void fixed_step(double dt);

  /// Jump buffer left (s).
  double jump_buffer() const { return _jump_buffer; }
  /// Coyote time left (s).
  double coyote() const { return _coyote; }
  /// Respawn grace left (s).
  double grace() const { return _grace; }
  /// Launched and not yet falling.
  bool launched() const { return _launched; }
  /// Squash (−1..1).
  double squash() const { return _squash; }
  /// The runner's kick, dash and banana.
  AbilitySystem abilities{this};

  /// The pose the next hero render uses.
  std::string pose() const;
  /// The name tag's text: "KAMU" for the player, else the display name.
  std::string tag_text() const;
  /// True while the eyes are shut for a blink.
  bool blinking() const { return _blink_left > 0; }
  /// Seconds to the next blink (while the eyes are open).
  double next_blink() const { return _blink_wait; }
  /// Baseline of the name tag (y, px; negative is up).
  double tag_baseline() const { return -(_view ? TAG_BASELINE_VIEW : TAG_BASELINE_FLAT); }
  /// The outfit handed to the 3D view (the player's equipped one; none for bots).
  const engine::Json& outfit() const { return _outfit; }
  /// The off-screen hero view, null without a display.
  CatView* hero_view() const { return _view; }
  /// The picture showing it, null without a display.
  engine::Sprite2D* picture() const { return _sprite; }
  /// Render width of the hero (0 without a view).
  int render_px() const { return _px; }
  /// Hero renders per second.
  int cadence() const { return _cadence; }
  /// Hero renders asked for since the view was made.
  int renders() const { return _renders; }

  void enter_tree() override;
  void process(double delta) override;
  void draw() override;

 private:
  void _apply_graphics();
  void _layout_picture();
  void _draw_flat(const engine::Color& ink);
  void _draw_tail(const engine::Color& fur);
  void _draw_ears(const engine::Color& fur);
  void _draw_stars();
  void _draw_tag();
  void _tick_blink(double dt);

  double _jump_buffer = 0, _coyote = 0, _grace = 0, _squash = 0, _anim = 0;
  bool _launched = false, _was_floor = false;
  CatView* _view = nullptr;
  engine::Sprite2D* _sprite = nullptr;
  bool _made = false;
  int _px = 0, _cadence = 30, _renders = 0;
  double _frame_clock = 0, _render_clock = 0;
  // Blinks draw from the runner's own source so that a picture never moves the match's.
  engine::Rng _blink_rng;
  double _blink_left = 0, _blink_wait = 0;
  engine::Json _outfit = engine::Json::object();
  engine::StyleBoxFlat _tag_box;
};

}  // namespace tumblo::arena
