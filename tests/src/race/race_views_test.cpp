// The hero view's premium skin effect stand-in: synced once at build and again on every
// settings change.

#include <gtest/gtest.h>

#include "src/race/gameplay_skin_fx.hpp"
#include "src/services/settings.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

TEST(RaceViews, SkinEffectFollowsSettings) {
  RaceShell shell;
  ASSERT_NE(shell.race, nullptr);
  HeroView* view = shell.race->player->visual_view();
  GameplaySkinFX::Marker* m = GameplaySkinFX::marker(view);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name(), "GameplayPremiumFX");
  EXPECT_TRUE(m->local);
  EXPECT_EQ(m->skin_id, shell.race->player->skin_id);
  int syncs = m->syncs;
  Settings::get(shell.tree)->set_value("vibration", false);
  EXPECT_EQ(m->syncs, syncs + 1);
  GameplaySkinFX::sync_view(nullptr, 3, true);  // nothing without a view
  EXPECT_EQ(GameplaySkinFX::marker(nullptr), nullptr);
}

}  // namespace
}  // namespace tumblo::test
