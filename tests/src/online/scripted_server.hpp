#pragma once

// An ENet peer on 127.0.0.1 that plays the arena server by script: it accepts connections,
// records what arrives and answers only what the test sends.
#include <memory>
#include <string>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/net/enet_host.hpp"

namespace tumblo::testing {

struct ScriptedServer {
  ScriptedServer() : host(engine::EnetHost::listen("127.0.0.1", 0, 4)) {}
  /// Takes every pending event: the newest connection, and each message as parsed JSON.
  void poll() {
    std::vector<engine::NetEvent> evs;
    host->poll(evs, 0);
    for (auto& e : evs) {
      if (e.kind == engine::NetEventKind::Connect) conn = e.conn;
      if (e.kind == engine::NetEventKind::Receive)
        inbox.push_back(engine::parse_json(e.data).value_or(engine::Json(nullptr)));
    }
  }
  /// Sends `m` reliably to the newest connection.
  void send(const engine::Json& m) { send_text(engine::dump_json(m)); }
  /// Sends raw text reliably to the newest connection.
  void send_text(const std::string& text) {
    host->send(conn, 0, text);
    host->flush();
  }
  /// True when a message of type `t` arrived.
  bool received(const std::string& t) const {
    for (const engine::Json& m : inbox)
      if (m.is_object() && engine::str_of(m, "t") == t) return true;
    return false;
  }
  std::unique_ptr<engine::EnetHost> host;
  uint64_t conn = 0;
  std::vector<engine::Json> inbox;
};

}  // namespace tumblo::testing
