#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/math/color.hpp"
#include "engine/physics2d/physics_space.hpp"
#include "src/shell/screen_contract.hpp"
#include "src/level/level_data.hpp"
#include "src/world_art/feedback_event.hpp"
#include "src/race/race_piece.hpp"

namespace engine {
class Input;
}

namespace tumblo {

class CollectibleScene;
class KitFx;
class LevelObjective;
class LevelPlatform;
class RaceHud;
class RuvuPlayer;
class TokenPickup;
class WorldKit;

/// One dot or stamp of the run's particle list (world px, px/s, s).
struct ParticleRecord {
  engine::Vec2 p;        ///< Position.
  engine::Vec2 v;        ///< Velocity; negative y rises.
  double life = 0;       ///< Time left; dropped at 0.
  engine::Color color;   ///< Tint.
  double gravity = 260;  ///< Fall acceleration (px/s²).
  int shape = -1;        ///< Stamp shape (Feedback), −1 for a plain dot.
  double duration = 0;   ///< A stamp's life at birth (s).
  double radius = 0;     ///< A stamp's base half-size (px).
  bool motion = false;   ///< A stamp fades and scales.
};

/// A text floating up from a point of the world (a pickup's or a stomp's).
struct FloatText {
  engine::Vec2 p;       ///< Where it starts (world px).
  std::string text;     ///< What it says.
  engine::Color color;  ///< Fill.
};

/// The controls of one fixed step, as the player or a script holds them.
struct RunControls {
  double axis = 0;            ///< −1..1 from the keys or the stick.
  bool jump_held = false;     ///< The jump control is held.
  bool jump_pressed = false;  ///< The jump control went down in this step (a jump request).
};

/// The classic art of a run (backdrop, parallax, scenery, skyline, pit band): the art steps of
/// the build and of the performance settings. The default draws nothing.
class RaceArt {
 public:
  virtual ~RaceArt() = default;
  /// Builds the art of `level` for world `world` under `world_node` and `backdrop_layer`.
  virtual void build(const LevelData& level, int world, engine::Node& world_node,
                     engine::CanvasLayer& backdrop_layer) {
    (void)level, (void)world, (void)world_node, (void)backdrop_layer;
  }
  /// Applies the effects level, high detail, quality tier and reduced motion.
  virtual void apply_performance(int effects_level, bool detail_high, int quality_tier,
                                 bool reduced_motion) {
    (void)effects_level, (void)detail_high, (void)quality_tier, (void)reduced_motion;
  }
  /// Follows the camera: view size, scroll x, paused.
  virtual void follow(engine::Vec2 view, double scroll_x, bool paused) {
    (void)view, (void)scroll_x, (void)paused;
  }
};

/// The screen "race": one run of a classic level, an endless stage or the daily challenge. A 2D
/// scene root with its own physics space; builds the level's pieces, runs the countdown, the
/// fixed step (zones, falls, checkpoints, finish), deaths and respawns, pays pickups and
/// finishes by run type, and leaves through the router.
class RaceGame : public engine::PhysicsWorld2D, public ScreenContract {
 public:
  /// Starting camera zoom.
  static constexpr double GAMEPLAY_ZOOM = 2.0;
  /// The runner stands this far across the view.
  static constexpr double ANCHOR_X = 0.34;
  /// The ground line stands this far down the view.
  static constexpr double ANCHOR_Y = 0.6;
  /// Lives at the start and the endless ceiling.
  static constexpr int MAX_LIVES = 3;
  /// Coins of a bonus token.
  static constexpr int BONUS_COIN = 10;
  /// Coins of a stomp.
  static constexpr int STOMP_COIN = 5;
  /// Distance at which a checkpoint or the finish is reached (px).
  static constexpr double REACH = 48.0;
  /// Seconds between two finish-gate toasts.
  static constexpr double TOAST_COOL = 3.0;
  /// Live seconds between autosaves.
  static constexpr double AUTOSAVE_TIME = 30.0;

  /// A run screen (setup, then entry, builds it).
  explicit RaceGame(std::string name = "RaceGame");
  ~RaceGame() override;

