/*
 * Runs the arena server against simulated clients and checks party behaviour from three sides: the
 * messages each client receives, the server's live party objects, and the JSON file it saves.
 * Tests build a fresh harness, start it, sign clients in and send plain JSON requests, then settle
 * before reading results. Group wraps the common steps, where friendship has to come before an
 * invite and an invite before an accept. Time passes through the harness clock, so expiry and
 * grace periods are tested by advancing it. Restart tests stop and start the same harness and
 * compare what came back with what was stored.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/src/server/server_harness.hpp"

namespace tumblo::server::testing {
namespace {

std::string code_of(const Json& e) {
  return engine::str_of(e, "code");
}

// Signed-in clients with friendships from the first one to all others.
struct Group {
  // Connects and signs in one client per name, in the given order, so g[0] is the first name. No
  // friendships exist yet: a test that needs them calls befriend for each pair.
  Group(Harness& h, std::vector<std::string> names) : h(h) {
    for (const auto& n : names) {
      Client& c = h.connect();
      EXPECT_FALSE(c.hello(n).is_null());
      members.push_back(&c);
    }
  }
  Client& operator[](size_t i) { return *members[i]; }
  // Completes both halves of a friendship, x asking and y accepting. The settle in between
  // matters, since the request must have reached the server before y answers it. Each call also
  // moves the clock by 2 s, which counts towards any expiry a test is measuring.
  void befriend(Client& x, Client& y) {
    h.clock.advance(2);
    x.send({{"t", "friend_req"}, {"to", y.id}});
    h.settle();
    y.send({{"t", "friend_accept"}, {"from", x.id}});
    h.settle();
  }
  // Dereferences the lookup without a check, so the client must be in a party. Signing in is
  // enough for that: a client that joined nobody is in a solo party of its own.
  std::string party(Client& c) { return h.server->_party_of(c.id)->id; }
  // Sends an invite and returns the server's direct answer, "ok" or "error". Other traffic that
  // lands in the inbox meanwhile, such as social updates, is skipped. If neither answer turns up
  // before the wait ends, the result stays null.
  Json invite(Client& from, Client& to) {
    h.clock.advance(2.1);
    // Remember the inbox length before sending, so an "ok" left over from an earlier invite is not
    // taken for this one's answer.
    size_t at = from.inbox.size();
    from.send({{"t", "party_invite"}, {"to", to.id}});
    Json got;
    h.until([&] {
      for (size_t i = at; i < from.inbox.size(); ++i) {
        auto t = engine::str_of(from.inbox[i], "t");
        if (t == "ok" || t == "error") {
          got = from.inbox[i];
          return true;
        }
      }
      return false;
    });
    // The sender's answer says nothing about the other side; settling lets the invitee's updates
    // arrive before the caller looks at them.
    h.settle();
    return got;
  }
  // Null means no error arrived after the request, otherwise the first such error is returned.
  // Success is therefore judged by silence, and a test that depends on the join should also look
  // at the party itself.
  Json accept(Client& c, const std::string& pid) {
    size_t at = c.inbox.size();
    c.send({{"t", "party_accept"}, {"party_id", pid}});
    h.settle();
    auto errs = c.all("error", at);
    return errs.empty() ? Json(nullptr) : errs.front();
  }
  // The group borrows the harness and keeps plain pointers to its clients. Clearing the harness's
  // client list ends the use of this group's members.
  Harness& h;
  std::vector<Client*> members;
};

TEST(ArenaServerParty, InviteAcceptReadinessAndRev) {
  Harness h;
  ASSERT_TRUE(h.start());
  Group g(h, {"Ani", "Budi", "Cici"});
  EXPECT_EQ(code_of(g.invite(g[0], g[1])), "not_friend");
  g.befriend(g[0], g[1]);
  g.befriend(g[0], g[2]);
  // Cici is already a friend at this point, so the refusal that follows can only be about her
  // being away and not about friendship.
  g[2].leave();
  EXPECT_EQ(code_of(g.invite(g[0], g[2])), "offline");
  Json ok = g.invite(g[0], g[1]);
  EXPECT_EQ(ok["t"], "ok");
  EXPECT_EQ(ok["req"], "party_invite");
  std::string pid = g.party(g[0]);
  Json inv = g[1].last("social")["invites"];
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0]["party_id"], pid);
  EXPECT_EQ(inv[0]["id"], g[0].id);
  ASSERT_EQ(g[0].last("social")["sent_invites"].size(), 1u);
  EXPECT_EQ(code_of(g.invite(g[0], g[1])), "duplicate");
  // Taken after the invites, so the later checks count just the changes that follow: the join
  // gives rev + 1 and the readiness change rev + 2. Starting from 4, these are 5 and 6.
  int64_t rev = g[0].last("party")["rev"];
  std::string solo = g.party(g[1]);
  EXPECT_TRUE(g.accept(g[1], pid).is_null());
  EXPECT_EQ(h.server->_party(solo), nullptr);  // the solo party dissolved
  Json p = g[0].last("party");
  EXPECT_EQ(p["id"], pid);
  EXPECT_EQ(p["rev"], rev + 1);
  ASSERT_EQ(p["members"].size(), 2u);
  // A leader counts as ready without saying so, while a new member starts as not ready.
  EXPECT_EQ(p["members"][0]["ready"], true);
  EXPECT_EQ(p["members"][0]["leader"], true);
  EXPECT_EQ(p["members"][1]["ready"], false);
  EXPECT_EQ(p["members"][1]["connected"], true);
  EXPECT_EQ(g[1].last("party")["rev"], p["rev"]);
  EXPECT_TRUE(g[1].last("social")["invites"].empty());
  // Readiness and transfer.
  g[1].send({{"t", "party_ready"}, {"ready", true}});
  h.settle();
  EXPECT_EQ(g[0].last("party")["members"][1]["ready"], true);
  EXPECT_EQ(g[0].last("party")["rev"], rev + 2);
  EXPECT_EQ(code_of(g[1].error_for({{"t", "party_transfer"}, {"id", g[0].id}})), "not_allowed");
  g[0].send({{"t", "party_transfer"}, {"id", g[1].id}});
  h.settle();
  Json t = g[0].last("party");
  EXPECT_EQ(t["leader"], g[1].id);
  // Ani gave up the lead and with it the readiness that came from leading; she would have to
  // declare it again.
  EXPECT_EQ(t["members"][0]["ready"], false);
  EXPECT_EQ(t["members"][1]["ready"], true);
  // Presence follows the party.
  EXPECT_EQ(g[1].last("social")["friends"][0]["status"], "party");
}

TEST(ArenaServerParty, JoinPathsAndTheirErrorOrder) {
  Harness h;
  ASSERT_TRUE(h.start());
  Group g(h, {"L", "B", "C", "D", "E"});
  for (size_t i = 1; i < 5; ++i) g.befriend(g[0], g[i]);
  std::string pid = g.party(g[0]);
  // Invites expire after 120 s, even before the sweep.
  EXPECT_EQ(g.invite(g[0], g[1])["t"], "ok");
  // 121 s is just past the 120 s limit.
  h.clock.advance(121);
  Json e = g.accept(g[1], pid);
  // Errors from accepting an invite and from joining by code both name "party_join" as the
  // request, not the message type that was sent.
  EXPECT_EQ(e["req"], "party_join");
  EXPECT_EQ(code_of(e), "invite_expired");
  EXPECT_EQ(code_of(g[1].error_for({{"t", "party_reject"}, {"party_id", pid}})), "invite_expired");
  // A party id that was never handed out gets the same answer as an expired invite.
  EXPECT_EQ(code_of(g[1].error_for({{"t", "party_accept"}, {"party_id", "Pdeadbeef"}})),
            "invite_expired");
  // Codes: the newer one replaces the older.
  Json c1 = g[0].request({{"t", "party_code"}}, "party_code");
  EXPECT_EQ(c1["ttl"], 600);
  ASSERT_EQ(engine::str_of(c1, "code").size(), 6u);
  Json c2 = g[0].request({{"t", "party_code"}}, "party_code");
  EXPECT_EQ(code_of(g[1].error_for({{"t", "party_join_code"}, {"code", c1["code"]}})),
            "code_invalid");
  std::string code = c2["code"];
  std::string lower = code;
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Three clients join with the same code, so using a code does not consume it. The first one
  // types it in lower case, which must work as well.
  for (size_t i = 1; i < 4; ++i) {
    size_t at = g[i].inbox.size();
    g[i].send({{"t", "party_join_code"}, {"code", i == 1 ? lower : code}});
    g[i].wait("party", at);
    h.settle();
  }
  // The leader plus three joiners makes four, which is the full size; the fifth client is now
  // refused both by code and by invite.
  EXPECT_EQ(h.server->_party(pid)->members.size(), 4u);
  e = g[4].error_for({{"t", "party_join_code"}, {"code", code}});
  EXPECT_EQ(e["req"], "party_join");
  EXPECT_EQ(code_of(e), "party_full");
  EXPECT_EQ(code_of(g.invite(g[0], g[4])), "party_full");
  EXPECT_EQ(code_of(g[4].error_for({{"t", "party_join_code"}, {"code", "ABCDEF"}})),
            "code_invalid");
  // Kick: only the leader, never oneself.
  EXPECT_EQ(code_of(g[1].error_for({{"t", "party_kick"}, {"id", g[2].id}})), "not_allowed");
  EXPECT_EQ(code_of(g[0].error_for({{"t", "party_kick"}, {"id", g[0].id}})), "not_allowed");
  size_t at = g[3].inbox.size();
  g[0].send({{"t", "party_kick"}, {"id", g[3].id}});
  g[3].wait("kicked_from_party", at);
  // Read straight after the notice arrives, with no settle in between. A later party message would
  // otherwise satisfy the check and hide a wrong order.
  auto parties = g[3].all("party", at);
  ASSERT_FALSE(parties.empty());
  EXPECT_NE(parties.back()["id"], pid);  // the solo party came before the notice
  // Blocked members keep a joiner out.
  g[4].send({{"t", "block"}, {"id", g[2].id}});
  h.settle();
  e = g[4].error_for({{"t", "party_join_code"}, {"code", code}});
  EXPECT_EQ(code_of(e), "not_allowed");
  // A code after 600 s is invalid even before the sweep.
  h.clock.advance(601);
  EXPECT_EQ(code_of(g[3].error_for({{"t", "party_join_code"}, {"code", code}})), "code_invalid");
  // The leader leaving hands over to the earliest remaining member.
  g[0].send({{"t", "party_leave"}});
  h.settle();
  const Party* p = h.server->_party(pid);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->leader, g[1].id);
  // B joined before C, so B leads and becomes ready through that alone; C never declared readiness
  // and stays not ready.
  EXPECT_EQ(g[2].last("party")["members"][0]["ready"], true);
  EXPECT_EQ(g[2].last("party")["members"][1]["ready"], false);
  EXPECT_NE(g.party(g[0]), pid);
  // Dissolving a party ends its invites and codes.
  g[1].send({{"t", "party_leave"}});
  g[2].send({{"t", "party_leave"}});
  h.settle();
  EXPECT_EQ(h.server->_party(pid), nullptr);
  EXPECT_EQ(code_of(g[0].error_for({{"t", "party_accept"}, {"party_id", pid}})), "invite_expired");
}

TEST(ArenaServerParty, PublicRoomsListAndJoin) {
  Harness h;
  ASSERT_TRUE(h.start());
  // Nobody is befriended in this test: joining a public room needs no friendship.
  Group g(h, {"L", "B", "C", "D", "E"});
  auto rooms = [&](Client& c) {
    return c.request({{"t", "public_rooms"}}, "public_rooms")["rooms"];
  };
  std::string pid = g.party(g[0]);
  EXPECT_TRUE(rooms(g[1]).empty());
  // The flag has to be a real boolean; a string is refused and the party stays private.
  EXPECT_EQ(code_of(g[0].error_for({{"t", "party_visibility"}, {"public", "yes"}})), "not_allowed");
  g[0].send({{"t", "party_visibility"}, {"public", true}});
  h.settle();
  EXPECT_EQ(g[0].last("party")["public"], true);
  Json r = rooms(g[1]);
  ASSERT_FALSE(r.empty());
  bool listed = false;
  for (const auto& row : r)
    if (row["id"] == pid) {
      listed = true;
      EXPECT_EQ(row["name"], "L");
      EXPECT_EQ(row["size"], 1);
    }
  EXPECT_TRUE(listed);
  for (size_t i = 1; i < 4; ++i) {
    size_t at = g[i].inbox.size();
    g[i].send({{"t", "public_join"}, {"id", pid}});
    g[i].wait("party", at);
    h.settle();
  }
  for (const auto& row : rooms(g[4])) EXPECT_NE(row["id"], pid);  // full: not listed
  Json e = g[4].error_for({{"t", "public_join"}, {"id", pid}});
  EXPECT_EQ(e["req"], "public_join");
  EXPECT_EQ(code_of(e), "room_unavailable");
  g[3].send({{"t", "party_leave"}});
  h.settle();
  h.clock.advance(1);
  bool back = false;
  for (const auto& row : rooms(g[4])) back = back || row["id"] == pid;
  EXPECT_TRUE(back);
  // Three members remain and one place is free, so the room is hidden because of the missing
  // leader and not because of its size.
  g[0].leave();  // leader offline: not listed
  h.clock.advance(1);
  for (const auto& row : rooms(g[4])) EXPECT_NE(row["id"], pid);
}

TEST(ArenaServerParty, ReconnectGraceKeepsThePlaceForSixtySeconds) {
  Harness h;
  ASSERT_TRUE(h.start());
  Group g(h, {"L", "B", "C"});
  g.befriend(g[0], g[1]);
  g.befriend(g[0], g[2]);
  std::string pid = g.party(g[0]);
  for (size_t i = 1; i < 3; ++i) {
    g.invite(g[0], g[i]);
    g.accept(g[i], pid);
  }
  std::string tok1 = g[1].token, tok2 = g[2].token;
  g[1].leave();
  g[2].leave();
  Json p = g[0].last("party");
  EXPECT_EQ(p["members"][1]["connected"], false);
  // One returns within the grace and keeps its place; the other stays away.
  h.clock.advance(59);
  h.round();
  Client& back = h.connect();
  back.hello("B", tok1);
  EXPECT_EQ(back.last("party")["id"], pid);
  h.clock.advance(2);
  size_t at = g[0].inbox.size();
  h.round();
  g[0].wait("party", at);
  EXPECT_EQ(h.server->_party(pid)->members.size(), 2u);
  EXPECT_EQ(g[0].last("party")["members"].size(), 2u);
  // C's token still signs in, but the place is gone and a different party is given.
  Client& late = h.connect();
  late.hello("C", tok2);
  EXPECT_NE(late.last("party")["id"], pid);
}

// A member signing in again to its party (and friends of it online) hears the welcome first,
// then its social state and its party, whatever it changes in its profile.
TEST(ArenaServerParty, ASignInToAnExistingPartyIsAnsweredWithTheWelcomeFirst) {
  Harness h;
  ASSERT_TRUE(h.start());
  Group g(h, {"L", "B", "C"});
  g.befriend(g[0], g[1]);
  g.befriend(g[0], g[2]);
  g.befriend(g[1], g[2]);
  std::string pid = g.party(g[0]);
  for (size_t i = 1; i < 3; ++i) {
    g.invite(g[0], g[i]);
    g.accept(g[i], pid);
  }
  const std::string token = g[1].token;
  g[1].leave();
  h.settle();
  Client& back = h.connect();
  back.send({{"t", "hello"}, {"v", 1}, {"token", token}, {"name", "B Baru"}, {"level", 7}});
  // Wait for the party message first, then settle, so that anything sent late is also in the inbox
  // when the order is checked.
  ASSERT_TRUE(h.until([&] { return !back.all("party").empty(); }));
  h.settle();
  ASSERT_FALSE(back.inbox.empty());
  EXPECT_EQ(engine::str_of(back.inbox[0], "t"), "welcome");
  EXPECT_EQ(back.inbox[0]["name"], "B Baru");
  auto at = [&](const std::string& t) {
    for (size_t i = 0; i < back.inbox.size(); ++i)
      if (engine::str_of(back.inbox[i], "t") == t) return i;
    // A type that never arrived counts as coming after everything, so a missing "social" fails the
    // comparison below instead of passing it.
    return back.inbox.size();
  };
  EXPECT_LT(at("social"), at("party"));
  Json party = back.last("party");
  EXPECT_EQ(party["id"], pid);
  for (const auto& m : party["members"])
    if (m["id"] == g[1].id) {
      EXPECT_EQ(m["name"], "B Baru");
    }
}

TEST(ArenaServerParty, RestartRestoresPartiesAndCancelsInterruptedMatches) {
  Harness h;
  ASSERT_TRUE(h.start());
  Group g(h, {"L", "B", "C", "D"});
  g.befriend(g[0], g[1]);
  g.befriend(g[0], g[2]);
  g.befriend(g[0], g[3]);
  std::string pid = g.party(g[0]);
  g.invite(g[0], g[1]);
  g.accept(g[1], pid);
  g.invite(g[0], g[2]);
  g.accept(g[2], pid);
  g[0].send({{"t", "party_visibility"}, {"public", true}});
  h.settle();
  // Two matches are left open at shutdown: m-live is unfinished, m-done is already marked as
  // settled. D plays in m-live without being in the party, which shows that cancelling goes by
  // match and not by party.
  ASSERT_TRUE(register_match(h.server->db(), "m-live", {g[0].id, g[3].id}));
  ASSERT_TRUE(register_match(h.server->db(), "m-done", {g[1].id}));
  h.server->db().table("settled_matches")["m-done"] = true;
  ASSERT_TRUE(h.server->db().save());
  Json cp = h.file_json()["party_checkpoint"];
  ASSERT_TRUE(cp.contains(pid));
  EXPECT_EQ(cp[pid]["members"].size(), 3u);
  // Copied before the clients are cleared, because the sign-ins after the restart need them.
  std::vector<std::string> tokens, ids;
  for (auto* c : g.members) {
    tokens.push_back(c->token);
    ids.push_back(c->id);
  }
  h.stop();
  h.clients.clear();

  ASSERT_TRUE(h.start());
  EXPECT_EQ(h.file_json()["active_matches"], Json::object());
  // Both players of m-live get an entry. B gets none, since m-done had been settled before the
  // stop.
  EXPECT_EQ(h.server->db().table("cancelled_matches"),
            Json({{ids[0], "m-live"}, {ids[3], "m-live"}}));
  // The party is back before any of its members has signed in.
  ASSERT_NE(h.server->_party(pid), nullptr);
  EXPECT_EQ(h.server->_party(pid)->leader, ids[0]);
  Client& a = h.connect();
  size_t at = a.inbox.size();
  Json w = a.hello("L", tokens[0]);
  EXPECT_EQ(w["id"], ids[0]);
  Json mc = a.wait("match_cancelled", at);
  EXPECT_EQ(mc["mid"], "m-live");
  EXPECT_EQ(mc["reason"], "server_restart");
  Json p = a.last("party");
  EXPECT_EQ(p["id"], pid);
  EXPECT_EQ(p["public"], true);
  EXPECT_EQ(p["members"].size(), 3u);
  EXPECT_EQ(a.last("social")["friends"].size(), 3u);  // nothing lost
  // Acknowledging with another id keeps the entry; the right id removes it.
  a.send({{"t", "match_cancel_ack"}, {"mid", "m-other"}});
  h.settle();
  EXPECT_TRUE(h.server->db().table("cancelled_matches").contains(ids[0]));
  a.send({{"t", "match_cancel_ack"}, {"mid", "m-live"}});
  h.settle();
  EXPECT_FALSE(h.file_json()["cancelled_matches"].contains(ids[0]));
  // Members that never return within 60 s leave; the party of one survives with its leader.
  h.clock.advance(61);
  h.settle();
  EXPECT_EQ(h.server->_party(pid)->members, std::vector<std::string>{ids[0]});
  // Once only the leader is left, the party goes on in memory but is no longer stored, even though
  // it is public.
  EXPECT_FALSE(h.file_json()["party_checkpoint"].contains(pid));
}

TEST(ArenaServerParty, RestartFailsCleanlyWhenTheRepairCannotBeSaved) {
  Harness h;
  ASSERT_TRUE(h.start());
  // An open match makes the next start write its repair, and that write is the one to fail. The
  // match needs no players for this.
  ASSERT_TRUE(register_match(h.server->db(), "m1", {}));
  h.stop();
  // Read after the stop, so the comparison at the end covers what the failed start did and not the
  // shutdown's own writes.
  std::string before = *engine::read_file(h.dir + "/server_db.json");
  engine::ScopedIoFaults guard;
  engine::IoFaults::fail_next(engine::IoOp::Write);
  EXPECT_FALSE(h.start());
  EXPECT_EQ(h.exit_code, 1);
  EXPECT_TRUE(h.logged("[server] Status pertandingan terputus gagal disimpan."));
  EXPECT_EQ(*engine::read_file(h.dir + "/server_db.json"), before);
}

TEST(ArenaServerParty, FailedCheckpointWriteKeepsThePreviousCheckpoint) {
  Harness h;
  ASSERT_TRUE(h.start());
  Group g(h, {"L", "B"});
  g.befriend(g[0], g[1]);
  std::string pid = g.party(g[0]);
  g.invite(g[0], g[1]);
  {
    engine::ScopedIoFaults guard;
    engine::IoFaults::fail_next(engine::IoOp::Write);
    // Saves are grouped over time; moving the clock first lets the join's write happen inside this
    // block, while the fault is set.
    h.clock.advance(1);
    g.accept(g[1], pid);
    // The fault has been used up, so a write was really tried and failed. Without this check, a
    // write that never happened would look the same below.
    EXPECT_FALSE(engine::IoFaults::armed(engine::IoOp::Write));
  }
  // The joined party is live, but the stored checkpoint is the previous (empty) one until the
  // next change writes successfully.
  EXPECT_EQ(h.server->_party(pid)->members.size(), 2u);
  EXPECT_FALSE(h.file_json()["party_checkpoint"].contains(pid));
  g[0].send({{"t", "party_visibility"}, {"public", true}});
  h.clock.advance(1);
  h.settle();
  EXPECT_TRUE(h.file_json()["party_checkpoint"].contains(pid));
}

}  // namespace
}  // namespace tumblo::server::testing

namespace tumblo::server::testing {
namespace {

TEST(ArenaServerErasure, ErasedOnlineMemberLeavesItsPartyAndIsDisconnected) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  Client& b = h.connect();
  ASSERT_FALSE(a.hello("Ani").is_null());
  ASSERT_FALSE(b.hello("Budi").is_null());
  h.clock.advance(2);
  a.send({{"t", "friend_req"}, {"to", b.id}});
  h.settle();
  b.send({{"t", "friend_accept"}, {"from", a.id}});
  h.settle();
  h.clock.advance(3);
  a.send({{"t", "party_invite"}, {"to", b.id}});
  h.settle();
  std::string pid = h.server->_party_of(a.id)->id;
  b.send({{"t", "party_accept"}, {"party_id", pid}});
  h.settle();
  ASSERT_EQ(h.server->_party(pid)->members.size(), 2u);
  (*h.server->db().account(b.id))["qev_uid"] = "5555555555";
  (*h.server->db().account(b.id))["qev_id"] = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
  h.server->db().table("qev_index")["5555555555"] = b.id;
  // An id that was not entered in the index erases nothing and reports false. The one entered
  // above leads to Budi's account.
  EXPECT_FALSE(h.server->_erase_local_account("0000000000"));
  size_t from = a.inbox.size();
  ASSERT_TRUE(h.server->_erase_local_account("5555555555"));
  ASSERT_TRUE(h.until([&] { return b.closed; }));
  EXPECT_EQ(h.server->_party(pid)->members, std::vector<std::string>{a.id});
  EXPECT_FALSE(a.all("party", from).empty());
  // Checked in the file with no save requested by the test: the account is gone from disk, and so
  // is its entry in the other player's friends list.
  EXPECT_FALSE(h.file_json()["accounts"].contains(b.id));
  EXPECT_TRUE(h.file_json()["friends"][a.id].empty());
}

}  // namespace
}  // namespace tumblo::server::testing

namespace tumblo::server::testing {
namespace {

// An invite speaks for the leader who sent it: once that player no longer leads the party, or
// is no longer the invitee's friend, accepting it joins nobody.
TEST(ArenaServerParty, StaleInvitesJoinNoStrangersParty) {
  // Each cause is tried alone and two are combined, so a server that noticed just one of them
  // would fail at least one case.
  struct Case {
    const char* what;
    bool unfriend;  // Xav removes Ann from its friends
    bool leave;     // Ann leaves, Ben leads
    bool transfer;  // Ann hands the lead to Ben
  } cases[] = {
      {"unfriended, leader left", true, true, false},
      {"unfriended only", true, false, false},
      {"leader left only", false, true, false},
      {"lead handed over", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    ASSERT_TRUE(h.start());
    Group g(h, {"Ann", "Ben", "Xav"});
    Client &ann = g[0], &ben = g[1], &xav = g[2];
    g.befriend(ann, ben);
    g.befriend(ann, xav);
    // Xav is also Ben's friend, so when Ben takes over the lead, the refusal cannot be put down to
    // Ben being a stranger. The invite was Ann's and does not pass to him.
    g.befriend(ben, xav);
    ASSERT_EQ(g.invite(ann, ben)["t"], "ok");
    const std::string pid = g.party(ann);
    // Ben must be in before Ann leaves. Otherwise the party would dissolve, and the invite would
    // end for that reason instead of the change of leader.
    ASSERT_TRUE(g.accept(ben, pid).is_null());
    ASSERT_EQ(g.party(ben), pid);
    ASSERT_EQ(g.invite(ann, xav)["t"], "ok");
    ASSERT_EQ(xav.last("social")["invites"].size(), 1u);
    if (c.unfriend) xav.send({{"t", "friend_remove"}, {"id", ann.id}});
    if (c.leave) ann.send({{"t", "party_leave"}});
    if (c.transfer) ann.send({{"t", "party_transfer"}, {"id", ben.id}});
    h.settle();
    EXPECT_TRUE(xav.last("social")["invites"].empty());
    // Noted just before the late accept, to show that the attempt leaves Xav in the same party as
    // before.
    const std::string own = g.party(xav);
    Json e = g.accept(xav, pid);
    EXPECT_EQ(engine::str_of(e, "req"), "party_join");
    EXPECT_EQ(code_of(e), "invite_expired");
    EXPECT_EQ(g.party(xav), own);
    const Party* p = h.server->_party(pid);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p->members.begin(), p->members.end(), xav.id), 0);
  }
}

}  // namespace
}  // namespace tumblo::server::testing
