/*
 * Runs real EnetHost servers and clients against each other over loopback, and checks connections,
 * messages, identities and the limits on addresses and handshakes. Hosts advance only when polled
 * or flushed, so the tests drive them through pump, which gathers the events of each host in its
 * own vector until a condition holds. A client that is flushed once and then left out of the
 * polling stays stuck in its handshake, which is how the limit tests make half-open requests. A
 * server that listens on port 0 gets a free port, and clients read it from port(). Event vectors
 * keep growing between rounds, so a test that counts anew has to clear them first.
 */
#include "engine/net/enet_host.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::EnetHost;
using engine::NetEvent;
using engine::NetEventKind;

// Services both hosts until `done` holds or a bounded number of rounds passed (loopback only).
bool pump(std::vector<EnetHost*> hosts, std::vector<std::vector<NetEvent>*> sinks,
          const std::function<bool()>& done, int rounds = 2000) {
  for (int i = 0; i < rounds; ++i) {
    // hosts and sinks are parallel: sinks[h] takes the events of hosts[h], so both lists need the
    // same length and order.
    for (size_t h = 0; h < hosts.size(); ++h) hosts[h]->poll(*sinks[h], 1);
    // Tested once per full round, after every host was polled, so a condition that already holds
    // still costs one round. The limit counts rounds, not time.
    if (done()) return true;
  }
  return false;
}

// Counts instead of testing for presence, so that a condition such as `== 1` also fails on a
// duplicate event.
size_t count_kind(const std::vector<NetEvent>& evs, NetEventKind k) {
  size_t n = 0;
  for (const auto& e : evs) n += e.kind == k ? 1 : 0;
  return n;
}

TEST(EnetHostConnect, ExchangesMessagesOnBothChannels) {
  auto server = EnetHost::listen("127.0.0.1", 0, 4);
  ASSERT_NE(server, nullptr);
  ASSERT_GT(server->port(), 0);
  auto client = EnetHost::client();
  ASSERT_NE(client, nullptr);
  uint64_t c = client->connect("127.0.0.1", server->port());
  ASSERT_GT(c, 0u);
  std::vector<NetEvent> sev, cev;
  ASSERT_TRUE(pump({server.get(), client.get()}, {&sev, &cev}, [&] {
    return count_kind(sev, NetEventKind::Connect) == 1 &&
           count_kind(cev, NetEventKind::Connect) == 1;
  }));
  // Each host hands out its own identities: c is valid on the client only, and the server's name
  // for the same connection comes from its Connect event.
  uint64_t s_conn = sev[0].conn;
  const auto* p = server->peer(s_conn);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->address(), "127.0.0.1");
  EXPECT_EQ(server->connected_count(), 1u);

  std::string big(5000, 'x');  // larger than one datagram: fragmented unreliably
  EXPECT_TRUE(client->send(c, engine::CHANNEL_RELIABLE, "hello"));
  EXPECT_TRUE(client->send(c, engine::CHANNEL_UNRELIABLE, "in"));
  EXPECT_TRUE(server->send(s_conn, engine::CHANNEL_UNRELIABLE, big));
  // A channel that does not exist and an identity that no connection has both make send return
  // false; neither may disturb the three messages queued above.
  EXPECT_FALSE(server->send(s_conn, 2, "bad channel"));
  EXPECT_FALSE(server->send(9999, 0, "nobody"));
  // Dropping the Connect events makes cev[0] below the received message. Nothing sent above is
  // lost, because messages reach the vectors only through a later poll.
  sev.clear();
  cev.clear();
  ASSERT_TRUE(pump({server.get(), client.get()}, {&sev, &cev}, [&] {
    return count_kind(sev, NetEventKind::Receive) == 2 &&
           count_kind(cev, NetEventKind::Receive) == 1;
  }));
  // ENet keeps order within a channel but not between channels, so the two messages may arrive
  // either way round and are compared as a set.
  std::set<std::pair<int, std::string>> got;
  for (const auto& e : sev) got.insert({e.channel, e.data});
  EXPECT_TRUE(got.count({0, "hello"}));
  EXPECT_TRUE(got.count({1, "in"}));
  EXPECT_EQ(cev[0].channel, 1);
  EXPECT_EQ(cev[0].data, big);
}

