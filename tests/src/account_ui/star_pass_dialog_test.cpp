// The Rodu Zada dialog: its texts, bar, tiles and actions as tables (malformed seasons included),
// and the dialog opened from the modes screen against the account double: rendering, claims with
// their outcome table, confirmations, past seasons, the missions link and lost answers.

#include "src/ui/account/star_pass_dialog.hpp"

#include <gtest/gtest.h>

#include "src/ui/account/live_service_dialog.hpp"
#include "src/ui/account/star_pass_model.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/modes_screen.hpp"
#include "tests/src/account_ui/service_dialog_rig.hpp"

namespace {

using engine::Json;
using engine::Vec2;
using tumblo::StarPassDialog;
using tumblo::test::in;
using tumblo::test::label_text;
using tumblo::test::ServiceDialogRig;
using tumblo::test::shown;
namespace sp = tumblo::star_pass;

/// A season of `n` tiers, 100 xp apart; tier 2 gives an item, tier 100 a skin.
Json season(int n, const char* ends_at = "2027-01-11T01:01:01Z", bool active = true) {
  // Tier i starts at (i - 1) * 100 xp: tier 1 at 0, tier 10 at 900, tier 100 at 9900. Free coins
  // are 10 * i and premium diamonds are i, so a tile's text tells which tier it shows.
  Json tiers = Json::array();
  for (int i = 1; i <= n; ++i) {
    Json free = {{"coins", 10 * i}};
    Json premium = {{"diamonds", i}, {"tickets", 1}};
    // Replaces the whole award, so tier 2 gives no coins.
    if (i == 2) free = {{"item", "trail:polaris"}, {"item_info", {{"name", "Jejak Polaris"}}}};
    // The skin goes to the last tier whatever n is: season(3) has it on tier 3.
    if (i == n) premium = {{"item", "skin:59"}, {"item_info", {{"name", "Rumi"}}}};
    tiers.push_back({{"xp", (i - 1) * 100}, {"free", free}, {"premium", premium}});
  }
  // claims_open and active are separate switches: the first governs claiming, the second buying.
  // The prices 120 and 15 turn up again in the confirmation texts and on the level button.
  return {{"id", "s-1"}, {"title", "Season Bintang"}, {"ends_at", ends_at}, {"tiers", tiers},
          {"claims_open", true}, {"active", active}, {"premium_diamonds", 120}, {"level_diamonds", 15}};
}

// By default the player stands at level 12 with a natural level of 10, has no premium and has
// claimed only free:1. The single history entry keeps the season picker hidden.
Json snapshot(Json s, int level = 12, int natural = 10, int xp = 950, bool premium = false) {
  return {{"server_time", 1798761600000},  // 2027-01-01T00:00:00Z
          {"season", std::move(s)},
          {"history", {{{"id", "s-1"}, {"title", "Season Bintang"}}}},
          {"player", {{"level", level}, {"natural_level", natural}, {"xp", xp}, {"diamonds", 40},
                      {"premium", premium}, {"premium_badge", premium}}},
          {"claims", {{{"track", "free"}, {"level", 1}}}}};
}

TEST(StarPassRules, RewardTextCountdownAndOutcomes) {
  // A coin amount of 0 is still printed because the key is present, while diamonds, which are
  // absent, are left out.
  EXPECT_EQ(sp::award_text({{"coins", 0}, {"tickets", 2}}), "0 Koin + 2 tiket");
  EXPECT_EQ(sp::award_text({{"tickets", 1}, {"diamonds", 3}, {"coins", 5}}), "5 Koin + 3 Diamond + 1 tiket");
  EXPECT_EQ(sp::award_text({{"item", "trail:polaris"}, {"item_info", {{"name", "Jejak Polaris"}}}}), "Jejak Polaris");
  // An amount that is not a number reads as 0 instead of failing.
  EXPECT_EQ(sp::award_text({{"coins", "x"}}), "0 Koin");
  EXPECT_EQ(sp::award_text(nullptr), "");
  // The arguments are the end and the current time in seconds. 90061 seconds are 1 day, 1 hour, 1
  // minute and 1 second; "h" counts days, "j" hours, "m" minutes, and the odd second is not shown.
  EXPECT_EQ(sp::countdown(86400 + 3600 + 60 + 1, 0), "Season berakhir dalam 1h 01j 01m");
  EXPECT_EQ(sp::countdown(10, 10), "Season berakhir · Lihat hadiah yang sudah dicapai");
  // Half a second before the end the season still runs, although all three numbers are zero. It
  // ends exactly when the two times are equal, and ended() must draw the same line.
  EXPECT_EQ(sp::countdown(10, 9.5), "Season berakhir dalam 0h 00j 00m");
  EXPECT_TRUE(sp::ended(10, 10));
  EXPECT_FALSE(sp::ended(10, 9.5));
  EXPECT_EQ(sp::level_line({{"level", 12}, {"xp", 950}}), "Level 12 / 100   ·   950 XP");
  EXPECT_EQ(sp::status_line({{"diamonds", 40}}), "40 Diamond QEV");
  // The suffix follows premium_badge, not the premium flag that decides about tiles and actions.
  EXPECT_EQ(sp::status_line({{"diamonds", 40}, {"premium_badge", true}}), "40 Diamond QEV  ·  ★ Premium aktif");
  struct Case {
    Json result;
    const char* text;
  };
  // A claim reports the length of its rewards list, so {1, 2} gives 2 and a missing list gives 0.
  // An outcome the table doesn't know, or no outcome at all, falls back to the text asking for a
  // refresh.
  const Case cases[] = {
      {{{"outcome", "claimed"}, {"rewards", {1, 2}}}, "2 hadiah diterima"},
      {{{"outcome", "claimed"}}, "0 hadiah diterima"},
      {{{"outcome", "nothing_to_claim"}}, "Semua hadiah yang tersedia sudah diklaim."},
      {{{"outcome", "premium_activated"}}, "Premium aktif"},
      {{{"outcome", "levels_added"}}, "Level bertambah"},
      {{{"outcome", "insufficient_balance"}}, "Diamond QEV tidak cukup."},
      {{{"outcome", "premium_already_active"}}, "Premium sudah aktif pada season ini."},
      {{{"outcome", "season_expired"}}, "Season telah berakhir."},
      {{{"outcome", "drawn"}}, "Aksi tidak tersedia. Perbarui Rodu Zada."},
      {Json::object(), "Aksi tidak tersedia. Perbarui Rodu Zada."},
  };
  for (const Case& c : cases) EXPECT_EQ(sp::outcome_text(c.result), c.text) << c.result;
  // The offset is (level - 3) * 144, never below 0: level 4 gives 144, level 12 gives 9 * 144 =
  // 1296 and level 100 gives 97 * 144 = 13968. That puts the reached level in the third column.
  for (auto [level, px] : {std::pair{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}, {4, 144.0}, {12, 1296.0}, {100, 13968.0}})
    EXPECT_DOUBLE_EQ(sp::first_scroll(level), px) << level;
}

TEST(StarPassRules, BarFractionIncludingMalformedSeasons) {
  const Json tiers100 = season(100)["tiers"];
  const Json tiers3 = season(3)["tiers"];
  struct Case {
    const char* what;
    Json player;
    Json tiers;
    double value;
  };
  // The value is the level plus the share of xp between the natural level's tier and the next one.
  // For level 12, natural 10 and 950 xp, tier 10 starts at 900 and tier 11 at 1000, so the result
  // is 12 + 0.5. The share stays within 0 and 1, and is 0 when either tier is missing. A natural
  // level below 1 counts as 1, and the result stays within 0 and 100, so level -4 with 50 xp gives
  // 0 + 0.5.
  const Case cases[] = {
      {"half way", {{"level", 12}, {"natural_level", 10}, {"xp", 950}}, tiers100, 12.5},
      {"at the tier", {{"level", 10}, {"natural_level", 10}, {"xp", 900}}, tiers100, 10.0},
      {"below the tier", {{"level", 10}, {"natural_level", 10}, {"xp", 10}}, tiers100, 10.0},
      {"above the next", {{"level", 10}, {"natural_level", 10}, {"xp", 5000}}, tiers100, 11.0},
      {"level 100", {{"level", 100}, {"natural_level", 100}, {"xp", 99999}}, tiers100, 100.0},
      {"bought to 100", {{"level", 100}, {"natural_level", 50}, {"xp", 4950}}, tiers100, 100.0},
      {"natural level 0", {{"level", 1}, {"natural_level", 0}, {"xp", 50}}, tiers100, 1.5},
      {"three tiers, natural 3", {{"level", 3}, {"natural_level", 3}, {"xp", 250}}, tiers3, 3.0},
      {"three tiers, natural 80", {{"level", 80}, {"natural_level", 80}, {"xp", 250}}, tiers3, 80.0},
      {"no tiers", {{"level", 5}, {"natural_level", 5}}, Json::array(), 5.0},
      {"tiers not a list", {{"level", 5}, {"natural_level", 5}}, "tiers", 5.0},
      {"level past 100", {{"level", 150}, {"natural_level", 150}}, tiers100, 100.0},
      {"negative level", {{"level", -4}, {"natural_level", -4}, {"xp", 50}}, tiers100, 0.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(sp::bar_value(c.player, c.tiers), c.value) << c.what;
  // Tiers are counted from 1, so 0 and one past the last both give null and 3 is the last valid
  // tier here.
  EXPECT_EQ(sp::tier(tiers3, 0), nullptr);
  EXPECT_EQ(sp::tier(tiers3, 4), nullptr);
  ASSERT_NE(sp::tier(tiers3, 3), nullptr);
  EXPECT_EQ(sp::top_award(tiers100), (Json{{"item", "skin:59"}, {"item_info", {{"name", "Rumi"}}}}));
  // The top award is the premium award of the last tier, not of tier 100, so both seasons give the
  // same skin. An empty list gives an empty object.
  EXPECT_EQ(sp::top_award(tiers3), (Json{{"item", "skin:59"}, {"item_info", {{"name", "Rumi"}}}}));
  EXPECT_EQ(sp::top_award(Json::array()), Json::object());
}

TEST(StarPassRules, TilesAndActions) {
  // Claims are looked up by "track:level", the same form as Tile::key.
  const std::set<std::string> claimed = {"free:1"};
  const Json player = {{"level", 5}, {"premium", false}};
  const Json premium_player = {{"level", 5}, {"premium", true}};
  const Json item = {{"item", "trail:polaris"}, {"item_info", {{"name", "Jejak"}}}};
  struct Case {
    const char* what;
    Json award;
    const char* track;
    int level;
    Json player;
    bool open;
    const char* text;
    bool eligible, disabled;
  };
  // A tile can be claimed when claims are open, its level is reached, it is not yet claimed and,
  // on the premium track, the player has premium. Other tiles are disabled, except that an item
  // stays pressable for its preview: the last row is not eligible and yet not disabled.
  const Case cases[] = {
      {"claimed", {{"coins", 10}}, "free", 1, player, true, "10 Koin\nDiklaim", false, true},
      {"reached", {{"coins", 20}}, "free", 2, player, true, "20 Koin\nKlaim", true, false},
      {"reached, claims closed", {{"coins", 20}}, "free", 2, player, false, "20 Koin\nTerkunci", false, true},
      {"not reached", {{"coins", 60}}, "free", 6, player, true, "60 Koin\nTerkunci", false, true},
      {"premium without premium", {{"diamonds", 2}}, "premium", 2, player, true, "2 Diamond\nTerkunci", false, true},
      {"premium with premium", {{"diamonds", 2}}, "premium", 2, premium_player, true, "2 Diamond\nKlaim", true, false},
      {"locked item previews", item, "premium", 2, player, true, "Jejak\nTerkunci", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sp::Tile t = sp::Tile::of(c.award, c.track, c.level, c.player, claimed, c.open);
    EXPECT_EQ(t.key, std::string(c.track) + ":" + std::to_string(c.level));
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.eligible, c.eligible);
    EXPECT_EQ(t.disabled, c.disabled);
  }
  struct Act {
    const char* what;
    Json season, player, claims;
    bool ended;
    bool claim_all, activate, level_up;
  };
  const Json one = Json::array({{{"track", "free"}, {"level", 1}}});
  // Levels 1 to 5 are all that a level 5 player has reached on the free track, so without premium
  // nothing is left to claim.
  const Json all_free = [] {
    Json c = Json::array();
    for (int i = 1; i <= 5; ++i) c.push_back({{"track", "free"}, {"level", i}});
    return c;
  }();
  // Claiming all needs open claims and an unclaimed reward, and still works when the season is
  // inactive or ended. Buying premium or a level needs an active season that has not ended. The
  // same five free claims leave nothing for a free player, but the premium player still has
  // premium 1 to 5 open.
  const Act acts[] = {
      {"running", season(100), player, one, false, true, true, true},
      {"everything claimed", season(100), player, all_free, false, false, true, true},
      {"premium", season(100), premium_player, all_free, false, true, false, true},
      {"level 100", season(100), {{"level", 100}, {"premium", true}}, one, false, true, false, false},
      {"not active", season(100, "2027-01-11T01:01:01Z", false), player, one, false, true, false, false},
      {"ended", season(100), player, one, true, true, false, false},
  };
  for (const Act& a : acts) {
    SCOPED_TRACE(a.what);
    const sp::Actions got = sp::Actions::of(a.season, a.player, a.claims, a.ended);
    EXPECT_EQ(got.claim_all, a.claim_all);
    EXPECT_EQ(got.activate, a.activate);
    EXPECT_EQ(got.level_up, a.level_up);
    EXPECT_EQ(got.level_up_label, "+1 level · 15 ♦");
  }
}

// Opens the dialog the way a player does, through the card on the modes screen, and finds its
// parts by node name.
struct StarRig : ServiceDialogRig {
  using ServiceDialogRig::ServiceDialogRig;
  // The screen that hosts the dialog, kept so that a test can look at it after the dialog has
  // closed. Each open() sets it again.
  engine::Node* modes = nullptr;
  void serve(const Json& body, int status = 200) { svc.can("GET /v1/game/star-pass", status, body, true); }
  StarPassDialog* open() {
    modes = screen("modes");
    if (auto* m = dynamic_cast<tumblo::ModesScreen*>(modes)) m->set_tab("activities");
    frames(0.2);
    auto* card = modes->find_as<engine::Control>("Card_Tumblo Rodu Zada");
    EXPECT_NE(card, nullptr);
    // EXPECT does not stop the function, so a missing card has to return here before it is used.
    if (!card) return nullptr;
    press(card->find_as<engine::BaseButton>("Action"));
    frames(0.1);
    auto* d = in<StarPassDialog>(modes, StarPassDialog::NODE_NAME);
    // Waits for the first snapshot. The status must also have left the loading text, so an idle
    // account alone does not end the wait.
    if (d) settle([&] { return !d->busy() && d->status() != "Memuat Rodu Zada QEV…"; });
    return d;
  }
  // Returns void because ASSERT_NE needs that. A failure leaves only this helper; the calling test
  // goes on.
  void confirm(StarPassDialog* d) {
    auto* c = in<tumblo::AccountDialog>(d, "Confirmation");
    ASSERT_NE(c, nullptr);
    press(in(c, "Confirm"));
  }
  engine::Button* tile(StarPassDialog* d, int level, const char* track) {
    return in(in<engine::Node>(d, "Level_" + std::to_string(level)), track);
  }
  std::string tile_text(StarPassDialog* d, int level, const char* track) {
    return label_text(tile(d, level, track), "Text");
  }
  // The row has to exist even for a season without tiers, where the expected count is 0.
  size_t columns(StarPassDialog* d) { return in<engine::Node>(d, "Row")->children().size(); }
};

TEST(StarPassDialogScreen, SignedOutShowsTheNotice) {
  StarRig r({1280, 720}, false);
  engine::Node* s = r.screen("modes");
  dynamic_cast<tumblo::ModesScreen*>(s)->set_tab("activities");
  r.frames(0.2);
  // Pressed by hand because no dialog is expected: signed out, the card only raises the notice.
  r.press(s->find_as<engine::Control>("Card_Tumblo Rodu Zada")->find_as<engine::BaseButton>("Action"));
  r.frames(0.3);
  EXPECT_EQ(r.alert_text(), "Masuk ke akun QEV untuk melihat Rodu Zada.");
  EXPECT_EQ(in<StarPassDialog>(s, StarPassDialog::NODE_NAME), nullptr);
}

TEST(StarPassDialogScreen, RendersTheSeasonWithPictures) {
  // Runs once in landscape and once in portrait, each time with a fresh rig.
  for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
    const std::string w = std::to_string(int(size.x));
    StarRig r(size);
    r.serve(snapshot(season(100)));
    StarPassDialog* d = r.open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(label_text(d, "SeasonTitle"), "Season Bintang");
    EXPECT_EQ(d->status(), "40 Diamond QEV");
    EXPECT_EQ(label_text(d, "LevelLine"), "Level 12 / 100   ·   950 XP");
    // From the snapshot's server time, 2027-01-01 00:00:00, to the season's end on 2027-01-11 at
    // 01:01:01 it is 10 days, 1 hour, 1 minute and 1 second.
    EXPECT_EQ(d->countdown_text(), "Season berakhir dalam 10h 01j 01m");
    EXPECT_FALSE(shown(d, "SeasonPicker"));  // one season in the history
    EXPECT_TRUE(shown(d, "SeasonArea"));
    EXPECT_EQ(r.columns(d), 100u);
    EXPECT_DOUBLE_EQ(d->bar()->value(), 12.5);
    // The player is at level 12, so the row starts 12 - 3 = 9 columns in.
    EXPECT_DOUBLE_EQ(d->level_row()->offset(), 9 * sp::COLUMN_STEP);
    EXPECT_EQ(r.tile_text(d, 1, "Free"), "10 Koin\nDiklaim");
    EXPECT_EQ(r.tile_text(d, 3, "Free"), "30 Koin\nKlaim");
    // Level 3 is reached, but the player has no premium. The award is no item either, so the tile
    // is disabled as well as locked.
    EXPECT_EQ(r.tile_text(d, 3, "Premium"), "3 Diamond + 1 tiket\nTerkunci");
    EXPECT_TRUE(r.tile(d, 3, "Premium")->disabled());
    EXPECT_FALSE(r.tile(d, 2, "Free")->disabled());  // an item previews even when claimed or locked
    EXPECT_FALSE(in(d, "ClaimAll")->disabled());
    EXPECT_FALSE(in(d, "Activate")->disabled());
    EXPECT_EQ(in<tumblo::PremiumButton>(d, "LevelUp")->label_text, "+1 level · 15 ♦");
    EXPECT_FALSE(shown(d, "Retry"));
    // Stops the test when the shot fails, before the scan below reads pixels from r.last.
    ASSERT_TRUE(r.dialog_shot("star_pass_" + w));
    {
      // A premium reward stays on one line: the tile shows two lines of light text, the reward
      // and its state.
      engine::Button* t = r.tile(d, 10, "Premium");
      ASSERT_NE(t, nullptr);
      // Tier 10 reads "10 Diamond + 1 tiket" above its state, so a wrapped reward would make three
      // lines.
      EXPECT_EQ(in<engine::Label>(t, "Text")->line_count(), 2) << w;
      const engine::Rect2 box = t->global_rect();
      int bands = 0;
      bool inside = false;
      // Looks at each pixel row of the tile, 6 pixels in from its edges, so that the frame is not
      // taken for text. A row is light when at least one pixel has all three channels above 0.85.
      for (int y = static_cast<int>(box.position.y) + 6; y < static_cast<int>(box.end().y) - 6; ++y) {
        if (y < 0 || y >= r.last.height) continue;
        bool light = false;
        for (int x = static_cast<int>(box.position.x) + 6; x < static_cast<int>(box.end().x) - 6; ++x) {
          if (x < 0 || x >= r.last.width) continue;
          const engine::Color p = r.last.get_pixel(x, y);
          light = light || (p.r > 0.85 && p.g > 0.85 && p.b > 0.85);
        }
        // Counts only the first light row after a dark one: dark, light, light, dark, light makes
        // two bands.
        bands += light && !inside;
        inside = light;
      }
      // The bands are compared in the wide layout only; the portrait run relies on the label's
      // line count.
      if (size.x >= 1280) {
        EXPECT_EQ(bands, 2) << "lines of text in the premium tile";
      }
    }
    // The whole dialog must fit on the screen in both orientations.
    const engine::Rect2 rect = d->global_rect();
    EXPECT_GE(rect.position.x, 0);
    EXPECT_LE(rect.end().x, size.x);
    EXPECT_GE(rect.position.y, 0);
    EXPECT_LE(rect.end().y, size.y);
    // The countdown runs every frame on the server clock.
    r.frames(61);
    EXPECT_EQ(d->countdown_text(), "Season berakhir dalam 10h 01j 00m");
  }
}

TEST(StarPassDialogScreen, NullSeasonAndMalformedSeasons) {
  StarRig r({720, 1280});
  // A null season is a valid answer: the season area and the actions are hidden and a status text
  // explains why.
  Json none = snapshot(nullptr);
  none["history"] = Json::array();
  r.serve(none);
  StarPassDialog* d = r.open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->status(), "Belum ada season Rodu Zada yang diterbitkan.");
  EXPECT_FALSE(shown(d, "SeasonArea"));
  EXPECT_FALSE(shown(d, "Actions"));
  EXPECT_EQ(d->countdown_text(), "");
  ASSERT_TRUE(r.dialog_shot("star_pass_no_season_720"));
  struct Case {
    const char* what;
    Json snap;
    size_t columns;
  };
  Json zero = snapshot(season(100), 1, 0, 50);
  Json three = snapshot(season(3), 80, 80, 250);
  // No tiers, a player that is a string and claims that are a number: the dialog must still show
  // its season area, with no columns.
  Json missing = snapshot(season(100));
  missing["season"].erase("tiers");
  missing["player"] = "nobody";
  missing["claims"] = 5;
  // More tiers than the dialog shows, a level above the cap and a tier that is not an object. The
  // broken one, index 5 or level 6, still takes a column, and the count stops at 100.
  Json odd = snapshot(season(120), 150, 150, 1e9);
  odd["season"]["tiers"][5] = "broken";
  const Case cases[] = {{"natural level 0", zero, 100}, {"three tiers", three, 3},
                        {"no tiers, no player", missing, 0}, {"120 tiers, level 150", odd, 100}};
  // The same dialog is reloaded with each body, so it also has to recover from the null season
  // before the loop and from each broken snapshot before the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the answer registered earlier, so that the reload gets this case's snapshot.
    r.svc.canned.clear();
    r.serve(c.snap);
    r.press(in(d, "Reload"));
    ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
    EXPECT_TRUE(shown(d, "SeasonArea"));
    EXPECT_EQ(r.columns(d), c.columns);
    EXPECT_LE(d->bar()->value(), 100.0);
  }
  // "Hadiah level 100" of the three-tier season previews its last tier.
  r.svc.canned.clear();
  r.serve(three);
  r.press(in(d, "Reload"));
  ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
  r.press(in(d, "TopReward"));
  r.frames(0.3);
  auto* preview = in<tumblo::AccountDialog>(d, "RewardPreview");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(label_text(preview, "Title"), "Rumi");
  auto* hero = in<tumblo::HeroPreview>(preview, "HeroPreview");
  ASSERT_NE(hero, nullptr);
  // The number comes from the award's id, "skin:59", and the title above it from item_info.
  EXPECT_EQ(hero->skin(), 59);
  ASSERT_TRUE(r.dialog_shot("star_pass_reward_preview_720"));
}

