// Whole matches: repeatability, golden snapshot streams, bad input over whole matches, and the
// packaged maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/io/json.hpp"
#include "src/arena/sim/arena_sim.hpp"
#include "tests/src/arena/sim/sim_test_util.hpp"

namespace tumblo::sim {
namespace {

using engine::Json;
using P = ArenaSimProbe;

// The counts in this file rest on 30 steps per second: tick 150 is match time 5 s, and 600 steps
// are 20 s.
constexpr double DT = ArenaSim::DT;

// The server's bot rows: "AI-n", names in order, skins 24 + 7n mod 30.
Json bot_roster(int n = 8) {
  static const char* NAMES[] = {"Bimo", "Cici", "Dodo", "Eno", "Fifi", "Gogo", "Hana", "Ipin"};
  Json r = Json::array();
  for (int i = 0; i < n; ++i)
    r.push_back({{"id", "AI-" + std::to_string(i)},
                 {"name", NAMES[i % 8]},
                 {"skin", 24 + (i * 7) % 30},
                 {"level", 0},
                 {"bot", true}});
  return r;
}

// Largest number of steps a match on `def` may take.
int64_t step_limit(const ArenaDef& def) {
  double total = def.cap_s + (def.mode == ArenaMode::TeamBall ? def.overtime_s : 0);
  return static_cast<int64_t>(std::ceil(total / DT)) + 2;
}

struct StreamResult {
  int64_t steps = 0;
  uint64_t hash = 0;
  std::vector<std::string> snaps;
};

// Runs an eight-bot match on a packaged map; hashes every snapshot text (one per line).
StreamResult run_bot_match(const std::string& id, uint64_t seed, bool keep = false) {
  ArenaSim s;
  StreamResult out;
  EXPECT_TRUE(s.setup(test::packaged(), id, bot_roster(), seed)) << s.last_error();
  out.hash = test::fnv1a64("");
  std::string text;
  const int64_t limit = step_limit(s.arena());
  while (!s.over() && out.steps < limit) {
    s.step();
    ++out.steps;
    s.write_snapshot(text);
    out.hash = test::fnv1a64(text, out.hash);
    // The newline marks where one snapshot ends, so text moving from the end of one snapshot to
    // the start of the next changes the hash.
    out.hash = test::fnv1a64("\n", out.hash);
    if (keep) out.snaps.push_back(text);
  }
  // The loop also stops at the step limit, so this tells a finished match from one that was cut
  // off.
  EXPECT_TRUE(s.over()) << id;
  return out;
}

std::string hex64(uint64_t v) {
  // 16 hex digits and the closing zero byte. Leading zeros are kept, so equal hashes give equal
  // strings in the golden files.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

const std::string GOLDEN = std::string(TUMBLO_FIXTURE_DIR) + "/arena/golden_snapshots.json";

TEST(ArenaSimRepeatability, WholeBotMatchesRepeatByteForByte) {
  // One map per mode, played twice with the same seed.
  for (const char* id : {"block_panic", "sky_dash", "ball_meadow", "crown_castle"}) {
    StreamResult a = run_bot_match(id, 424242, true);
    StreamResult b = run_bot_match(id, 424242, true);
    // The sizes must agree before the loop below uses a.snaps as the bound for indexing b.snaps.
    ASSERT_EQ(a.snaps.size(), b.snaps.size()) << id;
    for (size_t i = 0; i < a.snaps.size(); ++i)
      ASSERT_EQ(a.snaps[i], b.snaps[i]) << id << " step " << i;
    StreamResult c = run_bot_match(id, 424243);
    // Guards against a simulation that ignores its seed, which would pass the equality checks
    // above without effort.
    EXPECT_NE(a.hash, c.hash) << id << ": another seed plays another match";
  }
}

// Golden hashes of one snapshot stream per mode. Set TUMBLO_UPDATE_GOLDEN=1 to rewrite them after
// an intended change of the simulation.
TEST(ArenaSimRepeatability, SnapshotStreamsMatchTheGoldenHashes) {
  // If there is no value to read, golden becomes null and the is_object check below fails the
  // test.
  Json golden = engine::read_json(GOLDEN).value_or(Json());
  const bool update = std::getenv("TUMBLO_UPDATE_GOLDEN") != nullptr;
  if (update) {
    // An update visits the entries already in the file and replaces their steps and hash. The map
    // ids and seeds are input and must be edited by hand, so a new map needs an entry with its
    // seed first.
    for (auto it = golden.begin(); it != golden.end(); ++it) {
      StreamResult r =
          run_bot_match(it.key(), static_cast<uint64_t>(engine::int_of(it.value(), "seed")));
      it.value()["steps"] = r.steps;
      it.value()["fnv1a64"] = hex64(r.hash);
    }
    ASSERT_TRUE(engine::write_json(GOLDEN, golden, 2));
  }
  ASSERT_TRUE(golden.is_object());
  std::set<std::string> modes;
  // This pass also runs after an update, against the values just computed, so a match that does
  // not repeat fails even then.
  for (auto it = golden.begin(); it != golden.end(); ++it) {
    const Json& g = it.value();
    StreamResult r = run_bot_match(it.key(), static_cast<uint64_t>(engine::int_of(g, "seed")));
    EXPECT_EQ(r.steps, engine::int_of(g, "steps")) << it.key();
    EXPECT_EQ(hex64(r.hash), engine::str_of(g, "fnv1a64")) << it.key();
    modes.insert(std::string(mode_name(test::packaged().load_arena(it.key()).mode)));
  }
  // Keeps the golden file covering four different modes, however its entries are edited.
  EXPECT_EQ(modes.size(), 4u);
}

const std::string GOLDEN_WIRE =
    std::string(TUMBLO_FIXTURE_DIR) + "/arena/golden_wire_snapshots.json";

// The wire text as the server sends it, on every packaged map: a match id, runners eliminated
// and spectators sending their items, so every hazard kind and event kind the maps raise is
// written. Set TUMBLO_UPDATE_GOLDEN=1 to rewrite the hashes after an intended change.
TEST(ArenaSimRepeatability, WireSnapshotsOfEveryMapMatchTheGoldenHashes) {
  const bool update = std::getenv("TUMBLO_UPDATE_GOLDEN") != nullptr;
  Json golden = update ? Json::object() : engine::read_json(GOLDEN_WIRE).value_or(Json());
  ASSERT_TRUE(golden.is_object());
  std::set<EventKind> kinds;
  for (const ArenaIndexEntry& e : test::packaged().index()) {
    ArenaSim s;
    Json roster = bot_roster();
    for (int i = 0; i < 4; ++i) roster[i]["bot"] = false;  // idle players, soon spectators
    ASSERT_TRUE(s.setup(test::packaged(), e.id, roster, 9001)) << s.last_error();
    const int64_t limit = step_limit(s.arena());
    uint64_t hash = test::fnv1a64("");
    std::string text;
    int64_t n = 0;
    size_t sent = 0;
    for (; !s.over() && n < limit; ++n) {
      // Items are offered at steps 0, 20, 40 and so on. The target moves one roster row each time
      // and wraps after eight, so step 180 aims at row 9 % 8 = 1.
      if (n % 20 == 0) {
        // Each idle player, once eliminated, sends one item, all kinds in turn.
        const auto& items = ArenaSim::SPECTATOR_ITEMS;
        // sent counts accepted items and also picks the next kind. A refused item leaves it
        // unchanged, so the same kind is offered again and no kind is skipped while the senders
        // are still running.
        for (int k = 0; k < 4; ++k)
          sent += s.queue_spectator_item(roster[k]["id"].get<std::string>(),
                                         roster[(n / 20) % 8]["id"].get<std::string>(),
                                         items[sent % items.size()].key);
      }
      s.step();
      // Events are read after each step, before the next one replaces them.
      for (const ArenaEvent& ev : s.events()) kinds.insert(ev.e);
      s.write_snapshot(text, "M0123456789abcdef");
      // The newline goes in before the text here, while run_bot_match hashes it after. Changing
      // the order changes every stored hash.
      hash = test::fnv1a64(text, test::fnv1a64("\n", hash));
    }
    if (update) {
      golden[e.id] = {{"steps", n}, {"fnv1a64", hex64(hash)}};
      continue;
    }
    // Checked before golden[e.id] is read, because indexing a non-const Json with a missing key
    // inserts a null.
    ASSERT_TRUE(golden.contains(e.id)) << e.id;
    EXPECT_EQ(n, engine::int_of(golden[e.id], "steps")) << e.id;
    EXPECT_EQ(hex64(hash), engine::str_of(golden[e.id], "fnv1a64")) << e.id;
  }
  if (update) {
    ASSERT_TRUE(engine::write_json(GOLDEN_WIRE, golden, 2));
  }
  // These also hold for an update, so hashes cannot be rewritten from matches in which no
  // spectator item, gust or elimination took place.
  EXPECT_TRUE(kinds.count(EventKind::SpectatorItem) && kinds.count(EventKind::SpectatorGust));
  EXPECT_TRUE(kinds.count(EventKind::Elim));
}

// Walks arrays and objects down to their values. Null counts as not finite because the JSON
// library writes NaN and infinity as null, so in parsed text that is the form a bad number takes.
// Strings, booleans, integers and empty containers pass.
bool finite_json(const Json& j) {
  if (j.is_number_float()) return std::isfinite(j.get<double>());
  if (j.is_array() || j.is_object())
    for (const Json& v : j)
      if (!finite_json(v)) return false;
  return !j.is_null();
}

// Random inputs and garbage for whole matches on every packaged map: no crash, no NaN, every
// runner inside its bounds.
TEST(ArenaSimFuzz, RandomAndGarbageInputsOverWholeMatches) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Wrong types, non-finite numbers and numbers far out of range. They reach set_input as Json
  // values without passing through text, so NaN and infinity arrive as such.
  const Json garbage[] = {Json(),     Json("x"),   Json::array({1, 2}), Json(nan),  Json(inf),
                          Json(-inf), Json(1e308), Json(-1e308),        Json(true), Json::object()};
  // Mixes item names with one unknown name and an empty one.
  const char* items[] = {"gust", "ball", "banana", "splash", "punch", "confetti", "nope", ""};
  for (const ArenaIndexEntry& e : test::packaged().index()) {
    for (uint64_t seed : {1u, 77u}) {
      engine::Rng fz(seed * 1000 + 3);
      Json roster = bot_roster();
      for (int i = 0; i < 4; ++i) roster[i]["bot"] = false;
      ArenaSim s;
      ASSERT_TRUE(s.setup(test::packaged(), e.id, roster, seed)) << s.last_error();
      const ArenaDef& d = s.arena();
      const int64_t limit = step_limit(d);
      std::string text;
      int64_t n = 0;
      while (!s.over()) {
        // Counts the step and stops a match that does not end. From here on n is one-based, so the
        // first step is 1.
        ASSERT_LT(n++, limit) << e.id;
        for (int i = 0; i < 10; ++i) {
          // Gives -2 to 9 for a roster of eight, so -2, -1, 8 and 9 name no runner. Ten draws per
          // step can also hit one runner several times.
          const int idx = static_cast<int>(fz.randi() % 12) - 2;  // some outside the roster
          Json in = Json::object();
          if (fz.randf() < 0.7)
            in["ax"] = fz.randf_range(-3, 3);
          else
            in["ax"] = garbage[fz.randi() % std::size(garbage)];
          for (const char* b : {"jump", "kick", "dash", "shield", "banana"})
            in[b] = fz.randf() < 0.8 ? Json(fz.randf() < 0.3)
                                     : garbage[fz.randi() % std::size(garbage)];
          s.set_input(idx, in);
        }
        // In about one step of a hundred, control of a runner is switched between bot and player
        // in mid-match. The index runs from -1 to 8, so both ends miss the roster.
        if (fz.randf() < 0.01) s.set_bot(static_cast<int>(fz.randi() % 10) - 1, fz.randf() < 0.5);
        if (fz.randf() < 0.05)
          s.queue_spectator_item(roster[fz.randi() % 8]["id"].get<std::string>(),
                                 roster[fz.randi() % 8]["id"].get<std::string>(),
                                 items[fz.randi() % std::size(items)]);
        s.step();
        s.write_snapshot(text, "M1");
        // A plain text search catches a bad number before the parser sees it.
        ASSERT_EQ(text.find("null"), std::string::npos) << e.id << " step " << n;
        Json snap = Json::parse(text);
        // Comparing with the dumped record costs a second serialisation, so it is done on every
        // seventh step. The keys keep their insertion order, so mid has to be added before ev to
        // match the text.
        if (n % 7 == 0) {
          Json expect = s.snapshot();
          expect["mid"] = "M1";
          if (!s.events().empty()) expect["ev"] = s.events_json();
          ASSERT_EQ(text, expect.dump()) << e.id << " step " << n;
        }
        ASSERT_TRUE(finite_json(snap)) << e.id << " step " << n;
        for (const SimRunner& r : s.players()) {
          ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.vx) &&
                      std::isfinite(r.vy))
              << e.id;
          ASSERT_GE(r.x, -200) << e.id;
          ASSERT_LE(r.x, d.width + 200) << e.id;
          ASSERT_LE(r.vy, ArenaSim::MAX_FALL) << e.id;
          if (r.respawning()) {
            // A runner waiting to respawn is parked at this height, far above the map, so the kill
            // line bound applies to the others.
            ASSERT_EQ(r.y, -9999);
          } else {
            // A runner may pass the kill line by at most one step of the fastest fall; 1e-6
            // absorbs rounding.
            ASSERT_LE(r.y, d.kill_y + ArenaSim::MAX_FALL * DT + 1e-6) << e.id;
          }
          ASSERT_GE(r.inp.ax, -1);
          ASSERT_LE(r.inp.ax, 1);
        }
      }
      EXPECT_FALSE(s.results().empty());
    }
  }
}

