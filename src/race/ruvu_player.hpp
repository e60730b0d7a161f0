#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/canvas/node2d.hpp"
#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"
#include "engine/physics2d/character_body2d.hpp"
#include "engine/render/canvas_shader.hpp"
#include "src/stage/cat_view.hpp"
#include "src/stage/cosmetic_fx.hpp"

namespace tumblo {

/// The level runner: a capsule character body steered by the run screen's inputs, with its
/// jump buffer, coyote time, jump cut, tumbles, deaths and voice, and its hero picture, outline,
/// contact shadow and outfit effects. Position is the point between the feet; y grows downward.
class RuvuPlayer : public engine::CharacterBody2D {
 public:
  /// Run speed at full input (px/s).
  static constexpr double SPEED = 320.0;
  /// Vertical speed set by a jump (px/s).
  static constexpr double JUMP_SPEED = -650.0;
  /// Gravity (px/s²).
  static constexpr double GRAVITY = 1700.0;
  /// Time a jump is still taken after leaving the floor (s).
  static constexpr double COYOTE_TIME = 0.11;
  /// Time a jump request waits for the floor (s).
  static constexpr double BUFFER_TIME = 0.14;
  /// Largest downward speed (px/s).
  static constexpr double FALL_CAP = 1050.0;
  /// Upward speed the jump cut brakes toward while jump is not held (px/s).
  static constexpr double JUMP_CUT = -240.0;
  /// Jump cut braking as a multiple of GRAVITY.
  static constexpr double JUMP_CUT_FACTOR = 2.8;
  /// Acceleration while the input is beyond ±0.01 (px/s²).
  static constexpr double DRIVE_ACCEL = 2400.0;
  /// Acceleration without input (px/s²).
  static constexpr double STOP_ACCEL = 3000.0;
  /// Air time after which a fast fall tumbles (s).
  static constexpr double TUMBLE_AIR_TIME = 0.5;
  /// Downward speed beyond which a long fall tumbles (px/s).
  static constexpr double TUMBLE_FALL_SPEED = 560.0;
  /// Recovery after landing from a tumble (s).
  static constexpr double RECOVERY_TIME = 0.45;
  /// Surprise duration (s).
  static constexpr double SURPRISE_TIME = 0.65;
  /// Anger after a respawn from the third death on (s).
  static constexpr double ANGER_TIME = 2.2;
  /// From die to the died signal (s).
  static constexpr double DEATH_DELAY = 0.36;
  /// A runner below this y dies by itself (px).
  static constexpr double DEPTH_LIMIT = 1300.0;
  /// Voice cool-down (s).
  static constexpr double VOICE_COOLDOWN = 0.9;
  /// Footstep interval (s).
  static constexpr double FOOTSTEP_INTERVAL = 0.27;
  /// Delay of the first footstep once fast enough (s).
  static constexpr double FIRST_STEP_DELAY = 0.05;
  /// Floor speed above which footsteps play (px/s).
  static constexpr double FOOTSTEP_SPEED = 150.0;
  /// Launch look after a jump (s).
  static constexpr double LAUNCH_TIME = 0.07;
  /// Air time after which touching down emits landed (s).
  static constexpr double LANDED_AIR_TIME = 0.05;
  /// Width of the runner box (px).
  static constexpr double BOX_WIDTH = 26.0;
  /// Height of the runner box (px).
  static constexpr double BOX_HEIGHT = 42.0;
  /// Reach of the contact shadow's ground ray (px).
  static constexpr double SHADOW_REACH = 360.0;
  /// Reason of a death below the depth limit.
  static constexpr const char* FALL_REASON = "Jatuh ke jurang!";

  /// A runner (its capsule and display are built on entry).
  explicit RuvuPlayer(std::string name = "RuvuPlayer");
  ~RuvuPlayer() override;

  // --- inputs written by others ---
  /// Horizontal input −1..1.
  double axis = 0.0;
  /// Jump control held.
  bool jump_held = false;
  /// No motion at all.
  bool frozen = false;
  /// Horizontal input acts mirrored.
  bool reverse_controls = false;
  /// Factor on GRAVITY.
  double gravity_scale = 1.0;
  /// Factor on the run speed.
  double surface_speed = 1.0;
  /// Factor on both accelerations.
  double surface_grip = 1.0;
  /// Added to the target speed (px/s).
  double surface_drift = 0.0;
  /// Factor on both accelerations, limited to 0.7-1.3.
  double sensitivity = 1.0;
  /// Skin shown.
  int skin_id = 0;
  /// Outfit shown (slot → item).
  engine::Json outfit = engine::Json::object();
  /// Plays the hero's voice at a pitch.
  std::function<void(double)> voice;
  /// Plays one footstep.
  std::function<void()> step_sound;
  /// Deaths of this runner since it was made.
  int death_count = 0;

