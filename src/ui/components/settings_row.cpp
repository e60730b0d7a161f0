/*
 * Lays out a settings card with its texts and a control either side by side or stacked. setup()
 * records the control's grids and button widths as built, and fit_width() starts from these
 * records each time before it stacks and narrows as the room requires. Both go through _arrange(),
 * which swaps the outer box and moves the same texts and control into the new one.
 */
#include "src/ui/components/settings_row.hpp"

#include <algorithm>

#include "engine/ui/button.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

namespace {

/// Space between the texts and the control beside them, and between them stacked.
constexpr double GAP_BESIDE = 18;
constexpr double GAP_STACKED = 10;
/// Least width of the description (units).
constexpr double DESC_MIN_WIDTH = 200;

}  // namespace

SettingsRow::SettingsRow() : engine::PanelContainer() {
  set_name("SettingsRow");
}

SettingsRow* SettingsRow::setup(std::string_view title, std::string_view desc,
                                std::unique_ptr<engine::Control> control, bool stacked) {
  set_theme_type_variation("CardPanel");
  // A row built stacked stays stacked: set_stacked() turns any request for side by side into
  // stacked.
  _built_stacked = stacked;
  auto col = std::make_unique<engine::VBoxContainer>("Texts");
  col->add_theme_constant_override("separation", 2);
  col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  col->add_child(UIKit::label(title, "HeaderLabel", 22));
  if (!desc.empty()) {
    auto d = UIKit::label(desc, "CaptionLabel", 16);
    d->set_autowrap_mode(engine::AutowrapMode::Word);
    d->set_custom_minimum_size(engine::Vec2(DESC_MIN_WIDTH, 0));
    col->add_child(std::move(d));
  }
  _texts = col.get();
  auto* outer = make_child<engine::HBoxContainer>("Outer");
  outer->add_child(std::move(col));
  if (control) {
    control->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    // Remembered because stacking overwrites the flag, and _arrange needs it to go back to side by
    // side.
    _control_flags = control->size_flags_horizontal;
    _buttons.clear();
    _grids.clear();
    // Must run before any narrowing, since the sizes found here count as the built arrangement.
    _collect(control.get());
    _control = outer->add_child(std::move(control));
  }
  _arrange(stacked);
  return this;
}

// With texts 200 wide, a control of 260 and panel margins of 32 in total, the result is 200 + 18 +
// 260 + 32 = 510.
double SettingsRow::side_by_side_width() const {
  double w = _texts ? _texts->combined_minimum_size().x : 0;
  if (_control) w += GAP_BESIDE + _control->combined_minimum_size().x;
  if (auto sb = get_theme_stylebox("panel")) w += sb->minimum_size().x;
  return w;
}

void SettingsRow::set_stacked(bool on) {
  if (_built_stacked) on = true;
  if (on != _stacked) _arrange(on);
}

double SettingsRow::_need() const {
  if (!_stacked) return side_by_side_width();
  // Stacked, only the wider part counts: texts of 200 and a control of 260 with margins of 32 need
  // 292.
  double w = std::max(_texts ? _texts->combined_minimum_size().x : 0,
                      _control ? _control->combined_minimum_size().x : 0);
  if (auto sb = get_theme_stylebox("panel")) w += sb->minimum_size().x;
  return w;
}

void SettingsRow::_collect(engine::Node* n) {
  if (auto* g = dynamic_cast<engine::GridContainer*>(n)) _grids.push_back({g, g->columns});
  // Buttons without a minimum width are left out, as they have none to give up.
  if (auto* b = dynamic_cast<engine::BaseButton*>(n); b && b->custom_minimum_size().x > 0)
    _buttons.push_back({b, b->custom_minimum_size()});
  for (const auto& k : n->children()) _collect(k.get());
}

// Returns true when a grid, a button width or the arrangement was touched. A grid reset from 2 to
// 3 columns and narrowed to 2 again also counts, so true does not prove that the final layout
// differs.
bool SettingsRow::fit_width(double room) {
  if (!_control) return false;
  const bool was_stacked = _stacked;
  bool narrowed = false;
  // Back to the built arrangement first, then as much narrowing as the room asks for.
  for (const Grid& g : _grids)
    if (g.grid->columns != g.columns) {
      g.grid->columns = g.columns;
      g.grid->update_minimum_size();
      g.grid->queue_sort();
      narrowed = true;
    }
  for (const Sized& b : _buttons)
    if (b.control->custom_minimum_size() != b.minimum) {
      b.control->set_custom_minimum_size(b.minimum);
      narrowed = true;
    }
  // The half unit absorbs rounding: a row needing 510 still counts as fitting into 509.6.
  set_stacked(side_by_side_width() > room + 0.5);
  if (_stacked) {
    for (const Grid& g : _grids)
      while (_need() > room + 0.5 && g.grid->columns > 1) {
        // Columns go one at a time, and the need is measured again after each, so a grid keeps as
        // many as fit and at least one.
        --g.grid->columns;
        g.grid->update_minimum_size();
        g.grid->queue_sort();
        narrowed = true;
      }
    if (_need() > room + 0.5)
      for (const Sized& b : _buttons) {
        // Last resort once the grids are narrowed: all recorded buttons lose their minimum width
        // together but keep their height.
        b.control->set_custom_minimum_size(engine::Vec2(0, b.minimum.y));
        narrowed = true;
      }
  }
  return narrowed || _stacked != was_stacked;
}

void SettingsRow::_arrange(bool stacked) {
  _stacked = stacked;
  engine::Node* old = get_node("Outer");
  std::unique_ptr<engine::BoxContainer> outer;
  if (stacked)
    outer = std::make_unique<engine::VBoxContainer>("Outer");
  else
    outer = std::make_unique<engine::HBoxContainer>("Outer");
  outer->add_theme_constant_override("separation", stacked ? GAP_STACKED : GAP_BESIDE);
  // Frees the name for the new box, which the next call must find as "Outer".
  if (old) old->set_name("OldOuter");
  engine::BoxContainer* box = add_child(std::move(outer));
  if (_texts) _texts->reparent(box);
  if (_control) {
    _control->reparent(box);
    // A row built stacked gives the control the full width; one stacked for want of room keeps
    // the control at its own width under the texts.
    _control->size_flags_horizontal = !stacked        ? _control_flags
                                      : _built_stacked ? engine::SizeFlags::EXPAND_FILL
                                                       : engine::SizeFlags::SHRINK_BEGIN;
  }
  // The old box goes last, after the texts and the control have moved out; destroying it earlier
  // would destroy them with it.
  if (old) remove_child(old).reset();
}

}  // namespace tumblo