// Packaged maps ------------------------------------------------------------------------------

std::vector<ArenaDef> packaged_maps() {
  std::vector<ArenaDef> out;
  for (const ArenaIndexEntry& e : test::packaged().index())
    out.push_back(test::packaged().load_arena(e.id));
  return out;
}

// Compares four lists of the maps: the files on disk, the index, the gate and the registry. Adding
// or removing a map means keeping all of them in step.
TEST(ArenaPackagedMaps, IndexGateAndRegistryListEveryMapFile) {
  ArenaCatalog cat = test::packaged();
  std::set<std::string> files;
  for (const auto& f : std::filesystem::directory_iterator(cat.dir() + "/v129")) {
    std::string name = f.path().filename().string();
    // Files starting with an underscore are not maps. The size check skips a file named just
    // ".json", which would give an empty id.
    if (name.size() > 5 && name.ends_with(".json") && name[0] != '_')
      files.insert(name.substr(0, name.size() - 5));
  }
  std::set<std::string> listed;
  std::map<std::string, int> per_mode;
  for (const ArenaIndexEntry& e : cat.index()) {
    EXPECT_TRUE(listed.insert(e.id).second) << "listed twice: " << e.id;
    ArenaLoad l = cat.load(e.id);
    ASSERT_TRUE(l.ok()) << l.error;
    EXPECT_EQ(arena_fault(l.def), "") << e.id;
    EXPECT_EQ(l.def.title, e.title);
    EXPECT_EQ(mode_name(l.def.mode), e.mode);
    EXPECT_FALSE(e.title.empty());
    ++per_mode[e.mode];
  }
  // Equality fails in both directions, for a file that is not listed and for an entry without a
  // file.
  EXPECT_EQ(listed, files);
  EXPECT_GE(listed.size(), 8u);
  EXPECT_TRUE(listed.count("block_panic"));
  for (const char* mode : {"survival", "race", "team_ball", "crown_hold"})
    EXPECT_GE(per_mode[mode], 2) << mode;
  // The set yields its ids sorted, so gate_passed must return them in that order. The registry is
  // compared as a set, so its order is free.
  std::vector<std::string> all(listed.begin(), listed.end());
  EXPECT_EQ(cat.gate_passed(), all);
  std::vector<std::string> reg = cat.registry_existing();
  EXPECT_EQ(std::set<std::string>(reg.begin(), reg.end()), listed);
  EXPECT_FALSE(ArenaSim::load_arena("block_panic").empty());
}

