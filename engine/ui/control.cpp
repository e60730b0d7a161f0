/*
 * Implements the base of the UI controls: rectangles from anchors and offsets, minimum sizes, the
 * deferred layout pass, focus and hover, and theme lookup. Most changes only set pending flags or
 * drop a cached minimum; flush_layout() later settles the minimums, applies anchors and sorts
 * containers, parents before children. A child of a container is placed by its parent through
 * fit_child_in_rect(), while other controls place themselves with _apply_anchors(). Theme lookups
 * read a per-control cache of themes and type names, which is rebuilt when the global theme
 * generation moves on, so code that changes what a lookup can see must bump it.
 */
#include "engine/ui/control.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/ui/gui_viewport.hpp"

namespace engine {

// The connected callback captures this, so it must not outlive the control.
Control::~Control() {
  _viewport_conn.disconnect();
}

Control* Control::_parent_control() const {
  return as_control(parent());
}

// The rectangle that the anchors refer to, with its origin at zero. A top_level control ignores
// its parent control and uses the viewport; with neither available the result is empty, and the
// offsets alone set the position.
Rect2 Control::_parent_rect() const {
  if (!top_level) {
    if (Control* p = _parent_control()) return Rect2(Vec2(), p->size());
  }
  if (CanvasViewport* vp = viewport()) return Rect2(Vec2(), vp->visible_size());
  return Rect2();
}

Rect2 Control::global_rect() const {
  Transform2D xf = global_transform();
  return xf.xform_rect(Rect2(Vec2(), _size));
}

Transform2D Control::local_transform() const {
  // Shortcut for the common case; the pivot has no influence without rotation or scale.
  if (rotation == 0 && scale == Vec2(1, 1)) return Transform2D::translation(_pos);
  // Reads right to left: move the pivot to the origin, scale and rotate, then move it to its final
  // place, so the pivot point stays fixed. With position (100, 0), pivot (10, 10) and scale 2, the
  // local origin lands at (90, -10).
  Transform2D about = Transform2D::translation(_pos + pivot_offset) *
                      Transform2D::from_parts(Vec2(), rotation, scale) *
                      Transform2D::translation(-pivot_offset);
  return about;
}

std::optional<Rect2> Control::clip_rect() const {
  if (!clip_contents) return std::nullopt;
  return Rect2(Vec2(), _size);
}

// Stores the final rectangle for both the anchor path and the container path. It does not enforce
// the minimum size; callers have done that already.
void Control::_set_rect_internal(Vec2 pos, Vec2 size) {
  size = Vec2(std::max(0.0, size.x), std::max(0.0, size.y));
  _pos = pos;
  // Children are positioned relative to this control, so a pure move needs no new layout below it.
  if (size == _size) return;
  _size = size;
  queue_redraw();
  // The children's anchors are fractions of this size, and a container's slots depend on it, so
  // both are redone in the flush. The flags are set before size_changed() and resized run, so
  // those handlers see them.
  _sort_pending = true;
  for (const auto& c : children())
    if (auto* cc = as_control(c.get())) cc->_anchors_pending = true;
  size_changed();
  resized.emit();
}

void Control::_apply_anchors() {
  Rect2 pr = _parent_rect();
  double w = pr.size.x, h = pr.size.y;
  // Indices run left, top, right, bottom. Each edge is a fraction of the parent plus a pixel
  // offset: in a 200 px wide parent, anchors 0 and 1 with offsets 10 and -10 give edges at 10 and
  // 190.
  double x0 = _anchor[0] * w + _offset[0], y0 = _anchor[1] * h + _offset[1];
  double x1 = _anchor[2] * w + _offset[2], y1 = _anchor[3] * h + _offset[3];
  Vec2 min = combined_minimum_size();
  // A control never shrinks below its minimum; it grows toward the end (right, down).
  if (x1 - x0 < min.x) x1 = x0 + min.x;
  if (y1 - y0 < min.y) y1 = y0 + min.y;
  _set_rect_internal(Vec2(x0, y0), Vec2(x1 - x0, y1 - y0));
}

// Keeps the anchors and size and solves the edge formula of _apply_anchors() for the offsets. With
// anchor 1 in a 200 px parent, x = 150 stores a left offset of -50.
void Control::set_position(Vec2 p) {
  Rect2 pr = _parent_rect();
  _offset[0] = p.x - _anchor[0] * pr.size.x;
  _offset[1] = p.y - _anchor[1] * pr.size.y;
  _offset[2] = p.x + _size.x - _anchor[2] * pr.size.x;
  _offset[3] = p.y + _size.y - _anchor[3] * pr.size.y;
  _apply_anchors();
}

void Control::set_size(Vec2 s) {
  Rect2 pr = _parent_rect();
  Vec2 min = combined_minimum_size();
  // Raised to the minimum before the offsets are stored, so that they describe the size the
  // control really gets.
  s = Vec2(std::max(s.x, min.x), std::max(s.y, min.y));
  // Only the right and bottom offsets change, so the control grows from its top-left corner.
  _offset[2] = _pos.x + s.x - _anchor[2] * pr.size.x;
  _offset[3] = _pos.y + s.y - _anchor[3] * pr.size.y;
  _apply_anchors();
}

void Control::set_rect(const Rect2& r) {
  Rect2 pr = _parent_rect();
  _offset[0] = r.position.x - _anchor[0] * pr.size.x;
  _offset[1] = r.position.y - _anchor[1] * pr.size.y;
  _offset[2] = r.end().x - _anchor[2] * pr.size.x;
  _offset[3] = r.end().y - _anchor[3] * pr.size.y;
  _apply_anchors();
}

void Control::set_anchor(Side side, double a) {
  _anchor[static_cast<int>(side)] = a;
  // Unlike set_offset(), this waits for the next flush, so several anchors can be changed without
  // passing through intermediate rectangles. The offsets are kept, so the edge moves with its
  // anchor.
  _anchors_pending = true;
}

void Control::set_offset(Side side, double px) {
  _offset[static_cast<int>(side)] = px;
  _apply_anchors();
}

namespace {
// Anchor fractions of the parent for the four edges; two equal values on an axis leave the length
// to the offsets.
struct PresetAnchors {
  double l, t, r, b;
};
PresetAnchors preset_anchors(LayoutPreset p) {
  switch (p) {
    case LayoutPreset::TopLeft:
      return {0, 0, 0, 0};
    case LayoutPreset::TopRight:
      return {1, 0, 1, 0};
    case LayoutPreset::BottomLeft:
      return {0, 1, 0, 1};
    case LayoutPreset::BottomRight:
      return {1, 1, 1, 1};
    case LayoutPreset::CenterLeft:
      return {0, 0.5, 0, 0.5};
    case LayoutPreset::CenterTop:
      return {0.5, 0, 0.5, 0};
    case LayoutPreset::CenterRight:
      return {1, 0.5, 1, 0.5};
    case LayoutPreset::CenterBottom:
      return {0.5, 1, 0.5, 1};
    case LayoutPreset::Center:
      return {0.5, 0.5, 0.5, 0.5};
    case LayoutPreset::LeftWide:
      return {0, 0, 0, 1};
    case LayoutPreset::TopWide:
      return {0, 0, 1, 0};
    case LayoutPreset::RightWide:
      return {1, 0, 1, 1};
    case LayoutPreset::BottomWide:
      return {0, 1, 1, 1};
    case LayoutPreset::VCenterWide:
      return {0, 0.5, 1, 0.5};
    case LayoutPreset::HCenterWide:
      return {0.5, 0, 0.5, 1};
    case LayoutPreset::FullRect:
      return {0, 0, 1, 1};
  }
  // Reached only for a value outside the enum; it behaves like TopLeft.
  return {0, 0, 0, 0};
}
}  // namespace

// Changes the anchors but keeps the old offsets, so the resulting rectangle depends on what was
// set before. The variant below recomputes the offsets too.
void Control::set_anchors_preset(LayoutPreset p) {
  PresetAnchors a = preset_anchors(p);
  _anchor = {a.l, a.t, a.r, a.b};
  _anchors_pending = true;
}

void Control::set_anchors_and_offsets_preset(LayoutPreset p, double m) {
  PresetAnchors a = preset_anchors(p);
  _anchor = {a.l, a.t, a.r, a.b};
  Vec2 min = combined_minimum_size();
  // Keeps the current size where it is larger than the minimum; it is used only on axes where both
  // anchors coincide.
  Vec2 sz(std::max(min.x, _size.x), std::max(min.y, _size.y));
  auto axis = [&](double a0, double a1, double len, double& o0, double& o1) {
    // On a point anchor the length is kept and the margin applies at the parent's edge.
    // BottomRight with margin 8 and width 100 gives offsets -108 and -8, so in a 400 px parent the
    // control spans 292 to 392.
    if (a0 == a1) {
      if (a0 == 0) {
        o0 = m;
        o1 = m + len;
      } else if (a0 == 1) {
        o0 = -m - len;
        o1 = -m;
      } else {
        // Centred presets ignore the margin. A length of 101 gives offsets -50 and 51.
        o0 = -std::floor(len / 2);
        o1 = o0 + len;
      }
    } else {
      // With the anchors at opposite edges the control stretches with the parent, inset by the
      // margin on both sides.
      o0 = m;
      o1 = -m;
    }
  };
  axis(a.l, a.r, sz.x, _offset[0], _offset[2]);
  axis(a.t, a.b, sz.y, _offset[1], _offset[3]);
  _apply_anchors();
}

void Control::set_size_flags(unsigned h, unsigned v) {
  size_flags_horizontal = h;
  size_flags_vertical = v;
  // The flags affect only how the parent hands out space, not this control's minimum, so sorting
  // the parent is enough.
  if (Control* p = _parent_control()) p->queue_sort();
}

void Control::set_custom_minimum_size(Vec2 s) {
  if (s == _custom_min) return;
  _custom_min = s;
  update_minimum_size();
}

// The larger of the control's own need and the custom minimum, per axis. The value is cached, and
// for a container computing it asks the children in turn, so anything that alters
// get_minimum_size() has to call update_minimum_size().
Vec2 Control::combined_minimum_size() const {
  if (!_min_cache) {
    Vec2 own = get_minimum_size();
    _min_cache = Vec2(std::max(own.x, _custom_min.x), std::max(own.y, _custom_min.y));
  }
  return *_min_cache;
}

void Control::update_minimum_size() {
  // Drops the cached minimums up the containers; a container already dropped and not yet
  // settled had its own containers dropped with it, so adding many children costs each one step.
  for (Control* c = this; c;) {
    // Remembers the value from before the first drop, so several changes before a flush are
    // compared as one. An empty value means there was none to compare with.
    if (!c->_min_pending) {
      c->_min_before = c->_min_cache;
      c->_min_pending = true;
    }
    c->_min_cache.reset();
    Control* p = c->top_level ? nullptr : c->_parent_control();
    // The drop climbs only while the parent is a container, because other parents do not measure
    // their children. A pending parent whose minimum was read again in the meantime holds a fresh
    // cache and must be dropped once more.
    if (!p || !p->is_container() || (p->_min_pending && !p->_min_cache)) break;
    c = p;
  }
}

// Ends a round started by update_minimum_size(). If the new minimum equals the remembered one,
// nothing is emitted and no layout is queued, so a caption change that keeps the size costs no
// sort.
void Control::_settle_minimum() {
  _min_pending = false;
  const std::optional<Vec2> before = _min_before;
  _min_before.reset();
  if (before && *before == combined_minimum_size()) return;
  minimum_size_changed.emit();
  if (Control* p = _parent_control(); p && !top_level) p->_sort_pending = true;
  // The control's own rectangle may now be below its minimum and has to be worked out again.
  _anchors_pending = true;
}

void Control::queue_sort() {
  _sort_pending = true;
}

// Containers leave hidden children out, so showing or hiding one changes both the parent's slots
// and its minimum.
void Control::visibility_hook() {
  Control* p = _parent_control();
  if (p && !top_level) {
    p->_sort_pending = true;
    if (p->is_container()) p->update_minimum_size();
  }
  if (visible()) _anchors_pending = true;
}

// Places a child in the slot its container chose. FILL takes the whole slot; otherwise the child
// keeps its minimum length. A 30 px child in a 100 px slot starts at 35 with SHRINK_CENTER, at 70
// with SHRINK_END and at 0 with neither.
void Control::fit_child_in_rect(Control* child, const Rect2& r) {
  Vec2 min = child->combined_minimum_size();
  Vec2 pos = r.position, size = r.size;
  auto axis = [](unsigned flags, double start, double len, double m, double& out_pos,
                 double& out_len) {
    if (flags & SizeFlags::FILL) {
      out_pos = start;
      out_len = len;
    } else {
      out_len = m;
      if (flags & SizeFlags::SHRINK_CENTER)
        out_pos = start + std::floor((len - out_len) / 2);
      else if (flags & SizeFlags::SHRINK_END)
        out_pos = start + len - out_len;
      else
        out_pos = start;
    }
  };
  axis(child->size_flags_horizontal, r.position.x, r.size.x, min.x, pos.x, size.x);
  axis(child->size_flags_vertical, r.position.y, r.size.y, min.y, pos.y, size.y);
  // A slot smaller than the minimum is overrun toward the right and bottom.
  size = Vec2(std::max(size.x, min.x), std::max(size.y, min.y));
  // With zero anchors the offsets equal the edges, so a later _apply_anchors() yields the same
  // rectangle instead of undoing the container's placement.
  child->_anchor = {0, 0, 0, 0};
  child->_offset = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  child->_anchors_pending = false;
  child->_set_rect_internal(pos, size);
}

void Control::flush_layout() {
  // Repeats until stable: a wrapped label placed at a new width reports a new minimum height.
  for (int pass = 0; pass < 8; ++pass) {
    bool work = false;
    // The walk settles children from their parent, so the control it starts at has to be settled
    // here.
    if (_min_pending) _settle_minimum();
    // The flag tells that a container places this control, so its own anchors must not be applied.
    // Parents are handled before their children, which need the parent's new size.
    std::vector<std::pair<Control*, bool>> stack{{this, false}};
    while (!stack.empty()) {
      auto [c, managed] = stack.back();
      stack.pop_back();
      // The children's minimums settle before this control is placed and sorts them.
      for (const auto& k : c->children())
        if (auto* kc = as_control(k.get()); kc && kc->_min_pending) kc->_settle_minimum();
      if (!managed && (!c->_parent_control() || c->top_level) && !c->_viewport_conn.connected())
        c->_watch_viewport();  // entered before its (main) viewport existed
      if (!managed && c->_anchors_pending) {
        // Cleared before the work, so a request raised while applying the anchors stays set and is
        // not lost.
        c->_anchors_pending = false;
        c->_apply_anchors();
        work = true;
      }
      if (c->_sort_pending) {
        // A control that is not a container merely drops the flag; it has no children to sort.
        c->_sort_pending = false;
        if (c->is_container()) {
          c->sort_children();
          work = true;
        }
      }
      bool container = c->is_container();
      const auto& kids = c->children();
      // Pushed in reverse so that the stack hands the children back in tree order.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (auto* cc = as_control(it->get()))
          stack.push_back({cc, container && !cc->top_level});
      }
    }
    // Stops as soon as a pass placed and sorted nothing; the limit of 8 ends layouts that keep
    // changing.
    if (!work) break;
  }
}

