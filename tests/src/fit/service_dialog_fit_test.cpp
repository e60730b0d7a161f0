// The account service dialogs of a signed-in account, filled with the longest content the
// service sends and the longest texts the dialogs show, keep every control inside the view and
// its clip at every size; a list longer than its area brings its last control into view when
// dragged. A picture per dialog, state and size lands in test-output/fit/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/url_opener.hpp"
#include "src/ui/account/account_management_dialog.hpp"
#include "src/ui/account/live_service_dialog.hpp"
#include "src/ui/account/online_economy_dialog.hpp"
#include "src/ui/account/qev_account_dialog.hpp"
#include "src/ui/account/registration_dialog.hpp"
#include "src/ui/account/star_pass_dialog.hpp"
#include "tests/src/account_ui/service_dialog_rig.hpp"
#include "tests/src/fit/fit_check.hpp"
#include "tests/src/fit/fit_rig.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;

// The `.test` domain is reserved and has no public hosts, so an address built on this origin leads
// nowhere real even if something did follow it.
constexpr const char* LEGAL_ORIGIN = "https://legal.example.test";
constexpr const char* LONG_EMAIL = "anggun.permatasari.wijayakusuma@surel-keluarga-besar.example.test";
constexpr const char* LONG_USERNAME = "PemainTumbloPalingSetiaSelamanya";
constexpr const char* TOKEN = "Zm9vYmFyYmF6cXV4cXV1eGNvcmdlZ3JhdWx0d2FsZG8";  // 43 token characters
constexpr const char* LONG_PASSWORD = "kuda-laut-berenang-di-samudra-biru-2027";
// Must equal the dialog's loading text to the letter. The waits on the documents end as soon as
// the status differs from this, so with other wording they would end at the first look and the
// checks would run on a dialog that is still loading.
constexpr const char* LOADING_DOCUMENTS = "Memuat dokumen resmi...";

// An award with every part a reward line names.
Json full_award(int k, const char* item) {
  // `k` shifts the amounts a little so that neighbouring rewards can be told apart in a picture: k
  // = 3 gives 125003 coins and 2503 diamonds, with the same number of digits.
  Json a = {{"coins", 125000 + k}, {"diamonds", 2500 + k}, {"event_currency", 9999}, {"tickets", 250}};
  // A null `item` leaves the key out altogether instead of storing an empty value.
  if (item) a["item"] = item;
  return a;
}

