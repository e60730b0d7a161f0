/*
 * Exercises the game server over loopback connections and a fake clock: start-up and exit codes,
 * option reading, name cleaning, message checks, and the limits on messages, sign-ins and
 * handshakes. A typical test starts a harness, connects clients, notes the inbox size, sends, and
 * reads the replies from that index on. Rules that depend on time are moved by advancing the
 * harness clock, after which rounds must run before the server's reaction shows. Tests of
 * per-address limits pair a blocked 127.0.0.x address with another one that still gets in.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/src/server/server_harness.hpp"

namespace tumblo::server::testing {
namespace {

// Counts errors that match both the request name and the code. `from` is an inbox index taken
// before sending, which keeps replies to earlier steps out of the count.
size_t count_errors(const Client& c, const std::string& req, const std::string& code,
                    size_t from = 0) {
  size_t n = 0;
  for (const auto& m : c.all("error", from))
    if (engine::str_of(m, "req") == req && engine::str_of(m, "code") == code) ++n;
  return n;
}

TEST(ArenaServerStart, ListensAndPrintsReadyLine) {
  Harness h;
  ASSERT_TRUE(h.start());
  EXPECT_GT(h.server->port(), 0);
  // The expected text stops at "db=", so the database path is left open while port, protocol and
  // fill wait are pinned.
  EXPECT_TRUE(h.logged("[server] SERVER SIAP port=" + std::to_string(h.server->port()) +
                       " proto=1 fill_wait=15s db="));
}

TEST(ArenaServerStart, RefusesBadConfigurationsWithExitCodeOne) {
  struct Case {
    std::vector<std::string> env;
    const char* line;
  };
  const Case cases[] = {
      {{"QEV_ARENA_VERIFY_URL=http://accounts.example/v1/me"},
       "Konfigurasi DTLS Arena belum valid."},
      {{"QEV_ARENA_VERIFY_URL=https://accounts.example/v1/me/"},
       "Konfigurasi DTLS Arena belum valid."},
      // A well-formed address still needs the DTLS layer, which this server refuses to skip.
      {{"QEV_ARENA_VERIFY_URL=  https://accounts.example/v1/me  "},
       "Konfigurasi DTLS Arena belum valid."},
      {{"QEV_RANKED_RULE_FILE=/tmp/rule.json"},
       "Konfigurasi Ranked membutuhkan QEV/DTLS dan aturan valid."},
  };
  // A refused start must do three things together: return failure, leave exit code 1 and log the
  // reason. The ready line must stay absent, since it would announce a server that is not running.
  for (const auto& c : cases) {
    Harness h;
    EXPECT_FALSE(h.start({}, c.env));
    EXPECT_EQ(h.exit_code, 1);
    EXPECT_TRUE(h.logged(std::string("[server] ") + c.line)) << c.line;
    EXPECT_FALSE(h.logged("SERVER SIAP"));
  }
}

TEST(ArenaServerStart, PortInUseExitsWithOne) {
  // Port 0 lets the system pick a free port. The blocker stays alive to the end of the test, so
  // the server's own attempt on that port has to fail.
  auto blocker = engine::EnetHost::listen("127.0.0.1", 0, 1);
  ASSERT_NE(blocker, nullptr);
  Harness h;
  ServerOptions opt;
  opt.db_path = h.dir + "/server_db.json";
  opt.bind_address = "127.0.0.1";
  opt.port = blocker->port();
  h.server = std::make_unique<ArenaServer>(opt, h.clock, test_catalog(),
                                           [&](const std::string& l) { h.log.push_back(l); });
  // The lookup answers null for each key, so no variable of the machine running the test can
  // change the outcome. The return value of start is itself the exit code.
  EXPECT_EQ(h.server->start([](const char*) -> const char* { return nullptr; }), 1);
  EXPECT_TRUE(
      h.logged("[server] GAGAL membuka port " + std::to_string(blocker->port()) + " (err "));
}

TEST(ServerOptions, ReadsOptionsByPrefixLaterRepeatWins) {
  ServerOptions o;
  // An unusable value leaves the earlier one standing: the port goes from 7400 to 7401, and "nope"
  // does not touch it. Unknown options are skipped without spoiling those after them.
  o.read_args({"--port=7400", "--db=/tmp/a.json", "--fill-wait=2.5", "--port=7401", "--human-only",
               "--force-map=arena_01", "--port=nope", "--unknown", "--max-unsigned-per-address=3",
               "--max-signed-per-address=5", "--max-signed-per-address=0"});
  EXPECT_EQ(o.port, 7401);
  EXPECT_EQ(o.db_path, "/tmp/a.json");
  EXPECT_DOUBLE_EQ(o.fill_wait, 2.5);
  EXPECT_TRUE(o.human_only);
  EXPECT_FALSE(o.allow_match_bots());
  EXPECT_EQ(o.force_map, "arena_01");
  EXPECT_EQ(o.max_unsigned_per_address, 3);
  EXPECT_EQ(o.max_signed_per_address, 5);  // 0 is no cap and is ignored
  // The environment is read into the same object after the arguments. Blanks around the secret are
  // trimmed.
  o.read_env([](const char* k) -> const char* {
    std::string key = k;
    if (key == "QEV_ARENA_MODERATION_SYNC") return "1";
    if (key == "QEV_ARENA_REWARD_SYNC") return "1";
    if (key == "QEV_ARENA_ACTIVITY_SECRET") return "  s3cret ";
    return nullptr;
  });
  EXPECT_TRUE(o.moderation_sync);
  EXPECT_EQ(o.activity_secret, "s3cret");
  EXPECT_FALSE(o.reward_sync());  // needs the verification address too
  EXPECT_FALSE(o.secure());
}

TEST(ArenaServerCleanName, CleansTrimsAndCuts) {
  struct Case {
    std::string in, out;
  };
  // Control characters, angle brackets, quotes and backslashes are dropped, and a name with
  // nothing left becomes "Pemain". The cut is at 16 characters, not bytes: the last result has 16
  // characters but takes 23 bytes in UTF-8, so a cut by bytes would shorten it further and could
  // split a letter.
  const Case cases[] = {
      {"  Budi  ", "Budi"},
      {" \t\x01\x02 ", "Pemain"},
      {"", "Pemain"},
      {"<b>\"Sari\"\\", "bSari"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
      {"Ayu\x7f!", "Ayu!"},
      {"Ñoño Ñoño Ñoño Ñoño", "Ñoño Ñoño Ñoño Ñ"},
  };
  for (const auto& c : cases) EXPECT_EQ(ArenaServer::_clean_name(c.in), c.out) << c.in;
}

TEST(ArenaServerDispatch, EnvelopeCases) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  std::string exact = R"({"t":"nope","pad":")";
  // The 2 leaves room for the closing quote and brace, making the packet exactly 4096 bytes, the
  // largest size still parsed. One byte more is the first case below.
  exact += std::string(4096 - exact.size() - 2, 'x') + "\"}";
  ASSERT_EQ(exact.size(), 4096u);
  struct Case {
    std::string bytes;
    const char* req;
    const char* code;
  };
  // The order of the checks shows in the codes: size comes before parsing, and parsing before
  // sign-in. A packet without a readable type is answered with "?" as its request, while a numeric
  // type is echoed as text. At most nine of these ten packets can take a token, because oversized
  // ones take none, so they fit in the 12 a new connection starts with.
  const Case before[] = {
      {std::string(4097, '{'), "?", "too_large"},
      {exact, "nope", "not_authenticated"},
      {"not json", "?", "bad_json"},
      {"[1,2,3]", "?", "bad_json"},
      {"{}", "?", "bad_json"},
      {R"({"t":"hello","v":)", "?", "bad_json"},
      {R"({"t":5})", "5", "not_authenticated"},
      {R"({"t":"in","mid":"m"})", "in", "not_authenticated"},
      {R"({"t":"search","id":"x"})", "search", "not_authenticated"},
      {R"({"t":"hello","v":2})", "hello", "version_mismatch"},
  };
  for (const auto& c : before) {
    size_t from = a.inbox.size();
    a.raw(c.bytes);
    Json e = a.wait("error", from);
    EXPECT_EQ(engine::str_of(e, "req"), c.req) << c.bytes.substr(0, 40);
    EXPECT_EQ(engine::str_of(e, "code"), c.code) << c.bytes.substr(0, 40);
  }
  // Three seconds refill the message bucket to its full 24, so the hello and the cases after it
  // cannot run into the rate limit.
  h.clock.advance(3);
  ASSERT_FALSE(a.hello("Ani").is_null());
  // Accepting and declining a friend request are both answered under the shared name
  // "friend_answer", so a client cannot match these errors by the type it sent.
  const Case after[] = {
      {R"({"t":"teleport"})", "teleport", "unknown_type"},
      {R"({"t":"match_done","match_id":"m1"})", "match_done", "server_authoritative"},
      {R"({"t":"friend_accept","from":"AR-NOBODY"})", "friend_answer", "no_request"},
      {R"({"t":"friend_decline","from":"AR-NOBODY"})", "friend_answer", "no_request"},
      {R"({"t":"party_ready","ready":"yes"})", "party_ready", "bad_ready"},
      {R"({"t":"party_join_code","code":"zzzzzz"})", "party_join_code", "code_invalid"},
  };
  for (const auto& c : after) {
    Json e = a.error_for(Json::parse(c.bytes));
    EXPECT_EQ(engine::str_of(e, "req"), c.req) << c.bytes;
    EXPECT_EQ(engine::str_of(e, "code"), c.code) << c.bytes;
  }
  // A second hello on a signed-in connection is ignored.
  size_t from = a.inbox.size();
  a.send({{"t", "hello"}, {"v", 1}, {"token", ""}, {"name", "X"}});
  // Being ignored leaves nothing to wait for, so the harness runs rounds first; otherwise the
  // empty checks would pass before the server had read the packet.
  h.settle();
  EXPECT_TRUE(a.all("welcome", from).empty());
  EXPECT_TRUE(a.all("error", from).empty());
}

TEST(ArenaServerDispatch, TokenBucketRefillsAtTwelveAndHoldsTwentyFour) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  // Before sign-in each search draws exactly one error, either from the sign-in check or from the
  // rate limit. Waiting for n errors therefore means that the whole burst has been answered. The
  // returned index marks where its replies begin.
  auto burst = [&](int n) {
    size_t from = a.inbox.size();
    for (int i = 0; i < n; ++i) a.send({{"t", "search"}});
    h.until([&] { return a.all("error", from).size() >= static_cast<size_t>(n); });
    return from;
  };
  // A new connection starts with 12 tokens, not with a full bucket, so the thirteenth message is
  // refused.
  size_t from = burst(13);
  EXPECT_EQ(count_errors(a, "search", "not_authenticated", from), 12u);
  EXPECT_EQ(count_errors(a, "?", "rate_limited", from), 1u);
  h.clock.advance(1.0);
  from = burst(13);
  EXPECT_EQ(count_errors(a, "search", "not_authenticated", from), 12u);
  // 2.5 s at 12 per second would be 30 tokens, but the bucket stops at 24, so the twenty-fifth
  // message is refused.
  h.clock.advance(2.5);
  from = burst(25);
  EXPECT_EQ(count_errors(a, "search", "not_authenticated", from), 24u);
  EXPECT_EQ(count_errors(a, "?", "rate_limited", from), 1u);
  // Oversized packets take no token.
  h.clock.advance(3);
  from = a.inbox.size();
  // The 30 oversized packets go first. If they took tokens, the bucket of 24 would be empty before
  // the searches and those would come back as rate_limited.
  for (int i = 0; i < 30; ++i) a.raw(std::string(5000, ' '));
  for (int i = 0; i < 24; ++i) a.send({{"t", "search"}});
  h.until([&] { return a.all("error", from).size() >= 54; });
  EXPECT_EQ(count_errors(a, "?", "too_large", from), 30u);
  EXPECT_EQ(count_errors(a, "search", "not_authenticated", from), 24u);
}

TEST(ArenaServerDispatch, InputsAfterSignInTakeNoTokenAndDrawNoError) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  ASSERT_FALSE(a.hello("Ani").is_null());
  h.clock.advance(3);
  size_t from = a.inbox.size();
  for (int i = 0; i < 60; ++i)
    a.send({{"t", "in"}, {"mid", "m"}, {"seq", i}, {"ax", 0.5}}, engine::CHANNEL_UNRELIABLE);
  // These 24 requests need the whole bucket, so a single token taken by the 60 inputs would turn
  // one of them into an error.
  for (int i = 0; i < 24; ++i) a.send({{"t", "public_rooms"}});
  h.until([&] { return a.all("public_rooms", from).size() >= 24; });
  // Inputs travel on the unreliable channel and may be handled after the reliable requests, so a
  // late error gets its chance to arrive before the check.
  h.settle();
  EXPECT_EQ(a.all("public_rooms", from).size(), 24u);
  EXPECT_TRUE(a.all("error", from).empty());
}

TEST(ArenaServerDispatch, SocialCooldownsStartEvenWhenTheHandlerRefuses) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  ASSERT_FALSE(a.hello("Ani").is_null());
  Json self = {{"t", "friend_req"}, {"to", a.id}};
  EXPECT_EQ(engine::str_of(a.error_for(self), "code"), "self");
  h.clock.advance(1.0);
  // The first attempt starts the cooldown although it was refused as "self". This second one, 1.0
  // s later, falls inside it but does not restart it: the third passes 1.6 s after the first and
  // only 0.6 s after the second.
  EXPECT_EQ(engine::str_of(a.error_for(self), "code"), "rate_limited");
  h.clock.advance(0.6);
  EXPECT_EQ(engine::str_of(a.error_for(self), "code"), "self");
  struct Case {
    Json msg;
    double wait_ok;
  };
  const Case cases[] = {
      {{{"t", "party_invite"}, {"to", "AR-NOBODY"}}, 2.0},
      {{{"t", "report"}, {"id", "AR-NOBODY"}, {"reason", "spam"}}, 8.0},
  };
  for (const auto& c : cases) {
    h.clock.advance(3);
    // Only the absence of rate_limited matters here; the handler's own refusal of the unknown id
    // is left open. For the report, the repeat after 7.9 s is held back and the one after 8.1 s
    // gets through.
    EXPECT_NE(engine::str_of(a.error_for(c.msg), "code"), "rate_limited");
    h.clock.advance(c.wait_ok - 0.1);
    EXPECT_EQ(engine::str_of(a.error_for(c.msg), "code"), "rate_limited");
    h.clock.advance(0.2);
    EXPECT_NE(engine::str_of(a.error_for(c.msg), "code"), "rate_limited");
  }
}

TEST(ArenaServerDispatch, ClosesConnectionsThatNeverSignIn) {
  Harness h;
  ServerOptions opt;
  opt.max_unsigned_per_address = 2;
  ASSERT_TRUE(h.start(opt));
  Client& a = h.connect();
  Client& b = h.connect();
  Client& c = h.connect();  // third unsigned connection of one address: closed at once
  Client& d = h.connect("127.0.0.2");
  ASSERT_TRUE(h.until([&] { return c.closed; }));
  h.settle();
  EXPECT_FALSE(a.closed);
  EXPECT_FALSE(d.closed);
  // The three are a, b and d: c was closed by the cap of two, and d counts towards its own
  // address.
  EXPECT_EQ(h.server->unsigned_count(), 3u);
  ASSERT_FALSE(b.hello("Budi").is_null());
  // The sign-in deadline is ten seconds: nothing happens at 9.9, and at 10.1 the two silent
  // connections are closed. The pair of steps pins it from both sides.
  h.clock.advance(9.9);
  h.settle();
  EXPECT_FALSE(a.closed);
  h.clock.advance(0.2);
  ASSERT_TRUE(h.until([&] { return a.closed && d.closed; }));
  h.settle();
  EXPECT_FALSE(b.closed);  // signed in: no deadline
  EXPECT_EQ(h.server->unsigned_count(), 0u);
}

TEST(ArenaServerDispatch, CapsSignedInConnectionsPerAddressAcrossRestarts) {
  Harness h;
  ServerOptions opt;
  // Raised so that the separate limit on new accounts per address cannot refuse a hello before the
  // session cap does.
  opt.accounts_per_minute = 1000;
  ASSERT_TRUE(h.start(opt));
  EXPECT_EQ(opt.max_signed_per_address, 8);
  // 65 connections from one address: the first eight sign in, every later hello is refused and
  // its connection closed, so the slots stay free for others.
  std::vector<Client*> in;
  for (int i = 0; i < 65; ++i) {
    Client& c = h.connect();
    ASSERT_TRUE(c.connected) << i;
    Json w = c.hello("P" + std::to_string(i));
    if (i < 8) {
      ASSERT_FALSE(w.is_null()) << i;
      in.push_back(&c);
      continue;
    }
    ASSERT_TRUE(w.is_null()) << i;
    Json e = c.last("error");
    EXPECT_EQ(engine::str_of(e, "req"), "hello");
    EXPECT_EQ(engine::str_of(e, "code"), "too_many_sessions");
    // The refused connection is closed only after this delay on the server clock, so the loop has
    // to advance it. Waiting for the close before the next client connects also keeps refused
    // connections from piling up as unsigned ones.
    h.clock.advance(CLOSE_AFTER_REFUSAL);
    ASSERT_TRUE(h.until([&] { return c.closed; })) << i;
  }
  EXPECT_EQ(h.server->db().table("accounts").size(), 8u);  // refused hellos create nothing
  EXPECT_TRUE(h.logged("terlalu banyak akun masuk dari 127.0.0.1"));
  Client& other = h.connect("127.0.0.2");
  ASSERT_FALSE(other.hello("Lain").is_null());
  // Signing in again elsewhere on the same address takes the account over: no slot is used.
  Client& again = h.connect();
  // All eight slots of the address are taken at this point, so this succeeds only because the
  // account's old session is replaced, not added to.
  ASSERT_FALSE(again.hello("P0", in[0]->token).is_null());
  EXPECT_FALSE(in[0]->last("kicked").is_null());
  std::vector<std::string> tokens;
  // Tokens are copied out because `in` holds mere pointers to clients, and the client list is
  // cleared before the restart.
  for (auto* c : in) tokens.push_back(c->token);
  const std::string other_token = other.token;

  // The tokens outlive a restart; the cap holds for them as well.
  h.stop();
  h.clients.clear();
  ASSERT_TRUE(h.start(opt));
  for (const auto& t : tokens) ASSERT_FALSE(h.connect().hello("", t).is_null());
  Client& ninth = h.connect();
  EXPECT_TRUE(ninth.hello("", other_token).is_null());
  EXPECT_EQ(engine::str_of(ninth.last("error"), "code"), "too_many_sessions");
  h.clock.advance(CLOSE_AFTER_REFUSAL);
  ASSERT_TRUE(h.until([&] { return ninth.closed; }));
  EXPECT_FALSE(h.connect("127.0.0.2").hello("", other_token).is_null());
}

// Counts matching log lines where a plain presence check would not do: the tests below require
// that many refusals share one line.
size_t lines_with(const Harness& h, const std::string& part) {
  size_t n = 0;
  for (const auto& l : h.log) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// Connection requests that are sent once and never serviced again: their handshakes stay open.
std::vector<std::unique_ptr<engine::EnetHost>> half_open(const Harness& h, int n,
                                                         const std::string& from = "127.0.0.1") {
  std::vector<std::unique_ptr<engine::EnetHost>> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(engine::EnetHost::client(1, {}, from));
    // Any failure returns an empty vector, which the callers' size checks turn into a test
    // failure. The caller must keep the returned hosts, as they own the open requests.
    if (!out.back() || out.back()->connect("127.0.0.1", h.server->port()) == 0) return {};
    // ENet only queues the request on connect; without this flush nothing would reach the server,
    // as these hosts are not polled.
    out.back()->flush();
  }
  return out;
}

TEST(ArenaServerDispatch, HalfOpenHandshakesOfOneAddressLeaveTheSlotsToOthers) {
  Harness h;
  ASSERT_TRUE(h.start());
  const std::string refusal = "koneksi dari 127.0.0.1 ditolak: batas koneksi per alamat tercapai";
  // 64 requests from one address, as many as the server has slots, none of them finished.
  auto burst = half_open(h, 64);
  ASSERT_EQ(burst.size(), 64u);
  h.settle();
  Client& other = h.connect("127.0.0.2");
  ASSERT_TRUE(other.connected);
  ASSERT_FALSE(other.hello("Lain").is_null());
  // Three of the 64 requests are let through to a handshake, which leaves 61 refused.
  EXPECT_EQ(lines_with(h, refusal), 1u);  // 61 refusals, one line
  // A second burst five seconds later is refused just the same, still without a new line.
  h.clock.advance(5);
  auto again = half_open(h, 64);
  ASSERT_EQ(again.size(), 64u);
  h.settle();
  Client& third = h.connect("127.0.0.3");
  ASSERT_TRUE(third.connected);
  EXPECT_FALSE(third.hello("Tiga").is_null());
  EXPECT_EQ(lines_with(h, refusal), 1u);
  // A minute on, the address is named again.
  h.clock.advance(REFUSAL_LOG_PERIOD);
  auto later = half_open(h, 20);
  h.settle();
  EXPECT_EQ(lines_with(h, refusal), 2u);
}

// Four addresses that each leave 16 connection requests unanswered hold only their small share
// of the handshakes: a fifth address connects at its first try and signs in.
TEST(ArenaServerDispatch, UnansweredHandshakesOfFourAddressesLockNobodyOut) {
  Harness h;
  ASSERT_TRUE(h.start());
  std::vector<std::unique_ptr<engine::EnetHost>> pending;
  for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    auto burst = half_open(h, 16, from);
    ASSERT_EQ(burst.size(), 16u) << from;
    // The hosts are moved out because `burst` dies with each pass, and all 64 requests have to
    // stay pending while the fifth address connects.
    for (auto& b : burst) pending.push_back(std::move(b));
  }
  h.settle();
  ASSERT_EQ(pending.size(), 64u);
  // Real time is measured here, since ENet's resend timers do not follow the harness's fake clock.
  const auto before = std::chrono::steady_clock::now();
  Client& fifth = h.connect("127.0.0.5");
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  ASSERT_TRUE(fifth.connected);
  // ENet repeats a dropped request only after half a second: a connect within one second came
  // at the first or second try, never after ENet's 30 s time-out.
  EXPECT_LT(took, 1.0);
  EXPECT_FALSE(fifth.hello("Lima").is_null());
  EXPECT_FALSE(h.logged("jabat tangan"));  // the total share was never reached
  for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"})
    EXPECT_TRUE(h.logged(std::string("koneksi dari ") + from + " ditolak")) << from;
}

TEST(ArenaServerDispatch, RefusedConnectionsAreResetAndHoldNoSlot) {
  Harness h;
  ASSERT_TRUE(h.start());
  // Clients that vanish right after connecting: eight wait unsigned, every later one is refused
  // and must not stay behind waiting for a goodbye that never comes.
  for (int i = 0; i < 20; ++i) {
    // The host is destroyed at the end of each pass without a disconnect, so the server gets no
    // goodbye from it.
    auto host = engine::EnetHost::client(1, {}, "127.0.0.1");
    ASSERT_NE(host, nullptr);
    host->connect("127.0.0.1", h.server->port());
    std::vector<engine::NetEvent> evs;
    bool up = false;
    for (int r = 0; r < 3000 && !up; ++r) {
      // Server and client run in the same thread, so they must take turns for the handshake to
      // finish; the bound stops a failed one from hanging the test.
      h.round();
      host->poll(evs, 0);
      for (const auto& e : evs) up = up || e.kind == engine::NetEventKind::Connect;
    }
    ASSERT_TRUE(up) << i;
    // Sends whatever the client still has queued, such as its last handshake acknowledgement,
    // before the host goes away; the round after it lets the server take it in.
    host->flush();
    h.round();
  }
  h.settle();
  EXPECT_EQ(h.server->unsigned_count(), 8u);
  // The unsigned count alone could hide refused connections that still occupy a slot. Equal counts
  // show that the 12 refused ones are gone.
  EXPECT_EQ(h.server->connection_count(), 8u);
  EXPECT_EQ(lines_with(h, "terlalu banyak koneksi belum masuk dari 127.0.0.1"), 1u);
  Client& other = h.connect("127.0.0.2");
  ASSERT_FALSE(other.hello("Lain").is_null());
  // The hello deadline resets the silent ones as well.
  h.clock.advance(10.1);
  h.settle();
  EXPECT_EQ(h.server->connection_count(), 1u);
}

TEST(ArenaServerDispatch, LimitsAccountCreationPerAddress) {
  Harness h;
  ServerOptions opt;
  opt.accounts_per_minute = 2;
  ASSERT_TRUE(h.start(opt));
  Client& a = h.connect();
  Client& b = h.connect();
  Client& c = h.connect();
  Client& other = h.connect("127.0.0.3");
  ASSERT_FALSE(a.hello("A").is_null());
  ASSERT_FALSE(b.hello("B").is_null());
  Json e = c.error_for({{"t", "hello"}, {"v", 1}, {"token", ""}, {"name", "C"}});
  EXPECT_EQ(engine::str_of(e, "req"), "hello");
  EXPECT_EQ(engine::str_of(e, "code"), "rate_limited");
  EXPECT_FALSE(other.hello("D").is_null());
  // A known token is no creation and always passes.
  Client& again = h.connect();
  a.leave();
  EXPECT_FALSE(again.hello("A", a.token).is_null());
  // A full minute later the address may create accounts again.
  h.clock.advance(60);
  EXPECT_FALSE(c.hello("C").is_null());
}

}  // namespace
}  // namespace tumblo::server::testing