void Control::accept_event() {
  if (GuiViewport* vp = gui_viewport()) vp->accept_event();
}

GuiViewport* Control::gui_viewport() const {
  return as_gui_viewport(viewport());
}

void Control::grab_focus() {
  // A control that takes no focus leaves the current owner in place.
  if (focus_mode == FocusMode::None) return;
  if (GuiViewport* vp = gui_viewport()) vp->set_focus_owner(this);
}

void Control::release_focus() {
  GuiViewport* vp = gui_viewport();
  // Only the owner may clear the focus, so this cannot take it from another control.
  if (vp && vp->focus_owner() == this) vp->set_focus_owner(nullptr);
}

bool Control::has_focus() const {
  GuiViewport* vp = gui_viewport();
  return vp && vp->focus_owner() == this;
}

void Control::mouse_hover_changed(bool inside) {
  _hovered = inside;
  if (inside)
    mouse_entered.emit();
  else
    mouse_exited.emit();
}

void Control::focus_changed(bool focused) {
  queue_redraw();
  if (focused)
    focus_entered.emit();
  else
    focus_exited.emit();
}

// Marks the anchors pending whenever the viewport changes size. Without a viewport nothing is
// connected, and flush_layout() tries again later.
void Control::_watch_viewport() {
  _viewport_conn.disconnect();
  if (CanvasViewport* vp = viewport()) {
    _viewport_conn = vp->size_changed.connect(this, [this] { _anchors_pending = true; });
    _anchors_pending = true;
  }
}

