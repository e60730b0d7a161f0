#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/src/account/account_double.hpp"
#include "tests/src/server/match_harness.hpp"

namespace tumblo::server::testing {
namespace {

using tumblo::testing::AccountDouble;
using tumblo::testing::test_certs;

/// A 43-character access token made of `c`.
std::string access_token(char c) {
  return std::string(43, c);
}

/// A studio account as the arena server sees it: id, uid and the appearance (null: none sent).
struct User {
  std::string id;
  std::string uid;
  Json appearance;
};

/// The service's calls to `path`, each with the activity secret, content type and body.
struct Call {
  std::string secret;
  std::string content_type;
  Json body;
};
std::vector<Call> calls_to(AccountDouble& svc, const std::string& path) {
  std::vector<Call> out;
  for (const auto& r : svc.requests_to(path))
    out.push_back({r.header("QEV-Arena-Activity"), r.header("Content-Type"), r.json()});
  return out;
}

std::string code_of(const Json& e) {
  return engine::str_of(e, "code");
}

const User USER1{"0b0c2f6e-1d2a-4c3b-9e8f-aabbccddeeff", "1000000001",
                                       nullptr};
const User USER2{"1b0c2f6e-1d2a-4c3b-9e8f-aabbccddeeff", "1000000002",
                                       Json{{"skin", 61}, {"outfit", {{"trail", "polaris"}}}}};

struct Secure : ::testing::Test {
  AccountDouble svc{true};
  MatchHarness h;
  /// Registers `u` and makes `token` its access token.
  void add_user(const std::string& token, const User& u) {
    AccountDouble::User du;
    du.id = u.id;
    du.uid = u.uid;
    du.appearance = u.appearance;
    svc.add_user(du);
    svc.grant(token, u.id);
  }
  std::string verify_url() const { return svc.base() + "/v1/me"; }
  std::string loadout_header() {
    auto me = svc.requests_to("/v1/me");
    return me.empty() ? "" : me.back().header("QEV-Arena-Loadout");
  }
  void SetUp() override {
    ASSERT_TRUE(test_certs().ok);
    ASSERT_TRUE(svc.start());
    add_user(access_token('a'), USER1);
    add_user(access_token('b'), USER2);
  }
  std::vector<std::string> env(bool secret = true) {
    std::vector<std::string> e = {"QEV_ARENA_VERIFY_URL=" + verify_url(),
                                  "QEV_ARENA_DTLS_KEY=" + test_certs().server_key,
                                  "QEV_ARENA_DTLS_CERT=" + test_certs().server_cert};
    if (secret) e.push_back("QEV_ARENA_ACTIVITY_SECRET=s3cret");
    return e;
  }
  bool start_secure(ServerOptions opt = {}, std::vector<std::string> extra = {},
                    bool secret = true) {
    opt.service_ca_file = test_certs().ca;
    h.secure_ca = test_certs().ca;
    auto e = env(secret);
    e.insert(e.end(), extra.begin(), extra.end());
    return h.start_matches(opt, e);
  }
  /// The welcome, or the error answering the hello (the check runs over real HTTPS).
  Json hello(Client& c, const std::string& name, const std::string& access,
             const std::string& token = "") {
    Json m = {{"t", "hello"}, {"v", 1}, {"token", token}, {"name", name}};
    if (!access.empty()) m["qev_access"] = access;
    size_t from = c.inbox.size();
    c.send(m);
    Json got;
    h.until([&] {
      for (size_t i = from; i < c.inbox.size(); ++i) {
        std::string t = engine::str_of(c.inbox[i], "t");
        if (t == "error" || t == "welcome") {
          got = c.inbox[i];
          return true;
        }
      }
      return false;
    });
    if (engine::str_of(got, "t") == "welcome") {
      c.id = engine::str_of(got, "id");
      h.settle(3);
    }
    return got;
  }
};

TEST_F(Secure, StartRefusesBadConfigurations) {
  struct Case {
    const char* what;
    std::vector<std::string> env;
    const char* line;
  } cases[] = {
      {"address with a slash after /v1/me",
       {"QEV_ARENA_VERIFY_URL=" + verify_url() + "/",
        "QEV_ARENA_DTLS_KEY=" + test_certs().server_key,
        "QEV_ARENA_DTLS_CERT=" + test_certs().server_cert},
       "Konfigurasi DTLS Arena belum valid."},
      {"plain http address",
       {"QEV_ARENA_VERIFY_URL=http://127.0.0.1:1/v1/me",
        "QEV_ARENA_DTLS_KEY=" + test_certs().server_key,
        "QEV_ARENA_DTLS_CERT=" + test_certs().server_cert},
       "Konfigurasi DTLS Arena belum valid."},
      {"key of another certificate",
       {"QEV_ARENA_VERIFY_URL=" + verify_url(),
        "QEV_ARENA_DTLS_KEY=" + test_certs().dir + "/ca.key",
        "QEV_ARENA_DTLS_CERT=" + test_certs().server_cert},
       "Konfigurasi DTLS Arena belum valid."},
      {"ranked rule without secure mode",
       {"QEV_RANKED_RULE_FILE=" + std::string(TUMBLO_FIXTURE_DIR) + "/server/ranked_rule.json"},
       "Konfigurasi Ranked membutuhkan QEV/DTLS dan aturan valid."},
  };
  for (const auto& c : cases) {
    MatchHarness m;
    EXPECT_FALSE(m.start_matches({}, c.env)) << c.what;
    EXPECT_EQ(m.exit_code, 1) << c.what;
    EXPECT_TRUE(m.logged(c.line)) << c.what;
  }
}

TEST_F(Secure, AccountCheckBindingAndConflicts) {
  // A device that played in plain mode keeps its "AR-" account when it binds.
  {
    MatchHarness plain(h.dir);
    ASSERT_TRUE(plain.start_matches());
    Client& c = plain.connect();
    ASSERT_FALSE(c.hello("Lama").is_null());
    plain.server->save_now();
    h.dir = plain.dir;
    h.clients.clear();
    h.log.clear();
    std::string token = c.token, id = c.id;
    plain.stop();
    ASSERT_TRUE(start_secure());
    Client& d = h.connect();
    ASSERT_TRUE(d.connected);
    Json w = hello(d, "Lama", access_token('a'), token);
    ASSERT_EQ(engine::str_of(w, "t"), "welcome");
    EXPECT_EQ(engine::str_of(w, "id"), id);
    EXPECT_EQ(engine::str_of(w, "token"), "");
    EXPECT_EQ(loadout_header(), "1");
    const Json* rec = h.server->db().account(id);
    EXPECT_EQ(engine::str_of(*rec, "qev_uid"), USER1.uid);
    EXPECT_EQ(engine::str_of(*rec, "qev_id"), USER1.id);
    EXPECT_EQ(h.file_json()["qev_index"][USER1.uid], id);
    // The same device with another studio account: a conflict.
    Client& e = h.connect();
    EXPECT_EQ(code_of(hello(e, "Lama", access_token('b'), token)), "qev_binding_conflict");
    // A new device with the bound studio account gets that account, without a token.
    Client& f = h.connect();
    Json wf = hello(f, "Baru", access_token('a'));
    EXPECT_EQ(engine::str_of(wf, "id"), id);
    EXPECT_EQ(engine::str_of(wf, "token"), "");
    EXPECT_EQ(engine::str_of(d.last("kicked"), "reason"), "login_elsewhere");
  }
  // A studio account seen first here: "QEV-" and its uid, with a fresh token and its verified
  // appearance (skin 61 and the pass trail are only accepted verified).
  Client& g = h.connect();
  Json wg = hello(g, "Dua", access_token('b'));
  EXPECT_EQ(engine::str_of(wg, "id"), "QEV-" + USER2.uid);
  EXPECT_EQ(engine::str_of(wg, "token").size(), 64u);
  const Json* rec = h.server->db().account(g.id);
  EXPECT_EQ(engine::int_of(*rec, "skin"), 61);
  EXPECT_EQ((*rec)["outfit"], Json({{"trail", "polaris"}}));
  // A binding that cannot be written leaves the database as it was.
  add_user(access_token('c'), {"2b0c2f6e-1d2a-4c3b-9e8f-aabbccddeeff", "1000000003", nullptr});
  Client& k = h.connect();
  ASSERT_TRUE(h.server->save_now());
  {
    engine::ScopedIoFaults faults;
    engine::IoFaults::fail_next(engine::IoOp::Write);
    EXPECT_EQ(code_of(hello(k, "Tiga", access_token('c'))), "qev_binding_unavailable");
  }
  EXPECT_FALSE(h.server->db().table("qev_index").contains("1000000003"));
  EXPECT_FALSE(h.server->db().has_account("QEV-1000000003"));
  EXPECT_EQ(engine::str_of(hello(k, "Tiga", access_token('c')), "t"), "welcome");
  // Plain-mode refusal of secure accounts is the other side: covered by the dispatch tests.
}

TEST_F(Secure, HelloDuringTheAccountCheckKeepsTheOrderOfChecks) {
  ASSERT_TRUE(start_secure());
  Client& c = h.connect();
  ASSERT_TRUE(c.connected);
  // Both arrive while the first hello's check is still running: a wrong version is refused as
  // such, a repeated hello is ignored, and the first check then signs the connection in.
  Json first = {
      {"t", "hello"}, {"v", 1}, {"token", ""}, {"name", "Ani"}, {"qev_access", access_token('a')}};
  Json wrong = first;
  wrong["v"] = 2;
  ASSERT_TRUE(c.host->send(c.conn, 0, protocol::encode(first)));
  ASSERT_TRUE(c.host->send(c.conn, 0, protocol::encode(wrong)));
  ASSERT_TRUE(c.host->send(c.conn, 0, protocol::encode(first)));
  c.host->flush();
  ASSERT_FALSE(c.wait("welcome").is_null());
  h.settle(3);
  auto errors = c.all("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(code_of(errors[0]), "version_mismatch");
  EXPECT_EQ(c.all("welcome").size(), 1u);
  EXPECT_EQ(static_cast<int>(svc.count("/v1/me")), 1);
}

TEST_F(Secure, FailedChecksBackOffPerConnectionAndPerAddress) {
  ASSERT_TRUE(start_secure());
  Client& c = h.connect();
  ASSERT_TRUE(c.connected);
  struct Step {
    const char* what;
    double advance;
    std::string access;
    const char* code;
    int calls;  // identity calls so far
  } steps[] = {
      {"malformed token: no call", 0, "short", "qev_required", 0},
      {"at once again: held back", 0, access_token('z'), "rate_limited", 0},
      {"after a second: checked, refused", 1.05, access_token('z'), "qev_required", 1},
      {"one second later: held for two", 1.05, access_token('z'), "rate_limited", 1},
      {"two seconds after: checked", 1.0, access_token('z'), "qev_required", 2},
  };
  for (const auto& s : steps) {
    h.clock.advance(s.advance);
    EXPECT_EQ(code_of(hello(c, "X", s.access)), s.code) << s.what;
    EXPECT_EQ(static_cast<int>(svc.count("/v1/me")), s.calls) << s.what;
  }
  // Three failures from one address: a fresh connection from it is held back too.
  Client& d = h.connect();
  EXPECT_EQ(code_of(hello(d, "Y", access_token('a'))), "rate_limited");
  EXPECT_EQ(static_cast<int>(svc.count("/v1/me")), 2);
  // The hello deadline never closes a connection while its check runs, and restarts after it.
  h.clock.advance(61);
  EXPECT_EQ(engine::str_of(hello(d, "Y", access_token('a')), "t"), "welcome");
}

TEST_F(Secure, FailedChecksOfManyAddressesAreForgottenByTheCleanUp) {
  ASSERT_TRUE(start_secure());
  // Twenty addresses fail once each (a malformed token: no call to the service).
  for (int i = 0; i < 20; ++i) {
    Client& c = h.connect("127.0.0." + std::to_string(10 + i));
    ASSERT_TRUE(c.connected) << i;
    EXPECT_EQ(code_of(hello(c, "X", "short")), "qev_required") << i;
    c.drop_now();
  }
  h.settle();
  EXPECT_EQ(h.server->hello_backoff().address_count(), 20u);
  EXPECT_EQ(h.server->hello_backoff().peer_count(), 0u);  // their connections are gone
  // Shortly before their minute is up, one address fails three times: it is held back.
  h.clock.advance(55);
  Client& d = h.connect("127.0.0.9");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(code_of(hello(d, "Y", "short")), "qev_required") << i;
    h.clock.advance(2.1);
  }
  // The next periodic clean-up forgets the one-time failures and keeps the recent one.
  h.clock.advance(SWEEP_PERIOD);
  h.settle();
  EXPECT_EQ(h.server->hello_backoff().address_count(), 1u);
  h.clock.advance(HELLO_FAILURE_MEMORY + SWEEP_PERIOD);
  h.settle();
  EXPECT_EQ(h.server->hello_backoff().address_count(), 0u);
  Client& e = h.connect("127.0.0.9");
  EXPECT_EQ(engine::str_of(hello(e, "Y", access_token('a')), "t"), "welcome");
}

TEST_F(Secure, ALeavingClientIsGoneFromTheServerWithinOnePoll) {
  ASSERT_TRUE(start_secure());
  Client& c = h.connect();
  ASSERT_EQ(engine::str_of(hello(c, "Ani", access_token('a')), "t"), "welcome");
  ASSERT_NE(h.server->_peer_of(c.id), 0u);
  // The game's leave (disconnect at once, flush, drop the transport): the close of the DTLS
  // session arrives with the ENet notice in one burst.
  c.drop_now();
  h.server->poll(0);
  EXPECT_EQ(h.server->_peer_of(c.id), 0u);
  EXPECT_EQ(h.server->connection_count(), 0u);
  EXPECT_TRUE(h.logged("akun " + c.id + " terputus"));
}

TEST_F(Secure, ConnectAndLeaveCyclesOfOneAddressLeaveRoomForOthers) {
  ASSERT_TRUE(start_secure());
  // More cycles than the server has slots; before each new one the last has only been polled
  // once after its leave.
  for (int i = 0; i < 80; ++i) {
    Client& c = h.connect();
    ASSERT_TRUE(c.connected) << i;
    c.drop_now();
    h.server->poll(0);
    ASSERT_EQ(h.server->connection_count(), 0u) << i;
    if (i == 40) {
      Client& mid = h.connect("127.0.0.2");
      ASSERT_TRUE(mid.connected);
      ASSERT_EQ(engine::str_of(hello(mid, "Tengah", access_token('b')), "t"), "welcome");
      mid.drop_now();
      h.server->poll(0);
    }
  }
  Client& other = h.connect("127.0.0.2");
  ASSERT_TRUE(other.connected);
  ASSERT_EQ(engine::str_of(hello(other, "Lain", access_token('a')), "t"), "welcome");
  EXPECT_EQ(h.server->connection_count(), 1u);
}

TEST_F(Secure, TheOptionsSetTheShareOfAnAddressAndARefusedHelloHearsWhy) {
  ServerOptions opt;
  opt.max_unsigned_per_address = 9;
  opt.max_signed_per_address = 2;
  opt.service_ca_file = test_certs().ca;
  h.secure_ca = test_certs().ca;
  ASSERT_TRUE(h.start(opt, env()));
  // Eleven connections of one address, more than the transport's own default of eight: two
  // signed in, nine waiting.
  for (int i = 0; i < 2; ++i) {
    Client& c = h.connect();
    ASSERT_TRUE(c.connected) << i;
    ASSERT_EQ(engine::str_of(hello(c, "S" + std::to_string(i), access_token("ab"[i])), "t"),
              "welcome");
  }
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(h.connect().connected) << i;
  EXPECT_TRUE(h.until([&] { return h.server->connection_count() == 11; }));
  // The twelfth is over the share: its hello is answered with the reason and it is closed.
  const std::string refusal = "koneksi dari 127.0.0.1 ditolak: batas koneksi per alamat tercapai";
  for (int round = 0; round < 2; ++round) {
    Client& over = h.connect();
    ASSERT_TRUE(over.connected) << round;
    Json e = hello(over, "Lebih", access_token('a'));
    EXPECT_EQ(engine::str_of(e, "req"), "hello") << round;
    EXPECT_EQ(code_of(e), "too_many_sessions") << round;
    h.clock.advance(CLOSE_AFTER_REFUSAL);
    ASSERT_TRUE(h.until([&] { return over.closed; })) << round;
    EXPECT_EQ(h.server->connection_count(), 11u) << round;
  }
  EXPECT_EQ(static_cast<int>(svc.count("/v1/me")), 2);  // refused hellos cost no account check
  size_t lines = 0;
  for (const auto& l : h.log) lines += l.find(refusal) != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1u);  // two refusals within the minute, one line
  // Another address has its own share.
  Client& other = h.connect("127.0.0.2");
  ASSERT_TRUE(other.connected);
  EXPECT_EQ(engine::str_of(hello(other, "Lain", access_token('a')), "t"), "welcome");
}

TEST_F(Secure, OutboxDeliversInOrderBacksOffAndSetsAsideRefusedRows) {
  ASSERT_TRUE(start_secure());
  Json& ob = h.server->db().table("activity_outbox");
  ob["k-bad"] = {
      {"owner", USER1.id}, {"kind", "arena_finish"}, {"source", "bad"}, {"occurred_at", "x"}};
  ob["k-good"] = {
      {"owner", USER1.id}, {"kind", "arena_win"}, {"source", "good"}, {"occurred_at", "x"}};
  ob["k-rec"] = {{"kind", "match"}, {"id", "M1"}, {"uid", USER1.uid}, {"source", "rec"}};
  svc.internal_status_for_source["bad"] = 400;
  auto delivered = [&] {
    return calls_to(svc, "/v1/internal/arena-activity").size() +
           calls_to(svc, "/v1/internal/arena-record").size();
  };
  // The first try of the bad row is refused; the next waits 1 s, then 2 s (back-off).
  ASSERT_TRUE(h.until([&] { return h.server->outbox_delay() == 1.0; }));
  EXPECT_EQ(delivered(), 1u);
  h.clock.advance(0.9);
  h.settle(3);
  EXPECT_EQ(delivered(), 1u);
  h.clock.advance(0.2);
  ASSERT_TRUE(h.until([&] { return h.server->outbox_delay() == 2.0; }));
  EXPECT_EQ(delivered(), 2u);
  h.clock.advance(2.1);
  ASSERT_TRUE(h.until([&] { return h.server->outbox_set_aside().count("k-bad") > 0; }));
  // Refused three times for good: set aside, kept, and the rows behind it flow.
  EXPECT_EQ(delivered(), 3u);
  h.clock.advance(4.1);
  ASSERT_TRUE(h.until([&] { return delivered() == 4 && h.server->outbox_delay() == 0.5; }));
  h.clock.advance(0.6);
  ASSERT_TRUE(h.until([&] { return !h.server->db().table("activity_outbox").contains("k-rec"); }));
  EXPECT_EQ(delivered(), 5u);
  Json file = h.file_json();
  EXPECT_TRUE(file["activity_outbox"].contains("k-bad"));
  EXPECT_FALSE(file["activity_outbox"].contains("k-good"));
  EXPECT_FALSE(file["activity_outbox"].contains("k-rec"));
  auto acts = calls_to(svc, "/v1/internal/arena-activity");
  EXPECT_EQ(acts.back().secret, "s3cret");
  EXPECT_EQ(acts.back().content_type, "application/json");
  EXPECT_EQ(engine::str_of(acts.back().body, "source"), "good");
  auto recs = calls_to(svc, "/v1/internal/arena-record");
  ASSERT_EQ(recs.size(), 1u);
  Json inner = Json::parse(engine::str_of(recs[0].body, "record"), nullptr, false);
  EXPECT_EQ(engine::str_of(inner, "id"), "M1");
}

TEST_F(Secure, ErasureRemovesTheAccountAndClosesItsConnection) {
  ASSERT_TRUE(start_secure());
  Client& a = h.connect();
  ASSERT_EQ(engine::str_of(hello(a, "Satu", access_token('a')), "t"), "welcome");
  Client& b = h.connect();
  ASSERT_EQ(engine::str_of(hello(b, "Dua", access_token('b')), "t"), "welcome");
  {
    std::lock_guard<std::mutex> lock(svc.mu);
    svc.erasure_deleted = Json::array({USER2.uid, USER2.uid, "9999999999"});
  }
  h.clock.advance(15.1);
  ASSERT_TRUE(h.until([&] { return !h.server->db().has_account(b.id); }));
  h.until([&] { return b.closed; });
  EXPECT_TRUE(b.closed);
  EXPECT_TRUE(h.server->db().has_account(a.id));
  EXPECT_FALSE(h.file_json()["qev_index"].contains(USER2.uid));
  auto polls = calls_to(svc, "/v1/internal/arena-erasure");
  ASSERT_FALSE(polls.empty());
  EXPECT_EQ(engine::str_of(polls.back().body, "uids"), USER1.uid + "," + USER2.uid);
  EXPECT_EQ(polls.back().secret, "s3cret");
}

// A bound player whose messages are still arriving when its account is erased: from the moment
// the account is removed its connection is served nothing (no block, request or queue entry
// brings its id back) and neither memory nor the file keeps the id.
TEST_F(Secure, AnErasedAccountIsServedNothingFromTheMomentItIsRemoved) {
  ServerOptions opt;
  opt.fill_wait = 1e6;  // a queued party never turns into a match here
  ASSERT_TRUE(start_secure(opt));
  Client& a = h.connect();
  ASSERT_EQ(engine::str_of(hello(a, "Satu", access_token('a')), "t"), "welcome");
  Client& b = h.connect();
  ASSERT_EQ(engine::str_of(hello(b, "Dua", access_token('b')), "t"), "welcome");
  ASSERT_FALSE(b.request({{"t", "friend_req"}, {"to", a.id}}, "social").is_null());
  ASSERT_TRUE(h.server->db().list_has("requests", a.id, b.id));
  h.writes_in_round = false;
  // Messages on the wire that the server reads only after the erasure began.
  for (int i = 0; i < 4; ++i)
    for (const Json& m : {Json{{"t", "block"}, {"id", a.id}}, Json{{"t", "unblock"}, {"id", a.id}},
                          Json{{"t", "friend_req"}, {"to", a.id}}, Json{{"t", "queue_start"}}})
      b.send(m);
  const uint64_t peer = h.server->_peer_of(b.id);
  ASSERT_NE(peer, 0u);
  ASSERT_TRUE(h.server->_erase_local_account(USER2.uid));
  // The session ends with the removal, before the write.
  EXPECT_TRUE(h.server->db().writing());
  EXPECT_EQ(h.server->_peer_of(b.id), 0u);
  EXPECT_EQ(h.server->_session(peer), "");
  ASSERT_TRUE(h.until([&] { return b.closed; }));
  h.writes_in_round = true;
  h.settle();
  ASSERT_TRUE(h.server->save_now());
  EXPECT_EQ(h.server->queue_size(), 0u);
  EXPECT_EQ(h.server->room_count(), 0u);
  const std::string memory = engine::dump_json(h.server->db().copy());
  const std::string file = engine::read_file(h.dir + "/server_db.json").value_or("");
  for (const std::string& trace : {b.id, USER2.uid, USER2.id}) {
    EXPECT_EQ(memory.find(trace), std::string::npos) << trace;
    EXPECT_EQ(file.find(trace), std::string::npos) << trace;
  }
  EXPECT_TRUE(h.server->db().has_account(a.id));
  EXPECT_FALSE(a.closed);
}

TEST_F(Secure, ABoundPlayersMatchIsReportedAsActivityAndRecord) {
  ServerOptions opt;
  opt.force_map = "mini_survival";
  opt.fill_wait = 0;
  ASSERT_TRUE(start_secure(opt, {"QEV_ARENA_MODERATION_SYNC=1"}));
  Client& a = h.connect();
  ASSERT_EQ(engine::str_of(hello(a, "Satu", access_token('a')), "t"), "welcome");
  h.queue(a);
  h.settle();
  Json info = a.last("match_found");
  ASSERT_FALSE(info.is_null());
  EXPECT_EQ(engine::int_of(info, "humans"), 1);
  std::string mid = engine::str_of(info, "match_id");
  std::vector<Client*> me = {&a};
  ASSERT_TRUE(h.run_until_all(me, "match_result", 12));
  ASSERT_TRUE(h.until([&] {
    h.clock.advance(0.6);
    return calls_to(svc, "/v1/internal/arena-record").size() == 1 &&
           !calls_to(svc, "/v1/internal/arena-activity").empty();
  }));
  Json rec = Json::parse(
      engine::str_of(calls_to(svc, "/v1/internal/arena-record")[0].body, "record"), nullptr, false);
  EXPECT_EQ(engine::str_of(rec, "kind"), "match");
  EXPECT_EQ(engine::str_of(rec, "id"), mid);
  EXPECT_EQ(engine::str_of(rec, "uid"), USER1.uid);
  EXPECT_FALSE(engine::bool_of(rec, "contested", true));  // bots filled the match
  EXPECT_EQ(engine::str_of(rec, "at").size(), 20u);       // 2025-01-01T00:00:00Z
  Json act = calls_to(svc, "/v1/internal/arena-activity")[0].body;
  EXPECT_EQ(engine::str_of(act, "owner"), USER1.id);
  EXPECT_EQ(engine::str_of(act, "kind"), "arena_finish");
  EXPECT_EQ(engine::str_of(act, "source").substr(0, 6), "arena:");
}

TEST_F(Secure, RankedSeasonRatesEightBoundHumans) {
  ServerOptions opt;
  opt.force_map = "mini_survival";
  ASSERT_TRUE(start_secure(opt, {"QEV_RANKED_RULE_FILE=" + std::string(TUMBLO_FIXTURE_DIR) +
                                 "/server/ranked_rule.json"}));
  ASSERT_NE(h.server->ranked_rule(), nullptr);
  std::vector<Client*> g;
  for (int i = 0; i < 8; ++i) {
    char id[40];
    std::snprintf(id, sizeof(id), "%08d-1d2a-4c3b-9e8f-aabbccddeeff", i);
    add_user(access_token(static_cast<char>('A' + i)),
                 {id, std::to_string(2000000000 + i), nullptr});
    Client& c = h.connect();
    Json w = hello(c, "R" + std::to_string(i), access_token(static_cast<char>('A' + i)));
    ASSERT_EQ(engine::str_of(w, "t"), "welcome");
    EXPECT_TRUE(engine::bool_of(w, "ranked"));
    EXPECT_FALSE(engine::bool_of(w, "allows_bots", true));
    g.push_back(&c);
  }
  // Ranked queues are solo only.
  Json code = g[0]->request({{"t", "party_code"}}, "party_code");
  g[1]->send({{"t", "party_join_code"}, {"code", code["code"]}});
  h.settle();
  g[1]->send({{"t", "party_ready"}, {"ready", true}});
  h.settle();
  EXPECT_EQ(code_of(g[0]->error_for({{"t", "queue_start"}})), "ranked_solo_only");
  g[1]->send({{"t", "party_leave"}});
  h.settle();
  for (auto* c : g) h.queue(*c);
  h.settle();
  Json info = g[0]->last("match_found");
  ASSERT_FALSE(info.is_null());
  EXPECT_EQ(info["ranked"], Json({{"season", "s1"}}));
  EXPECT_FALSE(engine::bool_of(info, "chaos", true));
  std::string mid = engine::str_of(info, "match_id");
  // Everyone steers every step; one player sends a single input (below minimum_inputs = 5).
  auto play = [&](const std::string& m, bool lazy_player) {
    for (int step = 0; step < 400 && h.server->room(m); ++step) {
      for (size_t i = 0; i < g.size(); ++i)
        if (!lazy_player || i != 3 || step == 0)
          g[i]->send({{"t", "in"}, {"mid", m}, {"seq", step}, {"ax", (i % 2) ? 0.6 : -0.6}},
                     engine::CHANNEL_UNRELIABLE);
      h.clock.advance(1.0 / 30);
      h.round(0);
    }
  };
  play(mid, true);
  ASSERT_TRUE(h.run_until_all(g, "match_result", 5));
  Json res = g[0]->last("match_result");
  EXPECT_EQ(res["ranked"], Json({{"season", "s1"}, {"rated", false}}));
  for (const auto& row : res["results"]) EXPECT_EQ(engine::int_of(row, "trophies", -1), 0);
  EXPECT_FALSE(h.server->db().table("ranked").contains("s1"));
  EXPECT_EQ(engine::int_of((*h.server->db().account(g[0]->id))["match_stats"], "played"), 1);
  // No activity for an unrated match.
  EXPECT_TRUE(h.server->db().table("activity_outbox").empty());
  Json board = g[0]->request({{"t", "arena_leaderboard"}}, "ranked_board");
  EXPECT_EQ(engine::str_of(board, "season"), "s1");
  EXPECT_TRUE(board["entries"].empty());

  // The same eight again, everyone active: a rated match.
  for (auto* c : g) {
    h.queue(*c);
    c->inbox.clear();
    c->channels.clear();
  }
  h.settle();
  Json info2 = g[0]->last("match_found");
  ASSERT_FALSE(info2.is_null());
  play(engine::str_of(info2, "match_id"), false);
  ASSERT_TRUE(h.run_until_all(g, "match_result", 5));
  Json rated = g[0]->last("match_result");
  ASSERT_TRUE(engine::bool_of(rated["ranked"], "rated"));
  int64_t sum = 0;
  for (auto it = rated["ranked"]["deltas"].begin(); it != rated["ranked"]["deltas"].end(); ++it)
    sum += it->get<int64_t>();
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(rated["ranked"]["deltas"].size(), 8u);
  const Json& season = h.server->db().table("ranked")["s1"];
  ASSERT_EQ(season.size(), 8u);
  const Json& me = season[g[0]->id];
  EXPECT_EQ(engine::int_of(me, "rating"),
            1000 + rated["ranked"]["deltas"][g[0]->id].get<int64_t>());
  EXPECT_EQ(me["history"][0]["opponents"].size(), 7u);
  // Rated and rewarded: every bound human's finish is reported to the account service.
  ASSERT_TRUE(h.until([&] {
    size_t finishes = 0;
    for (const auto& c : calls_to(svc, "/v1/internal/arena-activity"))
      finishes += engine::str_of(c.body, "kind") == "arena_finish" ? 1 : 0;
    h.clock.advance(0.6);
    return finishes == 8;
  }));
  Json board2 = g[0]->request({{"t", "arena_leaderboard"}}, "ranked_board");
  ASSERT_EQ(board2["entries"].size(), 8u);
  for (size_t i = 1; i < 8; ++i)
    EXPECT_GE(engine::int_of(board2["entries"][i - 1], "rating"),
              engine::int_of(board2["entries"][i], "rating"));
  EXPECT_EQ(board2["history"].size(), 1u);
  EXPECT_FALSE(board2["history"][0].contains("opponents"));
  // Within repeat_seconds the eight are not eligible again: no match, and each times out.
  for (auto* c : g) h.queue(*c);
  h.run(121, 0.5);
  for (auto* c : g) EXPECT_EQ(engine::str_of(c->last("queue"), "state"), "timeout");
  EXPECT_EQ(h.server->room_count(), 0u);
}

}  // namespace
}  // namespace tumblo::server::testing
