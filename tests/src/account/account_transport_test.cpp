#include <gtest/gtest.h>

#include "tests/src/account/account_harness.hpp"

namespace {

using engine::Json;
using tumblo::ServiceReply;
using tumblo::testing::AccountDouble;

// Adds a blocking form of _request_json to the shared account fixture, so a test can read a reply
// as a plain value.
class AccountTransport : public tumblo::testing::AccountTest {
 protected:
  // The lambda captures nothing and takes all it needs as parameters: a coroutine copies its
  // parameters into its frame, whereas captures would die with the temporary lambda at its first
  // suspension. Reply and flag are shared pointers, so the coroutine can still write to them if
  // the pump gives up first. In that case the expectation fails and a default reply is returned.
  ServiceReply request(std::string path, std::string method, Json payload = Json::object(),
                       std::string bearer = "") {
    auto out = std::make_shared<ServiceReply>();
    auto done = std::make_shared<bool>(false);
    account->start([](tumblo::QevAccount* a, std::shared_ptr<ServiceReply> o,
                      std::shared_ptr<bool> d, std::string p, std::string m, Json body,
                      std::string b) -> engine::Task {
      co_await a->_request_json(*o, p, m, body, b);
      *d = true;
    }(account, out, done, path, method, payload, bearer));
    EXPECT_TRUE(pump_until([&] { return *done; }));
    return *out;
  }
  // The wrapping characters take 8 bytes, so n = 65537 gives 65529 times "x". n must be at least
  // 8, or the unsigned subtraction wraps round.
  static std::string json_of_size(size_t n) {
    return "{\"p\":\"" + std::string(n - 8, 'x') + "\"}";
  }
};

TEST_F(AccountTransport, RepliesBecomeStatusAndObjectBody) {
  boot();
  AccountDouble::Canned redirect;
  redirect.status = 302;
  // The target lies on the same double, so following the redirect would show up in its log; the
  // count at the end of the test relies on this.
  redirect.location = svc.base() + "/target";
  svc.can("GET /v1/game/live", redirect);
  AccountDouble::Canned html;
  html.status = 500;
  html.body = "<html><body>down</body></html>";
  html.type = "text/html";
  svc.can("GET /v1/game/economy", html);
  svc.can("GET /v1/game/arena/leaderboard", 200, Json::array({1, 2}));
  AccountDouble::Canned big;
  big.body = json_of_size(65537);
  big.sticky = true;
  // The same oversized body is served on two paths. It is accepted here and refused under
  // /live/big, which shows that the size limit depends on the path.
  svc.can("GET /v1/game/star-pass", big);
  svc.can("GET /v1/game/live/big", big);
  AccountDouble::Canned cap;
  cap.body = json_of_size(65536);
  svc.can("GET /v1/game/live/cap", cap);
  struct Case {
    const char* path;
    int status;
    bool body_empty;
  };
  const Case cases[] = {
      {"/v1/game/live", 0, true},                 // a redirect is no answer
      {"/v1/game/economy", 500, true},            // an error page keeps its status
      {"/v1/game/arena/leaderboard", 200, true},  // an array is no object
      {"/v1/game/live/big", 0, true},             // one byte over 65536
      {"/v1/game/live/cap", 200, false},          // exactly 65536
      {"/v1/game/star-pass", 200, false},         // the season pass allows 131072
  };
  for (const Case& c : cases) {
    ServiceReply r = request(c.path, "GET");
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body.empty(), c.body_empty) << c.path;
  }
  EXPECT_EQ(svc.count("/target"), 0u);
}

TEST_F(AccountTransport, RepliesArriveWhileTheTreeIsPaused) {
  boot();
  // Paused before the call starts, so sending as well as receiving has to work in a paused tree.
  tree.set_paused(true);
  // The loop below turns frames without sleeping, hence its high bound; it stops as soon as the
  // future is ready.
  auto docs_f = account->registration_documents();
  // Only the service's own per-frame poll moves the reply here.
  for (int i = 0; i < 400000 && !docs_f.ready(); ++i) tree.iteration(0.0);
  EXPECT_TRUE(docs_f.ready());
  tree.set_paused(false);
}