void Control::enter_tree() {
  Theme::bump_generation();  // new ancestors may bring other themes
  _anchors_pending = true;
  _sort_pending = true;
  // The cached minimum may rest on fonts or style boxes from the previous ancestors' themes.
  _min_cache.reset();
  _viewport_conn.disconnect();
  // Only controls measured against the viewport need the signal; a child of a control is marked by
  // its parent's resize.
  if (!_parent_control() || top_level) _watch_viewport();
  if (Control* p = _parent_control()) {
    p->_sort_pending = true;
    if (p->is_container()) p->update_minimum_size();
  }
}

void Control::exit_tree() {
  Theme::bump_generation();  // the ancestors' themes no longer apply
  // Outside the tree, a resize of the old viewport must no longer mark this control.
  _viewport_conn.disconnect();
  if (GuiViewport* vp = gui_viewport()) vp->control_removed(this);
  if (Control* p = _parent_control()) {
    p->_sort_pending = true;
    if (p->is_container()) {
      p->_min_cache.reset();
      p->minimum_size_changed.emit();
    }
  }
}

// --- theme ---

void Control::set_theme(std::shared_ptr<Theme> t) {
  theme = std::move(t);
  _propagate_theme_changed();
}

void Control::set_theme_type_variation(std::string v) {
  _variation = std::move(v);
  theme_changed();
}

