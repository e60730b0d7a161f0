/*
 * Measures and places the children of the layout containers: boxes, margins, centring, panels,
 * grids, wrapping rows and the scroll view. In each class get_minimum_size() folds the children's
 * combined minimums into one size, and sort_children() divides the current size into slots and
 * passes each to fit_child_in_rect(), which applies the child's size flags. Both work on the list
 * from layout_children(), so a hidden child takes no space and leaves no gap. Separations and
 * margins are read from the theme on every call, so a changed constant takes effect at the next
 * measure or sort.
 */
#include "engine/ui/containers.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// The pointers are borrowed from children() and are meant for immediate use within one measure or
// sort. Child nodes that are not controls are skipped, as are top_level controls, which place
// themselves against the viewport.
std::vector<Control*> Container::layout_children() const {
  std::vector<Control*> out;
  for (const auto& c : children()) {
    auto* cc = as_control(c.get());
    if (cc && cc->visible() && !cc->top_level) out.push_back(cc);
  }
  return out;
}

// --- BoxContainer ---

std::vector<std::string_view> BoxContainer::theme_types() const {
  // The specific name comes first because theme lookup tries the types in this order, so a row and
  // a column can be styled apart while sharing the "BoxContainer" entries.
  if (_vertical) return {"VBoxContainer", "BoxContainer"};
  return {"HBoxContainer", "BoxContainer"};
}

// Sums the minimums along the box's direction and takes the largest across it. Two children of
// 30x10 and 50x20 in a row with separation 4 give 84x20.
Vec2 BoxContainer::get_minimum_size() const {
  auto kids = layout_children();
  double sep = get_theme_constant("separation");
  double along = 0, across = 0;
  for (Control* c : kids) {
    Vec2 m = c->combined_minimum_size();
    along += _vertical ? m.y : m.x;
    across = std::max(across, _vertical ? m.x : m.y);
  }
  // The size is unsigned, so an empty list must not reach the subtraction.
  if (kids.size() > 1) along += sep * (kids.size() - 1);
  // A negative separation can pull the sum below zero.
  along = std::max(0.0, along);
  return _vertical ? Vec2(across, along) : Vec2(along, across);
}

