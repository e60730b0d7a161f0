// The modes and activities screen: the mode cards and where they lead, the daily challenge's
// seed, login gifts, quests, chests, milestones and pictures.

#include "src/ui/modes_screen.hpp"

#include <gtest/gtest.h>

#include "engine/math/string_hash.hpp"
#include "src/services/game_state.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;
using tumblo::GiftTile;
using tumblo::ModesScreen;
using tumblo::test::ScreenRig;

// Emits the three signals directly, in the order of a real press, so the button's position and
// disabled state play no part. A null button fails here, but ASSERT returns only from this helper
// and the calling test goes on.
void click(engine::BaseButton* b) {
  ASSERT_NE(b, nullptr);
  b->button_down.emit();
  b->pressed.emit();
  b->button_up.emit();
}

// Reaches the screen by way of the lobby and gives null if another screen came up. The router owns
// the result and makes a new instance for a new visit, so a caller takes the pointer again after
// each navigation.
ModesScreen* modes(ScreenRig& r, Json params = Json::object()) {
  r.to_lobby();
  r.go("modes", std::move(params));
  return dynamic_cast<ModesScreen*>(r.router().current());
}

// Looks for the button inside its own card, because the name "Action" is shared by the cards. A
// missing card or button gives null.
engine::Button* action_of(ModesScreen* m, const std::string& card) {
  auto* c = m->content()->find_as<engine::Control>("Card_" + card);
  return c ? c->find_as<engine::Button>("Action") : nullptr;
}

std::string text_of(engine::Node* n, const char* name) {
  auto* l = n ? n->find_as<engine::Label>(name) : nullptr;
  return l ? l->text() : "<none>";
}

TEST(ModesTables, GiftTiles) {
  struct Case {
    int i, idx;
    bool ready;
    GiftTile want;
  };
  // Read with i as the tile and idx as the current one: tiles before idx are claimed, tiles after
  // it come later, and the tile at idx is today's while ready and claimed once not. So {2, 3,
  // true} is Claimed, {3, 3, true} is Today and {4, 3, false} is Later.
  const Case cases[] = {{0, 0, true, GiftTile::Today},    {1, 0, true, GiftTile::Later},
                        {0, 0, false, GiftTile::Claimed}, {2, 3, true, GiftTile::Claimed},
                        {3, 3, true, GiftTile::Today},    {6, 6, false, GiftTile::Claimed},
                        {4, 3, false, GiftTile::Later}};
  for (const Case& c : cases) EXPECT_EQ(ModesScreen::gift_tile(c.i, c.idx, c.ready), c.want) << c.i;
  // The seed hangs on the date text alone, so one date gives one seed.
  EXPECT_EQ(ModesScreen::daily_seed("2026-12-31"), engine::string_hash("daily:2026-12-31"));
}

TEST(ModesScreen, CardsLeadToTheirScreens) {
  struct Case {
    const char* card;
    const char* screen;
    Json params;
  };
  const Case cases[] = {{"Kampanye", "campaign_map", Json::object()},
                        {"Dezor Idozaz", "arena_select", Json::object()},
                        {"Tanpa Batas", "prerace", {{"level", 1000}}}};
  ScreenRig r;
  // The named screens are replaced by stubs. "prerace" is not among them, so the endless card
  // opens the real one.
  r.stub({"campaign_map", "arena_select", "race"});
  for (const Case& c : cases) {
    ModesScreen* m = modes(r);
    r.frames(0.5);
    r.tap(action_of(m, c.card));
    // The switch takes time, so the router must be idle before its name and parameters are read.
    r.wait_idle();
    EXPECT_EQ(r.router().current_name(), c.screen) << c.card;
    EXPECT_EQ(r.router().current_params(), c.params) << c.card;
  }
  // Unavailable modes only alert.
  ModesScreen* m = modes(r);
  // The screen must stay and a dialog must appear; the dialog count is what tells an alert from a
  // button that does nothing.
  click(action_of(m, "Co-op"));
  r.frames(0.2);
  EXPECT_EQ(r.router().current_name(), "modes");
  EXPECT_GT(r.host->dialogs()->child_count(), 0);
}