// The walk passes through nodes that are not controls, so controls below them hear of the change
// too.
void Control::_propagate_theme_changed() {
  std::vector<Node*> stack{this};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* c = as_control(n)) c->theme_changed();
    for (const auto& ch : n->children()) stack.push_back(ch.get());
  }
}

// A theme can alter fonts, paddings and constants, so both the drawing and the minimum size are
// renewed. The generation is bumped first so that the new measurement does not read the old cache.
void Control::theme_changed() {
  Theme::bump_generation();
  queue_redraw();
  update_minimum_size();
}

void Control::_refresh_theme_cache() const {
  // Every change of a theme, an override, a variation or the ancestry bumps the generation; the
  // class is checked too, for lookups made while a derived control is still being built.
  const uint64_t gen = Theme::generation();
  const std::type_info* cls = &typeid(*this);
  if (_theme_cache_gen == gen && _theme_cache_class == cls) return;
  _theme_cache.clear();
  bool root_seen = false;
  // Collected from the control outward, so the nearest theme is searched first.
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* c = as_control(n)) {
      if (c->theme) _theme_cache.push_back(c->theme);
    } else if (auto* g = as_gui_viewport(n)) {
      if (g->theme) _theme_cache.push_back(g->theme);
      root_seen = true;
    }
  }
  // A control in a free canvas layer takes the main viewport's root theme.
  if (!root_seen)
    if (GuiViewport* g = gui_viewport(); g && g->theme) _theme_cache.push_back(g->theme);
  // Always added last, so the list is never empty and get_theme_font_size() can rely on back().
  _theme_cache.push_back(Theme::default_theme());
  _theme_cache_gen = 0;  // the types below read the new themes
  _theme_cache_class = nullptr;
  _types_cache = _types_for({});
  _theme_cache_gen = gen;
  _theme_cache_class = cls;
}