// Works in three steps: collect each child's minimum and expand ratio, deal the spare length to
// the expanding children, then walk the slots from the start and place each child. Across the box
// every child is offered the full size.
void BoxContainer::sort_children() {
  auto kids = layout_children();
  // Past this point there is at least one child, so kids.size() - 1 cannot wrap around.
  if (kids.empty()) {
    sort_done.emit();
    return;
  }
  double sep = get_theme_constant("separation");
  double total = _vertical ? size().y : size().x;
  double across = _vertical ? size().x : size().y;
  struct Slot {
    double min, final;
    bool expand;
    double ratio;
  };
  std::vector<Slot> slots(kids.size());
  double min_sum = 0, ratio_sum = 0;
  int expanders = 0;
  for (size_t i = 0; i < kids.size(); ++i) {
    Vec2 m = kids[i]->combined_minimum_size();
    unsigned flags = _vertical ? kids[i]->size_flags_vertical : kids[i]->size_flags_horizontal;
    slots[i] = Slot{_vertical ? m.y : m.x, 0, (flags & SizeFlags::EXPAND) != 0,
                    kids[i]->size_flags_stretch_ratio};
    min_sum += slots[i].min;
    if (slots[i].expand) {
      expanders++;
      ratio_sum += slots[i].ratio;
    }
    // The minimum stands as the final length unless the sharing below replaces it.
    slots[i].final = slots[i].min;
  }
  // Negative when the box is shorter than its content; the children then keep their minimums and
  // run past the end.
  double free = total - min_sum - sep * (kids.size() - 1);
  if (expanders > 0 && free > 0) {
    // Share the space by ratio; a child whose share is below its minimum keeps the minimum and
    // leaves the sharing, and the rest is shared again.
    std::vector<bool> active(kids.size());
    for (size_t i = 0; i < kids.size(); ++i) active[i] = slots[i].expand;
    // Expanding children share the whole length left by gaps and fixed children, their own
    // minimums included, not just the spare part. Equal ratios therefore give equal lengths even
    // when the minimums differ.
    double stretch = total - sep * (kids.size() - 1);
    for (size_t i = 0; i < kids.size(); ++i)
      if (!slots[i].expand) stretch -= slots[i].min;
    // Each refit removes at least one child, and the sums are updated within the pass, so another
    // pass must recheck children accepted earlier. Example: stretch 250, ratios 1 and 1, minimums
    // 200 and 10. The first share of 125 is below 200, so that child keeps 200 and the other gets
    // the remaining 50.
    for (int guard = 0; guard < 64; ++guard) {
      bool refit = false;
      for (size_t i = 0; i < kids.size(); ++i) {
        if (!active[i]) continue;
        double share = ratio_sum > 0 ? stretch * slots[i].ratio / ratio_sum : 0;
        if (share < slots[i].min) {
          active[i] = false;
          stretch -= slots[i].min;
          ratio_sum -= slots[i].ratio;
          slots[i].final = slots[i].min;
          refit = true;
        }
      }
      if (!refit) break;
    }
    // Whole pixels; the rounding error goes to the last expanding child.
    double given = 0;
    int last = -1;
    for (size_t i = 0; i < kids.size(); ++i) {
      if (!active[i]) continue;
      slots[i].final = std::floor(ratio_sum > 0 ? stretch * slots[i].ratio / ratio_sum : 0);
      given += slots[i].final;
      last = static_cast<int>(i);
    }
    // With stretch 100 and three equal ratios each child gets 33, and the last one gets the
    // missing pixel for 34. Without this the row would end short of the container's edge.
    if (last >= 0) slots[last].final += std::max(0.0, stretch - given);
  }
  double pos = 0;
  // Alignment matters only when no child expands, since expanding children use up the free length.
  // With 41 px free, Center starts at 20 and End at 41.
  if (expanders == 0 && free > 0) {
    if (alignment == BoxAlignment::Center)
      pos = std::floor(free / 2);
    else if (alignment == BoxAlignment::End)
      pos = free;
  }
  for (size_t i = 0; i < kids.size(); ++i) {
    Rect2 r =
        _vertical ? Rect2(0, pos, across, slots[i].final) : Rect2(pos, 0, slots[i].final, across);
    fit_child_in_rect(kids[i], r);
    // A negative separation makes neighbours overlap by that amount.
    pos += slots[i].final + sep;
  }
  sort_done.emit();
}

// --- MarginContainer ---

void MarginContainer::set_margins(int l, int t, int r, int b) {
  // The margins live in the theme override table, so they take precedence over theme values, and
  // each call drops the cached minimum size and queues a sort.
  add_theme_constant_override("margin_left", l);
  add_theme_constant_override("margin_top", t);
  add_theme_constant_override("margin_right", r);
  add_theme_constant_override("margin_bottom", b);
}

// Children share the same inner area, so the largest minimum on each axis counts, not the sum.
Vec2 MarginContainer::get_minimum_size() const {
  Vec2 m;
  for (Control* c : layout_children()) {
    Vec2 cm = c->combined_minimum_size();
    m = Vec2(std::max(m.x, cm.x), std::max(m.y, cm.y));
  }
  return m + Vec2(get_theme_constant("margin_left") + get_theme_constant("margin_right"),
                  get_theme_constant("margin_top") + get_theme_constant("margin_bottom"));
}

void MarginContainer::sort_children() {
  double l = get_theme_constant("margin_left"), t = get_theme_constant("margin_top");
  double r = get_theme_constant("margin_right"), b = get_theme_constant("margin_bottom");
  // The clamp keeps the slot from turning negative when the margins exceed the size;
  // fit_child_in_rect() still gives a child its minimum, which then overhangs.
  Rect2 inner(l, t, std::max(0.0, size().x - l - r), std::max(0.0, size().y - t - b));
  for (Control* c : layout_children()) fit_child_in_rect(c, inner);
  sort_done.emit();
}

// --- CenterContainer ---

Vec2 CenterContainer::get_minimum_size() const {
  // With the corner at the centre the children are allowed to stick out, so they ask for no space.
  if (use_top_left) return Vec2();
  Vec2 m;
  for (Control* c : layout_children()) {
    Vec2 cm = c->combined_minimum_size();
    m = Vec2(std::max(m.x, cm.x), std::max(m.y, cm.y));
  }
  return m;
}

