/*
 * Drives an arena server through test clients and checks its answers on sign-in, profiles,
 * friends, search, blocks and reports. Each test owns a Harness, signs clients in with hello,
 * sends JSON messages and reads what arrives in each client's inbox. Because old messages stay in
 * the inbox, a test notes its size before sending and looks only past that point when it needs the
 * new answer. Several tests also seed or inspect the server's database directly, and file_json
 * shows what reached the disk. Limits that depend on time are reached by advancing the harness
 * clock.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/sha256.hpp"
#include "tests/src/server/server_harness.hpp"

namespace tumblo::server::testing {
namespace {

std::string code_of(const Json& e) {
  return engine::str_of(e, "code");
}
// Folds an answer into one string, "ok" or the error code, so that one comparison covers both
// outcomes.
std::string ty_code(const Json& m) {
  return engine::str_of(m, "t") == "ok" ? "ok" : code_of(m);
}

// Keeps the rows' order and any duplicates, so comparing with an exact list also proves that
// nothing else is in it.
std::vector<std::string> ids_of(const Json& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(engine::str_of(r, "id"));
  return out;
}

TEST(ArenaServerHello, CreatesAnAccountAndSignsInAgainWithItsToken) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  // Taken before the hello, so the order check below starts with the first message the hello
  // causes.
  size_t from = a.inbox.size();
  // The spaces around the name are trimmed before it is stored: the welcome carries "Ani".
  Json w = a.hello("  Ani  ");
  ASSERT_FALSE(w.is_null());
  EXPECT_EQ(a.id.substr(0, 3), "AR-");
  // Nine characters: the prefix "AR-" and six more.
  EXPECT_EQ(a.id.size(), 9u);
  EXPECT_EQ(a.token.size(), 64u);
  EXPECT_EQ(w["name"], "Ani");
  EXPECT_EQ(w["proto"], 1);
  EXPECT_EQ(w["allows_bots"], true);
  EXPECT_EQ(w["ranked"], false);
  // Answer order: welcome, social, party.
  std::vector<std::string> order;
  for (size_t i = from; i < a.inbox.size(); ++i) order.push_back(engine::str_of(a.inbox[i], "t"));
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "welcome");
  EXPECT_EQ(order[1], "social");
  // The last place is checked rather than the third, so further messages may come between social
  // and party without breaking the test.
  EXPECT_EQ(order.back(), "party");
  // Only the token's digest is stored.
  std::string file = *engine::read_file(h.dir + "/server_db.json");
  EXPECT_EQ(file.find(a.token), std::string::npos);
  EXPECT_NE(file.find(engine::sha256_hex(a.token)), std::string::npos);
  std::string id = a.id, token = a.token;
  a.leave();
  Client& b = h.connect();
  Json again = b.hello("Ani2", token);
  EXPECT_EQ(again["id"], id);
  // A sign-in with a known token returns an empty one: the client already holds it, and the server
  // has only its digest to compare with.
  EXPECT_EQ(again["token"], "");
  EXPECT_EQ(again["name"], "Ani2");
  // A 63-character token counts as none.
  Client& c = h.connect();
  Json other = c.hello("C", token.substr(0, 63));
  EXPECT_NE(other["id"], id);
  EXPECT_EQ(engine::str_of(other, "token").size(), 64u);
}

TEST(ArenaServerHello, TakeOverKicksTheOlderConnection) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  ASSERT_FALSE(a.hello("Ani").is_null());
  Client& b = h.connect();
  Json w = b.hello("Ani", a.token);
  EXPECT_EQ(w["id"], a.id);
  // The takeover is complete for both sides: the older connection hears the reason, then counts as
  // signed out, while the newer one is served.
  Json k = a.wait("kicked");
  EXPECT_EQ(k["reason"], "login_elsewhere");
  // The old connection is no longer signed in.
  EXPECT_EQ(code_of(a.error_for({{"t", "public_rooms"}})), "not_authenticated");
  EXPECT_EQ(b.request({{"t", "public_rooms"}}, "public_rooms")["t"], "public_rooms");
}

TEST(ArenaServerHello, PlainModeRefusesStudioCredentials) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  Json e = a.error_for({{"t", "hello"}, {"v", 1}, {"token", ""}, {"qev_access", "x"}});
  EXPECT_EQ(e["req"], "hello");
  EXPECT_EQ(code_of(e), "qev_transport_required");
  ASSERT_FALSE(a.hello("Ani").is_null());
  (*h.server->db().account(a.id))["qev_uid"] = "1234567890";
  // With a uid written into its record the account counts as bound to a studio account, so even
  // its own valid token is refused on a server in plain mode.
  a.leave();
  Client& b = h.connect();
  EXPECT_EQ(code_of(b.error_for({{"t", "hello"}, {"v", 1}, {"token", a.token}})),
            "qev_transport_required");
}

TEST(ArenaServerHello, ProfileKeepsOnlyKnownCosmetics) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  ASSERT_FALSE(
      a.hello("Ani", "",
              {{"skin", 25}, {"level", 5000}, {"outfit", {{"hat", "cap"}, {"body", "ninja"}}}})
          .is_null());
  // Asks the server for the public card on each call, so every check sees the state after the
  // latest update.
  auto card = [&] { return h.server->_public(a.id); };
  EXPECT_EQ(card()["skin"], 25);
  EXPECT_EQ(card()["level"], 999);
  // One profile update and the whole card expected after it. The rows build on each other: a field
  // the message leaves out, or sends with an unusable value, keeps what the earlier rows set.
  // Reordering the rows changes what they must expect.
  struct Case {
    Json msg;
    int64_t skin, level;
    Json outfit;
  };
  // Two rows traced: {"skin": "30", "level": 7.9} leaves the skin at 25, as text is not read as a
  // number, yet still cuts the level to 7. A later {"outfit": {"hat": "cap"}} replaces the outfit
  // as a whole, so the body "ninja" is gone.
  const Case cases[] = {
      {{{"skin", 61}},
       25,
       999,
       {{"hat", "cap"}, {"body", "ninja"}}},  // pass skin needs verification
      {{{"skin", 99}, {"level", 0}}, 25, 1, {{"hat", "cap"}, {"body", "ninja"}}},
      // Levels beyond every whole type still clamp to the nearer end.
      {{{"level", 1e20}}, 25, 999, {{"hat", "cap"}, {"body", "ninja"}}},
      {{{"level", -1e20}}, 25, 1, {{"hat", "cap"}, {"body", "ninja"}}},
      {{{"level", UINT64_MAX}}, 25, 999, {{"hat", "cap"}, {"body", "ninja"}}},
      {{{"skin", "30"}, {"level", 7.9}}, 25, 7, {{"hat", "cap"}, {"body", "ninja"}}},
      {{{"skin", 30}, {"outfit", {{"hat", "cap"}}}}, 30, 7, {{"hat", "cap"}}},
      {{{"outfit", {{"trail", "polaris"}, {"glasses", "none"}, {"wings", "bogus"}, {"hat", 3}}}},
       30,
       7,
       {{"glasses", "none"}}},
      {{{"outfit", "none"}}, 30, 7, {{"glasses", "none"}}},
  };
  for (const auto& c : cases) {
    Json m = c.msg;
    m["t"] = "profile";
    // Marks the inbox before sending, so the wait cannot be satisfied by a party message from an
    // earlier row.
    size_t from = a.inbox.size();
    a.send(m);
    a.wait("party", from);  // a profile update pushes the party
    EXPECT_EQ(card()["skin"], c.skin) << m.dump();
    EXPECT_EQ(card()["level"], c.level) << m.dump();
    EXPECT_EQ(card()["outfit"], c.outfit) << m.dump();
    h.clock.advance(1);
  }
  // Both the outer spaces and the angle brackets are removed from the name.
  a.send({{"t", "profile"}, {"name", " <Budi> "}});
  h.settle();
  EXPECT_EQ(card()["name"], "Budi");
}

TEST(ArenaServerHello, HumanOnlyServerTellsEveryWelcome) {
  Harness h;
  ServerOptions opt;
  opt.human_only = true;
  ASSERT_TRUE(h.start(opt));
  EXPECT_EQ(h.connect().hello("A")["allows_bots"], false);
}

// Three signed-in clients of one server. It holds references only, so the Harness must outlive it.
struct Trio {
  explicit Trio(Harness& h) : h(h), a(h.connect()), b(h.connect()), c(h.connect()) {
    // EXPECT and not ASSERT, because a fatal googletest assertion returns from the function and
    // cannot be used in a constructor.
    EXPECT_FALSE(a.hello("Ani").is_null());
    EXPECT_FALSE(b.hello("Budi").is_null());
    EXPECT_FALSE(c.hello("Cici").is_null());
  }
  // Makes the two friends through the real request and accept messages, so both friend lists are
  // filled by the server itself. The inbox mark is taken after settling, which leaves only the
  // push caused by the accept to wait for.
  void befriend(Client& x, Client& y) {
    h.clock.advance(2);
    x.send({{"t", "friend_req"}, {"to", y.id}});
    y.wait("social");
    h.settle();
    size_t from = x.inbox.size();
    y.send({{"t", "friend_accept"}, {"from", x.id}});
    x.wait("social", from);
    h.settle();
  }
  Harness& h;
  Client &a, &b, &c;
};

TEST(ArenaServerFriends, RequestCycle) {
  Harness h;
  ASSERT_TRUE(h.start());
  Trio t(h);
  size_t from = t.b.inbox.size();
  t.a.send({{"t", "friend_req"}, {"to", t.b.id}});
  Json sb = t.b.wait("social", from);
  EXPECT_EQ(ids_of(sb["incoming"]), std::vector<std::string>{t.a.id});
  h.settle();
  EXPECT_EQ(ids_of(t.a.last("social")["outgoing"]), std::vector<std::string>{t.b.id});
  h.clock.advance(2);
  EXPECT_EQ(code_of(t.a.error_for({{"t", "friend_req"}, {"to", t.b.id}})), "duplicate");
  h.clock.advance(2);
  EXPECT_EQ(code_of(t.a.error_for({{"t", "friend_req"}, {"to", "AR-ZZZZZZ"}})), "not_found");
  EXPECT_EQ(code_of(t.a.error_for({{"t", "friend_cancel"}, {"to", t.c.id}})), "no_request");
  // Declining keeps no trace: the request can come again.
  t.b.send({{"t", "friend_decline"}, {"from", t.a.id}});
  h.settle();
  EXPECT_TRUE(t.b.last("social")["incoming"].empty());
  h.clock.advance(2);
  t.a.send({{"t", "friend_req"}, {"to", t.b.id}});
  h.settle();
  EXPECT_EQ(ids_of(t.b.last("social")["incoming"]), std::vector<std::string>{t.a.id});
  // A request the other way makes them friends at once.
  t.b.send({{"t", "friend_req"}, {"to", t.a.id}});
  h.settle();
  Json sa = t.a.last("social");
  ASSERT_EQ(sa["friends"].size(), 1u);
  EXPECT_EQ(sa["friends"][0]["id"], t.b.id);
  EXPECT_EQ(sa["friends"][0]["status"], "lobby");
  EXPECT_TRUE(sa["outgoing"].empty());
  EXPECT_TRUE(t.b.last("social")["incoming"].empty());
  h.clock.advance(2);
  EXPECT_EQ(code_of(t.a.error_for({{"t", "friend_req"}, {"to", t.b.id}})), "already_friends");
  // A friend who goes offline shows so.
  from = t.a.inbox.size();
  // The friend is told of the departure by a push; it sends no request for it.
  t.b.leave();
  t.a.wait("social", from);
  EXPECT_EQ(t.a.last("social")["friends"][0]["status"], "offline");
  t.a.send({{"t", "friend_remove"}, {"id", t.b.id}});
  h.settle();
  EXPECT_TRUE(t.a.last("social")["friends"].empty());
  // Only one side asked for the removal, yet the other side's list is emptied too.
  EXPECT_EQ(*h.server->db().list("friends", t.b.id), Json::array());
  // The database file has the change after the next grouped write.
  h.clock.advance(1);
  h.settle();
  EXPECT_EQ(h.file_json()["friends"][t.a.id], Json::array());
}

TEST(ArenaServerFriends, FullRequestListDrawsTargetFull) {
  Harness h;
  ASSERT_TRUE(h.start());
  Trio t(h);
  // Fills the list directly with 50 ids that belong to no account; the real request would be the
  // 51st entry and is refused.
  Json& reqs = *h.server->db().list("requests", t.b.id);
  for (int i = 0; i < 50; ++i) reqs.push_back("AR-FAKE" + std::to_string(i));
  EXPECT_EQ(code_of(t.a.error_for({{"t", "friend_req"}, {"to", t.b.id}})), "target_full");
}

TEST(ArenaServerSearch, FindsByIdUidAndNameWithItsLimits) {
  Harness h;
  ASSERT_TRUE(h.start());
  Trio t(h);
  Client& d = h.connect();
  ASSERT_FALSE(d.hello("budi").is_null());  // differs from "Budi" only in case
  (*h.server->db().account(t.c.id))["qev_uid"] = "1234567890";
  // The uid is set in the account record and in the index from uid to account id, as a binding
  // does.
  h.server->db().table("qev_index")["1234567890"] = t.c.id;
  auto search = [&](const std::string& q) {
    h.clock.advance(0.2);
    return t.a.request({{"t", "search"}, {"id", q}}, "search_result");
  };
  Json r = search(" " + t.b.id + " ");
  EXPECT_EQ(r["found"], true);
  EXPECT_EQ(r["id"], t.b.id);
  EXPECT_EQ(r["friend"], false);
  EXPECT_EQ(search("1234567890")["id"], t.c.id);
  EXPECT_EQ(search("cici")["id"], t.c.id);
  // "Budi" and "budi" both match, so the server reports the ambiguity instead of picking one of
  // them.
  Json amb = search("BUDI");
  EXPECT_EQ(amb["found"], false);
  EXPECT_EQ(amb["ambiguous"], true);
  EXPECT_EQ(search(t.a.id)["found"], false);        // oneself
  EXPECT_EQ(search("0000000000")["found"], false);  // not a bound uid: falls to names
  t.c.send({{"t", "block"}, {"id", t.a.id}});
  h.settle();
  EXPECT_EQ(search(t.c.id)["found"], false);  // blocked by the target
  // 20 a minute.
  for (int i = 0; i < 13; ++i) search("x");
  // The seven searches above and these 13 make 20, and at 0.2 s each they span only 4 s. The next
  // one therefore falls within the same minute and is refused.
  Json e = t.a.error_for({{"t", "search"}, {"id", "x"}});
  EXPECT_EQ(e["req"], "search");
  EXPECT_EQ(code_of(e), "rate_limited");
  h.clock.advance(60);
  EXPECT_EQ(search("x")["found"], false);
}

TEST(ArenaServerBlocks, BlockRemovesTiesHidesAndSplitsParties) {
  Harness h;
  ASSERT_TRUE(h.start());
  Trio t(h);
  t.befriend(t.a, t.b);
  // b joins a's party through an invite.
  h.clock.advance(3);
  t.a.send({{"t", "party_invite"}, {"to", t.b.id}});
  t.b.wait("social");
  h.settle();
  std::string pid = h.server->_party_of(t.a.id)->id;
  t.b.send({{"t", "party_accept"}, {"party_id", pid}});
  h.settle();
  ASSERT_EQ(h.server->_party_of(t.b.id)->id, pid);
  t.b.send({{"t", "block"}, {"id", t.a.id}});
  h.settle();
  // The block is stored for the blocker alone, while the friendship it ends disappears from the
  // other player's list.
  EXPECT_TRUE(h.server->db().list_has("blocks", t.b.id, t.a.id));
  EXPECT_FALSE(h.server->db().list_has("friends", t.a.id, t.b.id));
  EXPECT_NE(h.server->_party_of(t.b.id)->id, pid);  // the blocker leaves
  EXPECT_EQ(h.server->_party_of(t.a.id)->id, pid);
  Json sb = t.b.last("social");
  ASSERT_EQ(sb["blocked"].size(), 1u);
  EXPECT_EQ(sb["blocked"][0]["name"], "Ani");
  // The blocked player gets the same code as for an unknown id, so the answer does not reveal the
  // block.
  EXPECT_EQ(code_of(t.a.error_for({{"t", "player_profile"}, {"id", t.b.id}})), "not_found");
  // Blocking oneself or nobody is ignored.
  size_t from = t.c.inbox.size();
  t.c.send({{"t", "block"}, {"id", t.c.id}});
  t.c.send({{"t", "block"}, {"id", "AR-NOBODY"}});
  h.settle();
  EXPECT_TRUE(t.c.all("error", from).empty());
  EXPECT_TRUE(h.server->db().list("blocks", t.c.id)->empty());
  t.b.send({{"t", "unblock"}, {"id", t.a.id}});
  h.settle();
  EXPECT_FALSE(h.server->db().list_has("blocks", t.b.id, t.a.id));
  Json p = t.a.request({{"t", "player_profile"}, {"id", t.b.id}}, "player_profile");
  EXPECT_EQ(p["profile"]["status"], "lobby");
  // The block ended the friendship, and having shared a party does not by itself allow a report.
  EXPECT_EQ(p["profile"]["can_report"], false);
}

TEST(ArenaServerReports, ChecksInOrderAndStoresTheRow) {
  Harness h;
  ASSERT_TRUE(h.start());
  Trio t(h);
  // Sends one report and returns "ok" or the error code, whichever answer comes first after the
  // mark.
  auto report = [&](Client& from, const std::string& id, const std::string& reason) {
    h.clock.advance(8.5);
    size_t at = from.inbox.size();
    from.send({{"t", "report"}, {"id", id}, {"reason", reason}});
    Json got;
    h.until([&] {
      for (size_t i = at; i < from.inbox.size(); ++i) {
        auto ty = engine::str_of(from.inbox[i], "t");
        if (ty == "ok" || ty == "error") {
          got = from.inbox[i];
          return true;
        }
      }
      return false;
    });
    return ty_code(got);
  };
  EXPECT_EQ(report(t.a, t.a.id, "spam"), "invalid_report");
  // These two have not interacted yet either, so this code shows that the reason is checked before
  // the interaction.
  EXPECT_EQ(report(t.a, t.b.id, "rude"), "invalid_report");
  EXPECT_EQ(report(t.a, t.b.id, "spam"), "report_requires_interaction");
  h.server->db().list("recent_players", t.a.id)->push_back(t.b.id);
  // A receipt naming both players, and a pointer to it as the reporter's last match: the stored
  // row takes its match id from here.
  h.server->db().table("match_receipts")["m7"] = {{"humans", {t.a.id, t.b.id}},
                                                  {"message", Json::object()}};
  h.server->db().table("last_match_receipt")[t.a.id] = "m7";
  EXPECT_EQ(report(t.a, t.b.id, "cheating"), "ok");
  // Another reason does not help: a repeat is judged by reporter and target, until a day has
  // passed.
  EXPECT_EQ(report(t.a, t.b.id, "abuse"), "duplicate_report");
  const Json& rows = h.server->db().table("reports");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["match_id"], "m7");
  EXPECT_EQ(h.file_json()["reports"].size(), 1u);
  h.clock.advance(86400);
  EXPECT_EQ(report(t.a, t.b.id, "abuse"), "ok");
  // The write is checked: a failure removes the row again.
  t.befriend(t.a, t.c);
  {
    engine::ScopedIoFaults guard;
    engine::IoFaults::fail_next(engine::IoOp::Write);
    // Being friends is the interaction that counts here, since this target is not among the recent
    // players.
    EXPECT_EQ(report(t.a, t.c.id, "spam"), "storage_unavailable");
  }
  EXPECT_EQ(h.server->db().table("reports").size(), 2u);
  // The retry is no duplicate, because the row of the failed write was taken out again.
  EXPECT_EQ(report(t.a, t.c.id, "spam"), "ok");
}

TEST(ArenaServerReports, FullTableAgesOutDeliveredRowsElseRefuses) {
  Harness h;
  ASSERT_TRUE(h.start());
  Trio t(h);
  t.befriend(t.a, t.b);
  Json& rows = h.server->db().table("reports");
  double old = h.clock.wall() - 2 * 86400;
  for (size_t i = 0; i < ArenaServerDb::MAX_REPORTS; ++i)
    rows.push_back(
        {{"from", "AR-X"}, {"target", "AR-Y"}, {"reason", "spam"}, {"at", old}, {"match_id", ""}});
  h.clock.advance(9);
  // The rows are two days old, but age alone does not free a place while they have no outbox key.
  EXPECT_EQ(code_of(t.a.error_for({{"t", "report"}, {"id", t.b.id}, {"reason", "spam"}})),
            "reports_full");
  EXPECT_TRUE(h.logged("tabel laporan penuh"));
  // Rows whose outbox row the service already took make room.
  for (size_t i = 0; i < 10; ++i) rows[i]["outbox"] = "delivered-" + std::to_string(i);
  h.clock.advance(9);
  Json ok = t.a.request({{"t", "report"}, {"id", t.b.id}, {"reason", "spam"}}, "ok");
  EXPECT_EQ(ok["req"], "report");
  // Ten delivered rows go and the new one comes: MAX_REPORTS - 10 + 1.
  EXPECT_EQ(h.server->db().table("reports").size(), ArenaServerDb::MAX_REPORTS - 9);
}

}  // namespace
}  // namespace tumblo::server::testing

namespace tumblo::server::testing {
namespace {

TEST(ArenaServerReports, ReportsOfOneIntervalShareOneWriteAndItsOutcome) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  Client& b = h.connect();
  Client& c = h.connect();
  ASSERT_FALSE(a.hello("Ani").is_null());
  ASSERT_FALSE(b.hello("Budi").is_null());
  ASSERT_FALSE(c.hello("Cici").is_null());
  for (Client* x : {&a, &b}) h.server->db().list("recent_players", x->id)->push_back(c.id);
  // Sends both reports before the server is polled, so they fall into the same interval, then
  // waits until each client has its own ok or error.
  auto both = [&](const char* reason) {
    size_t fa = a.inbox.size(), fb = b.inbox.size();
    a.send({{"t", "report"}, {"id", c.id}, {"reason", reason}});
    b.send({{"t", "report"}, {"id", c.id}, {"reason", reason}});
    h.until([&] {
      auto done = [](Client& x, size_t from) {
        return !x.all("ok", from).empty() || !x.all("error", from).empty();
      };
      return done(a, fa) && done(b, fb);
    });
    return std::make_pair(a.inbox.back(), b.inbox.back());
  };
  h.clock.advance(1);
  {
    engine::ScopedIoFaults guard;
    // Only one write is made to fail, yet both reporters get the error and both rows are removed,
    // since they depend on the same write.
    engine::IoFaults::fail_next(engine::IoOp::Write);
    auto [ra, rb] = both("spam");
    EXPECT_EQ(engine::str_of(ra, "code"), "storage_unavailable");
    EXPECT_EQ(engine::str_of(rb, "code"), "storage_unavailable");
  }
  EXPECT_TRUE(h.server->db().table("reports").empty());
  h.clock.advance(9);
  size_t saves = h.server->db().saves();
  auto [ra, rb] = both("abuse");
  EXPECT_EQ(ra["t"], "ok");
  EXPECT_EQ(rb["t"], "ok");
  // Counted from just before the two reports: one save covers both.
  EXPECT_EQ(h.server->db().saves(), saves + 1);
  EXPECT_EQ(h.file_json()["reports"].size(), 2u);
}

}  // namespace
}  // namespace tumblo::server::testing
