#pragma once

#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"

namespace tumblo {

/// The screen header: a back button that runs `back` of Router, the title, an optional subtitle
/// and the currency pills at the right end. Controls a screen adds line up after the pills.
class TopBar : public engine::HBoxContainer {
 public:
  /// A bar titled "Judul".
  TopBar();
  /// The title.
  std::string title = "Judul";
  /// A line under the title, shown only when not empty.
  std::string subtitle;
  /// Show the currency pills (only where the whole bar fits the view's width inside the page
  /// margins; otherwise they are hidden).
  bool show_wallet = true;
  /// Page margin (units) on each side of the bar that the fit of the pills allows for.
  static constexpr double PAGE_MARGIN = 24;
  /// The pills, in order.
  std::vector<std::string> currencies = {"coin", "diamond", "token"};
  /// Sets the title (also later).
  void set_title(std::string t);
  /// Sets the subtitle and its visibility (also later).
  void set_subtitle(std::string s);
  /// For a narrow view (also later): the title column takes the bar's free width, the title
  /// ends in an ellipsis where it is too long and the subtitle wraps onto a second line.
  void set_compact(bool on);
  /// Whether the bar is compact.
  bool compact() const { return _compact; }
  /// The back button (null before entering the tree).
  engine::Button* back_button() const { return _back; }
  /// The title label.
  engine::Label* title_label() const { return _title; }
  /// The subtitle label.
  engine::Label* subtitle_label() const { return _subtitle; }

  void enter_tree() override;

 private:
  void _fit_pills();
  void _apply_compact();

  std::vector<engine::Control*> _pills;
  engine::Button* _back = nullptr;
  engine::Label* _title = nullptr;
  engine::Label* _subtitle = nullptr;
  engine::Control* _title_column = nullptr;
  engine::Control* _spacer = nullptr;
  bool _compact = false;
};

}  // namespace tumblo