TEST_F(AccountTransport, HeadersBodiesAndTheOperationSecret) {
  boot();
  const std::string bearer(43, 'b');
  svc.can("POST /v1/auth/logout", 200, {{"status", "logged_out"}});
  // The payload is there to be dropped: logout is a POST that sends no body whatever the caller
  // passes.
  request("/v1/auth/logout", "POST", Json{{"ignored", true}}, bearer);
  request("/v1/game/live", "GET", Json{{"not", "sent"}}, bearer);
  // Kept in a variable, so that the test can check afterwards that taking the secret out did not
  // change the caller's object.
  Json payload = {{"_operation_secret", std::string(43, 's')}, {"refresh_token", "r"}};
  request("/v1/auth/refresh/recoverable", "POST", payload);
  request("/v1/auth/password/forgot", "POST", Json{{"email", "a@b.c"}});
  auto log = svc.requests();
  // Each request() waits for its reply before the next one starts, so log index and call order
  // agree. The assertion stops the test before a short log could be indexed past its end.
  ASSERT_EQ(log.size(), 4u);
  // Logout: the bearer, no body, no Content-Type.
  EXPECT_EQ(log[0].header("Authorization"), "Bearer " + bearer);
  EXPECT_EQ(log[0].header("Accept"), "application/json");
  EXPECT_FALSE(log[0].has_header("Content-Type"));
  EXPECT_EQ(log[0].body, "");
  // A GET with a payload still carries no body.
  EXPECT_EQ(log[1].method, "GET");
  EXPECT_EQ(log[1].body, "");
  EXPECT_FALSE(log[1].has_header("Content-Type"));
  // The secret goes only into its header; the caller's payload keeps it.
  EXPECT_EQ(log[2].header("QEV-Operation-Secret"), std::string(43, 's'));
  EXPECT_EQ(log[2].json(), (Json{{"refresh_token", "r"}}));
  // Searches the raw text too, so the secret may not appear anywhere in the body, under whatever
  // key.
  EXPECT_EQ(log[2].body.find(std::string(43, 's')), std::string::npos);
  EXPECT_TRUE(payload.contains("_operation_secret"));
  EXPECT_FALSE(log[2].has_header("Authorization"));
  // A POST names its JSON body.
  EXPECT_EQ(log[3].header("Content-Type"), "application/json");
  EXPECT_EQ(log[3].json(), (Json{{"email", "a@b.c"}}));
  // Outside /recoverable the key is an ordinary field.
  request("/v1/game/live/action", "POST", Json{{"_operation_secret", "x"}});
  EXPECT_FALSE(svc.requests().back().has_header("QEV-Operation-Secret"));
}

TEST_F(AccountTransport, RequestsCarryTheirHeadersInOrderWithTheirLimits) {
  boot();
  using Headers = std::vector<std::string>;
  const std::string b(43, 'b'), s(43, 's');
  struct Case {
    const char* path;
    const char* method;
    Json payload;
    std::string bearer;
    Headers headers;
    double timeout;
    size_t limit;
  };
  // Headers are compared as a vector, so their order counts: Accept, then Content-Type if there is
  // a body, then the bearer or the operation secret. Two paths depart from the common limits:
  // campaign replay waits 130 s, and the season pass history may return 131072 bytes.
  const Case cases[] = {
      {"/v1/me",
       "GET",
       Json{{"x", 1}},
       b,
       {"Accept: application/json", "Authorization: Bearer " + b},
       5.0,
       65536},
      {"/v1/auth/logout",
       "POST",
       Json::object(),
       b,
       {"Accept: application/json", "Authorization: Bearer " + b},
       5.0,
       65536},
      {"/v1/auth/refresh/recoverable",
       "POST",
       Json{{"_operation_secret", s}, {"refresh_token", "r"}},
       "",
       {"Accept: application/json", "Content-Type: application/json", "QEV-Operation-Secret: " + s},
       5.0,
       65536},
      {"/v1/game/campaign/replay",
       "POST",
       Json{{"run_id", "r"}},
       b,
       {"Accept: application/json", "Content-Type: application/json", "Authorization: Bearer " + b},
       130.0,
       65536},
      {"/v1/game/star-pass/history",
       "POST",
       Json{{"season", "s1"}},
       b,
       {"Accept: application/json", "Content-Type: application/json", "Authorization: Bearer " + b},
       5.0,
       131072},
  };
  for (const Case& c : cases) {
    // Only builds the request and sends nothing, which makes the time-out and the reply limit
    // readable without waiting for them.
    engine::HttpRequest rq = account->_build_request(c.path, c.method, c.payload, c.bearer);
    EXPECT_EQ(rq.headers, c.headers) << c.path;
    EXPECT_EQ(rq.timeout_s, c.timeout) << c.path;
    EXPECT_EQ(rq.max_reply, c.limit) << c.path;
    EXPECT_EQ(rq.url, svc.base() + c.path);
  }
  // The default time-out of an ordinary call is 15 s.
  EXPECT_EQ(tumblo::AccountConfig{}.request_timeout_s, 15.0);
  EXPECT_EQ(tumblo::AccountConfig{}.replay_timeout_s, 130.0);
}