// The pointers are borrowed from the cache, so they should not be kept across a theme change.
std::vector<const Theme*> Control::applying_themes() const {
  _refresh_theme_cache();
  std::vector<const Theme*> out;
  for (const auto& th : _theme_cache) out.push_back(th.get());
  return out;
}

std::vector<std::string> Control::lookup_types(std::string_view type) const {
  _refresh_theme_cache();
  if (type.empty()) return _types_cache;
  return _types_for(type);
}

std::vector<std::string> Control::_types_for(std::string_view type) const {
  std::vector<std::string> out;
  auto add_chain = [&](std::string t) {
    // A variation's base types are looked up in every theme that may register them.
    for (int guard = 0; !t.empty() && guard < 8; ++guard) {
      if (std::find(out.begin(), out.end(), t) != out.end()) break;
      out.push_back(t);
      std::string base;
      for (const auto& th : _theme_cache) {
        base = th->type_variation_base(t);
        if (!base.empty()) break;
      }
      t = base;
    }
  };
  if (!type.empty()) {
    add_chain(std::string(type));
    return out;
  }
  // The variation outranks the class's own types. A CheckButton with a variation based on
  // "CheckButton" yields the variation, "CheckButton", then "Button"; the repeated name is
  // skipped.
  if (!_variation.empty()) add_chain(_variation);
  for (std::string_view t : theme_types()) add_chain(std::string(t));
  return out;
}

