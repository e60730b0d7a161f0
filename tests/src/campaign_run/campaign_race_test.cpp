// The campaign run screen through the router: the level build on a fixture, coins and stars,
// the respawn grace, the replay with a fake account, the finish and its failures, the exits.

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "src/characters/animal_model.hpp"
#include "src/campaign/world_theme.hpp"
#include "src/campaign_run/hazard.hpp"
#include "src/campaign_run/scenery_row.hpp"
#include "src/campaign_run/tile.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/race/level_objective.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "tests/src/campaign_run/campaign_run_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

// Walks the direct children of the race's world and keeps those that cast to a coin, in child
// order. The pointers don't own anything, since the world's child list does, so they must not be
// used after the race screen is gone.
std::vector<CollectibleScene*> coins_of(CampaignRace& r) {
  std::vector<CollectibleScene*> out;
  for (const auto& c : r.world->children())
    if (auto* coin = dynamic_cast<CollectibleScene*>(c.get())) out.push_back(coin);
  return out;
}

// Pins down how level JSON becomes scene objects. One level unit is 36 px, a tile's x is its
// centre, y grows downwards and level records use one-based platform numbers, so platform 3 is
// tiles[2].
TEST(CampaignRace, BuildsTheFixtureLevel) {
  CampaignShell s;
  s.blueprint = campaign_fixture("fixture_level.json");
  s.play(1);
  ASSERT_NE(s.race, nullptr);
  CampaignRace& r = *s.race;
  EXPECT_EQ(r.campaign_id, "W01-L01");
  // This has to be an ASSERT, because the checks below index up to tiles[7].
  ASSERT_EQ(r.tiles.size(), 8u);
  // Level units to pixels, spans, order, motion, kinds.
  EXPECT_EQ(r.tiles[0]->home, Vec2(4 * 36, 560));
  // Eight units make 288 px. Around the centre at 144 the first tile runs from x 0 to 288, so the
  // level starts at its left edge.
  EXPECT_DOUBLE_EQ(r.tiles[0]->span, 8 * 36);
  // The tile is one unit higher than the first, so 36 is subtracted: 560 - 36 = 524.
  EXPECT_EQ(r.tiles[2]->home, Vec2(21 * 36, 560 - 36));
  // A moving tile's reach is its level value in pixels scaled by 0.52: 2 * 36 * 0.52 = 37.44 px.
  EXPECT_DOUBLE_EQ(r.tiles[2]->motion, 2 * 36 * 0.52);
  EXPECT_EQ(r.tiles[3]->order, 3);
  EXPECT_EQ(r.tiles[1]->kind, "crumble");  // carries the world's mechanic
  for (size_t i : {0u, 2u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(r.tiles[i]->kind, "") << i;
  // The record the base reads.
  EXPECT_EQ(r.current["world"], 0);
  // The height past which a player has fallen. A larger y is lower on screen, so this lies 185 px
  // under the 560 line.
  EXPECT_DOUBLE_EQ(r.current["fall_y"].get<double>(), 745);
  EXPECT_DOUBLE_EQ(level_width(r.current), 68 * 36);
  EXPECT_EQ(r.current["hint"], r.theme_world->hint);  // stage 3: the theme's hint
  EXPECT_EQ(level_point(r.current, "spawn"), Vec2(1.6 * 36, 560));
  // The finish keeps its x and takes the last tile's y.
  EXPECT_EQ(level_point(r.current, "finish"), Vec2(64.4 * 36, 560));
  // Checkpoints 3, 2, 7 (0 and 42 are skipped): the third marker replaces the second; refuges
  // under the moving and the crumbling tile only.
  const Tile* t3 = r.tiles[2];
  // Checkpoint 7 in the level data, one-based, hence index 6.
  const Tile* t7 = r.tiles[6];
  // A checkpoint stands left of the tile's centre by 31% of the span, which is 19% in from the
  // left edge, and 2 px above the top line.
  EXPECT_EQ(level_point(r.current, "checkpoint"), t3->home + Vec2(-0.31 * t3->span, -2));
  EXPECT_EQ(level_point(r.current, "checkpoint2"), t7->home + Vec2(-0.31 * t7->span, -2));
  // Tile 2 keeps its refuge even though its checkpoint marker was replaced by the one on tile 7,
  // so the number of refuges doesn't follow from the markers that remain.
  ASSERT_EQ(r.refuges.size(), 2u);
  // The refuge hangs 34 px under the checkpoint point, which is 32 px under the tile's own line.
  // It has no kind and no motion, so it stays put when the tile above moves or crumbles.
  EXPECT_EQ(r.refuges[0]->home, t3->home + Vec2(-0.31 * t3->span, -2) + Vec2(0, 34));
  EXPECT_DOUBLE_EQ(r.refuges[0]->span, 54);
  EXPECT_TRUE(r.refuges[0]->kind.empty());
  EXPECT_DOUBLE_EQ(r.refuges[0]->motion, 0);
  // Hazards: the mechanic's on a crumble tile makes none; spikes draw as spikes; the world's
  // other hazard takes the theme's pattern and emblem; out-of-range indices are skipped.
  ASSERT_EQ(r.hazards.size(), 2u);
  const Hazard* spike = r.hazards[0];
  EXPECT_EQ(spike->pattern, "spike");
  EXPECT_EQ(spike->emblem, "spike");
  EXPECT_EQ(spike->parent(), r.tiles[3]);
  // The position is relative to the parent tile, not to the world: half a unit, 18 px, right of
  // the tile's centre. As a child, the hazard moves along with its tile.
  EXPECT_NEAR(spike->position.x, 0.5 * 36, 1e-9);
  EXPECT_NEAR(spike->phase, 0.48, 1e-9);
  const Hazard* other = r.hazards[1];
  EXPECT_EQ(other->pattern, r.theme_world->obstacle);
  EXPECT_EQ(other->emblem, r.theme_world->emblem);
  // Phases wrap into the range from 0 to 1: 1.0 + 6 * 0.37 = 3.22, which leaves 0.22. The
  // tolerance absorbs rounding in the remainder.
  EXPECT_NEAR(other->phase, std::fmod(1.0 + 6 * 0.37, 1.0), 1e-9);
  // Coins and their amounts.
  EXPECT_EQ(r.amounts.size(), 10u);
  EXPECT_EQ(r.available_coins, 10);
  EXPECT_EQ(coins_of(r).size(), 10u);
  // Seals: spread, stepped left past the moving tile, never on the first or last tile; runes
  // 25 above the tile's top outside stage 6.
  ASSERT_NE(r.objective, nullptr);
  EXPECT_EQ(r.objective->data["mode"], "rune");
  EXPECT_DOUBLE_EQ(r.objective->data["hold"].get<double>(), 0.01);
  EXPECT_EQ(r.objective->data["label"], "Segel");
  std::vector<Vec2> seals = level_points(r.objective->data, "points");
  ASSERT_EQ(seals.size(), 2u);
  // Seals are placed from the tile's home, its resting place, and not from a position that motion
  // could have shifted.
  EXPECT_EQ(seals[0], r.tiles[1]->home - Vec2(0, 25));
  EXPECT_EQ(seals[1], r.tiles[4]->home - Vec2(0, 25));
  EXPECT_EQ(r.trap_nodes.size(), 1u);
  // The classic backdrop stays empty; the world backdrop fills the backdrop layer.
  EXPECT_NE(r.landscape, nullptr);
}

TEST(CampaignRace, StageSixSealsArePadsOnTheTopLine) {
  CampaignShell s;
  // The same fixture with one field changed, so the pad mode, the longer hold and the missing 25
  // px lift all come from the stage number.
  Json level = campaign_fixture("fixture_level.json");
  level["level_in_world"] = 6;
  s.blueprint = level;
  s.play(1);
  ASSERT_NE(s.race->objective, nullptr);
  EXPECT_EQ(s.race->objective->data["mode"], "pad");
  EXPECT_DOUBLE_EQ(s.race->objective->data["hold"].get<double>(), 0.12);
  EXPECT_EQ(level_points(s.race->objective->data, "points")[0], s.race->tiles[1]->home);
}

// Reads the star rule off a table: one star for finishing, one for enough coins and one for not
// being a retry. Six of ten coins earn the coin star and five don't. A level without coins grants
// it, so 0 of 0 still gives three stars, while 0 of 10 on a retry gives one.
TEST(CampaignRace, CoinsCountForTheRunOnlyAndGiveTheStar) {
  struct Case {
    int taken;
    int available;
    bool retry;
    int stars;
  };
  const Case cases[] = {
      {6, 10, false, 3}, {5, 10, false, 2}, {0, 0, false, 3}, {6, 10, true, 2}, {0, 10, true, 1}};
  for (const Case& c : cases) {
    CampaignShell s;
    Json level = campaign_fixture("fixture_level.json");
    // The fixture's own coins are dropped first, so that the number available is exactly the
    // table's. The new ones are 6 units, 216 px, apart to keep one placement from touching two
    // coins.
    level["coin_spawns"] = Json::array();
    for (int i = 0; i < c.available; ++i)
      level["coin_spawns"].push_back(Json{{"x", 4 + 6 * i}, {"y", 1.2}, {"amount", 1}});
    s.blueprint = level;
    s.play(1, c.retry);
    s.start();
    // Read before the first pickup, as the baseline for the check that the wallet doesn't move.
    const int64_t wallet = s.coins();
    auto coins = coins_of(*s.race);
    for (int i = 0; i < c.taken; ++i) {
      // Touch each coin twice: a picked coin is gone and never counts again.
      for (int k = 0; k < 2; ++k) {
        // Puts the player 25 px below the coin's position, since y grows downwards, and the
        // following step lets the overlap be noticed.
        s.place(coins[static_cast<size_t>(i)]->position + Vec2(0, 25));
        s.steps(1);
      }
    }
    EXPECT_EQ(s.race->run_coins, c.taken) << c.taken << "/" << c.available;
    EXPECT_EQ(s.race->hud->coin_text(), std::to_string(c.taken));
    EXPECT_EQ(s.coins(), wallet);  // never the device wallet
    EXPECT_EQ(s.race->finish_stars(), c.stars) << c.taken << "/" << c.available << " " << c.retry;
  }
}

// Follows the lives from 3 to 0 through four hits, one of which falls in the grace period and
// costs nothing. The grace filters hits by where the player is: the same call counts once the
// player is below the fall line.
TEST(CampaignRace, RespawnGraceIgnoresHitsButNotFalls) {
  CampaignShell s;
  s.blueprint = campaign_fixture("runway.json");
  s.play(1);
  s.start();
  CampaignRace& r = *s.race;
  r.kill_player("Aduh");
  s.steps(40);  // the death delay, then the respawn
  EXPECT_EQ(r.lives, 2);
  EXPECT_GT(r.respawn_grace, 0.0);
  r.kill_player("Aduh");
  EXPECT_EQ(r.lives, 2);  // ignored during the grace
  s.place(Vec2(300, 760));
  r.kill_player("Jatuh");
  EXPECT_EQ(r.lives, 1);  // below the fall line it counts
  s.steps(40);
  // The 40 steps before this pass the second death delay, and these 61 run the new grace out. The
  // exact comparison with 0 below also shows that the timer stops at zero and doesn't go negative.
  s.steps(61);
  EXPECT_DOUBLE_EQ(r.respawn_grace, 0.0);
  r.kill_player("Aduh");
  EXPECT_EQ(r.lives, 0);
}

TEST(CampaignRace, RespawnRestoresCrumbledTiles) {
  CampaignShell s;
  s.blueprint = campaign_fixture("fixture_level.json");
  s.play(1);
  s.start();
  // The tile is put by hand into the state of one that has vanished and is waiting to return, so
  // the test needn't wear it down by standing on it. A respawn must clear all three fields, or the
  // player could come back to a gap.
  Tile* crumble = s.race->tiles[1];
  crumble->worn = 0.5;
  crumble->set_gone(true);
  crumble->restore = 1.0;
  s.race->kill_player("Aduh");
  s.steps(40);
  EXPECT_FALSE(crumble->gone);
  EXPECT_DOUBLE_EQ(crumble->worn, 0);
  EXPECT_DOUBLE_EQ(crumble->restore, 0);
}

// The replay: which runs are recorded, the frames from the countdown to the finishing step.
TEST(CampaignRace, ReplayTable) {
  struct Case {
    const char* name;
    bool online;
    std::string uid;
    double sensitivity;
    bool retry;
    bool pause;
    int extra_steps;  // fixed steps held before the finish
    bool submitted;
  };
  // The first row meets every condition for recording. Each later row breaks one of them, so a
  // failing name points straight at the condition concerned.
  const Case cases[] = {
      {"recorded", true, "u-1", 1.0, false, false, 0, true},
      {"signed out", false, "u-1", 1.0, false, false, 0, false},
      {"no uid", true, "", 1.0, false, false, 0, false},
      {"sensitivity 1.3", true, "u-1", 1.3, false, false, 0, false},
      {"after game over", true, "u-1", 1.0, true, false, 0, false},
      {"paused once", true, "u-1", 1.0, false, true, 0, false},
      {"6001 steps", true, "u-1", 1.0, false, false, 6001, false},
  };
  for (const Case& c : cases) {
    CampaignShell s;
    FakeCampaignAccount fake;
    fake.online = c.online;
    fake.uid = c.uid;
    // Set before play(), because the run is announced to the account when it begins, not at the
    // finish.
    s.account = &fake;
    s.blueprint = campaign_fixture("runway.json");
    if (Settings* st = Settings::get(s.tree)) st->set_value("sensitivity", c.sensitivity);
    s.play(1, c.retry);
    ASSERT_NE(s.race, nullptr) << c.name;
    CampaignRace& r = *s.race;
    // The callback captures this variable by reference, so the test can change the stick between
    // steps without installing new controls.
    double axis = 0;  // 0.734 → 73, −0.735 → −74 (halves away from zero)
    r.controls = [&axis] {
      RunControls rc;
      rc.axis = axis;
      return rc;
    };
    s.start();
    if (c.pause) {
      r.pause_game();
      s.steps(2);
      r.resume_game();
    }
    // At 60 steps a second, 6001 steps are just over 100 seconds of play, which together with the
    // countdown is more than a recording may hold.
    for (int i = 0; i < c.extra_steps; ++i) s.tree.advance(1.0 / 60);
    axis = 0.734;
    s.steps(1);
    axis = -0.735;
    s.steps(2);
    // Clearing the callback makes the finishing step record an axis of 0, which marks the last
    // frame for the checks below.
    r.controls = {};
    s.place(level_point(r.current, "finish"));
    s.steps(1);
    ASSERT_TRUE(r.finished) << c.name;
    EXPECT_EQ(fake.submits.size(), c.submitted ? 1u : 0u) << c.name;
    // The remaining checks read submits[0], which exists in the recorded case alone.
    if (!c.submitted) continue;
    EXPECT_EQ(fake.begins.size(), 1u);
    EXPECT_EQ(fake.begins[0].number, 1);
    EXPECT_EQ(fake.submits[0].uid, "u-1");
    EXPECT_EQ(fake.submits[0].run_id, "run-1");
    const Json trace = Json::parse(fake.submits[0].trace);
    EXPECT_EQ(trace["level"], 1);
    const Json& frames = trace["frames"];
    // One frame per fixed step from the first after entry (the countdown included) to the
    // finishing step.
    EXPECT_EQ(static_cast<int>(frames.size()), static_cast<int>(r.replay.frames().size()));
    // Four steps are taken after start() in this row, so more than 30 frames can only come about
    // if the countdown was recorded too.
    EXPECT_GT(frames.size(), 30u);
    // The tail mirrors the steps above: one at 0.734, two at -0.735 and the finishing one at 0, so
    // the last four frames hold 73, -74, -74, 0. A frame dropped or added at the finish would
    // shift these values.
    EXPECT_EQ(frames[frames.size() - 4][0], 73);
    EXPECT_EQ(frames[frames.size() - 3][0], -74);
    EXPECT_EQ(frames[frames.size() - 1][0], 0);
    EXPECT_EQ(s.race->hud->last_toast(), CampaignRace::VERIFYING);
    // The verdict for another run is ignored; this run's shows.
    fake.finish("run-other", "settled");
    EXPECT_EQ(s.race->hud->last_toast(), CampaignRace::VERIFYING);
    fake.finish("run-1", "settled");
    EXPECT_EQ(s.race->hud->last_toast(), CampaignRace::VERIFIED);
  }
}

// Checks that a "replayed" outcome shows the same toast as "settled", and that "rejected" and
// "unavailable" share the other one. The second half covers answers that come too late or not at
// all.
TEST(CampaignRace, ReplayVerdictsAndLateAnswers) {
  struct Case {
    const char* outcome;
    const char* toast;
  };
  const Case cases[] = {{"replayed", CampaignRace::VERIFIED},
                        {"rejected", CampaignRace::NOT_VERIFIED},
                        {"unavailable", CampaignRace::NOT_VERIFIED}};
  for (const Case& c : cases) {
    CampaignShell s;
    FakeCampaignAccount fake;
    s.account = &fake;
    s.blueprint = campaign_fixture("runway.json");
    s.play(1);
    s.start();
    s.place(level_point(s.race->current, "finish"));
    s.steps(1);
    fake.finish("run-1", c.outcome);
    EXPECT_EQ(s.race->hud->last_toast(), c.toast) << c.outcome;
  }
  // A run id that never arrives keeps the trace back; a verdict after the screen is gone is
  // dropped without harm.
  CampaignShell s;
  FakeCampaignAccount fake;
  // Holds back the fake's reply to the begin call until answer() is called, so the run can start
  // before it has an id.
  fake.answer_at_once = false;
  s.account = &fake;
  s.blueprint = campaign_fixture("runway.json");
  s.play(1);
  s.start();
  fake.answer("");
  s.place(level_point(s.race->current, "finish"));
  s.steps(1);
  // The clear itself doesn't depend on the account: the run finishes as usual and just the upload
  // is left out.
  EXPECT_TRUE(s.race->finished);
  EXPECT_TRUE(fake.submits.empty());
  fake.answer_at_once = true;
  s.play(1);
  s.start();
  s.place(level_point(s.race->current, "finish"));
  s.steps(1);
  // The same fake serves both runs, so a count of one also shows that the first run never sent its
  // trace afterwards.
  ASSERT_EQ(fake.submits.size(), 1u);
  s.race->exit_to_menu();
  s.settle();
  EXPECT_EQ(s.router().current_name(), "campaign_map");
  fake.finish("run-1", "settled");  // the screen is gone
  // Two more steps give any work the verdict may have queued a chance to run against the destroyed
  // screen.
  s.steps(2);
}

// The finish counts only once its record is on disk. While the write fails, the run stays in play
// and each step at the finish tries again: here two attempts fail and the third succeeds.
TEST(CampaignRace, FailedSaveAtTheFinishKeepsTheRunGoing) {
  CampaignShell s;
  s.blueprint = campaign_fixture("runway.json");
  s.play(1);
  s.start();
  engine::ScopedIoFaults faults;
  // Armed right before the finishing step, so that the write it hits is the one that saves the
  // record.
  engine::IoFaults::fail_next(engine::IoOp::Write);
  s.place(level_point(s.race->current, "finish"));
  s.steps(1);
  EXPECT_FALSE(s.race->finished);
  EXPECT_TRUE(s.race->playing);
  EXPECT_EQ(s.race->hud->last_toast(), CampaignRace::SAVE_FAILED);
  EXPECT_EQ(s.campaign().record_count(), 0);
  // A second failure within the cool-down shows no second toast.
  const int toasts = s.race->hud->toast_count();
  engine::IoFaults::fail_next(engine::IoOp::Write);
  // The player isn't placed again, because the failed finish left it standing where it was.
  s.steps(1);
  EXPECT_FALSE(s.race->finished);
  EXPECT_EQ(s.race->hud->toast_count(), toasts);
  // Still at the finish, the next step tries again and saves.
  s.steps(1);
  EXPECT_TRUE(s.race->finished);
  // One record after three attempts: the failed ones left nothing behind.
  EXPECT_EQ(s.campaign().record_count(), 1);
  EXPECT_EQ(s.race->hud->panel(), "result");
}

TEST(CampaignRace, MissingOrBrokenLevelGoesBackToTheMap) {
  // Four ways a level can be unusable: no platforms, platforms of the wrong type, no platforms
  // key, and platforms that aren't objects. Each must end on the map with a message instead of an
  // exception.
  const Json bad[] = {Json{{"platforms", Json::array()}}, Json{{"platforms", 5}},
                      Json{{"name", "x"}}, Json{{"platforms", Json::array({1, 2})}}};
  for (const Json& level : bad) {
    CampaignShell s;
    s.blueprint = level;
    s.play(1);
    s.settle();
    s.settle();
    EXPECT_EQ(s.router().current_name(), "campaign_map") << level.dump();
    // The message is looked up in the host's toasts, since the race's own HUD goes away with its
    // screen. The local copy also makes begin and end belong to the same container.
    auto toasts = s.host_toasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), CampaignRace::MISSING_LEVEL), toasts.end())
        << level.dump();
  }
}

