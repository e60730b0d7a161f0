#include <gtest/gtest.h>

#include "engine/net/enet_host.hpp"
#include "tests/engine/net/test_certs.hpp"

namespace {

using engine::EnetHost;
using engine::NetEvent;
using engine::NetEventKind;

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
};

std::unique_ptr<EnetHost> secure_server() {
  const auto& c = tumblo::testing::test_certs();
  return EnetHost::listen_secure("127.0.0.1", 0, 8, {c.server_key, c.server_cert});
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

}  // namespace
