// The online arena backgrounds: one picture per indexed map in the build's assets, of the right
// size, calm, different per map, the same on every run; a contact sheet for a person to look at.
#include "tools/arena_backgrounds/arena_backgrounds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "src/arena/sim/arena_def.hpp"

namespace tumblo {
namespace {

// The weights add up to 1, so channels between 0 and 1 give a result in the same range. Green
// counts most: pure green gives 0.7152, pure blue 0.0722.
double luminance(const engine::Color& c) {
  return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

TEST(ArenaBackgrounds, EveryIndexedMapHasACalmPictureOfItsOwn) {
  const auto index = sim::ArenaCatalog::packaged().index();
  ASSERT_GE(index.size(), 8u);
  const int cols = 2, tw = 540, th = 242;
  // The row count rounds up: nine maps give (9 + 1) / 2 = 5 rows, 1210 pixels high, with the last
  // tile left blank.
  engine::Image sheet(cols * tw, static_cast<int>((index.size() + 1) / 2) * th);
  std::set<std::string> looks;
  for (size_t n = 0; n < index.size(); ++n) {
    const std::string& id = index[n].id;
    const std::string path = engine::asset_path("assets/arena/v129/" + id + ".jpg");
    auto img = engine::load_picture(path);
    ASSERT_TRUE(img.has_value()) << path;
    EXPECT_EQ(img->width, ARENA_BG_WIDTH) << id;
    EXPECT_EQ(img->height, ARENA_BG_HEIGHT) << id;
    // Calm: luminance stays in a middle band with a modest spread.
    double sum = 0, sq = 0;
    int count = 0;
    for (int y = 0; y < img->height; y += 7)
      for (int x = 0; x < img->width; x += 7) {
        const double l = luminance(img->get_pixel(x, y));
        sum += l;
        sq += l * l;
        ++count;
      }
    // The spread is the root of the mean square minus the squared mean. Samples half at 0.4 and
    // half at 0.6 give 0.26 - 0.25 = 0.01, so sd is 0.1.
    const double mean = sum / count, sd = std::sqrt(sq / count - mean * mean);
    EXPECT_GT(mean, 0.35) << id;
    EXPECT_LT(mean, 0.9) << id;
    EXPECT_LT(sd, 0.2) << id;
    // The key joins one pixel's colour with the mean in thousandths, so two maps clash when both
    // agree. The set drops the duplicate, which makes the size check after the loop fail.
    looks.insert(engine::encode_png(engine::Image(1, 1, img->get_pixel(1350, 300))) +
                 std::to_string(std::lround(mean * 1000)));
    // Each tile takes every fifth pixel, so the furthest one read is (2695, 1205).
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x)
        sheet.set_pixel(static_cast<int>(n % cols) * tw + x, static_cast<int>(n / cols) * th + y,
                        img->get_pixel(x * 5, y * 5));
  }
  EXPECT_EQ(looks.size(), index.size()) << "every map looks different";
  const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "online";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(engine::save_png((dir / "arena_backgrounds.png").string(), sheet));
}

TEST(ArenaBackgrounds, TheSamePictureEveryTimeAndAFallbackByMode) {
  const engine::Image a = make_arena_background("block_panic", "survival", 270, 121);
  const engine::Image b = make_arena_background("block_panic", "survival", 270, 121);
  EXPECT_EQ(a.pixels, b.pixels);
  const engine::Image other = make_arena_background("unknown_map", "crown_hold", 270, 121);
  EXPECT_NE(other.pixels, a.pixels);
  EXPECT_EQ(other.width, 270);
  // A zero size still yields a picture one pixel wide, even with a map and mode that mean nothing.
  EXPECT_EQ(make_arena_background("x", "y", 0, 0).width, 1);
}

}  // namespace
}  // namespace tumblo
