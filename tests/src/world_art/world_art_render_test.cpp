// Off-screen renders of the procedural and kit backdrops of all thirty worlds, with contact
// sheets under test-output/world_art/, and checks on their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/canvas/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/world_art/kit_backdrop.hpp"
#include "src/world_art/world_backdrop.hpp"
#include "src/world_art/world_kit.hpp"
#include "src/world_art/world_style.hpp"
#include "kit_fixture.hpp"

namespace tumblo {
namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;

const std::filesystem::path OUT = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "world_art";

// A scene tree on a fake clock with one viewport and an off-screen device. Without a GL context
// the device stays null, so each test checks it before calling frames, which dereferences it.
struct Shot {
  engine::SceneTree tree;
  engine::GuiViewport* vp;
  std::unique_ptr<engine::GlRenderDevice> device;
  Image last;

  explicit Shot(int w = 1280, int h = 720) {
    tree.use_fake_clock();
    vp = tree.root()->make_child<engine::GuiViewport>("Gui");
    vp->set_size(Vec2(w, h));
    // Magenta serves as a marker: a pixel still close to it was not painted by anything, and the
    // coverage checks below rely on that.
    vp->clear_color = Color(1, 0, 1, 1);
    device = engine::GlRenderDevice::create_offscreen(w, h);
  }
  // Steps `frames` frames, rendering each, and keeps the last picture.
  void frames(int n) {
    // The tree advances before each render, so the picture shows the state after the step. Only
    // the last frame is read back.
    for (int i = 0; i < n; ++i) {
      tree.advance(1.0 / 60);
      vp->render(*device);
    }
    last = vp->read_back(*device);
  }
  Color at(int x, int y) const { return last.get_pixel(x, y); }
  void save(const std::string& name) const {
    std::filesystem::create_directories(OUT);
    engine::save_png((OUT / (name + ".png")).string(), last);
  }
};

// The largest difference of the three colour channels, with alpha left out: (1, 0, 1) against
// (0.5, 0.2, 1) gives 0.5.
double dist(const Color& a, const Color& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// A contact sheet: pictures scaled down by `k` into `cols` columns.
struct Sheet {
  int cols, tw, th;
  Image img;
  // The row count is rounded up, so 31 pictures in 6 columns get (31 + 5) / 6 = 6 rows.
  Sheet(int count, int cols_, int tw_, int th_)
      : cols(cols_), tw(tw_), th(th_), img(cols_ * tw_, ((count + cols_ - 1) / cols_) * th_, Color(0, 0, 0, 1)) {}
  void put(int i, const Image& src) {
    // Cells fill from left to right, then down: with 6 columns, picture 7 goes to column 1 of row
    // 1. i must stay below the count given to the constructor, or the cell lies outside the image.
    const int ox = (i % cols) * tw, oy = (i / cols) * th;
    // The last two rows and columns of a cell stay black as a gap. Source pixels are picked
    // without blending; a 1280 px picture in a 320 px cell gives every fourth one. Multiplying
    // before dividing keeps the integer result exact enough for other sizes.
    for (int y = 0; y < th - 2; ++y)
      for (int x = 0; x < tw - 2; ++x)
        img.set_rgba8(ox + x, oy + y, src.get_rgba8(x * src.width / tw, y * src.height / th));
  }
  void save(const std::string& name) const {
    std::filesystem::create_directories(OUT);
    engine::save_png((OUT / (name + ".png")).string(), img);
  }
};

TEST(WorldArtRender, ProceduralBackdropOfEveryWorld) {
  Shot shot;
  if (!shot.device) GTEST_SKIP() << "no off-screen GL";
  // 30 worlds at two camera positions make the 60 cells.
  Sheet sheet(60, 6, 320, 180);
  int idx = 0;
  for (int world = 1; world <= 30; ++world)
    for (double cam : {0.0, 1100.0}) {
      auto made = std::make_unique<WorldBackdrop>();
      made->setup(world);
      // Live painting makes the first frames complete, with no wait for baked layers, and
      // switching the effects off keeps particles out of the sampled pixels.
      made->bake = false;
      made->quality = 2;
      made->set_fx_enabled(false);
      auto* b = shot.vp->add_child(std::move(made));
      shot.frames(1);
      b->set_camera(Vec2(cam, 0));
      shot.frames(1);
      char name[64];
      std::snprintf(name, sizeof name, "backdrop_w%02d_cam%d", world, static_cast<int>(cam));
      shot.save(name);
      sheet.put(idx++, shot.last);
      const WorldStyleRow& row = WorldStyle::get_style(world);
      // The sky's top colour at the top somewhere between clouds and stars (world 10's cave
      // ceiling hangs over its whole top edge).
      double best = 1;
      // The best match along the row is enough, since clouds or stars may cover some of the
      // columns.
      for (int x = 20; x < 1280; x += 50) best = std::min(best, dist(shot.at(x, 1), Color::hex(row.sky[0])));
      if (world != 10) {
        EXPECT_LT(best, 0.08) << name;
      }
      // The water band only in water worlds.
      if (!row.water.empty()) {
        // water_colors fills both colours from the row's water name. The sample lies 8 px above
        // the bottom edge.
        Color water, hi;
        BackdropPainter::water_colors(row.water, water, hi);
        EXPECT_LT(dist(shot.at(1000, 712), water), 0.12) << name;
      }
      // Nothing of the clear colour shows anywhere.
      for (int x = 0; x < 1280; x += 160) EXPECT_GT(dist(shot.at(x, 360), Color(1, 0, 1, 1)), 0.05) << name;
      // Freed at once, so the next backdrop is rendered without this one in the viewport.
      b->free_now();
    }
  sheet.save("backdrop_contact_sheet");
}

TEST(WorldArtRender, WideViewsAreCoveredAndBakedEqualsLive) {
  // A 3200 × 720 view is wider than two segments: every column is painted.
  {
    // The inner scope destroys the wide viewport and its device before the two compared below are
    // made.
    Shot wide(3200, 720);
    if (!wide.device) GTEST_SKIP() << "no off-screen GL";
    auto made = std::make_unique<WorldBackdrop>();
    made->setup(5).bake = false;
    auto* b = wide.vp->add_child(std::move(made));
    wide.frames(1);
    b->set_camera(Vec2(1700, 0));
    wide.frames(1);
    // A view that starts inside a segment can need three copies: with 1000 of 1920 units left in
    // the first, the second brings the total to 2920, still short of 3200.
    EXPECT_GE(b->layers()[1]->copies, 3);
    for (int x = 0; x < 3200; x += 50) EXPECT_GT(dist(wide.at(x, 600), Color(1, 0, 1, 1)), 0.05) << x;
    wide.save("backdrop_wide_w05");
  }
  Shot live, baked;
  auto ma = std::make_unique<WorldBackdrop>();
  ma->setup(2).bake = false;
  ma->set_fx_enabled(false);
  auto* a = live.vp->add_child(std::move(ma));
  auto mb = std::make_unique<WorldBackdrop>();
  // bake keeps its default here, which is the only difference in setup from the live backdrop.
  mb->setup(2);
  mb->set_fx_enabled(false);
  auto* b = baked.vp->add_child(std::move(mb));
  live.frames(1);
  baked.frames(1);
  a->set_camera(Vec2(777, 0));
  b->set_camera(Vec2(777, 0));
  // Layers are baked over several frames, so the loop renders until all six are ready. The limit
  // of 60 frames turns a stalled bake into a failed check, not a hang.
  for (int i = 0; i < 60 && b->baked_layers() < 6; ++i) baked.frames(1);
  EXPECT_EQ(b->baked_layers(), 6);
  EXPECT_EQ(a->baked_layers(), 0);
  // Both render once more, so the pictures compared show the same camera, one with six baked
  // layers and one with none.
  live.frames(1);
  baked.frames(1);
  baked.save("backdrop_baked_w02");
  live.save("backdrop_live_w02");
  int off = 0, total = 0;
  // Every third pixel in each direction gives 427 * 240 = 102480 samples. Fewer than 1% may differ
  // by more than 0.06, so up to 1024 pixels, such as resampled edges, are tolerated.
  for (int y = 0; y < 720; y += 3)
    for (int x = 0; x < 1280; x += 3) {
      ++total;
      if (dist(live.at(x, y), baked.at(x, y)) > 0.06) ++off;
    }
  EXPECT_LT(static_cast<double>(off) / total, 0.01);
}

TEST(WorldArtRender, PreviewBakeCachesItsPictures) {
  Shot shot(640, 360);
  if (!shot.device) GTEST_SKIP() << "no off-screen GL";
  // The preview cache is shared by the whole process, so it is emptied first for the exact key
  // lists below.
  WorldBackdrop::clear_cache();
  auto* host = shot.vp->make_child<engine::Control>("Host");
  std::shared_ptr<engine::Texture> got;
  bool done = false;
  // The coroutine is a static function with plain pointer parameters, which are copied into its
  // frame. A lambda's captures would live in the lambda object and could be gone when the task
  // resumes. The locals behind the pointers must stay alive until the task has finished.
  struct Run {
    static engine::Task go(engine::Control* h, std::shared_ptr<engine::Texture>* out, bool* fin) {
      *out = co_await WorldBackdrop::bake_preview(*h, 19, Vec2(320, 180), 600.7);
      *fin = true;
    }
  };
  host->start(Run::go(host, &got, &done));
  // The task moves on as frames are run, so the loop drives it until it sets done, for at most 20
  // frames.
  for (int i = 0; i < 20 && !done; ++i) shot.frames(1);
  ASSERT_TRUE(done);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width(), 320);
  // The key holds world, width, height and camera x, with 600.7 cut to 600, so cameras within the
  // same whole unit share a picture.
  EXPECT_EQ(WorldBackdrop::preview_keys(), std::vector<std::string>{"19_320_180_600"});
  shot.last = got->image();
  shot.save("preview_w19");
  // Six entries at most, least recently used first; a hit refreshes a key.
  for (int w = 1; w <= 6; ++w) WorldBackdrop::preview_store(WorldBackdrop::preview_key(w, {1, 1}, 0), got);
  EXPECT_EQ(WorldBackdrop::preview_keys().front(), "1_1_1_0");
  // This hit moves world 1 to the back, making world 2 the oldest. Storing world 7 then drops
  // world 2 and leaves the order 3, 4, 5, 6, 1, 7.
  EXPECT_TRUE(WorldBackdrop::preview_lookup("1_1_1_0"));
  WorldBackdrop::preview_store("7_1_1_0", got);
  const auto keys = WorldBackdrop::preview_keys();
  EXPECT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys.front(), "3_1_1_0");
  EXPECT_EQ(keys.back(), "7_1_1_0");
  EXPECT_FALSE(WorldBackdrop::preview_lookup("2_1_1_0"));
  WorldBackdrop::clear_cache();
  EXPECT_TRUE(WorldBackdrop::preview_keys().empty());
}