TEST(CampaignRace, HeroVoiceAndCalmSwitchAsInClassicRuns) {
  // The calm switch is static and shared by all animal models, so its value is kept here and put
  // back at the end for the tests that follow.
  const bool was = AnimalModel::calm;
  CampaignShell s;
  s.blueprint = campaign_fixture("fixture_level.json");
  s.game().data()["skin"] = 42;  // a fox hero's skin
  s.play(1);
  ASSERT_NE(s.race, nullptr);
  s.race->player->surprise();
  ASSERT_FALSE(s.race->voices.empty());
  EXPECT_EQ(s.race->voices.back(), "fox");
  Settings::get(s.tree)->set_value("motion", false);
  // The setting reaches the models on the next step, not at the moment it is changed.
  s.steps(1);
  EXPECT_TRUE(AnimalModel::calm);
  Settings::get(s.tree)->set_value("motion", true);
  s.steps(1);
  EXPECT_FALSE(AnimalModel::calm);
  AnimalModel::calm = was;
}

// Checks which world and level the map opens on. Worlds hold ten levels, so level n is in world (n
// - 1) / 10 + 1: 37 gives 4, and going on from 10 leads to level 11 in world 2. A selected value
// of 0 means no level is picked, which is what a plain exit gives and also going on from 300.
TEST(CampaignRace, ExitsGoBackToTheMap) {
  struct Case {
    int number;
    bool next;
    int world;
    int selected;
  };
  const Case cases[] = {
      {1, false, 1, 0}, {1, true, 1, 2}, {10, true, 2, 11}, {300, true, 30, 0}, {37, false, 4, 0}};
  for (const Case& c : cases) {
    CampaignShell s;
    s.blueprint = campaign_fixture("runway.json");
    s.show("campaign_race", Json{{"number", 1}});
    // Written directly after the screen is up, because entering with a locked number would clamp
    // it to the unlocked levels.
    s.race->number = c.number;  // as if that level were unlocked
    if (c.next)
      s.race->next_stage();
    else
      s.race->exit_to_menu();
    s.settle();
    EXPECT_EQ(s.router().current_name(), "campaign_map");
    const Json& p = s.router().current_params();
    EXPECT_EQ(p["world"], c.world) << c.number;
    EXPECT_EQ(p["selected"], c.selected) << c.number;
    // The map takes the race's place instead of being stacked on it, so going back from there
    // leads to the lobby and not into a finished run.
    ASSERT_EQ(s.router().stack().size(), 1u);
    EXPECT_EQ(s.router().stack()[0].name, "lobby");
  }
}

