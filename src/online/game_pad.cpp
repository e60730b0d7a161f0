/*
 * Runs a round on-screen button from input to drawing. Touch and mouse events, as well as an
 * outside release_touch call, end in _set_held, which emits down and up when the state really
 * changes. The owner supplies the remaining cooldown through set_cooldown; the pad does not count
 * it down itself. process moves the press, ripple and pulse values each frame and asks for a
 * redraw, and draw derives the whole picture from those values.
 */
#include "src/online/game_pad.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/math_util.hpp"
#include "src/services/settings.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

struct KindStyle {
  std::string_view kind;
  const char* top;
  const char* bottom;
};

// Also serves as the list of kinds that have an icon, so a new row needs a matching branch in
// _draw_icon.
constexpr std::array<KindStyle, 7> STYLE = {{{"left", "3f8fe0", "1d4f9a"},
                                             {"right", "3f8fe0", "1d4f9a"},
                                             {"jump", "ffc23d", "d9771a"},
                                             {"kick", "ff6a5a", "b8322b"},
                                             {"dash", "3fd0e8", "1a7fb0"},
                                             {"shield", "a77bff", "5b36c2"},
                                             {"banana", "ffe15a", "c9a316"}}};

const Color COOL_TOP(0.45, 0.45, 0.5);
const Color COOL_BOTTOM(0.25, 0.25, 0.3);
const Color RIM(0.08, 0.06, 0.16, 0.9);
const Color SWEEP(0.05, 0.03, 0.12, 0.55);
const Color CAPTION_OUTLINE(0.08, 0.06, 0.16, 1.0);
constexpr int DOME_RINGS = 12;
constexpr int SWEEP_SEGMENTS = 36;
constexpr double TOP_ANGLE = -engine::PI / 2;

// Returns n points around the centre without repeating the first one at the end.
std::vector<Vec2> ellipse(Vec2 c, double rx, double ry, int n = 24) {
  std::vector<Vec2> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = i * engine::TAU / n;
    pts[static_cast<size_t>(i)] = c + Vec2(std::cos(a) * rx, std::sin(a) * ry);
  }
  return pts;
}

}  // namespace

GamePad::Style GamePad::style_of(std::string_view kind) {
  for (const KindStyle& s : STYLE)
    if (s.kind == kind) return {Color::hex(s.top), Color::hex(s.bottom)};
  // This second call ends the search only because "jump" is in the table; without that row the
  // function would call itself forever.
  return style_of("jump");
}

bool GamePad::has_icon(std::string_view kind) {
  return std::any_of(STYLE.begin(), STYLE.end(),
                     [&](const KindStyle& s) { return s.kind == kind; });
}

int GamePad::caption_size(double r) {
  // The fraction is cut off before clamping: a radius of 50 gives 14, while 40 gives 11 and is
  // raised to 12.
  return std::clamp(static_cast<int>(0.28 * r), 12, 18);
}

int GamePad::seconds_shown(double left) {
  // Rounding up keeps the number at 1 until the cooldown is over: 2.1 shows 3 and 0.2 shows 1.
  return static_cast<int>(std::ceil(left));
}

GamePad::GamePad(std::string name) : engine::Control(std::move(name)) {
  mouse_filter = engine::MouseFilter::Stop;
}

GamePad* GamePad::setup(std::string k, std::string c, double total) {
  kind = std::move(k);
  caption = std::move(c);
  cooldown_total = total;
  queue_redraw();
  return this;
}

void GamePad::set_cooldown(double left) {
  // Compares with the previous value, so it must run before the assignment below. Sending 0
  // repeatedly starts the pulse once, and a drop from 0.04 to 0 starts none.
  if (_cooldown_left > PULSE_FROM && left <= 0) _pulse = 1.0;
  _cooldown_left = left;
}

bool GamePad::hits(Vec2 p) const {
  const Vec2 c = size() * 0.5;
  // The radius comes from the width alone and reaches past the half width: a pad 100 px wide
  // accepts points up to 62 px from its centre.
  return (p - c).length() <= HIT_SHARE * size().x;
}

void GamePad::release_touch(int index) {
  // The first test matters while the mouse holds the pad: _touch is then -1, and an index of -1
  // must not count as a match.
  if (_touch < 0 || index != _touch) return;
  _touch = -1;
  _set_held(false);
}

void GamePad::gui_input(const engine::InputEvent& e) {
  if (const auto* t = e.as<engine::TouchEvent>()) {
    if (t->pressed) {
      // A second finger on a held pad changes nothing.
      if (_touch < 0 && hits(t->position)) {
        _touch = t->index;
        _set_held(true);
      }
    } else if (t->index == _touch) {
      // The lift is matched by finger index and not by position, so a finger that slid off the pad
      // still releases it.
      _touch = -1;
      _set_held(false);
    }
    accept_event();
    return;
  }
  // Drags are consumed without changing the state, so sliding off the disc does not let go.
  if (e.as<engine::DragEvent>()) {
    accept_event();
    return;
  }
  if (const auto* mb = e.as<engine::MouseButtonEvent>()) {
    if (mb->button != engine::MouseButton::Left) return;
    if (mb->pressed) {
      if (hits(mb->position)) _set_held(true);
    } else {
      // The mouse has no finger index and leaves _touch at -1. Its release needs no hit test, so
      // letting go outside the disc also ends the press.
      _set_held(false);
    }
    accept_event();
  }
}

