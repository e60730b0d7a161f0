#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/rng.hpp"
#include "src/arena/sim/arena_def.hpp"

namespace tumblo::sim {

/// The controls of one runner in force between steps.
struct ArenaInput {
  double ax = 0;        ///< Steering, -1 (left) to 1 (right).
  bool jump = false;    ///< Jump button held.
  bool kick = false;    ///< Kick button held.
  bool dash = false;    ///< Dash button held.
  bool shield = false;  ///< Shield button held.
  bool banana = false;  ///< Banana button held.

  /// Reads `ax` and the five buttons of an `in` message or input record (missing or
  /// non-numeric `ax`, NaN and infinities read as 0; a button is pressed only when it is true).
  static ArenaInput from_json(const engine::Json& msg);
  /// The record form {ax, jump, kick, dash, shield, banana}.
  engine::Json to_json() const;
  /// Equal when every field is equal.
  constexpr bool operator==(const ArenaInput&) const = default;
};

/// Seconds left of each ability's cooldown.
struct Cooldowns {
  double kick = 0;    ///< s.
  double dash = 0;    ///< s.
  double shield = 0;  ///< s.
  double banana = 0;  ///< s.
};

/// One runner of a match.
struct SimRunner {
  std::string id;          ///< Runner id from the roster.
  std::string name = "?";  ///< Display name from the roster.
  int skin = 24;           ///< Skin id from the roster.
  bool bot = false;        ///< Driven by the simulation's bot (the server may change it).
  int team = -1;           ///< "team_ball": 0 or 1; -1 in the other modes.
  double x = 0, y = 0;     ///< Feet: body centre line and bottom (px).
  double vx = 0, vy = 0;   ///< Velocity (px/s).
  bool ground = false;     ///< Standing on a platform after the last movement.
  int face = 1;            ///< 1 facing right, -1 facing left.
  bool alive = true;       ///< False once eliminated.
  bool finished = false;   ///< Crossed the finish ("race").
  int place = 0;           ///< Finishing place, 0 until finished.
  double elim_t = -1;      ///< Match time of elimination (s), -1 before.
  double respawn_t = 0;    ///< Seconds until the runner reappears; above 0 while respawning.
  double stun = 0;         ///< Seconds of stun left.
  double dash_t = 0;       ///< Seconds of dash left.
  double shield_t = 0;     ///< Seconds of shield left.
  double hit_cd = 0;       ///< Seconds of knockback immunity left.
  Cooldowns cd;            ///< Ability cooldowns.
  ArenaInput inp;          ///< The input in force.
  bool prev_jump = false;  ///< Jump button of the previous movement.
  engine::Vec2 ckpt;       ///< Where the runner reappears after a fall (px).
  double score = 0;        ///< "crown_hold": seconds it held the crown.
  double progress = 0;     ///< Largest x reached (px).
  double skill = 1;        ///< 0.75 to 1.0, drawn at set-up; used by bots.
  double think = 0;        ///< Seconds until a bot plans again.

