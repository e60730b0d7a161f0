#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "src/shell/screen_contract.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

/// The base of the UI screens Router creates: a control filling the screen area that gets its
/// parameters before it enters the tree and answers the back press (false by default).
///
/// A screen whose build picks an arrangement from the view (portrait or landscape, narrow or
/// wide) answers that pick in arrangement_class(); when the view changes class while the screen
/// is shown (a turn, a window resize, a new UI scale) the base calls rearrange() once, in the
/// frame's deferred calls. A change within the same class re-lays anchors only.
class ScreenBase : public engine::Control, public ScreenContract {
 public:
  /// A screen named `name`, filling its parent.
  explicit ScreenBase(std::string name = "Screen");
  /// The safe-area insets of the screen's viewport (units; zeros on desktop).
  SafeInsets safe_margins() const;
  /// Sets the margins of `margin`: left and right base + inset, top and bottom the whole part of
  /// base × 0.66 + inset (insets cut to whole pixels).
  void apply_safe_area(engine::MarginContainer* margin, int base = 24) const;

  /// The size controls lay out in (units): the viewport's visible size, `fallback` outside one.
  engine::Vec2 view_size(engine::Vec2 fallback = {1600, 720}) const;
  /// The screen's arrangement class for a visible size (units). Screens with a single
  /// arrangement answer 0 (the default).
  virtual int arrangement_class(engine::Vec2 view) const {
    (void)view;
    return 0;
  }
  /// The class the screen's controls are arranged for now.
  int arranged_class() const { return _arranged_class; }
  /// Re-arrangements done since the screen entered the tree.
  int rearrangements() const { return _rearrangements; }

  void enter_tree() override;
  void exit_tree() override;

 protected:
  /// Re-makes the arrangement for the current view; the screen keeps its state. Nothing by
  /// default.
  virtual void rearrange() {}
  /// Runs `build` and takes the children it adds to the screen as the arranged content.
  void build_content(const std::function<void()>& build);
  /// Frees the arranged content and runs `build` (through build_content) in its place: what lay
  /// below it (backdrops) stays below, dialogs and popups opened over the screen stay above.
  void remake(const std::function<void()>& build);
  /// Takes the current view's class as the arranged one (a screen that builds late calls it).
  void mark_arranged();

 private:
  void _view_changed();

  std::vector<engine::WeakRef<engine::Node>> _arranged;
  engine::Connection _view_conn;
  int _arranged_class = 0;
  int _rearrangements = 0;
  bool _check_queued = false;
};

}  // namespace tumblo