TEST(WorldArtRender, RefusedKitsFallBackToTheProceduralPreview) {
  Shot shot(640, 360);
  if (!shot.device) GTEST_SKIP() << "no off-screen GL";
  test::KitFixture fx;
  engine::Json broken = fx.manifest;
  broken.erase("finish");
  fx.write_manifest(broken);
  // Both conditions are needed to reach the fallback: the kit is switched on for world 3, but
  // loading it gives null.
  ASSERT_TRUE(WorldKit::enabled(3));
  ASSERT_EQ(WorldKit::for_world(3), nullptr);
  WorldBackdrop::clear_cache();
  auto* host = shot.vp->make_child<engine::Control>("Host");
  std::shared_ptr<engine::Texture> got;
  bool done = false;
  struct Run {
    static engine::Task go(engine::Control* h, std::shared_ptr<engine::Texture>* out, bool* fin) {
      *out = co_await WorldBackdrop::bake_preview(*h, 3, Vec2(320, 180), 0);
      *fin = true;
    }
  };
  host->start(Run::go(host, &got, &done));
  for (int i = 0; i < 20 && !done; ++i) shot.frames(1);
  ASSERT_TRUE(done && got);
  // The procedural sky of world 3 at the top, not the fixture's flat kit pictures.
  double best = 1;
  // The fixture's pictures have one flat colour, so finding the style's sky colour somewhere on
  // the top row shows which painter made the preview.
  for (int x = 5; x < 320; x += 20)
    best = std::min(best, dist(got->image().get_pixel(x, 0), Color::hex(WorldStyle::get_style(3).sky[0])));
  EXPECT_LT(best, 0.1);
  // The preview was made under the fixture's asset root, so it must not stay behind for a later
  // request with the same key.
  WorldBackdrop::clear_cache();
}

