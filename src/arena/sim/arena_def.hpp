#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo::sim {

/// The four online match modes, fixed by the map.
enum class ArenaMode : uint8_t { Survival, Race, TeamBall, CrownHold };

/// The map file's text of a mode ("survival", "race", "team_ball", "crown_hold").
std::string_view mode_name(ArenaMode mode);

/// Circular motion of a platform.
struct OrbitDef {
  double cx = 0, cy = 0;  ///< Centre of the circle (px).
  double rx = 0, ry = 0;  ///< Radii (px).
  double period = 1;      ///< Seconds per turn (> 0).
  double phase = 0;       ///< Angle at match time 0 (radians).
};

/// Vertical back-and-forth motion of a platform.
struct LiftDef {
  double y0 = 0, y1 = 0;  ///< The two heights (px): at y1 at time 0, at y0 half a period later.
  double period = 1;      ///< Seconds per full cycle (> 0).
};

/// One platform of a map; only its top edge from x to x + w at height y collides.
struct PlatformDef {
  double x = 0, y = 0;  ///< Left end and top edge at match time 0 (px).
  double w = 0;         ///< Width (px, > 0).
  double h = 0;         ///< Drawn thickness (px, client only).
  std::string kind;     ///< "collapse" and "crumble" break after a landing; others are fixed.
  double delay = 1.6;   ///< "collapse": seconds from the first landing to breaking.
  std::optional<double> remove_at;  ///< Match time at which the platform disappears (s).
  std::optional<OrbitDef> orbit;    ///< Circular motion, when present.
  std::optional<LiftDef> lift;  ///< Vertical motion, when present (sets the height over an orbit).

  /// True for "collapse" and "crumble".
  bool breakable() const { return kind == "collapse" || kind == "crumble"; }
};

/// The eleven hazard kinds a map may hold; Unknown produces nothing.
enum class HazardType : uint8_t {
  Unknown,
  Sweep,
  Swing,
  Rise,
  ChaseX,
  Geyser,
  Drop,
  Spring,
  Wind,
  Lane,
  Patrol,
  Chaser
};

/// One hazard of a map: its type and the keys of that type (defaults applied; unused keys 0).
struct HazardDef {
  HazardType type = HazardType::Unknown;  ///< Behaviour.
  std::string type_name;                  ///< The `type` text as written.
  double start = 0;                       ///< First active match time (s).
  double end = 999;                       ///< Last spawn time, sweep and drop (s).
  double period = 1;                      ///< Cycle length (s).
  double period_end = 1;                  ///< Drop: spawn period near the cap (s).
  double warn = 0;                        ///< Warning time before the harmful phase (s).
  double speed = 0;                       ///< Sweep, lane and chaser speed (px/s).
  double w = 0, h = 0;                    ///< Band, geyser or spring width; geyser height (px).
  double x = 0, y = 0;                    ///< Geyser base, spring or line position (px).
  double y0 = 0, y1 = 0;                  ///< Sweep band's vertical span (px).
  double x0 = 0, x1 = 0;                  ///< Lane or patrol span (px).
  double knock = 0;                       ///< Knockback force.
  engine::Vec2 pivot;                     ///< Swing pivot (px).
  double len = 0;                         ///< Swing arm length (px).
  bool has_spin = false;                  ///< Swing turns fully (spin) rather than swaying (amp).
  double spin = 0;                        ///< Swing turns per period.
  double amp = 0;                         ///< Swing sway amplitude (degrees).
  double phase = 0;                       ///< Geyser phase (s) or patrol phase (radians).
  double active = 0;                      ///< Geyser eruption length (s).
  double radius = 0;                      ///< Drop impact radius (px).
  double vy = 0;                          ///< Spring launch speed (px/s, negative is up).
  double duration = 0;                    ///< Wind gust length (s).
  double accel = 0;                       ///< Wind push (px/s²).
  int count = 0;                          ///< Chaser: ghosts before 45 s.
  int count_late = 0;                     ///< Chaser: ghosts from 45 s on.
  std::vector<std::pair<double, double>> keys;  ///< Rise/chase_x keyframes (time s, value px).
};

/// Ball of a "team_ball" map.
struct BallDef {
  engine::Vec2 spawn;      ///< Start and restart point (px).
  double r = 20;           ///< Radius (px).
  double gravity = 0;      ///< px/s².
  double max_speed = 1;    ///< Speed limit per component (px/s).
  double restitution = 0;  ///< Share of vertical speed kept on a floor bounce.
};

/// One goal of a "team_ball" map.
struct GoalDef {
  double x = 0;                ///< Goal line (px).
  int dir = -1;                ///< -1: opens toward smaller x; 1: toward larger x.
  double top = 0, bottom = 0;  ///< Mouth between these heights (px).
  int team = 0;                ///< The team that defends it.
};

/// Crown of a "crown_hold" map.
struct CrownDef {
  engine::Vec2 pos;  ///< Resting point (px).
  double win_s = 1;  ///< Seconds of holding that win.
};

