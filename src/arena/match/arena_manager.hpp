#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics2d/physics_space.hpp"
#include "src/shell/screen_contract.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_hud.hpp"
#include "src/arena/match/arena_runner.hpp"
#include "src/arena/match/obstacle_base.hpp"

namespace tumblo::arena {

class FallingTile;
class Lava;
class BreakableBox;

/// States of a match.
enum class MatchState { COUNTDOWN, PLAY, END };

/// One thing the match showed or played (effects, sounds, toasts), kept for tests and tools.
struct MatchEvent {
  std::string kind;   ///< "fx", "sound" or "toast".
  std::string what;   ///< Effect kind, sound kind or text.
  engine::Vec2 point; ///< Where (effects).
};

/// The screen "arena_match": one local arena match of the session's roster on one map, run at
/// the fixed rate: countdown, play (rules, obstacles, separation, kill line, end test) and end
/// (ranking, tournament points, the saved place). Also the still preview of the selection screen.
class ArenaManager : public engine::PhysicsWorld2D, public ScreenContract {
 public:
  /// Countdown length (s).
  static constexpr double COUNTDOWN = 3.0;
  /// Fast-forward speed of the game clock while spectating.
  static constexpr double SPECTATE_SPEED = 3.0;
  /// Reason of a fall below the map.
  static constexpr const char* FALL_REASON = "Jatuh!";
  /// Vibration of a jump press and of a used ability (ms).
  static constexpr int JUMP_VIBRATION_MS = 10, ABILITY_VIBRATION_MS = 25;
  /// Console line and toast when no match can be built.
  static constexpr const char* NO_MATCH_TOAST = "Arena tidak bisa dimuat.";

  /// A match screen (setup, then entry, builds it).
  explicit ArenaManager(std::string name = "ArenaManager");
  ~ArenaManager() override;

  /// Keeps the parameters: "arena" (id), "preview" (bool).
  void setup(const engine::Json& p) override;
  bool handle_back() override;
  void use_input(engine::Input* in) override { input = in; }
  bool has_on_app_paused() const override { return true; }
  /// Focus lost: the pads are forgotten and a match in play is paused.
  void on_app_paused() override;
  bool screen_input(const engine::InputEvent& e) override;

  // --- fields other parts read ---
  std::string arena_id = "block_panic";     ///< Requested arena id.
  LocalArenaDef data;                       ///< The map played.
  std::string mode = "survival";            ///< "survival" or "race".
  MatchState state = MatchState::COUNTDOWN; ///< Match state.
  bool paused = false;                      ///< The match's own pause.
  bool preview = false;                     ///< Still-picture form.
  bool autopilot = false;                   ///< A bot drives the player; nothing is saved.
  bool built = false;                       ///< The map was built (false: no match).
  engine::Node2D* world = nullptr;          ///< Platforms, obstacles, props and runners.
  ArenaHud* hud = nullptr;                  ///< The HUD (none in preview).
  /// The backdrop behind the world: its node (a full-screen control) and how it follows the camera.
  struct Backdrop {
    std::unique_ptr<engine::Node> node;            ///< Put on a canvas layer below the world.
    std::function<void(engine::Vec2)> follow;      ///< Given the camera's position every frame.
  };
  /// Makes the backdrop of campaign world `data.backdrop_world` at build (none: no backdrop).
  std::function<Backdrop(ArenaManager&)> backdrop_maker;
  /// Makes the HUD node (an ArenaHud) at build; without it a RecordingHud stands in.
  std::function<std::unique_ptr<engine::Node>(ArenaManager&)> hud_maker;
  std::vector<ArenaRunner*> runners;        ///< In roster order.
  ArenaRunner* player = nullptr;            ///< The player's runner.
  std::vector<engine::WeakRef<ObstacleBase>> obstacles;  ///< In list order.
  std::vector<FallingTile*> falling;        ///< Every falling tile.
  std::vector<BreakableBox*> breakables;    ///< Breakable boxes.
  std::vector<engine::Vec2> launchers;      ///< Launch points for bots.
  Lava* lava = nullptr;                     ///< Rising lava, or none.
  double elapsed = 0;                       ///< Time of play (s).
  double countdown = COUNTDOWN;             ///< Countdown left (s).
  std::vector<ArenaRunner*> out_order;      ///< Survival: runners in the order they went out.
  std::vector<ArenaRunner*> finish_order;   ///< Race: runners in the order they finished.
  std::vector<ArenaRunner*> placements;     ///< Final ranking, winner first.
  ArenaRunner* spectate = nullptr;          ///< The runner the camera follows.
  engine::Input* input = nullptr;           ///< Polled actions "left", "right", "jump" (none: touch only).
  std::map<int, std::string> touches;       ///< Finger index to the pad it holds.
  engine::Camera2D* camera = nullptr;       ///< The match camera.
  engine::Vec2 view_size{1280, 720};        ///< View size the camera frames (units).
  std::optional<bool> save_answer;          ///< save_result's answer (none: not saved).
  std::vector<MatchEvent> events;           ///< Effects, sounds and toasts shown.
  engine::Rng rules_rng;                    ///< The rules' own generator.
  engine::Rng* random_source = nullptr;     ///< Injected random source of the bots (not owned).
  double wall_clock = 1.6;                  ///< Rule clocks.
  int wall_count = 0;                       ///< Walls made so far.
  double crumble_clock = 0, decay_clock = 0, geyser_clock = 0;  ///< Rule clocks.