// Makes sure that the packaged maps exercise the simulation's features. One platform can add
// several behaviours, and "fixed" stands for a platform with none of them. Breakable platforms add
// their kind, so a new kind must be added to the expected set too.
TEST(ArenaPackagedMaps, UseEveryHazardKindAndPlatformBehaviour) {
  std::set<HazardType> hazards;
  std::set<std::string> behaviours;
  for (const ArenaDef& d : packaged_maps()) {
    for (const HazardDef& h : d.hazards) {
      EXPECT_NE(h.type, HazardType::Unknown) << d.id;
      hazards.insert(h.type);
    }
    for (const PlatformDef& p : d.platforms) {
      if (p.orbit) behaviours.insert("orbit");
      if (p.lift) behaviours.insert("lift");
      if (p.remove_at) behaviours.insert("remove_at");
      if (p.breakable()) behaviours.insert(p.kind);
      if (!p.orbit && !p.lift && !p.remove_at && !p.breakable()) behaviours.insert("fixed");
    }
    if (d.slick != 1.0) behaviours.insert("slick");
  }
  // Unknown was rejected above, so it cannot make up the number. A new hazard type needs a map
  // that uses it and a higher count here.
  EXPECT_EQ(hazards.size(), 11u);
  EXPECT_EQ(behaviours, (std::set<std::string>{"collapse", "crumble", "fixed", "lift", "orbit",
                                               "remove_at", "slick"}));
}

