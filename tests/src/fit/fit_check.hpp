#pragma once

// The fit rules for a built screen: every visible control a player reads or presses lies inside
// the view and inside the clip of the parents that clip it. Content of a scroll area may run past
// the area along the direction it scrolls (what shows of it must be in the view), never across
// it: a control cut by its scroll area's sides is cut for good. No two pressable controls of the
// same scroll area (or of none) overlap, since a control floating over a scroll area overlaps its
// content by design; a label whose text is wider than its box shortens it (ellipsis or
// wrapping); and nothing drawn above a menu's 3D hero covers the hero's figure but the controls
// that belong to it (its stage's own children and the names in `hero_own`, its name plate and
// arrows). Answers one line per fault, naming the control by its path.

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
#include "src/ui/menu_stage.hpp"

namespace tumblo::test {

struct FitOptions {
  double tolerance = 1.0;  // units a control may poke past an edge (anti-aliased borders)
  double overlap = 4.0;    // units two pressable controls may share in both directions
  bool whole_words = false;  // a wrapping label must be wide enough for its widest word
  // Controls (by name, with everything inside them) that belong to a hero and may cover it.
  std::vector<std::string> hero_own = {};
};

class FitCheck {
 public:
  FitCheck(engine::Rect2 view, FitOptions opt = {}) : _view(view), _opt(opt) {}

  // Checks the subtree of `root`; `what` prefixes each fault ("lobby 1280x720 scale 1.2").
  std::vector<std::string> run(engine::Node* root, const std::string& what) {
    _faults.clear();
    _pressable.clear();
    _drawn.clear();
    _heroes.clear();
    _order = 0;
    _what = what;
    _walk(root, std::nullopt, nullptr, {}, 1.0, "");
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
    _check_heroes();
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
    int order = 0;                  // place in drawing order (tree order)
  };
  // A hero's figure as drawn: its box in the view (cut to what its stage shows).
  struct Hero {
    const engine::Control* stage;
    engine::Rect2 box;
    std::string path;
    int order;
  };
  // Where the controls below a parent must lie whole along one axis: the sides of a clipping
  // parent, or of a scroll area across the direction it scrolls.
  struct Limit {
    double lo = 0, hi = 0;
    std::string by;       // the path of the control that sets it
    bool scroll = false;  // set by a scroll area
  };
  struct Limits {
    std::optional<Limit> x, y;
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
  static std::string _span(const Limit& l, char axis) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c %.0f..%.0f", axis, l.lo, l.hi);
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
  // The directions a scroll area scrolls.
  static std::pair<bool, bool> _scrolls(const engine::Control* c) {
    if (auto* s = dynamic_cast<const SwipeScroll*>(c))
      return {s->axis == SwipeScroll::Axis::HORIZONTAL, s->axis == SwipeScroll::Axis::VERTICAL};
    if (auto* s = dynamic_cast<const engine::ScrollContainer*>(c))
      return {s->horizontal_enabled, s->vertical_enabled};
    return {false, false};
  }
  static void _narrow(std::optional<Limit>& l, double lo, double hi, const std::string& by,
                      bool scroll) {
    if (!l) {
      l = Limit{lo, hi, by, scroll};
      return;
    }
    if (lo > l->lo || hi < l->hi) {
      l->lo = std::max(l->lo, lo);
      l->hi = std::min(l->hi, hi);
      l->by = by;
      l->scroll = scroll;
    }
  }
  // The limit `r` breaks, or null.
  const Limit* _broken(const engine::Rect2& r, const Limits& lim, char* axis) const {
    const double tol = _opt.tolerance;
    if (lim.x && (r.position.x < lim.x->lo - tol || r.end().x > lim.x->hi + tol)) {
      *axis = 'x';
      return &*lim.x;
    }
    if (lim.y && (r.position.y < lim.y->lo - tol || r.end().y > lim.y->hi + tol)) {
      *axis = 'y';
      return &*lim.y;
    }
    return nullptr;
  }
  void _limit_fault(const std::string& path, const engine::Rect2& r, const Limit& l, char axis) {
    if (l.scroll)
      _fault(path, "cut across its scroll area " + l.by + " (" + _span(l, axis) + ") at " + _fmt(r));
    else
      _fault(path, "outside its parent's clip " + l.by + " (" + _span(l, axis) + ") at " + _fmt(r));
  }