void CenterContainer::sort_children() {
  for (Control* c : layout_children()) {
    Vec2 m = c->combined_minimum_size();
    // Flooring keeps the child on whole pixels: a 33 px child in 100 px starts at 33, not 33.5. A
    // child larger than the container gets a negative position and overhangs on both sides.
    Vec2 p = use_top_left
                 ? size() * 0.5
                 : Vec2(std::floor((size().x - m.x) / 2), std::floor((size().y - m.y) / 2));
    // The slot is exactly the child's minimum, so its size flags have no visible effect here.
    fit_child_in_rect(c, Rect2(p, m));
  }
  sort_done.emit();
}

// --- PanelContainer ---

Vec2 PanelContainer::get_minimum_size() const {
  Vec2 m;
  for (Control* c : layout_children()) {
    Vec2 cm = c->combined_minimum_size();
    m = Vec2(std::max(m.x, cm.x), std::max(m.y, cm.y));
  }
  // The style box may be null, in which case the panel adds no padding; sort_children() and draw()
  // make the same test.
  if (auto sb = get_theme_stylebox("panel")) m += sb->minimum_size();
  return m;
}

void PanelContainer::sort_children() {
  Rect2 inner(Vec2(), size());
  // The children are placed inside the padding that get_minimum_size() added for the same style
  // box.
  if (auto sb = get_theme_stylebox("panel")) inner = sb->content_rect(inner);
  for (Control* c : layout_children()) fit_child_in_rect(c, inner);
  sort_done.emit();
}

void PanelContainer::draw() {
  if (auto sb = get_theme_stylebox("panel")) draw_style_box(*sb, Rect2(Vec2(), size()));
}

// --- GridContainer ---

namespace {
// Column widths and row heights of a grid, with a flag for each track that has at least one
// expanding child.
struct GridSizes {
  std::vector<double> col, row;
  std::vector<bool> col_expand, row_expand;
};

// Shared by measuring and sorting so that both see the same tracks. Children fill the grid row by
// row: with 3 columns, child 4 lands in column 1, row 1, counting from zero.
GridSizes grid_sizes(const std::vector<Control*>& kids, int columns) {
  GridSizes g;
  // A column count below 1 is treated as 1, which also keeps the divisions below valid.
  int cols = std::max(1, columns);
  // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
  int rows = static_cast<int>((kids.size() + cols - 1) / cols);
  // Columns that would hold no child are not created, so 2 children in a 5-column grid bring one
  // separation, not four.
  g.col.assign(std::min<size_t>(cols, kids.size()), 0);
  g.col_expand.assign(g.col.size(), false);
  g.row.assign(rows, 0);
  g.row_expand.assign(rows, false);
  for (size_t i = 0; i < kids.size(); ++i) {
    int c = static_cast<int>(i % cols), r = static_cast<int>(i / cols);
    Vec2 m = kids[i]->combined_minimum_size();
    g.col[c] = std::max(g.col[c], m.x);
    g.row[r] = std::max(g.row[r], m.y);
    if (kids[i]->size_flags_horizontal & SizeFlags::EXPAND) g.col_expand[c] = true;
    if (kids[i]->size_flags_vertical & SizeFlags::EXPAND) g.row_expand[r] = true;
  }
  return g;
}

// Gives the free space to the expanding tracks equally (a track keeps its minimum when larger).
void expand_tracks(std::vector<double>& sizes, const std::vector<bool>& expand, double total) {
  std::vector<bool> active = expand;
  // Tracks larger than the equal share become fixed and the rest is shared again. Sizes 10 and 60
  // with total 100 first give a share of 50; the 60 stays, and the other grows to 40.
  for (int guard = 0; guard < 64; ++guard) {
    double fixed = 0;
    int n = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (active[i])
        n++;
      else
        fixed += sizes[i];
    }
    // Either nothing expands or every expanding track already exceeds its share, so the minimums
    // stand.
    if (n == 0) return;
    // Rounded down to whole pixels; 100 px over three tracks gives 33 each, and the last pixel
    // stays unused.
    double share = std::floor((total - fixed) / n);
    bool refit = false;
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (active[i] && sizes[i] > share) {
        active[i] = false;
        refit = true;
      }
    }
    if (refit) continue;
    for (size_t i = 0; i < sizes.size(); ++i)
      if (active[i]) sizes[i] = share;
    return;
  }
}
}  // namespace