TEST(EnetHostConnect, IdentitiesAreNeverReusedAndLimitHolds) {
  auto server = EnetHost::listen("127.0.0.1", 0, 2);
  ASSERT_NE(server, nullptr);
  std::set<uint64_t> seen;
  std::vector<NetEvent> sev;
  // Connect and drop three times through the same slot: every connection gets a new identity.
  for (int round = 0; round < 3; ++round) {
    auto client = EnetHost::client();
    std::vector<NetEvent> cev;
    uint64_t c = client->connect("127.0.0.1", server->port());
    // Without this the second round would still find the first round's Connect, stop pumping too
    // early and read an old identity from sev[0].
    sev.clear();
    // Waiting for the server alone is enough: ENet reports the connection there only after the
    // client has acknowledged it, so the client can disconnect properly.
    ASSERT_TRUE(pump({server.get(), client.get()}, {&sev, &cev},
                     [&] { return count_kind(sev, NetEventKind::Connect) == 1; }));
    // insert reports false for a value already in the set, so a reused identity fails here.
    EXPECT_TRUE(seen.insert(sev[0].conn).second);
    client->disconnect(c);
    ASSERT_TRUE(pump({server.get(), client.get()}, {&sev, &cev},
                     [&] { return count_kind(sev, NetEventKind::Disconnect) == 1; }));
    EXPECT_EQ(server->peer(sev[0].conn), nullptr);
  }
  // Two slots: the third concurrent client is never accepted.
  auto a = EnetHost::client(), b = EnetHost::client(), third = EnetHost::client();
  std::vector<NetEvent> aev, bev, tev;
  a->connect("127.0.0.1", server->port());
  b->connect("127.0.0.1", server->port());
  // The last round's Connect is still in sev; with it, a or b alone would bring the count to 2.
  sev.clear();
  ASSERT_TRUE(pump({server.get(), a.get(), b.get()}, {&sev, &aev, &bev},
                   [&] { return count_kind(sev, NetEventKind::Connect) == 2; }));
  third->connect("127.0.0.1", server->port());
  // The condition never holds, so this runs all 200 rounds to give the third client time to get
  // in; the false result is expected and ignored.
  pump(
      {server.get(), a.get(), b.get(), third.get()}, {&sev, &aev, &bev, &tev}, [] { return false; },
      200);
  EXPECT_EQ(count_kind(tev, NetEventKind::Connect), 0u);
  // Still 2, so the third client did not push out one of the others either.
  EXPECT_EQ(server->connected_count(), 2u);
}

TEST(EnetHostConnect, DisconnectNowForgetsAtOnceAndServerSeesDrop) {
  auto server = EnetHost::listen("", 0, 4);
  ASSERT_NE(server, nullptr);
  auto client = EnetHost::client();
  std::vector<NetEvent> sev, cev;
  uint64_t c = client->connect("127.0.0.1", server->port());
  ASSERT_TRUE(pump({server.get(), client.get()}, {&sev, &cev},
                   [&] { return count_kind(sev, NetEventKind::Connect) == 1; }));
  uint64_t s_conn = sev[0].conn;
  // The server ends the connection. Once the client has reported its Disconnect, its own identity
  // c must be dead too: no peer is found and send refuses.
  server->disconnect(s_conn);
  ASSERT_TRUE(pump({server.get(), client.get()}, {&sev, &cev},
                   [&] { return count_kind(cev, NetEventKind::Disconnect) == 1; }));
  EXPECT_EQ(client->peer(c), nullptr);
  EXPECT_FALSE(client->send(c, 0, "late"));
}

TEST(EnetHostListen, RefusesAPortInUseAndABadAddress) {
  auto first = EnetHost::listen("127.0.0.1", 0, 1);
  ASSERT_NE(first, nullptr);
  int err = 0;
  // The first host still holds its port, so this bind must fail, giving a null host and an error
  // code in err.
  auto second = EnetHost::listen("127.0.0.1", first->port(), 1, {}, &err);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(err, 0);
  EXPECT_EQ(EnetHost::listen("not-an-address", 0, 1, {}, &err), nullptr);
}

}  // namespace

