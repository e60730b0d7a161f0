/*
 * Draws a bar of equal segments and turns pointer input over it into a focused index. Mouse, touch
 * and drag events all go through _pick, which maps x with index_at and emits jump only when the
 * index changes. set_focus writes the same state silently, so an owner can move the highlight
 * without setting off its own jump handler.
 */
#include "src/campaign_run/world_scrubber.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/input_event.hpp"
#include "engine/render/style_box.hpp"
#include "src/input/gesture_router.hpp"
#include "src/ui/design_tokens.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

constexpr double TOP_GAP = 6.0;
constexpr double SEGMENT_H = 18.0;
constexpr double GAP = 2.0;
constexpr double FOCUS_GROW = 5.0;
constexpr double PLATE_GROW = 3.0;

// A rounded bar.
void rounded(engine::Control& c, const Rect2& r, const Color& col) {
  const double rad = std::min(r.size.y / 2, r.size.x / 2);
  c.draw_style_box(*DS::panel(col, rad, {}, 0, 0), r);
}

}  // namespace

WorldScrubber::WorldScrubber() : Control("WorldScrubber") {
  add_to_group(GestureRouter::EXCLUDE_GROUP);
  set_custom_minimum_size(Vec2(0, HEIGHT));
  mouse_filter = engine::MouseFilter::Stop;
}

void WorldScrubber::set_focus(int index) {
  _focus = std::clamp(index, 0, COUNT - 1);
  queue_redraw();
}

// The width floor of 1 avoids dividing by zero before layout. At width 600, x 130 gives 6.5 and so
// index 6; x 600 gives 30, clamped to 29, as is a drag that runs past the end.
int WorldScrubber::index_at(double x) const {
  const double w = std::max(1.0, size().x);
  return std::clamp(static_cast<int>(std::floor(x / w * COUNT)), 0, COUNT - 1);
}

void WorldScrubber::_pick(double x) {
  const int i = index_at(x);
  if (i == _focus) return;
  set_focus(i);
  jump.emit(i);
}

void WorldScrubber::gui_input(const engine::InputEvent& e) {
  const unsigned left = engine::mouse_button_bit(engine::MouseButton::Left);
  if (const auto* b = e.as<engine::MouseButtonEvent>()) {
    if (b->button == engine::MouseButton::Left && b->pressed) _pick(b->position.x);
    accept_event();
  } else if (const auto* m = e.as<engine::MouseMotionEvent>()) {
    // Motion without the left button is still consumed but leaves the focus alone.
    if (m->button_mask & left) _pick(m->position.x);
    accept_event();
  } else if (const auto* t = e.as<engine::TouchEvent>()) {
    if (t->pressed) _pick(t->position.x);
    accept_event();
  } else if (const auto* d = e.as<engine::DragEvent>()) {
    _pick(d->position.x);
    accept_event();
  }
}

void WorldScrubber::draw() {
  const double w = size().x, h = size().y;
  if (w <= 0) return;
  rounded(*this, Rect2(Vec2(0, TOP_GAP), Vec2(w, h - TOP_GAP)), DS::c(DS::INK).with_alpha(0.55));
  const double seg = w / COUNT;
  // At height 58 this is 35, so segments span y 26 to 44 and the label's y is 19.
  const double mid = h / 2 + 6;
  for (int i = 0; i < COUNT; ++i) {
    const Color c = i < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(i)]
                                                        : Color(0.8, 0.78, 0.85, 0.45);
    Rect2 r(Vec2(i * seg + GAP, mid - SEGMENT_H / 2),
            Vec2(std::max(1.0, seg - 2 * GAP), SEGMENT_H));
    if (i == _focus) {
      const Rect2 grown = r.grow(FOCUS_GROW);
      rounded(*this, grown.grow(PLATE_GROW), Color(1, 1, 1, 1));
      r = grown;
    }
    rounded(*this, r, c);
  }
  if (auto font = DS::title_font()) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", _focus + 1);
    // The inner max keeps the upper bound at 4 or more on narrow bars; std::clamp is undefined
    // when its bounds cross.
    const double x = std::clamp(_focus * seg + seg / 2 - 12, 4.0, std::max(4.0, w - 30));
    draw_string(*font, Vec2(x, mid - SEGMENT_H / 2 - 7), text, 18, Color(1, 1, 1, 1));
  }
}

}  // namespace tumblo
