#pragma once

#include <vector>

#include "engine/ui/control.hpp"

namespace engine {

/// A control that places its children in sort_children(), on every resize or change of a child's
/// minimum size, honouring their size flags.
class Container : public Control {
 public:
  using Control::Control;
  /// Emitted after the children were placed.
  Signal<> sort_done;

 protected:
  bool is_container() const override { return true; }
  /// Visible, non-top-level child controls in order.
  std::vector<Control*> layout_children() const;
};

/// Alignment of a box's children when none expands.
enum class BoxAlignment { Begin, Center, End };

/// Children in a row (HBox) or column (VBox) with a separation (theme constant "separation",
/// negative allowed); EXPAND children share the free space by stretch ratio.
class BoxContainer : public Container {
 public:
  /// A box; `vertical` stacks children top to bottom.
  explicit BoxContainer(bool vertical, std::string name = "BoxContainer")
      : Container(std::move(name)), _vertical(vertical) {}
  /// Where children sit when none expands.
  BoxAlignment alignment = BoxAlignment::Begin;
  /// True for a column.
  bool vertical() const { return _vertical; }
  Vec2 get_minimum_size() const override;
  std::vector<std::string_view> theme_types() const override;

 protected:
  void sort_children() override;

 private:
  bool _vertical;
};

/// A row of children.
class HBoxContainer : public BoxContainer {
 public:
  /// An empty row.
  explicit HBoxContainer(std::string name = "HBoxContainer")
      : BoxContainer(false, std::move(name)) {}
};

/// A column of children.
class VBoxContainer : public BoxContainer {
 public:
  /// An empty column.
  explicit VBoxContainer(std::string name = "VBoxContainer")
      : BoxContainer(true, std::move(name)) {}
};

/// Children inset by the theme constants "margin_left", "margin_top", "margin_right",
/// "margin_bottom".
class MarginContainer : public Container {
 public:
  using Container::Container;
  /// Sets all four margins as overrides (px).
  void set_margins(int l, int t, int r, int b);
  Vec2 get_minimum_size() const override;
  std::vector<std::string_view> theme_types() const override { return {"MarginContainer"}; }

 protected:
  void sort_children() override;
};

/// Children at their minimum size, centred (or with their top-left at the centre).
class CenterContainer : public Container {
 public:
  using Container::Container;
  /// Put the children's top-left corner at the centre.
  bool use_top_left = false;
  Vec2 get_minimum_size() const override;
  std::vector<std::string_view> theme_types() const override { return {"CenterContainer"}; }

 protected:
  void sort_children() override;
};

/// Children inside the content rectangle of the style box "panel", which it draws.
class PanelContainer : public Container {
 public:
  using Container::Container;
  Vec2 get_minimum_size() const override;
  void draw() override;
  std::vector<std::string_view> theme_types() const override { return {"PanelContainer"}; }

 protected:
  void sort_children() override;
};

/// Children in a grid of `columns`; column widths and row heights are the largest minimums, and
/// columns or rows with an expanding child share the free space. Separations "h_separation",
/// "v_separation".
class GridContainer : public Container {
 public:
  using Container::Container;
  /// Number of columns (≥ 1).
  int columns = 1;
  Vec2 get_minimum_size() const override;
  std::vector<std::string_view> theme_types() const override { return {"GridContainer"}; }

 protected:
  void sort_children() override;
};

/// Children in rows that wrap at the container's width (separations "h_separation",
/// "v_separation").
class FlowContainer : public Container {
 public:
  using Container::Container;
  /// Alignment of each row.
  BoxAlignment alignment = BoxAlignment::Begin;
  Vec2 get_minimum_size() const override;
  std::vector<std::string_view> theme_types() const override { return {"FlowContainer"}; }

 protected:
  void sort_children() override;
  void size_changed() override { update_minimum_size(); }

 private:
  double _rows_height(double width) const;
};

/// A scrolling view of one child: the child gets at least the container's size and is moved by the
/// scroll offset; the mouse wheel and pointer drags scroll it. Clips its content.
class ScrollContainer : public Container {
 public:
  /// An empty scroll view.
  explicit ScrollContainer(std::string name = "ScrollContainer");
  /// Scroll horizontally.
  bool horizontal_enabled = false;
  /// Scroll vertically.
  bool vertical_enabled = true;
  /// Px per wheel notch.
  double wheel_step = 40;
  /// Scroll offset (px, clamped to the content).
  void set_scroll(Vec2 s);
  /// Scroll offset (px).
  Vec2 scroll() const { return _scroll; }
  /// Largest scroll offset (px).
  Vec2 max_scroll() const;
  Vec2 get_minimum_size() const override;
  void gui_input(const InputEvent& e) override;
  void draw() override;
  std::vector<std::string_view> theme_types() const override { return {"ScrollContainer"}; }

 protected:
  void sort_children() override;

 private:
  Vec2 _scroll;
  Vec2 _content;
  bool _dragging = false;
};

}  // namespace engine
