#pragma once

#include <string>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"

namespace engine {

/// A modal panel drawn above everything: while open it takes all pointer input; a press outside
/// closes it unless it is exclusive. Style box "panel" of type "PopupPanel".
class Popup : public PanelContainer {
 public:
  /// A closed popup.
  explicit Popup(std::string name = "Popup");
  /// Presses outside do not close it.
  bool exclusive = false;
  /// Opens at `r` (viewport units; the size grows to the minimum).
  void popup(const Rect2& r);
  /// Opens centred in the viewport at its minimum size (or `size` when larger).
  void popup_centered(Vec2 size = {});
  /// Closes it (emits popup_hide).
  void hide_popup();
  /// True while open.
  bool is_open() const { return _open; }
  /// Emitted when it closes.
  Signal<> popup_hide;
  void gui_input(const InputEvent& e) override;
  std::vector<std::string_view> theme_types() const override {
    return {"PopupPanel", "PanelContainer"};
  }
  void exit_tree() override;

 private:
  bool _open = false;
};

/// A button that opens a list of items and shows the chosen one; every item carries a hidden key
/// (metadata) besides its text and id.
class OptionButton : public Button {
 public:
  /// An empty option button.
  explicit OptionButton(std::string name = "OptionButton");
  /// Appends an item (id −1 takes the index).
  void add_item(std::string text, int id = -1);
  /// Number of items.
  int item_count() const { return static_cast<int>(_items.size()); }
  /// Text of item `i`.
  const std::string& item_text(int i) const { return _items.at(i).text; }
  /// Id of item `i`.
  int item_id(int i) const { return _items.at(i).id; }
  /// Sets the hidden key of item `i`.
  void set_item_metadata(int i, Json meta);
  /// The hidden key of item `i` (null Json when unset or out of range).
  Json item_metadata(int i) const;
  /// Disables item `i` in the list.
  void set_item_disabled(int i, bool d);
  /// Removes every item.
  void clear();
  /// Selects item `i` without emitting (−1 selects none).
  void select(int i);
  /// The selected index (−1: none).
  int selected() const { return _selected; }
  /// Id of the selected item (−1: none).
  int selected_id() const { return _selected >= 0 ? _items[_selected].id : -1; }
  /// Opens the list.
  void show_popup();
  /// The list popup (made on first use).
  Popup* popup_panel();
  /// Emitted with the index the user chose.
  Signal<int> item_selected;
  std::vector<std::string_view> theme_types() const override { return {"OptionButton", "Button"}; }

 private:
  struct Item {
    std::string text;
    int id;
    Json meta;
    bool disabled = false;
  };
  std::vector<Item> _items;
  int _selected = -1;
  Popup* _popup = nullptr;
};

}  // namespace engine
