#pragma once

// The sizes every screen must fit, pointer drags through the dispatcher, and the scroll rule: a
// scroll area whose content runs past its edge brings its last control into view when dragged.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/range.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/settings.hpp"
#include "tests/src/app/screen_rig.hpp"
#include "tests/src/fit/fit_check.hpp"

namespace tumblo::test {

struct FitSize {
  const char* name;
  engine::Vec2 window;  // px
  std::vector<std::string> args;
};

// The sizes every screen must fit: phones and windows in landscape and portrait.
inline const std::vector<FitSize>& fit_sizes() {
  static const std::vector<FitSize> sizes = {
      {"1280x720", {1280, 720}, {}},
      {"1600x720", {1600, 720}, {}},
      {"2400x1080_notch40", {2400, 1080}, {"--fake-notch=40"}},
      {"1024x768", {1024, 768}, {}},
      {"960x540", {960, 540}, {}},
      {"720x1280", {720, 1280}, {}},
      {"720x1600", {720, 1600}, {}},
  };
  return sizes;
}

inline void PrintTo(const FitSize& s, std::ostream* os) { *os << s.name; }

// The controls that belong to a screen's 3D hero and may cover its figure: the lobby's name plate
// with its arrows, a party slot's name card and the leader's crown.
inline std::vector<std::string> hero_own_controls(const std::string& screen) {
  if (screen == "lobby") return {"HeroPlate"};
  if (screen == "arena_party") return {"Card", "Crown"};
  return {};
}

// The interface scales the settings offer beyond 1.0, with the suffix of their pictures.
inline const std::vector<std::pair<double, const char*>>& ui_scales() {
  static const std::vector<std::pair<double, const char*>> scales = {{1.1, "_scale110"},
                                                                     {1.2, "_scale120"}};
  return scales;
}

// A size at an interface scale; the suffix names its pictures ("" at 1.0).
struct ScaledSize {
  FitSize size;
  double scale;
  const char* suffix;
};
inline void PrintTo(const ScaledSize& s, std::ostream* os) { *os << s.size.name << s.suffix; }

// Every size at the larger scales (and at 1.0 too with `with_plain`).
inline std::vector<ScaledSize> scaled_sizes(bool with_plain) {
  std::vector<ScaledSize> v;
  if (with_plain)
    for (const FitSize& size : fit_sizes()) v.push_back({size, 1.0, ""});
  for (const auto& [scale, suffix] : ui_scales())
    for (const FitSize& size : fit_sizes()) v.push_back({size, scale, suffix});
  return v;
}

inline std::string scaled_size_name(const ::testing::TestParamInfo<ScaledSize>& i) {
  return std::string(i.param.size.name) + i.param.suffix;
}

// " scale 1.2": the scale as the faults name it.
inline std::string scale_name(double scale) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " scale %.1f", scale);
  return buf;
}

// The player's "ui_scale" as the settings screen stores it, reaching the viewport as the
// window's display hands it on.
inline void set_ui_scale(ScreenRig& r, double scale) {
  if (Settings* s = Settings::get(r.tree)) s->set_value("ui_scale", scale);
  r.gui->set_ui_scale(scale);
}

inline std::string fit_size_name(const ::testing::TestParamInfo<FitSize>& i) {
  return i.param.name;
}

// Drags the pointer from `from` by `by` in small steps through the dispatcher.
inline void drag(ScreenRig& r, engine::Vec2 from, engine::Vec2 by, int steps = 12) {
  engine::MouseButtonEvent b;
  b.button = engine::MouseButton::Left;
  b.pressed = true;
  b.position = from;
  b.button_mask = 1;
  r.dispatcher.dispatch(b);
  r.frames(1.0 / 60);
  for (int i = 1; i <= steps; ++i) {
    engine::MouseMotionEvent m;
    m.position = from + by * (static_cast<double>(i) / steps);
    m.relative = by / steps;
    m.button_mask = 1;
    r.dispatcher.dispatch(m);
    r.frames(1.0 / 60);
  }
  b.pressed = false;
  b.button_mask = 0;
  b.position = from + by;
  r.dispatcher.dispatch(b);
  r.frames(1.0 / 60);
}

inline bool is_scroll_area(const engine::Node* n) {
  return dynamic_cast<const SwipeScroll*>(n) || dynamic_cast<const engine::ScrollContainer*>(n);
}

