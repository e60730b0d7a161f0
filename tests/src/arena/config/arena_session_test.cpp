/*
 * Checks how a tournament session is built and scored, with a small configuration made in memory.
 * config() feeds make_roster(), the roster goes into an ArenaSession, record_round() gives points
 * by finishing place, and standings() orders the runners by them. Random draws come from seeded
 * sources, so rosters repeat from run to run. The last test takes the same steps through the
 * static ArenaData, whose configuration is set before new_session().
 */
#include "src/arena/config/arena_session.hpp"

#include <set>

#include <gtest/gtest.h>

#include "src/arena/config/arena_config.hpp"

namespace tumblo::arena {
namespace {

// A configuration that config_fault() accepts, as the row named good shows. Tests vary the number
// of participants, the names and the points.
ArenaConfig config(int participants, std::vector<std::string> names,
                   std::vector<int64_t> points = {10, 8, 6, 5, 4, 3, 2, 1}) {
  ArenaConfig c;
  c.loaded = true;
  c.participants = participants;
  c.bot_names = std::move(names);
  c.tournament_points = std::move(points);
  c.physics["gravity"] = 2400;
  c.bot_difficulty["normal"] = {};
  return c;
}

// The player stands at index 0 and bot i at index i + 1. The active skin 30 lies in the range 24
// to 53 that bots draw from, so no bot may get it, and the seven bots must have seven different
// skins.
TEST(ArenaSession, RosterOfEightAgainstActiveSkinThirty) {
  const ArenaConfig c = config(8, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"});
  engine::Rng rng(7);
  const auto roster = make_roster(c, {30, "Momo"}, rng);
  ASSERT_EQ(roster.size(), 8u);
  EXPECT_EQ(roster[0].id, "you");
  EXPECT_EQ(roster[0].name, "Kamu");
  EXPECT_EQ(roster[0].species, "bunny");
  EXPECT_EQ(roster[0].color, "fff2f6");
  EXPECT_FALSE(roster[0].bot);
  EXPECT_EQ(roster[0].skin, 30);
  // Bot colours are fixed by index whatever the seed.
  const char* colors[] = {"f2ad6d", "caf26d", "6df27e", "6df2eb", "6d8cf2", "bc6df2", "f26dbb"};
  std::set<int64_t> skins;
  for (int i = 0; i < 7; ++i) {
    const auto& b = roster[static_cast<size_t>(i + 1)];
    EXPECT_EQ(b.id, "bot" + std::to_string(i));
    EXPECT_TRUE(b.bot);
    EXPECT_EQ(b.color, bot_color(i));
    EXPECT_EQ(b.color, colors[i]) << i;
    EXPECT_GE(b.skin, 24);
    EXPECT_LE(b.skin, 53);
    EXPECT_NE(b.skin, 30);
    EXPECT_EQ(b.species, species_of_skin(b.skin.value_or(-1)));
    skins.insert(b.skin.value_or(-1));
  }
  EXPECT_EQ(skins.size(), 7u);
}

TEST(ArenaSession, SpeciesTables) {
  struct Case {
    const char* hero;
    const char* species;
    const char* color;
  };
  const Case cases[] = {{"Momo", "bunny", "fff2f6"}, {"Pao", "panda", "f7f7f2"},
                        {"Kiko", "fox", "ff8a3c"},   {"Boba", "bear", "a8724a"},
                        {"Dizo", "cat", "ffa04a"},   {"Rumi", "cat", "ffa04a"},
                        {"", "cat", "ffa04a"}};
  for (const auto& k : cases) {
    EXPECT_EQ(species_of_hero(k.hero), k.species) << k.hero;
    EXPECT_EQ(player_color(species_of_hero(k.hero)), k.color) << k.hero;
  }
  struct SkinCase {
    int64_t skin;
    const char* species;
  };
  const SkinCase skins[] = {{24, "cat"},   {29, "cat"}, {30, "bunny"}, {35, "bunny"}, {36, "panda"},
                            {42, "fox"},   {47, "fox"}, {48, "bear"},  {53, "bear"}};
  for (const auto& k : skins) EXPECT_EQ(species_of_skin(k.skin), k.species) << k.skin;
}

TEST(ArenaSession, NamesRepeatInShuffledOrder) {
  engine::Rng rng(3);
  auto two = make_roster(config(8, {"Bimo", "Cici"}), {24, ""}, rng);
  ASSERT_EQ(two.size(), 8u);
  // Index 0 is the player, so the two shuffled names stand at 1 and 2 and repeat from 3 on: index
  // 3 equals 1, index 4 equals 2.
  for (size_t i = 3; i < two.size(); ++i) EXPECT_EQ(two[i].name, two[i - 2].name);
  EXPECT_NE(two[1].name, two[2].name);
  auto one = make_roster(config(8, {"Solo"}), {24, ""}, rng);
  for (size_t i = 1; i < one.size(); ++i) EXPECT_EQ(one[i].name, "Solo");
}

// Skin 2 is outside 24 to 53, so it takes none from the bots: 29 bots draw 29 different skins out
// of 30. An active hero skin would leave exactly 29, which is still enough for 30 participants.
TEST(ArenaSession, ClassicSkinLeavesAllThirtyHeroSkinsToBots) {
  engine::Rng rng(11);
  auto roster = make_roster(config(30, {"A"}), {2, "Rumi"}, rng);
  ASSERT_EQ(roster.size(), 30u);
  EXPECT_EQ(roster[0].species, "cat");
  EXPECT_EQ(roster[0].color, "ffa04a");
  std::set<int64_t> skins;
  for (size_t i = 1; i < roster.size(); ++i) skins.insert(roster[i].skin.value_or(-1));
  EXPECT_EQ(skins.size(), 29u);
}

TEST(ArenaSession, SeededSourcesRepeat) {
  const ArenaConfig c = config(8, {"A", "B", "C", "D"});
  engine::Rng a(42), b(42);
  auto r1 = make_roster(c, {24, ""}, a);
  auto r2 = make_roster(c, {24, ""}, b);
  for (size_t i = 0; i < r1.size(); ++i) {
    EXPECT_EQ(r1[i].skin, r2[i].skin);
    EXPECT_EQ(r1[i].name, r2[i].name);
  }
}

// An empty playlist gives block_panic for the rounds tried. Otherwise the round is held to the
// list: with three entries, 5 becomes index 2 and -2 becomes index 0.
TEST(ArenaSession, CurrentArenaIdClampsRound) {
  struct Case {
    std::vector<std::string> playlist;
    int round;
    const char* id;
  };
  const Case cases[] = {{{}, 0, "block_panic"},
                        {{}, 4, "block_panic"},
                        {{"a", "b", "c"}, 5, "c"},
                        {{"a", "b", "c"}, -2, "a"},
                        {{"a", "b", "c"}, 1, "b"}};
  for (const auto& k : cases) {
    ArenaSession s;
    s.playlist = k.playlist;
    s.round = k.round;
    EXPECT_EQ(current_arena_id(s), k.id);
  }
}

TEST(ArenaSession, PointsBeyondTheTableScoreZeroAndTiesKeepRosterOrder) {
  const ArenaConfig c = config(8, {"A"}, {5, 4, 3, 2, 1});
  engine::Rng rng(1);
  ArenaSession s;
  s.roster = make_roster(c, {24, ""}, rng);
  std::vector<std::string> placed;
  // The finishing order is the roster reversed: bot6 first with 5 points, bot2 fifth with 1, then
  // bot1, bot0 and you beyond the table. Ties left in finishing order would therefore give a
  // different tail from the one expected below.
  for (auto it = s.roster.rbegin(); it != s.roster.rend(); ++it) placed.push_back(it->id);
  record_round(s, c, placed);
  EXPECT_EQ(s.points.size(), 8u);
  EXPECT_EQ(s.points["bot6"], 5);
  EXPECT_EQ(s.points["bot2"], 1);
  for (const char* id : {"bot1", "bot0", "you"}) {
    // Looked up before the [] below, which would itself insert a missing id with 0.
    ASSERT_TRUE(s.points.count(id)) << id;
    EXPECT_EQ(s.points[id], 0) << id;
  }
  // The three on 0 points stand in roster order.
  auto order = standings(s);
  ASSERT_EQ(order.size(), 8u);
  EXPECT_EQ(order.front(), "bot6");
  EXPECT_EQ((std::vector<std::string>(order.end() - 3, order.end())),
            (std::vector<std::string>{"you", "bot0", "bot1"}));
  // An empty session: everyone on 0, roster order.
  ArenaSession fresh;
  fresh.roster = s.roster;
  auto tied = standings(fresh);
  for (size_t i = 0; i < tied.size(); ++i) EXPECT_EQ(tied[i], fresh.roster[i].id);
}

// Each row changes an accepted configuration in one place, so the name returned comes from that
// change. 30 participants pass, while 0 and 31 do not.
TEST(ArenaSession, ConfigFaults) {
  struct Case {
    const char* what;
    void (*change)(ArenaConfig&);
    const char* fault;
  };
  const Case cases[] = {
      {"good", [](ArenaConfig&) {}, ""},
      {"no physics", [](ArenaConfig& c) { c.physics.clear(); }, "physics"},
      {"no normal", [](ArenaConfig& c) { c.bot_difficulty.clear(); }, "bot_difficulty.normal"},
      {"no names", [](ArenaConfig& c) { c.bot_names.clear(); }, "bot_names"},
      {"zero", [](ArenaConfig& c) { c.participants = 0; }, "participants"},
      {"31", [](ArenaConfig& c) { c.participants = 31; }, "participants"},
      {"30", [](ArenaConfig& c) { c.participants = 30; }, ""},
  };
  for (const auto& k : cases) {
    ArenaConfig c = config(8, {"A"});
    k.change(c);
    EXPECT_EQ(config_fault(c), k.fault) << k.what;
  }
  EXPECT_EQ(config_fault(ArenaConfig{}), "physics");
}

// The configuration holds just the normal difficulty, yet the session keeps "hard" as given.
TEST(ArenaSession, DataServiceSessionUsesTheConfiguration) {
  ArenaData::set_config(config(8, {"A", "B"}));
  ArenaData::rng().seed(5);
  ArenaData::new_session({"x", "y", "z"}, "hard", {36, "Pao"});
  const auto& s = ArenaData::session();
  EXPECT_EQ(s.difficulty, "hard");
  EXPECT_EQ(s.round, 0);
  EXPECT_TRUE(s.points.empty());
  EXPECT_EQ(s.roster.size(), 8u);
  EXPECT_EQ(ArenaData::roster_entry("you").species, "panda");
  EXPECT_TRUE(ArenaData::roster_entry("bot9").empty());
  EXPECT_EQ(ArenaData::current_arena_id(), "x");
  // A round may name just some of the runners: bot3 gets 10 and you 8, ahead of the others, who
  // have no points.
  ArenaData::record_round({"bot3", "you"});
  EXPECT_EQ(ArenaData::standings().front(), "bot3");
  EXPECT_EQ(ArenaData::standings()[1], "you");
}

}  // namespace
}  // namespace tumblo::arena