// A level frame drawn from the kit: platforms, coins, a checkpoint and the finish over the kit
// backdrop, camera at the level's middle.
class KitLevel : public engine::Node2D {
 public:
  // Must be set before the first frame, because draw uses it without a check.
  std::shared_ptr<const WorldKit> kit;
  void draw() override {
    engine::DrawList& dl = canvas();
    for (int i = 0; i < 5; ++i) {
      // Platforms stand 250 px apart and alternate between y 520 and 480, with each coin 40 px
      // higher. Platform 1 is at (380, 480) and platform 4 at (1130, 520), the places where the
      // checkpoint and the finish are drawn.
      dl.set_transform(Vec2(130 + 250 * i, 520 - 40 * (i % 2)), 0, Vec2(1, 1));
      KitTile t;
      t.span = 180 + 20 * i;
      t.order = i;
      kit->draw_platform(dl, t);
      dl.set_transform(Vec2(130 + 250 * i, 480 - 40 * (i % 2)), 0, Vec2(1, 1));
      kit->draw_coin(dl, 0.3, i);
    }
    // The transform is reset because the checkpoint and the finish take positions in the level,
    // not relative to a platform.
    dl.set_transform(Vec2(0, 0), 0, Vec2(1, 1));
    kit->draw_checkpoint(dl, Vec2(380, 480), true, 0.4, true);
    kit->draw_finish(dl, Vec2(1130, 520), true, 0.4, true);
  }
};

