#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "src/shell/account_source.hpp"
#include "src/ui/screen_base.hpp"

namespace engine {
class OptionButton;
}

namespace tumblo {

class SwipeScroll;
class ItemCard;

/// One category of the shop.
struct ShopCat {
  std::string_view id;     ///< The "cat" parameter.
  std::string_view label;  ///< Button text.
  std::string_view icon;   ///< UiIcon kind.
};

/// The shop ("shop"): everything the device wallet buys as cards by category. Emotes and clips
/// are bought here after a confirmation; skin and outfit cards open the collection's preview. A
/// banner leads to the free spin and the server-wallet shop and holds the rarity filter.
class ShopScreen : public ScreenBase {
 public:
  /// The categories, in order.
  static constexpr std::array<ShopCat, 5> CATS = {{{"skin", "Skin Jagoan", "cat"},
                                                   {"costume", "Kostum", "shirt"},
                                                   {"accessory", "Aksesori", "crown"},
                                                   {"emote", "Emote", "smile"},
                                                   {"effect", "Efek", "star"}}};
  /// Node name of the server-wallet dialog.
  static constexpr std::string_view ONLINE_ECONOMY = "OnlineEconomy";

  /// A shop named "Shop".
  ShopScreen();
  /// Sets the category, recolours, refreshes and scrolls to the top.
  void set_cat(std::string_view cat);
  /// Sets the rarity filter ("" for all) and refreshes.
  void set_filter(std::string_view rarity);
  /// Rebuilds the grid.
  void refresh_grid();
  /// The server-wallet button's action.
  void open_online_economy();
  /// The purchase of an emote or clip with its confirmation.
  void purchase_emote(const std::string& id, const std::string& title);

  /// The category on show.
  const std::string& cat() const { return _cat; }
  /// The rarity filter.
  const std::string& filter() const { return _filter; }
  /// The card grid.
  engine::GridContainer* grid() const { return _grid; }
  /// The filter list.
  engine::OptionButton* filter_list() const { return _filter_list; }

  void enter_tree() override;
  /// Portrait (1) or landscape (0).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Re-makes the page for the view, keeping the category and the filter.
  void rearrange() override;

 private:
  void _build_view();
  void _color_cats();
  AccountSource& _account();

  OfflineAccount _offline_account;
  std::string _cat = "skin";
  std::string _filter;
  std::vector<engine::Button*> _cat_buttons;
  engine::GridContainer* _grid = nullptr;
  SwipeScroll* _scroll = nullptr;
  engine::OptionButton* _filter_list = nullptr;
  bool _built = false;
};

}  // namespace tumblo
