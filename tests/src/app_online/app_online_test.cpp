// The account and arena clients as the game creates them: the cloud sync of the real campaign,
// the build's legal-document origin, and the online match screen and token file against a
// scripted arena server on 127.0.0.1 that sends what no honest server would.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/account/qev_account.hpp"
#include "src/app/game_main.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/campaign/campaign.hpp"
#include "src/online/match_presenter.hpp"
#include "src/online/net_client.hpp"
#include "src/online/online_arena_screen.hpp"
#include "src/ui/theme_builder.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/account/account_double.hpp"
#include "tests/src/account/account_harness.hpp"
#include "tests/src/account/fake_session_store.hpp"
#include "tests/src/online/scripted_server.hpp"

namespace tumblo::testing {
namespace {

using engine::Json;

constexpr const char* BUILD_LEGAL_ORIGIN = "https://legal.example.test";
constexpr const char* OTHER_HOST = "arena.other.example.test:7350";
const std::string OTHER_TOKEN(64, 'a');

// The services of create_services on a fake clock, in a fresh user folder whose token file
// already holds another server's token.
class AppOnline : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TUMBLO_USER_DIR", dir.path().c_str(), 1);
    ASSERT_TRUE(engine::write_file(
        token_path(), engine::dump_json(Json{
                          {"token", OTHER_TOKEN},
                          {"host", "arena.other.example.test"},
                          {"port", 7350},
                          {"tokens", {{OTHER_HOST, {{"token", OTHER_TOKEN}, {"id", "AR-OTHER1"}}}}}})));
    tree.use_fake_clock();
    create_services(tree, engine::Args({"--headless", "--save-path=" + dir.file("progress.json"),
                                        "--campaign-save=" + dir.file("campaign.json")}));
    net = NetClient::get(tree);
    campaign = Campaign::get(tree);
    ASSERT_NE(net, nullptr);
    ASSERT_NE(campaign, nullptr);
  }
  void TearDown() override {
    if (svc_started) svc.stop();
  }

  std::string token_path() const { return dir.file(NetClient::TOKEN_FILE); }

  // The game's account service with its build settings, pointed at the account double and given
  // a secure store: it stands where create_services put the product's unconfigured one.
  QevAccount* configured_account() {
    if (!svc_started) {
      EXPECT_TRUE(svc.start());
      svc_started = true;
    }
    QevAccount* product = QevAccount::get(tree);
    AccountConfig c = product->config();
    c.endpoint = svc.base();
    c.data_folder = dir.path();
    c.request_timeout_s = 5.0;
    product->free_now();
    account = tree.root()->add_child(std::make_unique<QevAccount>(
        c, std::make_unique<FakeSessionStore>(dir.file("session.json"))));
    return account;
  }
  template <class T>
  T await(engine::Future<T> f) {
    return await_reply(tree, *account, std::move(f));
  }

  // Frames of the game and polls of the scripted server until `done` holds (bounded).
  bool until(const std::function<bool()>& done, int rounds = 4000) {
    for (int i = 0; i < rounds; ++i) {
      srv.poll();
      tree.advance(1.0 / 60, 1.0 / 60);
      if (gui) gui->update_layout();
      srv.poll();
      if (done()) return true;
    }
    return false;
  }
  // Net connected to the scripted server and welcomed as `id` with `token`.
  void welcomed(const std::string& id, const Json& token) {
    srv.inbox.clear();
    net->connect_to("127.0.0.1", srv.host->port());
    ASSERT_TRUE(until([&] { return srv.received("hello"); }));
    srv.send({{"t", "welcome"}, {"id", id}, {"token", token}, {"allows_bots", true}});
    ASSERT_TRUE(until([&] { return net->is_online(); }));
  }
  // The online match screen opened with `match`, as the party screen opens it.
  OnlineArenaScreen* open_match(const Json& match) {
    gui = tree.root()->make_child<engine::GuiViewport>("Gui");
    gui->set_size({1280, 720});
    gui->set_theme(ThemeBuilder::build());
    auto s = std::make_unique<OnlineArenaScreen>();
    s->setup({{"match", match}});
    OnlineArenaScreen* screen = gui->add_child(std::move(s));
    gui->update_layout();
    return screen;
  }
  static Json roster(size_t n, const std::string& me) {
    Json r = Json::array();
    for (size_t i = 0; i < n; ++i)
      r.push_back({{"id", i == 0 ? me : "p" + std::to_string(i)},
                   {"name", "Pemain " + std::to_string(i)},
                   {"skin", 24},
                   {"bot", i > 0}});
    return r;
  }
  static Json snap(int tick, size_t runners, const Json& events = Json::array()) {
    Json p = Json::array();
    for (size_t i = 0; i < runners; ++i)
      p.push_back(Json::array({200.0 + 150.0 * static_cast<double>(i), 700, 0, 0, 1, 1, 0}));
    return {{"t", "snap"}, {"mid", "m1"}, {"tick", tick}, {"time", tick / 30.0},
            {"p", p},      {"ev", events}};
  }

