/*
 * Builds and lengthens level records. generate() strings random ground segments between a fixed
 * start and finish block and dresses them with coins, stars, traps and at times a pursuer.
 * add_sky_routes() hangs up to two detours of three ledges over an existing level; extend()
 * applies those, then appends part of a generated level behind the last ground. The same stage and
 * seed give the same level, because one generator is read in a fixed order. extend() relies on the
 * order and sizes of the platforms written by generate(), so the two must change together.
 */
#include "src/level/endless_gen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/rng.hpp"
#include "engine/math/string_hash.hpp"
#include "src/level/level_build.hpp"

namespace tumblo {

using engine::Json;
using engine::Rect2;
using engine::Vec2;

namespace {

using engine::arr_of;
using engine::obj_of;

// One ground block; gap is the empty stretch to its left, between it and the block before.
struct Segment {
  int64_t x, top, width, gap;
};


// stage must not be negative, since stage % 10 indexes NAMES; generate() passes a clamped one.
std::string format_name(int64_t stage) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "TANPA BATAS %lld  \u2022  %s", static_cast<long long>(stage + 1),
                std::string(EndlessGen::NAMES[static_cast<size_t>(stage % 10)]).c_str());
  return buf;
}

std::string format_hint(int64_t stage) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "Stage %lld. Makin jauh, makin licik. Seberapa jauh kamu bisa bertahan?",
                static_cast<long long>(stage + 1));
  return buf;
}


// Places the trap relative to the segment. d sets the delay of hidden spikes, bait coins, ambushes
// and mimic blocks only; the other kinds carry their own. A kind that matches no branch gets the
// fake_checkpoint box at the end.
Json make_trap(std::string_view kind, const Segment& s, int64_t diff, double d) {
  const int64_t mid = s.x + s.width / 2;
  if (kind == "hidden_spike" || kind == "bait_coin") {
    Json t = trap_box(kind, mid - 32, s.top - 32, 64, 32);
    t["delay"] = d;
    return t;
  }
  if (kind == "moving_saw") {
    Json t = trap_box(kind, mid - 22, s.top - 46, 44, 44);
    // Grows by 2 px per step of diff and stops at 64 px, the value for diff 20.
    t["range"] = 24 + std::min<int64_t>(2 * diff, 40);
    t["speed"] = 1.2 + 0.03 * static_cast<double>(diff);
    t["delay"] = 0.3;
    return t;
  }
  if (kind == "spring_trap") {
    Json t = trap_box(kind, mid - 28, s.top - 24, 56, 24);
    t["delay"] = 0.25;
    return t;
  }
  if (kind == "enemy_ambush") {
    Json t = trap_box(kind, mid - 24, s.top - 30, 48, 30);
    t["delay"] = d;
    t["mode"] = "patrol";
    t["range"] = 26;
    t["speed"] = 84 + 2 * diff;
    return t;
  }
  if (kind == "mimic_block") {
    Json t = trap_box(kind, mid - 24, s.top - 30, 48, 30);
    t["delay"] = d;
    t["range"] = 28;
    return t;
  }
  if (kind == "falling_ceiling") {
    Json t = trap_box(kind, mid - 34, s.top - 240, 68, 30);
    t["delay"] = 0.95 - std::min(0.01 * static_cast<double>(diff), 0.3);
    return t;
  }
  if (kind == "disappearing_bridge") {
    // Spans the gap before the segment with 10 px free at either end: a gap of 100 gives x - 90 to
    // x - 10. In the narrowest gap, 70, the 60 px minimum makes it reach the segment's edge.
    Json t = trap_box(kind, s.x - s.gap + 10, s.top, std::max<int64_t>(60, s.gap - 20), 20);
    t["delay"] = 0.56;
    return t;
  }
  if (kind == "reverse_control" || kind == "gravity_zone") {
    Json t = trap_box(kind, mid - 65, s.top - 150, 130, 150);
    t["delay"] = 0.35;
    return t;
  }
  if (kind == "fake_platform") {
    Json t = trap_box(kind, s.x + 20, s.top - 125, 84, 20);
    t["delay"] = 0.6;
    return t;
  }
  // fake_checkpoint
  Json t = trap_box(kind, mid - 29, s.top - 72, 58, 72);
  t["delay"] = 0.75;
  return t;
}

