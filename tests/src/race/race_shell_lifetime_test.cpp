// A shell freed in any state of a run (mid-wipe, counting down, paused, on a panel) leaves
// nothing behind that the next shell's boot resumes.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;

// Each state is reached from a freshly shown run; `then` is what the next shell must reach.
struct Case {
  const char* name;
  std::function<void(RaceShell&)> reach;
};

const Case CASES[] = {
    {"counting down", [](RaceShell& s) { s.steps(5); }},
    {"paused",
     [](RaceShell& s) {
       s.start();
       s.race->pause_game();
       s.steps(3);
     }},
    {"game over panel",
     [](RaceShell& s) {
       s.start();
       for (int i = 0; i < 8 && !s.race->exhausted; ++i) {
         s.race->kill_player("spike");
         s.steps(120);
       }
     }},
    {"finish panel",
     [](RaceShell& s) {
       s.start();
       s.race->complete_level();
       s.steps(3);
     }},
    {"mid wipe to the lobby",
     [](RaceShell& s) {
       s.start();
       s.router().go("lobby");
       s.steps(3);  // the wipe is closing
     }},
    {"mid wipe into the run",
     [](RaceShell& s) {
       s.router().go("race", Json{{"level", 1}});
       s.steps(2);
     }},
};

// The next shell boots to the lobby and plays a run.
void boot_next(const char* after) {
  RaceShell next;
  ASSERT_NE(next.race, nullptr) << after;
  next.start();
  EXPECT_TRUE(next.race->playing) << after;
}

TEST(RaceShellLifetime, FreedInEveryStateThenBootAgain) {
  for (const Case& c : CASES) {
    {
      RaceShell s;
      ASSERT_NE(s.race, nullptr) << c.name;
      c.reach(s);
    }
    boot_next(c.name);
  }
}

TEST(RaceShellLifetime, OffscreenShellFreedInEveryStateThenBootAgain) {
  for (const Case& c : CASES) {
    {
      OffscreenRace<RaceShell> s;
      if (!s.device) GTEST_SKIP() << "no GL context";
      ASSERT_NE(s.race, nullptr) << c.name;
      c.reach(s);
      ASSERT_TRUE(s.shot(std::string("lifetime_") + std::to_string(&c - CASES)));
    }
    boot_next(c.name);
  }
}

TEST(RaceShellLifetime, HostFreedThenTreeRunsOn) {
  for (const Case& c : CASES) {
    for (bool whole_view : {false, true}) {
      {
        RaceShell s;
        ASSERT_NE(s.race, nullptr) << c.name;
        c.reach(s);
        if (whole_view)
          s.gui->free_now();
        else
          s.host->free_now();
        s.steps(30);
        s.router().go("lobby");
        s.steps(30);
      }
      boot_next(c.name);
    }
  }
}

}  // namespace
}  // namespace tumblo::test
