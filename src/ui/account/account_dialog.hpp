#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/popup.hpp"

namespace tumblo {

/// A modal account window: a title, the dialog's own content and one "Tutup" button. Closing it
/// (the button or a cancel) frees it with its children, so flows started on it end with it.
class AccountDialog : public engine::Popup {
 public:
  /// Caption of the close button.
  static constexpr std::string_view CLOSE_TEXT = "Tutup";
  /// Key art at the top of every account dialog.
  static constexpr std::string_view KEY_ART = "assets/branding/tumblo/key-art.png";
  /// Least height of the key-art banner (px).
  static constexpr double BANNER_MIN_HEIGHT = 90;
  /// Gap between the children of a dialog's column (px).
  static constexpr int COLUMN_GAP = 9;

  /// A closed dialog named `name` with the title `title`.
  AccountDialog(std::string name, std::string title);
  /// The column between the title and the close button.
  engine::VBoxContainer* body() const { return _body; }
  /// Pops up centred at `want`, shrunk to the viewport less a margin on small screens; fitted
  /// and centred again while open whenever the view changes (a turn, a resize, the UI scale).
  void popup_fitted(engine::Vec2 want);
  /// Frees the dialog at the end of the frame.
  void close();
  /// True while the dialog is in the tree and not being freed.
  bool alive() const { return inside_tree() && !is_queued_for_deletion(); }

  /// Adds `dialog` under `parent` unless a child of the same name is there; the added dialog or
  /// null when the request is ignored.
  template <class T>
  static T* open_once(engine::Node& parent, std::unique_ptr<T> dialog) {
    if (parent.get_node(dialog->name())) return nullptr;
    return parent.add_child(std::move(dialog));
  }

 private:
  engine::Vec2 _fitted(engine::Vec2 want) const;
  void _refit();

  engine::VBoxContainer* _body = nullptr;
  engine::Vec2 _want;
  bool _watching = false;
  bool _refit_queued = false;
};

/// The scroll area of an account dialog, at least min(500, 0.82 × viewport width) by
/// min(382, 0.6 × viewport height), without horizontal scrolling; returns its column (full
/// width, 9 px between children) for the dialog's controls.
engine::VBoxContainer* account_dialog_content(AccountDialog& dialog);

/// Least size of the scroll area for a viewport of `viewport` px.
engine::Vec2 account_scroll_minimum(engine::Vec2 viewport);

/// Puts the key-art banner (the column's width, aspect kept, centred, at least 90 high) as the
/// next child of `column`.
void add_account_banner(engine::VBoxContainer& column);

/// Scrolls the scroll area around `control` until it shows: a status line that changed while
/// the player was further down the column. Nothing when no scroll area holds it.
void reveal_in_scroll(engine::Control& control);

}  // namespace tumblo