TEST(CampaignRace, NumberIsClampedToTheUnlockedLevels) {
  CampaignShell s;
  s.blueprint = campaign_fixture("runway.json");
  // A new campaign has just level 1 unlocked, so 57 becomes 1. The restart below must pass on the
  // clamped number, not the one asked for.
  s.play(57);
  EXPECT_EQ(s.race->number, 1);
  EXPECT_EQ(s.race->campaign_id, "W01-L01");
  s.race->restart();
  s.settle();
  ASSERT_NE(s.race, nullptr);
  EXPECT_EQ(s.router().current_params()["number"], 1);
  EXPECT_EQ(s.router().current_params()["after_game_over"], false);
}

TEST(CampaignRace, RestartAfterGameOverKeepsTheRetryFlag) {
  CampaignShell s;
  s.blueprint = campaign_fixture("runway.json");
  s.play(1);
  s.start();
  for (int i = 0; i < 3; ++i) {
    // Without this the grace after a respawn would swallow the next hit, and three rounds wouldn't
    // use up the three lives.
    s.race->respawn_grace = 0;
    s.race->kill_player("Aduh");
    s.steps(40);
  }
  ASSERT_TRUE(s.race->exhausted);
  s.race->restart();
  s.settle();
  // A restart builds a new screen, so the old pointer is dead and has to be fetched from the
  // router again.
  s.race = dynamic_cast<CampaignRace*>(s.router().current());
  ASSERT_NE(s.race, nullptr);
  EXPECT_TRUE(s.race->game_over_retry);
  // This second restart comes from a run that isn't exhausted, so the flag has to be carried over
  // from the earlier run rather than worked out from the lives.
  s.race->restart();
  s.settle();
  s.race = dynamic_cast<CampaignRace*>(s.router().current());
  EXPECT_TRUE(s.race->game_over_retry);  // a retry of a retry stays one
}