std::vector<std::string_view> trap_pool(int64_t stage) {
  std::vector<std::string_view> pool = {"hidden_spike", "moving_saw",  "spring_trap",
                                        "enemy_ambush", "mimic_block", "bait_coin"};
  if (stage >= 2) pool.insert(pool.end(), {"falling_ceiling", "disappearing_bridge"});
  if (stage >= 4) pool.insert(pool.end(), {"reverse_control", "gravity_zone", "fake_platform"});
  // Listing two kinds again doubles their odds: from stage 7 on each of them holds 2 of the 14
  // entries.
  if (stage >= 7) pool.insert(pool.end(), {"fake_checkpoint", "moving_saw", "hidden_spike"});
  return pool;
}

double right_of(const Rect2& r) {
  return r.position.x + r.size.x;
}

// Whether a sky ledge may be placed: clear of ground edges, grounds, traps, stars and objective
// points of the record as changed so far.
bool ledge_fits(const Rect2& r, const std::vector<Rect2>& grounds, const LevelData& level) {
  const double rx = r.position.x, ry = r.position.y, rw = r.size.x;
  const double bottom = ry + 16.0;
  for (const Rect2& g : grounds) {
    double gr = right_of(g);
    // From 200 px before a ground's right end to 130 px past it, a ledge must leave 182 px of
    // headroom. The upper ledges of add_sky_routes() just pass, with undersides 182 and 184 px up;
    // its first one, 80 px up, has to stay out of that zone and needs only the 70 px of the next
    // test.
    if (rx + rw > gr - 200.0 && rx < gr + 130.0 && bottom > g.position.y - 182.0) return false;
    if (rx + rw > g.position.x - 20.0 && rx < gr + 20.0 && bottom > g.position.y - 70.0)
      return false;
  }
  // Reaches 60 px to either side, 170 px above the ledge's top and 60 px below it.
  Rect2 keep_out(rx - 60.0, ry - 170.0, rw + 120.0, 230.0);
  for (const Json& t : arr_of(level, "traps")) {
    Rect2 tr(engine::num_of(t, "x"), engine::num_of(t, "y"), engine::num_of(t, "w", 64.0),
             engine::num_of(t, "h", 32.0));
    if (tr.intersects(keep_out)) return false;
  }
  const double mid = rx + rw / 2.0;
  for (const Vec2& s : level_points(level, "stars"))
    if (std::fabs(s.x - mid) < rw / 2.0 + 50.0 && std::fabs(s.y - ry) < 120.0) return false;
  for (const Json& p : arr_of(obj_of(level, "objective"), "points")) {
    if (!is_point(p)) continue;
    Vec2 v = to_point(p);
    if (std::fabs(v.x - mid) < rw / 2.0 + 40.0 && std::fabs(v.y - ry) < 110.0) return false;
  }
  return true;
}

// Moves the array under `key` out of the record (an empty array when absent); the caller puts it
// back with put_array. Working on detached arrays keeps no reference into the record while keys
// are added to it.
Json take_array(LevelData& level, const char* key) {
  auto it = level.find(key);
  if (it == level.end() || !it->is_array()) return Json::array();
  return std::move(*it);
}

void put_array(LevelData& level, const char* key, Json&& arr) {
  level[key] = std::move(arr);
}

}  // namespace

bool EndlessGen::is_sky_level(int index) {
  return std::find(SKY_LEVELS.begin(), SKY_LEVELS.end(), index) != SKY_LEVELS.end();
}