TEST_F(AccountTransport, ProfilesAreReadFailClosed) {
  boot();
  struct Case {
    const char* what;
    Json user;
    bool accepted;
  };
  // A refusal concerns the content, not the transport: each row gets HTTP 200, but a bad id, a uid
  // that is no string of ten digits, or a user that is no object leaves the profile empty. Callers
  // have to look at the profile and not just at the status.
  const Case cases[] = {
      {"valid",
       {{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"}, {"public_uid", "0123456789"}},
       true},
      {"upper-case id",
       {{"id", "0F8FAD5B-D9CB-469F-A165-70867728950E"}, {"public_uid", "0123456789"}},
       true},
      {"numeric uid",
       {{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"}, {"public_uid", 1234567890}},
       false},
      {"9 digits",
       {{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"}, {"public_uid", "123456789"}},
       false},
      {"11 digits",
       {{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"}, {"public_uid", "12345678901"}},
       false},
      {"not a uuid", {{"id", "user-1"}, {"public_uid", "0123456789"}}, false},
      {"user not an object", Json::array(), false},
  };
  for (const Case& c : cases) {
    svc.can("GET /v1/me", 200, Json{{"user", c.user}});
    auto profile = std::make_shared<Json>();
    // -1 marks "no answer yet". It has to differ from 0, which is a possible result, or the wait
    // below could not tell the two apart.
    auto status = std::make_shared<int>(-1);
    account->start(
        [](tumblo::QevAccount* a, std::shared_ptr<Json> p, std::shared_ptr<int> s) -> engine::Task {
          // Passes plain references and pointers; the shared pointers held in the coroutine's
          // frame keep their targets alive until the read is over.
          co_await a->_read_profile(*p, std::string(43, 'a'), s.get());
        }(account, profile, status));
    ASSERT_TRUE(pump_until([&] { return *status != -1; })) << c.what;
    EXPECT_EQ(*status, 200) << c.what;
    EXPECT_EQ(!profile->empty(), c.accepted) << c.what;
  }
}

TEST_F(AccountTransport, GatewaysCheckTheOwnerBeforeAndAfterTheWait) {
  auto user = sign_in_user();
  ASSERT_TRUE(account->is_online());
  // A late leaderboard reply that arrives after a sign-out is dropped.
  AccountDouble::Canned late;
  // Holds the reply back until release(), which leaves room to sign out between request and
  // answer.
  late.hold = true;
  late.body = Json{{"entries", Json::array()}}.dump();
  svc.can("GET /v1/game/arena/leaderboard", late);
  auto board = account->online_arena_leaderboard();
  // Waits until the request has reached the double. Without this the sign-out could come first,
  // and the test would cover the check before sending instead of the one after the wait.
  ASSERT_TRUE(pump_until([&] { return svc.held_count() == 1; }));
  EXPECT_TRUE(await(account->logout()));
  svc.release();
  // The released reply is well formed, but its owner has signed out meanwhile, so the caller sees
  // 0 and not its content.
  EXPECT_EQ(await(std::move(board)).status, 0);
  // Signed out, or for another owner: nothing is sent.
  const size_t before = svc.requests().size();
  EXPECT_EQ(await(account->send_economy_action(user.uid, {{"operation", "x"}})).status, 0);
  EXPECT_EQ(svc.requests().size(), before);
}

TEST_F(AccountTransport, GatewaysPickTheirRequests) {
  auto user = sign_in_user();
  svc.rearm();
  struct Case {
    const char* what;
    // Stored as a function so that each request starts inside the loop. The lambdas capture by
    // reference, which holds because user, cmd and the table live in the same scope.
    std::function<engine::Future<ServiceReply>()> call;
    const char* method;
    const char* path;
    Json body;
  };
  const Json cmd = {{"action", "claim"}, {"operation", std::string(43, 'o')}};
  // A null body means that the row does not check one. With an optional argument the method
  // changes too: the pass is a GET without a season, a POST to /history with one, and a POST to
  // /action once a command is given, even if a season is passed as well.
  const Case cases[] = {
      {"live snapshot", [&] { return account->live_service_request(user.uid); }, "GET",
       "/v1/game/live", nullptr},
      {"live action", [&] { return account->live_service_request(user.uid, cmd); }, "POST",
       "/v1/game/live/action", cmd},
      {"economy", [&] { return account->online_economy_snapshot(); }, "GET", "/v1/game/economy",
       nullptr},
      {"history", [&] { return account->online_economy_history(user.uid, "c1"); }, "POST",
       "/v1/game/economy/history", Json{{"cursor", "c1"}}},
      {"economy action", [&] { return account->send_economy_action(user.uid, cmd); }, "POST",
       "/v1/game/economy/action", cmd},
      {"pass", [&] { return account->star_pass_request(user.uid); }, "GET", "/v1/game/star-pass",
       nullptr},
      {"pass season", [&] { return account->star_pass_request(user.uid, "s2"); }, "POST",
       "/v1/game/star-pass/history", Json{{"season", "s2"}}},
      {"pass action wins", [&] { return account->star_pass_request(user.uid, "s2", cmd); }, "POST",
       "/v1/game/star-pass/action", cmd},
      {"leaderboard", [&] { return account->online_arena_leaderboard(); }, "GET",
       "/v1/game/arena/leaderboard", nullptr},
  };
  for (const Case& c : cases) {
    // The call must finish before the log is read, otherwise back() could still be the previous
    // row's request.
    await(c.call());
    auto last = svc.requests().back();
    EXPECT_EQ(last.method, c.method) << c.what;
    EXPECT_EQ(last.path, c.path) << c.what;
    if (!c.body.is_null()) {
      EXPECT_EQ(last.json(), c.body) << c.what;
    }
    EXPECT_FALSE(last.header("Authorization").empty()) << c.what;
  }
  // None of these gateway calls may disturb the signed-in state.
  EXPECT_EQ(account->state(), "online");
  // Busy: refused without sending.
  ASSERT_TRUE(account->_begin());
  const size_t before = svc.requests().size();
  EXPECT_EQ(await(account->live_service_request(user.uid)).status, 0);
  EXPECT_EQ(svc.requests().size(), before);
  // Gives back the busy slot that the test took itself.
  account->_finish(true);
}

// The arena server verifies the client's access token at the same double.
TEST_F(AccountTransport, TheSignedInTokenVerifiesAsTheArenaServerAsksIt) {
  auto user = sign_in_user();
  {
    // The lock guards the double's user table and sits in its own block, so it is released before
    // any request goes out.
    std::lock_guard<std::mutex> lock(svc.mu);
    svc.users[user.id].appearance = {{"skin", 24}};
  }
  const std::string token = account->arena_credential("arena.example.test");
  ASSERT_EQ(token.size(), 43u);
  // A client apart from the account's own, as another program would use. No tree polls it, so the
  // loops below drive it through wait().
  engine::HttpClient http;
  engine::HttpRequest rq;
  rq.url = svc.base() + "/v1/me";
  rq.allow_plain_http = true;
  rq.headers = {"Authorization: Bearer " + token, "QEV-Arena-Loadout: 1"};
  auto f = http.request(rq);
  for (int i = 0; i < 2000 && !f.ready(); ++i) http.wait(5);
  ASSERT_TRUE(f.ready());
  Json me = Json::parse(f.value()->body);
  EXPECT_EQ(me["user"]["public_uid"], user.uid);
  EXPECT_EQ(me["appearance"]["skin"], 24);
  // Reuses the request object, so the bearer header and the permission for plain http carry over
  // to the second call.
  rq.url = svc.base() + "/v1/internal/arena-activity";
  rq.method = "POST";
  rq.body = "{}";
  auto g = http.request(rq);
  for (int i = 0; i < 2000 && !g.ready(); ++i) http.wait(5);
  ASSERT_TRUE(g.ready());
  EXPECT_EQ(g.value()->status, 200);
  EXPECT_EQ(svc.count("/v1/internal/arena-activity"), 1u);
}

// "127.0.0.1:1@" is user information: the request would go to the host after it, in clear text.
TEST_F(AccountTransport, AnAddressThatOnlyBeginsWithLoopbackSendsNoPassword) {
  AccountDouble::User u;
  u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  u.uid = "4820193746";
  u.email = "rina@example.test";
  u.password = "correct horse battery";
  // The user exists with exactly the password tried below. A login that reached the double could
  // succeed, so the refusal has to come from the address.
  svc.add_user(u);
  tumblo::AccountConfig c = config();
  // In this URL everything before "@" is user information, and the real host is the double itself.
  // A request sent by mistake would therefore land in the log that the last line expects to be
  // empty.
  c.endpoint = "http://127.0.0.1:1@127.0.0.1:" + std::to_string(svc.port);
  boot(c);
  EXPECT_FALSE(account->is_configured());
  EXPECT_FALSE(await(account->login_qev(u.email, u.password)));
  EXPECT_TRUE(svc.requests().empty());
}

TEST(AccountHttps, TrustedAnswersAndAnUnknownRootGivesStatusZero) {
  ASSERT_TRUE(tumblo::testing::test_certs().ok);
  tumblo::testing::AccountDouble svc(true);
  ASSERT_TRUE(svc.start());
  svc.can("GET /v1/legal/documents", 200, Json{{"documents", Json::array()}}, true);
  // Server, path and canned reply stay the same in both rounds; the root certificate given to the
  // client is what differs. The matching root gives 200, the other one 0, so a failed check looks
  // to the caller like no answer at all.
  for (auto [ca, status] : {std::pair{tumblo::testing::test_certs().ca, 200},
                            std::pair{tumblo::testing::test_certs().other_ca, 0}}) {
    engine::SceneTree tree;
    tree.use_fake_clock();
    tumblo::AccountConfig cfg;
    cfg.endpoint = svc.base();
    cfg.ca_file = ca;
    auto* acct = tree.root()->add_child(std::make_unique<tumblo::QevAccount>(cfg));
    auto out = std::make_shared<ServiceReply>();
    auto done = std::make_shared<bool>(false);
    acct->start([](tumblo::QevAccount* a, std::shared_ptr<ServiceReply> o,
                   std::shared_ptr<bool> d) -> engine::Task {
      co_await a->_request_json(*o, "/v1/legal/documents", "GET");
      *d = true;
    }(acct, out, done));
    // Two steps per round: wait() lets the HTTP client make progress, and the tree's iteration
    // lets the node pick up the result and resume the coroutine. The bound turns a stuck
    // connection into a failed assertion.
    for (int i = 0; i < 4000 && !*done; ++i) {
      acct->http().wait(2);
      tree.iteration(0.0);
    }
    ASSERT_TRUE(*done);
    EXPECT_EQ(out->status, status) << ca;
  }
}

}  // namespace