TEST(StarPassDialogScreen, ClaimTileThenClaimAllWithTheOutcomeTable) {
  StarRig r;
  r.serve(snapshot(season(100)));
  StarPassDialog* d = r.open();
  ASSERT_NE(d, nullptr);
  r.svc.can("POST /v1/game/star-pass/action", 200, Json{{"outcome", "claimed"}, {"rewards", {{{"coins", 30}}}}});
  // Level 3 is reached and only free:1 is claimed, so a press on this tile claims it at once,
  // without a confirmation.
  r.press(r.tile(d, 3, "Free"));
  ASSERT_TRUE(r.settle([&] { return !d->busy() && d->status() == "1 hadiah diterima"; }));
  const Json cmd = r.svc.requests_to("/v1/game/star-pass/action")[0].json();
  EXPECT_EQ(engine::str_of(cmd, "action"), "claim");
  EXPECT_EQ(engine::str_of(cmd, "season"), "s-1");
  // The selection is the tile's key, track and level joined by a colon.
  EXPECT_EQ(engine::str_of(cmd, "selection"), "free:3");
  EXPECT_EQ(engine::str_of(cmd, "operation").size(), 43u);
  // The first request came from opening the dialog and the second from the reload after the claim.
  // The claim's text has to survive that reload.
  EXPECT_EQ(r.sent("/v1/game/star-pass"), 2u);
  // The status line is tinted and returns to white.
  auto* status = in<engine::Control>(d, "Status");
  // A lowered blue channel shows the tint. Once CLAIM_TINT has passed the colour must be exactly
  // white again.
  EXPECT_LT(status->modulate.b, 0.9);
  r.frames(StarPassDialog::CLAIM_TINT + 0.1);
  EXPECT_DOUBLE_EQ(status->modulate.b, 1.0);
  // The horizontal position stays across renders.
  d->level_row()->set_scroll(500);
  struct Case {
    Json reply;
    const char* text;
  };
  const Case cases[] = {
      {{{"outcome", "nothing_to_claim"}}, "Semua hadiah yang tersedia sudah diklaim."},
      {{{"outcome", "season_expired"}}, "Season telah berakhir."},
      {{{"outcome", "surprise"}}, "Aksi tidak tersedia. Perbarui Rodu Zada."},
  };
  for (const Case& c : cases) {
    // The answers come with status 409, yet the text is taken from the outcome in the body.
    // "surprise" stands for an outcome the table lacks.
    r.svc.can("POST /v1/game/star-pass/action", 409, c.reply);
    r.press(in(d, "ClaimAll"));
    ASSERT_TRUE(r.settle([&] { return !d->busy() && d->status() == c.text; })) << c.text;
    // Claiming everything names no tile, so the selection is the word "none".
    EXPECT_EQ(engine::str_of(r.svc.requests_to("/v1/game/star-pass/action").back().json(), "selection"), "none");
  }
  EXPECT_DOUBLE_EQ(d->level_row()->offset(), 500);
}

