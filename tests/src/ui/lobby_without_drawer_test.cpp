// The lobby where no host offers a friends drawer: TEMAN opens nothing and the back press is
// left to the router.

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/lobby_screen.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/ui/stage_host.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace {

TEST(LobbyWithoutADrawer, FriendsButtonOpensNothingAndBackIsNotConsumed) {
  // Covers two ways of having no drawer: no host at all, and a host that counts the ask and
  // answers null.
  for (const bool with_host : {false, true}) {
    engine::testing::TempDir dir;
    tumblo::test::UiRender r{1280, 720};
    r.tree.root()->add_child(std::make_unique<tumblo::GameState>(
        engine::Args({"--save-path=" + dir.file("p.json")}), r.tree.clock()));
    tumblo::test::StageHost* host = with_host ? tumblo::test::StageHost::install(r.tree) : nullptr;
    auto* lobby = r.vp->add_child(std::make_unique<tumblo::LobbyScreen>());
    r.tree.advance(0.1);
    // Taken after the first frames, so children the lobby adds while setting up are not mistaken
    // for a drawer.
    const size_t children = lobby->child_count();
    auto* friends = lobby->find_as<engine::Button>("Wide_TEMAN");
    ASSERT_NE(friends, nullptr) << with_host;
    friends->pressed.emit();
    r.tree.advance(0.1);
    EXPECT_EQ(lobby->find("FriendsDrawer"), nullptr) << with_host;
    EXPECT_EQ(lobby->child_count(), children) << with_host;
    // False is what leaves the back press to the router; true would swallow it with nothing
    // closed.
    EXPECT_FALSE(lobby->handle_back()) << with_host;
    if (host) {
      // The press accounts for the one open, handle_back for the one close.
      EXPECT_EQ(host->drawer_opens, 1);
      EXPECT_EQ(host->drawer_closes, 1);
    }
  }
}

}  // namespace
