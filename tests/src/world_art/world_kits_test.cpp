// The thirty generated kits: every manifest loads, world 1's relative pictures exist, pictures
// tile without seams and each world stays small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "src/world_art/kit_backdrop.hpp"
#include "src/world_art/world_kit.hpp"
#include "tools/world_kits/world_kits.hpp"

namespace tumblo {
namespace {

// Mean difference between pixel columns `xa` and `xb` over the rows either covers.
double column_diff(const engine::Image& img, int xa, int xb) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < img.height; ++y) {
    const engine::Color a = img.get_pixel(xa, y), b = img.get_pixel(xb, y);
    if (a.a < 0.05 && b.a < 0.05) continue;
    sum += (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a)) / 4;
    ++n;
  }
  return n ? sum / n : 0;
}

// The seam where a copy's last column meets the next copy's first.
double seam(const engine::Image& img) { return column_diff(img, img.width - 1, 0); }

// The harshest step between neighbouring columns inside the picture: a seamless join is no
// harsher than the picture's own edges (a street's building fronts, a tree's trunk).
double harshest_step(const engine::Image& img) {
  double most = 0;
  for (int x = 0; x + 1 < img.width; ++x) most = std::max(most, column_diff(img, x, x + 1));
  return most;
}

TEST(WorldKits, EveryWorldLoadsTilesAndStaysSmall) {
  WorldKit::clear_cache();
  for (int world = 1; world <= 30; ++world) {
    ASSERT_TRUE(WorldKit::enabled(world)) << world;
    auto kit = WorldKit::for_world(world);
    ASSERT_TRUE(kit) << world;
    const engine::Json& m = kit->data();
    EXPECT_EQ(m["tops"].size(), 3u);
    EXPECT_GE(m["fx"].size(), 4u);
    EXPECT_GE(m["props"].size(), 4u);
    EXPECT_LE(m["props"].size(), 8u);
    EXPECT_TRUE(m.contains("props_hd"));
    for (const char* rel : {"tiles/top1", "tiles/top2", "tiles/top3", "tiles/bare"}) {
      char path[80];
      std::snprintf(path, sizeof path, "assets/worlds/world%02d/%s.png", world, rel);
      auto img = engine::load_png(engine::asset_path(path));
      ASSERT_TRUE(img) << world << " " << rel;
      EXPECT_LT(seam(*img), 0.02) << world << " " << rel;
    }
    for (const char* key : {"far", "mid", "fg"}) {
      auto img = engine::load_png(engine::asset_path(m["bg"][key].get<std::string>()));
      ASSERT_TRUE(img) << world << " " << key;
      EXPECT_EQ(img->width, 1920);
      EXPECT_EQ(img->height, 720);
      EXPECT_LE(seam(*img), harshest_step(*img) + 0.01) << world << " " << key;
    }
    // One block unit is 128 picture px; the walkable row is the same in every top.
    EXPECT_EQ(kit->tx(m["tops"][0]["tex"].get<std::string>())->width(), 128);
    EXPECT_EQ(kit->tx(m["tops"][2]["tex"].get<std::string>())->width(), 384);
    EXPECT_EQ(m["tops"][0]["surface"].get<int>(), KIT_TOP_SURFACE);
    // Under 5 MB a world.
    uintmax_t bytes = 0;
    const auto dir = std::filesystem::path(engine::asset_path(WorldKit::path_for(world))).parent_path();
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.is_regular_file()) bytes += e.file_size();
    EXPECT_LT(bytes, 5u * 1024 * 1024) << world;
  }
}

TEST(WorldKits, World1PicturesForItsRecipesAndBackdrop) {
  WorldKit::clear_cache();
  auto kit = WorldKit::for_world(1);
  ASSERT_TRUE(kit);
  for (const char* rel : {"props/column", "props/column_broken", "props/arch", "props/crystals",
                          "props/foliage", "props/foliage_alt", "props/lantern",
                          "interactives/checkpoint_active", "tiles/crumble_debris"})
    EXPECT_TRUE(kit->t(rel)) << rel;
  // Recipe pictures keep the proportions of the sizes table.
  const auto arch = kit->t("props/arch");
  EXPECT_NEAR(static_cast<double>(arch->width()) / arch->height(), 168.0 / 159.0, 0.02);
  const auto mid = engine::load_png(engine::asset_path(kit->data()["bg"]["mid"].get<std::string>()));
  ASSERT_TRUE(mid);
  // The two waterfalls of the mid picture inside their boxes: water blue at their middles.
  for (const auto& f : KitBackdrop::MID_FALLS) {
    const engine::Color c = mid->get_pixel(static_cast<int>((f[0] + f[1]) / 2) - 8, static_cast<int>((f[2] + f[3]) / 2));
    EXPECT_GT(c.b, c.r + 0.2);
    EXPECT_GT(c.a, 0.9);
  }
  // The foreground band holds nothing above row 420.
  const auto fg = engine::load_png(engine::asset_path(kit->data()["bg"]["fg"].get<std::string>()));
  ASSERT_TRUE(fg);
  for (int y = 0; y < 420; y += 7)
    for (int x = 0; x < 1920; x += 13) ASSERT_EQ(fg->get_rgba8(x, y)[3], 0) << x << " " << y;
  // The moon stands at MOON_UV of the sky picture.
  const auto sky = engine::load_png(engine::asset_path(kit->data()["bg"]["sky"].get<std::string>()));
  ASSERT_TRUE(sky);
  const engine::Color moon = sky->get_pixel(static_cast<int>(KitBackdrop::MOON_UV.x * sky->width),
                                            static_cast<int>(KitBackdrop::MOON_UV.y * sky->height) + 40);
  EXPECT_GT(moon.r, 0.85);
}

}  // namespace
}  // namespace tumblo
