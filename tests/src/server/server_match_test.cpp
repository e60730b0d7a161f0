/*
 * Plays whole matches against an arena server running in the same process and checks the queue,
 * matchmaking, running rooms, settlement, restart and load. Scripted clients queue, the fake clock
 * is moved forward, and the server answers with a match, snapshots and a result; assertions then
 * read both the clients' inboxes and the server's own rooms and tables. Waiting times are
 * therefore driven by the test, and the order of clock steps and messages matters. Tests that need
 * a running match of eight humans share a fixture, whose setup must run before its match id is
 * used.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/src/server/match_harness.hpp"

namespace tumblo::server::testing {
namespace {

std::string code_of(const Json& e) {
  return engine::str_of(e, "code");
}

// Collects the ids of every roster row, bots included, so a test can ask whether two players met
// without caring about seats.
std::set<std::string> roster_ids(const Json& info) {
  std::set<std::string> ids;
  for (const auto& r : info["roster"]) ids.insert(engine::str_of(r, "id"));
  return ids;
}

TEST(ArenaServerQueue, ChecksInOrderAndQueueMessages) {
  MatchHarness h;
  ServerOptions opt;
  // With a wait this long, bots cannot fill the match of this small party, so it stays queued
  // until the test cancels it.
  opt.fill_wait = 1000;
  ASSERT_TRUE(h.start_matches(opt));
  auto g = h.players("Q", 3);
  Json code = g[0]->request({{"t", "party_code"}}, "party_code");
  g[1]->send({{"t", "party_join_code"}, {"code", code["code"]}});
  h.settle();
  // The same party state gives two different errors: the member is neither leader nor ready and
  // gets not_leader, so leadership is checked before readiness. The leader passes that check and
  // is stopped by the unready member.
  EXPECT_EQ(code_of(g[1]->error_for({{"t", "queue_start"}})), "not_leader");
  EXPECT_EQ(code_of(g[0]->error_for({{"t", "queue_start"}})), "not_ready");
  // Transfer: the new leader is ready, the old one is not.
  g[0]->send({{"t", "party_transfer"}, {"id", g[1]->id}});
  h.settle();
  Json st = g[1]->last("party");
  EXPECT_EQ(engine::str_of(st, "leader"), g[1]->id);
  for (const auto& m : st["members"])
    EXPECT_EQ(engine::bool_of(m, "ready"), engine::str_of(m, "id") == g[1]->id);
  // The transfer took the old leader's readiness away, so it must be given again before the new
  // leader can queue the party.
  g[0]->send({{"t", "party_ready"}, {"ready", true}});
  h.settle();
  Json q = h.queue(*g[1]);
  EXPECT_EQ(engine::str_of(q, "state"), "searching");
  EXPECT_EQ(engine::num_of(q, "fill_wait"), 1000.0);
  EXPECT_EQ(engine::str_of(g[0]->last("queue"), "state"), "searching");
  // A second start is answered with ok and a dup flag instead of an error, and the queue size
  // below shows that the party was not entered twice.
  Json dup = g[1]->request({{"t", "queue_start"}}, "ok");
  EXPECT_TRUE(engine::bool_of(dup, "dup"));
  EXPECT_EQ(h.server->queue_size(), 1u);
  // Readiness changes while queued are ignored silently.
  size_t before = g[0]->all("party").size();
  g[0]->send({{"t", "party_ready"}, {"ready", false}});
  h.settle();
  // Comparing the number of party messages shows that no update was sent at all, which a look at
  // the last party state could not tell.
  EXPECT_EQ(g[0]->all("party").size(), before);
  EXPECT_EQ(code_of(g[0]->error_for({{"t", "queue_cancel"}})), "not_leader");
  // Taken before the cancel is sent, so that the wait skips the older "searching" message and can
  // only match a queue message that arrives later.
  size_t from = g[0]->inbox.size();
  g[1]->send({{"t", "queue_cancel"}});
  Json c = g[0]->wait("queue", from);
  EXPECT_EQ(engine::str_of(c, "state"), "cancelled");
  EXPECT_EQ(h.server->queue_size(), 0u);
  // A member who leaves cancels the queue for everyone.
  h.queue(*g[1]);
  from = g[1]->inbox.size();
  // The member leaves, but the message is awaited at the leader: the queue entry belongs to the
  // whole party.
  g[0]->send({{"t", "party_leave"}});
  EXPECT_EQ(engine::str_of(g[1]->wait("queue", from), "state"), "cancelled");
}

TEST(ArenaServerMatchmaking, PartiesFillInQueueOrderAndBotsFillAfterTheWait) {
  MatchHarness h;
  ServerOptions opt;
  opt.fill_wait = 15;
  ASSERT_TRUE(h.start_matches(opt));
  auto a = h.players("A", 3), b = h.players("B", 4), c = h.players("C", 4);
  h.party(a);
  h.party(b);
  h.party(c);
  h.queue(*a[0]);
  h.clock.advance(1);
  h.queue(*b[0]);
  h.queue(*c[0]);
  // The first party has now waited about 14 s (1 s before the others queued, then 13 s), just
  // short of its 15 s. The next 1.5 s takes it past the limit while the other two stand at about
  // 14.5 s.
  h.run(13);
  EXPECT_TRUE(a[0]->last("match_found").is_null());
  h.run(1.5);
  // 3 + 4 fit, the last 4 do not: seven humans and one bot once the oldest waited 15 s.
  Json info = a[0]->last("match_found");
  ASSERT_FALSE(info.is_null());
  // Whole messages are compared, so both parties must have been told the same roster, map, pool
  // and start.
  EXPECT_EQ(info, b[0]->last("match_found"));
  EXPECT_TRUE(c[0]->last("match_found").is_null());
  EXPECT_EQ(engine::int_of(info, "humans"), 7);
  ASSERT_EQ(info["roster"].size(), 8u);
  // Humans take seats 0 to 6 in queue order, and the bot follows them in the last seat with its
  // own numbering from 0.
  const Json& bot = info["roster"][7];
  EXPECT_EQ(bot,
            Json({{"id", "AI-0"}, {"name", "Bimo"}, {"skin", 24}, {"level", 0}, {"bot", true}}));
  EXPECT_EQ(engine::str_of(info["roster"][0], "id"), a[0]->id);
  EXPECT_EQ(engine::str_of(info["roster"][0], "party"), h.server->_party_of(a[0]->id)->id);
  EXPECT_FALSE(engine::bool_of(info["roster"][0], "bot"));
  EXPECT_EQ(engine::str_of(info, "ruleset"), "v129-sim-1");
  EXPECT_EQ(engine::num_of(info, "start_in"), 6.0);
  EXPECT_EQ(std::string(engine::str_of(info, "match_id")).size(), 33u);
  // The broken map of the gate never enters the pool.
  std::set<std::string> pool;
  // Gathered into a set because only the membership of the pool is checked, not its order.
  for (const auto& p : info["pool"]) pool.insert(p.get<std::string>());
  EXPECT_EQ(pool, (std::set<std::string>{"mini_long", "mini_race", "mini_survival"}));
  EXPECT_TRUE(h.server->db().table("active_matches").contains(engine::str_of(info, "match_id")));
  EXPECT_EQ(h.server->_party_of(a[0]->id)->state, "match");
  // The four left, queued a second later, reach their own fill wait a second later and play
  // with four bots on the other map (the recent one is left out of the choice).
  h.run(1.5);
  Json second = c[0]->last("match_found");
  ASSERT_FALSE(second.is_null());
  EXPECT_EQ(engine::int_of(second, "humans"), 4);
  EXPECT_NE(engine::str_of(second, "map_id"), engine::str_of(info, "map_id"));
  EXPECT_TRUE(h.logged("manusia=4 AI=4"));
}

TEST(ArenaServerMatchmaking, BlockedSolosNeverShareAMatch) {
  MatchHarness h;
  ServerOptions opt;
  opt.fill_wait = 2;
  ASSERT_TRUE(h.start_matches(opt));
  auto g = h.players("S", 3);
  // The block goes one way only, from g[0] to g[1], yet the pair must be kept apart whichever of
  // them is placed first.
  g[0]->send({{"t", "block"}, {"id", g[1]->id}});
  h.settle();
  for (auto* c : g) h.queue(*c);
  // Just past the 2 s fill wait, so bots can complete both matches; three solos alone could not
  // fill even one.
  h.run(2.5);
  Json m0 = g[0]->last("match_found"), m1 = g[1]->last("match_found");
  ASSERT_FALSE(m0.is_null());
  ASSERT_FALSE(m1.is_null());
  // The third player may land in either match, so only the blocked pair is compared.
  EXPECT_NE(m0["match_id"], m1["match_id"]);
  EXPECT_FALSE(roster_ids(m0).count(g[1]->id));
  EXPECT_FALSE(roster_ids(m1).count(g[0]->id));
}

TEST(ArenaServerMatchmaking, HumanOnlyNeverFillsAndTimesOutAt120Seconds) {
  MatchHarness h;
  ServerOptions opt;
  opt.human_only = true;
  ASSERT_TRUE(h.start_matches(opt));
  // Seven is one short of a full match, so only a bot could complete it.
  auto g = h.players("H", 7);
  // The fallback is true, so a welcome that lacks the field fails here instead of passing as
  // false.
  EXPECT_FALSE(engine::bool_of(g[0]->last("welcome"), "allows_bots", true));
  for (auto* c : g) h.queue(*c);
  h.run(119, 0.5);
  for (auto* c : g) {
    EXPECT_TRUE(c->last("match_found").is_null());
    EXPECT_EQ(engine::str_of(c->last("queue"), "state"), "searching");
  }
  // Brings the wait from 119 s to 120.5 s, so the timeout must fall between the two checks.
  h.run(1.5, 0.5);
  for (auto* c : g) EXPECT_EQ(engine::str_of(c->last("queue"), "state"), "timeout");
  EXPECT_EQ(h.server->queue_size(), 0u);
}

TEST(ArenaServerMatchmaking, EightHumansStartAtOnceAndNoMapGivesArenaUnavailable) {
  {
    MatchHarness h;
    ASSERT_TRUE(h.start_matches());
    auto g = h.players("E", 8);
    for (auto* c : g) h.queue(*c);
    // The clock is not advanced by the test between queueing and this check: a full set of eight
    // does not wait for the fill time.
    h.settle();
    for (auto* c : g) EXPECT_FALSE(c->last("match_found").is_null());
    EXPECT_EQ(engine::int_of(g[0]->last("match_found"), "humans"), 8);
    // No map is forced, so the choice may vary. Whatever is chosen, the race map must not come
    // with spectator items switched on.
    EXPECT_FALSE(engine::bool_of(g[0]->last("match_found"), "chaos") &&
                 engine::str_of(g[0]->last("match_found"), "map_id") == "mini_race");
  }
  {
    MatchHarness h;
    ServerOptions opt;
    opt.arena_dir = std::string(TUMBLO_FIXTURE_DIR) + "/server/arena_empty";
    ASSERT_TRUE(h.start_matches(opt));
    auto g = h.players("U", 8);
    for (auto* c : g) h.queue(*c);
    h.settle();
    for (auto* c : g) EXPECT_EQ(engine::str_of(c->last("queue"), "state"), "arena_unavailable");
    // A match that cannot be made must also release the party, or its players would be stuck in
    // the queue state.
    EXPECT_EQ(h.server->_party_of(g[0]->id)->state, "idle");
  }
}

// Eight humans on the short survival map: inputs, snapshots, settlement, receipts, boards.
struct FullMatch : ::testing::Test {
  MatchHarness h;
  std::vector<Client*> g;
  Json info;
  std::string mid;
  // Replaces any force_map in opt with the map argument, so a test picks its map through the
  // second parameter. Eight solos fill the match at once, so on return the room exists but is
  // still in its start delay.
  void begin(ServerOptions opt = {}, const std::string& map = "mini_survival") {
    opt.force_map = map;
    ASSERT_TRUE(h.start_matches(opt));
    g = h.players("F", 8);
    for (auto* c : g) h.queue(*c);
    h.settle();
    info = g[0]->last("match_found");
    ASSERT_FALSE(info.is_null());
    mid = engine::str_of(info, "match_id");
  }
  // Builds an input for the fixture's match. Call begin() first, since the match id is copied in
  // from mid.
  Json in(int64_t seq, double ax = 0.5) {
    return {{"t", "in"}, {"mid", mid}, {"seq", seq}, {"ax", ax}};
  }
};

TEST_F(FullMatch, InputsAreAcceptedOrDroppedPerTheTable) {
  begin();
  ServerRoom* r = h.server->room(mid);
  ASSERT_NE(r, nullptr);
  const std::string& me = g[0]->id;
  // The rows run in order on one client and build on each other: six refused messages leave no
  // number, then 0 is taken, 9 replaces it, 7 and a second 9 change nothing, and 10 is taken.
  // Moving a row changes what the later ones should expect.
  struct Case {
    const char* what;
    Json msg;
    int64_t last_seq;  // -1: still none
  } cases[] = {
      {"wrong match id", {{"t", "in"}, {"mid", "Mnope"}, {"seq", 3}, {"ax", 0.5}}, -1},
      {"ax as text", {{"t", "in"}, {"mid", mid}, {"seq", 3}, {"ax", "0.5"}}, -1},
      {"fractional seq", {{"t", "in"}, {"mid", mid}, {"seq", 1.5}, {"ax", 0.5}}, -1},
      {"negative seq", {{"t", "in"}, {"mid", mid}, {"seq", -1}, {"ax", 0.5}}, -1},
      {"seq too large", {{"t", "in"}, {"mid", mid}, {"seq", 2147483648.0}, {"ax", 0}}, -1},
      {"button not a boolean", {{"t", "in"}, {"mid", mid}, {"seq", 3}, {"ax", 0}, {"jump", 1}}, -1},
      {"first input, seq 0", in(0), 0},
      {"newer", in(9), 9},
      {"older", in(7), 9},
      {"repeated", in(9), 9},
      {"newer again, before the start", in(10, 1.0), 10},
  };
  for (const auto& c : cases) {
    g[0]->send(c.msg, engine::CHANNEL_UNRELIABLE);
    h.settle(3);
    // Uses find because operator[] would create an entry with 0 for the player, and "no input yet"
    // could no longer be told from an accepted seq 0.
    auto it = r->last_seq.find(me);
    EXPECT_EQ(it == r->last_seq.end() ? -1 : it->second, c.last_seq) << c.what;
  }
  // Inputs on the reliable channel never reach the room.
  g[0]->send(in(50));
  h.settle(3);
  EXPECT_EQ(r->last_seq[me], 10);
  // 60 in one window: the last 15 are dropped; the next window accepts again.
  h.run(1.05);
  // The numbers run from 100 to 159. With 45 accepted in the window, the last one kept is 100 + 44
  // = 144.
  for (int i = 0; i < 60; ++i) g[1]->send(in(100 + i), engine::CHANNEL_UNRELIABLE);
  h.settle(3);
  EXPECT_EQ(r->last_seq[g[1]->id], 144);
  // More than a second passes, so the next input falls in a new window; without this it would be
  // dropped like the 15 before it.
  h.run(1.05);
  g[1]->send(in(500), engine::CHANNEL_UNRELIABLE);
  h.settle(3);
  EXPECT_EQ(r->last_seq[g[1]->id], 500);
  // Meaningful inputs count at most once per step: all of these arrived before the first step.
  EXPECT_EQ(r->meaningful_inputs[g[1]->id], 1);
}

TEST_F(FullMatch, SnapshotsAt30HzAfterTheStartThenResultOnlyAfterStoring) {
  begin();
  // No snapshot before the start delay.
  h.run(5.9);
  for (auto* c : g) EXPECT_TRUE(c->last("snap").is_null());
  // Completes the 6 s start delay, so the tick read next is the base for counting one second of
  // steps.
  h.run(0.1);
  const int64_t first_tick = h.server->room(mid)->sim->tick();
  h.run(1.0);
  // The room steps and sends at 30 Hz; the unreliable channel may drop some on a loaded host
  // (ENet throttles unreliable packets when its round-trip estimate jumps).
  const int64_t steps = h.server->room(mid)->sim->tick() - first_tick;
  // One second at 30 Hz is about 30 steps; the small margin allows for where the frames fall
  // around the two readings.
  EXPECT_GE(steps, 28);
  EXPECT_LE(steps, 31);
  size_t snaps = g[0]->all("snap").size();
  EXPECT_GE(snaps, 20u);
  EXPECT_LE(snaps, 32u);
  for (const auto& s : g[3]->all("snap")) EXPECT_EQ(engine::str_of(s, "mid"), mid);
  // inbox and channels grow together, one entry each per received message, so index i names the
  // same message in both.
  for (size_t i = 0; i < g[0]->inbox.size(); ++i) {
    if (engine::str_of(g[0]->inbox[i], "t") == "snap") {
      EXPECT_EQ(g[0]->channels[i], engine::CHANNEL_UNRELIABLE);
    }
  }
  // A slow frame of 0.5 s advances the room by 4 steps, not 15.
  ServerRoom* r = h.server->room(mid);
  int64_t tick = r->sim->tick();
  h.clock.advance(0.5);
  // Polls the server directly, once, because round() polls it twice and the check is about the
  // steps of a single frame.
  h.server->poll(0);
  EXPECT_EQ(r->sim->tick(), tick + 4);

  // The first write of the settlement fails: nobody is told, the room retries after 2 s.
  ASSERT_TRUE(h.server->save_now());
  {
    engine::ScopedIoFaults faults;
    engine::IoFaults::fail_next(engine::IoOp::Write);
    // Long enough for the match to end and its settlement to fail, but not for the retry 2 s after
    // that failure.
    h.run(2.2);
    ASSERT_TRUE(r->sim->over());
    for (auto* c : g) EXPECT_TRUE(c->last("match_result").is_null());
    // The room must outlive the failed write, since it still holds the result that the retry will
    // store.
    EXPECT_NE(h.server->room(mid), nullptr);
    EXPECT_FALSE(h.server->db().table("match_receipts").contains(mid));
  }
  ASSERT_TRUE(h.run_until_all(g, "match_result", 3));
  EXPECT_EQ(h.server->room(mid), nullptr);
  Json res = g[0]->last("match_result");
  EXPECT_EQ(engine::str_of(res, "mid"), mid);
  EXPECT_EQ(engine::str_of(res, "mode"), "survival");
  EXPECT_EQ(res["names"].size(), 8u);
  // Every human row carries the trophies of its place; a win only with a single place 1.
  const int64_t table[] = {30, 20, 12, 8, 5, 3, 2, 1};
  int firsts = 0;
  for (const auto& row : res["results"]) {
    int64_t place = engine::int_of(row, "place");
    // Counts how many rows share first place, which decides below whether anyone is credited with
    // a win.
    firsts += place == 1 ? 1 : 0;
    // Places start at 1 and the table at 0, so place 3 reads table[2], which is 12. The fallback
    // of -1 makes a row without trophies fail.
    EXPECT_EQ(engine::int_of(row, "trophies", -1), table[place - 1]);
  }
  for (auto* c : g) {
    const Json* acc = h.server->db().account(c->id);
    int64_t place = 0;
    for (const auto& row : res["results"])
      if (engine::str_of(row, "id") == c->id) place = engine::int_of(row, "place");
    EXPECT_EQ(engine::int_of((*acc)["match_stats"], "played"), 1);
    // If two players tie for first, firsts is 2 and neither gets a win, though both still receive
    // the 30 trophies of place 1.
    EXPECT_EQ(engine::int_of((*acc)["match_stats"], "wins"), place == 1 && firsts == 1 ? 1 : 0);
    EXPECT_EQ(engine::int_of((*acc)["match_stats"], "trophies"), table[place - 1]);
  }
  // Read from the file and not from the server's memory, so these checks show that the settlement
  // reached the disk: receipt added and active entry removed together.
  Json file = h.file_json();
  EXPECT_TRUE(file["match_receipts"].contains(mid));
  EXPECT_FALSE(file["active_matches"].contains(mid));
  // Each match has eight humans, so every player gains the seven others as recent players.
  EXPECT_EQ(file["recent_players"][g[0]->id].size(), 7u);
  // Players are back in their parties, in the lobby.
  EXPECT_EQ(h.server->_party_of(g[0]->id)->state, "idle");

  // Receipts and the board.
  Json rc = g[2]->request({{"t", "last_match_result"}}, "match_receipt");
  EXPECT_EQ(engine::str_of(rc, "mid"), mid);
  EXPECT_EQ(rc["results"], res["results"]);
  Json lb = g[2]->request({{"t", "arena_leaderboard"}}, "arena_leaderboard");
  EXPECT_EQ(lb["entries"].size(), 8u);
  // A rematch must name the match the player has just finished; with the right id the next request
  // puts the player straight back in the queue.
  EXPECT_EQ(code_of(g[2]->error_for({{"t", "rematch"}, {"mid", "Mother"}})), "not_allowed");
  EXPECT_EQ(engine::str_of(g[2]->request({{"t", "rematch"}, {"mid", mid}}, "queue"), "state"),
            "searching");
  // Late inputs of the finished match are dropped before parsing and take no token.
  for (int i = 0; i < 80; ++i) g[3]->send(in(9000 + i), engine::CHANNEL_UNRELIABLE);
  size_t from = g[3]->inbox.size();
  // The clock stands still here, so no tokens come back in between. Had the 80 late inputs used
  // any, some of these 12 requests would get an error instead of an answer.
  for (int i = 0; i < 12; ++i) g[3]->send({{"t", "public_rooms"}});
  h.settle();
  EXPECT_EQ(g[3]->all("public_rooms", from).size(), 12u);
  EXPECT_TRUE(g[3]->all("error", from).empty());
}

TEST_F(FullMatch, SpectatorItemsOnlyInSurvivalAndOnlyFromEliminatedPlayers) {
  begin();
  EXPECT_TRUE(engine::bool_of(info, "chaos"));
  // Goes past the 6 s start delay, so the sender is a living player in a running match when the
  // last case is tried.
  h.run(6.2);
  struct Case {
    const char* what;
    Json msg;
    const char* code;
  } cases[] = {
      {"another match",
       {{"t", "spectator_chaos"}, {"mid", "Mx"}, {"target", g[1]->id}, {"item", "gust"}},
       "not_allowed"},
      {"item not text",
       {{"t", "spectator_chaos"}, {"mid", mid}, {"target", g[1]->id}, {"item", 3}},
       "not_allowed"},
      {"sender still alive",
       {{"t", "spectator_chaos"}, {"mid", mid}, {"target", g[1]->id}, {"item", "gust"}},
       "not_available"},
  };
  for (const auto& c : cases) EXPECT_EQ(code_of(g[0]->error_for(c.msg)), c.code) << c.what;
}

TEST(ArenaServerRooms, SpectatorItemsAreOffInARace) {
  MatchHarness h;
  ServerOptions opt;
  opt.force_map = "mini_race";
  ASSERT_TRUE(h.start_matches(opt));
  auto g = h.players("V", 8);
  for (auto* c : g) h.queue(*c);
  h.settle();
  Json info = g[0]->last("match_found");
  // The fallback is true, so the field must be present and false for this to pass.
  EXPECT_FALSE(engine::bool_of(info, "chaos", true));
  // A living sender in survival gets not_available; here the answer is not_allowed, because the
  // match itself has no such items.
  EXPECT_EQ(code_of(g[0]->error_for({{"t", "spectator_chaos"},
                                     {"mid", info["match_id"]},
                                     {"target", g[1]->id},
                                     {"item", "gust"}})),
            "not_allowed");
  // The client's own result is never accepted.
  EXPECT_EQ(code_of(g[0]->error_for({{"t", "match_done"}, {"match_id", info["match_id"]}})),
            "server_authoritative");
}

TEST_F(FullMatch, AwayRunnerBecomesABotAndResumeRestoresIt) {
  begin({}, "mini_long");
  h.run(6.2);
  ServerRoom* r = h.server->room(mid);
  // The seat in the simulation is noted now because the checks follow that seat through the drop,
  // the bot's takeover and the return.
  int idx = r->acc_idx[g[5]->id];
  std::string token = g[5]->token;
  g[5]->drop_now();
  // At 4.5 s the player counts as away but still holds the seat; by 5.3 s, after the next run, a
  // bot plays it. The grace period ends between these two checks.
  h.run(4.5);
  EXPECT_TRUE(r->away.count(g[5]->id));
  EXPECT_FALSE(r->sim->players()[idx].bot);
  h.run(0.8);
  EXPECT_TRUE(r->sim->players()[idx].bot);
  Client& back = h.connect();
  // A new connection with the old token signs in to the same account, which is how the server
  // finds the match to resume.
  Json w = back.hello("F5", token);
  ASSERT_FALSE(w.is_null());
  Json resume = back.wait("match_resume");
  ASSERT_FALSE(resume.is_null());
  EXPECT_EQ(engine::num_of(resume, "start_in"), 0.0);
  EXPECT_EQ(engine::str_of(resume, "match_id"), mid);
  h.round(0);
  // One step of the 30 Hz room: the first round delivers what is pending, and the step in the
  // second gives the seat back to the human.
  h.clock.advance(1.0 / 30);
  h.round(0);
  EXPECT_FALSE(r->away.count(g[5]->id));
  EXPECT_FALSE(r->sim->players()[idx].bot);
  // Its numbering may start again from 0.
  back.send(in(0), engine::CHANNEL_UNRELIABLE);
  h.settle(3);
  EXPECT_EQ(r->last_seq[g[5]->id], 0);
}

TEST_F(FullMatch, AHumanStillAwayAtTheEndLeavesItsPartyAndSettledMatchesArePruned) {
  begin();
  // Dropped during the start delay and never reconnected, so this player is away for the whole
  // match.
  g[7]->drop_now();
  auto present = std::vector<Client*>(g.begin(), g.begin() + 7);
  ASSERT_TRUE(h.run_until_all(present, "match_result", 12));
  EXPECT_EQ(h.server->_party_of(g[7]->id), nullptr);
  EXPECT_EQ(h.server->db().table("settled_matches").size(), 1u);
  // A second match of the same players: the first receipt goes once nobody names it, and the
  // settled table keeps only what a receipt still needs.
  for (auto* c : present) {
    h.queue(*c);
    // Clears the first match's messages so its result cannot be taken for the second one. Both
    // lists are emptied together to keep their indices matching.
    c->inbox.clear();
    c->channels.clear();
  }
  // Only seven humans queue this time, so the fill wait has to run out before a bot takes the
  // eighth seat.
  h.run(15.5);
  ASSERT_TRUE(h.run_until_all(present, "match_result", 12));
  Json second = g[0]->last("match_result");
  ASSERT_NE(engine::str_of(second, "mid"), mid);
  const Json& receipts = h.server->db().table("match_receipts");
  // g[7] still names the first match, so its receipt stays.
  EXPECT_TRUE(receipts.contains(mid));
  // Equal sizes mean that no settled entry is left without a receipt.
  EXPECT_EQ(h.server->db().table("settled_matches").size(), receipts.size());
}

TEST(ArenaServerRestart, AMatchInterruptedByARestartIsCancelledAndReported) {
  MatchHarness h;
  ServerOptions opt;
  opt.force_map = "mini_long";
  ASSERT_TRUE(h.start_matches(opt));
  auto g = h.players("R", 8);
  for (auto* c : g) h.queue(*c);
  h.settle();
  std::string mid = engine::str_of(g[0]->last("match_found"), "match_id");
  ASSERT_FALSE(mid.empty());
  h.run(7);
  // Tokens are copied out because the client objects that hold them are destroyed before the
  // restart.
  std::vector<std::string> tokens;
  for (auto* c : g) tokens.push_back(c->token);
  h.stop();
  // stop() drops the connections but keeps the client objects, so they are removed here; otherwise
  // later rounds would go on polling them.
  h.clients.clear();
  ASSERT_TRUE(h.start_matches());
  // Read before any client connects, so the cancellation must have been stored during start-up.
  // There is one entry per player, not one per match, which gives 8.
  Json file = h.file_json();
  EXPECT_TRUE(file["active_matches"].empty());
  EXPECT_EQ(file["cancelled_matches"].size(), 8u);
  Client& c = h.connect();
  ASSERT_FALSE(c.hello("R0", tokens[0]).is_null());
  Json cancelled = c.wait("match_cancelled");
  EXPECT_EQ(engine::str_of(cancelled, "mid"), mid);
  EXPECT_EQ(engine::str_of(cancelled, "reason"), "server_restart");
  // The notice stays stored until the player acknowledges it, and only then is that player's entry
  // removed.
  c.send({{"t", "match_cancel_ack"}, {"mid", mid}});
  h.settle();
  EXPECT_FALSE(h.server->db().table("cancelled_matches").contains(c.id));
}

TEST(ArenaServerLoad, SixtyFourClientsInEightMatches) {
  MatchHarness h;
  ServerOptions opt;
  opt.force_map = "mini_survival";
  ASSERT_TRUE(h.start_matches(opt));
  auto g = h.players("L", 64);
  for (auto* c : g) h.queue(*c);
  h.settle();
  // One match forms per frame.
  h.run(0.5);
  std::set<std::string> mids;
  for (auto* c : g) mids.insert(engine::str_of(c->last("match_found"), "match_id"));
  // 64 solos in matches of eight make exactly eight different match ids.
  EXPECT_EQ(mids.size(), 8u);
  EXPECT_EQ(h.server->room_count(), 8u);
  // One client vanishes mid-match; everyone else gets a result.
  h.run(6.5);
  // Leaves 63 clients to wait for. The missing one must not keep its room open, so all eight rooms
  // close and all eight receipts are stored.
  g[13]->drop_now();
  std::vector<Client*> rest;
  for (size_t i = 0; i < g.size(); ++i)
    if (i != 13) rest.push_back(g[i]);
  ASSERT_TRUE(h.run_until_all(rest, "match_result", 10));
  EXPECT_EQ(h.server->room_count(), 0u);
  EXPECT_EQ(h.server->db().table("match_receipts").size(), 8u);
}

}  // namespace
}  // namespace tumblo::server::testing