TEST(ModesScreen, DailyChallengeSeedsTheDateAndOpensTheRace) {
  ScreenRig r;
  r.stub({"race"});
  ModesScreen* m = modes(r);
  // The date comes from the tree's clock, so the test does not depend on the machine's own
  // calendar call.
  const std::string today = r.tree.clock().local_date_text();
  EXPECT_NE(text_of(m->content()->find("Card_Tantangan Harian"), "Body")
                .find("Belum dimainkan hari ini."),
            std::string::npos);
  r.frames(0.5);
  r.tap(action_of(m, "Tantangan Harian"));
  r.wait_idle();
  // The seed is stored as a signed 64-bit number, hence the cast of the hash before comparing.
  EXPECT_EQ(r.game().session_endless_seed,
            static_cast<int64_t>(engine::string_hash("daily:" + today)));
  ASSERT_FALSE(r.stub_visits.empty());
  EXPECT_EQ(r.stub_visits.back().first, "race");
  EXPECT_EQ(r.stub_visits.back().second, (Json{{"level", 1005}, {"lives", 3}, {"daily", true}}));
  // The finished day is kept as the same date text. The screen is opened afresh so that its card
  // is made from the changed data.
  r.game().data()["daily_challenge_day"] = today;
  m = modes(r);
  EXPECT_NE(text_of(m->content()->find("Card_Tantangan Harian"), "Body")
                .find("Sudah selesai hari ini — boleh main lagi tanpa hadiah."),
            std::string::npos);
}

TEST(ModesScreen, FirstLoginGiftClaimedOnce) {
  ScreenRig r;
  ModesScreen* m = modes(r, {{"tab", "activities"}});
  EXPECT_TRUE(m->find_as<engine::BaseButton>("Tab_activities")->is_pressed());
  auto state = [&](int i) {
    auto* t = m->content()->find_as<engine::Control>("Gift_" + std::to_string(i));
    return t ? t->meta("state")->get<std::string>() : std::string("<none>");
  };
  EXPECT_EQ(state(0), "today");
  // With nothing claimed yet the first tile is ready and the other six must wait, in line with the
  // gift_tile table.
  for (int i = 1; i < 7; ++i) EXPECT_EQ(state(i), "later");
  // The balance is compared with its value before the claim, so the starting purse does not
  // matter: 60 coins are added.
  const int64_t coins = r.game().balance("coin");
  click(m->content()->find_as<engine::BaseButton>("ClaimGift"));
  r.frames(0.2);
  EXPECT_EQ(r.game().balance("coin"), coins + 60);
  EXPECT_EQ(state(0), "claimed");
  // Found again and not reused, since the claim may have replaced the content.
  auto* again = m->content()->find_as<engine::Button>("ClaimGift");
  EXPECT_TRUE(again->disabled());
  EXPECT_NE(m->content()->find("Claimed"), nullptr);
}

