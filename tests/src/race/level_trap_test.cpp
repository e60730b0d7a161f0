/*
 * Drives traps and the boss through a live headless run and checks when they arm, warn, kill, pay
 * out or reset. A test builds a shell, which boots to the lobby, opens the run and waits out the
 * countdown; it then places the runner, advances fixed ticks of 1/60 s and reads back the trap,
 * the runner, the coins and the toasts. Step counts add up within a block, so changing one shifts
 * the moment at which the later checks look. Separate blocks build separate shells, so no death or
 * trap clock carries over between them.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/data/data_db.hpp"
#include "src/race/level_trap.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

// A live run of level 0 with one extra trap on the spawn platform (top at y = 560).
struct TrapRun : RaceShell {
  LevelTrap* trap = nullptr;
  explicit TrapRun(const Json& record) {
    start();
    // Added after the countdown, so the trap sees no tick before the test's own steps. The run's
    // world owns the node; `trap` and the run's list only point to it.
    trap = add_to_run<LevelTrap>(record, race->trap_nodes);
  }
  std::string last_toast() const { return race->hud->last_toast(); }
};

TEST(LevelTrapSpikes, WarnBurnAndRearm) {
  struct Case {
    Json record;
    double runner_x;
    bool dies;
  };
  // Runner x 330 lies inside the 300 to 364 band of the first record, while 250 is 50 px left of
  // it: close enough to set the trap off, too far to be hurt. The last three records leave out w
  // and h and so run on the trap's default size.
  const Case cases[] = {
      {Json{{"kind", "hidden_spike"}, {"x", 300}, {"y", 528}, {"w", 64}, {"h", 32}}, 330, true},
      {Json{{"kind", "hidden_spike"}, {"x", 300}, {"y", 528}}, 250,
       false},  // near but off the band
      {Json{{"kind", "no_such_kind"}, {"x", 300}, {"y", 528}}, 330,
       true},  // unknown kinds are spikes
      {Json{{"kind", "fake_checkpoint"}, {"x", 300}, {"y", 528}}, 330, true},
  };
  for (const Case& k : cases) {
    TrapRun r(k.record);
    r.place(Vec2(k.runner_x, 560));
    r.steps(2);
    EXPECT_TRUE(r.trap->armed) << k.record.dump();
    EXPECT_TRUE(r.trap->warning);
    EXPECT_FALSE(r.trap->hot());
    r.steps(30);  // 0.53 s after arming: still warning
    EXPECT_EQ(r.deaths(), 0);
    // 2 + 30 + 4 = 36 ticks, 0.6 s: the spikes must turn deadly between 0.53 s and here.
    r.steps(4);
    EXPECT_EQ(r.deaths(), k.dies ? 1 : 0) << k.record.dump();
    if (k.dies) {
      EXPECT_EQ(r.race->hud->toast_log().back(), "Terlihat aman bukan berarti aman.");
      // Only the surviving runner goes on to the cooling and re-arming checks; a death brings a
      // respawn, which puts traps back and would cut the cycle short.
      continue;
    }
    EXPECT_TRUE(r.trap->hot());
    r.steps(52);  // past 1.4 s: cold again
    EXPECT_FALSE(r.trap->hot());
    EXPECT_TRUE(r.trap->spent);
    // 36 + 52 + 90 = 178 ticks, about 2.97 s from the start. The low phase below tells a fresh
    // cycle from the first one still running on.
    r.steps(90);  // past 2.8 s: reset and set off again by the runner still near
    EXPECT_TRUE(r.trap->armed);
    EXPECT_LT(r.trap->phase, 1.5);
  }
}

TEST(LevelTrapSpikes, CoinTriggerIgnoresApproach) {
  TrapRun r(Json{
      {"kind", "hidden_spike"}, {"x", 300}, {"y", 528}, {"trigger", "coin"}, {"collect_index", 3}});
  // The same spot sets off the plain spike in WarnBurnAndRearm, so staying unarmed here is due to
  // the coin trigger and not to distance.
  r.place(Vec2(250, 560));
  r.steps(10);
  EXPECT_FALSE(r.trap->armed);
  r.race->pickup("coin", 2, Vec2());
  EXPECT_FALSE(r.trap->armed);
  // Checked without a step in between: the matching pickup has to arm the trap within the call
  // itself.
  r.race->pickup("coin", 3, Vec2());
  EXPECT_TRUE(r.trap->armed);
  EXPECT_EQ(r.last_toast(), "Koinnya ternyata sakelar duri. Lihat kilatan di depan!");
}

TEST(LevelTrapPlatforms, FakePlatformDropsAndReturns) {
  TrapRun r(Json{{"kind", "fake_platform"}, {"x", 200}, {"y", 420}, {"w", 120}, {"h", 20}});
  r.steps(2);
  // Starts 10 px above the platform's top so that the runner lands on it; the landing and the
  // arming both have to fall within the next 20 ticks.
  r.place(Vec2(260, 410));
  r.steps(20);
  ASSERT_TRUE(r.trap->armed);
  EXPECT_TRUE(r.race->player->is_on_floor());
  EXPECT_LT(r.race->player->global_position().y, 425);
  r.steps(20);  // past 0.48 s: gone
  EXPECT_TRUE(r.trap->spent);
  r.steps(20);
  EXPECT_GT(r.race->player->global_position().y, 500);
  // Arming came at most 20 ticks after the placement, so at least 200 ticks, 3.33 s, have passed
  // since then, whichever tick it was.
  r.steps(160);  // past 3.2 s: solid again
  EXPECT_FALSE(r.trap->body()->shape_disabled(0));
}

TEST(LevelTrapPlatforms, RevealPlatformNeedsStillness) {
  TrapRun r(Json{{"kind", "reveal_platform"}, {"x", 300}, {"y", 470}, {"w", 100}, {"h", 20}});
  r.steps(1);  // shape switches apply at the end of the tick
  ASSERT_TRUE(r.trap->body()->shape_disabled(0));
  r.place(Vec2(250, 560));
  r.steps(20);  // 0.33 s still
  r.race->player->velocity.x = 0;
  EXPECT_FALSE(r.trap->armed);
  // 32 ticks of standing still in all, 0.53 s, so the wait has to end between 0.33 s and here.
  r.steps(12);
  EXPECT_TRUE(r.trap->armed);
  EXPECT_EQ(r.last_toast(), "Diam sebentar… pijakan rahasianya muncul!");
  r.steps(1);
  EXPECT_FALSE(r.trap->body()->shape_disabled(0));
}

TEST(LevelTrapContact, SpringTeleportDoorSawCeilingWall) {
  {
    TrapRun r(Json{{"kind", "spring_trap"}, {"x", 280}, {"y", 550}, {"w", 60}, {"h", 10}});
    r.place(Vec2(300, 560));
    r.steps(50);
    // Exactly one, so a spring that fires again on following ticks while the runner still overlaps
    // it fails too.
    EXPECT_EQ(std::count(r.race->sounds.begin(), r.race->sounds.end(), "jump"), 1);
  }
  {
    TrapRun r(Json{{"kind", "teleport_trap"},
                   {"x", 280},
                   {"y", 520},
                   {"w", 40},
                   {"h", 40},
                   {"target", {480, 500}}});
    r.place(Vec2(300, 560));
    r.steps(60);
    // Only x is compared, since the runner can go on falling after arriving at the target's y of
    // 500.
    EXPECT_NEAR(r.race->player->global_position().x, 480, 1e-9);
    EXPECT_EQ(r.last_toast(), "Jalan pintas… atau jalan pulang?");
  }
  {
    TrapRun r(Json{{"kind", "timed_door"}, {"x", 290}, {"y", 460}, {"w", 30}, {"h", 100}});
    // Starts the door's cycle from zero, which the tick counts below rely on. The runner stands
    // inside the doorway, x 290 to 320, and so is caught when it shuts.
    r.trap->reset();
    r.place(Vec2(300, 560));
    r.steps(100);  // 1.67 s: open
    EXPECT_EQ(r.deaths(), 0);
    r.steps(4);
    EXPECT_EQ(r.deaths(), 1);
    EXPECT_EQ(r.race->hud->toast_log().back(), "Amati ritme pintu: hijau berarti aman.");
  }
  {
    TrapRun r(
        Json{{"kind", "moving_saw"}, {"x", 280}, {"y", 520}, {"w", 44}, {"h", 44}, {"range", 0}});
    r.place(Vec2(302, 560));
    r.steps(2);
    EXPECT_EQ(r.deaths(), 1);
    EXPECT_EQ(r.race->hud->toast_log().back(), "Gergajinya punya jadwal sendiri.");
  }
  {
    TrapRun r(Json{{"kind", "falling_ceiling"}, {"x", 280}, {"y", 285}, {"w", 60}, {"h", 40}});
    r.place(Vec2(300, 560));
    r.steps(40);  // warning 0.7 s
    EXPECT_TRUE(r.trap->warning);
    EXPECT_EQ(r.deaths(), 0);
    r.steps(40);
    EXPECT_EQ(r.deaths(), 1);
    // 285 + 235 - 40 = 480 puts the bottom edge at 520, 40 px above the floor: low enough to hit a
    // standing runner.
    EXPECT_NEAR(r.trap->position.y, 285 + 235 - 40, 1e-9);  // its bottom 235 px below its start
  }
  {
    TrapRun r(Json{{"kind", "chasing_wall"}, {"x", 150}, {"y", 460}, {"w", 40}, {"h", 100}});
    // The wall's right edge starts at 190, so it has 110 px to close within the 80 ticks.
    r.place(Vec2(300, 560));
    r.steps(80);
    EXPECT_EQ(r.deaths(), 1);
    EXPECT_EQ(r.race->hud->toast_log().back(), "Jangan menunggu dinding menyusul.");
  }
}

TEST(LevelTrapEnemies, StompPaysAndTouchKills) {
  {
    TrapRun r(
        Json{{"kind", "enemy_ambush"}, {"x", 290}, {"y", 530}, {"w", 30}, {"h", 30}, {"range", 0}});
    r.place(Vec2(305, 560));
    r.steps(40);
    EXPECT_EQ(r.deaths(), 1);
    EXPECT_EQ(r.race->hud->toast_log().back(), "Coba mendarat di kepala si penyamar.");
  }
  {
    TrapRun r(
        Json{{"kind", "enemy_ambush"}, {"x", 290}, {"y", 530}, {"w", 30}, {"h", 30}, {"range", 0}});
    r.place(Vec2(305, 380));
    int64_t before = r.coins();
    // Stops on the tick of the stomp, because gravity would soon eat into the upward bounce that
    // is checked below.
    for (int i = 0; i < 90 && !r.trap->spent; ++i) r.steps(1);
    EXPECT_TRUE(r.trap->spent);
    EXPECT_EQ(r.deaths(), 0);
    EXPECT_EQ(r.coins(), before + 5);
    EXPECT_LT(r.race->player->velocity.y, -300);
  }
  {
    TrapRun r(Json{{"kind", "enemy_ambush"},
                   {"x", 450},
                   {"y", 530},
                   {"w", 30},
                   {"h", 30},
                   {"mode", "shooter"}});
    r.place(Vec2(340, 560));
    r.steps(1);
    ASSERT_TRUE(r.trap->armed);
    r.steps(68);
    EXPECT_EQ(r.trap->shots, 0);
    // 1 + 68 + 6 = 75 ticks, 1.25 s; the previous check was at 69 ticks, 1.15 s, so the first shot
    // has to fall between them.
    r.steps(6);  // past 1.2 s after arming
    EXPECT_EQ(r.trap->shots, 1);
    ASSERT_FALSE(r.trap->bullets.empty());
    EXPECT_LT(r.trap->bullets[0].v.x, 0);
  }
}

TEST(LevelTrapReset, RespawnPutsEveryTrapBack) {
  TrapRun r(Json{{"kind", "moving_block"}, {"x", 300}, {"y", 450}, {"w", 80}, {"h", 20}});
  r.place(Vec2(250, 560));
  r.steps(30);
  EXPECT_TRUE(r.trap->armed);
  EXPECT_GT(r.trap->position.x, 300);
  r.race->kill_player("x");
  r.steps(30);
  // The exact comparison holds only if the reset puts the starting x back and the respawned runner
  // does not set the block moving again.
  EXPECT_FALSE(r.trap->armed || r.trap->position.x != 300);
}

}  // namespace
}  // namespace tumblo::test

namespace tumblo::test {
namespace {

// Looks the level up in the game's data, so the boss tests don't depend on a fixed index. The
// probe shell exists just to reach that data. Gives -1 when no level has a boss.
int first_boss_level() {
  RaceShell probe;
  DataDB* db = DataDB::get(probe.tree);
  for (int i = 0; i < db->level_count(); ++i)
    if (LevelRef l = db->get_level(i); l && level_is_boss(*l)) return i;
  return -1;
}

// Null when the run has no boss piece, or when that piece is not a LevelTrap. The run keeps
// ownership.
LevelTrap* boss_of(RaceGame* g) {
  for (RacePiece* p : g->trap_nodes)
    if (p->piece_kind() == "boss") return dynamic_cast<LevelTrap*>(p);
  return nullptr;
}

TEST(LevelTrapBoss, ThreeHeadLandingsOpenTheGate) {
  int index = first_boss_level();
  ASSERT_GE(index, 0);
  RaceShell shell(Json{{"level", index}});
  shell.start();
  RaceGame* g = shell.race;
  LevelTrap* boss = boss_of(g);
  ASSERT_NE(boss, nullptr);
  EXPECT_FALSE(g->boss_defeated);
  EXPECT_EQ(boss->origin, Vec2(level_point(g->current, "finish").x - 220, 450));
  int64_t before = shell.coins();
  for (int hit = 1; hit <= 3; ++hit) {
    shell.steps(80);  // past the protection
    // Read after the wait, since the boss may have moved meanwhile. A landing takes both a place
    // above its centre and a downward speed.
    Vec2 c = boss->position;
    shell.place(Vec2(c.x, c.y - 36));
    g->player->velocity.y = 300;
    shell.steps(1);
    EXPECT_EQ(boss->hp, 3 - hit) << hit;
    EXPECT_LT(g->player->velocity.y, -600);
  }
  EXPECT_TRUE(g->boss_defeated);
  EXPECT_EQ(g->hud->toast_log().back(), "Mahkotanya jatuh. Gerbang terbuka!");
  // The last hit logs its count first and the victory line after it, so the count is second from
  // the end.
  EXPECT_EQ(g->hud->toast_log()[g->hud->toast_log().size() - 2], "Raja Troll: 0 / 3");
  EXPECT_EQ(shell.coins(), before + 15);
  EXPECT_EQ(g->run_deaths, 0);
  // A death after the win keeps the boss beaten.
  g->kill_player("x");
  shell.steps(30);
  EXPECT_EQ(boss->hp, 0);
}

TEST(LevelTrapBoss, BodyAndGroundStrikes) {
  int index = first_boss_level();
  ASSERT_GE(index, 0);
  {
    RaceShell shell(Json{{"level", index}});
    shell.start();
    LevelTrap* boss = boss_of(shell.race);
    ASSERT_NE(boss, nullptr);
    // Rising into the boss does not hurt it and the body kills.
    Vec2 c = boss->position;
    shell.place(Vec2(c.x, c.y + 30));
    // Upward speed is what separates this from a stomp: the same contact now costs the runner a
    // life and leaves the boss's health alone.
    shell.race->player->velocity.y = -300;
    shell.steps(1);
    EXPECT_EQ(boss->hp, 3);
    EXPECT_EQ(shell.race->run_deaths, 1);
    EXPECT_EQ(shell.race->hud->toast_log().back(), "Pijak kepala raja saat ia melayang rendah.");
  }
  {
    RaceShell shell(Json{{"level", index}});
    shell.start();
    LevelTrap* boss = boss_of(shell.race);
    // The first strike zone is live 0.7-1.1 s into each 2.7 s at full health.
    boss->reset();
    shell.place(Vec2(boss->origin.x - 170 + 32, 560));
    shell.steps(36);  // 0.6 s: warning
    EXPECT_TRUE(boss->warning);
    EXPECT_EQ(shell.race->run_deaths, 0);
    // 36 + 12 = 48 ticks, 0.8 s, well inside the live window.
    shell.steps(12);
    EXPECT_EQ(shell.race->run_deaths, 1);
    EXPECT_EQ(shell.race->hud->toast_log().back(), "Cahaya merah menandai serangan berikutnya.");
  }
}

}  // namespace
}  // namespace tumblo::test