LevelData EndlessGen::generate(int64_t stage, int64_t seed, bool /*coop*/) {
  const int64_t s = std::max<int64_t>(stage, 0);
  const int64_t diff = std::clamp<int64_t>(s, 0, MAX_DIFF);
  // The ":" separates pairs that would otherwise join to the same text, such as 1 and 23 against
  // 12 and 3. Adding, removing or reordering a draw below changes what the later draws give, and
  // so the levels of existing seeds.
  engine::Rng rng(engine::string_hash(std::to_string(seed) + ":" + std::to_string(s)));

  Json platforms = Json::array();
  Json coins = Json::array();
  // Has to stay first and end at x 440: extend() skips index 0 and subtracts that 440.
  platforms.push_back(Json::array({0, 560, 440, 240}));
  int64_t x = 440, top = 560;
  // Gives 7 to 19 segments. The minimum of 7 keeps the picks below, such as segs[n / 3] and segs[n
  // - 2], within range.
  const int64_t count = 7 + std::min<int64_t>(s, 12);
  std::vector<Segment> segs;
  segs.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    int64_t gap = rng.randi_range(70, 105 + std::min<int64_t>(4 * diff, 60));
    int64_t rise = rng.randi_range(-64, 64);
    // y grows downwards, so a negative rise is a climb; a gap over 140 px allows at most 20 px of
    // it.
    if (gap > 140) rise = std::max<int64_t>(rise, -20);
    int64_t width =
        std::max<int64_t>(160, rng.randi_range(220, 380) - std::min<int64_t>(4 * diff, 90));
    x += gap;
    top = std::clamp<int64_t>(top + rise, 410, 580);
    platforms.push_back(Json::array({x, top, width, 800 - top}));
    segs.push_back({x, top, width, gap});
    int64_t n = 2 + rng.randi_range(0, 2);
    // Spreads the coins between points 40 px inside either edge: width 240 with 3 coins gives a
    // step of 80 and offsets 40, 120 and 200.
    int64_t step = (width - 80) / std::max<int64_t>(1, n - 1);
    for (int64_t c = 0; c < n; ++c) coins.push_back(Json::array({x + 40 + c * step, top - 43}));
    // x already stands at the segment's left edge, so x - gap / 2 is the middle of the gap and the
    // 90 px stepping ledge is centred there.
    if (gap > 150) platforms.push_back(Json::array({x - gap / 2 - 45, top - 6, 90, 16}));
    x += width;
  }
  const int64_t finish_x = x + 90 + 260;
  platforms.push_back(Json::array({x + 90, 560, 440, 240}));

  const size_t n = segs.size();
  Json stars = Json::array();
  const Segment& s1 = segs[std::min<size_t>(2, n - 1)];
  stars.push_back(Json::array({s1.x - s1.gap / 2, s1.top - 110}));
  const Segment& s2 = segs[n / 2];
  // Must remain the last platform pushed, because extend() drops the last entry as the star ledge.
  platforms.push_back(Json::array({s2.x + 30, s2.top - 120, 110, 16}));
  stars.push_back(Json::array({s2.x + 85, s2.top - 165}));
  const Segment& s3 = segs[n - 2];
  stars.push_back(Json::array({s3.x + s3.width - 40, s3.top - 95}));

  const std::vector<std::string_view> pool = trap_pool(s);
  const int64_t attempts = std::min<int64_t>(2 + s / 2, 10);
  std::vector<bool> used(n, false);
  Json traps = Json::array();
  for (int64_t a = 0; a < attempts; ++a) {
    // The first and last segments get no trap. A repeated pick still uses up its attempt, so
    // attempts is an upper bound and no segment is picked twice.
    int64_t i = rng.randi_range(1, static_cast<int64_t>(n) - 2);
    if (used[static_cast<size_t>(i)]) continue;
    used[static_cast<size_t>(i)] = true;
    int64_t entry = rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1);
    double d = rng.randf_range(0.55, 0.85) - std::min(0.006 * static_cast<double>(diff), 0.2);
    d = snap_hundredth(d);
    traps.push_back(
        make_trap(pool[static_cast<size_t>(entry)], segs[static_cast<size_t>(i)], diff, d));
  }

  Json encounters = Json::array();
  // Must stay the last draw if other parts are to keep their values: below stage 3 the short
  // circuit skips it.
  if (s >= 3 && rng.randf() < 0.5) {
    const Segment& p = segs[n / 3];
    Json e = Json::object();
    e["kind"] = "pursuer";
    e["x"] = p.x;
    e["y"] = p.top - 80;
    e["trigger_x"] = p.x + 120;
    e["end_x"] = p.x + 900;
    e["speed"] = 150 + std::min<int64_t>(3 * diff, 60);
    encounters.push_back(std::move(e));
  }

  const Segment& cp = segs[n / 2];
  LevelData level = Json::object();
  level["id"] = 1000 + s;
  // Three stages share a world and the cycle takes 15: stage 14 gives world 4, stage 15 world 0
  // again.
  level["world"] = (s / 3) % 5;
  level["name"] = format_name(s);
  level["hint"] = format_hint(s);
  level["width"] = finish_x + 260;
  level["spawn"] = Json::array({100, 560});
  level["finish"] = Json::array({finish_x, 560});
  level["platforms"] = std::move(platforms);
  level["stars"] = std::move(stars);
  level["coins"] = std::move(coins);
  level["checkpoint"] = Json::array({cp.x + cp.width / 2, cp.top});
  level["traps"] = std::move(traps);
  level["encounters"] = std::move(encounters);
  level["tokens"] = Json::array();
  return level;
}

