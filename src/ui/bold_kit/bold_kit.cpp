/*
 * Builds ready-styled widgets: skinned buttons, icons, labels, panels and a wallet balance.
 * Artwork comes in through svg_texture(), which keeps its results for the life of the process;
 * surface() wraps it in stretchable style boxes, and skin_button() hangs those on a button's
 * states. tile(), wide() and square() combine such a button with icons or captions that ignore the
 * pointer, so that clicks reach the button itself. The widget builders return a unique_ptr, so the
 * caller owns the result until it is added to a parent.
 */
#include "src/ui/bold_kit/bold_kit.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/svg.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

// Used for node names: the label "Level Up" gives "Tile_LevelUp".
std::string no_spaces(std::string_view s) {
  std::string out;
  for (char ch : s)
    if (ch != ' ') out.push_back(ch);
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  // toupper() is undefined for negative values, hence the cast to unsigned char. It works byte by
  // byte, so in the default C locale letters outside ASCII stay as they are.
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// Eight directions of length 1; 0.7071 is about the square root of one half, so diagonal copies
// move as far as the straight ones and an outline gets an even width.
const Vec2 DIRS[8] = {{1, 0},  {0.7071, 0.7071},   {0, 1},  {-0.7071, 0.7071},
                      {-1, 0}, {-0.7071, -0.7071}, {0, -1}, {0.7071, -0.7071}};

// Stretches a child over its parent and makes it ignore the pointer; otherwise a child lying on a
// button would take its clicks.
void fill(engine::Control* c) {
  c->set_anchors_preset(engine::LayoutPreset::FullRect);
  c->mouse_filter = engine::MouseFilter::Ignore;
}

}  // namespace

std::shared_ptr<engine::Texture> V3::svg_texture(std::string_view rel, double scale) {
  static std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>> cache;
  // The scale is part of the key, so one file at scales 1 and 2 makes two entries, such as
  // "…@2.000000".
  const std::string key = std::string(rel) + "@" + std::to_string(scale);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<engine::Texture> tex;
  if (auto text = engine::read_file(engine::asset_path(rel)))
    if (auto img = engine::rasterize_svg_scaled(*text, scale))
      tex = engine::Texture::from_image(*img);
  // A failed load is stored too, as null: a missing file is tried once and then stays missing
  // until the program ends. The map has no lock, so calls must not overlap between threads.
  cache.emplace(key, tex);
  return tex;
}

std::shared_ptr<engine::StyleBox> V3::surface(std::string_view color, std::string_view state,
                                              std::string_view kind, std::array<double, 4> pad) {
  auto path = [&](std::string_view k) {
    return "assets/ui/v3/surfaces/" + std::string(k) + "_" + std::string(color) + "_" +
           std::string(state) + ".svg";
  };
  auto tex = svg_texture(path(kind));
  // A kind without artwork of its own for this colour and state falls back to the plain button's.
  // If that fails too, the style box is returned with a null texture.
  if (!tex && kind != "button") tex = svg_texture(path("button"));
  auto sb = std::make_shared<engine::StyleBoxTexture>();
  sb->texture = tex;
  // SLICE is measured on artwork DESIGN_WIDTH wide, so the margins grow with the texture: one
  // twice as wide doubles them. The padding is taken as given, without this factor.
  const double k = tex ? tex->width() / DESIGN_WIDTH : 1.0;
  sb->set_texture_margins(SLICE * k, SLICE * k, SLICE * k, SLICE * k);
  sb->set_content_margins(pad[0], pad[1], pad[2], pad[3]);
  return sb;
}

void V3::skin_button(engine::Control* b, std::string_view color, std::string_view kind) {
  if (!b) return;
  // Hovering looks the same as the normal or pressed state, and the empty focus box keeps a focus
  // frame from being drawn.
  b->add_theme_stylebox_override("normal", surface(color, "normal", kind));
  b->add_theme_stylebox_override("hover", surface(color, "normal", kind)->clone());
  b->add_theme_stylebox_override("pressed", surface(color, "pressed", kind));
  b->add_theme_stylebox_override("hover_pressed", surface(color, "pressed", kind)->clone());
  b->add_theme_stylebox_override("disabled", surface(color, "disabled", kind));
  b->add_theme_stylebox_override("focus", std::make_shared<engine::StyleBoxEmpty>());
}