// A live snapshot whose three pages run well past the dialog: a dozen missions, three events
// with their shops and two banners with full pools, all with the longest titles and rewards.
Json live_snapshot() {
  const char* skins[] = {"skin:47", "skin:25", "skin:59", "skin:31"};
  Json missions = Json::array();
  // The remainders mix the states a row can show. Missions 0, 3, 6 and 9 are weekly and the others
  // daily; 0, 4 and 8 stand at 9999 of 9999 and are unclaimed; 1, 5 and 9 are claimed; the
  // remaining six are part way.
  for (int i = 0; i < 12; ++i)
    missions.push_back(
        {{"id", "m-" + std::to_string(i)},
         {"key", "mission-key-" + std::to_string(i)},
         {"title", "Menangkan tiga lomba Menara Lava berturut-turut tanpa tersingkir di babak pertama #" +
                       std::to_string(i + 1)},
         {"cadence", i % 3 == 0 ? "weekly" : "daily"},
         {"progress", i % 4 == 0 ? 9999 : 1234},
         {"target", 9999},
         {"reward", full_award(i, skins[i % 4])},
         {"claimed", i % 4 == 1},
         {"ends_at", "2027-02-11T23:59:59.999Z"}});
  // Gives the first three missions an event name and leaves the key absent on the other nine, so
  // both kinds of row appear on the page. It has to follow the loop above, which creates the
  // elements it indexes.
  for (int i = 0; i < 3; ++i) missions[i]["event"] = "festival";
  Json events = Json::array();
  for (int e = 0; e < 3; ++e) {
    Json shop = Json::array();
    // Product ids start again at p-0 in each event, so a product is identified by its event and
    // its own id together. Even products carry the skin, odd ones the trail.
    for (int p = 0; p < 5; ++p)
      shop.push_back({{"id", "p-" + std::to_string(p)},
                      {"reward", full_award(p, p % 2 ? "trail:polaris" : "skin:47")},
                      {"cost", 99999}});
    events.push_back({{"id", "e-" + std::to_string(e)},
                      {"title", "Festival Bintang Jatuh Musim Hujan — Pekan Persahabatan Seluruh Pulau " +
                                    std::to_string(e + 1)},
                      {"balance", 123456},
                      {"ends_at", "2027-03-01T00:00:00Z"},
                      {"exchange_until", "2027-03-08T00:00:00Z"},
                      {"shop", shop}});
  }
  Json banners = Json::array();
  // One entry for each item of a pool. The loop below indexes this with k from 0 to 5 and no
  // bounds check, so a longer pool needs a longer array.
  const char* rarities[] = {"common", "rare", "epic", "legend", "mythic", "rare"};
  // The two banners differ in currency: b = 0 is paid in diamonds, b = 1 in tickets. The
  // draw_result state draws from "b-0", so the first id has to stay as it is.
  for (int b = 0; b < 2; ++b) {
    Json pool = Json::array();
    for (int k = 0; k < 6; ++k)
      pool.push_back({{"name", "Kiko Penyihir Gerhana Edisi Kolektor Emas Bertabur Permata " +
                                   std::to_string(k + 1)},
                      {"item", k % 2 ? std::string("skin:47") : "trail:polaris"},
                      {"rarity", rarities[k]},
                      {"probability", 0.123456},
                      {"pity_probability", 0.987654},
                      {"duplicate_coins", 125000}});
    banners.push_back({{"id", "b-" + std::to_string(b)},
                       {"title", "Undian Gerhana Bulan Purnama Raya Kolektor Edisi Terbatas " +
                                     std::to_string(b + 1)},
                       {"ends_at", "2027-01-31T00:00:00Z"},
                       {"currency", b ? "tickets" : "diamonds"},
                       {"progress", 88},
                       {"pity", 90},
                       {"tickets", 12345},
                       {"cost", 3000},
                       {"multiple", 10},
                       {"pool", pool}});
  }
  Json history = Json::array();
  // Six results of ten draws make sixty history entries, every second one a duplicate. The last
  // digit of the day is h % 2, which keeps it at 30 or 31; using h itself would give days that do
  // not exist from h = 2 on.
  for (int h = 0; h < 6; ++h) {
    Json draws = Json::array();
    for (int k = 0; k < 10; ++k)
      draws.push_back({{"name", "Kiko Penyihir Gerhana"}, {"item", "skin:47"}, {"duplicate", k % 2 == 0},
                       {"coins", 125000}});
    history.push_back({{"created_at", "2026-12-3" + std::to_string(h % 2) + "T10:00:00Z"},
                       {"result", {{"draws", draws}}}});
  }
  // The time is in milliseconds. Each end time above lies after it, so the missions, events and
  // banners are still running at this clock; moving it past them would fill the dialog with
  // expired content.
  return {{"server_time", 1798761600000},  // 2027-01-01T00:00:00Z
          {"wallet", {{"coins", 987654321}, {"diamonds", 123456789}}},
          {"missions", missions},
          {"events", events},
          {"banners", banners},
          {"history", history}};
}

// The longest item name of the economy catalogue below.
constexpr const char* LONGEST_ITEM = "wings:naga";