LevelData EndlessGen::add_sky_routes(const LevelData& level, int index) {
  // The sky_v123 flag, set at the end, keeps a second call from adding the routes again.
  if (!is_sky_level(index) || engine::bool_of(level, "sky_v123", false)) return level;
  LevelData out = level;
  std::vector<Rect2> grounds = level_grounds(out);
  std::stable_sort(grounds.begin(), grounds.end(),
                   [](const Rect2& a, const Rect2& b) { return a.position.x < b.position.x; });
  int routes = 0;
  double prev_end = -std::numeric_limits<double>::infinity();
  // Until the put_array() calls below, out no longer holds the contents of these four arrays, so
  // nothing in between may return early or read them from out.
  Json platforms = take_array(out, "platforms");
  Json coins = take_array(out, "coins");
  Json tokens = take_array(out, "tokens");
  Json traps = take_array(out, "traps");
  // The fit test reads traps, stars and objective points from a view of the record as it grows.
  LevelData view = Json::object();
  view["traps"] = traps;
  if (out.contains("stars")) view["stars"] = out["stars"];
  if (out.contains("objective")) view["objective"] = out["objective"];
  // Leaves out the first and last grounds. The second route found is the risky one, with narrower
  // ledges, wider gaps and a saw.
  for (size_t gi = 1; gi + 1 < grounds.size() && routes < 2; ++gi) {
    const Rect2& g = grounds[gi];
    const bool risky = routes == 1;
    const double w = risky ? 84.0 : 112.0;
    const double gap = risky ? 128.0 : 112.0;
    for (double f : {0.1, 0.25, 0.4}) {
      const double sx = g.position.x + g.size.x * f;
      // A route starts at least 300 px past the end of the previous one; the initial -infinity
      // lets the first route through. Of the three starting points the first that fits wins.
      if (sx - prev_end < 300.0) continue;
      const double gy = g.position.y;
      // For a ground at x 1000, 600 wide with its top at 560, f = 0.1 puts the first route's
      // ledges at x 1060, 1284 and 1508, with tops at 464, 362 and 360.
      std::array<Rect2, 3> ledges = {Rect2(sx, gy - 96.0, w, 16.0),
                                     Rect2(sx + w + gap, gy - 198.0, w, 16.0),
                                     Rect2(sx + 2.0 * (w + gap), gy - 200.0, w, 16.0)};
      bool fits = true;
      for (const Rect2& r : ledges) fits = fits && ledge_fits(r, grounds, view);
      if (!fits) continue;
      const int per_ledge = risky ? 1 : 2;
      // Two coins on 112 px give a step of 37, so they sit at 37 and 74; a single coin on 84 px
      // sits in the middle, at 42.
      const double step = std::trunc(w / (per_ledge + 1));
      for (Rect2& r : ledges) {
        r = Rect2(std::trunc(r.position.x), std::trunc(r.position.y), std::trunc(r.size.x), 16.0);
        platforms.push_back(json_rect(r.position.x, r.position.y, r.size.x, r.size.y));
        for (int c = 0; c < per_ledge; ++c)
          coins.push_back(json_point(r.position.x + step * (c + 1), r.position.y - 40.0));
      }
      const Rect2& third = ledges[2];
      if (risky) {
        Json saw = Json::object();
        saw["kind"] = "moving_saw";
        // Centres the 44 px saw on the gap between the second and third ledges.
        saw["x"] = json_number(std::trunc(third.position.x - gap / 2.0 - 22.0));
        saw["y"] = json_number(std::trunc(third.position.y - 70.0));
        saw["w"] = 44;
        saw["h"] = 44;
        saw["range"] = 30;
        saw["speed"] = 1.4;
        saw["delay"] = 0.3;
        saw["sky_route"] = true;
        view["traps"].push_back(saw);
        traps.push_back(std::move(saw));
        coins.push_back(json_point(third.position.x + w / 2.0, third.position.y - 40.0));
      }
      tokens.push_back(
          json_point(std::trunc(third.position.x + w / 2.0), std::trunc(third.position.y - 78.0)));
      prev_end = third.position.x + w;
      ++routes;
      break;
    }
  }
  put_array(out, "platforms", std::move(platforms));
  put_array(out, "coins", std::move(coins));
  put_array(out, "traps", std::move(traps));
  put_array(out, "tokens", std::move(tokens));
  out["sky_v123"] = true;
  return out;
}