TEST(WorldArtRender, KitBackdropsAndKitFramesOfEveryWorld) {
  Shot shot;
  if (!shot.device) GTEST_SKIP() << "no off-screen GL";
  // World 1 is shown at stages 1 and 7, so the backdrop sheet needs 31 cells; the frame sheet has
  // one per world.
  Sheet sheet(31, 6, 320, 180), frames(30, 6, 320, 180);
  int idx = 0;
  for (int world = 1; world <= 30; ++world) {
    // An earlier test may have cached a result for world 3 from the fixture's folder, so the kits
    // are loaded anew.
    WorldKit::clear_cache();
    auto kit = WorldKit::for_world(world);
    ASSERT_TRUE(kit) << "world " << world << " has no kit";
    for (int stage : world == 1 ? std::vector<int>{1, 7} : std::vector<int>{1}) {
      auto made = std::make_unique<KitBackdrop>();
      made->setup(kit, stage);
      made->set_camera(Vec2(600, 0));
      auto* b = shot.vp->add_child(std::move(made));
      shot.frames(2);
      char name[64];
      std::snprintf(name, sizeof name, "kit_backdrop_w%02d_s%d", world, stage);
      shot.save(name);
      sheet.put(idx++, shot.last);
      EXPECT_GT(dist(shot.at(640, 5), Color(1, 0, 1, 1)), 0.05) << name;
      EXPECT_GT(dist(shot.at(640, 700), Color(1, 0, 1, 1)), 0.05) << name;
      // A layer that ends too early would leave the marker colour at the sides, so both edges are
      // probed at eight heights.
      for (int y = 0; y < 720; y += 90) {
        EXPECT_GT(dist(shot.at(1, y), Color(1, 0, 1, 1)), 0.05) << name << " left edge " << y;
        EXPECT_GT(dist(shot.at(1278, y), Color(1, 0, 1, 1)), 0.05) << name << " right edge " << y;
      }
      b->free_now();
    }
    // The pieces alone over the clear colour: the first platform's drawn top is its collision
    // line (y 520) within 2 px.
    {
      auto* alone = shot.vp->make_child<KitLevel>();
      alone->kit = kit;
      shot.frames(1);
      int top = -1;
      // Column 160 is 30 px to the right of the first coin's centre, so the scan meets the
      // platform, not the coin. If nothing is found, top stays at -1 and the check fails.
      for (int y = 480; y < 560 && top < 0; ++y)
        if (dist(shot.at(160, y), Color(1, 0, 1, 1)) > 0.1) top = y;
      EXPECT_NEAR(top, 520, 2) << "world " << world;
      alone->free_now();
    }
    // The kit-drawn frame: backdrop, level pieces, the foreground strip.
    auto mback = std::make_unique<KitBackdrop>();
    mback->setup(kit, 5);
    mback->set_camera(Vec2(300, 0));
    auto* back = shot.vp->add_child(std::move(mback));
    auto* level = shot.vp->make_child<KitLevel>();
    level->kit = kit;
    auto mfront = std::make_unique<KitBackdrop>();
    // The third argument selects the foreground strip. It is added last, after the level, so that
    // it is drawn over the pieces.
    mfront->setup(kit, 5, true);
    mfront->set_camera(Vec2(300, 0));
    auto* front = shot.vp->add_child(std::move(mfront));
    shot.frames(2);
    char name[64];
    std::snprintf(name, sizeof name, "kit_frame_w%02d", world);
    shot.save(name);
    frames.put(world - 1, shot.last);
    // The coin stands out: some of its pixels (gold face, dark outline) differ strongly from
    // the mean of the ring of backdrop and platform around it.
    const Vec2 c(130, 480 + 4 * std::sin(0.9));
    Color around(0, 0, 0, 0);
    int n = 0;
    // 24 samples, 15 degrees apart on a circle of 24 px, give the mean colour around the coin.
    for (int k = 0; k < 24; ++k) {
      const double a = k * 2 * 3.14159265 / 24;
      const Color p = shot.at(static_cast<int>(c.x + 24 * std::cos(a)), static_cast<int>(c.y + 24 * std::sin(a)));
      around = Color(around.r + p.r, around.g + p.g, around.b + p.b, 1);
      ++n;
    }
    around = Color(around.r / n, around.g / n, around.b / n, 1);
    double stand = 0;
    // The strongest difference within 10 px of the centre counts, so one clearly gold or dark spot
    // is enough.
    for (int y = -10; y <= 10; ++y)
      for (int x = -10; x <= 10; ++x)
        stand = std::max(stand, dist(shot.at(static_cast<int>(c.x) + x, static_cast<int>(c.y) + y), around));
    EXPECT_GT(stand, 0.35) << name;
    // All three are freed before the next world, or its backdrop would share the viewport with
    // this frame.
    front->free_now();
    level->free_now();
    back->free_now();
  }
  sheet.save("kit_backdrop_contact_sheet");
  frames.save("kit_frame_contact_sheet");
}

}  // namespace
}  // namespace tumblo