void GamePad::_set_held(bool on) {
  // Dropping repeated states makes down and up alternate. _held is set before either signal goes
  // out, so a handler that asks held() gets the new state.
  if (on == _held) return;
  _held = on;
  if (on) {
    _ripple = 0.0;
    if (tree())
      if (Settings* st = Settings::get(*tree())) st->vibrate(PRESS_VIBRATION_MS);
    down.emit();
  } else {
    up.emit();
  }
}

void GamePad::process(double delta) {
  const double goal = _held ? 1.0 : 0.0;
  const double step = PRESS_RATE * delta;
  // Steps towards the goal and lands on it once the gap is no bigger than one step, which prevents
  // overshoot. At 60 frames a second a step is about 0.23, so a full press takes five frames.
  _press = std::abs(goal - _press) <= step ? goal : _press + (goal > _press ? step : -step);
  _ripple = std::min(1.0, _ripple + RIPPLE_RATE * delta);
  _pulse = std::max(0.0, _pulse - PULSE_RATE * delta);
  queue_redraw();
}

void GamePad::draw() {
  Style st = style_of(kind);
  const Vec2 c = size() * 0.5;
  // A full press shrinks the disc by 7 percent.
  const double r = std::min(size().x, size().y) * 0.5 * (1 - 0.07 * _press);
  const bool cooling = _cooldown_left > 0;
  if (cooling) {
    st.top = st.top.lerp(COOL_TOP, 0.55);
    st.bottom = st.bottom.lerp(COOL_BOTTOM, 0.55);
  }
  st.top = st.top.darkened(0.12 * _press);
  st.bottom = st.bottom.darkened(0.12 * _press);
  // At rest the face sits 2 px above the centre and the side disc 3 px below it. Both offsets
  // reach 0 at full press, so the button looks pushed flat.
  const double lift = 5 * (1 - _press);
  const Vec2 f = c - Vec2(0, 0.4 * lift);

  // As the pulse falls from 1 to 0 the halo grows from r to 1.35 r and fades out.
  if (_pulse > 0) draw_circle(c, r * (1 + 0.35 * (1 - _pulse)), st.top.with_alpha(0.45 * _pulse));
  draw_circle(c + Vec2(0, 7), r, Color(0, 0, 0, 0.28));
  draw_circle(c + Vec2(0, 0.6 * lift), r, st.bottom.darkened(0.35));
  draw_circle(f, r, RIM);
  // Stacks discs from the largest to the smallest, each one higher and closer to the top colour.
  // The last is 72 percent of the first, which gives the domed shading.
  for (int i = 0; i < DOME_RINGS; ++i) {
    const double k = static_cast<double>(i) / (DOME_RINGS - 1);
    draw_circle(f - Vec2(0, k * 0.18 * r), (r - 4) * (1 - 0.28 * k), st.bottom.lerp(st.top, k));
  }
  draw_colored_polygon(ellipse(f - Vec2(0, 0.42 * r), 0.62 * r, 0.3 * r), Color(1, 1, 1, 0.26));
  draw_arc(f, r - 4, 1.08 * engine::PI, 1.92 * engine::PI, 24, Color(1, 1, 1, 0.55), 2.5, true);
  draw_arc(f, r - 2, 0, engine::TAU, 48, Color(1, 1, 1, 0.22), 2.0, true);
  if (_ripple < 1)
    draw_arc(c, r * (0.6 + 0.6 * _ripple), 0, engine::TAU, 48, Color(1, 1, 1, 0.5 * (1 - _ripple)),
             4.0, true);
  if (has_icon(kind)) _draw_icon(f, 0.5 * r, cooling ? 0.55 : 1.0, st);

  // A total of 0 skips this block and so avoids a division by zero; the colours are still dulled.
  if (cooling && cooldown_total > 0) {
    // With 2 s left of 8 the share is 0.25, so the dark wedge covers a quarter turn clockwise from
    // the top and the white ring three quarters. Clamping keeps the wedge to one turn when more
    // time is left than the total.
    const double frac = std::clamp(_cooldown_left / cooldown_total, 0.0, 1.0);
    std::vector<Vec2> pie{f};
    for (int i = 0; i <= SWEEP_SEGMENTS; ++i)
      pie.push_back(f + Vec2(std::cos(TOP_ANGLE + engine::TAU * frac * i / SWEEP_SEGMENTS),
                             std::sin(TOP_ANGLE + engine::TAU * frac * i / SWEEP_SEGMENTS)) *
                            (r - 4));
    if (frac > 0) draw_colored_polygon(pie, SWEEP);
    if (frac < 1)
      draw_arc(c, r + 3, TOP_ANGLE, TOP_ANGLE + engine::TAU * (1 - frac), 48, Color(1, 1, 1, 0.9),
               4.0, true);
    if (const auto font = ThemeBuilder::display_font()) {
      const std::string text = std::to_string(seconds_shown(_cooldown_left));
      const int fs = static_cast<int>(0.7 * r);
      const Vec2 ts = font->string_size(text, fs);
      draw_string(*font, f + Vec2(-ts.x / 2, fs * 0.36), text, fs, Color(1, 1, 1, 1), 6,
                  Color(0, 0, 0, 0.7));
    }
  }
  if (!caption.empty())
    if (const auto font = ThemeBuilder::display_font()) {
      const int fs = caption_size(r);
      const double w = font->string_size(caption, fs).x;
      draw_string(*font, c + Vec2(-w / 2, r + fs + 4), caption, fs, Color(1, 1, 1, 1), 5,
                  CAPTION_OUTLINE);
    }
}

