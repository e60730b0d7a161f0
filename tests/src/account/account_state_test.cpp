/*
 * Checks the account layer with no server behind it, by comparing what AccountConfig, the token
 * and id validators and a QevAccount node return with tables of expected values. The configuration
 * tests come first because their verdict decides what the node does later: an unconfigured node
 * must refuse its calls without sending. The node tests hang a QevAccount under a SceneTree,
 * record its state_changed signal in a vector, and compare the emitted sequence as well as the
 * final state. The calls that return futures need the tree turned by hand, since no main loop runs
 * here.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "src/account/account_config.hpp"
#include "src/account/qev_account.hpp"
#include "tests/src/account/account_harness.hpp"

namespace {

using tumblo::AccountConfig;
using tumblo::QevAccount;

// Joins the compile-time fixture directory with a file name. Nothing checks that the file exists,
// and the "no file" row relies on that: missing.json becomes a path that leads nowhere.
std::string fixture(const char* name) {
  return std::string(TUMBLO_FIXTURE_DIR) + "/account/" + name;
}

// Android, debug and an accepted file must all hold at once. Rows that fail one of them fall back
// to port 7350 and an empty host, except the partial file: its host is taken over, yet the result
// still counts as not configured. A caller must therefore ask is_configured() and not infer it
// from a filled arena_host.
TEST(AccountConfigGate, StagingIsReadOnlyByAndroidDebugBuildsWithTheStagingEnvironment) {
  struct Case {
    const char* what;
    bool android, debug;
    const char* file;
    bool configured;
    int port;
    const char* host;
  };
  const Case cases[] = {
      {"android debug, staging", true, true, "staging_ok.json", true, 7444,
       "arena.staging.example.test"},
      {"android release", true, false, "staging_ok.json", false, 7350, ""},
      {"desktop debug", false, true, "staging_ok.json", false, 7350, ""},
      {"another environment", true, true, "staging_production.json", false, 7350, ""},
      {"not an object", true, true, "staging_array.json", false, 7350, ""},
      {"no file", true, true, "missing.json", false, 7350, ""},
      {"only some keys", true, true, "staging_partial.json", false, 7350,
       "arena.staging.example.test"},
  };
  for (const Case& c : cases) {
    AccountConfig cfg = AccountConfig::for_platform(c.android, c.debug, fixture(c.file));
    EXPECT_EQ(cfg.is_configured(), c.configured) << c.what;
    EXPECT_EQ(cfg.arena_port, c.port) << c.what;
    EXPECT_EQ(cfg.arena_host, c.host) << c.what;
  }
  // Loads the good fixture again for the fields the table has no column for.
  AccountConfig ok = AccountConfig::for_platform(true, true, fixture("staging_ok.json"));
  EXPECT_TRUE(ok.google_client_usable());
  EXPECT_EQ(ok.pgs_client_id, "pgs-77");
  EXPECT_EQ(ok.legal_origin, "https://legal.staging.example.test");
  EXPECT_TRUE(ok.legal_origin_usable());
}

TEST(AccountConfigGate, TheBuildSettingsAreEmptyAndOnlyABareHttpsOriginServesLegalDocuments) {
  // This program is built with the default (empty) settings.
  const AccountConfig built = AccountConfig::build_settings();
  EXPECT_EQ(built.endpoint, "");
  EXPECT_EQ(built.arena_host, "");
  EXPECT_EQ(built.google_web_client_id, "");
  EXPECT_EQ(built.legal_origin, "");
  EXPECT_FALSE(built.legal_origin_usable());
  struct Case {
    const char* origin;
    bool usable;
  };
  const Case cases[] = {
      {"", false},
      {"https://legal.example.test", true},
      {"https://legal.example.test:8443", true},
      {"https://", false},
      {"http://legal.example.test", false},
      {"https://legal.example.test/", false},
      {"https://legal.example.test/docs", false},
      {"https://user@legal.example.test", false},
      {"https://legal.example.test?x", false},
  };
  for (const Case& c : cases) {
    // A fresh config in each round keeps one row's origin from leaking into the next.
    AccountConfig cfg;
    cfg.legal_origin = c.origin;
    EXPECT_EQ(cfg.legal_origin_usable(), c.usable) << c.origin;
  }
}

TEST(AccountConfigGate, OnlyHttpsOrLoopbackHttpCountsAsConfigured) {
  struct Case {
    const char* endpoint;
    bool configured;
  };
  const Case cases[] = {
      {"", false},
      {"https://api.example.test", true},
      {"https://", false},
      {"http://api.example.test", false},
      {"http://127.0.0.1:8080", true},
      {"http://localhost:9", true},
      {"http://127.0.0.1.evil.test", false},
      {"ftp://127.0.0.1", false},
      // Plain http only to a loopback host itself: user information, look-alike hosts and odd
      // ports make the address unusable instead of sending a password in the clear elsewhere.
      {"http://127.0.0.1:1@other-host:18091", false},
      {"http://127.0.0.1@other-host", false},
      {"http://user:pw@127.0.0.1:8080", false},
      {"http://localhost.other-host:80", false},
      {"http://127.0.0.1:80.other-host", false},
      {"http://127.1:8080", false},
      {"http://127.0.0.1:0", false},
      {"http://127.0.0.1:65536", false},
      {"http://127.0.0.1:", false},
      {"http://127.0.0.1\\@other-host", false},
      {"http://127.0.0.1?@other-host", false},
      {"http://127.0.0.1#@other-host", false},
      {"http://127.0.0.1", true},
      {"http://127.0.0.1/", true},
      {"http://LOCALHOST:18091", true},
      {"http://127.8.9.10:65535", true},
      {"http://[::1]:8080", true},
  };
  for (const Case& c : cases) {
    AccountConfig cfg;
    cfg.endpoint = c.endpoint;
    EXPECT_EQ(cfg.is_configured(), c.configured) << c.endpoint;
  }
  struct Google {
    const char* id;
    bool usable;
  };
  // The id needs text in front of the Google suffix and must end with that suffix, so the bare
  // suffix and a longer host that merely contains it both fail.
  const Google ids[] = {{"", false},
                        {".apps.googleusercontent.com", false},
                        {"1-x.apps.googleusercontent.com", true},
                        {"1-x.apps.googleusercontent.com.evil", false}};
  for (const Google& g : ids) {
    AccountConfig cfg;
    cfg.google_web_client_id = g.id;
    EXPECT_EQ(cfg.google_client_usable(), g.usable) << g.id;
  }
}

TEST(AccountTokens, FormsOfTokensIdsAndUids) {
  using engine::Json;
  using tumblo::valid_public_uid;
  using tumblo::valid_token;
  using tumblo::valid_uuid;
  const std::string t43(43, 'a');
  EXPECT_TRUE(valid_token(Json(t43)));
  // 40 letters plus "-_9" make 43 characters, which shows that "-" and "_" belong to the alphabet.
  EXPECT_TRUE(valid_token(Json(std::string(40, 'Z') + "-_9")));
  // The first two miss the length by one either way. The next three have 42 + 1 = 43 characters,
  // so the last character alone is what fails them. The number and the null fail by JSON type.
  for (const Json& bad : {Json(std::string(42, 'a')), Json(std::string(44, 'a')),
                          Json(std::string(42, 'a') + "+"), Json(std::string(42, 'a') + "/"),
                          Json(std::string(42, 'a') + "="), Json(12345), Json(nullptr)})
    EXPECT_FALSE(valid_token(bad)) << bad.dump();
  EXPECT_TRUE(valid_uuid(Json("0f8fad5b-d9cb-469f-a165-70867728950e")));
  EXPECT_TRUE(valid_uuid(Json("0F8FAD5B-D9CB-469F-A165-70867728950E")));
  EXPECT_FALSE(valid_uuid(Json("0f8fad5b-d9cb-469f-a165-70867728950")));
  EXPECT_FALSE(valid_uuid(Json("0f8fad5bd9cb469fa16570867728950e")));
  // Length and hyphens are right here; the final "g" is no hexadecimal digit.
  EXPECT_FALSE(valid_uuid(Json("0f8fad5b-d9cb-469f-a165-70867728950g")));
  EXPECT_TRUE(valid_public_uid(Json("0123456789")));
  // Ten digits, but as a JSON number. A uid has to stay a string, or a leading zero as in
  // "0123456789" would be lost.
  EXPECT_FALSE(valid_public_uid(Json(1234567890)));
  EXPECT_FALSE(valid_public_uid(Json("123456789")));
  EXPECT_FALSE(valid_public_uid(Json("12345678901")));
  // A new operation id has the form of a token, and two calls in a row must differ.
  const std::string id = tumblo::new_operation_id();
  EXPECT_TRUE(valid_token(Json(id)));
  EXPECT_NE(id, tumblo::new_operation_id());
  EXPECT_TRUE(tumblo::valid_run_id("run-1_A"));
  EXPECT_FALSE(tumblo::valid_run_id(""));
  EXPECT_FALSE(tumblo::valid_run_id("../x"));
  EXPECT_FALSE(tumblo::valid_run_id("a.b"));
  EXPECT_FALSE(tumblo::valid_run_id(std::string(129, 'r')));
  EXPECT_TRUE(tumblo::valid_run_id(std::string(128, 'r')));
}

// The shipped desktop build: no address, no store, no bridges.
TEST(AccountOffline, TheProductConfigurationStaysOfflineAndSendsNothing) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  // The fixture is the good staging file, so the desktop flag alone keeps this node unconfigured.
  auto* acct = tree.root()->add_child(std::make_unique<QevAccount>(
      AccountConfig::for_platform(false, true, fixture("staging_ok.json"))));
  std::vector<std::string> states;
  acct->state_changed.connect([&](std::string s) { states.push_back(s); });
  EXPECT_FALSE(acct->is_configured());
  EXPECT_EQ(acct->status_text(), "Mode Offline — QEV Account belum dikonfigurasi.");
  EXPECT_EQ(acct->state(), "offline");
  EXPECT_EQ(acct->authenticated_arena_port(), 7350);
  // Turns at most five frames for a future. One that never completes fails the expectation and
  // yields a default value, so the test cannot hang here.
  auto drain = [&](auto f) {
    for (int i = 0; i < 5 && !f.ready(); ++i) tree.iteration(0.0);
    EXPECT_TRUE(f.ready());
    return f.ready() ? *f.value() : decltype(*f.value()){};
  };
  EXPECT_FALSE(drain(acct->login_qev("rina@example.test", "pw")));
  EXPECT_FALSE(drain(acct->restore_session()));
  EXPECT_FALSE(drain(acct->create_guest(tumblo::testing::AccountTest::docs(), true, true)));
  EXPECT_FALSE(drain(acct->request_password_reset("a@b.c")));
  EXPECT_TRUE(drain(acct->registration_documents()).empty());
  // Status 0 means that no HTTP answer was obtained, which keeps it apart from real status codes.
  EXPECT_EQ(drain(acct->online_arena_leaderboard()).status, 0);
  EXPECT_EQ(drain(acct->live_service_request("1234567890")).status, 0);
  EXPECT_EQ(drain(acct->account_deletion_status(true)).size(), 0u);
  EXPECT_FALSE(drain(acct->sync_campaign()));
  EXPECT_FALSE(acct->google_sign_in_available());
  EXPECT_FALSE(acct->play_games_available());
  EXPECT_FALSE(acct->has_pending_deletion());
  EXPECT_TRUE(acct->deletion_methods({{"google_linked", true}}).empty());
  EXPECT_EQ(acct->http().in_flight(), 0u);
  EXPECT_EQ(acct->status_text(), "Mode Offline — QEV Account belum dikonfigurasi.");
  // Sign-in and restore refused for the missing store end through _finish without _begin
  // (state "error"); the status line still shows offline mode.
  EXPECT_EQ(acct->state(), "error");
  // restore_session ran after login_qev, so its message is the one that remains.
  EXPECT_EQ(acct->last_error(), "Pemulihan sesi memerlukan tindakan pengguna.");
  // The signal fires for each refusal, even though the second leaves the state at "error". The
  // other calls above refuse without emitting anything.
  EXPECT_EQ(states, (std::vector<std::string>{"error", "error"}));
  EXPECT_TRUE(acct->storage_blocked());
  EXPECT_EQ(acct->arena_credential(""), "");
}

TEST(AccountState, FinishAndStatusTextFollowTheTokenInMemory) {
  engine::SceneTree tree;
  AccountConfig cfg;
  // An endpoint is enough to count as configured; this test drives _begin and _finish directly and
  // makes no request.
  cfg.endpoint = "https://api.example.test";
  auto* acct = tree.root()->add_child(std::make_unique<QevAccount>(cfg));
  std::vector<std::string> states;
  acct->state_changed.connect([&](std::string s) { states.push_back(s); });
  EXPECT_EQ(acct->status_text(), "Belum masuk.");
  // _begin claims the single busy slot, so a second claim returns false until _finish gives it
  // back.
  ASSERT_TRUE(acct->_begin());
  EXPECT_FALSE(acct->_begin()) << "busy";
  EXPECT_EQ(acct->status_text(), "Menghubungkan...");
  struct Case {
    bool ok;
    const char* message;
    const char* state;
    const char* status;
  };
  // The first row ends the _begin above; the second calls _finish with no _begin before it.
  // Success alone does not mean online: with no token in memory it ends in "offline".
  const Case cases[] = {
      {false, "Permintaan masuk gagal.", "error", "Gagal terhubung: Permintaan masuk gagal."},
      {true, "", "offline", "Belum masuk."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(acct->_finish(c.ok, c.message), c.ok);
    EXPECT_FALSE(acct->busy());
    EXPECT_EQ(acct->state(), c.state);
    EXPECT_EQ(acct->last_error(), c.message);
    EXPECT_EQ(acct->status_text(), c.status);
  }
  // Three entries for four calls: the refused _begin emits nothing.
  EXPECT_EQ(states, (std::vector<std::string>{"connecting", "error", "offline"}));
  EXPECT_FALSE(acct->is_online());
  EXPECT_FALSE(acct->wallet_server_available());
}

}  // namespace