  /// In play: alive, not finished and not respawning.
  bool in_play() const { return alive && !finished && respawn_t <= 0; }
  /// Respawning after a fall.
  bool respawning() const { return respawn_t > 0; }
};

/// Kinds of live hazard objects of one step.
enum class HazardKind : uint8_t {
  Shrink,
  WarnBand,
  Rect,
  Circle,
  KillY,
  KillX,
  WarnRect,
  WarnCircle,
  Spring,
  Wind
};

/// Picture keys the client draws a hazard object with.
enum class HazardArt : uint8_t {
  None,
  Shrink,
  Sweep,
  Swing,
  Rise,
  Wave,
  Geyser,
  Drop,
  Car,
  Bee,
  Ghost
};

/// One live hazard object of the current step (rebuilt every step, sent in every snapshot).
struct HazardObject {
  HazardKind k = HazardKind::Rect;  ///< Kind.
  HazardArt art = HazardArt::None;  ///< Picture key (None when the kind has none).
  double x = 0, y = 0;    ///< Rect/warn_rect top left, circle centre, spring or line position (px).
  double w = 0, h = 0;    ///< Rect or spring size (px).
  double r = 0;           ///< Circle radius (px).
  double x0 = 0, x1 = 0;  ///< Shrink: safe zone (px).
  double y0 = 0, y1 = 0;  ///< Warn band span (px).
  double knock = 0;       ///< Knockback force.
  double vy = 0;          ///< Spring launch speed (px/s).
  double accel = 0;       ///< Wind push (px/s²).
  double px = 0, py = 0;  ///< Swing pivot (px).
  int dir = 0;            ///< Sweep, car, warn band or wind direction.
  bool has_dir = false;   ///< The rect carries `dir` (sweeps and cars).
  bool up = false;        ///< Geyser rect: knocks upward.
  bool has_pivot = false;  ///< Swing circle: carries `px`, `py`.
  int ghost_hazard = -1;   ///< Ghost circle: its hazard index (not sent).
  int ghost = -1;          ///< Ghost circle: its ghost index (not sent).
};

/// Kinds of events raised in a step.
enum class EventKind : uint8_t {
  PlatGone,
  Elim,
  Kick,
  Crown,
  Finish,
  Goal,
  SpectatorGust,
  SpectatorItem
};

/// One event of the current step.
struct ArenaEvent {
  EventKind e = EventKind::PlatGone;  ///< Kind.
  int runner = -1;                    ///< Roster index of the runner it names (-1 for none).
  int place = 0;                      ///< "finish": the place.
  int team = 0;                       ///< "goal": the scoring team.
  int item = -1;                      ///< Spectator items: index into SPECTATOR_ITEMS.
};

/// One row of the ranking that `results` returns.
struct ArenaResultRow {
  std::string id;  ///< Runner id.
  double key = 0;  ///< Ranking value, higher is better.
  int place = 0;   ///< Competition place from 1.
  int team = -1;   ///< "team_ball": 0 or 1; -1 otherwise (not written).
};

/// A banana peel lying on the map.
struct Peel {
  double x = 0, y = 0;  ///< Where it lies (px).
  int owner = -1;       ///< Roster index of the runner that laid it.
  double born = 0;      ///< Match time it was laid (s).
};

/// The ball of "team_ball".
struct SimBall {
  double x = 0, y = 0;    ///< Centre (px).
  double vx = 0, vy = 0;  ///< Velocity (px/s).
  double r = 20;          ///< Radius (px).
  double pause = 0;       ///< Seconds before it moves again.
};

/// The crown of "crown_hold".
struct SimCrown {
  double x = 0, y = 0;  ///< Position (px).
  int holder = -1;      ///< Roster index of the holder, -1 for none.
  double lock = 0;      ///< Seconds before it can be picked up or stolen.
};

/// Live state of one platform: its map entry plus what changed.
struct PlatformState {
  PlatformDef def;        ///< Copy of the map entry; `def.x`, `def.y` hold the current position.
  bool gone = false;      ///< No longer collides.
  double touch = -1;      ///< Match time of the first counted landing, -1 before.
  double dx = 0, dy = 0;  ///< Movement in the current step (px).
};

/// A key and display name of a spectator item.
struct SpectatorItem {
  std::string_view key;   ///< Item key sent by clients.
  std::string_view name;  ///< Display name.
};

/// A key and cooldown of an ability.
struct AbilityCooldown {
  std::string_view key;  ///< "kick", "dash", "shield" or "banana".
  double seconds;        ///< Cooldown (s).
};

/// The deterministic 30 Hz online arena match: set up from a map, a roster and a seed, stepped by
/// the server, read through `snapshot` and `results`. Same inputs give the same match.
class ArenaSim {
 public:
  /// Length of one step (s).
  static constexpr double DT = 1.0 / 30.0;
  /// Full running speed (px/s).
  static constexpr double SPEED = 520;
  /// Gravity on runners (px/s²).
  static constexpr double GRAV = 2600;
  /// Vertical speed of a jump (px/s, upward).
  static constexpr double JUMP_V = -1180;
  /// Largest downward speed (px/s).
  static constexpr double MAX_FALL = 1600;
  /// Runner body width (px).
  static constexpr double BODY_W = 44;
  /// Runner body height (px).
  static constexpr double BODY_H = 64;
  /// Ability cooldowns (s), in the order kick, dash, shield, banana.
  static constexpr std::array<AbilityCooldown, 4> AB{
      {{"kick", 2.5}, {"dash", 3.0}, {"shield", 8.0}, {"banana", 7.0}}};
  /// Spectator items, key to display name, in the order clients list them.
  static constexpr std::array<SpectatorItem, 6> SPECTATOR_ITEMS{{
      {"gust", "Semburan Angin"},
      {"ball", "Bola"},
      {"banana", "Pisang"},
      {"splash", "Percikan"},
      {"punch", "Pukulan"},
      {"confetti", "Confetti"},
  }};
  /// Largest roster a match accepts.
  static constexpr size_t MAX_RUNNERS = 64;

  /// The packaged map `id`, or an empty map when it is missing, unlisted or invalid.
  static ArenaDef load_arena(std::string_view id);

  /// Sets up a match on the packaged map `arena_id`; false (with `last_error`) when the map is
  /// missing or invalid or the roster unusable; a failed set-up leaves a match that is over.
  bool setup(std::string_view arena_id, const engine::Json& roster, uint64_t seed_v);
  /// Same, with the map taken from `catalog`.
  bool setup(const ArenaCatalog& catalog, std::string_view arena_id, const engine::Json& roster,
             uint64_t seed_v);
  /// Same, with a parsed map (an empty map fails).
  bool setup(const ArenaDef& arena, const engine::Json& roster, uint64_t seed_v);
  /// Why the last set-up failed (empty after a good one).
  const std::string& last_error() const { return _last_error; }

