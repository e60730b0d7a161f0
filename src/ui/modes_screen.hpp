#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "src/shell/account_source.hpp"
#include "src/ui/screen_base.hpp"
#include "src/shell/campaign_link.hpp"

namespace tumblo {

class SwipeScroll;

/// How a login-gift tile shows.
enum class GiftTile { Claimed, Today, Later };

/// The modes and activities screen ("modes"): the play modes, the online activity cards, the
/// seven-day login gifts, the daily quests, the star chests and the campaign milestones.
class ModesScreen : public ScreenBase {
 public:
  /// The tabs: id and label.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> TABS = {
      {{"modes", "Mode Lain"}, {"activities", "Aktivitas"}, {"achievements", "Pencapaian"}}};
  /// The daily challenge's stage index.
  static constexpr int DAILY_LEVEL = 1005;

  /// A modes screen named "Modes".
  ModesScreen();
  /// The seed of the daily challenge of a local date ("YYYY-MM-DD").
  static int64_t daily_seed(std::string_view date);
  /// Tile i of the login gifts for the cycle step `idx` and whether today's gift is ready.
  static GiftTile gift_tile(int i, int idx, bool ready);
  /// Rebuilds the content of the tab.
  void build();
  /// Shows a tab.
  void set_tab(std::string_view tab);
  /// Starts the daily challenge.
  void start_daily();
  /// The tab on show.
  const std::string& tab() const { return _tab; }
  /// The list every build fills.
  engine::VBoxContainer* content() const { return _content; }

  void enter_tree() override;
  /// Narrow (1: the tabs share the width, no wallet) or wide (0).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Re-makes the page for the view, keeping the tab and the scroll position.
  void rearrange() override;

 private:
  void _build_view();
  void _card(std::string_view icon, std::string_view color, std::string_view title,
             const std::string& body, bool available, std::string_view button,
             std::function<void()> action);
  engine::VBoxContainer* _section(std::string_view title, const std::string& caption);
  void _modes();
  void _activities();
  void _gifts();
  void _quests();
  void _chests();
  void _achievements();
  void _online(std::string_view title, std::string_view body, std::string_view node);
  AccountSource& _account();
  CampaignLink& _campaign();

  OfflineAccount _offline_account;
  MemoryCampaign _offline_campaign;
  std::string _tab = "modes";
  std::vector<engine::Button*> _tab_buttons;
  engine::VBoxContainer* _content = nullptr;
  SwipeScroll* _scroll = nullptr;
  bool _built = false;
};

}  // namespace tumblo
