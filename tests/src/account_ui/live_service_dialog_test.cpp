// The live service dialog: its texts and rules as tables, and the dialog opened from the free-spin
// and modes screens against the account double: loading, claims, exchanges and draws with their
// reveal, the outcome table, refusals, lost answers and the journal across a closed dialog.

#include "src/ui/account/live_service_dialog.hpp"

#include <gtest/gtest.h>

#include "src/ui/account/live_service_model.hpp"
#include "src/stage/menu_stage_view.hpp"
#include "src/ui/modes_screen.hpp"
#include "src/ui/account/server_time.hpp"
#include "tests/src/account_ui/service_dialog_rig.hpp"

namespace {

using engine::Json;
using engine::Vec2;
using tumblo::LiveServiceDialog;
using tumblo::test::in;
using tumblo::test::label_text;
using tumblo::test::ServiceDialogRig;
using tumblo::test::service_fixture;
using tumblo::test::shown;
namespace live = tumblo::live;

// Checks the live service texts and rules as functions over JSON, then drives the dialog by
// pressing its buttons against scripted service answers. An action goes from a button, for draws
// and exchanges through a confirmation, into the journal and then to the service. A definite
// answer clears the journal and reloads the snapshot, while a lost one keeps the command for
// Retry. The dialog tests therefore compare the status text, the requests sent, has_pending() and
// the journal file. names() is the skin name lookup for the text tests; its empty result for an
// unknown skin makes the reward text fall back to the raw item id.
std::string names(int64_t skin) { return skin == 25 ? "Dizo Hoodie Jalanan" : ""; }

TEST(ServerTime, IsoTimesAndAmounts) {
  struct Case {
    const char* iso;
    int64_t unix;
  };
  // An offset is subtracted to reach UTC: 07:00 at +07:00 is 00:00, and 19:30 at -04:30 is 24:00,
  // which is midnight of the next day. Fractions of a second are dropped, and a missing time or
  // zone reads as midnight or UTC. Text that does not parse to its end gives 0, so "Zulu" fails
  // although it starts with a valid Z.
  const Case cases[] = {
      {"2027-01-01T00:00:00Z", 1798761600},
      {"2027-01-01T00:00:00.999Z", 1798761600},
      {"2027-01-01T00:00:00", 1798761600},
      {"2027-01-01T07:00:00+07:00", 1798761600},
      {"2027-01-01T07:00:00.5+0700", 1798761600},
      {"2026-12-31T19:30:00-04:30", 1798761600},
      {"2027-01-01", 1798761600},
      {"", 0},
      {"besok", 0},
      {"2027-13-01T00:00:00Z", 0},
      {"2027-01-01T25:00:00Z", 0},
      {"2027-01-01T00:00:00+7", 0},
      {"2027-01-01T00:00:00Zulu", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tumblo::iso_to_unix(c.iso), c.unix) << c.iso;
  struct Amount {
    Json v;
    int64_t n;
  };
  // A float counts when it is whole, so 5.0 gives 5 and 1.5 gives 0. Strings, null, booleans and
  // numbers too large for int64_t also give 0 instead of an error.
  for (const Amount& a : {Amount{5, 5}, Amount{-3, -3}, Amount{5.0, 5}, Amount{1.5, 0},
                          Amount{"5", 0}, Amount{nullptr, 0}, Amount{true, 0}, Amount{1e300, 0}})
    EXPECT_EQ(tumblo::whole_amount(a.v), a.n) << a.v;
  // The clock pairs a server time with the local reading at which it was taken: 1000 + (52.5 - 50)
  // = 1002.5.
  tumblo::ServerClock clock{1000.0, 50.0};
  EXPECT_DOUBLE_EQ(clock.now(52.5), 1002.5);
}

TEST(LiveServiceRules, RewardTextsAndCountdowns) {
  struct Case {
    Json award;
    const char* text;
  };
  // Parts come out in a fixed order (coins, diamonds, event currency, tickets, item) even when the
  // award lists tickets first. Zero and non-whole amounts are left out, so 2.5 coins and "7"
  // diamonds give an empty text. An item without a known skin name shows its id.
  const Case cases[] = {
      {{{"coins", 0}, {"tickets", 5}}, "5 Tiket"},
      {{{"tickets", 1}, {"coins", 120}}, "120 Koin · 1 Tiket"},
      {{{"coins", 1}, {"diamonds", 2}, {"event_currency", 3}, {"tickets", 4}, {"item", "skin:25"}},
       "1 Koin · 2 Diamond · 3 Mata uang event · 4 Tiket · Dizo Hoodie Jalanan"},
      {{{"item", "skin:999"}}, "skin:999"},
      {{{"item", "trail:polaris"}}, "trail:polaris"},
      {{{"coins", 2.5}, {"diamonds", "7"}}, ""},
      {Json::object(), ""},
      {Json::array(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(live::award_text(c.award, names), c.text) << c.award;
  // Hours are not folded into days, so 30 * 3600 seconds stay 30h. An end already past is held at
  // zero. A part second is rounded up: 3661.2 becomes 3662, which is 1h 01m 02s.
  EXPECT_EQ(live::countdown("Reset dalam", 1000 + 30 * 3600, 1000), "Reset dalam  30h 00m 00s");
  EXPECT_EQ(live::countdown("Reset dalam", 1000, 5000), "Reset dalam  0h 00m 00s");
  EXPECT_EQ(live::countdown("X", 3661.2, 0), "X  1h 01m 02s");
  EXPECT_EQ(tumblo::skin_of_item("skin:25"), 25);
  // The part after "skin:" must be a non-empty run of digits of limited length; otherwise the
  // result is -1, which a caller can tell from a real skin number.
  for (const char* bad : {"skin:", "skin:2a", "hat:25", "skin:-1", "skin:123456789012"})
    EXPECT_EQ(tumblo::skin_of_item(bad), -1) << bad;
}

TEST(LiveServiceRules, MissionsEventsAndBanners) {
  struct Claim {
    Json mission;
    bool enabled;
    const char* caption;
  };
  // Progress at or above the target allows the claim, and a set claimed flag overrides that.
  // Missing numbers read as 0, so an empty mission passes as 0 of 0.
  const Claim claims[] = {
      {{{"progress", 3}, {"target", 3}}, true, "Klaim"},
      {{{"progress", 4}, {"target", 3}}, true, "Klaim"},
      {{{"progress", 2}, {"target", 3}}, false, "Klaim"},
      {{{"progress", 3}, {"target", 3}, {"claimed", true}}, false, "Sudah diklaim"},
      {Json::object(), true, "Klaim"},
  };
  for (const Claim& c : claims) {
    EXPECT_EQ(live::claim_enabled(c.mission), c.enabled) << c.mission;
    EXPECT_EQ(live::claim_caption(c.mission), c.caption) << c.mission;
  }
  // An event mission is headed "Event" even if it also has a cadence. An unknown cadence falls
  // back to the daily heading.
  EXPECT_EQ(live::mission_heading({{"title", "A"}, {"event", "e"}, {"cadence", "weekly"}}), "Event · A");
  EXPECT_EQ(live::mission_heading({{"title", "A"}, {"cadence", "weekly"}}), "Mingguan · A");
  EXPECT_EQ(live::mission_heading({{"title", "A"}, {"cadence", "monthly"}}), "Harian · A");
  EXPECT_EQ(live::mission_line({{"progress", 1}, {"target", 3}, {"reward", {{"coins", 9}}}}, names),
            "1 / 3  ·  9 Koin");
  EXPECT_EQ(live::exchange_caption({{"cost", 25}, {"reward", {{"coins", 300}}}}, names),
            "300 Koin  ·  25 mata uang event");
  // A balance equal to the cost is enough; one below it is not.
  EXPECT_TRUE(live::exchange_enabled({{"balance", 25}}, {{"cost", 25}}));
  EXPECT_FALSE(live::exchange_enabled({{"balance", 24}}, {{"cost", 25}}));

  // Probabilities are summed per rarity: the two rare prizes give 0.1 + 0.05 = 15.00%. The prize
  // with a blank rarity adds no line, while one with an unreadable probability still gets a line
  // at 0.00%. The lines follow the pool and are not sorted by size, as the snapshot's Epic 2%
  // before Rare 15% shows further down.
  const Json pool = {{{"name", "A"}, {"rarity", "rare"}, {"probability", 0.1}},
                     {{"name", "B"}, {"rarity", "epic"}, {"probability", 0.02}},
                     {{"name", "C"}, {"rarity", "rare"}, {"probability", 0.05}},
                     {{"name", "D"}, {"rarity", ""}, {"probability", 0.5}},
                     {{"name", "E"}, {"probability", "x"}, {"rarity", "common"}}};
  EXPECT_EQ(live::rarity_lines(pool),
            (std::vector<std::string>{"Rare  15.00%", "Epic  2.00%", "Common  0.00%"}));
  // A pool that is not an array yields no lines, so a malformed banner can still be drawn on
  // screen.
  EXPECT_TRUE(live::rarity_lines("pool").empty());
  // The prize has no duplicate amount, and the text then shows 0 Koin instead of leaving the part
  // out.
  EXPECT_EQ(live::prize_line({{"name", "Topi"}, {"probability", 0.1}, {"pity_probability", 0.25}}),
            "Topi  ·  10.00% biasa  ·  25.00% saat jaminan  ·  Duplikat: 0 Koin");
  struct Draw {
    Json banner;
    const char* single;
    const char* multiple;
  };
  // The multiple caption multiplies the cost by the banner's own count, for example 5 draws at 100
  // make 500 Koin. The count is not fixed at 10.
  for (const Draw& d : {Draw{{{"currency", "tickets"}, {"cost", 1}, {"multiple", 10}},
                             "1 undian · 1 tiket", "10 undian · 10 tiket"},
                        Draw{{{"currency", "coins"}, {"cost", 100}, {"multiple", 5}},
                             "1 undian · 100 Koin", "5 undian · 500 Koin"},
                        Draw{{{"currency", "diamonds"}, {"cost", 3}, {"multiple", 10}},
                             "1 undian · 3 Diamond", "10 undian · 30 Diamond"}}) {
    EXPECT_EQ(live::draw_captions(d.banner).first, d.single);
    EXPECT_EQ(live::draw_captions(d.banner).second, d.multiple);
  }
  EXPECT_EQ(live::banner_pity_line({{"progress", 12}, {"pity", 50}, {"tickets", 3}}),
            "Pity 12 / 50  ·  Tiket 3");
  const Json draws = {{{"name", "Topi"}, {"duplicate", true}, {"coins", 80}}, {{"name", "Koin"}}};
  EXPECT_EQ(live::draw_titles(draws), "Topi (+80 Koin) · Koin");
  // The date is the first part of the timestamp. An entry with neither time nor draws keeps the
  // bare separator.
  EXPECT_EQ(live::history_line({{"created_at", "2026-12-30T10:00:00Z"}, {"result", {{"draws", draws}}}}),
            "2026-12-30  ·  Topi (+80 Koin) · Koin");
  EXPECT_EQ(live::history_line(Json::object()), "  ·  ");
}

TEST(LiveServiceRules, OutcomeTable) {
  struct Case {
    const char* outcome;
    const char* text;
  };
  // "purchased" is a wallet outcome and has no text of its own here, so it gets the same fallback
  // as an empty outcome.
  const Case cases[] = {
      {"drawn", "Undian selesai."},
      {"claimed", "Hadiah diklaim."},
      {"already_claimed", "Hadiah sudah diklaim."},
      {"insufficient_balance", "Saldo atau tiket tidak cukup."},
      {"exchanged", "Penukaran selesai."},
      {"already_owned", "Item sudah dimiliki."},
      {"purchased", "Aksi tidak tersedia. Perbarui aktivitas QEV."},
      {"", "Aksi tidak tersedia. Perbarui aktivitas QEV."},
  };
  for (const Case& c : cases) EXPECT_EQ(live::outcome_text(c.outcome), c.text) << c.outcome;
}

// Opens the dialog from either screen that offers it and holds the snapshot fixture. Tests that
// need a different answer on the snapshot route clear svc.canned before calling serve() again.
struct LiveRig : ServiceDialogRig {
  using ServiceDialogRig::ServiceDialogRig;
  Json snap = service_fixture("live_snapshot.json");
  void serve(const Json& body, int status = 200) { svc.can("GET /v1/game/live", status, body, true); }
  // Returns null if no dialog appeared, so callers assert on it. Otherwise it waits until the
  // first load has ended, and a test that holds that load back cannot use this helper.
  LiveServiceDialog* open_from_gacha() {
    engine::Node* s = screen("gacha");
    press(in(s, "GachaQev"));
    frames(0.2);
    auto* d = in<LiveServiceDialog>(s, LiveServiceDialog::NODE_NAME);
    if (d) settle([&] { return !d->busy(); });
    return d;
  }
  LiveServiceDialog* open_from_modes() {
    engine::Node* s = screen("modes", {{"tab", "activities"}});
    if (auto* m = dynamic_cast<tumblo::ModesScreen*>(s)) m->set_tab("activities");
    frames(0.2);
    auto* card = s->find_as<engine::Control>("Card_Aktivitas QEV");
    // A function that returns a value cannot use ASSERT_NE, so the failure is recorded here and
    // the null return ends the helper.
    EXPECT_NE(card, nullptr);
    if (!card) return nullptr;
    press(card->find_as<engine::BaseButton>("Action"));
    frames(0.2);
    auto* d = in<LiveServiceDialog>(s, LiveServiceDialog::NODE_NAME);
    if (d) settle([&] { return !d->busy(); });
    return d;
  }
  /// Presses the confirmation's button.
  void confirm(LiveServiceDialog* d) {
    // ASSERT_NE leaves this helper only; the calling test goes on and fails at its own later
    // checks.
    auto* c = in<tumblo::AccountDialog>(d, "Confirmation");
    ASSERT_NE(c, nullptr);
    press(in(c, "Confirm"));
  }
};

TEST(LiveServiceDialogScreen, SignedOutScreensShowTheNotice) {
  ServiceDialogRig r({1280, 720}, false);
  engine::Node* s = r.screen("gacha");
  tumblo::test::AccountDialogRig::press(in(s, "GachaQev"));
  r.frames(0.3);
  EXPECT_EQ(r.alert_text(), "Masuk ke akun QEV untuk melihat undian online.");
  EXPECT_EQ(in<LiveServiceDialog>(s, LiveServiceDialog::NODE_NAME), nullptr);
  // The notice comes from the signed-out state alone, without asking the service first.
  EXPECT_EQ(r.svc.requests().size(), 0u);
}

TEST(LiveServiceDialogScreen, PagesFromTheSnapshotWithPictures) {
  // Both orientations run the same checks, because the layout differs while the texts and button
  // states must not.
  for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
    const std::string w = std::to_string(int(size.x));
    LiveRig r(size);
    r.serve(r.snap);
    LiveServiceDialog* d = r.open_from_gacha();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->page(), live::GACHA);
    EXPECT_EQ(d->status(), "Koin QEV 1250  ·  Diamond QEV 40");
    const auto gets = r.svc.requests_to("/v1/game/live");
    ASSERT_EQ(gets.size(), 1u);
    // Gacha page: banner lines, rarity sums, a skin prize with its preview button, history.
    EXPECT_EQ(label_text(d, "Pity"), "Pity 12 / 50  ·  Tiket 3");
    EXPECT_EQ(label_text(d, "Rarity_0"), "Epic  2.00%");
    EXPECT_EQ(label_text(d, "Rarity_1"), "Rare  15.00%");
    EXPECT_NE(in(in<engine::Node>(d, "Prize_0"), "PreviewSkin"), nullptr);
    EXPECT_EQ(in(in<engine::Node>(d, "Prize_1"), "PreviewSkin"), nullptr);
    EXPECT_EQ(in(d, "DrawSingle")->text(), "1 undian · 1 tiket");
    EXPECT_EQ(in(d, "DrawMultiple")->text(), "10 undian · 10 tiket");
    EXPECT_EQ(label_text(d, "History"), "2026-12-30  ·  Topi Bintang (+80 Koin) · Koin");
    EXPECT_FALSE(shown(d, "ResultCard"));
    EXPECT_FALSE(shown(d, "Retry"));
    ASSERT_TRUE(r.dialog_shot("live_gacha_" + w));
    const engine::Rect2 rect = d->global_rect();
    EXPECT_GE(rect.position.x, 0);
    EXPECT_LE(rect.end().x, size.x);
    // Missions: the countdowns run on the server clock; a past end shows zero.
    r.press(in(d, "TabMissions"));
    EXPECT_EQ(d->page(), live::MISSIONS);
    auto* m0 = in<engine::Node>(d, "Mission_0");
    EXPECT_EQ(label_text(m0, "Heading"), "Harian · Selesaikan 3 level");
    EXPECT_EQ(label_text(m0, "Line"), "3 / 3  ·  120 Koin · 1 Tiket");
    EXPECT_FALSE(in(m0, "Claim")->disabled());
    const std::string first = label_text(m0, "Countdown");
    // The countdown is running, so a second may have passed between the load and this read. Both
    // values are accepted.
    EXPECT_TRUE(first == "Reset dalam  6h 30m 00s" || first == "Reset dalam  6h 29m 59s") << first;
    r.frames(2.0);
    EXPECT_NE(label_text(m0, "Countdown"), first);
    auto* m1 = in<engine::Node>(d, "Mission_1");
    EXPECT_EQ(label_text(m1, "Heading"), "Mingguan · Kumpulkan 500 koin");
    EXPECT_TRUE(in(m1, "Claim")->disabled());
    // The first 16 characters end right after "29h", which leaves out the minutes and seconds that
    // keep changing.
    EXPECT_EQ(label_text(m1, "Countdown").substr(0, 16), "Reset dalam  29h");
    auto* m2 = in<engine::Node>(d, "Mission_2");
    EXPECT_EQ(label_text(m2, "Heading"), "Event · Tendang 10 pelari");
    EXPECT_EQ(in(m2, "Claim")->text(), "Sudah diklaim");
    EXPECT_TRUE(in(m2, "Claim")->disabled());
    EXPECT_EQ(label_text(m2, "Countdown"), "Reset dalam  0h 00m 00s");
    ASSERT_TRUE(r.dialog_shot("live_missions_" + w));
    // Events: an offset end is read with its offset; a product above the balance is disabled.
    r.press(in(d, "TabEvents"));
    auto* ev = in<engine::Node>(d, "Event_0");
    EXPECT_EQ(label_text(ev, "Balance"), "Saldo event  40");
    // The event balance is 40, so the product for 25 can be bought and the one for 90 cannot.
    EXPECT_EQ(in(ev, "Exchange_0")->text(), "300 Koin  ·  25 mata uang event");
    EXPECT_FALSE(in(ev, "Exchange_0")->disabled());
    EXPECT_EQ(in(ev, "Exchange_1")->text(), "Dizo Hoodie Jalanan  ·  90 mata uang event");
    EXPECT_TRUE(in(ev, "Exchange_1")->disabled());
    ASSERT_TRUE(r.dialog_shot("live_events_" + w));
  }
}

TEST(LiveServiceDialogScreen, EmptyAndMalformedSnapshotsAndAFailedLoad) {
  LiveRig r({720, 1280});
  // Nearly all the fields have the wrong type: text for the time and the missions, a fraction for
  // the coins, numbers for the pool and the end. The dialog must still open, reading amounts as 0
  // and lists as empty. The banner keeps its place with a countdown of zero.
  r.serve({{"server_time", "soon"}, {"missions", "none"}, {"wallet", {{"coins", 1.5}}},
           {"banners", {{{"title", "Rusak"}, {"pool", 7}, {"ends_at", 12}}}}});
  LiveServiceDialog* d = r.open_from_gacha();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->status(), "Koin QEV 0  ·  Diamond QEV 0");
  EXPECT_EQ(label_text(in<engine::Node>(d, "MissionsPage"), "Empty"), "Belum ada misi QEV yang aktif.");
  EXPECT_EQ(label_text(in<engine::Node>(d, "EventsPage"), "Empty"), "Belum ada event QEV yang aktif.");
  EXPECT_EQ(label_text(in<engine::Node>(d, "Banner_0"), "Countdown"), "Undian berakhir dalam  0h 00m 00s");
  r.svc.canned.clear();
  r.serve(Json{{"banners", Json::array()}});
  r.press(in(d, "Reload"));
  r.settle([&] { return !d->busy(); });
  EXPECT_EQ(label_text(in<engine::Node>(d, "GachaPage"), "Empty"), "Belum ada undian QEV yang aktif.");
  ASSERT_TRUE(r.dialog_shot("live_empty_720"));
  // A failed reload keeps the content.
  r.svc.canned.clear();
  r.serve(Json::object(), 503);
  r.press(in(d, "Reload"));
  r.settle([&] { return !d->busy(); });
  EXPECT_EQ(d->status(), LiveServiceDialog::TEXT_LOAD_FAILED);
  EXPECT_EQ(label_text(in<engine::Node>(d, "GachaPage"), "Empty"), "Belum ada undian QEV yang aktif.");
}

TEST(LiveServiceDialogScreen, ClaimIsJournalledSentAndReloads) {
  LiveRig r;
  r.serve(r.snap);
  LiveServiceDialog* d = r.open_from_modes();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->page(), live::MISSIONS);
  r.press(in(in<engine::Node>(d, "Mission_0"), "Claim"));
  // The answer has not been handled yet at this point. The command must already be pending and on
  // disk, because closing the dialog now would otherwise lose it.
  EXPECT_TRUE(d->busy());
  EXPECT_TRUE(d->has_pending());
  EXPECT_TRUE(engine::exists(d->journal().path()));
  EXPECT_TRUE(in(d, "Reload")->disabled());
  // The status still shows the outcome after the reload that follows, so that reload must not
  // overwrite it with the balance line.
  ASSERT_TRUE(r.settle([&] { return !d->busy() && d->status() == "Hadiah diklaim."; }));
  const auto posts = r.svc.requests_to("/v1/game/live/action");
  ASSERT_EQ(posts.size(), 1u);
  const Json cmd = posts[0].json();
  EXPECT_EQ(engine::str_of(cmd, "action"), "claim");
  EXPECT_EQ(engine::str_of(cmd, "id"), "m-daily-run");
  EXPECT_EQ(engine::str_of(cmd, "selection"), "run_3");
  EXPECT_EQ(engine::str_of(cmd, "operation").size(), 43u);
  EXPECT_EQ(r.sent("/v1/game/live"), 2u);  // reloaded after the answer
  EXPECT_FALSE(d->has_pending());
  // The file goes once the answer is definite; left behind, it would make the next opening offer
  // Retry for a finished claim.
  EXPECT_FALSE(engine::exists(d->journal().path()));
  EXPECT_FALSE(shown(d, "Retry"));
}

TEST(LiveServiceDialogScreen, DrawRevealsRowsOneAfterAnotherAndTheWonSkin) {
  for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
    LiveRig r(size);
    r.serve(r.snap);
    LiveServiceDialog* d = r.open_from_gacha();
    ASSERT_NE(d, nullptr);
    r.svc.can("POST /v1/game/live/action", 200,
              Json{{"outcome", "drawn"},
                   {"draws", {{{"name", "Dizo Hoodie Jalanan"}, {"item", "skin:25"}},
                              {{"name", "Topi Bintang"}, {"item", "hat:star"}, {"duplicate", true}, {"coins", 80}},
                              {{"name", "Koin"}, {"item", "coins"}}}}});
    r.press(in(d, "DrawMultiple"));
    r.frames(0.1);
    // The draw waits for its confirmation, whose text is the button's caption.
    EXPECT_EQ(r.sent("/v1/game/live/action"), 0u);
    EXPECT_EQ(label_text(in<engine::Node>(d, "Confirmation"), "Text"), "10 undian · 10 tiket");
    r.confirm(d);
    // Waiting for the status text, and no longer, catches the rows in the middle of their reveal.
    // A longer wait would let the fades finish and break the alpha checks below.
    ASSERT_TRUE(r.pump_until([&] { return d->status() == "Undian selesai."; }));
    EXPECT_EQ(engine::str_of(r.svc.requests_to("/v1/game/live/action")[0].json(), "selection"), "multiple");
    EXPECT_EQ(d->page(), live::GACHA);
    EXPECT_TRUE(shown(d, "ResultCard"));
    auto* row0 = in<engine::Control>(d, "Draw_0");
    auto* row1 = in<engine::Control>(d, "Draw_1");
    auto* row2 = in<engine::Control>(d, "Draw_2");
    ASSERT_TRUE(row0 && row1 && row2);
    // The node named Draw_1 is itself the label, with no second one of that name inside it.
    EXPECT_EQ(row1->find_as<engine::Label>("Draw_1"), nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(row1)->text(), "Topi Bintang (+80 Koin)");
    EXPECT_LT(row0->modulate.a, 1.0);
    EXPECT_DOUBLE_EQ(row2->modulate.a, 0.0);
    // One fade length plus a small margin completes the first row. The third row starts later, so
    // it is still below half at the same moment.
    r.frames(LiveServiceDialog::ROW_FADE + 0.05);
    EXPECT_DOUBLE_EQ(row0->modulate.a, 1.0);
    EXPECT_LT(row2->modulate.a, 0.5);
    r.frames(1.0);
    EXPECT_DOUBLE_EQ(row2->modulate.a, 1.0);
    ASSERT_NE(d->preview(), nullptr);
    EXPECT_TRUE(d->preview()->is_visible_in_tree());
    EXPECT_EQ(d->preview()->skin(), 25);
    // The won skin is shown bare, without the cosmetics the account has equipped, and cheers once.
    EXPECT_EQ(d->preview()->outfit(), Json::object());
    EXPECT_EQ(d->preview()->cheers(), 1);
    EXPECT_DOUBLE_EQ(d->preview()->modulate.a, 1.0);
    // The app host makes the 3D podium stage.
    auto* stage = dynamic_cast<tumblo::MenuStageView*>(d->preview());
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->view()->hero(), nullptr);
    ASSERT_TRUE(r.dialog_shot("live_draw_reveal_" + std::to_string(int(size.x))));
  }
}

