/*
 * Implements a bounded, stepped number and two controls that show it, a progress bar and a
 * horizontal slider. Changes to the number pass through _snap, so the stored value stays within
 * the bounds and the drawing code can rely on ratio() lying between 0 and 1. Slider input is
 * turned into a candidate value and handed to set_value, which decides whether anything changed,
 * asks for a redraw and emits. Drawing reads the state back through ratio(), and the slider's
 * pixel-to-value mapping is the inverse of the one it draws with.
 */
#include "engine/ui/range.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

// Steps are counted from _min, not from zero. The second clamp is needed because rounding can
// overshoot: with 0 to 10 and step 4, 10 is 2.5 steps, rounds to 3 and gives 12, which is cut back
// to 10.
double Range::_snap(double v) const {
  v = std::clamp(v, _min, std::max(_min, _max));
  if (_step > 0) v = _min + std::round((v - _min) / _step) * _step;
  return std::clamp(v, _min, std::max(_min, _max));
}

void Range::set_range(double min, double max) {
  _min = min;
  _max = std::max(min, max);
  // Brings the old value inside the new bounds, and emits value_changed if that moves it.
  set_value(_value);
  // Needed even when the value stays the same, since new bounds alter ratio().
  queue_redraw();
}

void Range::set_step(double s) {
  _step = std::max(0.0, s);
  set_value(_value);
}

void Range::set_value(double v) {
  v = _snap(v);
  // Compares after snapping, so a drag within one step emits nothing, and a handler that sets the
  // same value again ends here instead of recursing.
  if (v == _value) return;
  // Stored before the signal, so handlers that call value() read the new number.
  _value = v;
  queue_redraw();
  value_changed.emit(v);
}

void Range::set_value_no_signal(double v) {
  _value = _snap(v);
  queue_redraw();
}

// --- ProgressBar ---

Vec2 ProgressBar::get_minimum_size() const {
  Vec2 m;
  for (const char* n : {"background", "fill"})
    if (auto sb = get_theme_stylebox(n))
      m = Vec2(std::max(m.x, sb->minimum_size().x), std::max(m.y, sb->minimum_size().y));
  if (show_percentage) {
    if (auto f = get_theme_font("font"))
      m.y = std::max(m.y, f->height(get_theme_font_size("font_size")));
  }
  return m;
}

void ProgressBar::draw() {
  Rect2 r(Vec2(), size());
  if (auto bg = get_theme_stylebox("background")) draw_style_box(*bg, r);
  // With a ratio of 0.02 and a bar 200 wide, w is 4; a fill whose minimum width is 16 is then
  // drawn 16 wide, but never wider than the bar.
  double w = std::round(r.size.x * ratio());
  if (w > 0) {
    if (auto fill = get_theme_stylebox("fill")) {
      // A rounded fill narrower than its corners would turn inside out: keep it at least that wide.
      Vec2 fm = fill->minimum_size();
      draw_style_box(*fill, Rect2(0, 0, std::max(w, std::min(fm.x, r.size.x)), r.size.y));
    }
  }
  if (show_percentage) {
    auto f = get_theme_font("font");
    if (!f) return;
    char buf[16];
    // Rounds to the nearest whole percent, so 0.996 already reads "100%".
    std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::lround(ratio() * 100)));
    _para.set(f, get_theme_font_size("font_size"), buf);
    Vec2 ts = _para.size();
    TextStyle st;
    st.color = get_theme_color("font_color");
    draw_paragraph(_para,
                   Vec2(std::floor((r.size.x - ts.x) / 2), std::floor((r.size.y - ts.y) / 2)), st);
  }
}

// --- HSlider ---

HSlider::HSlider(std::string name) : Range(std::move(name)) {
  focus_mode = FocusMode::All;
  mouse_filter = MouseFilter::Stop;
}

// Without an icon the width is 0, and the value then maps onto the full width of the control.
double HSlider::_grabber_width() const {
  auto g = get_theme_icon("grabber");
  return g ? g->width() : 0;
}