// Unlike the coins picked up in a level, the reward for a stomp goes to the real wallet, and it is
// saved within the call, with no step or exit needed.
TEST(CampaignRace, StompSavesTheProgressRecord) {
  CampaignShell s;
  s.blueprint = campaign_fixture("runway.json");
  s.play(1);
  s.start();
  const int64_t before = s.coins();
  s.race->stomp(Vec2(200, 500));
  EXPECT_EQ(s.coins(), before + RaceGame::STOMP_COIN);
  // The paid coins are on disk at once.
  auto text = engine::read_file(s.dir.file("progress.json"));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(Json::parse(*text)["coins"].get<int64_t>(), before + RaceGame::STOMP_COIN);
}

TEST(CampaignRace, HazardLooksOnMechanicTiles) {
  struct Case {
    int world;
    const char* mechanic;
    const char* surface;
    const char* pattern;
    const char* emblem;
  };
  const Case cases[] = {{6, "rolling_fruit", "fruit", "roll", "fruit"},
                        {17, "lightning_marks", "lightning", "pulse", "bolt"}};
  for (const Case& c : cases) {
    CampaignShell s;
    Json level = campaign_fixture("fixture_level.json");
    // The level's own world_id decides the theme and the mechanic here, although the level number
    // played is 1.
    level["world_id"] = c.world;
    // Spikes, then the mechanic, on platform 3: the later one names the tile's kind.
    level["hazards"] =
        Json::array({Json{{"kind", "spikes"}, {"platform_index", 3}, {"position_x", 21}},
                     Json{{"kind", c.mechanic}, {"platform_index", 3}, {"position_x", 21.5}}});
    s.blueprint = level;
    s.play(1);
    ASSERT_NE(s.race, nullptr);
    // Platform 3 is tiles[2]. Both hazards sit on it, and the surface follows the mechanic because
    // spikes don't set a kind of their own.
    EXPECT_EQ(s.race->tiles[2]->kind, c.surface) << c.world;
    ASSERT_EQ(s.race->hazards.size(), 2u) << c.world;
    EXPECT_EQ(s.race->hazards[0]->pattern, "spike") << c.world;  // spikes stay spikes
    EXPECT_EQ(s.race->hazards[1]->pattern, c.pattern) << c.world;
    EXPECT_EQ(s.race->hazards[1]->emblem, c.emblem) << c.world;
    // The base run knows five worlds, counted from 0, so campaign worlds repeat in fives: 6 gives
    // 0 and 17 gives 1.
    EXPECT_EQ(s.race->current["world"], (c.world - 1) % 5);
  }
}

