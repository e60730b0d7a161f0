/*
 * Puts a Party beside a GameState and a NetClient in one scene tree and checks the member list it
 * builds offline and online. Offline the list begins with an entry taken from the progress record,
 * and debug rigs can add demo members up to four. Once a welcome message has come in, the list
 * mirrors the server's party messages, with the own card moved to the front. When the connection
 * drops, it falls back to the local entry alone. Messages enter through the client's packet
 * handler as text, so these tests need no server.
 */
#include "src/online/party.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "src/online/net_client.hpp"
#include "src/services/game_state.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo::testing {
namespace {

using engine::Json;

// GameState, Net and Party in one tree, Net fed with server messages by hand.
struct PartyRig {
  // Party is added last, so the progress record and the client are already in the tree when it
  // enters.
  explicit PartyRig(bool debug = true) {
    tree.use_fake_clock();
    gs = tree.root()->add_child(std::make_unique<GameState>(
        engine::Args({"--save-path=" + dir.file("progress.json")}), tree.clock(), 42));
    gs->data()["outfit"] = {{"hat", "straw"}};
    net = tree.root()->add_child(std::make_unique<NetClient>(dir.file("net.json")));
    party = tree.root()->add_child(std::make_unique<Party>(debug));
    // Connected after the party has joined the tree, so the counter leaves out anything announced
    // while it was being added. The callback holds a pointer to this rig, which therefore must
    // stay where it was built.
    party->changed.connect(party, [this] { ++changes; });
  }
  // Turns the message into text first, so it passes through the client's own parsing as a received
  // packet would.
  void feed(const Json& m) { net->handle_packet(engine::dump_json(m)); }
  void welcome(const std::string& id) { feed({{"t", "welcome"}, {"id", id}, {"token", ""}}); }
  static Json card(const std::string& id, bool leader, bool ready, Json extra = Json::object()) {
    Json c = {{"id", id},
              {"name", "N" + id},
              {"level", 3},
              {"skin", 40},
              {"leader", leader},
              {"ready", ready},
              {"outfit", {{"hat", "crown"}}}};
    // Applied last, so an extra field can replace a default as well as add a new one. The defaults
    // hold no "connected" field, which lets a test leave it out.
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = *it;
    return c;
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const auto& m : party->members()) out.push_back(m.id);
    return out;
  }

  // Declared before the tree and so destroyed after it. The folder outlives the nodes that were
  // given file paths inside it.
  engine::testing::TempDir dir;
  engine::SceneTree tree;
  // These three are borrowed pointers, as the tree owns the nodes.
  GameState* gs = nullptr;
  NetClient* net = nullptr;
  Party* party = nullptr;
  int changes = 0;
};

// Each case acts on a fresh party and states the whole list that must result, with ids in order
// and the ready marks beside them.
TEST(Party, OfflineLocalEntryAndDemoMembers) {
  struct Case {
    const char* what;
    bool debug;
    std::function<void(Party&)> act;
    std::vector<std::string> ids;
    std::vector<bool> ready;
    bool can_start;
  };
  const Case cases[] = {
      {"fresh", true, [](Party&) {}, {"local"}, {true}, true},
      {"one demo",
       true,
       [](Party& p) { EXPECT_TRUE(p.add_demo_member()); },
       {"local", "demo_0"},
       {true, false},
       false},
      {"full party refuses a fifth",
       true,
       [](Party& p) {
         // The local player and three demo members fill the party of four. The next call reports
         // false and leaves the list unchanged.
         for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.add_demo_member(true));
         EXPECT_FALSE(p.add_demo_member(true));
       },
       {"local", "demo_0", "demo_1", "demo_2"},
       {true, true, true, true},
       true},
      {"count 9 clamps to four",
       true,
       [](Party& p) { p.set_demo_count(9); },
       {"local", "demo_0", "demo_1", "demo_2"},
       {true, true, true, true},
       true},
      {"count 0 keeps the local member",
       true,
       [](Party& p) {
         // The count includes the local player, so 3 means two demo members, and 0 removes both
         // but not the local entry.
         p.set_demo_count(3);
         p.set_demo_count(0);
       },
       {"local"},
       {true},
       true},
      {"count 1 keeps the local member",
       true,
       [](Party& p) { p.set_demo_count(1, false); },
       {"local"},
       {true},
       true},
      {"release build: no demo members",
       false,
       [](Party& p) {
         // Without debug both ways of adding demo members do nothing. The first says so by its
         // return value, the second silently.
         EXPECT_FALSE(p.add_demo_member());
         p.set_demo_count(4);
       },
       {"local"},
       {true},
       true},
      {"index 0 cannot be removed",
       true,
       [](Party& p) {
         p.set_demo_count(2);
         // Index 0 is the local player and is protected, while 5 lies past the end of a list of
         // two. Neither call changes anything.
         p.remove_member(0);
         p.remove_member(5);
       },
       {"local", "demo_0"},
       {true, true},
       true},
      {"a removal makes every other member not ready",
       true,
       [](Party& p) {
         p.set_demo_count(4, true);
         // Takes out demo_0. The others keep their ids and are not renumbered, and only the local
         // player stays ready, which blocks the start.
         p.remove_member(1);
       },
       {"local", "demo_1", "demo_2"},
       {true, false, false},
       false},
      {"toggle flips one member",
       true,
       [](Party& p) {
         p.set_demo_count(3, false);
         p.toggle_ready(2);
         // Index 2 turned demo_1 ready, but index 0 has no effect: the local player stays ready
         // offline.
         p.toggle_ready(0);
       },
       {"local", "demo_0", "demo_1"},
       {true, false, true},
       false},
      {"clear keeps the first",
       true,
       [](Party& p) {
         p.set_demo_count(4);
         p.clear_demo();
       },
       {"local"},
       {true},
       true},
  };
  for (const auto& c : cases) {
    PartyRig rig(c.debug);
    c.act(*rig.party);
    EXPECT_EQ(rig.ids(), c.ids) << c.what;
    std::vector<bool> ready;
    for (const auto& m : rig.party->members()) ready.push_back(m.ready);
    EXPECT_EQ(ready, c.ready) << c.what;
    EXPECT_EQ(rig.party->can_start(), c.can_start) << c.what;
    // Counted again from the list itself, so the party's number cannot drift from the marks it
    // shows.
    EXPECT_EQ(rig.party->not_ready_count(),
              static_cast<int>(std::count(ready.begin(), ready.end(), false)))
        << c.what;
    EXPECT_TRUE(rig.party->local_is_leader()) << c.what;
    EXPECT_EQ(rig.party->status_text(), "Offline") << c.what;
  }
}

