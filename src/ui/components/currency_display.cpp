/*
 * Shows one currency's GameState balance as a picture beside a number. The first entry to the tree
 * builds the row and subscribes to wallet changes. Entering the tree and every later signal go
 * through refresh(), which compares the balance with the last one shown and touches the label only
 * when they differ.
 */
#include "src/ui/components/currency_display.hpp"

#include <algorithm>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Vec2;

CurrencyDisplay::CurrencyDisplay() : engine::PanelContainer() {
  set_name("CurrencyDisplay");
  set_theme_type_variation("PillPanel");
  mouse_filter = engine::MouseFilter::Ignore;
  size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
}

void CurrencyDisplay::enter_tree() {
  engine::PanelContainer::enter_tree();
  // _value doubles as the built flag, so a re-entry adds no second row or connection. The picture
  // is chosen from currency here, so currency has to be set before the first entry.
  if (!_value) {
    auto* row = make_child<engine::HBoxContainer>("Row");
    row->add_theme_constant_override("separation", 6);
    row->mouse_filter = engine::MouseFilter::Ignore;
    auto pic = std::make_unique<engine::TextureRect>(UIKit::currency_texture(currency), "Picture");
    pic->expand = true;
    pic->update_minimum_size();
    pic->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
    pic->set_custom_minimum_size(Vec2(34, 34));
    pic->mouse_filter = engine::MouseFilter::Ignore;
    row->add_child(std::move(pic));
    auto l = UIKit::label("", "ValueLabel");
    l->set_horizontal_alignment(engine::HAlign::Right);
    l->set_vertical_alignment(engine::VAlign::Center);
    l->set_custom_minimum_size(Vec2(70, 0));
    l->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    _value = row->add_child(std::move(l));
    if (GameState* gs = GameState::get(*tree()))
      gs->wallet_changed.connect(this, [this] { refresh(); });
  }
  refresh();
}

void CurrencyDisplay::refresh() {
  if (!_value || !tree()) return;
  GameState* gs = GameState::get(*tree());
  const int64_t bal = gs ? gs->balance(currency) : 0;
  if (_shown && *_shown == bal) return;
  const bool first = !_shown.has_value();
  _shown = bal;
  _value->set_text(UIKit::fmt(bal));
  // Drops the old width floor before measuring, then sets a new one: a number 52 wide still gets
  // 70, one 96 wide gets 96.
  _value->set_custom_minimum_size(Vec2(0, 0));
  const double w = std::max(70.0, _value->get_minimum_size().x);
  _value->set_custom_minimum_size(Vec2(w, 0));
  // The first balance appears without a pop, since nothing has changed yet.
  if (first || UIKit::reduced_motion(this)) return;
  _value->pivot_offset = _value->size() * 0.5;
  engine::Tween& tw = UIKit::_retween(_value);
  tw.tween_property(&_value->scale, Vec2(1.18, 1.18), 0.08)
      .set_trans(engine::Trans::Quad)
      .set_ease(engine::Ease::Out);
  tw.tween_property(&_value->scale, Vec2(1, 1), 0.16).set_trans(engine::Trans::Sine);
}

}  // namespace tumblo