TEST(CampaignRace, LastLevelOffersOnlyTheMap) {
  CampaignShell s;
  // Clearing 299 levels unlocks number 300, without which play(300) would be clamped to a lower
  // level.
  clear_levels(s.campaign(), 299);
  ASSERT_EQ(s.campaign().unlocked(), 300);
  s.blueprint = campaign_fixture("runway.json");
  s.play(300);
  EXPECT_EQ(s.race->campaign_id, "W30-L10");
  s.start();
  s.place(level_point(s.race->current, "finish"));
  s.steps(1);
  ASSERT_TRUE(s.race->finished);
  EXPECT_EQ(s.campaign().record_count(), 300);
  engine::Node* panel = s.race->hud->panel_node();
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> labels;
  CampaignShell::collect(panel, labels);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Peta Dunia"), labels.end());
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "Lanjut"), labels.end());
  // Called directly, although the panel offers no such button: with no level 301 it must fall back
  // to world 30 with nothing selected.
  s.race->next_stage();
  s.settle();
  EXPECT_EQ(s.router().current_params(), (Json{{"world", 30}, {"selected", 0}}));
}

TEST(CampaignRace, FinaleSceneryRowSpreadsPennants) {
  CampaignShell s;
  Json level = campaign_fixture("runway.json");
  level["world_id"] = 30;
  // About 161.1 units, which at 36 px each is 5800 px, or 29 gaps of 200. That is why neighbouring
  // pennants are expected 200 px apart.
  level["estimated_track_length"] = 29 * 200 / 36.0;
  s.blueprint = level;
  s.play(1);
  ASSERT_NE(s.race->scenery, nullptr);
  std::vector<double> xs = s.race->scenery->pennants(1100);
  ASSERT_EQ(xs.size(), 7u);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 200, 1e-6);
  EXPECT_NEAR(s.race->scenery->pennants(0).front(), 100, 1e-6);
  // Other worlds draw none.
  CampaignShell t;
  t.blueprint = campaign_fixture("runway.json");
  t.play(1);
  EXPECT_TRUE(t.race->scenery->pennants(1000).empty());
}

}  // namespace
}  // namespace tumblo::test