// A server wallet with a catalogue of every category, the longest names and the largest prices.
Json economy_snapshot() {
  // Plain rows for the table below, turned into Json afterwards. The price is 64 bits wide, as are
  // the wallet's larger sums.
  struct Item {
    const char* id;
    const char* name;
    const char* slot;
    const char* rarity;
    const char* acquisition;
    int64_t price;
    const char* currency;
  };
  // The ids become keys of the catalogue object, so they must be unique: a repeated id would
  // overwrite the earlier row and shrink the list. Items that come from gacha, events or missions
  // have price 0.
  const Item items[] = {
      {"skin:24", "Dizo Jersey", "skin", "common", "shop", 0, "coin"},
      {"skin:47", "Kiko Penyihir Gerhana Edisi Kolektor", "skin", "mythic", "shop", 999999999, "coin"},
      {"skin:31", "Momo Petani Stroberi Musim Panen Raya", "skin", "epic", "gacha", 0, "diamond"},
      {"hat:crown", "Mahkota Emas Raja Samudra Bertatahkan Mutiara", "hat", "legend", "shop", 99999999, "diamond"},
      {"hat:beanie", "Kupluk Rajut Hangat", "hat", "common", "shop", 30, "coin"},
      {"glasses:star", "Kacamata Bintang Berkilau Pelangi", "glasses", "rare", "event", 0, "coin"},
      {"body:cape", "Jubah Pahlawan Angin Utara Berlapis Sutra", "body", "epic", "shop", 123456789, "coin"},
      {LONGEST_ITEM, "Sayap Naga Samudra Legendaris Edisi Festival Bulan Purnama", "wings", "mythic",
       "shop", 999999999, "diamond"},
      {"backpack:shell", "Ransel Cangkang Kura-Kura Penjelajah", "backpack", "rare", "mission", 0, "coin"},
      {"profile_frame:starlight", "Bingkai Cahaya Bintang Gemerlap", "profile_frame", "epic", "mission", 0, "diamond"},
      {"trail:polaris", "Jejak Polaris Pengembara Langit Malam", "trail", "legend", "event", 0, "diamond"},
      {"jump_fx:confetti", "Efek Lompat Konfeti Perayaan Meriah", "jump_fx", "rare", "shop", 45000, "coin"},
      {"victory_animation:supernova", "Animasi Kemenangan Supernova Membahana", "victory_animation", "mythic",
       "gacha", 0, "diamond"},
      {"elimination_effect:starfall", "Efek Tersingkir Hujan Bintang Jatuh", "elimination_effect", "legend",
       "shop", 250000, "diamond"},
      {"emote:honk", "Klakson Bebek Karet Kesayangan", "emote", "common", "shop", 5, "diamond"},
      {"emote:wave", "Lambaian Tangan Penuh Semangat Pagi", "emote", "common", "shop", 1500, "coin"},
  };
  Json catalog = Json::object();
  for (const Item& i : items)
    catalog[i.id] = {{"name", i.name}, {"slot", i.slot}, {"rarity", i.rarity}, {"acquisition", i.acquisition},
                     {"price", i.price}, {"currency", i.currency}};
  Json history = Json::array();
  // Thirty rows, each naming the longest item with nine-digit deltas, so that the history state
  // overruns its area, as its `must_scroll` demands.
  for (int h = 0; h < 30; ++h)
    history.push_back({{"id", "tx-" + std::to_string(h)}, {"action", "purchase"}, {"item_id", LONGEST_ITEM},
                       {"coins_delta", -999999999}, {"diamonds_delta", -123456789}});
  // The parts have to agree with each other. The three equipped items are also in the inventory,
  // while LONGEST_ITEM is not, so selecting it shows an item the player lacks. The wallet covers
  // its price: 1234567890 diamonds against 999999999. The coin balance does not fit in 32 bits.
  return {{"catalog", catalog},
          {"wallet", {{"coins", 9876543210}, {"diamonds", 1234567890}}},
          {"inventory", {"skin:24", "hat:beanie", "emote:honk", "trail:polaris", "skin:31"}},
          {"equipped", {{"skin", "skin:31"}, {"hat", "hat:beanie"}, {"trail", "trail:polaris"}}},
          {"history", history},
          {"next_cursor", "c-2"}};
}

