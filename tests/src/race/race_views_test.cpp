// The runner's 3D hero view carries the premium skin effect, synced at build and again on every
// settings change; a pursuer's monster is the winged 3D monster of the level's world.

#include <gtest/gtest.h>

#include "src/services/settings.hpp"
#include "src/stage/gameplay_skin_fx.hpp"
#include "src/stage/premium_fx.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

TEST(RaceViews, SkinEffectFollowsSettings) {
  RaceShell shell;
  ASSERT_NE(shell.race, nullptr);
  CatView* view = shell.race->player->visual_view();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->cat, nullptr);
  Settings* st = Settings::get(shell.tree);
  // A premium skin gets its effect under the model; the signature follows the motion setting.
  shell.race->player->skin_id = 29;
  GameplaySkinFX::sync_view(view, 29, true);
  auto* fx = view->cat->get_node_as<PremiumFX>(GameplaySkinFX::EFFECT_NAME);
  ASSERT_NE(fx, nullptr);
  std::string sig = fx->meta(GameplaySkinFX::SIGNATURE_META)->get<std::string>();
  EXPECT_EQ(sig.rfind("29:", 0), 0u) << sig;
  bool motion = st->get_value("motion").get<bool>();
  st->set_value("motion", !motion);
  std::string after = fx->meta(GameplaySkinFX::SIGNATURE_META)->get<std::string>();
  EXPECT_NE(after, sig);  // the runner synced again on the change
  GameplaySkinFX::sync_view(nullptr, 3, true);  // nothing without a view
}

}  // namespace
}  // namespace tumblo::test
