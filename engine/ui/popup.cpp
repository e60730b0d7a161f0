/*
 * Opens panels as modals and builds a drop-down list on top of them. Popup shows itself, grows to
 * its minimum size and registers with the GuiViewport, and hide_popup undoes this and emits
 * popup_hide. OptionButton holds the items and the selected index, and refills one reused Popup
 * with buttons on each opening.
 */
#include "engine/ui/popup.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/ui/gui_viewport.hpp"

namespace engine {

Popup::Popup(std::string name) : PanelContainer(std::move(name)) {
  top_level = true;
  z_index = 4096;
  z_as_relative = false;
  hide();
}

void Popup::popup(const Rect2& r) {
  show();
  _open = true;
  Vec2 min = combined_minimum_size();
  // The minimum wins on each axis: a request of 80 by 0 with a minimum of 120 by 60 opens at 120
  // by 60.
  set_rect(Rect2(r.position, Vec2(std::max(r.size.x, min.x), std::max(r.size.y, min.y))));
  if (GuiViewport* vp = gui_viewport()) vp->push_modal(this);
  flush_layout();
}

void Popup::popup_centered(Vec2 want) {
  Vec2 min = combined_minimum_size();
  Vec2 s(std::max(want.x, min.x), std::max(want.y, min.y));
  // Without a viewport the view equals the popup's own size, which puts it at the origin.
  Vec2 view = viewport() ? viewport()->visible_size() : s;
  popup(Rect2(Vec2(std::floor((view.x - s.x) / 2), std::floor((view.y - s.y) / 2)), s));
}

void Popup::hide_popup() {
  // Repeated calls emit popup_hide only once per opening.
  if (!_open) return;
  _open = false;
  hide();
  if (GuiViewport* vp = gui_viewport()) vp->pop_modal(this);
  popup_hide.emit();
}

void Popup::exit_tree() {
  // Takes the popup off the modal stack when it leaves the tree without being closed first.
  if (GuiViewport* vp = gui_viewport()) vp->pop_modal(this);
  PanelContainer::exit_tree();
}

void Popup::gui_input(const InputEvent& e) {
  if (const auto* mb = e.as<MouseButtonEvent>()) {
    if (mb->pressed && !has_point(mb->position)) {
      // An outside press is accepted even when exclusive keeps the popup open.
      accept_event();
      if (!exclusive) hide_popup();
    }
  }
}

OptionButton::OptionButton(std::string name) : Button({}, std::move(name)) {
  alignment = HAlign::Left;
  pressed.connect(this, [this] { show_popup(); });
}

void OptionButton::add_item(std::string text, int id) {
  _items.push_back(
      Item{std::move(text), id < 0 ? static_cast<int>(_items.size()) : id, Json(), false});
  // Selects the new item whenever nothing is selected, so the first one added becomes the choice.
  if (_selected < 0) select(0);
}

void OptionButton::set_item_metadata(int i, Json meta) {
  if (i >= 0 && i < item_count()) _items[i].meta = std::move(meta);
}

Json OptionButton::item_metadata(int i) const {
  return i >= 0 && i < item_count() ? _items[i].meta : Json();
}

void OptionButton::set_item_disabled(int i, bool d) {
  if (i >= 0 && i < item_count()) _items[i].disabled = d;
}

void OptionButton::clear() {
  _items.clear();
  select(-1);
}

void OptionButton::select(int i) {
  // Any index out of range becomes −1, which also blanks the button's text.
  _selected = i >= 0 && i < item_count() ? i : -1;
  set_text(_selected >= 0 ? _items[_selected].text : std::string());
}

Popup* OptionButton::popup_panel() {
  if (!_popup) _popup = make_child<Popup>("OptionPopup");
  return _popup;
}

void OptionButton::show_popup() {
  Popup* p = popup_panel();
  while (p->child_count() > 0) p->get_child(0)->free_now();
  auto* list = p->make_child<VBoxContainer>("Items");
  for (int i = 0; i < item_count(); ++i) {
    auto* b = list->make_child<Button>(_items[i].text, "Item" + std::to_string(i));
    b->alignment = HAlign::Left;
    b->toggle_mode = true;
    // Marks the current choice without emitting, so that building the list doesn't count as
    // choosing.
    b->set_pressed_no_signal(i == _selected);
    b->set_disabled(_items[i].disabled);
    b->pressed.connect(this, [this, i] {
      // Selection and closing come before the signal, so listeners find the new index set and the
      // list closed.
      select(i);
      _popup->hide_popup();
      item_selected.emit(i);
    });
  }
  Rect2 g = global_rect();
  // Height 0 lets popup grow the list to its minimum. A button at (10, 20) sized 100 by 30 opens
  // it at (10, 50), at least 100 wide.
  p->popup(Rect2(Vec2(g.position.x, g.end().y), Vec2(size().x, 0)));
}

}  // namespace engine