TEST(StarPassDialogScreen, ConfirmationsRefusalAndALostAnswer) {
  StarRig r;
  r.serve(snapshot(season(100)));
  StarPassDialog* d = r.open();
  ASSERT_NE(d, nullptr);
  r.press(in(d, "Activate"));
  r.frames(0.1);
  // The title and the price of 120 come from the season.
  EXPECT_EQ(label_text(in<engine::Node>(d, "Confirmation"), "Text"),
            "Season Bintang · 120 Diamond. Bonus hingga 10 level untuk season ini.");
  EXPECT_EQ(label_text(in<engine::Node>(d, "Confirmation"), "Title"), "Aktifkan Premium");
  ASSERT_TRUE(r.dialog_shot("star_pass_confirm_1280"));
  // This refusal arrives with status 200, so only the outcome in the body tells it from a success.
  r.svc.can("POST /v1/game/star-pass/action", 200, Json{{"outcome", "insufficient_balance"}});
  r.confirm(d);
  ASSERT_TRUE(r.settle([&] { return !d->busy() && d->status() == "Diamond QEV tidak cukup."; }));
  // Index 0 is the first action sent at all, so opening the confirmation has sent nothing by
  // itself.
  EXPECT_EQ(engine::str_of(r.svc.requests_to("/v1/game/star-pass/action")[0].json(), "action"), "activate");
  // "+1 level": its own confirmation; a refusal settles it.
  r.press(in(d, "LevelUp"));
  r.frames(0.1);
  EXPECT_EQ(label_text(in<engine::Node>(d, "Confirmation"), "Text"), "Tambah satu level dengan 15 Diamond QEV?");
  // A 400 is a definite answer: the purchase did not happen, so nothing is kept and no retry is
  // offered.
  r.svc.can("POST /v1/game/star-pass/action", 400, Json::object());
  r.confirm(d);
  ASSERT_TRUE(r.settle([&] { return !d->busy() && d->status() == "Aksi tidak tersedia. Perbarui Rodu Zada."; }));
  EXPECT_FALSE(d->has_pending());
  EXPECT_FALSE(shown(d, "Retry"));
  // Lost: kept, and the retry sends the same operation after a reopening.
  r.svc.can("POST /v1/game/star-pass/action", 502, Json::object());
  r.press(in(d, "LevelUp"));
  r.confirm(d);
  ASSERT_TRUE(r.settle([&] { return !d->busy() && shown(d, "Retry"); }));
  EXPECT_EQ(d->status(), "Hasil belum diterima. Pulihkan transaksi untuk mencoba ID yang sama.");
  const Json lost = r.svc.requests_to("/v1/game/star-pass/action").back().json();
  // For buying levels the selection is the number of levels, as text.
  EXPECT_EQ(engine::str_of(lost, "selection"), "1");
  r.press(in(d, "CloseButton"));
  r.frames(0.2);
  // A new dialog offers the retry at once, so the unfinished command outlives the dialog that sent
  // it.
  d = r.open();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(shown(d, "Retry"));
  r.svc.can("POST /v1/game/star-pass/action", 200, Json{{"outcome", "levels_added"}});
  r.press(in(d, "Retry"));
  ASSERT_TRUE(r.settle([&] { return !d->busy() && d->status() == "Level bertambah"; }));
  // Compares the whole body, operation included. A new operation would ask for a second purchase
  // instead of asking again about the first.
  EXPECT_EQ(r.svc.requests_to("/v1/game/star-pass/action").back().json(), lost);
  EXPECT_FALSE(shown(d, "Retry"));
}