// The shapes are laid out in units of s around f, with y pointing down, so an icon scales with the
// disc.
void GamePad::_draw_icon(Vec2 f, double s, double alpha, const Style& st) {
  const Color white(1, 1, 1, alpha);
  const Color shadow(0, 0, 0, 0.25 * alpha);
  // Every shape gets a shadow copy 0.08 × s lower.
  auto shape = [&](std::vector<Vec2> pts, const Color& col) {
    std::vector<Vec2> low = pts;
    for (Vec2& p : low) p = p + Vec2(0, 0.08 * s);
    draw_colored_polygon(low, shadow);
    draw_colored_polygon(pts, col);
  };
  auto at = [&](double x, double y) { return f + Vec2(x * s, y * s); };
  if (kind == "left" || kind == "right") {
    // The sign mirrors one set of arrow points for both directions.
    const double d = kind == "left" ? -1 : 1;
    shape({at(0.75 * d, 0), at(-0.5 * d, -0.7), at(-0.5 * d, 0.7)}, white);
  } else if (kind == "jump") {
    for (double y : {-0.45, 0.25})
      shape({at(0, y - 0.4), at(0.7, y + 0.25), at(0.45, y + 0.45), at(0, y + 0.05),
             at(-0.45, y + 0.45), at(-0.7, y + 0.25)},
            white);
  } else if (kind == "kick") {
    shape({at(-0.15, -0.75), at(0.2, -0.75), at(0.25, 0.05), at(0.8, 0.2), at(0.85, 0.55),
           at(-0.15, 0.55)},
          white);
    for (int i = 0; i < 3; ++i) {
      const double y = -0.35 + 0.35 * i;
      shape({at(-0.85, y - 0.07), at(-0.35, y - 0.07), at(-0.35, y + 0.07), at(-0.85, y + 0.07)},
            white);
    }
  } else if (kind == "dash") {
    shape({at(0.15, -0.9), at(0.55, -0.9), at(0.15, -0.15), at(0.5, -0.15), at(-0.3, 0.9),
           at(-0.05, 0.1), at(-0.4, 0.1)},
          white);
  } else if (kind == "shield") {
    shape({at(-0.65, -0.7), at(0.65, -0.7), at(0.65, 0.05), at(0, 0.85), at(-0.65, 0.05)}, white);
    // Tints the right half of the shield with the pad's bottom colour to shade it.
    draw_colored_polygon(
        std::vector<Vec2>{at(0, -0.55), at(0.5, -0.55), at(0.5, 0.02), at(0, 0.65)},
        st.bottom.with_alpha(0.55 * alpha));
  } else if (kind == "banana") {
    // The outline follows the outer arc forwards and the flatter inner arc backwards, so its 30
    // points form one loop. Running both arcs the same way would make the edges cross.
    std::vector<Vec2> moon;
    constexpr int N = 14;
    for (int i = 0; i <= N; ++i) {
      const double a = engine::PI * (0.15 + 0.7 * i / N);
      moon.push_back(at(0.9 * std::cos(a), 0.9 * std::sin(a) - 0.45));
    }
    for (int i = N; i >= 0; --i) {
      const double a = engine::PI * (0.15 + 0.7 * i / N);
      moon.push_back(at(0.72 * std::cos(a), 0.42 * std::sin(a) - 0.45));
    }
    shape(moon, white);
    // The angle where the outer arc ends (0.15 + 0.7 = 0.85 of PI), so the brown dot sits on that
    // tip.
    const double a0 = engine::PI * 0.85;
    draw_circle(at(0.9 * std::cos(a0), 0.9 * std::sin(a0) - 0.45), 0.14 * s,
                Color::hex("7a4a1e").with_alpha(alpha));
  }
}

}  // namespace tumblo
