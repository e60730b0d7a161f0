// The registered screen "arena_match" in the program's shell.
#include <gtest/gtest.h>

#include "engine/ui/control.hpp"
#include "src/shell/screen_contract.hpp"
#include "tests/src/app/app_shell_fixture.hpp"
#include "tests/src/arena/match/arena_match_fixture.hpp"

namespace tumblo::arena {
namespace {

// A bare screen that fills the "lobby" route, so these tests do not depend on what the real lobby
// does.
class Stub : public engine::Control, public ScreenContract {
 public:
  using engine::Control::Control;
};

// Brings the shell up to the stub lobby before a test acts. The wait is capped at 1200 frames, or
// 20 s, so a start that never arrives fails a check instead of hanging.
struct Shell : tumblo::test::AppShell {
  Shell() {
    router().register_scene("lobby", [] { return std::make_unique<Stub>("Stub_lobby"); });
    for (int i = 0; i < 1200 && router().current_name() != "lobby"; ++i) run(1.0 / 60);
    settle();
  }
  // Runs frames until the router has nothing under way or queued, for at most 4 s, then one more
  // for the new screen.
  void settle() {
    for (double t = 0; t < 4 && (router().busy() || router().has_queued()); t += 1.0 / 60) run(1.0 / 60);
    run(1.0 / 60);
  }
};

// Fills the static ArenaData and must run before the match opens. The autopilot flag keeps the
// match from saving progress; the tests clear it at their end so it does not reach others.
void packaged_fixtures() {
  ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
  ArenaData::set_arenas(load_arena_maps(std::string(TUMBLO_FIXTURE_DIR) + "/arena_match/maps.json"));
  ArenaData::set_user_args(engine::Args({"--arena-autopilot"}));
  ArenaData::new_session({"fx_race"});
}

TEST(ArenaMatchScreen, OpensThroughTheRouter) {
  packaged_fixtures();
  Shell s;
  s.router().go("arena_match", {{"arena", "fx_race"}});
  // go() only asks for the change, so current() is read after the router has come to rest.
  s.settle();
  ASSERT_EQ(s.router().current_name(), "arena_match");
  auto* m = dynamic_cast<ArenaManager*>(s.router().current());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->built);
  EXPECT_EQ(m->data.id, "fx_race");
  EXPECT_EQ(m->runners.size(), 8u);
  ArenaData::set_user_args({});
}

TEST(ArenaMatchScreen, AnEmptySessionStartsOneWithThePlayersLook) {
  packaged_fixtures();
  // With no session to take a look from, the match must start one from the arena asked for and the
  // shell's active skin and hero.
  ArenaData::session() = ArenaSession{};
  Shell s;
  s.router().go("arena_match", {{"arena", "fx_survival"}});
  s.settle();
  auto* m = dynamic_cast<ArenaManager*>(s.router().current());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ArenaData::session().playlist, std::vector<std::string>{"fx_survival"});
  EXPECT_EQ(ArenaData::session().difficulty, "normal");
  EXPECT_EQ(m->player->skin_id, s.game().active_skin());
  EXPECT_EQ(m->player->species, species_of_hero(s.game().active_hero().id));
  ArenaData::set_user_args({});
}

TEST(ArenaMatchScreen, NoMatchToastsAndGoesBack) {
  packaged_fixtures();
  ArenaData::set_arenas({});
  Shell s;
  s.router().go("arena_match", {{"arena", "fx_race"}});
  s.settle();
  // The second wait gives the way back to the lobby its own time.
  s.settle();
  EXPECT_EQ(s.router().current_name(), "lobby");
  ASSERT_GE(s.host->toasts()->child_count(), 1);
  ArenaData::set_user_args({});
}

}  // namespace
}  // namespace tumblo::arena