Vec2 GridContainer::get_minimum_size() const {
  auto kids = layout_children();
  if (kids.empty()) return Vec2();
  GridSizes g = grid_sizes(kids, columns);
  double w = 0, h = 0;
  for (double c : g.col) w += c;
  for (double r : g.row) h += r;
  w += get_theme_constant("h_separation") * std::max<int>(0, static_cast<int>(g.col.size()) - 1);
  h += get_theme_constant("v_separation") * std::max<int>(0, static_cast<int>(g.row.size()) - 1);
  return Vec2(w, h);
}

void GridContainer::sort_children() {
  auto kids = layout_children();
  if (kids.empty()) return;
  GridSizes g = grid_sizes(kids, columns);
  double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
  // The gaps come off first, so the tracks share only what is left for them. At least one child
  // means at least one track, so size() - 1 does not wrap.
  expand_tracks(g.col, g.col_expand, size().x - hs * (g.col.size() - 1));
  expand_tracks(g.row, g.row_expand, size().y - vs * (g.row.size() - 1));
  int cols = std::max(1, columns);
  std::vector<double> xs(g.col.size()), ys(g.row.size());
  // Each track starts where the previous one ends plus a gap; the first stays at 0.
  for (size_t i = 1; i < xs.size(); ++i) xs[i] = xs[i - 1] + g.col[i - 1] + hs;
  for (size_t i = 1; i < ys.size(); ++i) ys[i] = ys[i - 1] + g.row[i - 1] + vs;
  for (size_t i = 0; i < kids.size(); ++i) {
    int c = static_cast<int>(i % cols), r = static_cast<int>(i / cols);
    fit_child_in_rect(kids[i], Rect2(xs[c], ys[r], g.col[c], g.row[r]));
  }
  sort_done.emit();
}

// --- FlowContainer ---

double FlowContainer::_rows_height(double width) const {
  // Simulates the wrapping of sort_children() without moving anything. At width 100 with gaps of
  // 10 across and 5 down, three 40x20 children make rows of two and one, so the height is 20 + 5 +
  // 20 = 45.
  double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
  double x = 0, row_h = 0, total = 0;
  bool any = false;
  for (Control* c : layout_children()) {
    Vec2 m = c->combined_minimum_size();
    // x already includes the gap after the previous child. The small tolerance stops a rounding
    // error from wrapping a child that fits exactly.
    if (any && x + m.x > width + 1e-6 && x > 0) {
      total += row_h + vs;
      x = 0;
      row_h = 0;
    }
    x += m.x + hs;
    row_h = std::max(row_h, m.y);
    any = true;
  }
  return any ? total + row_h : 0;
}

// The narrowest usable width is that of the widest child, since everything else can wrap.
Vec2 FlowContainer::get_minimum_size() const {
  double w = 0;
  for (Control* c : layout_children()) w = std::max(w, c->combined_minimum_size().x);
  // The height depends on the current width, which is why size_changed() drops the cached minimum:
  // a narrower container may need more rows.
  return Vec2(w, _rows_height(std::max(size().x, w)));
}

void FlowContainer::sort_children() {
  double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
  auto kids = layout_children();
  double y = 0;
  size_t i = 0;
  while (i < kids.size()) {
    // Gather one row.
    size_t j = i;
    double w = 0, row_h = 0;
    while (j < kids.size()) {
      Vec2 m = kids[j]->combined_minimum_size();
      double add = (j > i ? hs : 0) + m.x;
      // The first child of a row is taken even if it is wider than the container; otherwise the
      // outer loop would never advance.
      if (j > i && w + add > size().x + 1e-6) break;
      w += add;
      row_h = std::max(row_h, m.y);
      ++j;
    }
    double x = 0;
    if (alignment == BoxAlignment::Center)
      x = std::floor((size().x - w) / 2);
    else if (alignment == BoxAlignment::End)
      x = size().x - w;
    for (size_t k = i; k < j; ++k) {
      Vec2 m = kids[k]->combined_minimum_size();
      // The slot is as tall as the row's tallest child, so the vertical size flags decide whether
      // a shorter child stretches or is aligned in it.
      fit_child_in_rect(kids[k], Rect2(x, y, m.x, row_h));
      x += m.x + hs;
    }
    y += row_h + vs;
    i = j;
  }
  sort_done.emit();
}

// --- ScrollContainer ---

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
  // Makes clip_rect() return the view's own rectangle, so content moved out by the scroll offset
  // is cut off.
  clip_contents = true;
  mouse_filter = MouseFilter::Pass;
}

