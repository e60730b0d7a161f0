/*
 * Checks the campaign's data side without opening a screen: theme records, level hints and the
 * offline account. Themes are first fed JSON by hand to pin defaults and limits, then loaded
 * through a Campaign whose world list supplies the colours to compare with. Each test builds its
 * own objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "src/campaign/campaign_account.hpp"
#include "src/campaign/level_hint.hpp"
#include "src/campaign/world_theme.hpp"

namespace tumblo {
namespace {

using engine::Json;

TEST(WorldTheme, DefaultsWhenTheRecordSetsNothing) {
  WorldTheme t;
  // An empty object and a value that is no object at all must both leave the fields as
  // constructed.
  t.apply(Json::object());
  t.apply(Json::array());
  EXPECT_EQ(t.period, 3.0);
  EXPECT_EQ(t.active_fraction, 0.25);
  EXPECT_EQ(t.travel, 32.0);
  EXPECT_EQ(t.push, 90.0);
  EXPECT_EQ(t.bounce_speed, 620.0);
  EXPECT_EQ(t.crumble_delay, 0.58);
  EXPECT_EQ(t.restore_delay, 1.65);
  EXPECT_EQ(t.surface, "");
  EXPECT_EQ(t.world_number, 1);
  EXPECT_EQ(t.base.to_hex(), engine::Color::hex("6a5acd").to_hex());
}

TEST(WorldTheme, RangedValuesAreClamped) {
  // The period is held to 0.5–8 and the fraction to 0.1–0.8, so 9.0 comes back as 8.0 and 0.01 as
  // 0.1. A string or null is not clamped but ignored, which leaves the defaults 3.0 and 0.25.
  struct Case {
    Json period, fraction;
    double want_period, want_fraction;
  } cases[] = {{0.1, 0.01, 0.5, 0.1},
               {9.0, 0.95, 8.0, 0.8},
               {2.5, 0.4, 2.5, 0.4},
               {"x", nullptr, 3.0, 0.25}};
  for (const Case& c : cases) {
    WorldTheme t;
    t.apply(Json{{"period", c.period}, {"active_fraction", c.fraction}});
    EXPECT_EQ(t.period, c.want_period);
    EXPECT_EQ(t.active_fraction, c.want_fraction);
  }
}

TEST(WorldTheme, LoadsThePackagedWorldAndItsColours) {
  Campaign c(engine::Args({"--campaign-save=/nonexistent/r.json"}));
  ASSERT_EQ(c.worlds().size(), 30u);
  auto first = WorldTheme::load(c.root(), c.worlds()[0]);
  EXPECT_EQ(first->surface, "crumble");
  EXPECT_EQ(first->world_number, 1);
  EXPECT_EQ(first->base.to_hex(), engine::Color::hex(c.worlds()[0].base).to_hex());
  auto last = WorldTheme::load(c.root(), c.worlds()[29]);
  EXPECT_EQ(last->surface, "portal");
  EXPECT_EQ(last->obstacle, "gauntlet");
  EXPECT_EQ(last->world_number, 30);
  // A catalogue entry without colours or a record keeps the defaults.
  auto bare = WorldTheme::load(c.root(), CampaignWorld{});
  EXPECT_EQ(bare->surface, "");
  EXPECT_EQ(bare->light.to_hex(), engine::Color::hex("f5deb3").to_hex());
}

TEST(LevelHint, SaysTheRealSealCount) {
  struct Case {
    // One to three are spelled out, twelve stays in digits, and zero drops the seal sentence. The
    // lock notice goes in front and leaves the rest unchanged.
    int runes;
    bool available;
    const char* text;
  } cases[] = {
      {0, true, "Lompat."},
      {1, true, "Lompat.  Aktifkan satu segel sebelum finis."},
      {2, true, "Lompat.  Aktifkan dua segel sebelum finis."},
      {3, true, "Lompat.  Aktifkan tiga segel sebelum finis."},
      {12, true, "Lompat.  Aktifkan 12 segel sebelum finis."},
      {2, false,
       "Terkunci — selesaikan level sebelumnya untuk membuka. Lompat.  Aktifkan dua segel sebelum "
       "finis."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(level_detail_hint(
                  Json{{"teaching_goal", "Lompat."}, {"goal", {{"runes_required", c.runes}}}},
                  c.available),
              c.text);
  EXPECT_EQ(level_detail_hint(Json::object(), true), "");
}

TEST(CampaignAccount, OfflineStandInRecordsNothing) {
  OfflineCampaignAccount a;
  EXPECT_FALSE(a.wallet_server_available());
  EXPECT_EQ(a.public_uid(), "");
  // Starting from "unset" tells a callback that ran with an empty id from one that did not run.
  // The check follows the call directly, so the answer has to arrive before begin_campaign_replay
  // returns.
  std::string got = "unset";
  a.begin_campaign_replay("u", 3, [&](const std::string& id) { got = id; });
  EXPECT_EQ(got, "");
}

}  // namespace
}  // namespace tumblo
