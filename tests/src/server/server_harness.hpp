#pragma once

// A real arena server on 127.0.0.1 (free port, fake clocks, temporary database) and scripted
// ENet clients in the same process.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/json.hpp"
#include "engine/net/enet_host.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/server/arena_server.hpp"

namespace tumblo::server::testing {

using engine::Json;

inline std::string fresh_dir(const std::string& name) {
  std::string dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/server/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string test_dir_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string n = std::string(info->test_suite_name()) + "." + info->name();
  for (auto& c : n)
    if (c == '/') c = '_';
  return n;
}

inline CosmeticsCatalog test_catalog() {
  CosmeticsCatalog c;
  c.load_skins(std::string(TUMBLO_FIXTURE_DIR) + "/server/skins.json");
  return c;
}

class Client;

/// Registers a running match and waits for its write; true when it is stored.
inline bool register_match(ArenaServerDb& db, const std::string& mid,
                           const std::vector<std::string>& humans) {
  bool stored = false;
  db.register_active_match(mid, humans, [&](bool ok) { stored = ok; });
  db.finish_writes();
  return stored;
}

/// One server plus its clients; every wait is bounded and runs on the loopback only.
class Harness {
 public:
  explicit Harness(std::string dir = fresh_dir(test_dir_name())) : dir(std::move(dir)) {}
  ~Harness();

  /// Starts a server on the harness's database; false when start-up refused.
  bool start(ServerOptions opt = {}, std::vector<std::string> env = {}) {
    opt.bind_address = "127.0.0.1";
    opt.port = 0;
    if (opt.db_path.empty()) opt.db_path = dir + "/server_db.json";
    server = std::make_unique<ArenaServer>(opt, clock, test_catalog(),
                                           [this](const std::string& l) { log.push_back(l); });
    exit_code = server->start([env](const char* k) -> const char* {
      static thread_local std::string value;
      std::string key = std::string(k) + "=";
      for (const auto& e : env)
        if (e.rfind(key, 0) == 0) {
          value = e.substr(key.size());
          return value.c_str();
        }
      return nullptr;
    });
    return exit_code == 0;
  }
  /// Stops the server (its connections drop without a goodbye).
  void stop();

  Client& connect(const std::string& address = "127.0.0.1");
  /// Polls the server and every client once.
  void round(uint32_t timeout_ms = 1);
  /// Rounds until `done` holds (bounded); false when it never did.
  bool until(const std::function<bool()>& done, int rounds = 3000) {
    for (int i = 0; i < rounds; ++i) {
      round();
      if (done()) return true;
    }
    return false;
  }
  /// Rounds until nothing moved for a while (for checks that something did NOT arrive).
  void settle(int quiet_rounds = 6);