  engine::testing::TempDir dir;
  engine::SceneTree tree;
  NetClient* net = nullptr;
  Campaign* campaign = nullptr;
  AccountDouble svc;
  bool svc_started = false;
  QevAccount* account = nullptr;
  ScriptedServer srv;
  engine::GuiViewport* gui = nullptr;
};

TEST_F(AppOnline, TheAccountServiceStartsWithTheCampaignAndTheBuildSettings) {
  QevAccount* product = QevAccount::get(tree);
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->campaign(), static_cast<CampaignRecordsSource*>(campaign));
  EXPECT_EQ(product->config().legal_origin, BUILD_LEGAL_ORIGIN);
  EXPECT_TRUE(product->config().legal_origin_usable());
  EXPECT_FALSE(product->is_configured());  // no service address in this build
}

TEST_F(AppOnline, CloudSyncSendsTheCampaignsOwnRecordsAndMergesTheAnswer) {
  ASSERT_FALSE(campaign->finish(1, 3, 20.0, 5).empty());
  ASSERT_FALSE(campaign->finish(2, 2, 30.0, 4).empty());
  const Json local = campaign->cloud_records();
  configured_account();
  AccountDouble::User u;
  u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  u.uid = "4820193746";
  u.email = "rina@example.test";
  u.password = "correct horse battery";
  u.email_verified = true;
  svc.add_user(u);
  // The account's copy knows a third level, cleared on another device.
  svc.campaign_records = {{"W01-L03", {{"stars", 1}, {"best", 41.5}}}};
  ASSERT_TRUE(await(account->login_qev(u.email, u.password)));
  ASSERT_TRUE(await(account->sync_campaign())) << account->last_error();

  auto posts = svc.requests_to("/v1/game/campaign");
  ASSERT_EQ(posts.size(), 2u);  // GET, then POST
  const Json sent = engine::parse_json(engine::str_of(posts[1].json(), "records")).value_or(Json());
  EXPECT_EQ(sent, local);
  EXPECT_EQ(sent.size(), 2u);
  // The answer is merged into the campaign and its file.
  ASSERT_EQ(campaign->records().size(), 3u);
  EXPECT_EQ(campaign->records().at("W01-L01"), (CampaignRecord{3, 20.0, 5}));
  EXPECT_EQ(campaign->records().at("W01-L03"), (CampaignRecord{1, 41.5, 0}));
  EXPECT_EQ(campaign->unlocked(), 4);
  Campaign reloaded(engine::Args({"--campaign-save=" + dir.file("campaign.json")}));
  EXPECT_EQ(reloaded.records(), campaign->records());
  EXPECT_EQ(account->last_error(), "");
}

TEST_F(AppOnline, TheBuildsLegalOriginReachesRegistrationDocuments) {
  configured_account();
  auto docs_at = [](const std::string& origin) {
    return Json{{"documents",
                 {{{"kind", "terms"}, {"version", "t1"}, {"url", origin + "/terms"}},
                  {{"kind", "privacy"}, {"version", "p1"}, {"url", origin + "/privacy"}}}}};
  };
  svc.can("GET /v1/legal/documents", 200, docs_at(BUILD_LEGAL_ORIGIN));
  const Json docs = await(account->registration_documents());
  ASSERT_FALSE(docs.empty());
  EXPECT_EQ(engine::str_of(docs["terms"], "url"), std::string(BUILD_LEGAL_ORIGIN) + "/terms");
  svc.can("GET /v1/legal/documents", 200, docs_at("https://elsewhere.example.test"));
  EXPECT_TRUE(await(account->registration_documents()).empty());
}

TEST_F(AppOnline, AMatchScreenOpenedOnlineAsksForTheLastResultAtSetUp) {
  welcomed("AR-ME0001", std::string(64, 'c'));
  OnlineArenaScreen* screen = open_match(
      {{"match_id", "m1"}, {"map_id", "block_panic"}, {"roster", roster(8, "AR-ME0001")}});
  ASSERT_TRUE(screen->playable());
  ASSERT_TRUE(until([&] { return srv.received("last_match_result"); }));
  EXPECT_FALSE(screen->reconnect_button()->visible());
  // The answer, a receipt of this match, shows its result.
  srv.send({{"t", "match_receipt"},
            {"mid", "m1"},
            {"results", {{{"id", "AR-ME0001"}, {"place", 1}}}},
            {"names", {{{"id", "AR-ME0001"}, {"name", "Rina"}}}},
            {"duration", 61}});
  ASSERT_TRUE(until([&] { return screen->result_shown(); }));
}