/// One online arena map, checked and parsed. An empty id means "no map".
struct ArenaDef {
  engine::Json record =
      engine::Json::object();  ///< The file as read (client keys: title, art, h, asset paths).
  std::string id;              ///< Map id, equal to the file name.
  std::string title;           ///< Display title.
  ArenaMode mode = ArenaMode::Survival;  ///< Match mode.
  double width = 0, height = 0;          ///< Map size (px).
  double cap_s = 0;                      ///< Time cap (s).
  double kill_y = 0;                     ///< Feet below this line fall (px).
  double grace_s = 3;  ///< Hazards hurt and platforms break only after this time (s).
  double slick = 1;    ///< Ground acceleration factor while not steering.
  std::vector<PlatformDef> platforms;     ///< In file order.
  std::vector<engine::Vec2> spawns;       ///< Start points.
  std::vector<HazardDef> hazards;         ///< In file order.
  std::vector<engine::Vec2> checkpoints;  ///< "race": respawn points in file order.
  double finish_x = 0;                    ///< "race": finish line (px).
  int qualifiers = 3;                     ///< "race": finishers that end the race.
  BallDef ball;                           ///< "team_ball" only.
  std::array<GoalDef, 2> goals{};         ///< "team_ball": team 0's goal, then team 1's.
  int score_limit = 0;                    ///< "team_ball": goals that end the match.
  double overtime_s = 0;                  ///< "team_ball": overtime after a tied cap (s).
  CrownDef crown;                         ///< "crown_hold" only.

  /// True when this holds no map.
  bool empty() const { return id.empty(); }
  /// True when the map has a "rise" hazard (which turns the shrinking bounds off).
  bool has_rise() const;
};

/// Answer of parsing or loading a map: the map, or an empty one with the reason.
struct ArenaLoad {
  ArenaDef def;       ///< The map; empty on failure.
  std::string error;  ///< Why the map was refused; empty on success.
  /// True when a map was produced.
  bool ok() const { return error.empty() && !def.empty(); }
};

/// Largest counts a map may hold (they bound the work of one step).
inline constexpr size_t MAX_PLATFORMS = 256;
/// Largest number of hazards of one map.
inline constexpr size_t MAX_HAZARDS = 128;
/// Largest number of spawn points or checkpoints of one map.
inline constexpr size_t MAX_POINTS = 64;
/// Largest number of ghosts one chaser hazard may want.
inline constexpr int MAX_GHOSTS = 16;
/// Largest number of keyframes of one rise or chase_x hazard.
inline constexpr size_t MAX_KEYS = 256;
/// Longest time cap or overtime a map may ask for (s).
inline constexpr double MAX_MATCH_S = 3600;
/// Largest magnitude of any number in a map (px, s, px/s, force): keeps every product finite.
inline constexpr double MAX_MAP_NUMBER = 1e7;

/// Checks a map record and parses it; `expected_id` (when not empty) must equal its `id`.
ArenaLoad parse_arena(const engine::Json& record, std::string_view expected_id = {});

/// Why `def` cannot be played (a count, period, radius or limit the step divides by or loops on
/// is out of range, or a number is not finite); empty when it can. Every map `parse_arena`
/// accepts passes; this guards maps built or edited in code.
std::string arena_fault(const ArenaDef& def);

/// True for a map id made only of a-z, 0-9 and "_" (1 to 64 characters): safe as a file name.
bool is_safe_map_id(std::string_view id);

/// One row of the map index "_index.json".
struct ArenaIndexEntry {
  std::string id;     ///< Map id.
  std::string title;  ///< Display title.
  std::string mode;   ///< Mode text.
};

/// The packaged online arena files under one folder ("data/arena"): maps and index in "v129/",
/// the release list "v129/_gate.json" and the registry "registry_v129.json".
class ArenaCatalog {
 public:
  /// A catalogue of the folder `arena_dir` (the one that holds "v129" and the registry).
  explicit ArenaCatalog(std::string arena_dir);
  /// The packaged catalogue: "data/arena" inside the packaged data root (engine::data_dir).
  static ArenaCatalog packaged();

  /// The folder of this catalogue.
  const std::string& dir() const { return _dir; }
  /// The map index in file order; rows without a safe text id are left out.
  std::vector<ArenaIndexEntry> index() const;
  /// True when `id` is a safe id listed in the index.
  bool listed(std::string_view id) const;
  /// True when `id` is listed and its map file exists.
  bool map_exists(std::string_view id) const;
  /// Loads and checks the map `id`; refuses ids that are unsafe or not in the index.
  ArenaLoad load(std::string_view id) const;
  /// The map `id`, or an empty map when it is missing, unlisted or invalid.
  ArenaDef load_arena(std::string_view id) const { return load(id).def; }
  /// The gate file as read (an object), or an empty object when missing or not an object.
  engine::Json gate() const;
  /// Ids whose gate is "PASS" and whose map exists, sorted as text.
  std::vector<std::string> gate_passed() const;
  /// The registry's `arena_id`s whose `existing_v128_arena` is true, in file order (empty when
  /// unreadable).
  std::vector<std::string> registry_existing() const;

 private:
  std::string _dir;
};

}  // namespace tumblo::sim