// A Rodu Zada season of all 100 tiers, each with a free and a premium reward (items among
// them), picked from a history of several seasons.
Json star_pass_snapshot() {
  Json tiers = Json::array();
  // Tier i starts at (i - 1) * 1000 xp, so tier 1 starts at 0 and tier 47 at 46000. Tier 7 gives
  // 7000 coins and 0 tickets on the free track, which puts a zero amount among the rewards.
  for (int i = 1; i <= 100; ++i) {
    Json free = {{"coins", 1000 * i}, {"tickets", i % 7}};
    Json premium = {{"diamonds", 10 * i}, {"tickets", 5}, {"coins", 25000}};
    // Assigning replaces the whole reward, so every tenth free tier holds an item and no coins or
    // tickets. Every fifth premium tier is replaced in the same way below but keeps 5000 coins
    // beside its item; at tier 10 both tracks therefore have items.
    if (i % 10 == 0) free = {{"item", "trail:polaris"}, {"item_info", {{"name", "Jejak Polaris Pengembara"}}}};
    if (i % 5 == 0)
      premium = {{"coins", 5000}, {"item", "skin:47"}, {"item_info", {{"name", "Kiko Penyihir Gerhana"}}}};
    tiers.push_back({{"xp", (i - 1) * 1000}, {"free", free}, {"premium", premium}});
  }
  Json season = {{"id", "s-4"},
                 {"title", "Season Gerhana Bulan Purnama Raya"},
                 {"ends_at", "2027-02-14T23:59:59Z"},
                 {"tiers", tiers},
                 {"claims_open", true},
                 {"active", true},
                 {"premium_diamonds", 99999},
                 {"level_diamonds", 9999}};
  Json history = Json::array();
  // Runs from the newest season to the oldest. The first id, s-4, is that of the season shown
  // above, so the current season is found in its own history.
  for (int s = 4; s >= 1; --s)
    history.push_back({{"id", "s-" + std::to_string(s)},
                       {"title", "Season Gerhana Bulan Purnama Raya Bagian " + std::to_string(s)}});
  Json claims = Json::array();
  // Claims cover free levels 1 to 30 while the player stands at level 47. That leaves free levels
  // 31 to 47 reached but unclaimed, and the premium track, which the player owns, without a claim.
  for (int l = 1; l <= 30; ++l) claims.push_back({{"track", "free"}, {"level", l}});
  return {{"server_time", 1798761600000},
          {"season", season},
          {"history", history},
          {"player", {{"level", 47}, {"natural_level", 45}, {"xp", 45500}, {"diamonds", 123456789},
                      {"premium", true}, {"premium_badge", true}}},
          {"claims", claims}};
}

Json legal_documents() {
  return {{"documents",
           {{{"kind", "terms"}, {"version", "2026-12-01-revisi-17"}, {"url", std::string(LEGAL_ORIGIN) + "/terms"}},
            {{"kind", "privacy"}, {"version", "2026-12-01-revisi-9"}, {"url", std::string(LEGAL_ORIGIN) + "/privacy"}}}}};
}

// A scroll area of a dialog, found by name, that must bring its last control into view.
struct Scroll {
  // Looked up below the control that `open` returned, which may be an inner window and not the
  // whole dialog.
  const char* name;
  // Hands the drag direction to `drag_to_last`; the star pass's "Levels" is the one area that is
  // dragged sideways.
  bool horizontal = false;
  bool must_scroll = false;  // the content is meant to run past the area at every size
};

// One dialog in one state: how to open and fill it over the settings screen, and its scroll areas.
struct DialogState {
  // The name TUMBLO_FIT_ONLY selects by, shared by all states of a dialog.
  const char* dialog;
  // Must be unique within its dialog: the two names and the size form the picture's file name, so
  // a repeated pair would overwrite the earlier picture.
  const char* state;
  // Returns the control the fit rules are run on, or null when it could not be opened, which the
  // test reports as a failure. It cans the service's answers itself, since the test clears them
  // before each state.
  std::function<engine::Control*(ServiceDialogRig&, engine::Node& parent)> open;
  // Left empty for a state with nothing to drag; the test then checks and pictures it just once.
  std::vector<Scroll> scrolls = {};
};

engine::LineEdit* field(engine::Node* d, const char* name) { return in<engine::LineEdit>(d, name); }

// A failed ASSERT returns from this helper alone, so the caller carries on with the dialog as it
// is, and the failure is still recorded.
void check(engine::Node* d, const char* name) {
  auto* b = in<engine::BaseButton>(d, name);
  ASSERT_NE(b, nullptr) << name;
  b->set_pressed(true);
}

