/*
 * Turns an authored level into a playable layout by rebuilding its platform row from left to right
 * and then carrying everything that stood on the old row across to the new one. The old geometry
 * is kept beside the new, and the difference between the two moves hazards and coins. One seeded
 * generator feeds the steps in sequence, so adding, removing or reordering a draw changes what
 * follows for the same seed. Spawn, finish and track length are written before the trap plan,
 * which reads the finished level; the spike pass runs last on the hazards.
 */
#include "src/campaign/level_enricher.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "engine/math/rng.hpp"
#include "src/campaign/trap_director.hpp"

namespace tumblo {

using engine::Json;

namespace {

// Nearest multiple of q, with halves going up: 0.25 at q 0.5 gives 0.5, and -0.25 gives 0.
double snap(double x, double q) {
  return std::floor(x / q + 0.5) * q;
}

std::set<std::string, std::less<>> id_list(const Json& v, std::string_view key) {
  std::set<std::string, std::less<>> out;
  // Entries that are not strings are skipped, so one bad entry does not lose the list.
  for (const Json& id : engine::arr_of(v, key))
    if (id.is_string()) out.insert(id.get<std::string>());
  return out;
}

struct Old {
  double centre, width, height;
};

}  // namespace

LayoutOverrides LayoutOverrides::from_json(const Json& v) {
  LayoutOverrides o;
  if (!v.is_object()) return o;
  o.gentle = id_list(v, "gentle");
  o.blueprint = id_list(v, "blueprint");
  o.traps_light = id_list(v, "traps_light");
  o.traps_off = id_list(v, "traps_off");
  return o;
}

double LevelEnricher::difficulty(const Json& level) {
  // Stage weighs more than world: stage 5 of world 10 gives 0.32 + 0.087, about 0.41.
  const double stage = static_cast<double>(engine::int_of(level, "level_in_world", 1));
  const double world = static_cast<double>(engine::int_of(level, "world_id", 1));
  return std::clamp((stage - 1) / 9 * 0.72 + (world - 1) / 29 * 0.28, 0.0, 1.0);
}

std::string LevelEnricher::mode(std::string_view level_id) const {
  if (_overrides.blueprint.count(level_id)) return "blueprint";
  if (_overrides.gentle.count(level_id)) return "gentle";
  return "full";
}

double LevelEnricher::trap_intensity(std::string_view level_id) const {
  const std::string m = mode(level_id);
  double i = m == "full" ? 1.0 : 0.6;
  // The light value replaces the mode's value instead of scaling it, and the off test comes last
  // so that it beats both.
  if (_overrides.traps_light.count(level_id)) i = 0.5;
  if (_overrides.traps_off.count(level_id)) i = 0.0;
  return i;
}

Json LevelEnricher::enrich(const Json& level) const {
  if (!level.is_object()) return level;
  auto prow = level.find("platforms");
  if (prow == level.end() || !prow->is_array() || prow->empty()) return level;
  // A single row that is not an object also returns the level unchanged, because the steps below
  // write keys into the rows.
  for (const Json& row : *prow)
    if (!row.is_object()) return level;

  Json out = level;
  const std::string level_id = engine::str_of(level, "level_id");
  const std::string m = mode(level_id);
  // Share of the random change that is let through. With an old gap of 2 and a drawn gap of 3, 0.5
  // gives 2.5, before the limits further down.
  const double k = m == "blueprint" ? 0.0 : (m == "gentle" ? 0.5 : 1.0);
  const double d = difficulty(level);
  const int stage = static_cast<int>(engine::int_of(level, "level_in_world", 1));
  engine::Rng rng(static_cast<uint64_t>(engine::int_of(level, "random_seed", 1) * 7 + 13));

  // 1. Sort, remember the old geometry, checkpoints and mechanic platforms.
  Json& plats = out["platforms"];
  {
    // Rows without an index get their 1-based place in the file. This must happen before the sort,
    // since hazards and checkpoints refer to platforms by index and not by sorted position.
    int row_no = 0;
    for (Json& row : plats)
      if (!row.contains("index"))
        row["index"] = ++row_no;
      else
        ++row_no;
  }
  // Stable, so platforms with equal centres keep their file order and the result stays repeatable.
  std::stable_sort(plats.begin(), plats.end(), [](const Json& a, const Json& b) {
    return engine::num_of(a, "center_x") < engine::num_of(b, "center_x");
  });
  const size_t n = plats.size();
  std::vector<Old> old(n);
  std::vector<int> index(n);
  std::map<int, size_t> pos_of;
  for (size_t i = 0; i < n; ++i) {
    old[i] = {engine::num_of(plats[i], "center_x"), engine::num_of(plats[i], "width"),
              engine::num_of(plats[i], "height")};
    index[i] = static_cast<int>(engine::int_of(plats[i], "index"));
    // With a duplicate index the leftmost platform keeps the entry, as emplace does not overwrite.
    pos_of.emplace(index[i], i);
  }
  std::set<int> checkpoints, mechanic;
  for (const Json& c : engine::arr_of(level, "checkpoint_platform_indices"))
    checkpoints.insert(static_cast<int>(engine::to_int(c, -1)));
  // Platforms carrying the level's primary mechanic are collected so that the re-lay can keep
  // their authored spacing; an empty mechanic name selects none.
  const std::string mech = engine::str_of(level, "primary_mechanic");
  for (const Json& h : engine::arr_of(level, "hazards"))
    if (!mech.empty() && engine::str_of(h, "kind") == mech)
      mechanic.insert(static_cast<int>(engine::int_of(h, "platform_index", -1)));

  // 2. Re-lay left to right.
  std::vector<double> centre(n), height(n);
  // The cursor is the left edge of the first platform here, and the right edge of the platform
  // just placed after each round.
  double cursor = old[0].centre - old[0].width / 2;
  double prev_h = 0.0;
  bool prev_moving = false, prev_mech = false;
  for (size_t i = 0; i < n; ++i) {
    const bool moving = engine::bool_of(plats[i], "moving");
    const bool is_mech = mechanic.count(index[i]) > 0;
    double h = 0.0, gap = 0.0;
    if (i > 0) {
      double up = 0.8 + 1.2 * d, down = 1.2 + 1.8 * d;
      if (stage == 1) up = down = 1.0;
      double change = snap(rng.randf_range(-down, up) * k, 0.5);
      if (checkpoints.count(index[i]) || i == n - 1) change = std::clamp(change, -1.0, 1.0);
      h = std::clamp(prev_h + change, 0.0, MAX_H);
      // Takes the step that is left after clamping, so the gap limit below uses the real climb:
      // from 4.0, a drawn +1.5 stops at 4.5 and counts as 0.5.
      change = h - prev_h;
      const double r = rng.randf_range(0.7 + 1.0 * d, 1.5 + 2.4 * d);
      const double old_gap =
          (old[i].centre - old[i].width / 2) - (old[i - 1].centre + old[i - 1].width / 2);
      gap = old_gap + (r - old_gap) * k;
      if (stage == 1) gap = rng.randf_range(0.6, 1.6);
      // A climb shortens the widest gap allowed: a step up of 1.0 caps it at 2.8.
      if (change > 0) gap = std::min(gap, 3.4 - change * 0.6);
      // Applies on both sides of a moving platform, hence prev_moving; the gap and the climb are
      // held smaller there.
      if (moving || prev_moving) {
        gap = std::min(gap, 1.2);
        h = std::clamp(prev_h + std::clamp(change, -1.0, 0.5), 0.0, MAX_H);
      }
      // Must come after the other limits, because it overrides them: next to a mechanic platform
      // the authored height difference and gap return, with overlaps closed to 0. Other gaps get a
      // floor of 0.4.
      if (is_mech || prev_mech) {
        h = std::clamp(prev_h + old[i].height - old[i - 1].height, 0.0, MAX_H);
        gap = std::max(0.0, old_gap);
      } else {
        gap = std::max(gap, 0.4);
      }
    }
    cursor += gap;
    // Only the stored centre is rounded. The cursor keeps full precision, so rounding errors do
    // not add up along the track.
    centre[i] = snap(cursor + old[i].width / 2, 0.01);
    height[i] = h;
    plats[i]["center_x"] = centre[i];
    plats[i]["height"] = h;
    cursor += old[i].width;
    prev_h = h;
    prev_moving = moving;
    prev_mech = is_mech;
  }

  // 3. File hazards move with their platform.
  Json hazards = Json::array();
  std::set<int> carrying;
  for (Json h : engine::arr_of(level, "hazards")) {
    if (!h.is_object()) continue;
    const int pi = static_cast<int>(engine::int_of(h, "platform_index", -1));
    // Remembered even when the platform is unknown; step 6 keeps extra hazards off these
    // platforms.
    carrying.insert(pi);
    // A platform moved from 10 to 12 takes a hazard at 11 to 13; a hazard with an unknown index
    // keeps its x.
    auto at = pos_of.find(pi);
    if (at != pos_of.end())
      h["position_x"] =
          engine::num_of(h, "position_x") + centre[at->second] - old[at->second].centre;
    hazards.push_back(std::move(h));
  }

  // 4. Coins move with the platform whose old centre is nearest.
  Json coins = Json::array();
  for (const Json& c : engine::arr_of(level, "coin_spawns")) {
    if (!c.is_object()) continue;
    const double x = engine::num_of(c, "x"), y = engine::num_of(c, "y");
    // Compares old centres, since the coin's x belongs to the old layout; on a tie the left
    // platform wins.
    size_t best = 0;
    for (size_t i = 1; i < n; ++i)
      if (std::fabs(old[i].centre - x) < std::fabs(old[best].centre - x)) best = i;
    coins.push_back(Json{{"x", x + centre[best] - old[best].centre},
                         {"y", y + height[best] - old[best].height},
                         {"amount", engine::int_of(c, "amount", 1)}});
  }

  // 5. Arcs of coins over wide gaps.
  for (size_t i = 0; i + 1 < n; ++i) {
    const double x0 = centre[i] + old[i].width / 2;
    const double x1 = centre[i + 1] - old[i + 1].width / 2;
    // Gaps under 1.6 are skipped without a draw; in wider ones a draw above 0.55 leaves the gap
    // empty. The three coins sit about 2.57, 2.8 and 2.57 above the higher platform.
    if (x1 - x0 < 1.6) continue;
    if (rng.randf() > 0.55) continue;
    for (double t : {0.25, 0.5, 0.75})
      coins.push_back(Json{
          {"x", x0 + (x1 - x0) * t},
          {"y", std::max(height[i], height[i + 1]) + 2.0 + std::sin(t * std::numbers::pi) * 0.8},
          {"amount", 1}});
  }
  out["coin_spawns"] = std::move(coins);

  // 6. Extra hazards on wide free platforms.
  const int extra = stage <= 2 ? 1 : static_cast<int>(std::floor(1 + 5 * d + 0.5));
  std::vector<size_t> cands;
  // Leaves out the first two platforms and the last. Testing i + 2 <= n first keeps the unsigned n
  // - 2 from wrapping.
  for (size_t i = 2; i + 2 <= n && i <= n - 2; ++i) {
    if (engine::bool_of(plats[i], "moving") || checkpoints.count(index[i]) ||
        carrying.count(index[i]) || old[i].width < 6.0)
      continue;
    cands.push_back(i);
  }
  const std::string secondary = engine::str_of(level, "secondary_hazard", "spikes");
  for (int j = 0; j < extra && !cands.empty(); ++j) {
    const size_t at = rng.randi() % cands.size();
    const size_t p = cands[at];
    // Removing the pick limits a platform to one extra hazard.
    cands.erase(cands.begin() + static_cast<std::ptrdiff_t>(at));
    const std::string kind = (j % 2 == 0 || stage == 1) ? "spikes" : secondary;
    // The margins leave 0.7 units to draw from on the narrowest candidate, 6.0 wide.
    const double left = centre[p] - old[p].width / 2 + 3.5;
    const double right = centre[p] + old[p].width / 2 - 1.8;
    const double x = rng.randf_range(left, std::max(left, right));
    hazards.push_back(
        Json{{"kind", kind}, {"platform_index", index[p]}, {"position_x", x}, {"added", true}});
  }
  // Copied, not moved: the trap plan reads this list, and step 9 still needs hazards to build the
  // final one.
  out["hazards"] = hazards;

  // 7. Spawn, finish and length.
  const size_t last = n - 1;
  out["finish"] = Json{{"x", centre[last] + 0.3 * old[last].width}, {"y", height[last]}};
  out["spawn"] = Json{{"x", centre[0] - 0.3 * old[0].width}, {"y", height[0]}};
  // Has to be set before the trap plan, which places the pursuer by track length.
  out["estimated_track_length"] = centre[last] + old[last].width / 2 + 2.0;

  // 8. Traps and encounters see the extra hazards.
  TrapDirector::plan(out, trap_intensity(level_id));

  // 9. Extra spikes must leave a run-up before a risky jump.
  Json fair = Json::array();
  for (Json& h : hazards) {
    if (!(engine::bool_of(h, "added") && engine::str_of(h, "kind") == "spikes")) {
      fair.push_back(std::move(h));
      continue;
    }
    const int pi = static_cast<int>(engine::int_of(h, "platform_index", -1));
    // The neighbour is looked up by index number; without one there is no jump to judge and the
    // spike stays.
    auto a = pos_of.find(pi), b = pos_of.find(pi + 1);
    if (a == pos_of.end() || b == pos_of.end()) {
      fair.push_back(std::move(h));
      continue;
    }
    const size_t pa = a->second, pb = b->second;
    const double right = centre[pa] + old[pa].width / 2, left = centre[pa] - old[pa].width / 2;
    const double gap = (centre[pb] - old[pb].width / 2) - right;
    const bool risky = height[pb] > height[pa] || gap > 1.0;
    const double x = engine::num_of(h, "position_x");
    // On a platform from 0 to 12 the limit is 6.6, so a spike at 9 moves back to 6.6. On one from
    // 0 to 8 the limit of 2.6 is under 5.5, and the spike is dropped.
    if (!risky || x <= right - SPIKE_CLEAR) {
      fair.push_back(std::move(h));
    } else if (right - SPIKE_CLEAR >= left + 5.5) {
      h["position_x"] = right - SPIKE_CLEAR;
      fair.push_back(std::move(h));
    }
  }
  out["hazards"] = std::move(fair);

  // 10. Teaching goal and layout stamp.
  if (stage == 1 && m != "blueprint") out["teaching_goal"] = std::string(TEACHING_GOAL);
  out["layout_version"] = VERSION;
  out["layout_mode"] = m;
  return out;
}

}  // namespace tumblo
