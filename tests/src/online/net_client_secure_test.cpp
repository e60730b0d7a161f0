/*
 * Runs the client against the arena server over DTLS, with an account double on HTTPS that issues
 * the access tokens and checks them for the server. The order of the setup matters: the double
 * starts first because the server is given its URL, and boot() comes last because the account
 * needs the server's port. The tests then cover the handshake, the failures that must end in an
 * error, the effect of signing out, and the single session renewal allowed within one connect. The
 * account's HTTP moves only when the world's extra hook pumps it.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/account/qev_account.hpp"
#include "tests/src/account/account_double.hpp"
#include "tests/src/account/fake_session_store.hpp"
#include "tests/src/online/online_world.hpp"

namespace tumblo::testing {
namespace {

// The arena server in secure mode, the account double over HTTPS checking its access tokens, and
// a game whose account is signed in.
struct SecureOnline : ::testing::Test {
  AccountDouble svc{true};
  OnlineWorld w;
  // Both pointers are null until boot() has run. They do not own anything: the account lives in
  // the game's scene tree.
  Game* g = nullptr;
  QevAccount* account = nullptr;

  void SetUp() override {
    ASSERT_TRUE(test_certs().ok);
    ASSERT_TRUE(svc.start());
    server::ServerOptions opt;
    opt.service_ca_file = test_certs().ca;
    // Settings go in as NAME=value strings. The verify URL is built from svc.base(), so the double
    // must already be running.
    ASSERT_TRUE(w.h.start_matches(opt, {"QEV_ARENA_VERIFY_URL=" + svc.base() + "/v1/me",
                                        "QEV_ARENA_DTLS_KEY=" + test_certs().server_key,
                                        "QEV_ARENA_DTLS_CERT=" + test_certs().server_cert,
                                        "QEV_ARENA_ACTIVITY_SECRET=s3cret"}));
  }
  void TearDown() override { svc.stop(); }

  /// A game trusting `roots`, its account signed in to the double.
  void boot(const std::string& roots) {
    w.roots = roots;
    g = &w.game();
    AccountConfig c;
    c.endpoint = svc.base();
    // The account trusts the right CA whatever `roots` is. With wrong roots the login still works,
    // and the failure shows on the arena link alone.
    c.ca_file = test_certs().ca;
    c.arena_host = "127.0.0.1";
    c.arena_port = w.h.server->port();
    c.data_folder = w.dir;
    c.request_timeout_s = 5.0;
    account = g->tree.root()->add_child(std::make_unique<QevAccount>(
        c, std::make_unique<FakeSessionStore>(w.dir + "/session.json")));
    // Net listens to the account from its ready(); a fresh Net after the account does.
    g->net->free_now();
    // The previous client is gone by now, so g->net is invalid until this assignment. Signals must
    // be connected after boot(), to the new client.
    g->net =
        g->tree.root()->add_child(std::make_unique<NetClient>(w.dir + "/net_account.json", roots));
    AccountDouble::User u;
    u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    u.uid = "4820193746";
    u.email = "rina@example.test";
    u.password = "correct horse battery";
    u.email_verified = true;
    svc.add_user(u);
    // Without this pump the login below would not finish. A test that installs its own hook has to
    // keep the wait() call.
    w.extra = [this] { account->http().wait(1); };
    auto f = account->login_qev(u.email, u.password);
    ASSERT_TRUE(w.until([&] { return f.ready(); }));
    // Ready means only that the login has ended; the value tells whether it succeeded.
    ASSERT_TRUE(*f.value());
  }
};

TEST_F(SecureOnline, ASignedInClientConnectsOverDtls) {
  boot(test_certs().ca);
  g->net->connect_to();
  // Waiting for either outcome ends the loop early on a failure, and the next line then prints the
  // client's error text.
  ASSERT_TRUE(w.until([&] { return g->net->is_online() || g->net->state() == "error"; }));
  EXPECT_EQ(g->net->state(), "online") << g->net->last_error();
  EXPECT_TRUE(g->net->uses_account_cosmetics());
  EXPECT_FALSE(g->net->account_id().empty());
}

TEST_F(SecureOnline, ALinkThatCannotBeRegisteredEndsInError) {
  boot(test_certs().ca);
  g->net->register_link_fails = true;
  std::vector<std::string> states;
  g->net->state_changed.connect(g->net, [&](const std::string& s) {
    states.push_back(s + "|" + g->net->last_error());
  });
  g->net->connect_to();
  // Small steps give the real handshake many turns before much fake time has passed: 4000 rounds
  // of 0.01 s make 40 s.
  ASSERT_TRUE(w.until([&] { return g->net->state() == "error"; }, 4000, 0.01));
  EXPECT_EQ(g->net->last_error(), NetClient::TEXT_REGISTER_FAILED);
  EXPECT_EQ(states.back(), std::string("error|") + NetClient::TEXT_REGISTER_FAILED);
  EXPECT_FALSE(g->net->uses_account_cosmetics());
  // Nothing was said on the link: no hello reached the server.
  EXPECT_TRUE(g->net->account_id().empty());
}

TEST_F(SecureOnline, AClientDistrustingTheCaCannotVerify) {
  boot(test_certs().other_ca);
  g->net->connect_to();
  ASSERT_TRUE(w.until([&] { return g->net->state() == "error"; }, 4000, 0.01));
  // The text has to name the failed verification; a general timeout or an unreachable server would
  // be the wrong answer.
  EXPECT_EQ(g->net->last_error(), NetClient::TEXT_UNVERIFIED);
}

TEST_F(SecureOnline, SigningOutDropsTheSecureLinkButNotAPlainOne) {
  boot(test_certs().ca);
  g->net->connect_to();
  ASSERT_TRUE(w.until([&] { return g->net->is_online(); }));
  auto out = account->logout();
  ASSERT_TRUE(w.until([&] { return out.ready(); }));
  EXPECT_EQ(g->net->state(), "offline");

  // A plain link (another host name than the authenticated one) outlives a sign-out.
  auto again = account->login_qev("rina@example.test", "correct horse battery");
  ASSERT_TRUE(w.until([&] { return again.ready(); }));
  // Port 0 lets the system pick a free port, which is read back through plain->port() for the
  // connect below.
  auto plain = engine::EnetHost::listen("127.0.0.1", 0, 2);
  uint64_t conn = 0;
  // Replaces the hook from boot(), so it pumps the account as well; the logout further down needs
  // that. It also plays the server and answers whatever arrives with a welcome.
  w.extra = [&] {
    account->http().wait(1);
    std::vector<engine::NetEvent> evs;
    plain->poll(evs, 0);
    for (auto& e : evs) {
      if (e.kind == engine::NetEventKind::Connect) conn = e.conn;
      if (e.kind == engine::NetEventKind::Receive) {
        // Runs for every packet received on the plain link, so an access token in any of them
        // fails the test.
        EXPECT_FALSE(engine::parse_json(e.data).value_or(Json()).contains("qev_access"));
        plain->send(conn, 0, engine::dump_json(Json{{"t", "welcome"}, {"id", "P1"}}));
        plain->flush();
      }
    }
  };
  g->net->connect_to("localhost", plain->port());
  ASSERT_TRUE(w.until([&] { return g->net->is_online(); }));
  EXPECT_FALSE(g->net->uses_account_cosmetics());
  auto out2 = account->logout();
  ASSERT_TRUE(w.until([&] { return out2.ready(); }));
  // The condition cannot come true and the result is ignored: this just runs 20 rounds, so that a
  // late disconnect would have time to show.
  w.until([] { return false; }, 20);
  EXPECT_TRUE(g->net->is_online());
}

TEST_F(SecureOnline, QevRequiredRenewsTheSessionOnceAndReconnects) {
  boot(test_certs().ca);
  // The access token the game holds no longer passes the server's check.
  svc.expire(account->arena_credential("127.0.0.1"));
  std::vector<std::string> errors;
  g->net->error.connect(
      g->net, [&](const std::string& r, const std::string& c) { errors.push_back(r + "/" + c); });
  // Taken as a baseline, so the final check counts just the renewals caused by this connect.
  const size_t refreshes = svc.count("/v1/auth/refresh/recoverable");
  g->net->connect_to();
  ASSERT_TRUE(w.until([&] { return g->net->is_online() || g->net->state() == "error"; }, 8000));
  EXPECT_EQ(g->net->state(), "online") << g->net->last_error();
  EXPECT_TRUE(errors.empty());  // no error signal while the recovery runs
  EXPECT_EQ(svc.count("/v1/auth/refresh/recoverable"), refreshes + 1);
}

TEST_F(SecureOnline, ASecondQevRequiredInOneConnectEndsInError) {
  boot(test_certs().ca);
  svc.expire(account->arena_credential("127.0.0.1"));
  const size_t refreshes = svc.count("/v1/auth/refresh/recoverable");
  // The renewed token is refused too, as soon as the renewal has issued it.
  bool expired_again = false;
  w.extra = [&] {
    account->http().wait(1);
    // Expires one token, once. A counted request does not yet mean that the account holds the new
    // token, so the hook also waits for "online"; earlier, it might expire the old token again.
    if (!expired_again && svc.count("/v1/auth/refresh/recoverable") > refreshes &&
        account->state() == "online") {
      svc.expire(account->arena_credential("127.0.0.1"));
      expired_again = true;
    }
  };
  std::vector<std::string> errors;
  g->net->error.connect(
      g->net, [&](const std::string& r, const std::string& c) { errors.push_back(r + "/" + c); });
  g->net->connect_to();
  ASSERT_TRUE(w.until([&] { return !errors.empty(); }, 8000));
  // Shows that the second refusal was really set up, so the error below does not come from the
  // first one.
  EXPECT_TRUE(expired_again);
  // One entry, reason and code joined by a slash: the first refusal must stay silent and the
  // second is reported once.
  EXPECT_EQ(errors, std::vector<std::string>{"hello/qev_required"});
  EXPECT_EQ(g->net->state(), "error");
  EXPECT_EQ(svc.count("/v1/auth/refresh/recoverable"), refreshes + 1);
}

}  // namespace
}  // namespace tumblo::testing
