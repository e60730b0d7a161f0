// The program opens "online_arena" by name with the match, as the party screen does; a map the
// game lacks goes back to "arena_party" with its toast.
#include <gtest/gtest.h>

#include "engine/ui/label.hpp"
#include "src/online/online_arena_screen.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace tumblo::test {
namespace {

using engine::Json;

// A match with four bots, ids p0 to p3, in which only the map varies. The four entries are why the
// test expects four views.
Json match_on(const std::string& map) {
  Json roster = Json::array();
  for (int i = 0; i < 4; ++i)
    roster.push_back({{"id", "p" + std::to_string(i)}, {"name", "P"}, {"skin", 24}, {"bot", true}});
  return {{"match_id", "m7"}, {"map_id", map}, {"seed", 1}, {"roster", roster}};
}

// Sees only toasts that are still children of the host, so it must be asked soon after the toast
// is raised.
bool toasted(AppHost* host, const std::string& text) {
  for (const auto& c : host->toasts()->children())
    if (auto* l = c->find_as<engine::Label>("Label"))
      if (l->text() == text) return true;
  return false;
}

TEST(OnlineArenaRoute, ThePartyFlowOpensTheMatchScreenByName) {
  ScreenRig rig;
  rig.stub({"arena_party"});
  rig.to_lobby();
  rig.go("online_arena", {{"match", match_on("block_panic")}});
  ASSERT_EQ(rig.router().current_name(), "online_arena");
  auto* s = dynamic_cast<OnlineArenaScreen*>(rig.router().current());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->playable());
  EXPECT_EQ(s->mid(), "m7");
  EXPECT_EQ(s->views().size(), 4u);
  // A screen that did not consume back would send the router to the screen below, so the name is
  // read only once the router is idle.
  rig.router().back();
  rig.wait_idle();
  EXPECT_EQ(rig.router().current_name(), "online_arena") << "back is consumed during the match";

  // A direct go() does leave the running match. The new screen then sends the player on by itself,
  // so the wait has to cover that second switch too.
  rig.go("online_arena", {{"match", match_on("not_in_this_version")}});
  rig.wait_idle();
  EXPECT_EQ(rig.router().current_name(), "arena_party");
  EXPECT_TRUE(toasted(rig.host, OnlineArenaScreen::TEXT_UNKNOWN_MAP));
}

// Entering a match puts the party on the stack, and leave() must take that entry off again. If it
// were left there, the stack would be two entries deeper after two matches and back would show the
// party again.
TEST(OnlineArenaRoute, AfterTwoMatchesOneBackFromThePartyReachesTheLobby) {
  ScreenRig rig;
  rig.to_lobby();
  rig.go("arena_party");
  ASSERT_EQ(rig.router().current_name(), "arena_party");
  // Taken while the party is on show, as the depth each round must return to.
  const auto depth = rig.router().stack().size();
  for (int match = 0; match < 2; ++match) {
    rig.go("online_arena", {{"match", match_on("block_panic")}});  // the party pushes itself
    ASSERT_EQ(rig.router().current_name(), "online_arena");
    auto* s = dynamic_cast<OnlineArenaScreen*>(rig.router().current());
    ASSERT_NE(s, nullptr);
    s->leave();  // the match hands back to the party
    rig.wait_idle();
    ASSERT_EQ(rig.router().current_name(), "arena_party");
    EXPECT_EQ(rig.router().stack().size(), depth) << "no stale party entry after match " << match;
  }
  rig.router().back();
  rig.wait_idle();
  EXPECT_EQ(rig.router().current_name(), "lobby");
}

}  // namespace
}  // namespace tumblo::test