std::unique_ptr<engine::TextureRect> V3::icon(std::string_view name, double side,
                                              const Color& tint) {
  // Rasterized at twice the size so that the icon stays sharp when it is shown larger than the
  // file's own size.
  auto t = std::make_unique<engine::TextureRect>(
      svg_texture("assets/ui/v3/icons/icon_" + std::string(name) + ".svg", 2.0), "V3Icon");
  // With expand set, the texture's size no longer dictates the minimum size, and `side` alone
  // decides it.
  t->expand = true;
  t->update_minimum_size();
  t->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  t->set_custom_minimum_size(Vec2(side, side));
  t->self_modulate = tint;
  t->mouse_filter = engine::MouseFilter::Ignore;
  return t;
}

std::unique_ptr<engine::Control> V3::icon_outlined(std::string_view name, double side,
                                                   const Color& tint, double thick) {
  auto box = std::make_unique<engine::Control>("OutlinedIcon");
  box->set_custom_minimum_size(Vec2(side, side));
  box->mouse_filter = engine::MouseFilter::Ignore;
  // The outline is made of eight ink-coloured copies, each shifted by `thick` in one direction.
  // The tinted icon is added last and so lies on top of them.
  for (const Vec2& d : DIRS) {
    auto* copy = box->add_child(icon(name, side, Color::hex(INK)));
    fill(copy);
    // Opposite sides get the same offset, which moves the copy without changing its size.
    copy->set_offset(engine::Side::Left, d.x * thick);
    copy->set_offset(engine::Side::Right, d.x * thick);
    copy->set_offset(engine::Side::Top, d.y * thick);
    copy->set_offset(engine::Side::Bottom, d.y * thick);
  }
  auto* main = box->add_child(icon(name, side, tint));
  // The name tells the tinted icon apart from the eight copies, for example to change its tint
  // later.
  main->set_name("IconMain");
  fill(main);
  return box;
}

std::shared_ptr<engine::Font> V3::heavy() {
  // Loaded at the first call and shared from then on. A null result is kept as well, so callers
  // have to test for it.
  static std::shared_ptr<engine::Font> f = [] {
    auto base = ThemeBuilder::load_font(ThemeBuilder::BODY_FONT);
    return base ? base->with_embolden(1.15) : nullptr;
  }();
  return f;
}

std::shared_ptr<engine::Font> V3::bold() {
  static std::shared_ptr<engine::Font> f = [] {
    auto base = ThemeBuilder::load_font(ThemeBuilder::BODY_FONT);
    return base ? base->with_embolden(0.7) : nullptr;
  }();
  return f;
}

std::unique_ptr<engine::Label> V3::text(std::string_view s, int size, const Color& color,
                                        bool heavy_font, const Color& outline) {
  auto l = std::make_unique<engine::Label>(std::string(s));
  l->mouse_filter = engine::MouseFilter::Ignore;
  // Without a loaded font there is no override, and the label keeps its theme's font.
  if (auto f = heavy_font ? heavy() : bold()) l->add_theme_font_override("font", f);
  l->add_theme_font_size_override("font_size", size);
  l->add_theme_color_override("font_color", color);
  // Outline and shadow exclude each other: a visible outline makes the shadow transparent, and a
  // transparent outline gives a soft shadow 2 px below instead. Both branches set both properties,
  // so that the theme's values do not show through.
  if (outline.a > 0) {
    l->add_theme_color_override("font_outline_color", outline);
    l->add_theme_constant_override("outline_size", 6);
    l->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 0));
  } else {
    l->add_theme_constant_override("outline_size", 0);
    l->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 0.22));
    l->add_theme_constant_override("shadow_offset_x", 0);
    l->add_theme_constant_override("shadow_offset_y", 2);
  }
  return l;
}

std::shared_ptr<engine::StyleBoxFlat> V3::flat(const Color& bg, double radius, const Color& border,
                                               double bw, std::array<double, 4> pad) {
  auto sb = std::make_shared<engine::StyleBoxFlat>();
  sb->bg_color = bg;
  sb->set_corner_radius_all(radius);
  sb->anti_aliased = true;
  sb->shadow_size = 0;
  sb->border_color = border;
  if (bw > 0) sb->set_border_width_all(bw);
  sb->set_content_margins(pad[0], pad[1], pad[2], pad[3]);
  return sb;
}