  // --- members the pieces, the HUD and subclasses read ---
  LevelData current = LevelData::object();   ///< The level played.
  int level_index = 0;                       ///< The "level" parameter.
  bool endless = false;                      ///< level_index ≥ 1000 (the daily challenge too).
  bool daily = false;                        ///< The daily challenge.
  std::string campaign_id;                   ///< Campaign level key; empty outside campaign runs.
  bool playing = false;                      ///< The run is live (from begin to the finish).
  bool paused = false;                       ///< The pause panel is up.
  bool exhausted = false;                    ///< No lives left.
  bool finished = false;                     ///< The level is completed.
  RuvuPlayer* player = nullptr;              ///< The runner.
  engine::Node2D* world = nullptr;           ///< Parent of every level piece ("World").
  engine::Camera2D* world_camera = nullptr;  ///< The gameplay camera.
  RaceHud* hud = nullptr;                    ///< The HUD.
  engine::CanvasLayer* backdrop_layer = nullptr;  ///< Layer −1 holding the classic backdrop.
  engine::Node* depot = nullptr;                  ///< The texture depot ("Depot").
  std::vector<RacePiece*> trap_nodes;             ///< Every trap, the boss included.
  std::vector<RacePiece*> encounter_nodes;        ///< Every encounter.
  LevelObjective* objective = nullptr;            ///< The gate objective, or null.
  bool boss_defeated = true;                      ///< False while a boss guards the finish.
  std::vector<ParticleRecord> particles;          ///< Burst dots and stamps.
  std::vector<FloatText> floats;                  ///< Float texts made so far.
  int effects_level = 1;                          ///< Effects used (0-2).
  int feedback_level = 1;                         ///< Stamp level −1, 1 or 2.
  double elapsed = 0;                             ///< Live run time (s).
  int stars = 0;                                  ///< Stars taken in this run.
  int lives = MAX_LIVES;                          ///< Lives left.
  int run_deaths = 0;                             ///< Deaths in this run.
  int tokens_taken = 0;                           ///< Bonus tokens taken in this run.
  bool replay_run = false;                        ///< A classic level that already has stars.
  std::set<int> replay_coins;                     ///< Coins taken in a replay, paid at the finish.
  engine::Vec2 checkpoint;                        ///< The respawn point.
  bool checkpoint_used = false;                   ///< The first flag is taken.
  bool checkpoint2_used = false;                  ///< The second flag is taken.
  double camera_ground_y = GROUND_Y;              ///< The eased ground line (px).
  double shake = 0;                               ///< Camera shake strength.
  std::map<int, std::string> touch;               ///< Held touch pads by pointer.
  double autosave_clock = 0;                      ///< Live seconds since the last autosave.
  engine::Json last_result = engine::Json::object();  ///< The finish's RaceResult.
  std::vector<FeedbackEvent> feedback_log;            ///< Feedback events asked for, in order.
  std::shared_ptr<const WorldKit> kit;  ///< The campaign world's texture kit; null in classic runs.
  KitFx* kit_fx = nullptr;              ///< The kit's particle bursts, or null.
  std::vector<std::string> sounds;                    ///< Sound effects asked for, in order.
  std::string voice_species = "cat";  ///< Species of the runner's voice (the active skin's).
  std::vector<std::string> voices;    ///< Species of the runner's voices asked for, in order.

  /// The polled input state (null: only `controls` and touches steer).
  engine::Input* input = nullptr;
  /// Controls of the next fixed step from a script (replaces the polled input when set).
  std::function<RunControls()> controls;
  /// The classic art (a stand-in drawing nothing by default).
  std::unique_ptr<RaceArt> art = std::make_unique<RaceArt>();
  /// Prints one "DEATH …" console line per death (the "--trace-deaths" argument).
  bool trace_deaths = false;
  /// When an object, the level played instead of the catalogue's (set before entry).
  LevelData level_source = nullptr;
  /// The view size the camera frames (px).
  engine::Vec2 view_size{1280, 720};

