/*
 * Drives the game's network client over real loopback sockets against either the in-process arena
 * server or a scripted peer that sends hand-written packets. OnlineWorld owns the games and the
 * fake clock, and its rounds move client, server and the optional extra hook forward together, so
 * a test acts, then waits on a condition. Much of what is checked rests on the account file, which
 * links a host and port to a token and so decides which account a later connect signs in to. The
 * rest covers what survives a drop, a timeout or a server restart.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/io/json.hpp"
#include "tests/src/online/online_world.hpp"
#include "tests/src/online/scripted_server.hpp"

namespace tumblo::testing {
namespace {

// When read_json yields no value the result is JSON null, so callers can look up fields without
// unwrapping an optional first.
Json file_json(const std::string& path) {
  return engine::read_json(path).value_or(Json(nullptr));
}

std::string port_key(int port) {
  return "127.0.0.1:" + std::to_string(port);
}

TEST(NetClientPlain, WelcomeWritesAUserOnlyTokenFileAndAReconnectKeepsTheAccount) {
  OnlineWorld w;
  ASSERT_TRUE(w.h.start_matches());
  Game& g = w.game();
  std::vector<std::string> states;
  // Connected before the first connect; otherwise the "connecting" step would be missed and the
  // exact list below would not match.
  g.net->state_changed.connect(g.net, [&](const std::string& s) { states.push_back(s); });
  ASSERT_TRUE(w.online(g));
  EXPECT_EQ(states, (std::vector<std::string>{"connecting", "online"}));
  const std::string id = g.net->account_id();
  ASSERT_FALSE(id.empty());

  const std::string path = w.dir + "/net_account.json";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask strips the file type bits from st_mode and leaves the permissions: 0600 is read and
  // write for the owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Json f = file_json(path);
  const std::string key = port_key(w.h.server->port());
  const std::string token = engine::str_of(f, "token");
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(engine::str_of(f, "host"), "127.0.0.1");
  EXPECT_EQ(engine::int_of(f, "port"), w.h.server->port());
  EXPECT_EQ(engine::str_of(f, "id"), id);
  // The account is stored twice: the top-level fields describe the last server that welcomed the
  // client, and the map keeps one entry for each server. Whole objects are compared, so an extra
  // field in the entry fails here.
  EXPECT_EQ(f["tokens"][key], Json({{"token", token}, {"id", id}}));

  // The server answers a known account's hello with an empty token: the stored one stays.
  g.net->disconnect_net();
  // Read with no round in between, so disconnect_net() has to change the state and clear the party
  // before it returns.
  EXPECT_EQ(g.net->state(), "offline");
  EXPECT_TRUE(g.net->party().empty());
  w.h.settle();
  g.net->connect_to();  // the host and port of the last welcome
  ASSERT_TRUE(w.until([&] { return g.net->is_online(); }));
  EXPECT_EQ(g.net->account_id(), id);
  EXPECT_EQ(engine::str_of(file_json(path), "token"), token);

  // A fresh run reads the file back and signs in as the same account.
  Game& again = w.game();
  // The first game leaves before the second signs in, because two live links on one account would
  // oust the earlier one.
  g.net->disconnect_net();
  w.h.settle();
  ASSERT_TRUE(w.online(again));
  EXPECT_EQ(again.net->account_id(), id);
}

TEST(NetClientPlain, TokensOfTwoServersStayApart) {
  OnlineWorld w;
  ASSERT_TRUE(w.h.start_matches());
  ScriptedServer other;
  // The scripted peer receives only while it is polled. Without this hook its inbox would stay
  // empty and the waits below would run out.
  w.extra = [&] { other.poll(); };
  Game& g = w.game();
  ASSERT_TRUE(w.online(g));
  const std::string first_id = g.net->account_id();
  const std::string first_key = port_key(w.h.server->port());
  const std::string first_token = g.net->token_for(first_key);
  ASSERT_EQ(first_token.size(), 64u);

  // The second server never sees the first one's token.
  g.net->connect_to("127.0.0.1", other.host->port());
  ASSERT_TRUE(w.until([&] { return !other.inbox.empty(); }));
  EXPECT_EQ(engine::str_of(other.inbox[0], "t"), "hello");
  EXPECT_EQ(engine::str_of(other.inbox[0], "token", "<none>"), "");
  const std::string second_token(64, 'b');
  other.send({{"t", "welcome"}, {"id", "ZZ9"}, {"token", second_token}});
  ASSERT_TRUE(w.until([&] { return g.net->is_online(); }));
  const std::string second_key = port_key(other.host->port());
  EXPECT_EQ(g.net->token_for(second_key), second_token);
  EXPECT_EQ(g.net->token_for(first_key), first_token);
  // The newest welcome takes over the top-level fields, while the map must still hold the first
  // server's entry beside the second's.
  Json f = file_json(w.dir + "/net_account.json");
  EXPECT_EQ(engine::str_of(f, "token"), second_token);
  EXPECT_EQ(engine::int_of(f, "port"), other.host->port());
  EXPECT_EQ(engine::str_of(f["tokens"][first_key], "token"), first_token);
  EXPECT_EQ(engine::str_of(f["tokens"][second_key], "id"), "ZZ9");

  // Back on the first server, the first account.
  ASSERT_TRUE(w.online(g));
  EXPECT_EQ(g.net->account_id(), first_id);
}

TEST(NetClientPlain, AnOldFilesTokenBelongsToItsOwnServer) {
  OnlineWorld w;
  ScriptedServer other;
  w.extra = [&] { other.poll(); };
  const std::string old_token(64, 'a');
  ASSERT_TRUE(engine::write_file(
      w.dir + "/net_account.json",
      engine::dump_json(
          Json{{"token", old_token}, {"host", "127.0.0.1"}, {"port", 1}, {"id", "OLD"}})));
  Game& g = w.game();
  EXPECT_EQ(g.net->host(), "127.0.0.1");
  EXPECT_EQ(g.net->port(), 1);
  EXPECT_EQ(g.net->token_for("127.0.0.1:1"), old_token);
  g.net->connect_to("", other.host->port());
  ASSERT_TRUE(w.until([&] { return !other.inbox.empty(); }));
  EXPECT_EQ(engine::str_of(other.inbox[0], "token", "<none>"), "");
}

TEST(NetClientPlain, ACopiedTokenFileOustsTheFirstDevice) {
  OnlineWorld w;
  ASSERT_TRUE(w.h.start_matches());
  Game& first = w.game("a.json");
  ASSERT_TRUE(w.online(first));
  // The copy has to follow the first sign-in, because the welcome is what puts the token into
  // a.json.
  engine::copy_file(w.dir + "/a.json", w.dir + "/b.json");
  Game& second = w.game("b.json");
  ASSERT_TRUE(w.online(second));
  EXPECT_EQ(second.net->account_id(), first.net->account_id());
  // The first client hears of the second sign-in over the network, so its state changes some
  // rounds later.
  ASSERT_TRUE(w.until([&] { return first.net->state() == "offline"; }));
  EXPECT_EQ(first.net->last_error(), NetClient::TEXT_KICKED);
  EXPECT_TRUE(second.net->is_online());
}

TEST(NetClientPlain, ADropKeepsThePartyAndQueueUntilTheNextConnect) {
  OnlineWorld w;
  ScriptedServer srv;
  w.extra = [&] { srv.poll(); };
  Game& g = w.game();
  g.net->connect_to("127.0.0.1", srv.host->port());
  ASSERT_TRUE(w.until([&] { return srv.received("hello"); }));
  // The id matches the leader named in the party packet below; is_leader() depends on that match.
  srv.send({{"t", "welcome"}, {"id", "AR-ONE"}, {"token", std::string(64, 'd')}});
  const Json party = {{"t", "party"}, {"id", "P1"}, {"leader", "AR-ONE"}};
  srv.send(party);
  srv.send({{"t", "queue"}, {"state", "searching"}});
  ASSERT_TRUE(w.until([&] { return g.net->queue_state() == "searching"; }));
  // The peer ends the link here. Unlike disconnect_net(), which empties the party, a drop leaves
  // party and queue readable.
  srv.host->disconnect(srv.conn);
  ASSERT_TRUE(w.until([&] { return g.net->state() == "offline"; }));
  EXPECT_EQ(g.net->last_error(), NetClient::TEXT_DROPPED);
  EXPECT_EQ(g.net->party(), party);
  EXPECT_EQ(g.net->queue_state(), "searching");
  EXPECT_TRUE(g.net->is_leader());
  // The next connect starts clean.
  g.net->connect_to("127.0.0.1", srv.host->port());
  // No round runs after connect_to(), so the reset has to happen inside the call and not when the
  // next welcome arrives.
  EXPECT_TRUE(g.net->party().empty());
  EXPECT_EQ(g.net->queue_state(), "idle");
}

TEST(NetClientPlain, AMutePeerDrawsTheDeadline) {
  OnlineWorld w;
  ScriptedServer mute;
  w.extra = [&] { mute.poll(); };
  Game& g = w.game();
  std::vector<std::string> states;
  // Each entry pairs the state with last_error() as read inside the handler, so the error text
  // must be set before the signal goes out.
  g.net->state_changed.connect(
      g.net, [&](const std::string& s) { states.push_back(s + "|" + g.net->last_error()); });
  g.net->connect_to("127.0.0.1", mute.host->port());
  // Once the hello has arrived the transport link is up, so what runs out below is the wait for a
  // welcome.
  ASSERT_TRUE(w.until([&] { return !mute.inbox.empty(); }));
  // Just short of the deadline nothing happens; at it, the attempt ends.
  for (int i = 0; i < 11; ++i) w.round(1.0);
  // Eleven one-second rounds, on top of the time the wait above used, must stay inside the
  // deadline and the twelfth must cross it. A changed client deadline needs a changed count here.
  EXPECT_EQ(g.net->state(), "connecting");
  w.round(1.0);
  EXPECT_EQ(g.net->state(), "error");
  EXPECT_EQ(g.net->last_error(), NetClient::TEXT_TIMEOUT);
  EXPECT_EQ(states.back(), std::string("error|") + NetClient::TEXT_TIMEOUT);
}

TEST(NetClientPlain, ANothingListeningPortFailsToConnect) {
  OnlineWorld w;
  Game& g = w.game();
  uint16_t port = 0;
  {
    ScriptedServer gone;  // a free port, closed again
    port = gone.host->port();
  }
  g.net->connect_to("127.0.0.1", port);
  EXPECT_EQ(g.net->state(), "connecting");
  // ENet gives up after its own real-time retries; the deadline comes first on the fake clock.
  ASSERT_TRUE(w.until([&] { return g.net->state() == "error"; }, 40, 0.5));
  // Which limit strikes first depends on real time against fake time, so both texts pass. The wait
  // allows 40 rounds of 0.5 s, which is 20 s of fake time.
  EXPECT_TRUE(g.net->last_error() == NetClient::TEXT_TIMEOUT ||
              g.net->last_error() == NetClient::TEXT_UNREACHABLE);
}

TEST(NetClientPlain, ASocialOfSixtyFriendsArrivesWhole) {
  OnlineWorld w;
  ASSERT_TRUE(w.h.start_matches());
  Game& g = w.game();
  ASSERT_TRUE(w.online(g));
  // Records the largest list seen at the moment of a signal, so the size is proven in what
  // listeners get and not only in the final state.
  size_t biggest = 0;
  g.net->social_changed().connect(
      g.net, [&] { biggest = std::max(biggest, engine::dump_json(g.net->social()).size()); });
  // Two batches: the server holds at most 50 open requests per account.
  for (int batch = 0; batch < 2; ++batch) {
    // The batch number goes into the name prefix, "T0_" and then "T1_", which keeps the two groups
    // of 30 apart.
    auto friends = w.h.players("T" + std::to_string(batch) + "_", 30);
    for (auto* c : friends) c->send({{"t", "friend_req"}, {"to", g.net->account_id()}});
    // The exact count works for the second batch too, because the first one ends only when no
    // incoming request is left.
    ASSERT_TRUE(w.until([&] { return g.net->social()["incoming"].size() == 30; }));
    // The ids are copied out first, since accepting and running rounds changes the incoming list
    // that would otherwise be iterated.
    std::vector<std::string> ids;
    for (const Json& row : g.net->social()["incoming"]) ids.push_back(engine::str_of(row, "id"));
    for (size_t i = 0; i < ids.size(); ++i) {
      g.net->friend_accept(ids[i]);
      // Pauses after indexes 9, 19 and 29, so 30 accepts go out in three groups of ten.
      if (i % 10 == 9) w.round(1.0);  // within the server's rate bucket
    }
    ASSERT_TRUE(w.until([&] { return g.net->social()["incoming"].empty(); }));
  }
  ASSERT_TRUE(w.until([&] { return g.net->social()["friends"].size() == 60; }));
  // Guards the premise of the test: a list that fits into one packet would prove nothing about
  // larger ones.
  EXPECT_GT(engine::dump_json(g.net->social()).size(), protocol::MAX_PACKET);
  EXPECT_GT(biggest, protocol::MAX_PACKET);
}

TEST(NetClientPlain, AServerRestartMidMatchCancelsItWithAToastAndAnAck) {
  OnlineWorld w;
  server::ServerOptions opt;
  opt.force_map = "mini_long";
  ASSERT_TRUE(w.h.start_matches(opt));
  Game& g = w.game();
  ASSERT_TRUE(w.online(g));
  std::vector<std::string> queue;
  g.net->queue_changed.connect(g.net, [&](const std::string& s) { queue.push_back(s); });
  g.net->queue_start();
  // Alone: bots fill in after the queue's wait.
  ASSERT_TRUE(w.until([&] { return !g.net->last_match().empty(); }, 2000, 1.0 / 10));
  EXPECT_EQ(g.net->queue_state(), "found");
  const std::string mid = engine::str_of(g.net->last_match(), "match_id");
  // 70 rounds of 0.1 s add 7 s on the fake clock, so the stop comes during the match and not just
  // after it was found.
  for (int i = 0; i < 70; ++i) w.round(0.1);
  // Read while the server still exists. Tokens are keyed by host and port, so a different port
  // would mean a different account.
  const uint16_t port = w.h.server->port();
  w.h.stop();
  // The same port again, so the stored token applies.
  opt.arena_dir = server::testing::test_arena_dir();
  opt.bind_address = "127.0.0.1";
  opt.port = port;
  // The new server opens the database in the harness's directory, where the account and the
  // interrupted match have to be found again.
  opt.db_path = w.h.dir + "/server_db.json";
  opt.max_unsigned_per_address = 64;
  opt.max_signed_per_address = 64;
  w.h.server = std::make_unique<server::ArenaServer>(
      opt, w.h.clock, server::testing::test_catalog(), [](const std::string&) {});
  // The lookup answers null for every name, so no environment setting of the machine running the
  // test reaches the server.
  ASSERT_EQ(w.h.server->start([](const char*) -> const char* { return nullptr; }), 0);
  std::vector<std::string> cancelled;
  // Listening starts before connect_to(), because the cancellation can follow as soon as the
  // sign-in is through.
  g.net->match_cancelled.connect(g.net, [&](const std::string& m) { cancelled.push_back(m); });
  g.net->connect_to("127.0.0.1", port);
  ASSERT_TRUE(w.until([&] { return !cancelled.empty(); }));
  EXPECT_EQ(cancelled, std::vector<std::string>{mid});
  EXPECT_TRUE(g.net->last_match().empty());
  EXPECT_EQ(g.net->queue_state(), "idle");
  // The ack reaches the server: its record of the cancelled match goes.
  ASSERT_TRUE(w.until(
      [&] { return !w.h.server->db().table("cancelled_matches").contains(g.net->account_id()); }));
}

}  // namespace
}  // namespace tumblo::testing
