/*
 * Builds the frame shared by account windows, keeps it fitted to the viewport and supplies the
 * scrolling column and banner for its inside. The constructor lays out title, body and close
 * button; account_dialog_content() fills the body, and popup_fitted() sizes and opens the result.
 * The wanted size is kept, so a later viewport change can run _refit() from it. Content goes in
 * before popup_fitted(), because the layout takes its minimum size from it.
 */
#include "src/ui/account/account_dialog.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/settings_screen.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

AccountDialog::AccountDialog(std::string name, std::string title) : engine::Popup(std::move(name)) {
  exclusive = true;
  add_theme_stylebox_override(
      "panel", SettingsScreen::settings_box(Color::hex("e1f1ff"), Color::hex("629bd8"), 22, 3));
  auto* outer = make_child<engine::VBoxContainer>("Frame");
  outer->add_theme_constant_override("separation", 10);
  outer->add_child(UIKit::label(title, "HeaderLabel", 26, Color::hex("244b85")))->set_name("Title");
  _body = outer->make_child<engine::VBoxContainer>("Body");
  _body->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  auto close_button = UIKit::button(CLOSE_TEXT, "PrimaryButton", [this] { close(); }, {},
                                    Vec2(160, 52));
  close_button->set_name("CloseButton");
  close_button->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  outer->add_child(std::move(close_button));
  // A hide that did not come from the button also ends in close(), so a dismissed dialog does not
  // linger hidden in the tree.
  popup_hide.connect(this, [this] { close(); });
}

Vec2 AccountDialog::_fitted(Vec2 want) const {
  constexpr double MARGIN = 8;
  // A want of 600 x 500 in a 360 x 640 view gives 344 x 500: only the width hits the margin.
  const Vec2 view = viewport() ? viewport()->visible_size() : want;
  return {std::min(want.x, view.x - 2 * MARGIN), std::min(want.y, view.y - 2 * MARGIN)};
}

void AccountDialog::popup_fitted(Vec2 want) {
  _want = want;
  const Vec2 fitted = _fitted(want);
  // One layout at the fitted size first, so that wrapping labels ask for their real height.
  set_size(Vec2(std::max(fitted.x, combined_minimum_size().x), fitted.y));
  flush_layout();
  popup_centered(fitted);
  // Subscribes once per dialog. The flag is set only when a viewport exists, so a call made
  // without one leaves the subscription to a later call.
  if (_watching) return;
  if (engine::CanvasViewport* vp = viewport()) {
    _watching = true;
    vp->size_changed.connect(this, [this] {
      // Several size changes before the deferred call runs fold into one refit.
      if (_refit_queued) return;
      _refit_queued = true;
      call_deferred([this] {
        _refit_queued = false;
        _refit();
      });
    });
  }
}

void AccountDialog::_refit() {
  if (!is_open() || !viewport()) return;
  const Vec2 fitted = _fitted(_want);
  set_size(Vec2(std::max(fitted.x, combined_minimum_size().x), fitted.y));
  flush_layout();
  // Measured again after the flush, since wrapped labels know their height only at the final
  // width. Content that needs more room makes the dialog larger than the fitted size.
  const Vec2 min = combined_minimum_size();
  const Vec2 s(std::max(fitted.x, min.x), std::max(fitted.y, min.y));
  const Vec2 view = viewport()->visible_size();
  set_rect(engine::Rect2(Vec2(std::floor((view.x - s.x) / 2), std::floor((view.y - s.y) / 2)), s));
  flush_layout();
}

void AccountDialog::close() {
  // Reached a second time, for example from popup_hide after the button, this does nothing.
  if (is_queued_for_deletion()) return;
  queue_free();
}

Vec2 account_scroll_minimum(Vec2 viewport) {
  // A 1280 x 720 view gives 500 x 382, a 360 x 640 view 295.2 x 382.
  return {std::min(500.0, 0.82 * viewport.x), std::min(382.0, 0.6 * viewport.y)};
}

engine::VBoxContainer* account_dialog_content(AccountDialog& dialog) {
  // The kinetic scroller: drags (also when they start on a button), flings and the wheel.
  auto* scroll = dialog.body()->make_child<SwipeScroll>("Scroll");
  scroll->axis = SwipeScroll::Axis::VERTICAL;
  scroll->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  const Vec2 view = dialog.viewport() ? dialog.viewport()->visible_size() : Vec2(1280, 720);
  scroll->set_custom_minimum_size(account_scroll_minimum(view));
  auto* column = scroll->make_child<engine::VBoxContainer>("Column");
  column->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  column->add_theme_constant_override("separation", AccountDialog::COLUMN_GAP);
  return column;
}

void add_account_banner(engine::VBoxContainer& column) {
  auto* banner = column.make_child<engine::TextureRect>(
      ThemeBuilder::load_texture(AccountDialog::KEY_ART), "Banner");
  banner->expand = true;
  banner->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  banner->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  // Height for the column's width (the scroll area's least width) with the picture's aspect.
  const Vec2 view = column.viewport() ? column.viewport()->visible_size() : Vec2(1280, 720);
  // Stays the height when no texture is loaded or its width is 0. At 500 px a 1000 x 300 picture
  // gives 150, while 1000 x 100 would give 50 and is raised to 90.
  double height = AccountDialog::BANNER_MIN_HEIGHT;
  if (const auto& tex = banner->texture(); tex && tex->width() > 0)
    height = std::max(height, account_scroll_minimum(view).x * tex->height() / tex->width());
  banner->set_custom_minimum_size(Vec2(0, height));
}

void reveal_in_scroll(engine::Control& control) {
  for (engine::Node* n = control.parent(); n; n = n->parent())
    if (auto* scroll = dynamic_cast<SwipeScroll*>(n)) {
      scroll->ensure_visible(&control, false);
      scroll->set_scroll(scroll->offset());
      return;
    }
}

}  // namespace tumblo