// Reads the label afresh on each call, which lets the waits below use it inside their conditions.
std::string status_of(engine::Node* d) { return label_text(d, "Status"); }

// Presses `button` at the foot of the dialog's column, scrolled there as a player would, and
// waits until `done`: the status line with the answer must then show in the scroll area.
template <class Done>
void press_at_foot(ServiceDialogRig& r, engine::Node* d, const char* button, Done done) {
  auto* scroll = in<SwipeScroll>(d, "Scroll");
  auto* b = in(d, button);
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(b, nullptr) << button;
  // The positions that `ensure_visible` works from come from the layout, so it must be up to date
  // before the scroll.
  r.gui->update_layout();
  scroll->ensure_visible(b, false);
  scroll->set_scroll(scroll->offset());
  r.frames(0.1);
  AccountDialogRig::press(b);
  // An EXPECT, not an ASSERT: when no answer comes, the position of the status line is still
  // checked, which tells more about what went wrong.
  EXPECT_TRUE(r.settle(done)) << "no answer after " << button;
  r.frames(0.2);
  // The answer can be longer than the text it replaces and push its neighbours down, so the
  // rectangles are read after a new layout.
  r.gui->update_layout();
  auto* status = in<engine::Control>(d, "Status");
  ASSERT_NE(status, nullptr);
  const engine::Rect2 area = scroll->global_rect(), shown = status->global_rect();
  // Both rectangles are in global units, with half a unit allowed for rounding. For an area from
  // 100 to 500, a status from 99.6 to 480 passes and one that ends at 501 fails. A status taller
  // than the area by more than that allowance fails wherever it stands.
  EXPECT_TRUE(shown.position.y >= area.position.y - 0.5 && shown.end().y <= area.end().y + 0.5)
      << "the answer \"" << status_of(d) << "\" shows outside the scroll area";
}

// Nothing is pressed that opens a document, so the browser is never started.
engine::UrlOpener& no_browser() {
  // Static, so the reference handed to the dialogs stays valid after this function and the test
  // body have returned.
  static engine::UrlOpener urls("true");
  return urls;
}

// The registration dialog of `mode` with its documents loaded, every field filled and both
// boxes checked; `confirm` presses the confirmation and waits for its (failing) answer.
engine::Control* registration(ServiceDialogRig& r, engine::Node& parent, const char* mode, bool confirm) {
  // Canned before the dialog opens, so that the answer is ready by the time it asks for its
  // documents.
  r.svc.can("GET /v1/legal/documents", 200, legal_documents(), true);
  auto* d = RegistrationDialog::open(parent, *r.account, mode, no_browser());
  if (!d) return nullptr;
  // Ends on a loaded list and on a failed load alike, since both replace the loading text.
  r.settle([&] { return status_of(d) != LOADING_DOCUMENTS; });
  // One loop serves both modes: a field that is absent or hidden in the current mode is skipped.
  // The first entry is spelled as a std::pair because the braced ones after it take their type
  // from it.
  for (const auto& [name, text] : {std::pair{"Email", LONG_EMAIL}, {"Username", LONG_USERNAME},
                                   {"Token", TOKEN}, {"Password", LONG_PASSWORD}})
    if (auto* f = field(d, name); f && f->is_visible_in_tree()) r.type(f, text);
  check(d, "TermsBox");
  check(d, "PrivacyBox");
  if (confirm) {
    // Kept from before the press, because any other text counts as the answer. An answer worded
    // exactly like the old status would not be noticed and the wait would run out.
    const std::string before = status_of(d);
    press_at_foot(r, d, "ConfirmButton", [&] { return status_of(d) != before; });
  }
  return d;
}

engine::Control* deletion(ServiceDialogRig& r, engine::Node& parent, bool submit) {
  auto* d = AccountDeletionDialog::open(parent, *r.account, {"qev", "google"});
  if (!d) return nullptr;
  r.frames(0.1);
  r.type(field(d, "Password"), LONG_PASSWORD);
  check(d, "Consent");
  // Without `submit` the form is left filled and unsent, which is the "confirm" state.
  if (submit) {
    // A wrong password: the service refuses the confirmation and nothing is pending.
    r.svc.can("POST /v1/account/deletion/confirm", 401, Json{{"error", {{"code", "unauthorized"}}}});
    // Waits for the exact refusal and not for just any change, so another error text is reported
    // as no answer.
    press_at_foot(r, d, "Submit", [&] {
      return status_of(d) == "Permintaan belum diterima. Periksa kredensial dan coba lagi.";
    });
  }
  return d;
}