// Searches theme by theme and, within each, type by type. A "Button" entry in a near theme
// therefore beats a "CheckButton" entry in a farther one. The callback returns true to stop the
// search, and out keeps its initial value when nothing matches.
template <class T, class F>
bool Control::_lookup(std::string_view type, F&& get, T& out) const {
  _refresh_theme_cache();
  std::vector<std::string> named;
  if (!type.empty()) named = _types_for(type);
  const std::vector<std::string>& types = type.empty() ? _types_cache : named;
  for (const auto& th : _theme_cache)
    for (const std::string& t : types)
      if (get(*th, t, out)) return true;
  return false;
}

Color Control::get_theme_color(std::string_view name, std::string_view type) const {
  // Overrides apply only to lookups under the control's own types; naming a type explicitly
  // bypasses them. The other getters follow the same rule.
  if (type.empty()) {
    auto it = _color_over.find(std::string(name));
    if (it != _color_over.end()) return it->second;
  }
  // A missing colour comes back as fully transparent; has_theme_color() tells it apart from a
  // colour that was set that way.
  Color out(0, 0, 0, 0);
  _lookup(
      type,
      [&](const Theme& th, const std::string& t, Color& o) {
        const Color* c = th.color(name, t);
        if (c) o = *c;
        return c != nullptr;
      },
      out);
  return out;
}

bool Control::has_theme_color(std::string_view name, std::string_view type) const {
  if (type.empty() && _color_over.count(std::string(name))) return true;
  bool found = false;
  _lookup(
      type,
      [&](const Theme& th, const std::string& t, bool& o) {
        o = th.color(name, t) != nullptr;
        return o;
      },
      found);
  return found;
}

int Control::get_theme_constant(std::string_view name, std::string_view type) const {
  if (type.empty()) {
    auto it = _const_over.find(std::string(name));
    if (it != _const_over.end()) return it->second;
  }
  // A missing constant reads as 0, so an unset separation or margin adds no space.
  int out = 0;
  _lookup(
      type,
      [&](const Theme& th, const std::string& t, int& o) {
        const int* c = th.constant(name, t);
        if (c) o = *c;
        return c != nullptr;
      },
      out);
  return out;
}