  // --- display fields ---
  /// Width of the hero view (px).
  int render_size = 192;
  /// Poses and renders per second.
  int visual_fps = 60;
  /// The contact shadow is measured and drawn.
  bool render_shadow = true;
  /// Makes the hero view on entry (default: the flat stand-in).
  std::function<std::unique_ptr<CatView>()> view_factory;

  /// Once per death, DEATH_DELAY after die, with the reason.
  engine::Signal<std::string> died;
  /// On touching the floor after more than LANDED_AIR_TIME in the air.
  engine::Signal<> landed;
  /// When a jump is taken.
  engine::Signal<> jumped;

  /// Opens the jump buffer unless frozen or dying.
  void request_jump();
  /// Starts a death (ignored while dying or celebrating).
  void die(const std::string& reason = "");
  /// The finish: frozen, cheering (ignored while dying).
  void celebrate();
  /// Surprise for SURPRISE_TIME with a voice.
  void surprise();
  /// The respawn at `point`, without interpolating the jump.
  void reset_at(engine::Vec2 point);
  /// Render size, cadence, outline, shadow and effects from the graphics settings.
  void apply_render_profile(int pixels, int cadence, bool outline, bool shadows, bool effects);
  /// The one outline material of every runner picture in the program.
  static std::shared_ptr<engine::CanvasMaterial> _outline_material();

  /// The runner box: BOX_WIDTH × BOX_HEIGHT standing on the position.
  engine::Rect2 runner_box() const;
  /// Facing, ±1.
  double facing() const { return _facing; }
  /// Squash (positive squashed, negative stretched).
  double squash() const { return _squash; }
  /// True from die until reset_at.
  bool dying() const { return _dying; }
  /// True from celebrate until reset_at.
  bool celebrating() const { return _celebrating; }
  /// True while tumbling.
  bool tumbling() const { return _tumble; }
  /// Recovery time left (s).
  double recover_time() const { return _recover_time; }
  /// Surprise time left (s).
  double surprise_time() const { return _surprise_time; }
  /// Anger time left (s).
  double anger_time() const { return _anger_time; }
  /// Launch time left (s).
  double launch_time() const { return _launch; }
  /// Air time (s).
  double air_time() const { return _air_time; }
  /// Coyote time left (s).
  double coyote_time() const { return _coyote; }
  /// Jump buffer left (s).
  double jump_buffer() const { return _jump_buffer; }
  /// Time since die (s).
  double death_time() const { return _death_time; }
  /// Runner clock (s).
  double clock() const { return _time; }
  /// Feet-to-ground gap for the shadow (px; 0 on the floor, −1 with no ground in reach).
  double ground_gap() const { return _ground_gap; }
  /// The pose state the display would choose now.
  std::string pose_state() const;
  /// The hero view (null before entry).
  CatView* visual_view() const { return _view; }
  /// The sprite showing the view (null before entry).
  engine::Sprite2D* visual_sprite() const { return _sprite; }
  /// The outfit effects node (null before entry).
  CosmeticFX* cosmetic_fx() const { return _fx; }

  void ready() override;
  void physics_process(double dt) override;
  void process(double dt) override;
  void draw() override;

 private:
  void speak(double pitch);
  void layout_sprite();
  void measure_ground();

  double _time = 0;
  double _coyote = 0;
  double _jump_buffer = 0;
  double _facing = 1;
  bool _dying = false;
  double _death_time = 0;
  std::string _death_reason;
  bool _death_emitted = false;
  bool _celebrating = false;
  double _squash = 0;
  bool _was_on_floor = false;
  double _surprise_time = 0;
  double _anger_time = 0;
  double _launch = 0;
  bool _tumble = false;
  double _recover_time = 0;
  double _peak_fall = 0;
  double _voice_cd = 0;
  double _step_t = FIRST_STEP_DELAY;
  double _air_time = 0;
  double _ground_gap = 0;
  double _visual_clock = 0;
  bool _built = false;
  CatView* _view = nullptr;
  engine::Sprite2D* _sprite = nullptr;
  CosmeticFX* _fx = nullptr;
};

}  // namespace tumblo
