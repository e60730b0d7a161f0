#pragma once

// The fit rules for a built screen: every visible control a player reads or presses lies inside
// the view and inside the clip of the parents that clip it (scroll areas excepted: their content
// is meant to run past the edge, and what shows of it must be in the view), no two pressable
// controls of the same scroll area (or of none) overlap, since a control floating over a scroll
// area overlaps its content by design, and a label whose text is wider than its box shortens it
// (ellipsis or wrapping). Answers one line per fault, naming the control by its path.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/range.hpp"
#include "src/input/swipe_scroll.hpp"

namespace tumblo::test {

struct FitOptions {
  double tolerance = 1.0;  // units a control may poke past an edge (anti-aliased borders)
  double overlap = 4.0;    // units two pressable controls may share in both directions
  bool whole_words = false;  // a wrapping label must be wide enough for its widest word
};

class FitCheck {
 public:
  FitCheck(engine::Rect2 view, FitOptions opt = {}) : _view(view), _opt(opt) {}

  // Checks the subtree of `root`; `what` prefixes each fault ("lobby 1280x720").
  std::vector<std::string> run(engine::Node* root, const std::string& what) {
    _faults.clear();
    _pressable.clear();
    _what = what;
    _walk(root, std::nullopt, nullptr, 1.0, "");
    for (size_t i = 0; i < _pressable.size(); ++i)
      for (size_t j = i + 1; j < _pressable.size(); ++j) {
        const Item& a = _pressable[i];
        const Item& b = _pressable[j];
        // A control floating over a scroll area (arrows, badges) overlaps its content by design.
        if (a.scroll != b.scroll || _related(a.control, b.control)) continue;
        const engine::Rect2 o = a.shown.intersection(b.shown);
        if (o.size.x > _opt.overlap && o.size.y > _opt.overlap)
          _fault(a.path, "overlaps " + b.path + " by " + _fmt(o));
      }
    return _faults;
  }

  static bool pressable(const engine::Control* c) {
    return dynamic_cast<const engine::BaseButton*>(c) || dynamic_cast<const engine::LineEdit*>(c) ||
           dynamic_cast<const engine::Range*>(c);
  }

 private:
  struct Item {
    engine::Control* control;
    engine::Rect2 shown;
    std::string path;
    const engine::Control* scroll;  // the nearest scroll area around it, or null
  };