engine::Control* recovery(ServiceDialogRig& r, engine::Node& parent, bool reset) {
  auto* d = PasswordRecoveryDialog::open(parent, *r.account);
  if (!d) return nullptr;
  r.frames(0.1);
  r.type(field(d, "Email"), LONG_EMAIL);
  r.type(field(d, "Proof"), TOKEN);
  r.type(field(d, "NewPassword"), LONG_PASSWORD);
  if (reset) {
    // The longest answer the dialog shows.
    AccountDialogRig::press(in(d, "ResetPassword"));
    // Waits for this one sentence, so it has to be changed together with the dialog's wording.
    r.settle([&] { return status_of(d) == "Reset belum berhasil. Periksa token dan password baru."; });
  }
  return d;
}

// `page` picks the tab: the states below use 0 for missions, 1 for events and 2 for gacha. The
// same snapshot fills all three.
engine::Control* live(ServiceDialogRig& r, engine::Node& parent, int page) {
  r.svc.can("GET /v1/game/live", 200, live_snapshot(), true);
  auto* d = LiveServiceDialog::open(parent, *r.account, page);
  if (!d) return nullptr;
  // Both conditions are needed: `busy()` alone could be false before the load has begun, and the
  // loading text is then still showing.
  r.settle([&] { return !d->busy() && d->status() != "Memuat aktivitas QEV…"; });
  return d;
}

// Ten draws of the longest names, the first a skin, as a multiple draw answers.
Json long_draws() {
  Json draws = Json::array();
  // Draw 0 is a new skin and the nine after it are duplicate trails, so the result shows both
  // kinds of row.
  for (int k = 0; k < 10; ++k)
    draws.push_back({{"name", "Kiko Penyihir Gerhana Edisi Kolektor Emas Bertabur Permata"},
                     {"item", k == 0 ? "skin:47" : "trail:polaris"},
                     {"duplicate", k > 0},
                     {"coins", 125000}});
  return {{"outcome", "drawn"}, {"draws", draws}};
}

engine::Control* economy(ServiceDialogRig& r, engine::Node& parent) {
  r.svc.can("GET /v1/game/economy", 200, economy_snapshot(), true);
  auto* d = OnlineEconomyDialog::open(parent, *r.account);
  if (!d) return nullptr;
  r.settle([&] { return !d->busy() && d->status() != "Memuat saldo dan inventaris…"; });
  // The catalogue arrives with the answer, so the item can be selected only after the wait. It has
  // a very long name and a nine-digit price, which strains the detail area most.
  d->select(LONGEST_ITEM);
  return d;
}