std::unique_ptr<engine::Button> V3::tile(std::string_view icon_name, std::string_view label,
                                         std::string_view color, std::function<void()> cb,
                                         Vec2 min_size, int font) {
  auto b = std::make_unique<engine::Button>(std::string(), "Tile_" + no_spaces(label));
  b->focus_mode = engine::FocusMode::None;
  b->set_custom_minimum_size(min_size);
  skin_button(b.get(), color);
  b->set_meta("tooltip", std::string(label));
  auto* col = b->make_child<engine::VBoxContainer>("Column");
  fill(col);
  // The larger inset at the bottom moves the centred content up by 3 px.
  col->set_offset(engine::Side::Top, 6);
  col->set_offset(engine::Side::Bottom, -12);
  col->alignment = engine::BoxAlignment::Center;
  col->add_theme_constant_override("separation", 2);
  // The icon takes 44 percent of the height, up to 48 px: a tile 96 px high gets about 42 px, and
  // from about 110 px on it stays at 48.
  auto ic = icon_outlined(icon_name, std::min(48.0, 0.44 * min_size.y), Color(1, 1, 1, 1));
  ic->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  col->add_child(std::move(ic));
  auto cap = text(upper(label), font, Color(1, 1, 1, 1), true, Color::hex(INK));
  cap->add_theme_constant_override("outline_size", 8);
  cap->set_horizontal_alignment(engine::HAlign::Center);
  cap->set_name("Caption");
  // Keeps the label's original spelling, because the caption itself is in capitals.
  cap->set_meta("plain", std::string(label));
  col->add_child(std::move(cap));
  // Calling an empty std::function throws, so a button without a callback gets no connection.
  if (cb) b->pressed.connect(b.get(), [cb = std::move(cb)] { cb(); });
  UIKit::juice(b.get());
  return b;
}

std::unique_ptr<engine::Button> V3::wide(std::string_view icon_name, std::string_view label,
                                         std::string_view color, std::function<void()> cb,
                                         Vec2 min_size, int font, const Color& ink) {
  auto b = std::make_unique<engine::Button>(std::string(), "Wide_" + no_spaces(label));
  b->focus_mode = engine::FocusMode::None;
  b->set_custom_minimum_size(min_size);
  skin_button(b.get(), color);
  auto* row = b->make_child<engine::HBoxContainer>("Row");
  fill(row);
  row->set_offset(engine::Side::Bottom, -4);
  row->alignment = engine::BoxAlignment::Center;
  // A gap of a third of the font size, but at least 8 px: size 30 gives 10, size 20 gives 8.
  row->add_theme_constant_override("separation", std::max(8, font / 3));
  // Pure white ink selects the outlined look; any other colour, even a slightly transparent white,
  // gets a plain icon and caption with a light shadow.
  const bool outlined = ink == Color(1, 1, 1, 1);
  if (!icon_name.empty()) {
    std::unique_ptr<engine::Control> ic;
    if (outlined)
      ic = icon_outlined(icon_name, 1.2 * font, ink);
    else
      ic = icon(icon_name, 1.15 * font, ink);
    ic->set_name("Icon");
    ic->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    row->add_child(std::move(ic));
  }
  // The transparent outline sends text() into its shadow branch, and the dark shadow set there is
  // replaced by a light one below.
  auto cap = text(label, font, ink, true, outlined ? Color::hex(INK) : Color(0, 0, 0, 0));
  cap->set_name("Caption");
  if (outlined) {
    cap->add_theme_constant_override("outline_size", 8);
  } else {
    cap->add_theme_color_override("font_shadow_color", Color(1, 1, 1, 0.35));
  }
  cap->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  row->add_child(std::move(cap));
  if (cb) b->pressed.connect(b.get(), [cb = std::move(cb)] { cb(); });
  UIKit::juice(b.get());
  return b;
}

