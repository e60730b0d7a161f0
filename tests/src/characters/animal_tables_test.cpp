/*
 * Checks the lookup tables and colour rules of AnimalModel without building a model. A skin id
 * gives a species and a shared look; those give the cream colour, and species and cream together
 * give the toe colour. Looks exist for the thirty hero skins 24 to 53, and other ids get an empty
 * one.
 */
#include <gtest/gtest.h>

#include "src/characters/animal_model.hpp"

namespace tumblo {
namespace {

TEST(AnimalTables, SpeciesForSkin) {
  struct Case {
    // Ids outside the table fall back to cat and are not clamped: 53 is a bear but 54 and 200 are
    // cats, whereas a built model stores 54 as 53.
    int id;
    const char* species;
  } cases[] = {{0, "cat"},   {16, "cat"},     {17, "bunny"}, {18, "panda"}, {19, "fox"},
               {20, "duck"}, {21, "penguin"}, {22, "frog"},  {23, "koala"}, {24, "cat"},
               {29, "cat"},  {30, "bunny"},   {35, "bunny"}, {36, "panda"}, {41, "panda"},
               {42, "fox"},  {47, "fox"},     {48, "bear"},  {53, "bear"},  {54, "cat"},
               {59, "cat"},  {-3, "cat"},     {200, "cat"}};
  for (const Case& c : cases) EXPECT_EQ(AnimalModel::species_for_skin(c.id), c.species) << c.id;
}

TEST(AnimalTables, SkinLookIsTheSharedEntryOrEmpty) {
  AnimalModel m;
  for (int id : {-1, 0, 5, 17, 23, 54, 59, 100}) EXPECT_TRUE(m._skin_look(id)->empty()) << id;
  auto look = m._skin_look(24);
  // Compares addresses: the look is the table entry itself and not a copy, so a change made
  // through it would reach every user.
  EXPECT_EQ(look.get(), &AnimalModel::LOOKS.at("24"));
  EXPECT_EQ(engine::str_of(*look, "hero"), "Dizo");
  EXPECT_EQ(engine::str_of(*look, "mouth"), "grin");
  EXPECT_EQ(m._skin_look(24).get(), look.get());
  EXPECT_EQ(AnimalModel::LOOKS.size(), 30u);
}

TEST(AnimalTables, HeroFursMatchTheirLooksAndTopsCarryTheirColours) {
  for (int id = 24; id <= 53; ++id) {
    const engine::Json& look = AnimalModel::LOOKS.at(std::to_string(id));
    EXPECT_EQ(engine::str_of(look, "fur"), AnimalModel::FURS[id]) << id;
    const engine::Json top = engine::arr_of(look, "top");
    ASSERT_FALSE(top.empty()) << id;
    const std::string kind = top[0].get<std::string>();
    // A top of kind "none" has no colours to count. A hoodie entry holds its kind and three more
    // values, other kinds hold two.
    if (kind == "none") continue;
    EXPECT_EQ(top.size(), kind == "hoodie" ? 4u : 3u) << id;
  }
  EXPECT_EQ(engine::arr_of(AnimalModel::LOOKS.at("24"), "extra"),
            engine::Json::parse(R"([["bandage"]])"));
  EXPECT_EQ(engine::str_of(AnimalModel::LOOKS.at("47"), "eyes"), "glow");
  EXPECT_EQ(engine::str_of(AnimalModel::LOOKS.at("28"), "glow"), "ffc93c");
  EXPECT_FALSE(AnimalModel::LOOKS.at("30").contains("stripes"));
  EXPECT_EQ(engine::int_of(AnimalModel::LOOKS.at("29"), "stripes"), 1);
}

TEST(AnimalTables, DerivedColours) {
  struct Case {
    int id;
    const char* cream;
    const char* limb;
    const char* toe;
  } cases[] = {
      {0, "fff0cd", "eda34f", "fff0cd"},  {2, "b5c5c9", "353e56", "b5c5c9"},
      {16, "b5c5c9", "acddd9", "b5c5c9"}, {17, "fff6f6", "f7ecee", "fff6f6"},
      {18, "fbfaf6", "2b2d36", "fbfaf6"}, {20, "fff3b8", "ffd84a", "f39a3b"},
      {21, "f7f7f2", "2f3a4f", "f39a3b"}, {24, "fff0d8", "eda34f", "fff0d8"},
      {35, "fff6ff", "eadfff", "fff6ff"}, {53, "7a4a36", "4a3028", "7a4a36"},
  };
  AnimalModel m;
  for (const Case& c : cases) {
    // The order follows the dependencies: cream needs the species, and toes need the cream. Duck
    // and penguin ignore the cream and get orange toes.
    const std::string_view sp = AnimalModel::species_for_skin(c.id);
    const std::string cream = AnimalModel::cream_for(c.id, sp, *m._skin_look(c.id));
    EXPECT_EQ(cream, c.cream) << c.id;
    EXPECT_EQ(AnimalModel::limb_for(sp, AnimalModel::FURS[c.id]), c.limb) << c.id;
    EXPECT_EQ(AnimalModel::toe_for(sp, cream), c.toe) << c.id;
  }
}

}  // namespace
}  // namespace tumblo
