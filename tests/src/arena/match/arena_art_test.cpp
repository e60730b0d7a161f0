// Every picture the packaged maps and the obstacle kinds ask for is generated and loads.
#include <gtest/gtest.h>

#include <set>

#include "engine/io/paths.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_pictures.hpp"

namespace tumblo::arena {
namespace {

// Walks the whole table and gathers from each row whose kind matches, skipping the empty slots of
// its picture list. An unknown kind gives an empty list and no error, so a kind missing from the
// table only shows up where a test checks for emptiness.
std::vector<std::string_view> pictures_of(std::string_view kind) {
  std::vector<std::string_view> out;
  for (const auto& k : KIND_PICTURES)
    if (k.kind == kind)
      for (std::string_view p : k.pictures)
        if (!p.empty()) out.push_back(p);
  return out;
}

// Rule keys to the kinds whose pictures they show.
const std::pair<std::string_view, std::string_view> RULE_KINDS[] = {
    {"walls", "push_wall"}, {"lava", "lava"}, {"geysers", "magma_geyser"},
    {"crumble", "falling_tile"}, {"decay", "falling_tile"}};

TEST(ArenaArt, EveryObstacleKindNamesItsPictures) {
  for (std::string_view type : OBSTACLE_TYPES) EXPECT_FALSE(pictures_of(type).empty()) << type;
  EXPECT_EQ(pictures_of("fx").size(), 6u);
  EXPECT_EQ(pictures_of("ui").size(), 6u);
}

TEST(ArenaArt, EveryPictureOfThePackagedMapsExists) {
  ArenaArt::clear();
  const auto maps = load_arena_maps(engine::data_path(ArenaData::ARENAS_PATH));
  ASSERT_EQ(maps.size(), 6u);
  // Many platforms and obstacles share pictures. The set keeps one entry per path, so each is
  // looked up once and the count below is of distinct pictures.
  std::set<std::string> wanted;
  auto kind = [&](std::string_view k) {
    for (auto p : pictures_of(k)) wanted.insert(std::string(p));
  };
  kind("fx");
  kind("ui");
  for (const auto& m : maps) {
    for (const auto& p : m.platforms)
      for (auto piece : TILE_PIECES) wanted.insert("tiles/" + p.mat + "/" + std::string(piece));
    // A falling group without a "mat" counts as stone.
    for (const auto& g : m.falling) {
      for (auto piece : TILE_PIECES) wanted.insert("tiles/" + engine::str_of(g, "mat", "stone") + "/" + std::string(piece));
      kind("falling_tile");
    }
    for (const auto& o : m.obstacles) kind(engine::str_of(o, "type"));
    // Only the presence of the rule key counts here; its value is not looked at.
    for (const auto& [rule, k] : RULE_KINDS)
      if (m.rules.contains(std::string(rule))) kind(k);
    for (const auto& p : m.props) wanted.insert("props/" + p.img);
  }
  // Guards the loop below against passing on a nearly empty set, for instance when the maps load
  // but their platforms or obstacles do not.
  EXPECT_GT(wanted.size(), 70u);
  for (const auto& path : wanted) {
    const auto t = ArenaArt::tex(path);
    // Has to be an ASSERT, because the next line reads through the pointer.
    ASSERT_NE(t, nullptr) << path;
    EXPECT_GT(t->width(), 0) << path;
  }
}

TEST(ArenaArt, PicturesHaveTheirStatedSizes) {
  struct Case {
    const char* path;
    int w, h;
  };
  const Case cases[] = {{"obstacles/swing_hammer/arm", 24, 384}, {"obstacles/rotating_bar/bar", 512, 40},
                        {"tiles/moving/moving_platform", 256, 64}, {"obstacles/laser/beam", 128, 32},
                        {"hazards/water/water", 128, 128},         {"tiles/grass/center", 128, 128}};
  for (const auto& c : cases) {
    const auto t = ArenaArt::tex(c.path);
    ASSERT_NE(t, nullptr) << c.path;
    EXPECT_EQ(t->width(), c.w) << c.path;
    EXPECT_EQ(t->height(), c.h) << c.path;
  }
}

}  // namespace
}  // namespace tumblo::arena