const std::vector<DialogState>& dialog_states() {
  // Built on the first call and then shared by all sizes; the entries hold no rig or dialog of
  // their own, as both are passed in when a state is opened.
  static const std::vector<DialogState> v = {
      {"registration", "filled",
       [](ServiceDialogRig& r, engine::Node& p) { return registration(r, p, "", false); }, {{"Scroll"}}},
      {"registration", "error",
       [](ServiceDialogRig& r, engine::Node& p) { return registration(r, p, "", true); }, {{"Scroll"}}},
      {"registration", "guest_link_error",
       [](ServiceDialogRig& r, engine::Node& p) { return registration(r, p, "guest_link", true); },
       {{"Scroll"}}},
      {"registration", "no_documents",
       [](ServiceDialogRig& r, engine::Node& p) -> engine::Control* {
         // The service fails, so there are no documents to agree to. The fields stay empty and the
         // boxes unchecked, and what is judged is the dialog with its failure text.
         r.svc.can("GET /v1/legal/documents", 503, Json::object(), true);
         auto* d = RegistrationDialog::open(p, *r.account, "", no_browser());
         if (d) r.settle([&] { return status_of(d) != LOADING_DOCUMENTS; });
         return d;
       },
       {{"Scroll"}}},
      {"account_deletion", "confirm",
       [](ServiceDialogRig& r, engine::Node& p) { return deletion(r, p, false); }, {{"Scroll"}}},
      {"account_deletion", "refused",
       [](ServiceDialogRig& r, engine::Node& p) { return deletion(r, p, true); }, {{"Scroll"}}},
      {"password_recovery", "filled",
       [](ServiceDialogRig& r, engine::Node& p) { return recovery(r, p, false); }},
      {"password_recovery", "error",
       [](ServiceDialogRig& r, engine::Node& p) { return recovery(r, p, true); }},
      {"live_service", "missions", [](ServiceDialogRig& r, engine::Node& p) { return live(r, p, 0); },
       {{"Pages", false, true}}},
      {"live_service", "events", [](ServiceDialogRig& r, engine::Node& p) { return live(r, p, 1); },
       {{"Pages", false, true}}},
      {"live_service", "gacha", [](ServiceDialogRig& r, engine::Node& p) { return live(r, p, 2); },
       {{"Pages", false, true}}},
      {"live_service", "draw_result",
       [](ServiceDialogRig& r, engine::Node& p) -> engine::Control* {
         // `live` returns a plain control, so the cast regains the dialog's own methods. It also
         // yields null when `live` did, so one test covers both failures.
         auto* d = dynamic_cast<LiveServiceDialog*>(live(r, p, 2));
         if (!d) return nullptr;
         // The draw's answer is put in place after the dialog has loaded and before the action is
         // sent.
         r.svc.can("POST /v1/game/live/action", 200, long_draws());
         d->start_action("draw", "b-0", "multiple");
         r.settle([&] { return !d->busy() && d->status() == "Undian selesai."; });
         r.frames(2.0);  // the rows and the preview fade in
         return d;
       },
       {{"Pages", false, true}}},
      {"live_service", "confirmation",
       [](ServiceDialogRig& r, engine::Node& p) -> engine::Control* {
         auto* d = dynamic_cast<LiveServiceDialog*>(live(r, p, 1));
         if (!d) return nullptr;
         // Exists because the snapshot's events have shops; the button belongs to the events page,
         // hence page 1 above.
         auto* exchange = in(d, "Exchange_0");
         if (!exchange) return nullptr;
         // The confirmation's text is the full caption, however the button shortened it.
         AccountDialogRig::press(exchange);
         r.frames(0.2);
         // Hands back the confirmation and not the dialog behind it, so the fit rules judge the
         // confirmation alone. Null here, when none appeared, is reported as a dialog that could
         // not be opened.
         return in<engine::Control>(d, "Confirmation");
       }},
      {"online_economy", "wallet", economy, {{"ListScroll", false, true}, {"Scroll"}}},
      {"online_economy", "history",
       [](ServiceDialogRig& r, engine::Node& p) -> engine::Control* {
         auto* d = dynamic_cast<OnlineEconomyDialog*>(economy(r, p));
         if (!d) return nullptr;
         d->open_history();
         r.frames(0.2);
         // The history window is the control under test here, so the "Scroll" named below is
         // looked up inside it and not in the economy dialog, whose wallet state lists an area of
         // the same name.
         return in<engine::Control>(d, EconomyHistoryWindow::NODE_NAME);
       },
       {{"Scroll", false, true}}},
      {"star_pass", "season",
       [](ServiceDialogRig& r, engine::Node& p) -> engine::Control* {
         r.svc.can("GET /v1/game/star-pass", 200, star_pass_snapshot(), true);
         auto* d = StarPassDialog::open(p, *r.account);
         if (!d) return nullptr;
         r.settle([&] { return !d->busy() && d->status() != "Memuat Rodu Zada QEV…"; });
         return d;
       },
       {{"Levels", true, true}, {"Scroll"}}},
  };
  return v;
}

class ServiceDialogFit : public ::testing::TestWithParam<ScaledSize> {};