TEST_F(AppOnline, AHugeWelcomeTokenLeavesTheTokenFileLoadableAndTheOtherTokensIntact) {
  const std::string key = "127.0.0.1:" + std::to_string(srv.host->port());
  welcomed("AR-EVIL01", std::string(300 * 1024, 'a'));
  EXPECT_EQ(net->token_for(key), "");
  const std::string text = engine::read_file(token_path()).value_or("");
  EXPECT_LE(text.size(), NetClient::MAX_TOKEN_FILE_BYTES);
  NetClient restarted(token_path());
  EXPECT_EQ(restarted.token_for(OTHER_HOST), OTHER_TOKEN);
  EXPECT_EQ(restarted.token_for(key), "");
  // An honest welcome afterwards stores its token beside the other one.
  const std::string honest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  welcomed("AR-EVIL01", honest);
  NetClient again(token_path());
  EXPECT_EQ(again.token_for(key), honest);
  EXPECT_EQ(again.token_for(OTHER_HOST), OTHER_TOKEN);
}

TEST_F(AppOnline, OversizedRostersEventsAndResultsStayWithinTheMatchSize) {
  welcomed("AR-ME0001", std::string(64, 'c'));
  // 20,000 roster rows (the first is the player, its name far too long), as match_found.
  Json rows = roster(1, "AR-ME0001");
  rows[0]["name"] = std::string(300, 'n');
  for (int i = 1; i < 20000; ++i) rows.push_back(Json::object());
  srv.send({{"t", "match_found"}, {"match_id", "m1"}, {"map_id", "block_panic"}, {"roster", rows}});
  ASSERT_TRUE(until([&] { return !net->last_match().empty(); }));
  ASSERT_EQ(net->last_match()["roster"].size(), 20000u);
  OnlineArenaScreen* screen = open_match(net->last_match());
  ASSERT_TRUE(screen->playable());
  EXPECT_EQ(screen->views().size(), protocol::MATCH_SIZE);
  EXPECT_EQ(screen->match_info()["roster"].size(), protocol::MATCH_SIZE);
  EXPECT_EQ(engine::str_of(screen->match_info()["roster"][0], "name"),
            std::string(protocol::NAME_MAX_LEN, 'n'));
  EXPECT_EQ(screen->local_idx(), 0);

  // Ten snapshots of 20,000 eliminations each, every one with its burst; sent one after the
  // other, as a server steps.
  Json events = Json::array();
  for (int i = 0; i < 20000; ++i) events.push_back({{"e", "elim"}, {"id", "AR-ME0001"}});
  auto& drawing = static_cast<MatchPresenter&>(screen->drawing());
  for (int tick = 1; tick <= 10; ++tick) {
    srv.send(snap(tick, protocol::MATCH_SIZE, events));
    ASSERT_TRUE(until([&] {
      return screen->playback().started() &&
             screen->playback().latest()["tick"].get<double>() >= tick;
    }));
  }
  for (const auto& e : screen->playback().snaps())
    EXPECT_LE(e.s["ev"].size(), SnapshotLimits{}.events);
  EXPECT_LE(drawing.events().size(), MatchPresenter::LOG_KEEP);
  EXPECT_LE(drawing.toasts().size(), MatchPresenter::LOG_KEEP);
  EXPECT_LE(drawing.bursts().size(), MatchPresenter::LOG_KEEP);
  EXPECT_LE(drawing.particles().size(), MatchPresenter::MAX_PARTICLES);
  EXPECT_LE(drawing.feed().size(), MatchPresenter::MAX_TOASTS);

  // A result of 25,000 rows and 20,000 names.
  Json results = Json::array(), names = Json::array();
  results.push_back({{"id", "AR-ME0001"}, {"place", 1}});
  for (int i = 1; i < 25000; ++i) results.push_back({{"id", "b"}, {"place", 2}});
  for (int i = 0; i < 20000; ++i) names.push_back({{"id", "b"}});
  srv.send({{"t", "match_result"}, {"mid", "m1"}, {"results", results}, {"names", names}});
  ASSERT_TRUE(until([&] { return screen->result_shown(); }));
  EXPECT_EQ(screen->result()["results"].size(), protocol::MATCH_SIZE);
  EXPECT_EQ(screen->result()["names"].size(), protocol::MATCH_SIZE);
  // Heading, rank line, eight standings and the duration.
  EXPECT_EQ(drawing.result_lines().size(), 2 + protocol::MATCH_SIZE + 1);
  EXPECT_LE(drawing.podium_steps().size(), 3u);
}

}  // namespace
}  // namespace tumblo::testing