TEST(ArenaPackagedMaps, AreFairAndPlayable) {
  for (const ArenaDef& d : packaged_maps()) {
    ArenaSim s;
    ASSERT_TRUE(s.setup(d, bot_roster(), 1));
    // Spawns (and checkpoints) stand on solid ground.
    for (const engine::Vec2& sp : d.spawns) EXPECT_GE(s.ground_under(sp.x, sp.y), 0) << d.id;
    for (const engine::Vec2& c : d.checkpoints) EXPECT_GE(s.ground_under(c.x, c.y), 0) << d.id;
    if (d.mode == ArenaMode::Race) {
      EXPECT_LT(d.finish_x, d.width) << d.id;
    }
    if (d.mode == ArenaMode::CrownHold) {
      bool reachable = false;
      // The crown must lie over a platform and within 60 px in height of a point 32 px above its
      // top. For a top at 700 that point is 668, so a crown between 608 and 728 is in reach.
      for (const PlatformDef& p : d.platforms)
        reachable = reachable || (d.crown.pos.x > p.x && d.crown.pos.x < p.x + p.w &&
                                  std::abs(p.y - 32 - d.crown.pos.y) < 60);
      EXPECT_TRUE(reachable) << d.id << ": the crown rests out of reach";
    }
    // Moving platforms start where their motion puts them and move at most 10 px per step.
    ArenaSim probe;
    ASSERT_TRUE(probe.setup(d, bot_roster(1), 1));
    for (int i = 0; i < 600; ++i) {
      probe.step();
      for (const PlatformState& p : probe.platforms()) {
        EXPECT_LE(std::abs(p.dx), 10) << d.id;
        EXPECT_LE(std::abs(p.dy), 10) << d.id;
      }
      if (probe.over()) break;
    }
    // Every platform can be reached from the spawns at match time 0 (a jump rises about 267 px).
    std::vector<bool> seen(d.platforms.size(), false);
    std::vector<int> todo;
    for (const engine::Vec2& sp : d.spawns) {
      int g = s.ground_under(sp.x, sp.y);
      if (g >= 0 && !seen[g]) {
        seen[g] = true;
        todo.push_back(g);
      }
    }
    while (!todo.empty()) {
      const PlatformDef& a = d.platforms[todo.back()];
      todo.pop_back();
      for (size_t k = 0; k < d.platforms.size(); ++k) {
        const PlatformDef& b = d.platforms[k];
        // Horizontal distance between the nearest edges, 0 when the platforms overlap. With a
        // spanning 0 to 200 and b starting at 450, the gap is 250.
        const double gap = std::max({0.0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
        // y grows downwards, so b may be at most 250 px higher than a, a little less than a jump
        // rises, or any distance lower. From a top at 700, one at 450 counts as reachable and one
        // at 440 does not.
        if (!seen[k] && b.y >= a.y - 250 && gap <= 300) {
          seen[k] = true;
          todo.push_back(static_cast<int>(k));
        }
      }
    }
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_TRUE(seen[k]) << d.id << " platform " << k;
  }
}

TEST(ArenaPackagedMaps, EightBotMatchesRunToTheirEnd) {
  for (const ArenaDef& d : packaged_maps()) {
    for (uint64_t seed : {3u, 9u}) {
      ArenaSim s;
      ASSERT_TRUE(s.setup(d, bot_roster(), seed));
      const int64_t limit = step_limit(d);
      // Stays -1 if the match ends before tick 150, so the check for 8 below fails in that case
      // too.
      int alive_at_5s = -1;
      while (!s.over() && s.tick() < limit) {
        s.step();
        if (s.tick() == 150) {
          alive_at_5s = 0;
          for (const SimRunner& r : s.players()) alive_at_5s += r.alive ? 1 : 0;
        }
      }
      EXPECT_TRUE(s.over()) << d.id;
      // The end is noticed on a step, so the clock may pass the cap by up to one step.
      EXPECT_LE(s.t(), d.cap_s + (d.mode == ArenaMode::TeamBall ? d.overtime_s : 0) + DT) << d.id;
      EXPECT_EQ(alive_at_5s, 8) << d.id << ": runners lost in the first five seconds";
      std::vector<ArenaResultRow> rows = s.results();
      ASSERT_EQ(rows.size(), 8u);
      EXPECT_EQ(rows[0].place, 1);
      std::printf("[map] %s seed %llu: %.2f s, first %s (key %.2f)\n", d.id.c_str(),
                  static_cast<unsigned long long>(seed), s.t(), rows[0].id.c_str(), rows[0].key);
    }
  }
}

}  // namespace
}  // namespace tumblo::sim
