/*
 * Checks the emote and sound tables through their lookups, and the mapping from seasonal skins to
 * ordinary ones. The cases are independent and share no state.
 */
#include "src/core/emotes.hpp"

#include <set>

#include <gtest/gtest.h>

#include "src/core/seasonal_visuals.hpp"

using tumblo::EmoteEntry;
using tumblo::Emotes;
using tumblo::SeasonalVisuals;

TEST(EmotesInfo, RowsAndFallback) {
  EXPECT_EQ(Emotes::info("crown"), (EmoteEntry{"crown", "Raja", 0, 40}));
  EXPECT_EQ(Emotes::info("honk"), (EmoteEntry{"honk", "Klakson Bebek", 0, 0}));
  EXPECT_EQ(Emotes::info("sleep"), (EmoteEntry{"sleep", "Ngantuk", 400, 0}));
  // An unknown id still yields a row, with the id as its name and both prices 0. A free row is
  // therefore no proof that the id exists; is_known tells them apart.
  EXPECT_EQ(Emotes::info("dance"), (EmoteEntry{"dance", "dance", 0, 0}));
  EXPECT_TRUE(Emotes::is_sound_id("ruvu"));
  EXPECT_FALSE(Emotes::is_sound_id("hi"));
  EXPECT_FALSE(Emotes::is_sound_id("dance"));
  EXPECT_TRUE(Emotes::is_known("sirene"));
  EXPECT_FALSE(Emotes::is_known("dance"));
}

TEST(EmotesTables, UniqueIdsAndAtMostOnePrice) {
  std::set<std::string> ids;
  // One set serves both tables, so an id used as an emote and again as a sound fails too.
  auto check = [&](const EmoteEntry& e) {
    EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    EXPECT_FALSE(e.coins > 0 && e.diamonds > 0) << e.id;
  };
  for (const auto& e : Emotes::EMOTES) check(e);
  for (const auto& e : Emotes::SOUNDS) check(e);
  EXPECT_EQ(ids.size(), 20u);
  EXPECT_EQ(Emotes::EMOTES.front().id, "hi");
  EXPECT_EQ(Emotes::SOUNDS.back().id, "sirene");
}

TEST(SeasonalVisualsBaseSkin, MapsSeasonalIdsOnly) {
  struct Case {
    int id, want;
  } cases[] = {{57, 42}, {60, 24}, {59, 59}, {24, 24}, {200, 200}, {54, 24},
               {55, 30}, {56, 36}, {58, 48}, {61, 36}, {62, 42},   {-1, -1}};
  // Ids without a mapping, such as 59, 200 and -1, come back unchanged.
  for (const auto& c : cases) EXPECT_EQ(SeasonalVisuals::base_skin(c.id), c.want) << c.id;
  // Keeps the function usable in constant expressions; losing that breaks the build.
  static_assert(SeasonalVisuals::base_skin(57) == 42);
}
