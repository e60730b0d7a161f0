/*
 * Runs the app shell through its boot and checks that mesh and material caches are filled while no
 * model stays in the tree, and that user arguments set the model switches. Caches and switches are
 * reached as statics, so they outlive a single shell, and what one test leaves behind the next can
 * see.
 */
#include <gtest/gtest.h>

#include <functional>

#include "src/app/boot_screen.hpp"
#include "src/app/model_warmup.hpp"
#include "src/characters/animal_model.hpp"
#include "src/characters/baked_mesh.hpp"
#include "src/characters/hero_models.hpp"
#include "tests/src/app/app_shell_fixture.hpp"

namespace {

using tumblo::AnimalModel;

// Counts n itself and, by recursion, everything below it. n must not be null.
int models_in(const engine::Node* n) {
  int c = dynamic_cast<const AnimalModel*>(n) ? 1 : 0;
  for (const auto& ch : n->children()) c += models_in(ch.get());
  return c;
}

TEST(ModelWarmup, BootStepThreeFillsTheCachesAndLeavesNoModel) {
  tumblo::test::AppShell app(true);
  tumblo::BootScreen* boot = nullptr;
  // Gives the boot at most 240 frames of 1/60 s, 4 s in all. The current screen is read anew each
  // frame, and the cast gives null for another screen.
  for (int i = 0; i < 240 && !(boot && boot->steps_done() >= 3); ++i) {
    app.run(1.0 / 60);
    boot = dynamic_cast<tumblo::BootScreen*>(app.router().current());
  }
  ASSERT_NE(boot, nullptr);
  ASSERT_GE(boot->steps_done(), 3);
  // The default equipped skin 24 is Dizo in his hero class: his own file was read, its meshes and
  // materials kept.
  EXPECT_TRUE(tumblo::BakedMeshes::cached("data/models/dizo_reference_m1.json"));
  EXPECT_FALSE(AnimalModel::mats.empty());
  EXPECT_TRUE(AnimalModel::mats.count("dizo_m1_vertex_ffffff0"));
  EXPECT_FALSE(AnimalModel::geometry.empty());
  EXPECT_EQ(models_in(app.tree.root()), 0);
}

TEST(ModelWarmup, SwitchesComeFromTheUserArguments) {
  {
    tumblo::test::AppShell app(true, {1280, 720}, {"--legacy-models"});
    EXPECT_TRUE(AnimalModel::legacy_models);
    EXPECT_TRUE(AnimalModel::v126_enabled);
  }
  {
    tumblo::test::AppShell app(true, {1280, 720}, {"--cp4-niko", "--cp10-boba"});
    EXPECT_FALSE(tumblo::approved_dizo_enabled());
    EXPECT_FALSE(tumblo::approved_boba_enabled());
    EXPECT_TRUE(tumblo::approved_momo_enabled());
  }
  // Started after the shells with arguments are gone: the switches must be back at their defaults.
  tumblo::test::AppShell plain(true);
  EXPECT_FALSE(AnimalModel::legacy_models);
  EXPECT_TRUE(tumblo::approved_dizo_enabled());
  EXPECT_TRUE(tumblo::approved_boba_enabled());
}

TEST(ModelWarmup, WithoutAGameStateBuildsTheDefaultHero) {
  tumblo::warm_hero_models(nullptr);
  EXPECT_TRUE(tumblo::BakedMeshes::cached("data/models/dizo_reference_m1.json"));
}

}  // namespace
