/*
 * Feeds raw server messages to a NetClient and checks the fields, signals and token file that come
 * out, without opening a connection. Each message is written out as JSON text and handed to
 * handle_packet, so parsing is tested along with handling. A welcome message sets the account and
 * stores the token in a file inside a temporary directory. A second client built on the same path
 * then shows what the next start would read. The last test sends thousands of damaged messages
 * through the same entry.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "src/online/net_client.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo {
namespace {

using engine::Json;

struct Fed {
  Fed() {
    // The fake clock is set before the client joins the tree, so real time does not drive it at
    // any point.
    tree.use_fake_clock();
    net = tree.root()->add_child(std::make_unique<NetClient>(dir.file("net.json")));
  }
  void feed(const Json& m) { net->handle_packet(engine::dump_json(m)); }
  // Members are destroyed in reverse order, so the directory is declared first and outlives the
  // tree and the client that writes into it.
  engine::testing::TempDir dir;
  engine::SceneTree tree;
  // The tree owns the client; this pointer is valid as long as the tree is.
  NetClient* net = nullptr;
};

TEST(NetClientInput, MessagesTurnIntoFieldsAndSignals) {
  Fed f;
  // All four signals write into one list, so the test sees their order across signals and not just
  // that each one fired.
  std::vector<std::string> order;
  f.net->queue_changed.connect(f.net, [&](const std::string& s) { order.push_back("q:" + s); });
  f.net->match_found.connect(f.net, [&](const Json&) { order.push_back("found"); });
  f.net->match_cancelled.connect(f.net, [&](const std::string& m) { order.push_back("x:" + m); });
  f.net->error.connect(f.net, [&](const std::string& r, const std::string& c) {
    order.push_back("e:" + r + "/" + c);
  });
  f.feed({{"t", "welcome"},
          {"id", "A1"},
          {"token", std::string(64, 'c')},
          {"ranked", 1},
          {"allows_bots", "yes"}});
  EXPECT_TRUE(f.net->is_online());
  EXPECT_FALSE(f.net->ranked_server());  // only exactly true counts
  EXPECT_FALSE(f.net->allows_bots());    // present and not true
  f.feed({{"t", "queue"}, {"state", "timeout"}});
  EXPECT_EQ(f.net->queue_state(), "timeout");
  // A found match changes the queue state without a queue_changed signal: the expected list has
  // "found" but no "q:found".
  f.feed({{"t", "match_found"}, {"match_id", "M1"}});
  EXPECT_EQ(f.net->queue_state(), "found");
  // The cancellation is still passed on as "x:OTHER"; only the queue and the stored match ignore a
  // foreign id.
  f.feed({{"t", "match_cancelled"}, {"mid", "OTHER"}});
  EXPECT_EQ(f.net->queue_state(), "found");  // another match: the queue stays
  f.feed({{"t", "match_cancelled"}});        // no mid: ignored
  // For the current match the queue goes back to idle first and the cancellation is signalled
  // after it, so a listener already sees the new state.
  f.feed({{"t", "match_cancelled"}, {"mid", "M1"}});
  EXPECT_TRUE(f.net->last_match().empty());
  f.feed({{"t", "error"}, {"req", "friend_answer"}, {"code", "no_request"}});
  EXPECT_EQ(f.net->last_error(), "no_request");
  // Being removed from the party has no signal of its own here and arrives as an error of the
  // request "party".
  f.feed({{"t", "kicked_from_party"}});
  f.feed({{"t", "match_result"}, {"mid", "M1"}});
  EXPECT_EQ(f.net->queue_state(), "idle");
  EXPECT_EQ(order,
            (std::vector<std::string>{"q:timeout", "found", "x:OTHER", "q:idle", "x:M1",
                                      "e:friend_answer/no_request", "e:party/kicked_from_party"}));
  // Not objects, unknown types: nothing.
  for (const char* raw : {"[1,2]", "\"snap\"", "7", "{", "", "{\"t\":\"bogus\"}", "{\"t\":5}"})
    f.net->handle_packet(raw);
  // Still the seven entries from before, so none of the bad packets raised a signal.
  EXPECT_EQ(order.size(), 7u);
  f.feed({{"t", "kicked"}});
  EXPECT_EQ(f.net->state(), "offline");
  EXPECT_EQ(f.net->last_error(), NetClient::TEXT_KICKED);
}

TEST(NetClientInput, AFailedTokenFileWriteKeepsTheOldFile) {
  Fed f;
  const std::string path = f.dir.file("net.json");
  f.feed({{"t", "welcome"}, {"id", "A1"}, {"token", std::string(64, 'a')}});
  const std::string before = engine::read_file(path).value_or("");
  // Proves that the first token is really in the file; two empty strings would otherwise compare
  // as equal below.
  ASSERT_NE(before.find(std::string(64, 'a')), std::string::npos);
  // Each step of the save fails once. Whichever it is, the old file must stay the same byte for
  // byte and no temporary file may remain.
  for (const engine::IoOp op : {engine::IoOp::Write, engine::IoOp::Rename, engine::IoOp::Sync}) {
    engine::ScopedIoFaults guard;
    engine::IoFaults::fail_next(op);
    f.feed({{"t", "welcome"}, {"id", "A1"}, {"token", std::string(64, 'b')}});
    EXPECT_EQ(engine::read_file(path).value_or(""), before) << static_cast<int>(op);
    for (const std::string& name : engine::list_dir(f.dir.path()))
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

TEST(NetClientInput, OnlyATokenOfTheServersFormIsStored) {
  struct Case {
    const char* what;
    Json token;
    bool kept;
  };
  const std::string good(64, 'e');
  const Case cases[] = {
      {"64 lower-case hex", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
       true},
      {"63 characters", std::string(63, 'a'), false},
      {"65 characters", std::string(65, 'a'), false},
      {"upper case", std::string(64, 'A'), false},
      {"not hex", std::string(63, 'a') + "g", false},
      {"300 KB", std::string(300 * 1024, 'a'), false},
      {"a number", 12345, false},
  };
  for (const Case& c : cases) {
    Fed f;
    // A good token is stored first, so a refused one has something to overwrite by mistake.
    f.feed({{"t", "welcome"}, {"id", "A1"}, {"token", good}});
    f.feed({{"t", "welcome"}, {"id", "A1"}, {"token", c.token}});
    // The string is read only for kept tokens, because the number case holds no string.
    const std::string want = c.kept ? c.token.get<std::string>() : good;
    EXPECT_EQ(f.net->token_for("127.0.0.1:7350"), want) << c.what;
    // The file the next start reads holds the same token.
    NetClient again(f.dir.file("net.json"));
    EXPECT_EQ(again.token_for("127.0.0.1:7350"), want) << c.what;
  }
}

TEST(NetClientInput, AHugeAccountIdKeepsTheTokenFileLoadable) {
  Fed f;
  const std::string path = f.dir.file("net.json");
  f.feed({{"t", "welcome"}, {"id", "A1"}, {"token", std::string(64, 'a')}});
  const std::string before = engine::read_file(path).value_or("");
  // A huge account id is kept in memory but never written; the file stays loadable.
  const std::string huge(300 * 1024, 'x');
  f.feed({{"t", "welcome"}, {"id", huge}, {"token", std::string(64, 'b')}});
  EXPECT_EQ(f.net->account_id(), huge);
  const std::string after = engine::read_file(path).value_or("");
  EXPECT_LE(after.size(), NetClient::MAX_TOKEN_FILE_BYTES);
  // The new token is saved even though the id is left out, so the player's login does not depend
  // on the id's size.
  EXPECT_NE(after.find(std::string(64, 'b')), std::string::npos);
  EXPECT_EQ(after.find(huge), std::string::npos);
  NetClient again(path);
  EXPECT_EQ(again.token_for("127.0.0.1:7350"), std::string(64, 'b'));
  EXPECT_NE(before, after);
}

// Seeded mutations of the messages with the richest content: the handler never crashes.
TEST(NetClientInput, MutatedMessagesNeverCrash) {
  // One client takes all the messages, so damage left behind by one message can show up in a later
  // one.
  Fed f;
  int snaps = 0;
  f.net->snapshot.connect(f.net, [&](const Json&) { ++snaps; });
  const Json base[] = {
      {{"t", "snap"},
       {"mid", "M"},
       {"tick", 3},
       {"p", Json::array({Json::array({1, 2, 3, 4, 1})})}},
      {{"t", "party"}, {"leader", "A"}, {"members", Json::array({Json{{"id", "A"}}})}},
      {{"t", "social"},
       {"friends", Json::array({Json{{"id", "B"}, {"name", "b"}}})},
       {"incoming", Json::array()},
       {"outgoing", Json::array()},
       {"invites", Json::array()}},
      {{"t", "match_found"},
       {"match_id", "M"},
       {"map_id", "block_panic"},
       {"roster", Json::array({Json{{"id", "A"}}})}},
  };
  const Json junk[] = {nullptr,
                       0,
                       -1,
                       1e308,
                       "",
                       "x",
                       true,
                       Json::array(),
                       Json::object(),
                       Json::array({nullptr}),
                       Json::object({{"t", 1}})};
  // The fixed seed gives the same messages on each run, so a failure can be repeated.
  std::mt19937 rng(2026);
  for (int i = 0; i < 4000; ++i) {
    Json m = base[rng() % 4];
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      std::vector<std::string> keys;
      for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
      // Edits replace values and never remove keys, so the list is never empty and the modulo is
      // valid.
      const std::string& k = keys[rng() % keys.size()];
      if (k == "t" && rng() % 4) continue;  // keep most types so the handlers run
      m[k] = junk[rng() % 11];
    }
    std::string bytes = engine::dump_json(m);
    // The new length runs from 0 to the full size, so empty packets occur as well.
    if (rng() % 5 == 0) bytes.resize(rng() % (bytes.size() + 1));  // cut short
    f.net->handle_packet(bytes);
    (void)f.net->is_leader();
  }
  // Without this the test could pass with every message turned away before it reached a handler.
  EXPECT_GT(snaps, 0);
}

}  // namespace
}  // namespace tumblo
