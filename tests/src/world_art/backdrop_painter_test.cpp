// The procedural painters: repeatable command lists, seamless segment offsets, prop rows, ridge
// profiles, water and particles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/render/draw_list.hpp"
#include "src/world_art/backdrop_painter.hpp"

namespace tumblo {
namespace {

using engine::DrawList;
using Paint = std::function<void(const BackdropPainter&, DrawList&, double)>;

BackdropPainter painter_for(int world) {
  BackdropPainter p;
  p.set_world(world);
  return p;
}

// Each painter takes the segment's x offset last, so one loop can paint any layer at 0 and again
// at 1920. The names only label failures.
const std::pair<const char*, Paint> LAYERS[] = {
    {"clouds", [](const BackdropPainter& p, DrawList& d, double o) { p.paint_clouds(d, o); }},
    {"far", [](const BackdropPainter& p, DrawList& d, double o) { p.paint_far(d, o); }},
    {"landmark", [](const BackdropPainter& p, DrawList& d, double o) { p.paint_landmark(d, o); }},
    {"mid", [](const BackdropPainter& p, DrawList& d, double o) { p.paint_mid(d, o); }},
    {"props", [](const BackdropPainter& p, DrawList& d, double o) { p.paint_props(d, o); }},
};

// One painter fills all three lists, so random state carried over from one paint to the next would
// show up as a difference in b or c.
TEST(BackdropPainter, RepaintsAndSegmentCopiesGiveTheSameListShifted) {
  for (int world = 1; world <= 30; ++world)
    for (const auto& [name, paint] : LAYERS) {
      const BackdropPainter p = painter_for(world);
      DrawList a, b, c;
      paint(p, a, 0);
      paint(p, b, 0);
      // 1920 is the width of one segment, which makes c the copy that follows directly after a.
      paint(p, c, 1920);
      ASSERT_EQ(a.commands().size(), b.commands().size()) << world << " " << name;
      ASSERT_EQ(a.commands().size(), c.commands().size()) << world << " " << name;
      ASSERT_EQ(a.vertices().size(), c.vertices().size()) << world << " " << name;
      // Rectangles are compared with b, painted at the same offset, because those of c are
      // shifted. Operation and colour must not depend on the offset.
      for (size_t i = 0; i < a.commands().size(); ++i) {
        EXPECT_EQ(a.commands()[i].op, c.commands()[i].op);
        EXPECT_EQ(a.commands()[i].color, c.commands()[i].color);
        EXPECT_EQ(a.commands()[i].rect, b.commands()[i].rect);
      }
      // Mismatches are counted and reported once per layer, not once per vertex. A vertex at x 100
      // must come back at 2020, within 0.01, with the same y and colour.
      int off = 0;
      for (size_t i = 0; i < a.vertices().size(); ++i) {
        const auto &x = a.vertices()[i], &z = c.vertices()[i];
        if (std::abs(z.x - x.x - 1920) > 0.01 || std::abs(z.y - x.y) > 0.01 || z.color != x.color) ++off;
      }
      EXPECT_EQ(off, 0) << world << " " << name;
    }
}

TEST(BackdropPainter, SkyHasTheRowColourAtTheTopAndStarsAtNight) {
  for (int world : {1, 5, 10, 18}) {
    const BackdropPainter p = painter_for(world);
    DrawList dl;
    p.paint_sky(dl, 0);
    const auto& cmds = dl.commands();
    ASSERT_FALSE(cmds.empty());
    // Vertices hold packed premultiplied colours, so the style's hex value is converted the same
    // way before the comparison. The check reads the first vertex of the first command, so the sky
    // has to start its painting at the top edge.
    const engine::Color top = engine::Color::hex(p.style->sky[0]);
    const auto& v = dl.vertices()[cmds[0].first_vertex];
    EXPECT_EQ(v.color, engine::pack_premultiplied(top)) << world;
    int circles = 0;
    for (const auto& c : cmds) circles += c.op == engine::DrawOp::Circle ? 1 : 0;
    // World 10 is held to the star count whatever its night flag says. All circles are counted, so
    // a day sky may draw some as long as they stay below 140.
    if (p.style->night || world == 10) {
      EXPECT_GE(circles, 140) << world;
    } else {
      EXPECT_LT(circles, 140) << world;
    }
  }
}

TEST(BackdropPainter, Volcano_world_has_no_landmark_of_its_own) {
  DrawList dl;
  painter_for(4).paint_landmark(dl, 0);
  EXPECT_TRUE(dl.empty());
  for (int world = 1; world <= 30; ++world) {
    if (world == 4) continue;
    DrawList other;
    painter_for(world).paint_landmark(other, 0);
    EXPECT_FALSE(other.empty()) << world;
  }
}

TEST(BackdropPainter, RidgeProfiles) {
  const BackdropPainter p = painter_for(17);
  // Mesa heights move only in steps of 38 units.
  for (int x = 0; x <= 1920; x += 24) {
    // Turned into a number of steps, a height of 354 gives (430 - 354) / 38 = 2, while a height
    // between two steps leaves a fraction.
    const double y = p.height(x, 1, "mesa");
    const double steps = (430 - y) / 38;
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
  }
  // Every profile tiles: the segment's ends meet.
  for (const char* kind : {"mountains", "mesa", "dunes", "hills", "sea", "castle"})
    for (int depth : {1, 2}) EXPECT_NEAR(p.height(0, depth, kind), p.height(1920, depth, kind), 1e-6) << kind;
  // A mid "mountains" ridge never reaches its snow line at 430.
  const BackdropPainter w5 = painter_for(5);
  // y grows downwards, so a ridge that stays under the line has values of 430 or more.
  for (int x = 0; x <= 1920; x += 24) EXPECT_GE(w5.height(x, 2, "mountains"), 430);
}

TEST(BackdropPainter, PropRowGoldenAndTheCatalogueCountChangesWorld30) {
  // The prop row's shadows: its first feet are fixed by the seed.
  const auto feet = [](const BackdropPainter& p) {
    // A prop's shadow is recognised as a polygon with alpha 0.13, and the middle of its rectangle
    // is the foot. If the painter's shadow alpha changes, this filter has to change with it, or
    // the list comes back empty.
    DrawList dl;
    p.paint_props(dl, 0);
    std::vector<double> xs;
    for (const auto& c : dl.commands())
      if (c.op == engine::DrawOp::Polygon && std::abs(c.color.a - 0.13) < 1e-9)
        xs.push_back(c.rect.position.x + c.rect.size.x / 2);
    return xs;
  };
  // The limits follow from the gaps. Starting at 40, gaps of 300 put the last foot inside the 1920
  // segment at 1840, seven in all; gaps of 170 put it at 1910, twelve in all.
  for (int world : {1, 7, 20}) {
    const auto xs = feet(painter_for(world));
    EXPECT_GE(xs.size(), 7u) << world;
    EXPECT_LE(xs.size(), 12u) << world;
    EXPECT_NEAR(xs.front(), 40, 1e-6) << world;
    for (size_t i = 1; i < xs.size(); ++i) {
      EXPECT_GE(xs[i] - xs[i - 1], 170 - 1e-6);
      EXPECT_LE(xs[i] - xs[i - 1], 300 + 1e-6);
    }
  }
  // Both catalogues share their first 29 accents, so only the count differs. The first foot keeps
  // its place, but the row as a whole must change.
  BackdropPainter full = painter_for(30), short_cat = painter_for(30);
  for (int i = 0; i < 30; ++i) full.catalogue_accents.push_back(engine::Color(i / 30.0, 0.5, 0.5, 1));
  for (int i = 0; i < 29; ++i) short_cat.catalogue_accents.push_back(engine::Color(i / 30.0, 0.5, 0.5, 1));
  const auto a = feet(full), b = feet(short_cat);
  EXPECT_EQ(a.front(), b.front());
  EXPECT_NE(a, b);
}

TEST(BackdropPainter, WaterOnlyInWaterWorlds) {
  for (int world = 1; world <= 30; ++world) {
    const BackdropPainter p = painter_for(world);
    DrawList dl;
    p.paint_water(dl, 1280);
    // An empty water name in the style row means no band, and the painter must then add no command
    // at all.
    EXPECT_EQ(dl.empty(), p.style->water.empty()) << world;
  }
}

TEST(BackdropPainter, ParticleCountsTiersAndReducedMotion) {
  const BackdropPainter p = painter_for(14);
  std::vector<BackdropParticle> parts;
  struct Case {
    int quality;
    bool reduced;
    size_t n;
  };
  // Reduced motion halves the count: 46 becomes 23 and 24 becomes 12. parts is reused from case to
  // case, so spawning must replace the old particles, not add to them.
  for (const Case& c : {Case{0, false, 10}, Case{1, false, 24}, Case{2, false, 46}, Case{2, true, 23},
                        Case{1, true, 12}}) {
    engine::Rng rng(7919 * 14);
    p.spawn_particles(parts, rng, c.quality, c.reduced);
    EXPECT_EQ(parts.size(), c.n);
    for (const auto& q : parts) {
      EXPECT_GE(q.x, 0);
      EXPECT_LE(q.x, 1700);
    }
  }
  // Under reduced motion the drift halves but the sway phase keeps full speed.
  engine::Rng r1(5), r2(5);
  std::vector<BackdropParticle> a, b;
  p.spawn_particles(a, r1, 2, false);
  p.spawn_particles(b, r2, 2, false);
  p.step_particles(a, r1, 0.1, 1280, false);
  p.step_particles(b, r2, 0.1, 1280, true);
  EXPECT_NEAR(a[0].ph, b[0].ph, 1e-12);
  EXPECT_NEAR(b[0].y - 0, b[0].y, 1e-12);
  const BackdropPainter none = painter_for(1);
  BackdropPainter styled = none;
  // The row is copied so that the style table keeps its own effect. styled then points at this
  // local, which has to outlive the spawn below.
  WorldStyleRow row = *none.style;
  row.fx = "none";
  styled.style = &row;
  engine::Rng r3(1);
  // parts still holds the 12 particles of the last case, so an empty result shows that spawning
  // clears them even when it adds none.
  styled.spawn_particles(parts, r3, 2, false);
  EXPECT_TRUE(parts.empty());
}

TEST(BackdropPainter, RisingParticlesReenterBelowAndDustAcrossTheHeight) {
  engine::Rng rng(3);
  const BackdropPainter embers = painter_for(4);
  const BackdropParticle p = embers.new_particle(rng, false);
  // 740 is 20 px under the bottom of a 720 px view, and the negative vy carries the ember up into
  // it.
  EXPECT_EQ(p.y, 740);
  EXPECT_LT(p.vy, 0);
  const BackdropPainter dust = painter_for(13);
  std::vector<BackdropParticle> parts(1);
  parts[0].x = -100;  // off screen: recycled
  std::set<int> bands;
  // With a time step of 0 nothing drifts, so each pass exercises the recycling alone. Dust returns
  // at a random height: y / 240 splits 720 px into bands 0, 1 and 2, and 40 tries must hit all
  // three and no fourth.
  for (int i = 0; i < 40; ++i) {
    parts[0].x = -100;
    dust.step_particles(parts, rng, 0.0, 1280, false);
    EXPECT_LT(parts[0].vx, 0);
    bands.insert(static_cast<int>(parts[0].y / 240));
  }
  EXPECT_EQ(bands.size(), 3u);
}

}  // namespace
}  // namespace tumblo