TEST(StarPassDialogScreen, PastSeasonFromThePickerAndLevel100) {
  StarRig r;
  Json snap = snapshot(season(100), 100, 100, 99999, true);
  // A second history entry is what makes the picker appear.
  snap["history"].push_back({{"id", "s-0"}, {"title", "Season Awal"}});
  r.serve(snap);
  StarPassDialog* d = r.open();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(shown(d, "SeasonPicker"));
  EXPECT_DOUBLE_EQ(d->bar()->value(), 100.0);
  EXPECT_TRUE(in(d, "LevelUp")->disabled());
  EXPECT_TRUE(in(d, "Activate")->disabled());  // premium already
  EXPECT_EQ(d->status(), "40 Diamond QEV  ·  ★ Premium aktif");
  // Ends before the snapshot's server time, so the season counts as ended. Its active flag is
  // still true and the player is at level 40 without premium, so it is the end date that disables
  // both purchases.
  Json past = snapshot(season(100, "2026-06-01T00:00:00Z"), 40, 40, 3950, false);
  past["season"]["id"] = "s-0";
  past["season"]["title"] = "Season Awal";
  past["season"]["claims_open"] = false;
  // Keeps both entries, so the picker can still offer the current season while the past one is
  // shown.
  past["history"] = snap["history"];
  r.svc.can("POST /v1/game/star-pass/history", 200, past);
  auto* picker = in<engine::OptionButton>(d, "SeasonPicker");
  ASSERT_EQ(picker->item_count(), 2);
  picker->select(1);
  // The signal is emitted by hand after select(), to set off the load that a player's choice
  // would.
  picker->item_selected.emit(1);
  ASSERT_TRUE(r.settle([&] { return !d->busy() && label_text(d, "SeasonTitle") == "Season Awal"; }));
  EXPECT_EQ(r.svc.requests_to("/v1/game/star-pass/history")[0].json(), (Json{{"season", "s-0"}}));
  EXPECT_EQ(d->countdown_text(), "Season berakhir · Lihat hadiah yang sudah dicapai");
  EXPECT_TRUE(in(d, "Activate")->disabled());
  EXPECT_TRUE(in(d, "LevelUp")->disabled());
  EXPECT_TRUE(in(d, "ClaimAll")->disabled());  // claims closed
  // Level 40 has passed tier 3 and the reward is unclaimed, but claims are closed, so it reads
  // locked.
  EXPECT_EQ(r.tile_text(d, 3, "Free"), "30 Koin\nTerkunci");
  // Rendering the past season must not move the picker back to the first entry.
  EXPECT_EQ(picker->selected(), 1);
  ASSERT_TRUE(r.dialog_shot("star_pass_past_1280"));
  // "Perbarui" reloads the season shown.
  r.press(in(d, "Reload"));
  ASSERT_TRUE(r.settle([&] { return !d->busy(); }));
  // The second history request shows that the reload asks again for the chosen season and does not
  // fall back to the current one.
  EXPECT_EQ(r.svc.requests_to("/v1/game/star-pass/history").size(), 2u);
}