TEST(LiveServiceDialogScreen, ADrawWithoutASkinShowsNoPreviewAndReducedMotionShowsRowsAtOnce) {
  LiveRig r;
  r.reduce_motion(true);
  r.serve(r.snap);
  LiveServiceDialog* d = r.open_from_gacha();
  ASSERT_NE(d, nullptr);
  r.svc.can("POST /v1/game/live/action", 200,
            Json{{"outcome", "drawn"}, {"draws", {{{"name", "Koin"}, {"item", "coins"}}, {{"name", "Dizo"}, {"item", "skin:25"}}}}});
  r.press(in(d, "DrawSingle"));
  r.confirm(d);
  ASSERT_TRUE(r.pump_until([&] { return d->status() == "Undian selesai."; }));
  EXPECT_TRUE(shown(d, "ResultCard"));
  // No frames are pumped before these checks. With reduced motion the rows start at full alpha,
  // where the animated reveal starts its last row at 0.
  EXPECT_DOUBLE_EQ(in<engine::Control>(d, "Draw_0")->modulate.a, 1.0);
  EXPECT_DOUBLE_EQ(in<engine::Control>(d, "Draw_1")->modulate.a, 1.0);
  EXPECT_FALSE(d->preview()->is_visible_in_tree());
  EXPECT_EQ(d->preview()->cheers(), 0);
}

