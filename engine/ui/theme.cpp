/*
 * Stores theme items in one map per kind, keyed by type and name, and builds the fallback theme.
 * Setters write an entry and then bump a counter shared by all themes, which tells caches of
 * looked-up items that they are stale. Getters search this theme alone and answer null when it has
 * no entry; walking up variations, ancestors and other themes is left to the caller.
 */
#include "engine/ui/theme.hpp"

#include <atomic>

namespace engine {

namespace {
// Starts at 1, so a stamp initialised to 0 differs from it.
std::atomic<uint64_t> g_generation{1};
}  // namespace

uint64_t Theme::generation() {
  return g_generation.load(std::memory_order_relaxed);
}

// Relaxed order keeps the count itself exact but publishes no other writes, so it does not make it
// valid to change a theme's maps on one thread while another reads them.
void Theme::bump_generation() {
  g_generation.fetch_add(1, std::memory_order_relaxed);
}

// Puts the type first: name "normal" and type "Button" give "Button/normal". The string is owned
// by the caller, as a stored key must be.
std::string Theme::key(std::string_view name, std::string_view type) {
  std::string k;
  k.reserve(type.size() + name.size() + 1);
  k.append(type);
  k.push_back('/');
  k.append(name);
  return k;
}

// Has to build exactly the same text as key(), or stored entries would not be found. Reusing the
// buffer avoids an allocation per lookup once it has grown. A second call on the same thread
// overwrites the first result, so use the view at once and do not keep it.
std::string_view Theme::lookup_key(std::string_view name, std::string_view type) {
  thread_local std::string k;
  k.assign(type);
  k.push_back('/');
  k.append(name);
  return k;
}

void Theme::set_color(std::string_view n, std::string_view t, const Color& c) {
  // Adds the entry or replaces it in place, so a pointer got earlier from color() then reads the
  // new colour.
  _colors[key(n, t)] = c;
  // Comes after the write and runs even if the colour is the same, so setting items every frame
  // keeps making caches stale.
  bump_generation();
}
void Theme::set_constant(std::string_view n, std::string_view t, int v) {
  _constants[key(n, t)] = v;
  bump_generation();
}
void Theme::set_font(std::string_view n, std::string_view t, std::shared_ptr<Font> f) {
  _fonts[key(n, t)] = std::move(f);
  bump_generation();
}
void Theme::set_font_size(std::string_view n, std::string_view t, int px) {
  _font_sizes[key(n, t)] = px;
  bump_generation();
}
// The box is shared, not copied. Later edits made directly to it do not pass through here and so
// do not bump the generation.
void Theme::set_stylebox(std::string_view n, std::string_view t, std::shared_ptr<StyleBox> sb) {
  _styles[key(n, t)] = std::move(sb);
  bump_generation();
}
void Theme::set_icon(std::string_view n, std::string_view t, std::shared_ptr<Texture> tex) {
  _icons[key(n, t)] = std::move(tex);
  bump_generation();
}
void Theme::set_type_variation(std::string_view v, std::string_view base) {
  // Registering a variation again replaces its base.
  _variations[std::string(v)] = base;
  bump_generation();
}

// Goes one level only; for a variation of a variation, call again with the result until it is
// empty.
std::string Theme::type_variation_base(std::string_view v) const {
  if (_variations.empty()) return {};
  auto it = _variations.find(v);
  return it == _variations.end() ? std::string() : it->second;
}

// The pointer refers into the map. Adding other entries leaves it valid, since unordered_map does
// not move its elements when it rehashes, but it must not outlive the theme.
const Color* Theme::color(std::string_view n, std::string_view t) const {
  // Skips building and hashing the key when the theme holds no colours at all.
  if (_colors.empty()) return nullptr;
  auto it = _colors.find(lookup_key(n, t));
  return it == _colors.end() ? nullptr : &it->second;
}

// Returns a pointer so that a stored 0 can be told from a constant that is not set.
const int* Theme::constant(std::string_view n, std::string_view t) const {
  if (_constants.empty()) return nullptr;
  auto it = _constants.find(lookup_key(n, t));
  return it == _constants.end() ? nullptr : &it->second;
}

// Null means either no entry or an entry that was set to null.
std::shared_ptr<Font> Theme::font(std::string_view n, std::string_view t) const {
  if (_fonts.empty()) return nullptr;
  auto it = _fonts.find(lookup_key(n, t));
  return it == _fonts.end() ? nullptr : it->second;
}

const int* Theme::font_size(std::string_view n, std::string_view t) const {
  if (_font_sizes.empty()) return nullptr;
  auto it = _font_sizes.find(lookup_key(n, t));
  return it == _font_sizes.end() ? nullptr : &it->second;
}

std::shared_ptr<StyleBox> Theme::stylebox(std::string_view n, std::string_view t) const {
  if (_styles.empty()) return nullptr;
  auto it = _styles.find(lookup_key(n, t));
  return it == _styles.end() ? nullptr : it->second;
}

// Separates the two cases that stylebox() answers alike: an entry set to null counts as present
// here.
bool Theme::has_stylebox(std::string_view n, std::string_view t) const {
  return !_styles.empty() && _styles.count(lookup_key(n, t)) > 0;
}

std::shared_ptr<Texture> Theme::icon(std::string_view n, std::string_view t) const {
  if (_icons.empty()) return nullptr;
  auto it = _icons.find(lookup_key(n, t));
  return it == _icons.end() ? nullptr : it->second;
}

namespace {

// Makes a new box on each call, so changing the one got for one item leaves the others as they
// are. With the default width of 0 the border takes no room.
std::shared_ptr<StyleBoxFlat> flat(Color bg, double radius = 4, Color border = Color(0, 0, 0, 0),
                                   double bw = 0) {
  auto s = std::make_shared<StyleBoxFlat>();
  s->bg_color = bg;
  s->set_corner_radius_all(radius);
  s->border_color = border;
  s->set_border_width_all(bw);
  s->corner_detail = 4;
  s->set_content_margins(8, 4, 8, 4);
  return s;
}

std::shared_ptr<Theme> make_default() {
  auto t = std::make_shared<Theme>();
  t->default_font_size = 16;
  const Color text(0.88, 0.88, 0.88), dim(0.55, 0.55, 0.55);
  t->set_color("font_color", "Label", text);
  t->set_color("font_outline_color", "Label", Color(0, 0, 0, 1));
  // Zero alpha makes the shadow invisible until a theme gives it a colour.
  t->set_color("font_shadow_color", "Label", Color(0, 0, 0, 0));
  // These types share colours but get separate boxes, so one can be restyled alone.
  for (const char* type : {"Button", "CheckButton", "OptionButton"}) {
    t->set_stylebox("normal", type, flat(Color(0.2, 0.23, 0.27)));
    t->set_stylebox("hover", type, flat(Color(0.26, 0.29, 0.34)));
    t->set_stylebox("pressed", type, flat(Color(0.12, 0.14, 0.17)));
    t->set_stylebox("hover_pressed", type, flat(Color(0.14, 0.16, 0.2)));
    t->set_stylebox("disabled", type, flat(Color(0.2, 0.23, 0.27, 0.5)));
    auto focus = flat(Color(0, 0, 0, 0), 4, Color(1, 1, 1, 0.75), 2);
    // Leaves only the border ring, so a focus box drawn over the button does not hide it.
    focus->draw_center = false;
    t->set_stylebox("focus", type, focus);
    for (const char* c : {"font_color", "font_hover_color", "font_pressed_color",
                          "font_hover_pressed_color", "font_focus_color"})
      t->set_color(c, type, text);
    t->set_color("font_disabled_color", type, dim);
    t->set_color("font_outline_color", type, Color(0, 0, 0, 1));
    t->set_constant("h_separation", type, 4);
  }
  t->set_stylebox("panel", "Panel", flat(Color(0.13, 0.15, 0.18)));
  t->set_stylebox("panel", "PanelContainer", flat(Color(0.13, 0.15, 0.18)));
  t->set_stylebox("normal", "LineEdit", flat(Color(0.1, 0.11, 0.13), 4, Color(0.3, 0.3, 0.3), 1));
  t->set_stylebox("focus", "LineEdit", flat(Color(0, 0, 0, 0), 4, Color(1, 1, 1, 0.75), 1));
  t->set_color("font_color", "LineEdit", text);
  t->set_color("font_placeholder_color", "LineEdit", Color(0.88, 0.88, 0.88, 0.5));
  t->set_color("caret_color", "LineEdit", text);
  t->set_color("selection_color", "LineEdit", Color(0.3, 0.5, 0.9, 0.5));
  t->set_stylebox("background", "ProgressBar", flat(Color(0.1, 0.11, 0.13)));
  t->set_stylebox("fill", "ProgressBar", flat(Color(0.3, 0.55, 0.9)));
  t->set_color("font_color", "ProgressBar", text);
  // No grabber icon is set for this type, so with these items alone a slider shows just its track
  // and filled part, and its grabber width is 0.
  t->set_stylebox("slider", "HSlider", flat(Color(0.1, 0.11, 0.13), 3));
  t->set_stylebox("grabber_area", "HSlider", flat(Color(0.3, 0.55, 0.9), 3));
  t->set_stylebox("grabber_area_highlight", "HSlider", flat(Color(0.4, 0.65, 1.0), 3));
  t->set_stylebox("panel", "PopupPanel", flat(Color(0.16, 0.18, 0.22), 6));
  t->set_stylebox("panel", "PopupMenu", flat(Color(0.16, 0.18, 0.22), 6));
  t->set_constant("separation", "BoxContainer", 4);
  t->set_constant("separation", "HBoxContainer", 4);
  t->set_constant("separation", "VBoxContainer", 4);
  t->set_constant("h_separation", "GridContainer", 4);
  t->set_constant("v_separation", "GridContainer", 4);
  t->set_constant("h_separation", "FlowContainer", 4);
  t->set_constant("v_separation", "FlowContainer", 4);
  return t;
}

}  // namespace

// Built on the first call; the language makes that initialisation happen once even with several
// threads. Building runs the setters, so that call also moves generation(). The theme is shared,
// so a change to it reaches every control that falls back to it.
const std::shared_ptr<Theme>& Theme::default_theme() {
  static const std::shared_ptr<Theme> t = make_default();
  return t;
}

}  // namespace engine