  static std::string _label_of(const engine::Control* c) {
    std::string s = c->name();
    if (auto* l = dynamic_cast<const engine::Label*>(c); l && !l->text().empty())
      s += " \"" + l->text() + "\"";
    if (auto* b = dynamic_cast<const engine::Button*>(c); b && !b->text().empty())
      s += " \"" + b->text() + "\"";
    return s;
  }
  static std::string _fmt(const engine::Rect2& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f,%.0f %.0fx%.0f)", r.position.x, r.position.y, r.size.x,
                  r.size.y);
    return buf;
  }
  static bool _inside(const engine::Rect2& r, const engine::Rect2& area, double tol) {
    return r.position.x >= area.position.x - tol && r.position.y >= area.position.y - tol &&
           r.end().x <= area.end().x + tol && r.end().y <= area.end().y + tol;
  }
  static bool _related(const engine::Node* a, const engine::Node* b) {
    for (const engine::Node* p = a; p; p = p->parent())
      if (p == b) return true;
    for (const engine::Node* p = b; p; p = p->parent())
      if (p == a) return true;
    return false;
  }
  void _fault(const std::string& path, const std::string& rule) {
    _faults.push_back(_what + ": " + path + " " + rule);
  }
  // Whether the control shows anything a player reads or presses: text, a pressable control,
  // or a control that draws and takes the pointer (panels, wheels, cards). Drawn decorations that
  // let the pointer through (backdrops, glows) may run past the edges.
  static bool _meaningful(engine::Control* c) {
    if (pressable(c)) return true;
    if (auto* l = dynamic_cast<const engine::Label*>(c)) return !l->text().empty();
    return c->mouse_filter != engine::MouseFilter::Ignore && !c->draw_list().empty();
  }

  static bool _is_scroll(const engine::Control* c) {
    return dynamic_cast<const SwipeScroll*>(c) || dynamic_cast<const engine::ScrollContainer*>(c);
  }

  void _walk(engine::Node* n, std::optional<engine::Rect2> clip, const engine::Control* scroll,
             double alpha, const std::string& parent_path) {
    auto* c = engine::as_control(n);
    if (!c) {
      for (const auto& k : n->children()) _walk(k.get(), clip, scroll, alpha, parent_path);
      return;
    }
    if (!c->visible()) return;
    alpha *= c->modulate.a;
    if (alpha < 0.02) return;
    const std::string path = parent_path.empty() ? _label_of(c) : parent_path + "/" + _label_of(c);
    const engine::Rect2 r = c->global_rect();
    const bool sized = r.size.x > 0.5 && r.size.y > 0.5;
    if (c->top_level) clip.reset(), scroll = nullptr;
    engine::Rect2 shown = r;
    if (sized && clip) {
      shown = clip->intersection(r);
      if (shown.size.x <= 0.5 || shown.size.y <= 0.5) return;  // clipped away (scrolled out)
    }
    // Content of a scroll area may run past the area's edges (that is what scrolling is for):
    // what shows of it must be in the view. Everything else must be whole.
    const engine::Rect2 judged = scroll ? shown : r;
    if (sized && (_meaningful(c) || _is_scroll(c))) {
      if (!_inside(judged, _view, _opt.tolerance)) _fault(path, "outside the view " + _fmt(r));
      else if (clip && !scroll && !_inside(r, *clip, _opt.tolerance))
        _fault(path, "outside its parent's clip " + _fmt(*clip) + " at " + _fmt(r));
      if (auto* l = dynamic_cast<const engine::Label*>(c)) _check_text(l, path);
      if (pressable(c) && c->mouse_filter != engine::MouseFilter::Ignore)
        _pressable.push_back({c, shown, path, scroll});
    }
    std::optional<engine::Rect2> child_clip = clip;
    const engine::Control* child_scroll = scroll;
    if (c->clip_contents && sized) child_clip = clip ? clip->intersection(r) : r;
    if (_is_scroll(c)) {
      child_scroll = c;
      child_clip = clip ? clip->intersection(r) : r;
    }
    for (const auto& k : n->children()) _walk(k.get(), child_clip, child_scroll, alpha, path);
  }

  void _check_text(const engine::Label* l, const std::string& path) {
    if (_opt.whole_words && l->autowrap_mode() == engine::AutowrapMode::Word) _check_words(l, path);
    if (l->ellipsis() || l->autowrap_mode() != engine::AutowrapMode::Off) return;
    const double need = l->get_minimum_size().x;
    if (need > l->size().x + _opt.tolerance + 1)
      _fault(path, "text needs " + std::to_string(int(need)) + " but has " +
                       std::to_string(int(l->size().x)));
  }

  // A wrapping label narrower than one of its words breaks the word across lines.
  void _check_words(const engine::Label* l, const std::string& path) {
    const auto font = l->get_theme_font("font");
    const int px = l->get_theme_font_size("font_size");
    if (!font || px <= 0) return;
    const std::string& t = l->text();
    size_t b = 0;
    while (b < t.size()) {
      const size_t e = std::min(t.find_first_of(" \n", b), t.size());
      if (e > b) {
        const std::string word = t.substr(b, e - b);
        const double need = font->string_size(word, px).x;
        if (need > l->size().x + _opt.tolerance + 1) {
          _fault(path, "breaks the word \"" + word + "\" (needs " + std::to_string(int(need)) +
                           ", has " + std::to_string(int(l->size().x)) + ")");
          return;
        }
      }
      b = e + 1;
    }
  }

  engine::Rect2 _view;
  FitOptions _opt;
  std::string _what;
  std::vector<std::string> _faults;
  std::vector<Item> _pressable;
};

// A part a screen draws itself rather than building from controls (a panel, a dial, a name
// tag), in view units.
struct DrawnPart {
  std::string name;
  engine::Rect2 rect;
};

// The fit rules for drawn parts: each lies inside the view and no two overlap. Empty parts are
// not shown and pass. One line per fault, prefixed with `what`.
inline std::vector<std::string> check_drawn(const engine::Rect2& view,
                                            const std::vector<DrawnPart>& parts,
                                            const std::string& what, FitOptions opt = {}) {
  std::vector<std::string> faults;
  auto fmt = [](const engine::Rect2& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f,%.0f %.0fx%.0f)", r.position.x, r.position.y, r.size.x,
                  r.size.y);
    return std::string(buf);
  };
  auto shown = [](const engine::Rect2& r) { return r.size.x > 0.5 && r.size.y > 0.5; };
  for (size_t i = 0; i < parts.size(); ++i) {
    const engine::Rect2& r = parts[i].rect;
    if (!shown(r)) continue;
    if (r.position.x < view.position.x - opt.tolerance ||
        r.position.y < view.position.y - opt.tolerance ||
        r.end().x > view.end().x + opt.tolerance || r.end().y > view.end().y + opt.tolerance)
      faults.push_back(what + ": " + parts[i].name + " outside the view " + fmt(r));
    for (size_t j = i + 1; j < parts.size(); ++j) {
      if (!shown(parts[j].rect)) continue;
      const engine::Rect2 o = r.intersection(parts[j].rect);
      if (o.size.x > opt.overlap && o.size.y > opt.overlap)
        faults.push_back(what + ": " + parts[i].name + " overlaps " + parts[j].name + " by " +
                         fmt(o));
    }
  }
  return faults;
}

}  // namespace tumblo::test