std::shared_ptr<Font> Control::get_theme_font(std::string_view name, std::string_view type) const {
  if (type.empty()) {
    auto it = _font_over.find(std::string(name));
    if (it != _font_over.end()) return it->second;
  }
  std::shared_ptr<Font> out;
  if (_lookup(
          type,
          [&](const Theme& th, const std::string& t, std::shared_ptr<Font>& o) {
            o = th.font(name, t);
            return o != nullptr;
          },
          out))
    return out;
  // No named entry was found, so the nearest theme with a default font supplies one; the result is
  // null if none has it.
  _refresh_theme_cache();
  for (const auto& th : _theme_cache)
    if (th->default_font) return th->default_font;
  return nullptr;
}

int Control::get_theme_font_size(std::string_view name, std::string_view type) const {
  if (type.empty()) {
    auto it = _font_size_over.find(std::string(name));
    if (it != _font_size_over.end()) return it->second;
  }
  int out = 0;
  if (_lookup(
          type,
          [&](const Theme& th, const std::string& t, int& o) {
            const int* s = th.font_size(name, t);
            if (s) o = *s;
            return s != nullptr;
          },
          out))
    return out;
  _refresh_theme_cache();
  // Sizes of zero or less count as unset and let the search go on outward.
  for (const auto& th : _theme_cache)
    if (th->default_font_size > 0) return th->default_font_size;
  return _theme_cache.back()->default_font_size;
}

std::shared_ptr<StyleBox> Control::get_theme_stylebox(std::string_view name,
                                                      std::string_view type) const {
  if (type.empty()) {
    auto it = _style_over.find(std::string(name));
    if (it != _style_over.end()) return it->second;
  }
  std::shared_ptr<StyleBox> out;
  _lookup(
      type,
      [&](const Theme& th, const std::string& t, std::shared_ptr<StyleBox>& o) {
        // Tests for the entry rather than for a null pointer, so a registered entry ends the
        // search whatever it holds. Fonts and icons instead continue past a null.
        if (!th.has_stylebox(name, t)) return false;
        o = th.stylebox(name, t);
        return true;
      },
      out);
  return out;
}

std::shared_ptr<Texture> Control::get_theme_icon(std::string_view name,
                                                 std::string_view type) const {
  if (type.empty()) {
    auto it = _icon_over.find(std::string(name));
    if (it != _icon_over.end()) return it->second;
  }
  std::shared_ptr<Texture> out;
  _lookup(
      type,
      [&](const Theme& th, const std::string& t, std::shared_ptr<Texture>& o) {
        o = th.icon(name, t);
        return o != nullptr;
      },
      out);
  return out;
}

// A colour cannot change any size, so a redraw is enough and the cached minimum is kept.
void Control::add_theme_color_override(std::string_view n, const Color& c) {
  _color_over[std::string(n)] = c;
  Theme::bump_generation();
  queue_redraw();
}
void Control::add_theme_constant_override(std::string_view n, int v) {
  _const_over[std::string(n)] = v;
  theme_changed();
  // The sort is queued separately because the minimum may stay the same: moving 10 px from the
  // left margin to the right one keeps the sum but shifts the children.
  queue_sort();
}
void Control::add_theme_font_override(std::string_view n, std::shared_ptr<Font> f) {
  _font_over[std::string(n)] = std::move(f);
  theme_changed();
}
void Control::add_theme_font_size_override(std::string_view n, int px) {
  _font_size_over[std::string(n)] = px;
  theme_changed();
}
void Control::add_theme_stylebox_override(std::string_view n, std::shared_ptr<StyleBox> sb) {
  _style_over[std::string(n)] = std::move(sb);
  theme_changed();
  queue_sort();
}
void Control::add_theme_icon_override(std::string_view n, std::shared_ptr<Texture> t) {
  _icon_over[std::string(n)] = std::move(t);
  theme_changed();
}
// The name is erased from every kind of override, so a colour and a constant that share it both
// fall back to the theme.
void Control::remove_theme_override(std::string_view n) {
  std::string k(n);
  _color_over.erase(k);
  _const_over.erase(k);
  _font_over.erase(k);
  _font_size_over.erase(k);
  _style_over.erase(k);
  _icon_over.erase(k);
  theme_changed();
}

}  // namespace engine