  /// Builds the match now (entry does it; tools and tests may call it first). False when no
  /// match can be built (no arena, or a configuration without what a match needs).
  bool build(uint64_t clock_ms = 0);
  /// One fixed tick: the match, then each runner's step in roster order.
  void tick(double dt);
  /// The match's own tick only (no runner steps).
  void match_tick(double dt);

  // --- input ---
  /// A finger put down at `p` (screen px): the pad under it is held and its action performed.
  void touch_down(int index, engine::Vec2 p);
  /// A finger moved to `p`: it may slide between the move pads or off them.
  void touch_drag(int index, engine::Vec2 p);
  /// A finger lifted (in every state).
  void touch_up(int index);
  /// A physical key pressed (not a repeat).
  void key_pressed(engine::Scancode key);
  /// Performs a pad action for the player ("jump", "kick", "dash", "banana"); true when done.
  bool perform(std::string_view action);
  /// Reads the polled input and the held pads into the player's runner.
  void read_player_input();

  // --- back-reference operations ---
  /// A runner is out (survival) or goes back to its checkpoint (race).
  void on_runner_out(ArenaRunner& r, const std::string& reason);
  /// A runner crossed the finish.
  void on_runner_finish(ArenaRunner& r);
  /// The match's pause.
  void set_paused(bool on);
  /// Runs the game clock at three times normal speed.
  void skip_spectate();
  /// The rising lava's level (px), or +infinity without lava.
  double lava_level() const;
  /// The first live obstacle whose record id equals `id`.
  ObstacleBase* find_obstacle(std::string_view id) const;
  /// The first live obstacle's danger area meeting `probe`, else the empty rectangle.
  engine::Rect2 danger_in(const engine::Rect2& probe, bool include_floor = true) const;
  /// True when a ray down from `p` by `depth` hits the world.
  bool ground_below(engine::Vec2 p, double depth);
  /// True when a ray 80 px along `axis` from p + (0, −40) or p + (0, −14) hits the world.
  bool wall_ahead(engine::Vec2 p, double axis);
  /// True when for some k in 2..6 a ray down from p + (axis × k × 64, −230) by 700 px lands
  /// strictly between p.y − 250 and p.y + 420.
  bool landing_reachable(engine::Vec2 p, double axis);
  /// The launch point nearest to `p` among those within 260 px vertically.
  std::optional<engine::Vec2> nearest_launcher(engine::Vec2 p) const;
  /// The point a bot of runner `r` heads for, by mode and arena id.
  engine::Vec2 bot_goal(ArenaRunner& r);
  /// Direction (−1, 0, +1) in which a bot of `r` should dash to escape a push wall.
  double bot_escape_dash(const ArenaRunner& r) const;
  /// The match's random source: the injected one, else the common one of ArenaData.
  engine::Rng& random();
  /// True when a living runner in a dash is within `radius` of `p`.
  bool dash_into(engine::Vec2 p, double radius) const;
  /// A cannon ball landed at `p`: sets off near "hit" tiles and smashes near boxes.
  void ball_impact(engine::Vec2 p);
  /// A short picture effect.
  void fx(std::string_view kind, engine::Vec2 p, bool flip = false);
  /// A sound effect.
  void sound(std::string_view kind);
  /// The HUD's important banner.
  void toast(const std::string& text);
  /// Adds an obstacle made during play to the world and the list.
  ObstacleBase* add_obstacle(std::unique_ptr<ObstacleBase> o);
  /// Frames the camera on the map or the watched runner; `snap` skips the smoothing.
  void frame_camera(double dt, bool snap = false);
  /// Ends the match once: ranking, points, save, result.
  void finish_match();
  /// The ranking of the current runners (winner first).
  std::vector<ArenaRunner*> ranking() const;
  /// The number of active runners (alive and not finished).
  int active_count() const;

  void enter_tree() override;
  void ready() override;
  void exit_tree() override;
  void physics_process(double dt) override;
  void process(double dt) override;

 private:
  void _build_map();
  void _spawn_runners();
  void _run_rules(double dt);
  void _separate();
  void _end_test();
  void _choose_spectate();
  void _reset_clock_speed();
  std::function<void(engine::Vec2)> _backdrop_follow;
  bool _finishing = false;
  bool _leave = false;  // no match: go back once the router is idle
};

}  // namespace tumblo::arena