  bool logged(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  /// The database file as JSON (null when missing or not JSON).
  Json file_json() const {
    std::ifstream in(dir + "/server_db.json");
    if (!in) return nullptr;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? Json(nullptr) : j;
  }

  std::string dir;
  /// Trusted roots of DTLS clients; "" for plain clients.
  std::string secure_ca;
  FakeServerClock clock;
  std::unique_ptr<ArenaServer> server;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<std::string> log;
  int exit_code = -1;
  size_t events_last_round = 0;
  /// Each round waits for the database writes it started (false: they end in their own time,
  /// as on the wall clock).
  bool writes_in_round = true;
};

/// A scripted client: the real wire, both channels.
class Client {
 public:
  Client(Harness& h, const std::string& address) : _h(h) {
    host = h.secure_ca.empty() ? engine::EnetHost::client(1, {}, address)
                               : engine::EnetHost::client_secure({h.secure_ca, ""}, 1, {}, address);
    conn = host->connect("127.0.0.1", h.server->port());
  }
  void poll(uint32_t timeout_ms) {
    std::vector<engine::NetEvent> evs;
    host->poll(evs, timeout_ms);
    _h.events_last_round += evs.size();
    for (auto& e : evs) {
      if (e.kind == engine::NetEventKind::Connect) connected = true;
      if (e.kind == engine::NetEventKind::Disconnect) {
        connected = false;
        closed = true;
      }
      if (e.kind == engine::NetEventKind::Receive) {
        auto j = Json::parse(e.data, nullptr, false);
        inbox.push_back(j.is_discarded() ? Json(nullptr) : j);
        channels.push_back(e.channel);
      }
    }
  }
  void drop_now() {
    if (conn) host->disconnect_now(conn);
    host->flush();
    connected = false;
  }
  /// Closes politely; the server sees the drop.
  void leave() {
    host->disconnect(conn);
    _h.until([&] { return closed; });
  }
  void raw(const std::string& bytes, uint8_t channel = 0) {
    ASSERT_TRUE(host->send(conn, channel, bytes));
    host->flush();
  }
  void send(const Json& msg, uint8_t channel = 0) { raw(protocol::encode(msg), channel); }
  /// Sends and waits for the first new message of type `t` (or any type when empty).
  Json request(const Json& msg, const std::string& t, uint8_t channel = 0) {
    size_t from = inbox.size();
    send(msg, channel);
    return wait(t, from);
  }
  /// The first message of type `t` at or after index `from`, waiting for it (null when none).
  Json wait(const std::string& t, size_t from = 0) {
    Json found;
    _h.until([&] {
      for (size_t i = from; i < inbox.size(); ++i)
        if (t.empty() || engine::str_of(inbox[i], "t") == t) {
          found = inbox[i];
          return true;
        }
      return false;
    });
    return found;
  }
  /// Waits for the error answering `req` (null when none came).
  Json error_for(const Json& msg) {
    size_t from = inbox.size();
    send(msg);
    return wait("error", from);
  }
  /// Messages of type `t` received so far, from index `from`.
  std::vector<Json> all(const std::string& t, size_t from = 0) const {
    std::vector<Json> out;
    for (size_t i = from; i < inbox.size(); ++i)
      if (engine::str_of(inbox[i], "t") == t) out.push_back(inbox[i]);
    return out;
  }
  /// The last message of type `t` (null when none).
  Json last(const std::string& t) const {
    for (size_t i = inbox.size(); i-- > 0;)
      if (engine::str_of(inbox[i], "t") == t) return inbox[i];
    return nullptr;
  }
  /// Signs in with a hello; returns the welcome (null on failure) and keeps id and token.
  Json hello(const std::string& name, const std::string& tok = "", Json extra = Json::object()) {
    Json m = {{"t", "hello"}, {"v", 1}, {"token", tok}, {"name", name}};
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = *it;
    size_t from = inbox.size();
    send(m);
    Json w;
    _h.until([&] {
      for (size_t i = from; i < inbox.size(); ++i) {
        auto t = engine::str_of(inbox[i], "t");
        if (t == "error") return true;
        if (t == "welcome") {
          // Wait for the party that follows the welcome as well.
          for (size_t k = i; k < inbox.size(); ++k)
            if (engine::str_of(inbox[k], "t") == "party") {
              w = inbox[i];
              return true;
            }
        }
      }
      return false;
    });
    if (!w.is_null()) {
      id = engine::str_of(w, "id");
      if (!engine::str_of(w, "token").empty()) token = engine::str_of(w, "token");
    }
    return w;
  }

  std::unique_ptr<engine::EnetHost> host;
  uint64_t conn = 0;
  bool connected = false;
  bool closed = false;
  std::vector<Json> inbox;
  std::vector<uint8_t> channels;
  std::string id;
  std::string token;

 private:
  Harness& _h;
};

inline Harness::~Harness() {
  clients.clear();
  server.reset();
}

inline void Harness::stop() {
  for (auto& c : clients) c->drop_now();
  server.reset();
}

inline Client& Harness::connect(const std::string& address) {
  clients.push_back(std::make_unique<Client>(*this, address));
  Client& c = *clients.back();
  until([&] { return c.connected || c.closed; });
  return c;
}

inline void Harness::round(uint32_t timeout_ms) {
  events_last_round = 0;
  if (server) server->poll(0);
  for (auto& c : clients) c->poll(0);
  if (server) server->poll(timeout_ms);
  // On the fake clock a write takes no time: it ends within the round that asked for it.
  if (server && writes_in_round) server->db().finish_writes();
  for (auto& c : clients) c->poll(0);
}

inline void Harness::settle(int quiet_rounds) {
  int quiet = 0;
  for (int i = 0; i < 500 && quiet < quiet_rounds; ++i) {
    round();
    // A write in hand still has its answers to give.
    const bool writing = server && server->db().writing();
    quiet = events_last_round == 0 && !writing ? quiet + 1 : 0;
  }
}

}  // namespace tumblo::server::testing