TEST(ModesScreen, ChestsAndQuests) {
  ScreenRig r;
  Json stars = Json::object();
  // Fourteen levels with 3 stars and one with 2 make 44, and the chests at 15 and 30 are already
  // taken. The next one, at 45, is a single star away, so the button must be disabled.
  for (int i = 1; i <= 14; ++i) stars[std::to_string(i)] = 3;
  stars["15"] = 2;
  r.game().data()["stars"] = stars;
  r.game().data()["chests"] = Json::array({15, 30});
  ModesScreen* m = modes(r, {{"tab", "activities"}});
  auto* chest = m->content()->find_as<engine::Button>("OpenChest");
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(chest->disabled());
  // A complete quest is claimable once.
  const Json qs = r.game().store().quests();
  const std::string id = engine::str_of(qs[0], "id");
  // Progress is set to exactly what the quest needs, the lowest value that counts as complete.
  r.game().data()["quest_progress"][id] = engine::int_of(qs[0], "need");
  // The data was written behind the screen's back, so it is rebuilt by hand, and the controls are
  // looked up only after that.
  m->build();
  auto* claim =
      m->content()->find_as<engine::Control>("Quest_" + id)->find_as<engine::Button>("Claim");
  EXPECT_FALSE(claim->disabled());
  click(claim);
  r.frames(0.2);
  claim = m->content()->find_as<engine::Control>("Quest_" + id)->find_as<engine::Button>("Claim");
  EXPECT_TRUE(claim->disabled());
  // With the thresholds up to 90 taken the button must still exist, disabled, and the lookup must
  // not come back null.
  r.game().data()["chests"] = Json::array({15, 30, 45, 60, 75, 90});
  m->build();
  EXPECT_TRUE(m->content()->find_as<engine::Button>("OpenChest")->disabled());
}

TEST(ModesScreen, MilestonesAndUnknownTab) {
  ScreenRig r;
  ModesScreen* m = modes(r, {{"tab", "achievements"}});
  EXPECT_EQ(text_of(m->content()->find("Goal_Langkah Pertama"), "State"), "0 / 1");
  EXPECT_EQ(text_of(m->content()->find("Goal_Penjelajah"), "State"), "0 / 300");
  EXPECT_EQ(text_of(m->content()->find("Goal_Pemburu Bintang"), "State"), "0 / 900");
  // An unknown tab name falls back to the mode cards but marks no tab as pressed.
  m = modes(r, {{"tab", "boats"}});
  for (const auto& [id, label] : ModesScreen::TABS)
    EXPECT_FALSE(m->find_as<engine::BaseButton>("Tab_" + std::string(id))->is_pressed());
  EXPECT_NE(m->content()->find("Card_Kampanye"), nullptr);
}

class ModesRender : public ::testing::TestWithParam<std::pair<const char*, Vec2>> {};

TEST_P(ModesRender, Picture) {
  const auto& [tab, size] = GetParam();
  ScreenRig r(size, {}, true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  ModesScreen* m = modes(r, {{"tab", tab}});
  r.host->set_wipe(0);
  r.frames(0.8);
  // The file name carries width and height, so the landscape and portrait pictures of "activities"
  // do not overwrite each other.
  const std::string name = std::string("modes_") + tab + "_" +
                           std::to_string(static_cast<int>(size.x)) + "x" +
                           std::to_string(static_cast<int>(size.y));
  ASSERT_TRUE(r.shot(name));
  auto* first = dynamic_cast<engine::Control*>(m->content()->get_child(0));
  ASSERT_NE(first, nullptr);
  const engine::Rect2 g = first->global_rect();
  // The first block may not run past the right edge, which is the risk in the 720 wide cases.
  EXPECT_LE(g.end().x, size.x);
  // The colour 4 pixels below the block's top edge, halfway across, is the reference for the
  // coverage check. A block at x 100 and 400 wide is sampled at x 300.
  EXPECT_GT(r.coverage(g, r.at(g.position.x + g.size.x / 2, g.position.y + 4)), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Tabs, ModesRender,
                         ::testing::Values(std::pair{"modes", Vec2(1600, 720)},
                                           std::pair{"activities", Vec2(1600, 720)},
                                           std::pair{"activities", Vec2(720, 1600)},
                                           std::pair{"achievements", Vec2(720, 1600)}),
                         [](const auto& info) {
                           // The width is part of the test name because gtest needs unique names
                           // and "activities" occurs twice, as activities_1600 and activities_720.
                           return std::string(info.param.first) + "_" +
                                  std::to_string(static_cast<int>(info.param.second.x));
                         });

}  // namespace