Vec2 HSlider::get_minimum_size() const {
  Vec2 m;
  if (auto sb = get_theme_stylebox("slider")) m = sb->minimum_size();
  if (auto g = get_theme_icon("grabber"))
    m = Vec2(std::max(m.x, g->size().x), std::max(m.y, g->size().y));
  return m;
}

// The grabber's centre travels from gw / 2 to width - gw / 2. With width 200, grabber 20 and range
// 0 to 100, x = 55 gives (55 - 10) / 180 = 0.25, so 25. Positions past the ends give the bounds,
// and a control no wider than its grabber gives the minimum.
double HSlider::_value_at(double x) const {
  double gw = _grabber_width();
  double span = size().x - gw;
  double r = span > 0 ? (x - gw / 2) / span : 0;
  return min_value() + std::clamp(r, 0.0, 1.0) * (max_value() - min_value());
}

void HSlider::draw() {
  Rect2 r(Vec2(), size());
  double gw = _grabber_width();
  // Must stay the inverse of _value_at, or the grabber would not sit under the pointer: ratio 0.25
  // gives 10 + 180 * 0.25 = 55.
  double gx = gw / 2 + (r.size.x - gw) * ratio();
  auto track = get_theme_stylebox("slider");
  double th = track ? std::max(1.0, track->minimum_size().y) : 4.0;
  Rect2 tr(0, std::floor((r.size.y - th) / 2), r.size.x, th);
  if (track) draw_style_box(*track, tr);
  // Includes _dragging so the highlight stays when the pointer leaves the control in mid-drag.
  bool hot = (is_hovered() || _dragging) && editable;
  auto area = get_theme_stylebox(hot ? "grabber_area_highlight" : "grabber_area");
  if (area && gx > 0) draw_style_box(*area, Rect2(tr.position, Vec2(gx, tr.size.y)));
  std::shared_ptr<Texture> g = !editable ? get_theme_icon("grabber_disabled")
                                         : (hot ? get_theme_icon("grabber_highlight") : nullptr);
  // Themes may leave out the disabled and highlight icons; the plain one stands in.
  if (!g) g = get_theme_icon("grabber");
  if (g)
    draw_texture(g,
                 Vec2(std::round(gx - g->width() / 2.0), std::floor((r.size.y - g->height()) / 2)));
}

void HSlider::mouse_hover_changed(bool inside) {
  Control::mouse_hover_changed(inside);
  queue_redraw();
}

void HSlider::gui_input(const InputEvent& e) {
  if (!editable) return;
  // With scroll_step 5 and step 2 a notch moves the value by 10; with scroll_step 0 and a range of
  // 0 to 100 it moves by 1.
  double notch =
      scroll_step > 0 ? scroll_step * std::max(step(), 1e-9) : (max_value() - min_value()) / 100.0;
  if (const auto* mb = e.as<MouseButtonEvent>()) {
    if (mb->button == MouseButton::Left) {
      accept_event();
      if (mb->pressed) {
        _dragging = true;
        // Taken before the press moves the value, so a plain click that jumps the grabber is
        // reported as a change by drag_ended.
        _drag_start_value = value();
        drag_started.emit();
        set_value(_value_at(mb->position.x));
      } else if (_dragging) {
        // Cleared before the signal, so handlers see dragging() as false. The release position
        // itself does not move the value.
        _dragging = false;
        queue_redraw();
        // Compares only the two ends: dragging away and back to the start reports false.
        drag_ended.emit(value() != _drag_start_value);
      }
    } else if (mb->pressed && mb->button == MouseButton::WheelUp) {
      accept_event();
      set_value(value() + notch);
    } else if (mb->pressed && mb->button == MouseButton::WheelDown) {
      accept_event();
      set_value(value() - notch);
    }
  } else if (const auto* mm = e.as<MouseMotionEvent>()) {
    if (_dragging) {
      accept_event();
      set_value(_value_at(mm->position.x));
    }
  } else if (const auto* k = e.as<KeyEvent>()) {
    if (!k->pressed) return;
    if (k->keycode == Keycode::Left) {
      accept_event();
      set_value(value() - notch);
    } else if (k->keycode == Keycode::Right) {
      accept_event();
      set_value(value() + notch);
    }
  }
}

}  // namespace engine
