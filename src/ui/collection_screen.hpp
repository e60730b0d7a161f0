#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "src/ui/screen_base.hpp"
#include "src/data/data_db.hpp"

namespace tumblo {

class MenuStage;
class SwipeScroll;
class ItemCard;
class TopBar;
struct TxResult;

/// The wardrobe ("collection"): pick a hero (or the classic skins), browse its skins, outfit
/// items, emotes and effects as cards, try them on the stage and buy or equip them through
/// GameState's guarded transactions.
class CollectionScreen : public ScreenBase {
 public:
  /// The tabs: id and label.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> TABS = {
      {{"skin", "Skin"},
       {"costume", "Kostum"},
       {"accessory", "Aksesori"},
       {"emote", "Emote"},
       {"effect", "Efek"}}};
  /// Id of the classic skins' entry in the hero list.
  static constexpr std::string_view CLASSIC = "Klasik";

  /// A collection named "Collection".
  CollectionScreen();

  /// The hero list: the six heroes and the classic entry.
  static std::vector<HeroRecord> hero_list();
  /// The hero id `dir` steps from `id` in hero_list (wrapping).
  static std::string step_hero(std::string_view id, int dir);

  /// Shows a hero's skins.
  void select_hero(std::string_view id);
  /// Shows a tab.
  void set_tab(std::string_view tab);
  /// Rebuilds the grid of the current tab.
  void refresh_grid();

  /// The hero on show.
  const std::string& hero_id() const { return _hero_id; }
  /// The tab on show.
  const std::string& tab() const { return _tab; }
  /// The skin the stage shows.
  int64_t preview_skin() const { return _preview_skin; }
  /// The outfit the stage shows.
  const engine::Json& preview_outfit() const { return _preview_outfit; }
  /// The selection: {} or {"kind": "skin"|"item"|"emote", ...}.
  const engine::Json& selection() const { return _selection; }
  /// The card grid.
  engine::GridContainer* grid() const { return _grid; }
  /// The scroller around the grid.
  SwipeScroll* scroll() const { return _scroll; }
  /// The stage.
  MenuStage* stage() const { return _stage; }
  /// The name line.
  engine::Label* item_name() const { return _name; }
  /// The description.
  engine::Label* item_desc() const { return _desc; }
  /// The action buttons.
  engine::HBoxContainer* action_row() const { return _actions; }
  /// The header.
  TopBar* top_bar() const { return _bar; }
  /// The hero buttons.
  engine::Container* heroes() const { return _heroes; }

  void enter_tree() override;
  /// Portrait (2), narrow landscape (1) or wide landscape (0).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Re-makes the page for the view, keeping the hero, the tab, the preview and the selection.
  void rearrange() override;

 private:
  void _build_view();
  void _build_heroes();
  void _preview(int64_t skin, const engine::Json& outfit);
  void _describe_skin(int64_t id);
  void _describe_item(const std::string& slot, const std::string& item);
  void _describe_emote(const std::string& id);
  void _describe_selection();
  void _return_button();
  engine::Button* _action(std::string_view text, std::string_view variation, std::string_view icon,
                          std::function<void()> cb, bool disabled = false);
  void _apply(const TxResult& r, std::string_view ok_text);
  void _shop_preview();
  void _card_pressed(ItemCard* card, const engine::Json& data);
  engine::Json _outfit() const;

  std::string _hero_id;
  std::string _tab = "skin";
  int64_t _preview_skin = 24;
  engine::Json _preview_outfit = engine::Json::object();
  engine::Json _selection = engine::Json::object();
  bool _pick = false;
  bool _heroes_wide = false;
  bool _narrow = false;  // a landscape view under the width for the three columns
  std::vector<engine::Button*> _tab_buttons;
  engine::Container* _heroes = nullptr;
  MenuStage* _stage = nullptr;
  engine::Label* _name = nullptr;
  engine::Label* _desc = nullptr;
  engine::HBoxContainer* _actions = nullptr;
  engine::GridContainer* _grid = nullptr;
  SwipeScroll* _scroll = nullptr;
  TopBar* _bar = nullptr;
  bool _built = false;
};

}  // namespace tumblo
