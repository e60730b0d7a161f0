#include <gtest/gtest.h>

#include "engine/net/enet_host.hpp"
#include "tests/engine/net/test_certs.hpp"

namespace {

using engine::EnetHost;
using engine::NetEvent;
using engine::NetEventKind;

std::unique_ptr<EnetHost> secure_server(size_t max_clients = 8, size_t per_address = 8) {
  const auto& c = tumblo::testing::test_certs();
  engine::DtlsServerConfig cfg{c.server_key, c.server_cert};
  cfg.max_sessions_per_address = per_address;
  return EnetHost::listen_secure("127.0.0.1", 0, max_clients, cfg);
}

// Monotonic seconds under the test's control.
struct FakeClock {
  double t = 1000.0;
  void attach(EnetHost& h) {
    h.dtls()->set_clock([this] { return t; });
  }
};

struct Pair {
  std::unique_ptr<EnetHost> server;
  std::unique_ptr<EnetHost> client;
  std::vector<NetEvent> sev, cev;
  void round() {
    server->poll(sev, 0);
    client->poll(cev, 1);
    server->flush();
    client->flush();
  }
  template <class F>
  bool until(F done, int rounds = 3000) {
    for (int i = 0; i < rounds; ++i) {
      round();
      if (done()) return true;
    }
    return false;
  }
  static bool has(const std::vector<NetEvent>& evs, NetEventKind k) {
    for (const auto& e : evs)
      if (e.kind == k) return true;
    return false;
  }
  // A secure server (on `clock` when given) and a client verifying it, connected on both sides;
  // the client's connection id, 0 when any step failed.
  uint64_t connect_secure(FakeClock* clock = nullptr) {
    const auto& certs = tumblo::testing::test_certs();
    if (!certs.ok) return 0;
    server = secure_server();
    if (!server) return 0;
    if (clock) clock->attach(*server);
    client = EnetHost::client_secure({certs.ca, ""});
    if (!client) return 0;
    const uint64_t conn = client->connect("127.0.0.1", server->port());
    if (conn == 0) return 0;
    const bool up =
        until([&] { return has(sev, NetEventKind::Connect) && has(cev, NetEventKind::Connect); });
    return up ? conn : 0;
  }
};

// A DTLS client without ENet behind it: it only runs the handshake when pumped.
struct BareClient {
  std::unique_ptr<engine::DtlsRelay> relay;
  explicit BareClient(uint16_t server_port) {
    // The ENet port behind the client relay is never used: nothing is decrypted for it.
    relay = engine::DtlsRelay::client({tumblo::testing::test_certs().ca, ""}, 9);
    if (relay) relay->dial("127.0.0.1", server_port);
  }
  void pump() {
    relay->pump_in();
    relay->pump_out();
  }
  bool established() const { return relay && relay->established_count() == 1; }
};

// Polls `server` and pumps `clients` until `done` holds; false when it never does.
template <class F>
bool run_until(EnetHost& server, std::vector<BareClient*> clients, F done, int rounds = 3000) {
  std::vector<NetEvent> evs;
  for (int i = 0; i < rounds; ++i) {
    server.poll(evs, 0);
    server.flush();
    if (done()) return true;
    for (BareClient* c : clients) c->pump();
  }
  return false;
}

TEST(DtlsLayer, VerifyingClientConnectsAndBothChannelsCarryData) {
  const auto& certs = tumblo::testing::test_certs();
  ASSERT_TRUE(certs.ok);
  Pair p;
  p.server = secure_server();
  ASSERT_TRUE(p.server);
  EXPECT_TRUE(p.server->secure());
  p.client = EnetHost::client_secure({certs.ca, ""});
  ASSERT_TRUE(p.client);
  uint64_t conn = p.client->connect("127.0.0.1", p.server->port());
  ASSERT_NE(conn, 0u);
  ASSERT_TRUE(p.until([&] {
    return Pair::has(p.sev, NetEventKind::Connect) && Pair::has(p.cev, NetEventKind::Connect);
  }));
  uint64_t sconn = p.sev[0].conn;
  // The server records the remote address that the DTLS layer saw.
  ASSERT_NE(p.server->peer(sconn), nullptr);
  EXPECT_EQ(p.server->peer(sconn)->address(), "127.0.0.1");
  EXPECT_EQ(p.server->dtls()->established_count(), 1u);

  std::string big(6000, 'x');  // larger than one datagram: fragments through DTLS
  ASSERT_TRUE(p.client->send(conn, engine::CHANNEL_RELIABLE, "hello"));
  ASSERT_TRUE(p.server->send(sconn, engine::CHANNEL_UNRELIABLE, big));
  p.client->flush();
  p.server->flush();
  std::string got_s, got_c;
  ASSERT_TRUE(p.until([&] {
    for (auto& e : p.sev)
      if (e.kind == NetEventKind::Receive) got_s = e.data;
    for (auto& e : p.cev)
      if (e.kind == NetEventKind::Receive) got_c = e.data;
    return !got_s.empty() && !got_c.empty();
  }));
  EXPECT_EQ(got_s, "hello");
  EXPECT_EQ(got_c, big);

  // A polite close reaches the server and ends the DTLS session.
  p.client->disconnect(conn);
  ASSERT_TRUE(p.until([&] { return Pair::has(p.sev, NetEventKind::Disconnect); }));
  EXPECT_EQ(p.server->dtls()->established_count(), 0u);
}

TEST(DtlsLayer, ClientsThatDoNotTrustTheServerAreRefused) {
  const auto& certs = tumblo::testing::test_certs();
  ASSERT_TRUE(certs.ok);
  struct Case {
    const char* what;
    std::string ca;
    std::string host_name;
  } cases[] = {
      {"unknown root", certs.other_ca, ""},
      {"wrong host name", certs.ca, "arena.example.org"},
  };
  for (const auto& c : cases) {
    Pair p;
    p.server = secure_server();
    ASSERT_TRUE(p.server);
    p.client = EnetHost::client_secure({c.ca, c.host_name});
    ASSERT_TRUE(p.client) << c.what;
    uint64_t conn = p.client->connect("127.0.0.1", p.server->port());
    ASSERT_NE(conn, 0u);
    ASSERT_TRUE(p.until([&] { return Pair::has(p.cev, NetEventKind::Disconnect); }, 2000))
        << c.what;
    EXPECT_FALSE(Pair::has(p.cev, NetEventKind::Connect)) << c.what;
    EXPECT_FALSE(Pair::has(p.sev, NetEventKind::Connect)) << c.what;
    EXPECT_EQ(p.server->connected_count(), 0u) << c.what;
  }
}

TEST(DtlsLayer, PlainClientsNeverReachTheSecureServer) {
  Pair p;
  p.server = secure_server();
  ASSERT_TRUE(p.server);
  p.client = EnetHost::client(1);
  p.client->connect("127.0.0.1", p.server->port());
  for (int i = 0; i < 200; ++i) p.round();
  EXPECT_FALSE(Pair::has(p.sev, NetEventKind::Connect));
  EXPECT_FALSE(Pair::has(p.cev, NetEventKind::Connect));
}

TEST(DtlsLayer, BadKeyOrCertificateIsRefusedAtStart) {
  const auto& c = tumblo::testing::test_certs();
  std::string why;
  int err = 0;
  EXPECT_FALSE(EnetHost::listen_secure("127.0.0.1", 0, 8, {c.dir + "/missing.key", c.server_cert},
                                       {}, &err, &why));
  EXPECT_FALSE(why.empty());
  // A key that does not belong to the certificate.
  EXPECT_FALSE(EnetHost::listen_secure("127.0.0.1", 0, 8, {c.dir + "/ca.key", c.server_cert}, {},
                                       &err, &why));
}

TEST(DtlsLayer, UnfinishedHandshakesEndAtTheHandshakeLimitOfTheRelayClock) {
  ASSERT_TRUE(tumblo::testing::test_certs().ok);
  auto server = secure_server();
  ASSERT_TRUE(server);
  FakeClock clock;
  clock.attach(*server);
  BareClient c(server->port());
  ASSERT_TRUE(c.relay);
  // The client answers the cookie request, then goes quiet before the handshake ends.
  ASSERT_TRUE(run_until(*server, {&c}, [&] { return server->dtls()->session_count() == 1; }));
  EXPECT_EQ(server->dtls()->established_count(), 0u);
  std::vector<NetEvent> evs;
  clock.t += 9.0;
  server->poll(evs, 0);
  EXPECT_EQ(server->dtls()->session_count(), 1u);
  clock.t += 2.0;
  server->poll(evs, 0);
  EXPECT_EQ(server->dtls()->session_count(), 0u);
}

TEST(DtlsLayer, HellosWithoutAVerifiedCookieHoldNoSession) {
  ASSERT_TRUE(tumblo::testing::test_certs().ok);
  // One client slot: the relay's table holds 66 sessions.
  Pair p;
  p.server = secure_server(1);
  ASSERT_TRUE(p.server);
  // More first hellos than the table holds, from sources that never answer the cookie request.
  std::vector<std::unique_ptr<BareClient>> spoofed;
  for (int i = 0; i < 80; ++i) {
    spoofed.push_back(std::make_unique<BareClient>(p.server->port()));
    ASSERT_TRUE(spoofed.back()->relay);
  }
  std::vector<NetEvent> evs;
  for (int i = 0; i < 20; ++i) p.server->poll(evs, 0);
  EXPECT_EQ(p.server->dtls()->session_count(), 0u);
  // A client that answers gets its session and its connection.
  p.client = EnetHost::client_secure({tumblo::testing::test_certs().ca, ""});
  ASSERT_TRUE(p.client);
  ASSERT_NE(p.client->connect("127.0.0.1", p.server->port()), 0u);
  EXPECT_TRUE(p.until([&] {
    return Pair::has(p.sev, NetEventKind::Connect) && Pair::has(p.cev, NetEventKind::Connect);
  }));
  EXPECT_EQ(p.server->dtls()->session_count(), 1u);
}

TEST(DtlsLayer, OneAddressHoldsAtMostItsShareOfSessionsAndOneRefusal) {
  ASSERT_TRUE(tumblo::testing::test_certs().ok);
  auto server = secure_server(8, 2);
  ASSERT_TRUE(server);
  BareClient a(server->port()), b(server->port()), c(server->port()), d(server->port());
  ASSERT_TRUE(a.relay && b.relay && c.relay && d.relay);
  std::vector<BareClient*> all = {&a, &b, &c, &d};
  ASSERT_TRUE(run_until(*server, all, [&] { return server->dtls()->established_count() == 3; }));
  // Give the fourth client every chance to get through as well.
  run_until(*server, all, [] { return false; }, 300);
  // Two sessions of the address's share and one refusal session that only carries the answer;
  // the fourth hello gets nothing.
  EXPECT_EQ(server->dtls()->session_count(), 3u);
  int done = 0;
  for (BareClient* x : all) done += x->established() ? 1 : 0;
  EXPECT_EQ(done, 3);
  auto refused = server->take_refused();
  ASSERT_GE(refused.size(), 2u);
  for (const auto& r : refused) EXPECT_EQ(r, "127.0.0.1");
}

TEST(DtlsLayer, ARefusalSessionCarriesAConnectionMarkedOverTheShare) {
  const auto& certs = tumblo::testing::test_certs();
  ASSERT_TRUE(certs.ok);
  Pair p;
  p.server = secure_server(8, 1);
  ASSERT_TRUE(p.server);
  auto first = EnetHost::client_secure({certs.ca, ""});
  auto second = EnetHost::client_secure({certs.ca, ""});
  ASSERT_TRUE(first && second);
  ASSERT_NE(first->connect("127.0.0.1", p.server->port()), 0u);
  std::vector<NetEvent> fev, sev2;
  auto round = [&] {
    p.server->poll(p.sev, 0);
    first->poll(fev, 1);
    second->poll(sev2, 0);
    p.server->flush();
  };
  for (int i = 0; i < 3000 && p.server->connected_count() < 1; ++i) round();
  ASSERT_TRUE(Pair::has(fev, NetEventKind::Connect));
  ASSERT_NE(second->connect("127.0.0.1", p.server->port()), 0u);
  for (int i = 0; i < 3000 && p.server->connected_count() < 2; ++i) round();
  ASSERT_TRUE(Pair::has(sev2, NetEventKind::Connect));
  ASSERT_EQ(p.server->connected_count(), 2u);
  int over = 0;
  for (const auto& e : p.sev)
    if (e.kind == NetEventKind::Connect) over += p.server->peer(e.conn)->over_share() ? 1 : 0;
  EXPECT_EQ(over, 1);
  EXPECT_EQ(p.server->take_refused(), std::vector<std::string>({"127.0.0.1"}));
}

TEST(DtlsLayer, AClientLeavingByDisconnectNowIsGoneWithinOnePoll) {
  Pair p;
  const uint64_t conn = p.connect_secure();
  ASSERT_NE(conn, 0u);
  // The game's leave: the disconnect notice, then the DTLS close, then the host is gone. The
  // close ends the server's session before ENet has read the notice.
  p.client->disconnect_now(conn);
  p.client->flush();
  p.client.reset();
  p.sev.clear();
  p.server->poll(p.sev, 0);
  EXPECT_TRUE(Pair::has(p.sev, NetEventKind::Disconnect));
  EXPECT_EQ(p.server->connected_count(), 0u);
  EXPECT_EQ(p.server->dtls()->session_count(), 0u);
}

TEST(DtlsLayer, ASessionThatEndsOnTheServerEndsItsConnectionAtOnce) {
  Pair p;
  FakeClock clock;
  ASSERT_NE(p.connect_secure(&clock), 0u);
  // Silent past the relay's idle limit (on its clock): the session goes, and the connection with
  // it in the same poll instead of at ENet's own time-out.
  // (A datagram the client sent last counts as traffic once more; the client is quiet after it.)
  for (int i = 0; i < 3 && p.server->dtls()->session_count() > 0; ++i) {
    clock.t += 61.0;
    p.sev.clear();
    p.server->poll(p.sev, 0);
  }
  EXPECT_TRUE(Pair::has(p.sev, NetEventKind::Disconnect));
  EXPECT_EQ(p.server->connected_count(), 0u);
  EXPECT_EQ(p.server->dtls()->session_count(), 0u);
}

TEST(DtlsLayer, SessionsWithoutAnEnetConnectionAreDroppedSoon) {
  const auto& certs = tumblo::testing::test_certs();
  ASSERT_TRUE(certs.ok);
  Pair p;
  p.server = secure_server();
  ASSERT_TRUE(p.server);
  FakeClock clock;
  clock.attach(*p.server);
  BareClient bare(p.server->port());
  ASSERT_TRUE(bare.relay);
  ASSERT_TRUE(
      run_until(*p.server, {&bare}, [&] { return p.server->dtls()->established_count() == 1; }));
  ASSERT_TRUE(run_until(*p.server, {&bare}, [&] { return bare.established(); }));

  p.client = EnetHost::client_secure({certs.ca, ""});
  ASSERT_TRUE(p.client);
  uint64_t conn = p.client->connect("127.0.0.1", p.server->port());
  ASSERT_NE(conn, 0u);
  ASSERT_TRUE(p.until([&] {
    return Pair::has(p.sev, NetEventKind::Connect) && Pair::has(p.cev, NetEventKind::Connect);
  }));
  EXPECT_EQ(p.server->dtls()->established_count(), 2u);

  clock.t += 4.0;
  p.round();
  EXPECT_EQ(p.server->dtls()->session_count(), 2u);
  clock.t += 2.0;
  p.round();
  // The bare session is gone; the one carrying ENet stays and still carries data.
  EXPECT_EQ(p.server->dtls()->session_count(), 1u);
  p.sev.clear();
  ASSERT_TRUE(p.client->send(conn, engine::CHANNEL_RELIABLE, "still here"));
  std::string got;
  ASSERT_TRUE(p.until([&] {
    for (auto& e : p.sev)
      if (e.kind == NetEventKind::Receive) got = e.data;
    return !got.empty();
  }));
  EXPECT_EQ(got, "still here");
}

}  // namespace