// One rig serves all states at a size, so each turn of the loop has to undo the one before: it
// clears the answers, leaves the settings screen and closes the dialog.
TEST_P(ServiceDialogFit, FullContentFitsAndScrollsIntoReach) {
  const FitSize& size = GetParam().size;
  const double scale = GetParam().scale;
  const std::string size_name = std::string(size.name) + GetParam().suffix;
  ServiceDialogRig r(size.window, true, size.args);
  r.host->set_wipe(0);
  if (scale != 1.0) {
    // Comes before `view` is read, because the visible size in units depends on the UI scale; a
    // rectangle taken earlier would let controls pass that lie outside the real view.
    set_ui_scale(r, scale);
    r.frames(0.3);
  }
  const engine::Rect2 view(Vec2(), r.gui->visible_size());
  FitOptions rules;
  rules.whole_words = true;
  // TUMBLO_FIT_ONLY=star_pass,live_service narrows a run to some dialogs while working on them.
  const char* only = std::getenv("TUMBLO_FIT_ONLY");
  for (const DialogState& s : dialog_states()) {
    // The commas on both sides make whole names match: with "star_pass,live_service" the dialog
    // live_service is run, while "live" would select nothing. When the variable is not set, all
    // dialogs run.
    if (only && ("," + std::string(only) + ",").find("," + std::string(s.dialog) + ",") == std::string::npos)
      continue;
    const std::string what = std::string(s.dialog) + " " + s.state + " " + size.name + scale_name(scale);
    SCOPED_TRACE(what);
    // Otherwise an answer from an earlier state, such as the 503 for the documents, could still be
    // served to this one.
    r.svc.canned.clear();
    // Going through the lobby makes the settings screen be entered anew for each state.
    r.go("lobby");
    engine::Node* settings = r.screen("settings", {{"tab", "account"}});
    if (!settings || r.router().current_name() != "settings") {
      ADD_FAILURE() << what << ": the settings screen could not be reached";
      // Goes on with the next state, so one broken dialog does not hide the results of the others.
      continue;
    }
    engine::Control* d = s.open(r, *settings);
    if (!d) {
      ADD_FAILURE() << what << ": the dialog could not be opened";
      continue;
    }
    r.host->set_wipe(0);
    r.frames(0.8);
    // The rules compare rectangles, so the layout must match the state reached after the frames
    // above.
    r.gui->update_layout();
    for (const std::string& fault : FitCheck(view, rules).run(d, what)) ADD_FAILURE() << fault;
    const std::string shot = std::string(s.dialog) + "_" + s.state + "_" + size_name;
    EXPECT_TRUE(r.shot(shot, "fit")) << shot;
    for (const Scroll& sc : s.scrolls) {
      auto* area = in<engine::Control>(d, sc.name);
      if (!area) {
        ADD_FAILURE() << what << ": no scroll area " << sc.name;
        continue;
      }
      // A missing area is a fault, but one that is hidden in this state or at this size is passed
      // over, as it cannot be dragged.
      if (!area->is_visible_in_tree()) continue;
      for (const std::string& fault : drag_to_last(r, area, what, sc.horizontal, sc.must_scroll))
        ADD_FAILURE() << fault;
      r.gui->update_layout();
      // Run again because scrolling brings controls into view that lay outside the area in the
      // first check.
      for (const std::string& fault : FitCheck(view, rules).run(d, what + " scrolled " + sc.name))
        ADD_FAILURE() << fault;
      // The area's name is part of the file name, so a state with two areas, such as the star pass
      // with "Levels" and "Scroll", keeps a picture of each.
      EXPECT_TRUE(r.shot(shot + "_scrolled_" + sc.name, "fit"));
    }
    // The cast picks out those controls that are account dialogs themselves; the frames after it
    // let the closing take effect before the next state begins.
    if (auto* ad = dynamic_cast<AccountDialog*>(d)) ad->close();
    r.frames(0.2);
  }
}

// Makes one test for each size and scale, named by `scaled_size_name`, so a failure shows in the
// test's name where it happened and a single size can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Sizes, ServiceDialogFit, ::testing::ValuesIn(scaled_sizes(true)),
                         scaled_size_name);

}  // namespace
}  // namespace tumblo::test