// A point in the lower part of `area` whose control is no text field or slider (those keep the
// pointer for themselves), for a drag to start on. With `target`, the point lies on the target's
// content and outside any scroll area nested in it. In units, like `area`.
inline engine::Vec2 drag_start(ScreenRig& r, const engine::Rect2& area,
                               const engine::Control* target = nullptr) {
  for (double fy = 0.85; fy > 0.1; fy -= 0.05)
    for (double fx : {0.5, 0.25, 0.75, 0.1, 0.9}) {
      const engine::Vec2 p = area.position + engine::Vec2(area.size.x * fx, area.size.y * fy);
      bool blocked = false, on_target = !target;
      for (engine::Node* n = r.gui->control_at(p * r.gui->content_scale()); n; n = n->parent()) {
        if (n == target) {
          on_target = true;
          break;
        }
        blocked |= dynamic_cast<engine::LineEdit*>(n) || dynamic_cast<engine::Range*>(n) ||
                   (target && is_scroll_area(n));
      }
      if (!blocked && on_target) return p;
    }
  return area.position + area.size * 0.5;
}

// The content control of a scroll area (SwipeScroll or ScrollContainer), or null.
inline engine::Control* scroll_content(engine::Control* scroll) {
  if (auto* s = dynamic_cast<SwipeScroll*>(scroll)) return s->content();
  for (const auto& k : scroll->children())
    if (auto* c = engine::as_control(k.get()); c && !c->top_level) return c;
  return nullptr;
}

// The last control along the axis that a player reads or presses in the content of `scroll`; a
// scroll area nested in it counts as one control (its own content scrolls inside it).
inline engine::Control* last_control(engine::Control* scroll, bool horizontal) {
  engine::Control* content = scroll_content(scroll);
  if (!content) return nullptr;
  engine::Control* last = nullptr;
  auto end = [horizontal](engine::Control* c) {
    return horizontal ? c->global_rect().end().x : c->global_rect().end().y;
  };
  std::vector<engine::Node*> stack{content};
  while (!stack.empty()) {
    engine::Node* n = stack.back();
    stack.pop_back();
    auto* c = engine::as_control(n);
    if (c && !c->is_visible_in_tree()) continue;
    // The content itself counts when it is the text or control (a long text scrolled whole).
    if (c && c->global_rect().size.x > 0.5 && c->global_rect().size.y > 0.5) {
      auto* l = dynamic_cast<engine::Label*>(c);
      if ((FitCheck::pressable(c) || (l && !l->text().empty())) && (!last || end(c) > end(last)))
        last = c;
    }
    if (c && c != content && is_scroll_area(c)) {
      if (!last || end(c) > end(last)) last = c;
      continue;
    }
    for (const auto& k : n->children()) stack.push_back(k.get());
  }
  return last;
}

// Drags `scroll` until its last control lies inside it. Answers the faults (none when the
// content fits, or when dragging brings the last control whole into the area); `must_scroll`
// makes content that fits a fault too.
inline std::vector<std::string> drag_to_last(ScreenRig& r, engine::Control* scroll,
                                             const std::string& what, bool horizontal,
                                             bool must_scroll = false) {
  std::vector<std::string> faults;
  r.gui->update_layout();
  engine::Control* last = last_control(scroll, horizontal);
  if (!last) return {what + ": " + scroll->name() + " holds no control"};
  const std::string name = what + ": " + scroll->name() + "/" + last->name();
  const engine::Rect2 area = scroll->global_rect();
  auto lead = [&](const engine::Rect2& x) { return horizontal ? x.position.x : x.position.y; };
  auto end = [&](const engine::Rect2& x) { return horizontal ? x.end().x : x.end().y; };
  if (end(last->global_rect()) <= end(area) + 0.5) {
    if (must_scroll) faults.push_back(name + " fits, but the content should run past the area");
    return faults;
  }
  // The pointer speaks window pixels; the layout speaks units.
  const double k = r.gui->content_scale();
  const double reach = (horizontal ? area.size.x : area.size.y) * 0.4;
  const engine::Vec2 by = horizontal ? engine::Vec2(-reach, 0) : engine::Vec2(0, -reach);
  for (int i = 0; i < 80 && end(last->global_rect()) > end(area) + 0.5; ++i) {
    const double before = end(last->global_rect());
    drag(r, drag_start(r, area, scroll) * k, by * k);
    r.frames(0.6);
    r.gui->update_layout();
    if (std::abs(end(last->global_rect()) - before) < 0.5) break;  // the drag moved nothing
  }
  const engine::Rect2 got = last->global_rect();
  // A control longer than the area (a long text) only has to show its end.
  const bool fits = end(got) - lead(got) <= end(area) - lead(area) + 0.5;
  if (end(got) > end(area) + 0.5 || (fits && lead(got) < lead(area) - 0.5))
    faults.push_back(name + " stays out of reach after dragging: " + std::to_string(int(lead(got))) +
                     ".." + std::to_string(int(end(got))) + " in " +
                     std::to_string(int(lead(area))) + ".." + std::to_string(int(end(area))));
  return faults;
}

}  // namespace tumblo::test