TEST(Party, LocalEntryFollowsTheProgressRecord) {
  PartyRig rig;
  PartyMember local = rig.party->local_member();
  EXPECT_EQ(local.id, "local");
  EXPECT_EQ(local.name, rig.gs->profile_name());
  EXPECT_EQ(local.skin, rig.gs->active_skin());
  EXPECT_EQ(local.outfit, Json({{"hat", "straw"}}));
  rig.party->set_demo_count(3);
  // The new name has to reach the existing entry. Rebuilding the whole list instead would lose the
  // two demo members.
  ASSERT_TRUE(rig.gs->set_profile_name("Budi"));
  EXPECT_EQ(rig.party->local_member().name, "Budi");
  EXPECT_EQ(rig.party->size(), 3u);  // the demo members stay
}

// The server's party, mirrored: local first, cards as sent, the device's outfit on a plain link.
TEST(Party, MirrorsTheServersPartyWhileOnline) {
  struct Case {
    const char* what;
    Json members;
    std::vector<std::string> ids;
    bool can_start;
    // Whether the own player leads is stated apart from whether the party can start. In the first
    // case the start is open although someone else is the leader.
    bool leader;
  };
  const Case cases[] = {
      {"leader listed last",
       Json::array({PartyRig::card("B", false, true), PartyRig::card("ME", false, true),
                    PartyRig::card("A", true, true)}),
       {"ME", "B", "A"},
       true,
       false},
      {"a disconnected member holds the start",
       Json::array({PartyRig::card("ME", true, true),
                    PartyRig::card("B", false, true, {{"connected", false}})}),
       {"ME", "B"},
       false,
       true},
      {"missing connected counts as connected; not ready holds",
       Json::array({PartyRig::card("ME", true, true), PartyRig::card("B", false, false)}),
       {"ME", "B"},
       false,
       true},
      {"junk rows are skipped",
       Json::array({7, "x", PartyRig::card("ME", true, true)}),
       {"ME"},
       true,
       true},
  };
  for (const auto& c : cases) {
    PartyRig rig;
    // The welcome tells the client its own id, and by that id the party finds the own card. In the
    // first case ME is sent second and moves to the front, while B and A keep their order.
    rig.welcome("ME");
    EXPECT_TRUE(rig.party->online()) << c.what;
    // The rig is a debug one, so it is being online that rules out demo members here.
    EXPECT_FALSE(rig.party->demo_allowed()) << c.what;
    // The message names A as leader in every case, yet the expected leader follows the flag on
    // each card: with ME's card marked, the local player leads.
    rig.feed({{"t", "party"}, {"leader", "A"}, {"members", c.members}});
    EXPECT_EQ(rig.ids(), c.ids) << c.what;
    EXPECT_EQ(rig.party->can_start(), c.can_start) << c.what;
    EXPECT_EQ(rig.party->local_is_leader(), c.leader) << c.what;
    // The card says crown, but the device's own straw hat is what the local entry shows.
    EXPECT_EQ(rig.party->local_member().outfit, Json({{"hat", "straw"}})) << c.what;
    EXPECT_EQ(rig.party->status_text(), "Online") << c.what;
  }
}

TEST(Party, ADropLeavesTheLocalEntryAlone) {
  PartyRig rig;
  rig.welcome("ME");
  rig.feed({{"t", "party"},
            {"members",
             Json::array({PartyRig::card("ME", false, false), PartyRig::card("A", true, true)})}});
  ASSERT_EQ(rig.party->size(), 2u);
  // The own card is the one not ready. This state must not survive the drop, after which the local
  // entry can start again.
  EXPECT_FALSE(rig.party->can_start());
  // Read just before the drop, so the last check proves that the disconnect itself announced a
  // change. No frame runs in between, which means the list is already replaced when the call
  // returns.
  const int before = rig.changes;
  rig.net->disconnect_net();
  EXPECT_FALSE(rig.party->online());
  EXPECT_EQ(rig.ids(), std::vector<std::string>{"local"});
  EXPECT_TRUE(rig.party->can_start());
  EXPECT_GT(rig.changes, before);
}

}  // namespace
}  // namespace tumblo::testing
