// The game's own buttons reach the campaign: the lobby's progress panel and play button and the
// modes screen's campaign card, through the screens the app registers.

#include <string>

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "src/account/qev_account.hpp"
#include "src/app/app_screens.hpp"
#include "src/campaign_run/campaign_race.hpp"
#include "src/campaign_run/qev_campaign_account.hpp"
#include "src/ui/components/premium_button.hpp"
#include "tests/src/app/app_shell_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;

engine::BaseButton* find_button(engine::Node* n, const std::string& name_or_label) {
  if (!n) return nullptr;
  if (auto* b = dynamic_cast<engine::BaseButton*>(n)) {
    if (n->name() == name_or_label) return b;
    if (auto* pb = dynamic_cast<PremiumButton*>(n); pb && pb->label_text == name_or_label) return b;
  }
  for (const auto& c : n->children())
    if (auto* b = find_button(c.get(), name_or_label)) return b;
  return nullptr;
}

struct Shell : AppShell {
  Shell() {
    for (int i = 0; i < 1200 && router().current_name() != "lobby"; ++i) run(1.0 / 60);
    settle();
  }
  void settle() {
    for (int i = 0; i < 600 && (router().busy() || router().has_queued()); ++i) run(1.0 / 60);
    run(1.0 / 60);
  }
};

TEST(CampaignEntry, LobbyAndModesOpenTheCampaignScreens) {
  struct Case {
    const char* from;
    const char* button;
    const char* to;
  };
  const Case cases[] = {{"lobby", "CampaignProgress", "campaign_map"},
                        {"lobby", "PlayButton", "campaign_race"},
                        {"modes", "Pilih Dunia", "campaign_map"}};
  for (const Case& c : cases) {
    Shell s;
    if (std::string(c.from) != "lobby") {
      s.router().go(c.from);
      s.settle();
    }
    ASSERT_EQ(s.router().current_name(), c.from);
    engine::BaseButton* b = find_button(s.router().current(), c.button);
    ASSERT_NE(b, nullptr) << c.button;
    b->pressed.emit();
    s.settle();
    s.settle();
    EXPECT_EQ(s.router().current_name(), c.to) << c.from << " " << c.button;
  }
}

// The bridge to the real account client: signed out it is never online, has no id, answers an
// empty run id and passes the client's verdicts on; the run screen picks it by itself.
TEST(CampaignEntry, AccountClientBridgeWhileSignedOut) {
  Shell s;
  QevAccount* q = QevAccount::get(s.tree);
  ASSERT_NE(q, nullptr);
  QevCampaignAccount bridge(*q);
  EXPECT_FALSE(bridge.wallet_server_available());
  EXPECT_EQ(bridge.public_uid(), "");
  std::string got = "unset";
  bridge.begin_campaign_replay("u-1", 5, [&got](const std::string& id) { got = id; });
  s.run(1.0 / 60);
  EXPECT_EQ(got, "");
  std::vector<std::string> seen;
  bridge.campaign_replay_finished.connect(
      [&seen](std::string id, std::string outcome) { seen.push_back(id + ":" + outcome); });
  q->campaign_replay_finished.emit("r1", "settled");
  EXPECT_EQ(seen, (std::vector<std::string>{"r1:settled"}));
  // A run opened without an injected account records no replay.
  s.router().go("campaign_race", Json{{"number", 1}});
  s.settle();
  auto* race = dynamic_cast<CampaignRace*>(s.router().current());
  ASSERT_NE(race, nullptr);
  ASSERT_NE(race->account, nullptr);
  EXPECT_FALSE(race->replay.valid());
}

}  // namespace
}  // namespace tumblo::test