  /// Makes `inp` the input of runner `idx` (ax limited to -1..1, NaN as 0; "team_ball" drops
  /// shield and banana); an index outside the roster is ignored.
  void set_input(int idx, const ArenaInput& inp);
  /// Same, from a message or record with `ax` and the buttons.
  void set_input(int idx, const engine::Json& inp) { set_input(idx, ArenaInput::from_json(inp)); }
  /// Roster index of the runner with this id, -1 when none.
  int index_of(std::string_view id) const;
  /// Queues a spectator item from an eliminated human to a runner in play; true when accepted.
  bool queue_spectator_item(std::string_view sender_id, std::string_view target_id,
                            std::string_view item);

  /// Advances the match by DT; nothing once the match is over.
  void step();
  /// The ranking, best first (meaningful once `over`).
  std::vector<ArenaResultRow> results() const;
  /// The ranking as records {id, key, place[, team]}.
  engine::Json results_json() const;
  /// The snapshot record of the current state (without `mid` and `ev`, which the server adds).
  engine::Json snapshot() const;
  /// The events of the current step as records.
  engine::Json events_json() const;
  /// Writes the wire text of the snapshot into `out` (replacing it): the snapshot, then `mid`
  /// when not empty, then `ev` when the step raised events. Equal to dumping those records.
  void write_snapshot(std::string& out, std::string_view mid = {}) const;

  /// The map of the match.
  const ArenaDef& arena() const { return _arena; }
  /// The match mode.
  ArenaMode mode() const { return _arena.mode; }
  /// Match time (s), a running sum of DT.
  double t() const { return _t; }
  /// Steps taken.
  int64_t tick() const { return _tick; }
  /// True once the match has ended (or set-up failed).
  bool over() const { return _over; }
  /// True during a "team_ball" overtime.
  bool overtime() const { return _overtime; }
  /// Goals of team 0 and team 1.
  const std::array<int, 2>& score() const { return _score; }
  /// The runners in roster order.
  const std::vector<SimRunner>& players() const { return _players; }
  /// Sets whether runner `idx` is played by the simulation's bot (ignored outside the roster).
  void set_bot(int idx, bool bot);
  /// The events of the current step.
  const std::vector<ArenaEvent>& events() const { return _events; }
  /// The hazard objects of the current step.
  const std::vector<HazardObject>& hazard_objects() const { return _hz; }
  /// The platform states in file order.
  const std::vector<PlatformState>& platforms() const { return _platforms; }
  /// The banana peels in laying order.
  const std::vector<Peel>& peels() const { return _peels; }
  /// The ball ("team_ball").
  const SimBall& ball() const { return _ball; }
  /// The crown ("crown_hold").
  const SimCrown& crown() const { return _crown; }
  /// The match's random generator (its state shows the draws taken).
  const engine::Rng& rng() const { return _rng; }

  /// Ground under feet at (x, y) now: index of the first platform within 3 px, -1 for none.
  int ground_under(double x, double y) const;

 private:
  friend struct ArenaSimProbe;  // white-box access for the simulation's tests

  struct Band {
    double x = 0, born = 0;
    int dir = 1;
  };
  struct Mark {
    double x = 0, y = 0, at = 0;
  };
  struct Ghost {
    double x = 0, y = 0;
    int tg = -1;
    double cool = 0;
  };
  struct HazardState {
    bool started = false;
    double next = 0;
    int dir = 1;
    std::vector<Band> bands;
    std::vector<Mark> marks;
    std::vector<Ghost> ghosts;
  };
  struct PendingItem {
    int target = -1;
    int item = -1;
  };

  void _reset();
  void _bot_think(int i);
  void _platforms_step();
  void _build_hazards();
  bool _shrink_active(double& x0, double& x1) const;
  void _alive_targets(std::vector<int>& out) const;
  void _move(int i);
  int _ground_under_before_move(double x, double y) const;
  void _abilities();
  void _spectator_items();
  void _hazard_hits();
  void _peel_step();
  void _ball_step();
  void _crown_step();
  void _rules();
  void _fall(int i);
  void _knock(int i, double from_x, double force, bool up);
  void _eliminate(int i);
  void _event(EventKind e, int runner = -1);

  ArenaDef _arena;
  std::string _last_error;
  double _t = 0;
  int64_t _tick = 0;
  engine::Rng _rng;
  std::vector<SimRunner> _players;
  std::vector<PlatformState> _platforms;
  std::vector<HazardObject> _hz;
  std::vector<HazardState> _hstate;
  std::vector<Peel> _peels;
  SimBall _ball;
  SimCrown _crown;
  std::array<int, 2> _score{0, 0};
  bool _overtime = false;
  bool _over = true;
  std::vector<ArenaEvent> _events;
  std::vector<bool> _item_used;
  std::vector<PendingItem> _pending;
  int _items_accepted = 0;
  double _next_item_t = 0;
  std::vector<int> _targets;  // scratch list of _alive_targets
};

}  // namespace tumblo::sim
