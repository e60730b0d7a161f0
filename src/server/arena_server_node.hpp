#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/node.hpp"
#include "src/server/arena_server.hpp"

namespace tumblo::server {

/// The server's node in the headless scene tree: runs one service-loop iteration per frame.
class ArenaServerNode : public engine::Node {
 public:
  /// Wraps a started server; each frame waits up to `wait_ms` milliseconds for network events.
  explicit ArenaServerNode(std::unique_ptr<ArenaServer> server, uint32_t wait_ms = 0);
  /// One service-loop iteration.
  void process(double dt) override;
  /// The wrapped server.
  ArenaServer& server() { return *_server; }

 private:
  std::unique_ptr<ArenaServer> _server;
  uint32_t _wait_ms = 0;
};

}  // namespace tumblo::server