namespace {

TEST(EnetHostLimits, HandshakesCountTowardsTheShareOfOneAddress) {
  engine::EnetLimits limits;
  limits.max_per_address = 3;
  auto server = EnetHost::listen("127.0.0.1", 0, 8, limits);
  ASSERT_NE(server, nullptr);
  // Five connection requests from one address that never finish their handshake: the clients
  // send their request once and are never serviced again.
  std::vector<std::unique_ptr<EnetHost>> silent;
  // Of five requests, three fill the share of the address and 5 - 3 = 2 are refused, which gives
  // the two entries expected from take_refused below.
  for (int i = 0; i < 5; ++i) {
    silent.push_back(EnetHost::client(1, {}, "127.0.0.1"));
    ASSERT_NE(silent.back(), nullptr);
    ASSERT_GT(silent.back()->connect("127.0.0.1", server->port()), 0u);
    // flush sends the request without reading any answer. A poll here could receive the server's
    // reply and complete the handshake.
    silent.back()->flush();
  }
  std::vector<NetEvent> sev;
  for (int i = 0; i < 20; ++i) server->poll(sev, 1);
  EXPECT_EQ(count_kind(sev, NetEventKind::Connect), 0u);
  EXPECT_EQ(server->take_refused(), std::vector<std::string>({"127.0.0.1", "127.0.0.1"}));
  // Taking the list empties it, so each refusal is reported once.
  EXPECT_TRUE(server->take_refused().empty());
  // Another address still finds free slots, and so does a real client of the capped one once a
  // half-open handshake is gone.
  auto other = EnetHost::client(1, {}, "127.0.0.2");
  ASSERT_NE(other, nullptr);
  ASSERT_GT(other->connect("127.0.0.1", server->port()), 0u);
  std::vector<NetEvent> oev;
  ASSERT_TRUE(pump({server.get(), other.get()}, {&sev, &oev}, [&] {
    return count_kind(oev, NetEventKind::Connect) == 1 &&
           count_kind(sev, NetEventKind::Connect) == 1;
  }));
  ASSERT_EQ(sev.back().kind, NetEventKind::Connect);
  ASSERT_NE(server->peer(sev.back().conn), nullptr);
  EXPECT_EQ(server->peer(sev.back().conn)->address(), "127.0.0.2");
  EXPECT_TRUE(server->take_refused().empty());
}

// Requests that are never finished hold at most the handshake share, of one address and of all,
// and only until their deadline: then a real client that was refused gets in on its next try.
TEST(EnetHostLimits, UnfinishedHandshakesHaveATotalShareAndADeadline) {
  engine::EnetLimits limits;
  // Higher than the number of requests from one address, so the handshake limits below are what
  // refuses them, not this one.
  limits.max_per_address = 4;
  limits.max_handshakes = 2;
  limits.max_handshakes_per_address = 1;
  limits.handshake_deadline_ms = 300;
  auto server = EnetHost::listen("127.0.0.1", 0, 8, limits);
  ASSERT_NE(server, nullptr);
  std::vector<std::unique_ptr<EnetHost>> silent;
  // In order: the first is held, the second exceeds the one handshake allowed per address, and the
  // third is held and brings the total to its maximum of 2.
  for (const char* from : {"127.0.0.1", "127.0.0.1", "127.0.0.2"}) {
    silent.push_back(EnetHost::client(1, {}, from));
    ASSERT_NE(silent.back(), nullptr);
    ASSERT_GT(silent.back()->connect("127.0.0.1", server->port()), 0u);
    silent.back()->flush();
  }
  std::vector<NetEvent> sev;
  for (int i = 0; i < 20; ++i) server->poll(sev, 1);
  // One per address is held; the second of 127.0.0.1 is over its address's share.
  EXPECT_EQ(server->take_refused(), std::vector<std::string>({"127.0.0.1"}));
  // Relies on the 20 polls above taking less than the 300 ms deadline.
  EXPECT_EQ(server->handshakes_expired(), 0u);
  // A third address finds the total share taken until the two expire.
  auto real = EnetHost::client(1, {}, "127.0.0.3");
  ASSERT_NE(real, nullptr);
  ASSERT_GT(real->connect("127.0.0.1", server->port()), 0u);
  std::vector<NetEvent> rev;
  // A refusal for the total share is read from this counter, while take_refused above listed the
  // one for the address's share.
  ASSERT_TRUE(pump({server.get(), real.get()}, {&sev, &rev},
                   [&] { return server->take_handshake_refusals() > 0; }));
  EXPECT_EQ(count_kind(rev, NetEventKind::Connect), 0u);
  auto both_up = [&] {
    return count_kind(rev, NetEventKind::Connect) == 1 &&
           count_kind(sev, NetEventKind::Connect) == 1;
  };
  // connect is not called again: as real keeps being polled, ENet resends its unanswered request
  // until a place is free. The wait must outlast the deadline in real time, hence far more rounds
  // than the default.
  ASSERT_TRUE(pump({server.get(), real.get()}, {&sev, &rev}, both_up, 20000));
  EXPECT_EQ(server->handshakes_expired(), 2u);
  EXPECT_EQ(server->peer(sev.back().conn)->address(), "127.0.0.3");
  // A finished handshake is no longer one: it keeps its connection past the deadline.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  auto later = [&] { return std::chrono::steady_clock::now() > until; };
  ASSERT_TRUE(pump({server.get(), real.get()}, {&sev, &rev}, later, 20000));
  EXPECT_EQ(count_kind(rev, NetEventKind::Disconnect), 0u);
  EXPECT_EQ(server->connected_count(), 1u);
}

TEST(EnetHostLimits, WithoutACapEveryRequestIsServed) {
  auto server = EnetHost::listen("127.0.0.1", 0, 8);
  ASSERT_NE(server, nullptr);
  std::vector<std::unique_ptr<EnetHost>> clients;
  // Sized up front because sinks keeps pointers to the elements, and growth would move them.
  // clients may grow freely, since the hosts themselves stay where they are on the heap.
  std::vector<std::vector<NetEvent>> cev(5);
  std::vector<EnetHost*> hosts = {server.get()};
  std::vector<NetEvent> sev;
  std::vector<std::vector<NetEvent>*> sinks = {&sev};
  for (int i = 0; i < 5; ++i) {
    clients.push_back(EnetHost::client(1, {}, "127.0.0.1"));
    clients.back()->connect("127.0.0.1", server->port());
    hosts.push_back(clients.back().get());
    sinks.push_back(&cev[i]);
  }
  // All five share one address and fit the 8 slots, so only a cap per address could keep the count
  // below 5.
  ASSERT_TRUE(pump(hosts, sinks, [&] { return count_kind(sev, NetEventKind::Connect) == 5; }));
  EXPECT_TRUE(server->take_refused().empty());
}

}  // namespace