std::unique_ptr<engine::Button> V3::square(std::string_view icon_kind, std::string_view color,
                                           std::function<void()> cb, double side, bool uikit_icon) {
  auto b = std::make_unique<engine::Button>(std::string(), "Square");
  b->focus_mode = engine::FocusMode::None;
  b->set_custom_minimum_size(Vec2(side, side));
  skin_button(b.get(), color);
  auto* box = b->make_child<engine::Control>("IconBox");
  box->mouse_filter = engine::MouseFilter::Ignore;
  // Half the side in size, centred across and slightly above the middle: for a side of 100 the box
  // starts at (25, 24) and measures 50.
  box->set_rect(engine::Rect2(0.25 * side, 0.24 * side, side / 2, side / 2));
  // Passes 0 to 7 add the ink copies and pass 8 the tinted icon on top. DIRS has eight entries, so
  // it must not be read in the last pass.
  for (int i = 0; i <= 8; ++i) {
    const bool top = i == 8;
    const Color tint = top ? Color(1, 1, 1, 1) : Color::hex(INK);
    std::unique_ptr<engine::Control> ic;
    if (uikit_icon)
      ic = UIKit::icon(icon_kind, tint, side / 2);
    else
      ic = icon(icon_kind, side / 2, tint);
    engine::Control* c = box->add_child(std::move(ic));
    fill(c);
    if (!top) {
      const Vec2 d = DIRS[i] * 2.5;
      c->set_offset(engine::Side::Left, d.x);
      c->set_offset(engine::Side::Right, d.x);
      c->set_offset(engine::Side::Top, d.y);
      c->set_offset(engine::Side::Bottom, d.y);
    } else {
      c->set_name("IconMain");
    }
  }
  if (cb) b->pressed.connect(b.get(), [cb = std::move(cb)] { cb(); });
  UIKit::juice(b.get());
  return b;
}

namespace {

// The balance label of a wallet pill: follows wallet_changed until it first leaves the tree.
class WalletLabel : public engine::Label {
 public:
  explicit WalletLabel(std::string currency)
      : engine::Label({}, "Balance"), _currency(std::move(currency)) {}
  void enter_tree() override {
    engine::Label::enter_tree();
    // Once the label has left a tree it does not connect again and keeps its last text; the test
    // for a connection prevents a second one.
    if (_done || _conn.connected()) return;
    if (GameState* gs = GameState::get(*tree())) {
      _conn = gs->wallet_changed.connect(this, [this] { refresh(); });
      // The signal reports later changes, so the present balance has to be fetched once by hand.
      refresh();
    }
  }
  void exit_tree() override {
    // Disconnects before the base class leaves the tree, so no wallet change can reach the label
    // from then on.
    _conn.disconnect();
    _done = true;
    engine::Label::exit_tree();
  }
  void refresh() {
    if (GameState* gs = tree() ? GameState::get(*tree()) : nullptr)
      set_text(UIKit::fmt(gs->balance(_currency)));
  }

 private:
  std::string _currency;
  engine::ScopedConnection _conn;
  bool _done = false;
};

}  // namespace

std::unique_ptr<engine::PanelContainer> V3::wallet_pill(std::string_view currency,
                                                        const Color& bg) {
  auto p = std::make_unique<engine::PanelContainer>();
  p->set_name("WalletPill");
  p->mouse_filter = engine::MouseFilter::Ignore;
  p->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  p->add_theme_stylebox_override("panel", flat(bg, 16, Color(1, 1, 1, 0.22), 2, {10, 4, 16, 4}));
  auto* row = p->make_child<engine::HBoxContainer>("Row");
  row->add_theme_constant_override("separation", 8);
  row->mouse_filter = engine::MouseFilter::Ignore;
  auto pic = std::make_unique<engine::TextureRect>(UIKit::currency_texture(currency), "Picture");
  pic->expand = true;
  pic->update_minimum_size();
  pic->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  pic->set_custom_minimum_size(Vec2(30, 30));
  pic->mouse_filter = engine::MouseFilter::Ignore;
  row->add_child(std::move(pic));
  // The label is empty until it enters a tree that has a GameState, because only then does it
  // fetch the balance.
  auto l = std::make_unique<WalletLabel>(std::string(currency));
  l->mouse_filter = engine::MouseFilter::Ignore;
  if (auto f = heavy()) l->add_theme_font_override("font", f);
  l->add_theme_font_size_override("font_size", 22);
  l->add_theme_color_override("font_color", Color(1, 1, 1, 1));
  l->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 0.22));
  l->add_theme_constant_override("shadow_offset_y", 2);
  // Right alignment within a minimum width of 64 px keeps the pill's width steady while short
  // balances gain or lose digits.
  l->set_horizontal_alignment(engine::HAlign::Right);
  l->set_custom_minimum_size(Vec2(64, 0));
  l->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  row->add_child(std::move(l));
  return p;
}

}  // namespace tumblo
