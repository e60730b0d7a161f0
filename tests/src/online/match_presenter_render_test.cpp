// Offscreen renders of the match stage, HUD and result panel from snapshots of the arena
// simulation the server runs (one map per mode, together every hazard kind), each with its map
// pictures and once more with them removed, at 1280 × 720 and on a notched 2400 × 1080.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "src/arena/sim/arena_sim.hpp"
#include "src/online/match_presenter.hpp"
#include "tests/src/online/arena_render_rig.hpp"

namespace tumblo::testing {
namespace {

namespace fs = std::filesystem;

// The packaged maps with their `art` tables and platform pictures taken out.
struct BareCatalog {
  // Holds the stripped copies. Catalogs are built from this folder's path, so the tests keep the
  // BareCatalog alive for as long as they render.
  engine::testing::TempDir dir;
  BareCatalog() {
    const fs::path from = fs::path(sim::ArenaCatalog::packaged().dir()) / "v129";
    // The copy repeats the version folder's name, so a catalog rooted at the temporary folder
    // finds the same layout as the packaged one.
    const fs::path to = fs::path(dir.path()) / "v129";
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
      auto text = engine::read_file(e.path().string());
      auto j = text ? engine::parse_json(*text) : std::nullopt;
      if (!j) continue;
      // Files whose names start with "_" and files that are not objects are copied with their
      // content unchanged; a file that cannot be read or parsed is left out altogether.
      if (j->is_object() && !e.path().filename().string().starts_with("_")) {
        j->erase("art");
        if (j->contains("platforms"))
          for (Json& p : (*j)["platforms"]) {
            p.erase("asset_path");
            p.erase("asset_warn_path");
          }
      }
      // The stream is a temporary, so it is flushed and closed at the end of this statement,
      // before a catalog can read the folder.
      std::ofstream(to / e.path().filename()) << j->dump();
    }
  }
  sim::ArenaCatalog catalog() const { return sim::ArenaCatalog(dir.path()); }
};

// The first snapshot of `map` (eight bots, seed 7) at or after `from` s whose hazard objects
// hold every kind of `want`, else the one holding most of them.
Json record(const std::string& map, std::set<std::string> want, double from = 0) {
  sim::ArenaSim sim;
  Json roster = roster_of(8, 0);
  EXPECT_TRUE(sim.setup(map, roster, 7)) << map;
  for (int i = 0; i < 8; ++i) sim.set_bot(i, true);
  Json best;
  size_t best_n = 0;
  while (!sim.over() && sim.t() < 200) {
    sim.step();
    if (sim.t() < from) continue;
    Json s = sim.snapshot();
    std::set<std::string> have;
    for (const Json& o : s["hz"]) have.insert(engine::str_of(o, "k"));
    size_t n = 0;
    for (const std::string& k : want) n += have.count(k);
    // The strict comparison keeps the earliest of equally good snapshots. The null test accepts
    // the first one at or after `from` even when it holds none of the wanted kinds.
    if (n > best_n || best.is_null()) {
      best = s;
      best_n = n;
    }
    // With an empty `want` both sides are 0, so the loop stops at the first snapshot from `from`
    // on.
    if (n == want.size()) break;
  }
  // This has to be the match id that match_of() announces, since the snapshot is fed to a screen
  // opened on that match.
  best["mid"] = "m1";
  return best;
}

// The camera offset is in screen pixels, taken off after scaling. With zoom 0.5 and camera (100,
// 0), world (600, 400) lands on (200, 200).
Vec2 to_screen(const OnlineArenaScreen& s, Vec2 world) {
  return world * s.zoom() - s.camera();
}

struct Shot {
  const char* map;
  std::set<std::string> kinds;
  double from;
  bool pictures = true;  // some pictured hazard is on screen
};
// The HUD test picks rows 0, 2, 4 and 5 by index, so new rows belong at the end. Together the rows
// must ask for all ten kinds that the first test expects to have been recorded.
const Shot SHOTS[] = {
    {"block_panic", {"rect", "warn_band", "warn_circle", "circle"}, 4},
    {"lava_tower", {"kill_y", "warn_rect", "rect", "circle"}, 4},
    {"sky_dash", {"kill_x", "circle", "rect", "spring"}, 3},
    {"windy_ridge", {"wind", "spring", "circle"}, 3},
    {"ball_meadow", {"spring", "wind"}, 3},
    {"crown_castle", {"circle"}, 4},
    {"block_panic", {"shrink"}, 30, false},
};

// A picture's own colour near an object's centre, or the fallback's.
struct Look {
  // `kind` is compared with the object's "k", and an empty `art` matches whatever art it has. A
  // null `picture` or `fallback` means there is nothing to check in that mode, which is why
  // springs take two rows.
  const char* kind;
  const char* art;
  Vec2 (*at)(const Json& o);
  const char* picture;
  const char* fallback;
};
Vec2 box_centre(const Json& o) {
  return Vec2(o["x"].get<double>() + o["w"].get<double>() / 2,
              o["y"].get<double>() + o["h"].get<double>() / 2);
}
Vec2 point(const Json& o) {
  return Vec2(o["x"].get<double>(), o["y"].get<double>());
}
// y grows downwards, so this point is 14 units above the middle of the spring's top edge;
// spring_bar() probes the edge itself.
Vec2 spring_coil(const Json& o) {
  return Vec2(o["x"].get<double>() + o["w"].get<double>() / 2, o["y"].get<double>() - 14);
}
Vec2 spring_bar(const Json& o) {
  return Vec2(o["x"].get<double>() + o["w"].get<double>() / 2, o["y"].get<double>());
}
const Look LOOKS[] = {
    {"rect", "sweep", box_centre, "c98b4f", "ef6f6c"},
    {"rect", "geyser", box_centre, "ffd23f", "ef6f6c"},
    {"circle", "drop", point, "a9afbd", "ef6f6c"},
    {"circle", "swing", point, "6f7583", "ef6f6c"},
    {"circle", "ghost", point, "f4f0ff", "ef6f6c"},
    {"circle", "bee", point, "ffd23f", "ef6f6c"},
    {"spring", "", spring_coil, "d9dce4", nullptr},
    {"spring", "", spring_bar, nullptr, "8ef0a0"},
};

// Needs r.img, so shot() must have run on this same stage first.
void check_stage(Render& r, OnlineArenaScreen* s, const Json& snap, bool bare,
                 const std::string& what, bool expect_some) {
  const Vec2 scr = r.rig->vp->size();
  int checked = 0;
  for (const Json& o : snap["hz"])
    for (const Look& l : LOOKS) {
      if (engine::str_of(o, "k") != l.kind || (*l.art && engine::str_of(o, "art") != l.art)) continue;
      const Vec2 p = to_screen(*s, l.at(o));
      // Objects near or beyond the border are skipped because their probe could miss the image.
      // The wider 140 px strip at the top also keeps clear of the HUD, whose timer dial is centred
      // near y = 60.
      if (p.x < 40 || p.y < 140 || p.x > scr.x - 40 || p.y > scr.y - 40) continue;
      // The window follows the map's scale but keeps at least 3 px each way: zoom 0.5 gives 4,
      // while zoom 0.2 would give 1.6 and is raised to 3.
      const double side = std::max(3.0, 8 * s->zoom());
      const char* want = bare ? l.fallback : l.picture;
      if (!want) continue;
      EXPECT_LT(r.nearest(int(p.x), int(p.y), int(side), Color::hex(want)), 0.12)
          << what << " " << l.kind << " " << l.art << " at " << p.x << "," << p.y;
      ++checked;
    }
  // Without this count a stage whose hazards were all skipped would pass with nothing compared.
  if (expect_some) {
    EXPECT_GT(checked, 0) << what << ": some hazard on screen is checked";
  }
}

OnlineArenaScreen* show(Render& r, const std::string& map, const Json& snap,
                        std::optional<sim::ArenaCatalog> cat = {}) {
  // The roster has eight entries to match the eight runner rows in the snapshots that callers
  // feed.
  OnlineArenaScreen* s = r.rig->open(match_of(map, 8), std::move(cat));
  r.rig->frames(2);
  r.rig->feed(snap);
  // No further snapshot arrives during these 100 frames, about 1.67 s, so the stage is drawn from
  // the one just fed.
  r.rig->frames(100);  // past the start flash
  return s;
}

TEST(MatchPresenterRender, EveryModeAndHazardWithItsPicturesAndFallbacks) {
  BareCatalog bare;
  std::set<std::string> seen;
  for (const Shot& shot : SHOTS) {
    // One recording serves both passes, so the two renders differ by their pictures and not by the
    // state of the match.
    const Json snap = record(shot.map, shot.kinds, shot.from);
    for (const Json& o : snap["hz"]) seen.insert(engine::str_of(o, "k"));
    for (bool without : {false, true}) {
      Render r;
      OnlineArenaScreen* s =
          show(r, shot.map, snap, without ? std::optional(bare.catalog()) : std::nullopt);
      ASSERT_TRUE(s->playable()) << shot.map;
      // "late_" keeps the second block_panic shot from overwriting the files of the first.
      const std::string name = std::string("stage_") + shot.map + "_" +
                               (shot.from >= 30 ? "late_" : "") + (without ? "bare" : "art");
      if (!r.shot(name)) GTEST_SKIP() << "no GL";
      check_stage(r, s, snap, without, name, shot.pictures);
    }
  }
  for (const char* k : {"rect", "circle", "warn_rect", "warn_circle", "warn_band", "kill_x",
                        "kill_y", "shrink", "spring", "wind"})
    EXPECT_TRUE(seen.count(k)) << k << " recorded";
}

TEST(MatchPresenterRender, FinishGoalsBallAndCrownPictures) {
  struct Case {
    const char* map;
    Vec2 (*at)(const OnlineArenaScreen&, const Json&);
    const char* picture;
    const char* fallback;
  };
  const Case cases[] = {
      {"ball_meadow",
       [](const OnlineArenaScreen&, const Json& s) {
         return Vec2(s["ball"][0].get<double>(), s["ball"][1].get<double>());
       },
       "ffffff", "ffffff"},
      {"ball_meadow",
       [](const OnlineArenaScreen& sc, const Json&) {
         // The probe lies 55 units from the goal's x towards the side `dir` points to, at mid
         // height: x = 100 with a negative `dir` gives 45.
         const auto& g = sc.arena().goals[0];
         return Vec2(g.dir < 0 ? g.x - 55 : g.x + 55, (g.top + g.bottom) / 2);
       },
       "5aa9e6", nullptr},
      {"crown_castle",
       [](const OnlineArenaScreen&, const Json& s) {
         return Vec2(s["crown"][0].get<double>(), s["crown"][1].get<double>() - 20);
       },
       "ffd23f", nullptr},
  };
  BareCatalog bare;
  for (const Case& c : cases)
    for (bool without : {false, true}) {
      Json snap = record(c.map, {}, 2);
      // The crown waits in the open, away from the runners standing at its start.
      if (snap.contains("crown")) snap["crown"] = Json::array({300, 300, -1});
      Render r;
      OnlineArenaScreen* s =
          show(r, c.map, snap, without ? std::optional(bare.catalog()) : std::nullopt);
      if (!r.shot(std::string("pictures_") + c.map + (without ? "_bare" : "_art")))
        GTEST_SKIP() << "no GL";
      const char* want = without ? c.fallback : c.picture;
      // The check comes after shot(), so the bare PNG is written even where no fallback colour is
      // compared.
      if (!want) continue;
      const Vec2 p = to_screen(*s, c.at(*s, snap));
      EXPECT_LT(r.nearest(int(p.x), int(p.y), 6, Color::hex(want)), 0.15) << c.map << without;
    }
}

TEST(MatchPresenterRender, APlatformAboutToGoIsOutlinedFourSecondsAhead) {
  const sim::ArenaDef a = sim::ArenaSim::load_arena("block_panic");
  size_t i = 0;
  while (i < a.platforms.size() && !a.platforms[i].remove_at) ++i;
  // Guards the index below: the search ends at size() when no platform has a removal time.
  ASSERT_LT(i, a.platforms.size());
  const sim::PlatformDef& d = a.platforms[i];
  struct Case {
    double ahead;
    bool outline;
  } cases[] = {{3.9, true}, {4.1, false}};
  for (const Case& c : cases) {
    Render r;
    Json snap = snap_of(1, standing(8));
    // The two rows straddle the 4 s limit. show() then runs over 1.6 s of frames, yet the 4.1 row
    // must stay plain, so the countdown has to follow the snapshot's time and not the frames.
    snap["time"] = *d.remove_at - c.ahead;
    OnlineArenaScreen* s = show(r, "block_panic", snap);
    if (!r.shot(c.outline ? "platform_outlined" : "platform_plain")) GTEST_SKIP() << "no GL";
    // Redness along the box's top edge (the outline is centred on it).
    const Vec2 edge = to_screen(*s, Vec2(d.x + d.w / 2, d.y - 6));
    // -1 is the lowest value this measure can take. Grey and white pixels give 0, while (0.9, 0.3,
    // 0.3) gives 0.6 and counts as outlined.
    double red = -1;
    for (int y = int(edge.y) - 2; y <= int(edge.y) + 2; ++y)
      for (int x = int(edge.x) - 20; x <= int(edge.x) + 20; ++x) {
        const Color p = r.img.get_pixel(x, y);
        red = std::max(red, p.r - (p.g + p.b) / 2);
      }
    if (c.outline)
      EXPECT_GT(red, 0.3) << "outlined";
    else
      EXPECT_LT(red, 0.2) << "not outlined";
  }
}

TEST(MatchPresenterRender, FinishedRunnersAndTheOvertimeTimer) {
  {
    Render r;
    // Column 0 is x and column 4 the state. Runner 7 moves to 1800, ahead of runner 1 at 350, so a
    // list sorted by distance alone would put the finished runner 1 too low.
    auto rows = standing(8);
    rows[1][4] = 3;  // finished, behind runner 7
    rows[2][4] = 3;
    rows[2][0] = 2400;
    rows[7][0] = 1800;
    OnlineArenaScreen* s = show(r, "sky_dash", snap_of(1, rows));
    // Handed straight to the drawing, not through the packet handler, and only after show() has
    // opened the screen.
    s->drawing()._event(Json{{"e", "finish"}, {"id", "p2"}, {"place", 1}});
    r.rig->frames(12);
    if (!r.shot("race_finished")) GTEST_SKIP() << "no GL";
    // Rows: runner 2, runner 1, then the one furthest right; ticks in green after the names.
    EXPECT_LT(r.nearest(1280 - 20 - 100, 12 + 21, 90, Color::hex("8ef0a0")), 0.15) << "tick";
  }
  Render r;
  Json snap = snap_of(1, standing(8));
  snap["time"] = 131.0;  // past the 120 s cap: overtime
  snap["ball"] = Json::array({900, 500});
  snap["score"] = Json::array({2, 2});
  OnlineArenaScreen* s = show(r, "ball_meadow", snap);
  if (!r.shot("team_ball_overtime")) GTEST_SKIP() << "no GL";
  EXPECT_GT(s->arena().cap_s, 0);
  EXPECT_LT(r.nearest(640, 12 + 48, 24, Color::hex("ff8a8a")), 0.12) << "a red 0:00";
}

TEST(MatchPresenterRender, TheHudOnANotchedScreenAndTheResultPanel) {
  for (const Shot& shot : {SHOTS[0], SHOTS[2], SHOTS[4], SHOTS[5]}) {
    Render r(Vec2(2400, 1080));
    r.rig->vp->set_fake_safe_area_insets(engine::Insets{90, 0, 60, 30});
    const Json snap = record(shot.map, shot.kinds, shot.from);
    OnlineArenaScreen* s = show(r, shot.map, snap);
    s->drawing()._toast("Pemain 3 tersingkir!", Color::hex("ffb3c0"));
    r.rig->frames(12);
    if (!r.shot(std::string("hud_notch_") + shot.map)) GTEST_SKIP() << "no GL";
    // The probes use the margins the screen itself reports. Only the ribbon shifts sideways with
    // them; the dial stays at x = 1200, half the width, with its ring 41 px above the dial's
    // centre.
    const SafeInsets in = s->safe_margins();
    // The timer dial sits at the top centre under the inset; the ribbon starts inside it.
    EXPECT_LT(r.nearest(1200, int(12 + in.top + 48 - 41), 4, Color::hex("ffd23f")), 0.2)
        << shot.map << " timer ring";
    EXPECT_LT(r.nearest(int(16 + in.left + 3), int(12 + in.top + 40), 3, Color::hex("ffd23f")), 0.2)
        << shot.map << " ribbon edge";
  }
  // The result with a shared first place.
  Render r;
  OnlineArenaScreen* s = show(r, "block_panic", snap_of(1, standing(8)));
  // Places 1, 1 and 3 leave no second place, yet the probes below still look for all three step
  // colours, so a step's colour goes with its position on the podium.
  r.rig->feed({{"t", "match_result"},
               {"mid", "m1"},
               {"duration", 71.2},
               {"ranked", true},
               {"rated", true},
               {"deltas", {{"me", 12}}},
               {"results", Json::array({Json{{"id", "me"}, {"place", 1}}, Json{{"id", "p1"}, {"place", 1}},
                                        Json{{"id", "p2"}, {"place", 3}}})},
               {"names", Json::array({Json{{"id", "me"}, {"name", "Aku"}},
                                      Json{{"id", "p1"}, {"name", "Bimo"}, {"bot", true}},
                                      Json{{"id", "p2"}, {"name", "Citra"}}})}});
  r.rig->frames(20);
  ASSERT_TRUE(s->result_shown());
  if (!r.shot("result_panel")) GTEST_SKIP() << "no GL";
  // The steps are centred on x = 422, with the second 170 px to the left and the third 170 px to
  // the right; each is probed 20 px above the base at y = 570.
  const double cx = 0.33 * 1280, base = 720 - 150;
  EXPECT_LT(r.nearest(int(cx), int(base - 20), 4, Color::hex("ffd23f")), 0.1) << "#1 step";
  EXPECT_LT(r.nearest(int(cx - 170), int(base - 20), 4, Color::hex("dfe6ef")), 0.1) << "#2 step";
  EXPECT_LT(r.nearest(int(cx + 170), int(base - 20), 4, Color::hex("e0a070")), 0.1) << "#3 step";
  EXPECT_LT(r.nearest(int(0.62 * 1280 + 1), 300, 3, Color::hex("ffd23f")), 0.15) << "panel frame";
}

TEST(MatchPresenterRender, AnOversizedResultFillsThePanelWithTheMatchsEightRows) {
  Render r;
  OnlineArenaScreen* s = show(r, "block_panic", snap_of(1, standing(8)));
  Json results = Json::array(), names = Json::array();
  results.push_back({{"id", "me"}, {"place", 3}});
  // As many rows as a message holds: 15,000 results, 2,000 names of 120 characters.
  for (int i = 0; i < 15000; ++i) {
    results.push_back({{"id", "p" + std::to_string(i)}, {"place", 4 + i}});
    // Entry 0 of the roster is "me", so "p0" is not in it and its name has to come from this list.
    if (i < 2000) names.push_back({{"id", "p" + std::to_string(i)}, {"name", std::string(120, 'W')}});
  }
  r.rig->feed({{"t", "match_result"}, {"mid", "m1"}, {"duration", 90}, {"results", results},
               {"names", names}});
  r.rig->frames(20);
  ASSERT_TRUE(s->result_shown());
  auto& m = r.rig->drawing();
  // Two lines come before the eight rows and one after. "me" in third place takes index 2, so
  // index 3 is p0, its 120 letters cut to the protocol's name limit.
  ASSERT_EQ(m.result_lines().size(), 2 + protocol::MATCH_SIZE + 1);
  EXPECT_EQ(m.result_lines()[3], "#4  " + std::string(protocol::NAME_MAX_LEN, 'W'));
  if (!r.shot("result_panel_oversized")) GTEST_SKIP() << "no GL";
  // The standings panel keeps its frame and its buttons; nothing is written below it.
  EXPECT_LT(r.nearest(int(0.62 * 1280 + 1), 300, 3, Color::hex("ffd23f")), 0.15) << "panel frame";
  // Here a large distance is the pass: no pixel near white may appear within 6 px of y = 712, just
  // above the bottom of the 720 px screen.
  EXPECT_GT(r.nearest(int(0.8 * 1280), 712, 6, Color(1, 1, 1, 1)), 0.3) << "no text below";
}

}  // namespace
}  // namespace tumblo::testing
