#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/popup.hpp"
#include "src/ui/account/hero_preview.hpp"
#include "src/ui/account/service_dialog.hpp"

namespace tumblo {

/// The server wallet dialog "OnlineEconomy": the account service's cosmetics catalogue, the
/// server wallet, inventory and equipment, journalled buy, equip and unequip, and the history.
class OnlineEconomyDialog : public ServiceDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "OnlineEconomy";
  /// Least content size where the screen allows it.
  static constexpr engine::Vec2 CONTENT_SIZE{850, 470};

  /// Opens the dialog under `parent`; null when one is open there.
  static OnlineEconomyDialog* open(engine::Node& parent, QevAccount& account);
  /// A dialog for `account`.
  explicit OnlineEconomyDialog(QevAccount& account);
  void enter_tree() override;

  /// Selects an item id and redraws the item panel.
  void select(const std::string& id);
  /// "Beli": the shortage text, or the purchase confirmation.
  void buy();
  /// "Pakai".
  void equip();
  /// "Lepas".
  void unequip();
  /// "Coba": the item's drawn preview, a cheer, and an emote's sound.
  void try_on();
  /// Resubmits the pending command ("Pulihkan Transaksi").
  void retry();
  /// Opens the history window.
  void open_history();
  /// Takes `snapshot` (and its catalogue) as the opening load's reply and rebuilds the list.
  void apply_snapshot(engine::Json snapshot);
  /// Rebuilds the list from the filters.
  void rebuild_list();
  /// The status line.
  std::string status() const { return _status ? _status->text() : std::string(); }
  /// The snapshot shown.
  const engine::Json& snapshot() const { return _snapshot; }
  /// The selected item id.
  const std::string& selected() const { return _selected; }
  /// The preview.
  HeroPreview* preview() const { return _preview; }

 private:
  void _build();
  void _load();
  void _redraw_panel();
  void _start(const std::string& action, const std::string& item);
  void busy_changed() override;

  bool _built = false;
  engine::Json _snapshot = engine::Json::object();
  engine::Json _catalog = engine::Json::object();
  std::string _selected;
  double _list_width = 380;
  std::vector<engine::Button*> _rows;  ///< one per catalogue item, in catalogue order
  engine::Label* _balance = nullptr;
  engine::Label* _status = nullptr;
  engine::OptionButton* _category = nullptr;
  engine::OptionButton* _rarity = nullptr;
  engine::CheckButton* _owned_only = nullptr;
  engine::VBoxContainer* _list = nullptr;
  HeroPreview* _preview = nullptr;
  engine::Label* _description = nullptr;
  engine::Button* _buy = nullptr;
  engine::Button* _equip = nullptr;
  engine::Button* _unequip = nullptr;
  engine::Button* _try = nullptr;
  engine::Button* _history = nullptr;
  engine::Button* _retry = nullptr;
};

/// The history window "EconomyHistory" of the server wallet dialog: the rows so far and the
/// button that loads the next older page.
class EconomyHistoryWindow : public AccountDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "EconomyHistory";
  /// A window for `owner` starting with the snapshot's first page.
  EconomyHistoryWindow(QevAccount& account, std::string owner, engine::Json catalog,
                       const engine::Json& first_page, engine::Json cursor);
  void enter_tree() override;
  /// Loads the next older page.
  void load_more();
  /// The text shown.
  std::string text() const;

 private:
  void _append(const engine::Json& rows);
  void _sync_button();
  engine::WeakRef<QevAccount> _account;
  std::string _owner;
  engine::Json _catalog;
  engine::Json _first;
  engine::Json _cursor;
  bool _built = false;
  engine::Label* _text = nullptr;
  engine::Button* _more = nullptr;
};

}  // namespace tumblo
