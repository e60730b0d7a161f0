// Premium orbit effects, their runner sync and the 2D cosmetic particles.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "src/stage/cosmetic_fx.hpp"
#include "src/stage/gameplay_skin_fx.hpp"
#include "src/stage/premium_fx.hpp"

namespace tumblo {
namespace {

using engine::Json;

// Checks the orbiting rings and particles of PremiumFX, the GameplaySkinFX code that attaches them
// to a runner's model, and the flat particles of CosmeticFX. For the orbit effects, a preset
// becomes a grade, the skin's tier caps it, and the result decides ring count, mesh detail and
// particle count. GameplaySkinFX stores a signature on the effect node and rebuilds only when that
// changes. CosmeticFX works in two steps: `animate` takes clock, state and facing, then
// `particles` yields positions, colours and shapes. Expected values are computed here from the
// formulas, mostly to tight tolerances.
struct QualityCase {
  int skin;
  int grade;
  size_t rings;
  int slices;
  size_t particles;
  bool cubes;
};

TEST(PremiumFX, BuildsWhatTheGradeAndTierAllow) {
  // Skin 29 is uncapped and shows the full scale; the other skins must match one of its rows. Skin
  // 28 at grade 6 is capped at 5 and gets 18 particles like 29 at grade 5, while 27 is capped at 3
  // and gets 10.
  const QualityCase cases[] = {
      {29, 6, 3, 48, 24, true},   // mythic: not capped
      {29, 0, 1, 24, 0, true},    {29, 1, 1, 24, 4, true}, {29, 2, 1, 48, 7, true},
      {29, 3, 2, 48, 10, true},   {29, 4, 2, 48, 14, true}, {29, 5, 3, 48, 18, true},
      {27, 6, 2, 48, 10, false},  // epic caps at 3
      {56, 3, 1, 48, 7, true},    // special caps at 2
      {28, 6, 3, 48, 18, true},   // legend caps at 5
      {33, 9, 2, 48, 10, false},  // grade clamped to 6, then capped
      {29, -3, 1, 24, 0, true},
  };
  auto& cache = engine::PrimitiveCache::shared();
  for (const QualityCase& c : cases) {
    engine::Node3D root;
    auto* fx = root.make_child<PremiumFX>();
    ASSERT_TRUE(fx->configure(c.skin, c.grade)) << c.skin;
    EXPECT_EQ(fx->rings.size(), c.rings) << c.skin << " " << c.grade;
    EXPECT_EQ(fx->particles.size(), c.particles) << c.skin << " " << c.grade;
    for (size_t i = 0; i < fx->rings.size(); ++i) {
      // Each ring is wider and higher than the one before: radii 0.85, 1.01 and 1.17 at heights
      // 0.055, 0.11 and 0.165. The tube reaches 0.04 to either side.
      const double r = 0.85 + 0.16 * double(i);
      // Meshes come from a shared cache, so equal pointers prove equal dimensions and slice
      // counts, and also that the effect uses the cache instead of building its own mesh.
      EXPECT_EQ(fx->rings[i]->mesh, cache.torus(r - 0.04, r + 0.04, c.slices, 8)) << c.skin;
      EXPECT_NEAR(fx->rings[i]->position.y, 0.055 + 0.055 * double(i), 1e-12);
      EXPECT_FALSE(fx->rings[i]->cast_shadow);
      const auto& m = *fx->rings[i]->material_override;
      EXPECT_TRUE(m.unshaded);
      EXPECT_EQ(m.transparency, engine::Transparency::Alpha);
      EXPECT_NEAR(m.albedo.a, 0.75, 1e-9);
    }
    for (size_t i = 0; i < fx->particles.size(); ++i) {
      // Sizes repeat every three particles: 0.045, 0.059, 0.073. A cube has an edge of 1.5 times
      // the size; a sphere uses it as radius, so its height is twice that.
      const double size = 0.045 + 0.014 * double(i % 3);
      const auto want = c.cubes ? cache.box({1.5 * size, 1.5 * size, 1.5 * size})
                                : cache.sphere(size, 2 * size, 8, 4);
      EXPECT_EQ(fx->particles[i]->mesh, want) << c.skin << " particle " << i;
      // Particles are opaque, unlike the rings with their alpha of 0.75.
      EXPECT_FALSE(fx->particles[i]->material_override->is_transparent());
    }
  }
}

TEST(PremiumFX, ColoursAlternateAndSpeedFollowsTheTheme) {
  engine::Node3D root;
  auto* fx = root.make_child<PremiumFX>();
  ASSERT_TRUE(fx->configure(29, 6));
  EXPECT_DOUBLE_EQ(fx->speed, 3.0);
  // Even pieces take the first colour and odd ones the second, counted separately for rings and
  // particles. Each check reads one channel.
  const engine::Color a = engine::Color::hex("9A38FF"), b = engine::Color::hex("36FFCB");
  EXPECT_NEAR(fx->rings[0]->material_override->albedo.r, a.r, 1e-9);
  EXPECT_NEAR(fx->rings[1]->material_override->albedo.g, b.g, 1e-9);
  EXPECT_NEAR(fx->particles[0]->material_override->albedo.b, a.b, 1e-9);
  EXPECT_NEAR(fx->particles[1]->material_override->albedo.r, b.r, 1e-9);
}

TEST(PremiumFX, SkinWithoutThemeBuildsNothing) {
  // Covers ordinary skins without a theme as well as ids outside the range, -1 and 99. All must
  // return false and leave no children behind.
  for (int skin : {24, 59, 60, 0, -1, 99}) {
    engine::Node3D root;
    auto* fx = root.make_child<PremiumFX>();
    EXPECT_FALSE(fx->configure(skin, 6)) << skin;
    EXPECT_EQ(fx->child_count(), 0) << skin;
    EXPECT_TRUE(fx->rings.empty());
  }
  // A reconfigure to a themeless skin frees the old pieces.
  engine::Node3D root;
  auto* fx = root.make_child<PremiumFX>();
  fx->configure(29, 6);
  // False means more than "nothing added": the rings and particles from the call before must be
  // gone as well.
  EXPECT_FALSE(fx->configure(24, 6));
  EXPECT_EQ(fx->child_count(), 0);
}

TEST(PremiumFX, MotionTurnsThePhaseWithAClampedStep) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* still = tree.root()->make_child<PremiumFX>("still");
  auto* moving = tree.root()->make_child<PremiumFX>("moving");
  // The two nodes differ only in the motion flag, so any difference after `advance` comes from it.
  still->configure(29, 6, false);
  moving->configure(29, 6, true);
  // Copied by value, because the node's own position may change later.
  const engine::Vec3 start = still->particles[3]->position;
  // Particle placement at phase 0, skin 29's default path.
  const double off = 2 * std::numbers::pi * 3 / 24;
  // Particle 3 of 24 sits at an angle of π/4. Its radius is 0.95 + 0.13 * sin(3π/4), about 1.042,
  // which gives x of about 0.737; its height is 0.15 + 1.25 = 1.4.
  EXPECT_NEAR(start.x, (0.95 + 0.13 * std::sin(3 * off)) * std::cos(off), 1e-12);
  EXPECT_NEAR(start.y, 0.15 + 1.25 * (0.5 + 0.5 * std::sin(2 * off)), 1e-12);
  // Half a second in steps of 0.05 s stays below the 0.1 s limit for one step, so nothing is cut
  // off and the phase reaches 0.5 * 3 = 1.5.
  tree.advance(0.5, 0.05);
  EXPECT_EQ(still->phase, 0);
  EXPECT_EQ(still->particles[3]->position.x, start.x);
  EXPECT_NEAR(moving->phase, 0.5 * 3.0, 1e-9);
  EXPECT_NE(moving->particles[3]->position.x, start.x);
  EXPECT_NE(moving->rings[1]->rotation.x, 0);
  EXPECT_EQ(moving->rings[0]->rotation.x, 0);  // the first ring stays flat
  const double before = moving->phase;
  moving->step(2.0);  // a long frame counts 0.1 s
  // 0.1 s at speed 3 adds 0.3, giving 1.8. The phase is kept below 2π, hence the `fmod`.
  EXPECT_NEAR(moving->phase, std::fmod(before + 0.3, 2 * std::numbers::pi), 1e-9);
  // Hidden: no motion.
  moving->visible = false;
  const double hidden = moving->phase;
  tree.advance(0.2, 0.05);
  EXPECT_EQ(moving->phase, hidden);
  // Quality 0 never moves.
  auto* flat = tree.root()->make_child<PremiumFX>("flat");
  // Motion is requested here, yet quality 0 overrides it.
  flat->configure(29, 0, true);
  tree.advance(0.2, 0.05);
  EXPECT_EQ(flat->phase, 0);
}

TEST(PremiumFX, SkinPathsVary) {
  struct Case {
    int skin;
    double radius;  // of particle 0 at phase 0
    double height;
  } cases[] = {
      {27, 0.95, 0.15 + 1.25 * 0.5},   {46, 0.95, 0.1 + 1.5 * 0.5},
      {34, 1.07, 0.15 + 1.25 * 0.5},   {56, 1.07, 0.15 + 1.45},
      {55, 0.95, 0.15 + 1.25 * 0.5},
  };
  // Particle 0 at phase 0 has angle 0, so x is the whole radius and z is 0. On most of these paths
  // the height is then the middle of the range, such as 0.15 + 0.625 = 0.775 for skin 27; skin 56
  // starts at the top, at 1.6.
  for (const Case& c : cases) {
    engine::Node3D root;
    auto* fx = root.make_child<PremiumFX>();
    fx->configure(c.skin, 6);
    const engine::Vec3 p = fx->particles[0]->position;
    EXPECT_NEAR(p.x, c.radius, 1e-9) << c.skin;
    EXPECT_NEAR(p.z, 0, 1e-9) << c.skin;
    EXPECT_NEAR(p.y, c.height, 1e-9) << c.skin;
  }
}

// One row of the sync table: the first three fields are the input, the others the state expected
// on the model. When `present` is false, the remaining fields are not read.
struct SyncCase {
  const char* preset;
  bool local;
  bool motion;
  bool present;
  int quality;
  size_t particles;
  bool animated;
  const char* signature;
};

TEST(GameplaySkinFX, LocalAndRemoteRunners) {
  // A local runner gets the preset's grade, but at most 4, so "extreme_plus" counts as 4 here. A
  // remote runner gets quality 0 without motion, and nothing at all when the preset's grade is 0.
  const SyncCase cases[] = {
      {"extreme_plus", true, true, true, 4, 14, true, "29:4:true"},
      {"ultra_plus", true, true, true, 4, 14, true, "29:4:true"},
      {"high", true, true, true, 2, 7, true, "29:2:true"},
      {"high", true, false, true, 2, 7, false, "29:2:false"},
      {"low", true, true, true, 0, 0, true, "29:0:true"},
      {"extreme_plus", false, true, true, 0, 0, false, "29:0:false"},
      {"medium", false, true, true, 0, 0, false, "29:0:false"},
      {"low", false, true, false, 0, 0, false, ""},
      {"auto", false, true, false, 0, 0, false, ""},  // unlisted preset counts 0
  };
  for (const SyncCase& c : cases) {
    engine::Node3D model;
    GameplaySkinFX::sync_model(&model, 29, c.local, c.preset, c.motion);
    auto* fx = model.get_node_as<PremiumFX>(GameplaySkinFX::EFFECT_NAME);
    ASSERT_EQ(fx != nullptr, c.present) << c.preset << " " << c.local;
    if (!fx) continue;
    EXPECT_EQ(fx->quality, c.quality) << c.preset;
    EXPECT_EQ(fx->particles.size(), c.particles) << c.preset;
    // `animated` records the request, not visible movement: the local "low" row is true even
    // though quality 0 does not move.
    EXPECT_EQ(fx->animated, c.animated) << c.preset;
    EXPECT_EQ(fx->meta(GameplaySkinFX::SIGNATURE_META)->get<std::string>(), c.signature);
    EXPECT_EQ(fx->rings[0]->mesh, engine::PrimitiveCache::shared().torus(0.85 - 0.04, 0.85 + 0.04,
                                                                         c.quality <= 1 ? 24 : 48, 8));
  }
}

TEST(GameplaySkinFX, SyncTwiceKeepsTheNodeAndAChangeRebuilds) {
  engine::Node3D model;
  GameplaySkinFX::sync_model(&model, 35, true, "ultra", true);
  auto* fx = model.get_node_as<PremiumFX>(GameplaySkinFX::EFFECT_NAME);
  ASSERT_NE(fx, nullptr);
  // Kept to compare identity: the same ring object later proves that nothing was rebuilt.
  auto* first_ring = fx->rings[0];
  fx->phase = 1.25;  // a reconfigure would reset it
  GameplaySkinFX::sync_model(&model, 35, true, "ultra", true);
  EXPECT_EQ(model.get_node_as<PremiumFX>(GameplaySkinFX::EFFECT_NAME), fx);
  EXPECT_EQ(fx->rings[0], first_ring);
  // An exact comparison is right here, since an untouched value must come back bit for bit.
  EXPECT_EQ(fx->phase, 1.25);
  EXPECT_EQ(model.child_count(), 1);
  // Reduced motion rebuilds it still, on the same node.
  GameplaySkinFX::sync_model(&model, 35, true, "ultra", false);
  // A rebuild replaces the contents but not the node, so pointers to the effect survive a change
  // of settings.
  EXPECT_EQ(model.get_node_as<PremiumFX>(GameplaySkinFX::EFFECT_NAME), fx);
  EXPECT_FALSE(fx->animated);
  EXPECT_EQ(fx->phase, 0);
  EXPECT_EQ(model.child_count(), 1);
  // A skin without a theme removes it at once.
  GameplaySkinFX::sync_model(&model, 24, true, "ultra", true);
  // Checked directly after the call without advancing a tree, so a deferred removal would fail.
  EXPECT_EQ(model.child_count(), 0);
  // No model: nothing happens.
  GameplaySkinFX::sync_model(nullptr, 29, true, "ultra", true);
  GameplaySkinFX::sync_view(nullptr, 29, true);
}

TEST(GameplaySkinFX, GradeTable) {
  const std::pair<const char*, int> cases[] = {{"low", 0},   {"medium", 1},   {"high", 2},
                                               {"ultra", 3}, {"ultra_plus", 4}, {"extreme", 5},
                                               {"extreme_plus", 6}, {"auto", 0}, {"", 0}};
  // Grade 0 is both the lowest preset and the fallback for a name that is not listed.
  for (const auto& [preset, grade] : cases) EXPECT_EQ(GameplaySkinFX::grade_for(preset), grade);
}

// --- CosmeticFX ---

CosmeticFX::Particles particles_of(const CosmeticFX& fx, int& n) {
  // Only the first n entries are filled in by this call, so callers must stay below n.
  CosmeticFX::Particles out;
  n = fx.particles(out);
  return out;
}

TEST(CosmeticFX, RowsFollowTheRunnerState) {
  struct Case {
    Json outfit;
    // The trail needs `run` and brings 6 particles; the fan needs `jump` and brings 7. With both
    // slots set and both states on, the total is 13.
    bool run, jump;
    int count;
  } cases[] = {
      {Json::object(), true, true, 0},
      {Json{{"trail", "none"}, {"jump_fx", "none"}}, true, true, 0},
      {Json{{"trail", "stars"}}, true, false, 6},
      {Json{{"trail", "stars"}}, false, false, 0},  // standing: no trail
      {Json{{"trail", "stars"}}, false, true, 0},
      {Json{{"jump_fx", "hearts"}}, false, true, 7},
      {Json{{"jump_fx", "hearts"}}, false, false, 0},  // falling: no fan
      {Json{{"trail", "hearts"}, {"jump_fx", "stars"}}, true, true, 13},
      {Json{{"trail", 5}}, true, false, 0},  // a mistyped slot counts as none
      {Json::array(), true, true, 0},
  };
  for (const Case& c : cases) {
    CosmeticFX fx;
    fx.outfit = c.outfit;
    // Has to come before `particles`, which takes no clock or state of its own and works from what
    // was stored here.
    fx.animate(0.7, c.run, c.jump);
    int n = 0;
    particles_of(fx, n);
    EXPECT_EQ(n, c.count) << c.outfit.dump();
  }
}

TEST(CosmeticFX, TrailPlacesAndMirrors) {
  CosmeticFX fx;
  fx.outfit = Json{{"trail", "sparkles"}};
  for (double facing : {1.0, -1.0}) {
    fx.animate(0.4, true, false, facing);
    int n = 0;
    const auto p = particles_of(fx, n);
    ASSERT_EQ(n, 6);
    for (int i = 0; i < 6; ++i) {
      // The trail lies behind the runner, so the sign is opposite to the facing. For facing 1 it
      // runs from -15 to -55 in steps of 8.
      EXPECT_NEAR(p[size_t(i)].at.x, -facing * (15 + 8 * i), 1e-12);
      // Facing does not change the height. Each particle lags its neighbour by one radian, which
      // makes the trail wave.
      EXPECT_NEAR(p[size_t(i)].at.y, -5 + 4 * std::sin(7 * 0.4 - i), 1e-12);
      // Opacity falls from 0.8 at the runner to 0.25 at the sixth particle, so it never goes
      // negative.
      EXPECT_NEAR(p[size_t(i)].color.a, 0.8 - 0.11 * i, 1e-12);
      EXPECT_EQ(p[size_t(i)].shape, CosmeticFX::Shape::Sparkle);
      EXPECT_DOUBLE_EQ(p[size_t(i)].radius, 3.4);
    }
  }
}

TEST(CosmeticFX, JumpFanIgnoresFacingAndWrapsNegativeClocks) {
  CosmeticFX fx;
  fx.outfit = Json{{"jump_fx", "sparkles"}};
  struct Case {
    double clock;
    double phase;
  } cases[] = {{0.0, 0.0}, {0.7, 0.5}, {2.1, 0.5}, {-0.35, 0.75}};
  // The phase is the clock divided by 1.4, less its whole part. 0.7 gives 0.5, 2.1 gives 1.5 and
  // so 0.5 again, and -0.35 gives -0.25, which must wrap to 0.75.
  for (const Case& c : cases) {
    for (double facing : {1.0, -1.0}) {
      fx.animate(c.clock, false, true, facing);
      int n = 0;
      const auto p = particles_of(fx, n);
      ASSERT_EQ(n, 7);
      for (int i = 0; i < 7; ++i) {
        // Seven directions from π to 2π in steps of 30 degrees. With y pointing down, these form
        // the upper half circle. At phase 0.5 the distance is 12 + 16 = 28.
        const double a = std::numbers::pi + i * std::numbers::pi / 6, d = 12 + 32 * c.phase;
        EXPECT_NEAR(p[size_t(i)].at.x, std::cos(a) * d, 1e-9) << c.clock;
        // The whole fan sinks as it spreads: at phase 0.5 it is 21 lower, so the middle particle
        // is at -28 + 21 = -7.
        EXPECT_NEAR(p[size_t(i)].at.y, std::sin(a) * d + 12 + 18 * c.phase, 1e-9) << c.clock;
        // Opacity runs from 0.85 towards 0 at the end of a cycle, so the jump back to phase 0
        // starts from an invisible fan.
        EXPECT_NEAR(p[size_t(i)].color.a, (1 - c.phase) * 0.85, 1e-9) << c.clock;
      }
    }
  }
}

TEST(CosmeticFX, LooksByItem) {
  struct Case {
    const char* item;
    CosmeticFX::Shape shape;
    double radius;
    engine::Color color;
  } cases[] = {
      {"hearts", CosmeticFX::Shape::Heart, 3.2, {0.98, 0.49, 0.64}},
      {"sparkles", CosmeticFX::Shape::Sparkle, 3.4, {0.65, 1, 0.79}},
      {"stars", CosmeticFX::Shape::Star, 3.4, {1, 0.83, 0.4}},
      {"polaris", CosmeticFX::Shape::Star, 3.4, {1, 0.83, 0.4}},  // unknown: gold stars
  };
  for (const Case& c : cases) {
    // A new object for each item, so no look carries over from the case before.
    CosmeticFX fx;
    fx.outfit = Json{{"trail", c.item}};
    fx.animate(1, true, false);
    int n = 0;
    const auto p = particles_of(fx, n);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(p[0].shape, c.shape) << c.item;
    EXPECT_DOUBLE_EQ(p[0].radius, c.radius) << c.item;
    EXPECT_NEAR(p[0].color.r, c.color.r, 1e-9) << c.item;
    EXPECT_NEAR(p[0].color.g, c.color.g, 1e-9) << c.item;
    EXPECT_NEAR(p[0].color.b, c.color.b, 1e-9) << c.item;
  }
}

TEST(CosmeticFX, RainbowHueMovesWithTimeAndIndex) {
  CosmeticFX fx;
  fx.outfit = Json{{"trail", "rainbow"}};
  for (double t : {0.0, 1.0, 2.5, -0.5}) {
    fx.animate(t, true, false);
    int n = 0;
    const auto p = particles_of(fx, n);
    for (int i = 0; i < 6; ++i) {
      double hue = std::fmod(0.3 * t + 0.16 * i, 1.0);
      // `fmod` keeps the sign of its input. For t = -0.5 and i = 0 the sum is -0.15, and adding 1
      // brings the hue to 0.85.
      if (hue < 0) hue += 1;
      // Saturation and brightness stay fixed, so only the hue tells one particle from the next.
      const engine::Color want = engine::Color::from_hsv(hue, 0.55, 1.0);
      EXPECT_NEAR(p[size_t(i)].color.r, want.r, 1e-9) << t << " " << i;
      EXPECT_NEAR(p[size_t(i)].color.g, want.g, 1e-9) << t << " " << i;
      EXPECT_NEAR(p[size_t(i)].color.b, want.b, 1e-9) << t << " " << i;
      EXPECT_EQ(p[size_t(i)].shape, CosmeticFX::Shape::Sparkle);
      EXPECT_DOUBLE_EQ(p[size_t(i)].radius, 3.1);
    }
  }
}

TEST(CosmeticFX, StarPointsAlternateFromStraightUp) {
  std::array<engine::Vec2, 10> pts;
  // The return value is the number of points written. Ten points make five tips with five notches
  // between them; even indices are tips at the full radius, odd ones lie at 0.38 of it.
  ASSERT_EQ(CosmeticFX::star_points({10, 20}, 4, 10, pts), 10);
  EXPECT_NEAR(pts[0].x, 10, 1e-12);
  EXPECT_NEAR(pts[0].y, 16, 1e-12);  // y down: straight up is −y
  for (int k = 0; k < 10; ++k)
    EXPECT_NEAR((pts[size_t(k)] - engine::Vec2(10, 20)).length(), k % 2 ? 0.38 * 4 : 4, 1e-12);
  // Eight points make a four-tipped star and reuse the same array, leaving its last two entries
  // unused. Points are 45 degrees apart, so index 2 is a quarter turn from the top and points
  // right, at x = 3.
  ASSERT_EQ(CosmeticFX::star_points({0, 0}, 3, 8, pts), 8);
  EXPECT_NEAR(pts[2].x, 3, 1e-12);
}

}  // namespace
}  // namespace tumblo