LevelData EndlessGen::extend(LevelData level, int index) {
  if (!level.is_object() || level_is_boss(level) || level_is_extended(level)) return level;
  index = std::max(index, 0);
  // Has to come before the append, so that the routes lie over the level's own grounds and skip
  // its own last one.
  level = add_sky_routes(level, index);
  // The seed depends on index alone, so a level gets the same stretch each time. Stages from 4 on
  // have at least 11 segments, enough for those kept and the one the finish block replaces.
  const LevelData stretch = generate(4 + index / 2, 7777 + 31 * static_cast<int64_t>(index));

  double old_end = 0.0;
  bool any_ground = false;
  for (const Rect2& g : level_grounds(level)) {
    old_end = any_ground ? std::max(old_end, right_of(g)) : right_of(g);
    any_ground = true;
  }
  // Lines up the end of the generator's start block with the level's last ground: old_end 3000
  // gives 2560, and a segment at 540 lands at 3100.
  const double offset = old_end - 440.0;
  const int kept = 5 + std::min(index / 6, 4);

  const Json& sp = stretch["platforms"];
  const size_t last = sp.size() - 1;  // the star ledge, never walked
  double cut = 0.0;
  int grounds_met = 0;
  for (size_t i = 1; i < last; ++i) {
    Rect2 r = to_rect(sp[i]);
    // The height test passes over the 16 px stepping ledges. cut becomes the left edge of ground
    // number kept + 1, whose place the finish block takes.
    if (r.size.y > GROUND_MIN_HEIGHT && ++grounds_met == kept + 1) {
      cut = r.position.x;
      break;
    }
  }

  Json platforms = take_array(level, "platforms");
  Json coins = take_array(level, "coins");
  Json traps = take_array(level, "traps");
  std::vector<Rect2> kept_grounds;
  for (size_t i = 1; i < last; ++i) {
    Rect2 r = to_rect(sp[i]);
    // Not a break: the stepping ledge in the gap before cut is stored after the ground at cut, yet
    // lies to its left and is still needed.
    if (r.position.x >= cut) continue;
    platforms.push_back(json_rect(r.position.x + offset, r.position.y, r.size.x, r.size.y));
    if (r.size.y > GROUND_MIN_HEIGHT) kept_grounds.push_back(r);
  }
  platforms.push_back(json_rect(cut + offset, 560.0, 440.0, 240.0));

  for (const Vec2& c : level_points(stretch, "coins"))
    if (c.x < cut) coins.push_back(json_point(c.x + offset, c.y));

  // Taken before the stretch's traps are appended, so that the index tells the two groups apart in
  // the filter below.
  const size_t own_traps = traps.size();
  for (const Json& t : stretch["traps"]) {
    double tx = engine::num_of(t, "x");
    if (tx >= cut - 40.0) continue;
    Json copy = t;
    copy["x"] = json_number(tx + offset);
    traps.push_back(std::move(copy));
  }

  const double finish_x = cut + offset + 260.0;
  Json checkpoint2;
  if (!kept_grounds.empty()) {
    const Rect2& g = kept_grounds[kept_grounds.size() / 2];
    // kept_grounds still holds the stretch's own coordinates, hence the offset; cx, old_end and
    // the trap positions compared below are in the level's.
    const double cx = g.position.x + offset + std::trunc(g.size.x / 2.0);
    checkpoint2 = json_point(cx, g.position.y);
    // Only the stretch's traps make room for the checkpoint; the file's own traps all stay.
    Json filtered = Json::array();
    for (size_t i = 0; i < traps.size(); ++i) {
      double tx = engine::num_of(traps[i], "x");
      if (i >= own_traps && tx >= old_end && std::fabs(tx - cx) < 110.0) continue;
      filtered.push_back(std::move(traps[i]));
    }
    traps = std::move(filtered);
  }

  put_array(level, "platforms", std::move(platforms));
  put_array(level, "coins", std::move(coins));
  put_array(level, "traps", std::move(traps));
  level["finish"] = json_point(finish_x, 560.0);
  if (!checkpoint2.is_null()) level["checkpoint2"] = std::move(checkpoint2);
  level["width"] = json_number(finish_x + 260.0);
  level["extended"] = true;
  return level;
}

}  // namespace tumblo
