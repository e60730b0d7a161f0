#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/json.hpp"
#include "src/arena/sim/arena_def.hpp"
#include "src/arena/sim/arena_sim.hpp"

namespace tumblo::sim {

// White-box access to the simulation's state and stages for tests.
struct ArenaSimProbe {
  static SimRunner& runner(ArenaSim& s, int i) { return s._players[i]; }
  static SimBall& ball(ArenaSim& s) { return s._ball; }
  static SimCrown& crown(ArenaSim& s) { return s._crown; }
  static PlatformState& platform(ArenaSim& s, int i) { return s._platforms[i]; }
  static std::vector<Peel>& peels(ArenaSim& s) { return s._peels; }
  static std::vector<HazardObject>& hz(ArenaSim& s) { return s._hz; }
  static engine::Rng& rng(ArenaSim& s) { return s._rng; }
  static std::array<int, 2>& score(ArenaSim& s) { return s._score; }
  static double& t(ArenaSim& s) { return s._t; }
  static size_t ghost_count(const ArenaSim& s, int hazard) {
    return s._hstate[hazard].ghosts.size();
  }
  static size_t band_count(const ArenaSim& s, int hazard) { return s._hstate[hazard].bands.size(); }
  static void knock(ArenaSim& s, int i, double from_x, double force, bool up) {
    s._knock(i, from_x, force, up);
  }
  static void abilities(ArenaSim& s) { s._abilities(); }
  static void bot_think(ArenaSim& s, int i) { s._bot_think(i); }
};

namespace test {

using engine::Json;

// A roster of `n` rows "r0".."r{n-1}"; `bots` of them (from the start) are bots.
inline Json roster(int n, int bots = 0) {
  Json r = Json::array();
  for (int i = 0; i < n; ++i)
    r.push_back({{"id", "r" + std::to_string(i)},
                 {"name", "Runner " + std::to_string(i)},
                 {"skin", 24 + i},
                 {"bot", i < bots}});
  return r;
}

// A small valid map of a mode: one long floor at y 700 from x 0 to 1600, spawns on it.
inline Json base_map(const std::string& mode) {
  Json m = {{"id", "test_" + mode},
            {"title", "Test"},
            {"mode", mode},
            {"size", {1600, 900}},
            {"cap_s", 60},
            {"kill_y", 1000},
            {"platforms", Json::array({{{"x", 0}, {"y", 700}, {"w", 1600}, {"kind", "solid"}}})},
            {"spawns", Json::array({{200, 700}, {600, 700}, {1000, 700}, {1400, 700}})},
            {"hazards", Json::array()}};
  if (mode == "race") {
    m["checkpoints"] = Json::array();
    m["finish_x"] = 1500;
  } else if (mode == "team_ball") {
    m["ball"] = {{"spawn", {800, 500}},
                 {"r", 26},
                 {"gravity", 1400},
                 {"max_speed", 1100},
                 {"restitution", 0.6}};
    m["goals"] =
        Json::array({{{"x", 100}, {"dir", -1}, {"top", 500}, {"bottom", 700}, {"team", 0}},
                     {{"x", 1500}, {"dir", 1}, {"top", 500}, {"bottom", 700}, {"team", 1}}});
    m["score_limit"] = 3;
    m["overtime_s"] = 20;
  } else if (mode == "crown_hold") {
    m["crown"] = {{"pos", {800, 600}}, {"win_s", 20}};
  }
  return m;
}

// Parses a map record that must be valid.
inline ArenaDef parse_ok(const Json& m) {
  ArenaLoad l = parse_arena(m);
  EXPECT_TRUE(l.ok()) << l.error;
  return l.def;
}

// A simulation set up on `m` with `n` runners (`bots` bots) and `seed`.
inline ArenaSim make_sim(const Json& m, int n = 4, int bots = 0, uint64_t seed = 7) {
  ArenaSim s;
  EXPECT_TRUE(s.setup(parse_ok(m), roster(n, bots), seed)) << s.last_error();
  return s;
}

// Steps until `pred` holds or `max_steps` pass; true when it held.
template <class Pred>
bool step_until(ArenaSim& s, Pred pred, int max_steps = 10000) {
  for (int i = 0; i < max_steps; ++i) {
    if (pred()) return true;
    s.step();
  }
  return pred();
}

// Steps `n` times.
inline void steps(ArenaSim& s, int n) {
  for (int i = 0; i < n; ++i) s.step();
}

// FNV-1a 64 over bytes, continuing from `h`.
inline uint64_t fnv1a64(std::string_view bytes, uint64_t h = 1469598103934665603ULL) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// The packaged map catalogue of the repository.
inline ArenaCatalog packaged() {
  return ArenaCatalog::packaged();
}

// The catalogue of the test fixtures (tests/fixtures/arena).
inline ArenaCatalog fixtures() {
  return ArenaCatalog(std::string(TUMBLO_FIXTURE_DIR) + "/arena");
}

}  // namespace test
}  // namespace tumblo::sim