  void _walk(engine::Node* n, std::optional<engine::Rect2> clip, const engine::Control* scroll,
             Limits lim, double alpha, const std::string& parent_path) {
    auto* c = engine::as_control(n);
    if (!c) {
      for (const auto& k : n->children()) _walk(k.get(), clip, scroll, lim, alpha, parent_path);
      return;
    }
    if (!c->visible()) return;
    alpha *= c->modulate.a;
    if (alpha < 0.02) return;
    const int order = _order++;
    const std::string path = parent_path.empty() ? _label_of(c) : parent_path + "/" + _label_of(c);
    const engine::Rect2 r = c->global_rect();
    const bool sized = r.size.x > 0.5 && r.size.y > 0.5;
    if (c->top_level) {
      clip.reset();
      scroll = nullptr;
      lim = {};
    }
    const bool judged_here = sized && (_meaningful(c) || _is_scroll(c));
    char axis = 'x';
    engine::Rect2 shown = r;
    if (sized && clip) {
      shown = clip->intersection(r);
      if (shown.size.x <= 0.5 || shown.size.y <= 0.5) {
        // Scrolled out of view along its area is fine; out to the side it can never be reached.
        if (const Limit* l = _broken(r, lim, &axis); judged_here && scroll && l && l->scroll)
          _limit_fault(path, r, *l, axis);
        return;
      }
    }
    // Content of a scroll area may run past the area's edges along its direction (that is what
    // scrolling is for): what shows of it must be in the view. Everything else must be whole.
    const engine::Rect2 judged = scroll ? shown : r;
    if (judged_here) {
      if (!_inside(judged, _view, _opt.tolerance)) _fault(path, "outside the view " + _fmt(r));
      else if (const Limit* l = _broken(r, lim, &axis)) _limit_fault(path, r, *l, axis);
      if (auto* l = dynamic_cast<const engine::Label*>(c)) _check_text(l, path);
      if (pressable(c) && c->mouse_filter != engine::MouseFilter::Ignore)
        _pressable.push_back({c, shown, path, scroll, order});
      if (_meaningful(c)) _drawn.push_back({c, shown, path, scroll, order});
    }
    if (auto* stage = dynamic_cast<const MenuStage*>(c); stage && sized) {
      const engine::Rect2 f = stage->figure_rect();
      if (f.size.x > 0.5 && f.size.y > 0.5) {
        const engine::Transform2D xf = c->global_transform();
        const engine::Vec2 a = xf.xform(f.position), b = xf.xform(f.end());
        const engine::Rect2 box = engine::Rect2(a, b - a).intersection(shown);
        if (box.size.x > 0.5 && box.size.y > 0.5) _heroes.push_back({c, box, path, order});
      }
    }
    std::optional<engine::Rect2> child_clip = clip;
    const engine::Control* child_scroll = scroll;
    if (c->clip_contents && sized && !_is_scroll(c)) {
      child_clip = clip ? clip->intersection(r) : r;
      _narrow(lim.x, r.position.x, r.end().x, path, false);
      _narrow(lim.y, r.position.y, r.end().y, path, false);
    }
    if (_is_scroll(c)) {
      child_scroll = c;
      child_clip = clip ? clip->intersection(r) : r;
      const auto [along_x, along_y] = _scrolls(c);
      if (along_x) lim.x.reset();
      else _narrow(lim.x, r.position.x, r.end().x, path, true);
      if (along_y) lim.y.reset();
      else _narrow(lim.y, r.position.y, r.end().y, path, true);
    }
    for (const auto& k : n->children())
      _walk(k.get(), child_clip, child_scroll, lim, alpha, path);
  }

  // Whether `c` or a parent of it up to the hero's stage is one the hero owns.
  bool _owned(const engine::Node* c, const engine::Node* stage) const {
    for (const engine::Node* p = c; p; p = p->parent()) {
      if (p == stage) return true;
      if (std::find(_opt.hero_own.begin(), _opt.hero_own.end(), p->name()) != _opt.hero_own.end())
        return true;
    }
    return false;
  }

  // Controls drawn after a hero's stage (above it) stay off its figure; the outermost control
  // that covers it answers for what it holds.
  void _check_heroes() {
    for (const Hero& h : _heroes) {
      std::vector<const engine::Node*> covering;
      for (const Item& d : _drawn) {
        if (d.order <= h.order || _owned(d.control, h.stage)) continue;
        const engine::Rect2 o = d.shown.intersection(h.box);
        if (o.size.x <= _opt.overlap || o.size.y <= _opt.overlap) continue;
        const bool inner = std::any_of(covering.begin(), covering.end(), [&](const engine::Node* p) {
          return _related(p, d.control);
        });
        covering.push_back(d.control);
        if (!inner)
          _fault(d.path, "covers the hero " + h.path + " (figure " + _fmt(h.box) + ") by " + _fmt(o));
      }
    }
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
  std::vector<Item> _drawn;
  std::vector<Hero> _heroes;
  int _order = 0;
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