TEST(StarPassDialogScreen, LockedItemTilePreviewsAndMissionsOpenTheLiveDialog) {
  StarRig r;
  // At level 1 tier 2 is out of reach, so its item is locked, and the row starts at offset 0.
  r.serve(snapshot(season(100), 1, 1, 0));
  r.svc.can("GET /v1/game/live", 200, Json::object(), true);
  StarPassDialog* d = r.open();
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->level_row()->offset(), 0);
  EXPECT_EQ(r.tile_text(d, 2, "Free"), "Jejak Polaris\nTerkunci");
  r.press(r.tile(d, 2, "Free"));
  r.frames(0.2);
  auto* preview = in<tumblo::AccountDialog>(d, "RewardPreview");
  ASSERT_NE(preview, nullptr);
  auto* hero = in<tumblo::HeroPreview>(preview, "HeroPreview");
  // The award names no skin, so the hero wears one chosen by the preview, and the item itself is
  // found in previewed().
  EXPECT_EQ(hero->skin(), 60);
  EXPECT_EQ(hero->previewed(), "trail:polaris");
  // Pressing a locked item only opens the preview; no claim may reach the service.
  EXPECT_EQ(r.sent("/v1/game/star-pass/action"), 0u);
  r.press(in(preview, "CloseButton"));
  r.frames(0.1);
  r.press(in(d, "Missions"));
  r.frames(0.3);
  // The missions button replaces this dialog: it is gone from the modes screen, and the live
  // dialog stands there with its missions page open.
  EXPECT_EQ(in<StarPassDialog>(r.modes, StarPassDialog::NODE_NAME), nullptr);
  auto* live = in<tumblo::LiveServiceDialog>(r.modes, tumblo::LiveServiceDialog::NODE_NAME);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->page(), tumblo::live::MISSIONS);
}

}  // namespace
