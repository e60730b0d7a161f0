/*
 * Runs a started server from scene tree frames alone. The harness hands its server to a node under
 * the root, then the loop alternates one tree frame with one client poll until the welcome
 * arrives, for at most 3000 frames.
 */
#include "src/server/arena_server_node.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "tests/src/server/server_harness.hpp"

namespace tumblo::server::testing {
namespace {

TEST(ArenaServerNode, ServesFromTheSceneTreeFrames) {
  Harness h;
  ASSERT_TRUE(h.start());
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* node = tree.root()->make_child<ArenaServerNode>(std::move(h.server), 1);
  // The harness's pointer has been moved from, so from here on the server is reached through the
  // node.
  ArenaServer* server = &node->server();
  auto client = engine::EnetHost::client();
  uint64_t conn = client->connect("127.0.0.1", server->port());
  std::vector<engine::NetEvent> evs;
  bool welcomed = false, sent = false;
  for (int i = 0; i < 3000 && !welcomed; ++i) {
    tree.advance(1.0 / 60.0);
    client->poll(evs, 0);
    for (const auto& e : evs) {
      // Hello must wait for the Connect event, and `sent` keeps it to one.
      if (e.kind == engine::NetEventKind::Connect && !sent) {
        client->send(conn, 0, R"({"t":"hello","v":1,"token":"","name":"Ani"})");
        client->flush();
        sent = true;
      }
      if (e.kind == engine::NetEventKind::Receive &&
          e.data.find("\"welcome\"") != std::string::npos)
        welcomed = true;
    }
    evs.clear();
  }
  EXPECT_TRUE(welcomed);
  EXPECT_EQ(tree.root()->find("arena_server"), node);
}

}  // namespace
}  // namespace tumblo::server::testing
