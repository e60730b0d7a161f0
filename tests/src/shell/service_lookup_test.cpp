// The look-up of a tree's service from a node: the service when the tree has it, else null or
// the caller's fallback.

#include "src/shell/service_lookup.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "src/shell/campaign_link.hpp"

namespace {

using tumblo::CampaignLink;
using tumblo::MemoryCampaign;

// A campaign service under its node name whose stars the test can tell apart.
class FakeCampaign : public engine::Node, public CampaignLink {
 public:
  // Uses the same node name as the plain node in the WrongKind case, so those two cases differ
  // only in the node's type.
  FakeCampaign() : engine::Node(std::string(CampaignLink::NODE_NAME)) {}
  // Differs from the 0 expected of a fresh MemoryCampaign, so the star count shows which object
  // answered.
  int total_stars() const override { return 7; }
  int record_count() const override { return 3; }
  int unlocked() const override { return 4; }
  engine::Json level(int) const override { return engine::Json::object(); }
};

TEST(ServiceLookup, FindsTheTreesServiceElseTheFallback) {
  enum class Tree { None, Empty, WrongKind, WithService };
  struct Case {
    const char* what;
    Tree tree;
    bool found;
  };
  const Case cases[] = {
      {"outside a tree", Tree::None, false},
      {"a tree without the service", Tree::Empty, false},
      {"another kind of node under the service's name", Tree::WrongKind, false},
      {"a tree with the service", Tree::WithService, true},
  };
  for (const Case& c : cases) {
    engine::SceneTree tree;
    engine::Node loose("Screen");
    engine::Node* screen = &loose;
    // Stays null in the first three cases, where it doubles as the expected result of both pointer
    // look-ups.
    CampaignLink* service = nullptr;
    // With Tree::None, screen keeps pointing at the loose node, which is never added to the tree.
    if (c.tree != Tree::None) screen = tree.root()->make_child<engine::Node>("Screen");
    // The name matches but the node is no CampaignLink, so a look-up that went by name alone would
    // fail here.
    if (c.tree == Tree::WrongKind)
      tree.root()->make_child<engine::Node>(std::string(CampaignLink::NODE_NAME));
    if (c.tree == Tree::WithService)
      service = tree.root()->add_child(std::make_unique<FakeCampaign>());
    MemoryCampaign fallback;
    // The const reference makes the test also require that look-ups accept a const node.
    const engine::Node& from = *screen;
    EXPECT_EQ(tumblo::link_of<CampaignLink>(from), service) << c.what;
    EXPECT_EQ(tumblo::link_in<CampaignLink>(from.tree()), service) << c.what;
    CampaignLink& got = tumblo::link_or<CampaignLink>(from, fallback);
    // Compares addresses, so the reference must be the very service or the caller's own fallback,
    // not a copy.
    EXPECT_EQ(&got, c.found ? service : static_cast<CampaignLink*>(&fallback)) << c.what;
    EXPECT_EQ(got.total_stars(), c.found ? 7 : 0) << c.what;
  }
  EXPECT_EQ(tumblo::link_in<CampaignLink>(nullptr), nullptr);
}

}  // namespace