  // --- screen contract ---
  void setup(const engine::Json& p) override;
  bool handle_back() override;
  bool has_on_app_paused() const override { return true; }
  void on_app_paused() override;
  /// Takes the polled device state for the keyboard and game-pad actions.
  void use_input(engine::Input* state) override { input = state; }
  /// Touches and drags (viewport px) go to the pads through touch_down, touch_drag, touch_up.
  bool screen_input(const engine::InputEvent& e) override;

  // --- what the level pieces call ---
  /// The runner loses a life (ignored unless live with an unfrozen runner).
  virtual void kill_player(const std::string& reason);
  /// A coin or star was taken.
  virtual void pickup(const std::string& kind, int index, engine::Vec2 point);
  /// A bonus token was taken.
  void pickup_token(int index, engine::Vec2 point);
  /// An enemy was stomped: 5 coins and the counters.
  void stomp(engine::Vec2 point);
  /// A ring of dots.
  void burst(engine::Vec2 point, engine::Color color, int amount = 14);
  /// Plays a sound effect by name (unknown names play "trap").
  void sound(const std::string& name);
  /// Shows a toast on the HUD.
  void toast(const std::string& message, double duration = 3.2);

  // --- the run ---
  /// The countdown's end: the run goes live.
  void begin();
  /// Pauses a live run.
  void pause_game();
  /// Resumes a paused run.
  void resume_game();
  /// The finish and its rewards.
  virtual void complete_level();
  /// A new run of the same kind.
  virtual void restart();
  /// The next stage or level.
  virtual void next_stage();
  /// Back to the menus.
  virtual void exit_to_menu();
  /// Coins the HUD shows in campaign runs (the campaign screen's run count).
  virtual int64_t campaign_run_coins() const { return 0; }
  /// True while playing and not paused, finished or exhausted.
  bool is_live() const { return playing && !paused && !finished && !exhausted; }
  /// A jump request: the runner's request_jump and the sound "jump".
  virtual void _request_player_jump();
  /// A touch press on a pad (through the HUD's control_at).
  void touch_down(int pointer, engine::Vec2 point);
  /// A touch drag.
  void touch_drag(int pointer, engine::Vec2 point);
  /// A touch release.
  void touch_up(int pointer);
  /// Where the camera wants to be.
  engine::Vec2 _camera_target() const;
  /// Feedback for an event at a point.
  void _feedback(engine::Vec2 point, FeedbackEvent event);
  /// The graphics settings, on build and on every change.
  void apply_performance();
  /// Every platform built.
  const std::vector<LevelPlatform*>& platforms() const { return _platforms; }
  /// Every coin and star built.
  const std::vector<CollectibleScene*>& collectibles() const { return _collectibles; }
  /// Every token built and not yet taken.
  const std::vector<TokenPickup*>& tokens() const { return _tokens; }

  void enter_tree() override;
  void ready() override;
  void exit_tree() override;
  void physics_process(double dt) override;
  void process(double dt) override;
  void draw() override;

 protected:
  /// Builds the level's pieces.
  virtual void _build_level();
  /// Makes and places the runner.
  virtual void _spawn_player();
  /// The runner's died: respawn or game over.
  virtual void _respawn(const std::string& reason);
  /// The free room of the particle list.
  int _free_room() const;
  /// Saves the progress record outside campaign runs.
  void _save();
  /// The controls of this step: the script, or the polled keys and stick, plus the touch pads.
  RunControls _poll_controls();

  /// Controls already polled for the next fixed step (used once instead of polling again).
  std::optional<RunControls> _next_controls;
  /// Countdown before the run goes live (s).
  double _start_delay = 1.1;
  /// Time until the next finish-gate or save-failure toast may show (s).
  double _toast_cool = 0;

 private:
  void _check_checkpoints();
  void _check_finish();
  void _float_text(engine::Vec2 p, std::string text, engine::Color color);
  void _draw_classic_gate(engine::Vec2 f);

  engine::Node2D* _stamps = nullptr;
  std::vector<LevelPlatform*> _platforms;
  std::vector<CollectibleScene*> _collectibles;
  std::vector<TokenPickup*> _tokens;
  bool _hint_shown = false;
  bool _built = false;
};

}  // namespace tumblo