Vec2 ScrollContainer::get_minimum_size() const {
  Vec2 m;
  for (Control* c : layout_children()) {
    Vec2 cm = c->combined_minimum_size();
    m = Vec2(std::max(m.x, cm.x), std::max(m.y, cm.y));
  }
  // A scrollable axis asks nothing for its content, so the view can be smaller than the child. The
  // other axis still needs the child's full minimum.
  if (horizontal_enabled) m.x = 0;
  if (vertical_enabled) m.y = 0;
  if (auto sb = get_theme_stylebox("panel")) m += sb->minimum_size();
  return m;
}

// Uses the content size stored by the last sort, so it is zero before the first one. Content 500
// px tall in a 200 px view scrolls by up to 300.
Vec2 ScrollContainer::max_scroll() const {
  return Vec2(std::max(0.0, _content.x - size().x), std::max(0.0, _content.y - size().y));
}

void ScrollContainer::set_scroll(Vec2 s) {
  Vec2 mx = max_scroll();
  s = Vec2(std::clamp(s.x, 0.0, mx.x), std::clamp(s.y, 0.0, mx.y));
  if (s == _scroll) return;
  _scroll = s;
  // The offset takes effect only through sort_children(), so the layout is flushed at once and the
  // child has moved when this returns.
  queue_sort();
  flush_layout();
}

void ScrollContainer::sort_children() {
  _content = Vec2();
  for (Control* c : layout_children()) {
    Vec2 m = c->combined_minimum_size();
    // On a scrolling axis the child gets its minimum or the view's size, whichever is larger; on a
    // fixed axis it gets the view's size.
    Vec2 sz(horizontal_enabled ? std::max(m.x, size().x) : size().x,
            vertical_enabled ? std::max(m.y, size().y) : size().y);
    _content = Vec2(std::max(_content.x, sz.x), std::max(_content.y, sz.y));
    Vec2 mx(std::max(0.0, _content.x - size().x), std::max(0.0, _content.y - size().y));
    // Shrinking content or a growing view can leave the old offset past the end. In a 200 px view,
    // an offset of 300 falls to 150 when the content shrinks to 350.
    _scroll = Vec2(std::clamp(_scroll.x, 0.0, mx.x), std::clamp(_scroll.y, 0.0, mx.y));
    // Scrolling moves the child the opposite way: an offset of 40 puts its top at -40.
    fit_child_in_rect(c, Rect2(-_scroll, sz));
  }
  sort_done.emit();
}

void ScrollContainer::gui_input(const InputEvent& e) {
  if (const auto* mb = e.as<MouseButtonEvent>()) {
    if (mb->pressed) {
      // The factor scales the notch: 0.5 with the default step of 40 scrolls 20 px.
      double d = wheel_step * mb->factor;
      if (mb->button == MouseButton::WheelDown)
        set_scroll(_scroll + Vec2(0, d));
      else if (mb->button == MouseButton::WheelUp)
        set_scroll(_scroll - Vec2(0, d));
      else if (mb->button == MouseButton::WheelRight)
        set_scroll(_scroll + Vec2(d, 0));
      else if (mb->button == MouseButton::WheelLeft)
        set_scroll(_scroll - Vec2(d, 0));
      else if (mb->button == MouseButton::Left)
        _dragging = true;
      // Wheel events are accepted even when the offset is already at its limit. The range test
      // relies on the order of the MouseButton values.
      if (mb->button >= MouseButton::WheelUp && mb->button <= MouseButton::WheelRight)
        accept_event();
    } else if (mb->button == MouseButton::Left) {
      _dragging = false;
    }
  } else if (const auto* mm = e.as<MouseMotionEvent>()) {
    // The button mask is tested as well, so motion after a release that did not arrive here does
    // not scroll.
    if (_dragging && (mm->button_mask & mouse_button_bit(MouseButton::Left))) {
      // Subtracting makes the content follow the pointer: dragging down by 10 lowers the vertical
      // offset by 10.
      set_scroll(_scroll - Vec2(horizontal_enabled ? mm->relative.x : 0,
                                vertical_enabled ? mm->relative.y : 0));
    }
  }
}

void ScrollContainer::draw() {
  if (auto sb = get_theme_stylebox("panel")) draw_style_box(*sb, Rect2(Vec2(), size()));
}

}  // namespace engine