TEST(LiveServiceDialogScreen, OutcomesRefusalsAndLostAnswers) {
  LiveRig r;
  r.serve(r.snap);
  LiveServiceDialog* d = r.open_from_gacha();
  ASSERT_NE(d, nullptr);
  r.press(in(d, "TabEvents"));
  struct Case {
    int status;
    Json body;
    const char* text;
    bool retry;
  };
  // A known outcome counts as an answer under 409 just as under 200. The 404 and 422 rows are
  // definite refusals and leave nothing pending. After a 500 the result is unknown, so the command
  // is kept. That row has to stay last, because a pending command blocks further actions.
  const Case cases[] = {
      {200, {{"outcome", "exchanged"}}, "Penukaran selesai.", false},
      {409, {{"outcome", "already_owned"}}, "Item sudah dimiliki.", false},
      {200, {{"outcome", "insufficient_balance"}}, "Saldo atau tiket tidak cukup.", false},
      {200, {{"outcome", "mystery"}}, "Aksi tidak tersedia. Perbarui aktivitas QEV.", false},
      {422, {{"error", "bad"}}, "Aksi tidak tersedia. Perbarui aktivitas QEV.", false},
      {404, Json::object(), "Aksi tidak tersedia. Perbarui aktivitas QEV.", false},
      {500, Json::object(), "Hasil transaksi belum diterima. Pulihkan untuk memeriksa aksi yang sama.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    r.svc.can("POST /v1/game/live/action", c.status, c.body);
    const size_t before = r.sent("/v1/game/live/action");
    r.press(in(in<engine::Node>(d, "Event_0"), "Exchange_0"));
    r.confirm(d);
    // The dialog may be idle before the request goes out, so waiting for !busy() alone could end
    // at once. The higher request count proves that this row's command was sent.
    ASSERT_TRUE(r.pump_until([&] { return !d->busy() && r.sent("/v1/game/live/action") > before; }));
    r.settle([&] { return !d->busy(); });
    EXPECT_EQ(d->status(), c.text);
    EXPECT_EQ(shown(d, "Retry"), c.retry);
    EXPECT_EQ(d->has_pending(), c.retry);
  }
  // The retry resends the same command; a second action is refused meanwhile.
  const Json first = r.svc.requests_to("/v1/game/live/action").back().json();
  // Counted before the second press, so any extra request from the refused action would show.
  const size_t total = r.sent("/v1/game/live/action");
  r.press(in(in<engine::Node>(d, "Event_0"), "Exchange_0"));
  r.confirm(d);
  r.frames(0.1);
  EXPECT_EQ(r.sent("/v1/game/live/action"), total);
  // The refused exchange must not replace the stored command, or the first one could no longer be
  // recovered.
  EXPECT_EQ(d->pending(), first);
  ASSERT_TRUE(r.dialog_shot("live_retry_1280"));
  r.press(in(d, "Retry"));
  ASSERT_TRUE(r.settle([&] { return !d->busy() && !d->has_pending(); }));
  const Json again = r.svc.requests_to("/v1/game/live/action").back().json();
  // The whole command is compared, including its operation id. A retry with a fresh id would be a
  // new transaction and not a question about the old one.
  EXPECT_EQ(again, first);
  EXPECT_EQ(d->status(), "Hadiah diklaim.");  // the double's own answer
}

TEST(LiveServiceDialogScreen, ClosedMidRequestThenReopenedOffersTheSameOperation) {
  LiveRig r;
  r.serve(r.snap);
  LiveServiceDialog* d = r.open_from_gacha();
  ASSERT_NE(d, nullptr);
  // The double keeps this answer back until release(), which leaves time to close the dialog while
  // the request is open.
  tumblo::testing::AccountDouble::Canned held;
  held.hold = true;
  held.body = Json{{"outcome", "claimed"}}.dump();
  r.svc.can("POST /v1/game/live/action", held);
  r.press(in(d, "TabMissions"));
  r.press(in(in<engine::Node>(d, "Mission_0"), "Claim"));
  // Once the answer is held, the request is known to have reached the service, so the close below
  // really happens in the middle of it.
  ASSERT_TRUE(r.pump_until([&] { return r.svc.held_count() == 1; }));
  // The path and the command are copied now, because the dialog is gone once it has been closed.
  const std::string path = d->journal().path();
  const Json sent = r.svc.requests_to("/v1/game/live/action")[0].json();
  r.press(in(d, "CloseButton"));
  r.frames(0.1);
  r.svc.release();
  r.pump_until([&] { return r.svc.held_count() == 0; });
  // These frames give the late answer time to arrive. With its dialog closed it must not remove
  // the journal, which is still needed for the retry.
  r.frames(0.3);
  EXPECT_TRUE(engine::exists(path));
  r.svc.rearm();
  // Reopened: the journal is read and the retry offered before anything else.
  d = r.open_from_gacha();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(shown(d, "Retry"));
  EXPECT_EQ(in(d, "Retry")->text(), "Pulihkan transaksi");
  r.press(in(d, "Retry"));
  ASSERT_TRUE(r.settle([&] { return !d->busy() && !d->has_pending(); }));
  const auto posts = r.svc.requests_to("/v1/game/live/action");
  ASSERT_EQ(posts.size(), 2u);
  // The second post repeats the first exactly, although a new dialog object sent it from the
  // journal on disk.
  EXPECT_EQ(posts[1].json(), sent);
  EXPECT_FALSE(engine::exists(path));
}

TEST(LiveServiceDialogScreen, BusyLoadRefusesASecondLoadAndTheScreenOpensOnce) {
  LiveRig r;
  tumblo::testing::AccountDouble::Canned held;
  held.hold = true;
  held.body = r.snap.dump();
  r.svc.can("GET /v1/game/live", held);
  // Opened by hand, since open_from_gacha() would wait for a load that is being held back.
  engine::Node* s = r.screen("gacha");
  r.press(in(s, "GachaQev"));
  r.press(in(s, "GachaQev"));
  ASSERT_TRUE(r.pump_until([&] { return r.svc.held_count() == 1; }));
  int count = 0;
  // Counts the children by name, because a lookup by name would not reveal a second dialog from
  // the second press.
  for (const auto& c : s->children()) count += c->name() == LiveServiceDialog::NODE_NAME;
  EXPECT_EQ(count, 1);
  auto* d = in<LiveServiceDialog>(s, LiveServiceDialog::NODE_NAME);
  EXPECT_EQ(d->status(), "Memuat aktivitas QEV…");
  EXPECT_TRUE(in(d, "Reload")->disabled());
  // Calling the method directly goes past the disabled button, so this checks the guard inside
  // reload() itself.
  d->reload();
  r.frames(0.1);
  EXPECT_EQ(r.sent("/v1/game/live"), 1u);
  ASSERT_TRUE(r.dialog_shot("live_loading_1280"));
  // Closing while the load is held: its answer changes nothing.
  r.press(in(d, "CloseButton"));
  r.frames(0.1);
  r.svc.release();
  r.pump_until([&] { return r.svc.held_count() == 0; });
  r.frames(0.3);
  // The late answer must neither bring the dialog back nor touch the one that was closed.
  EXPECT_EQ(in<LiveServiceDialog>(s, LiveServiceDialog::NODE_NAME), nullptr);
}

}  // namespace
