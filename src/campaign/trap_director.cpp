/*
 * Chooses platforms for traps and encounters and writes them into the level as pixel records.
 * Platforms that are free and wide enough form one shared candidate list, and a pick is removed
 * from it, so a later trap, pendulum or geyser cannot land on the same platform. Gap traps and the
 * pursuer do not use that list. The random draws run in a fixed order from the level's seed, so a
 * changed draw shifts the ones after it.
 */
#include "src/campaign/trap_director.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rng.hpp"

namespace tumblo {

using engine::Json;

namespace {

constexpr std::array<int, 10> COUNTS = {1, 2, 2, 3, 3, 3, 4, 4, 4, 5};

// Pool entries with the stage that adds them.
struct PoolEntry {
  std::string_view id;
  int from_stage;
};
// Drawn by position among the unlocked entries, so reordering or inserting entries changes the
// plans of existing seeds.
constexpr PoolEntry POOL[] = {
    {"hidden_spike", 1}, {"falling_ceiling", 2}, {"enemy_patrol", 2}, {"mimic_block", 3},
    {"bait_coin", 3},    {"moving_saw", 4},      {"enemy_fly", 4},    {"fake_checkpoint", 6},
    {"enemy_sleep", 6},  {"teleport_trap", 7},   {"trap_button", 7},  {"reverse_control", 8},
};

// Record shape of a pool entry: y is top + dy; a negative delay/range/speed is not written.
struct TrapShape {
  std::string_view id, kind, mode;
  double dy, w, h, delay, range, speed;
};
// The three enemy entries share one kind and differ by mode; a mode is written only when it is not
// empty.
constexpr TrapShape SHAPES[] = {
    {"hidden_spike", "hidden_spike", "", -32, 64, 32, 0.75, -1, -1},
    {"bait_coin", "bait_coin", "", -32, 64, 32, 0.75, -1, -1},
    {"trap_button", "trap_button", "", -32, 64, 32, 0.7, -1, -1},
    {"fake_checkpoint", "fake_checkpoint", "", -72, 58, 72, 0.75, -1, -1},
    {"mimic_block", "mimic_block", "", -30, 48, 30, 0.69, 28, -1},
    {"falling_ceiling", "falling_ceiling", "", -235, 68, 30, 0.9, -1, -1},
    {"moving_saw", "moving_saw", "", -40, 44, 44, -1, 46, 1.3},
    {"enemy_patrol", "enemy_ambush", "patrol", -42, 42, 42, -1, 34, -1},
    {"enemy_fly", "enemy_ambush", "fly", -118, 42, 42, -1, 30, -1},
    {"enemy_sleep", "enemy_ambush", "sleep", -42, 42, 42, -1, 24, -1},
    {"reverse_control", "reverse_control", "", -150, 120, 150, 0.35, -1, -1},
    {"teleport_trap", "teleport_trap", "", -24, 56, 24, 0.25, -1, -1},
};

struct Plat {
  double centre, width, height;
  bool moving;
  int index;
  // Pixel y grows downward: height 2 gives 560 - 72 = 488.
  double top() const { return TrapDirector::G - height * TrapDirector::U; }
  double left() const { return (centre - width / 2) * TrapDirector::U; }
  double right() const { return (centre + width / 2) * TrapDirector::U; }
};

bool is_enemy(std::string_view id) {
  return id.starts_with("enemy_");
}

const TrapShape& shape_of(std::string_view id) {
  for (const TrapShape& s : SHAPES)
    if (s.id == id) return s;
  // An id without a shape falls back to the hidden spike, the first row.
  return SHAPES[0];
}

// Takes out the candidate a whole draw picks.
int take(engine::Rng& rng, std::vector<int>& cands) {
  // The list must not be empty, as its size is the divisor; callers test that first.
  const size_t at = rng.randi() % cands.size();
  const int pos = cands[at];
  cands.erase(cands.begin() + static_cast<std::ptrdiff_t>(at));
  return pos;
}

}  // namespace

int TrapDirector::base_count(int stage) {
  return COUNTS[std::clamp(stage, 1, 10) - 1];
}

int TrapDirector::planned_count(int stage, int world, double intensity) {
  // Halves round up: stage 4 has 3 traps, and intensity 0.5 makes 1.5 into 2.
  int n = static_cast<int>(std::round(base_count(stage) * intensity));
  // Late worlds get one more from stage 4 on, but not at a reduced intensity.
  if (world >= 16 && stage >= 4 && intensity >= 1.0) ++n;
  return std::max(0, n);
}

void TrapDirector::plan(Json& level, double intensity) {
  const int stage = static_cast<int>(engine::int_of(level, "level_in_world", 1));
  const int world = static_cast<int>(engine::int_of(level, "world_id", 1));
  const int64_t seed = engine::int_of(level, "random_seed", 1);
  // Seeded apart from the layout's generator, so the plan does not depend on how many draws the
  // layout took.
  engine::Rng rng(static_cast<uint64_t>(seed * 31 + 7));

  std::vector<Plat> plats;
  int row_no = 0;
  for (const Json& row : engine::arr_of(level, "platforms")) {
    ++row_no;
    plats.push_back(Plat{engine::num_of(row, "center_x"), engine::num_of(row, "width"),
                         engine::num_of(row, "height"), engine::bool_of(row, "moving"),
                         static_cast<int>(engine::int_of(row, "index", row_no))});
  }
  std::set<int> checkpoints, carrying;
  for (const Json& c : engine::arr_of(level, "checkpoint_platform_indices"))
    checkpoints.insert(static_cast<int>(engine::to_int(c, -1)));
  for (const Json& h : engine::arr_of(level, "hazards"))
    carrying.insert(static_cast<int>(engine::int_of(h, "platform_index", -1)));

  Json traps = Json::array(), encounters = Json::array();
  const int n = static_cast<int>(plats.size());
  std::vector<int> cands;
  // The first and last platforms stay free, as do moving ones, checkpoints and those with a
  // hazard.
  for (int p = 1; p <= n - 2; ++p) {
    const Plat& pl = plats[static_cast<size_t>(p)];
    if (!pl.moving && !checkpoints.count(pl.index) && !carrying.count(pl.index) && pl.width >= 4.0)
      cands.push_back(p);
  }

  std::vector<std::string_view> pool;
  // reverse_control needs world 4 as well as its stage.
  for (const PoolEntry& e : POOL)
    if (stage >= e.from_stage && (e.id != "reverse_control" || world >= 4)) pool.push_back(e.id);
  const int planned = planned_count(stage, world, intensity);
  const int enemy_cap = stage < 5 ? 1 : 2;
  int enemies = 0;
  // Ends early when the candidates run out, so fewer traps than planned may be placed.
  for (int k = 0; k < planned && !cands.empty(); ++k) {
    const Plat& pl = plats[static_cast<size_t>(take(rng, cands))];
    std::string_view id = "hidden_spike";
    // The first trap of stages 1 and 2 is fixed and takes no draw for its kind.
    if (!(k == 0 && stage <= 2)) id = pool[rng.randi() % pool.size()];
    if (is_enemy(id)) {
      // An enemy over the cap turns into a hidden spike instead of being drawn again, which keeps
      // the trap count.
      if (enemies >= enemy_cap)
        id = "hidden_spike";
      else
        ++enemies;
    }
    const double x0 = pl.left() + 3 * U;
    double x1 = pl.right() - 1.6 * U;
    // A platform 4 units wide has 144 px, less than the two margins of 108 and 57.6 px together.
    // The end is then raised so that the draw below still has 6 px to work with.
    if (x1 - x0 < 70) x1 = x0 + 70;
    const double x = rng.randf_range(x0, x1 - 64);
    const TrapShape& s = shape_of(id);
    Json rec = {{"kind", std::string(s.kind)}};
    if (!s.mode.empty()) rec["mode"] = std::string(s.mode);
    rec["x"] = x;
    rec["y"] = pl.top() + s.dy;
    rec["w"] = s.w;
    rec["h"] = s.h;
    if (s.delay >= 0) rec["delay"] = s.delay;
    if (s.range >= 0) rec["range"] = s.range;
    if (s.speed >= 0) rec["speed"] = s.speed;
    if (id == "teleport_trap") {
      // The position is recovered from the address of pl, which works because plats does not grow
      // after it is filled. The target lies two platforms back, or on the first one, 4 px above
      // its top.
      const int pos = static_cast<int>(&pl - plats.data());
      const Plat& back = plats[static_cast<size_t>(std::max(0, pos - 2))];
      rec["target"] = Json::array({back.centre * U, back.top() - 4});
    }
    traps.push_back(std::move(rec));
  }

  const bool full = intensity >= 1.0;
  if (stage >= 4 && full) {
    // Places at most one gap trap: the loop breaks after the first gap that is wide and level
    // enough and wins its draw.
    for (int p = 0; p + 1 < n; ++p) {
      const Plat& a = plats[static_cast<size_t>(p)];
      const Plat& b = plats[static_cast<size_t>(p + 1)];
      const double gap = b.left() - a.right();
      // Track positions are snapped to 0.01 units: compare with a tolerance of a few ulps.
      if (gap < GAP_TRAP_MIN - 1e-9 || std::fabs(a.height - b.height) >= 0.6 - 1e-9) continue;
      if (rng.randf() >= 0.5) continue;
      const bool fake = rng.randf() < 0.5;
      // Keeps at least 8 px open on both sides: a gap of 100 gives a width of 84, and a gap of 150
      // stops at 110 with 20 px on either side.
      const double w = std::min(gap - 16, 110.0);
      traps.push_back(Json{{"kind", fake ? "fake_platform" : "disappearing_bridge"},
                           {"x", a.right() + (gap - w) / 2},
                           {"y", std::min(a.top(), b.top())},
                           {"w", w},
                           {"h", 20.0},
                           {"delay", 0.5}});
      break;
    }
  }
  // Stage 6 has the pursuer in odd worlds only.
  if (full && n > 0 && (stage == 9 || stage == 10 || (stage == 6 && world % 2 == 1))) {
    // Track length in pixels; 100 units make 3600, so the pursuer is placed at 792, triggers at
    // 1080 and ends at 2808.
    const double L = engine::num_of(level, "estimated_track_length") * U;
    encounters.push_back(Json{{"kind", "pursuer"},
                              {"x", 0.22 * L},
                              {"y", plats[0].top() - 120},
                              {"trigger_x", 0.3 * L},
                              {"end_x", 0.78 * L},
                              {"speed", 150 + 1.2 * world}});
  }
  // Uses what the traps left over; with no candidate remaining the encounter is skipped.
  if (full && (stage == 4 || stage == 7) && !cands.empty()) {
    const Plat& pl = plats[static_cast<size_t>(take(rng, cands))];
    const double phase = rng.randf() * 3.0;
    encounters.push_back(Json{
        {"kind", "pendulum"}, {"x", pl.centre * U + 30}, {"y", pl.top() - 200}, {"phase", phase}});
  }
  if (full && (stage == 5 || stage == 8) && !cands.empty()) {
    const Plat& pl = plats[static_cast<size_t>(take(rng, cands))];
    const double phase = rng.randf() * 4.0;
    encounters.push_back(
        Json{{"kind", "geyser"}, {"x", pl.centre * U + 20}, {"y", pl.top()}, {"phase", phase}});
  }
  // Written even when empty, so an intensity of 0 clears earlier plans.
  level["troll_traps"] = std::move(traps);
  level["encounters"] = std::move(encounters);
}

}  // namespace tumblo
