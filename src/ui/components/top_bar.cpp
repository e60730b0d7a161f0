/*
 * Builds the header once, when the bar first enters the tree, and adjusts it in place afterwards.
 * The setters store their value first and touch the labels only if they exist, so they work before
 * and after entry. The wallet flag and the currency list are read during that first entry, so they
 * must be set before it. From then on a size change of the viewport re-runs the fit of the pills.
 */
#include "src/ui/components/top_bar.hpp"

#include <algorithm>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "src/shell/router.hpp"
#include "src/ui/components/currency_display.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Side;
using engine::Vec2;

TopBar::TopBar() : engine::HBoxContainer("TopBar") {
  mouse_filter = engine::MouseFilter::Ignore;
  add_theme_constant_override("separation", 14);
}

void TopBar::set_title(std::string t) {
  title = std::move(t);
  if (_title) _title->set_text(title);
}

void TopBar::set_subtitle(std::string s) {
  subtitle = std::move(s);
  if (_subtitle) {
    _subtitle->set_text(subtitle);
    _subtitle->set_visible(!subtitle.empty());
  }
}

void TopBar::set_compact(bool on) {
  _compact = on;
  _apply_compact();
}

void TopBar::_apply_compact() {
  // Before the first entry there is nothing to adjust; enter_tree() calls this again after
  // building and so applies the stored flag.
  if (!_title_column) return;
  _title_column->size_flags_horizontal =
      _compact ? engine::SizeFlags::EXPAND_FILL : engine::SizeFlags::FILL;
  // The spacer would compete with the expanding title column for free width, so it is hidden while
  // compact.
  _spacer->set_visible(!_compact);
  _title->set_ellipsis(_compact);
  _subtitle->set_autowrap_mode(_compact ? engine::AutowrapMode::Word : engine::AutowrapMode::Off);
  _subtitle->set_max_lines_visible(_compact ? 2 : 0);
}

void TopBar::enter_tree() {
  engine::HBoxContainer::enter_tree();
  // The back button marks the bar as built; entering the tree again keeps the existing children
  // instead of adding a second set.
  if (_back) return;
  auto back = std::make_unique<engine::Button>(std::string(), "Back");
  back->set_theme_type_variation("IconButton");
  back->focus_mode = engine::FocusMode::None;
  back->set_custom_minimum_size(Vec2(84, 76));
  back->set_meta("tooltip", "Kembali");
  auto icon = UIKit::icon("back", engine::Color::hex("4a3426"), 0);
  icon->set_anchors_preset(engine::LayoutPreset::FullRect);
  icon->set_offset(Side::Left, 22);
  icon->set_offset(Side::Right, -22);
  icon->set_offset(Side::Top, 16);
  icon->set_offset(Side::Bottom, -20);
  back->add_child(std::move(icon));
  _back = add_child(std::move(back));
  UIKit::juice(_back);
  _back->pressed.connect(this, [this] {
    if (Router* r = tree() ? Router::get(*tree()) : nullptr) r->back();
  });

  auto* col = make_child<engine::VBoxContainer>("TitleColumn");
  col->add_theme_constant_override("separation", -4);
  col->mouse_filter = engine::MouseFilter::Ignore;
  col->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _title = col->add_child(UIKit::label(title, "TitleLabel", 38));
  _subtitle = col->add_child(UIKit::label(subtitle, "BadgeLabel", 17));
  _subtitle->set_visible(!subtitle.empty());
  _title_column = col;
  _spacer = add_child(UIKit::spacer(true));
  _apply_compact();
  // Leaving here also skips the size_changed connection, as a bar without pills has nothing to
  // fit.
  if (!show_wallet) return;
  for (const std::string& c : currencies) _pills.push_back(add_child(UIKit::currency_pill(c)));
  _fit_pills();
  // The view may change under the bar (a turn, a resize, the UI scale).
  if (engine::CanvasViewport* vp = viewport())
    vp->size_changed.connect(this, [this] { _fit_pills(); });
}

void TopBar::_fit_pills() {
  // On a narrow view (a phone held upright, a 4:3 window) the pills would push the bar past the
  // view's edge: then the bar shows none of them. What a screen added after them does not count.
  const engine::CanvasViewport* vp = viewport();
  if (!vp || _pills.empty()) return;
  const SafeInsets in = UIKit::safe_insets(vp);
  const double room = vp->visible_size().x - in.left - in.right - 2 * PAGE_MARGIN;
  double need = 0;
  int shown = 0;
  for (const auto& k : children()) {
    auto* c = engine::as_control(k.get());
    if (!c) continue;
    const bool pill = std::find(_pills.begin(), _pills.end(), c) != _pills.end();
    // Hidden pills still count. Otherwise hiding them would lower the need, and the next pass
    // would show them again on the same narrow view.
    if (!pill && !c->visible()) continue;
    need += c->combined_minimum_size().x;
    ++shown;
    if (c == _pills.back()) break;
  }
  // One gap fewer than the controls counted: back button, title column, spacer and three pills
  // make 6 controls, so 5 gaps of 14 add 70 units.
  need += static_cast<double>(std::max(0, shown - 1)) * get_theme_constant("separation");
  for (engine::Control* p : _pills) p->set_visible(need <= room);
}

}  // namespace tumblo
