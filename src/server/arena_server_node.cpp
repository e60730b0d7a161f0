/*
 * Hands the server's work to the scene tree: each processed frame becomes one poll, whatever its
 * delta.
 */
#include "src/server/arena_server_node.hpp"

namespace tumblo::server {

ArenaServerNode::ArenaServerNode(std::unique_ptr<ArenaServer> server, uint32_t wait_ms)
    : _server(std::move(server)), _wait_ms(wait_ms) {
  set_name("arena_server");
}

void ArenaServerNode::process(double /*dt*/) {
  _server->poll(_wait_ms);
}

}  // namespace tumblo::server
