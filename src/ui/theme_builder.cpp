/*
 * Builds the theme that styles the widgets, from flat boxes drawn in code and from pictures where
 * these can be loaded. build first gives the button types a drawn look, then lays the pictured
 * look over it, so a missing picture leaves the drawn one standing. Pictures come through one
 * shared cache and fonts through function-local statics, so repeated calls do not read the same
 * file again. Sizes and margins are in left, top, right, bottom order throughout.
 */
#include "src/ui/theme_builder.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Side;
using engine::StyleBox;
using engine::StyleBoxFlat;
using engine::Theme;

constexpr std::string_view BUTTON = "Button";
const Color WARM_SHADOW(0.29, 0.18, 0.08, 0.28);

// The rows in build fill this by position, so the order of the fields matters: four colours, then
// font size, corner radius and bottom border width.
struct ButtonLook {
  std::string_view name;  // "" for the base button type
  Color fill, border, text, outline;
  int font_size;
  double radius = 20;
  double bottom = 7;
};

void set_margins(StyleBox& sb, double l, double t, double r, double b) {
  sb.set_content_margins(l, t, r, b);
}

std::string type_of(const ButtonLook& l) {
  return l.name.empty() ? "Button" : std::string(l.name);
}

// Registers one button type with a box for each state, all derived from the one look. The types
// other than the base become variations of Button, and skinned_button may later replace the boxes
// but not the focus ring, colours or sizes set here.
void drawn_button(Theme& th, const ButtonLook& l) {
  const std::string t = type_of(l);
  if (!l.name.empty()) th.set_type_variation(t, BUTTON);
  auto normal = ThemeBuilder::box(l.fill, l.radius, l.border, 3, l.bottom, 4);
  auto hover = ThemeBuilder::box(l.fill.lightened(0.08), l.radius, l.border, 3, l.bottom, 5);
  // A pressed button looks pushed in: the thick bottom border shrinks to 3, the shadow to 1, and
  // the top margin grows from box's 10 to 14 so the content moves down.
  auto pressed = ThemeBuilder::box(l.fill.darkened(0.08), l.radius, l.border, 3, 3, 1);
  pressed->set_content_margin(Side::Top, 14);
  auto disabled = ThemeBuilder::box(l.fill.lerp(Color::hex("b9b2a6"), 0.65), l.radius,
                                    l.border.lerp(Color::hex("8f877a"), 0.6), 3, l.bottom, 0);
  // Only a ring: the fill is transparent, and the bottom of -1 keeps the border equally thick on
  // all sides. The radius is 4 larger than the button's.
  auto focus = ThemeBuilder::box(Color(0, 0, 0, 0), l.radius + 4, Color(1, 1, 1, 0.9), 3, -1, 0);
  for (auto* sb : {normal.get(), hover.get(), pressed.get(), disabled.get()}) {
    sb->set_content_margin(Side::Left, 22);
    sb->set_content_margin(Side::Right, 22);
  }
  th.set_stylebox("normal", t, normal);
  th.set_stylebox("hover", t, hover);
  th.set_stylebox("pressed", t, pressed);
  th.set_stylebox("hover_pressed", t, pressed);
  th.set_stylebox("disabled", t, disabled);
  th.set_stylebox("focus", t, focus);
  for (const char* n : {"font_color", "font_hover_color", "font_pressed_color",
                        "font_hover_pressed_color", "font_focus_color"})
    th.set_color(n, t, l.text);
  th.set_color("font_disabled_color", t, l.text.lerp(Color::hex("9a9188"), 0.6));
  th.set_color("font_outline_color", t, l.outline);
  // A fully transparent outline colour means no outline, so its size is set to 0 as well.
  th.set_constant("outline_size", t, l.outline.a > 0 ? 6 : 0);
  th.set_constant("h_separation", t, 10);
  th.set_constant("icon_max_width", t, 40);
  th.set_font_size("font_size", t, l.font_size);
}

// Puts pictures over the look from drawn_button, so it must run after it. The normal picture
// decides for the whole type: if it cannot be loaded, nothing is changed and the drawn boxes
// remain.
void skinned_button(Theme& th, std::string_view type, std::string_view variant) {
  auto normal = ThemeBuilder::btn_tex(variant, false);
  if (ThemeBuilder::is_fallback(normal)) return;
  // A clone, because the tint below would otherwise brighten the normal state too.
  auto hover = normal->clone();
  if (auto* t = dynamic_cast<engine::StyleBoxTexture*>(hover.get()))
    t->modulate = Color(1.04, 1.04, 1.04, 1);
  auto pressed = ThemeBuilder::btn_tex(variant, true);
  th.set_stylebox("normal", type, normal);
  th.set_stylebox("hover", type, hover);
  th.set_stylebox("pressed", type, pressed);
  th.set_stylebox("hover_pressed", type, pressed);
  th.set_stylebox("disabled", type, ThemeBuilder::btn_tex("disabled", false));
}

// Sets one text style. "Label" is the base type and is not made a variation of itself. A null font
// sets no font for the type, and the shadow is switched off through a transparent colour.
void label(Theme& th, std::string_view type, const std::shared_ptr<engine::Font>& font, int size,
           const Color& color, const Color& outline, int outline_size) {
  const std::string t(type);
  if (t != "Label") th.set_type_variation(t, "Label");
  if (font) th.set_font("font", t, font);
  th.set_font_size("font_size", t, size);
  th.set_color("font_color", t, color);
  th.set_color("font_outline_color", t, outline);
  th.set_constant("outline_size", t, outline_size);
  th.set_color("font_shadow_color", t, Color(0, 0, 0, 0));
}

// Gives a type its background; as with label, the base type PanelContainer is not registered as
// its own variation.
void panel(Theme& th, std::string_view type, std::shared_ptr<StyleBox> sb) {
  const std::string t(type);
  if (t != "PanelContainer") th.set_type_variation(t, "PanelContainer");
  th.set_stylebox("panel", t, std::move(sb));
}

}  // namespace

// Makes a new flat box on every call, so callers can change the result without touching another
// style. A border width of 0 skips the bottom width as well, and a negative bottom leaves all four
// sides equal.
std::shared_ptr<engine::StyleBoxFlat> ThemeBuilder::box(const Color& bg, double radius,
                                                        const Color& border, double bw,
                                                        double bottom, double shadow) {
  auto sb = std::make_shared<StyleBoxFlat>();
  sb->bg_color = bg;
  sb->set_corner_radius_all(radius);
  sb->corner_detail = 6;
  sb->anti_aliased = true;
  sb->border_color = border;
  if (bw > 0) {
    sb->set_border_width_all(bw);
    // Must follow set_border_width_all, which would overwrite it.
    if (bottom >= 0) sb->border_width[static_cast<int>(Side::Bottom)] = bottom;
  }
  if (shadow > 0) {
    sb->shadow_color = WARM_SHADOW;
    // The blur size is whole pixels while the offset keeps its fraction: a shadow of 4 gives size
    // 4 and a drop of 2.4 px.
    sb->shadow_size = std::floor(shadow);
    sb->shadow_offset = engine::Vec2(0, 0.6 * shadow);
  } else {
    sb->shadow_size = 0;
  }
  // Default padding that callers override afterwards where they need another.
  set_margins(*sb, 16, 10, 16, 10);
  return sb;
}

namespace {

using TextureCache = std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>>;

// Packaged pictures never change while the program runs; every style shares one texture.
TextureCache& texture_cache() {
  // Created on the first call, so it is ready even for a caller that runs during static
  // initialisation.
  static TextureCache cache;
  return cache;
}

}  // namespace

// Tells whether load_texture has already handled this path. An entry is kept for a failed load
// too, so true does not promise a usable texture.
bool ThemeBuilder::texture_loaded(std::string_view rel) {
  return texture_cache().contains(rel);
}

// Reads a picture at most once per path. A failure is stored as null, so a missing file costs one
// attempt, and a file added later is not picked up while the program runs.
std::shared_ptr<engine::Texture> ThemeBuilder::load_texture(std::string_view rel) {
  TextureCache& cache = texture_cache();
  if (auto it = cache.find(rel); it != cache.end()) return it->second;
  std::shared_ptr<engine::Texture> tex;
  if (auto img = engine::load_png(engine::asset_path(rel))) tex = engine::Texture::from_image(*img);
  cache.emplace(std::string(rel), tex);
  return tex;
}

// Makes a pictured style box, or a flat cream one when the picture is missing, so the result is
// never null. Each call gives a new box around the shared texture. The texture margins describe
// the picture's borders, the content margins the padding inside; with tile set, both axes use
// TileFit instead of the default stretching.
std::shared_ptr<StyleBox> ThemeBuilder::tex(std::string_view name,
                                            const std::array<double, 4>& margins,
                                            const std::array<double, 4>& content, bool tile) {
  auto texture = load_texture("assets/ui/" + std::string(name) + ".png");
  if (!texture) {
    auto fb = box(c(CREAM), 18);
    set_margins(*fb, 16, 10, 16, 10);
    return fb;
  }
  auto sb = std::make_shared<engine::StyleBoxTexture>();
  sb->texture = texture;
  sb->set_texture_margins(margins[0], margins[1], margins[2], margins[3]);
  set_margins(*sb, content[0], content[1], content[2], content[3]);
  if (tile) {
    sb->axis_stretch_horizontal = engine::AxisStretch::TileFit;
    sb->axis_stretch_vertical = engine::AxisStretch::TileFit;
  }
  return sb;
}

// Tells the two results of tex apart by type. Anything that is not a textured box counts as a
// fallback, a null pointer included.
bool ThemeBuilder::is_fallback(const std::shared_ptr<StyleBox>& sb) {
  return !dynamic_cast<const engine::StyleBoxTexture*>(sb.get());
}

// The variant "primary" when pressed becomes assets/ui/sb_btn_primary_pressed.png. The vertical
// padding adds up to 27 in both states (10 + 17 and 14 + 13), so pressing moves the content down
// by 4 px without changing the height.
std::shared_ptr<StyleBox> ThemeBuilder::btn_tex(std::string_view variant, bool pressed) {
  const std::string name = "sb_btn_" + std::string(variant) + (pressed ? "_pressed" : "");
  return pressed ? tex(name, BTN_M, {22, 14, 22, 13}) : tex(name, BTN_M, {22, 10, 22, 17});
}

// In this and the four styles below, the texture margin at the bottom is 9 px larger than at the
// top and the content margin 6 px larger. The numbers belong to the pictures and must change with
// them.
std::shared_ptr<StyleBox> ThemeBuilder::card_tex() {
  return tex("sb_card", {26, 26, 26, 35}, {16, 12, 16, 18});
}
std::shared_ptr<StyleBox> ThemeBuilder::panel_tex() {
  return tex("sb_panel_frame", {32, 32, 32, 41}, {22, 18, 22, 24}, true);
}
std::shared_ptr<StyleBox> ThemeBuilder::wood_panel_tex() {
  return tex("sb_panel_wood", {36, 36, 36, 45}, {16, 16, 16, 22}, true);
}
std::shared_ptr<StyleBox> ThemeBuilder::plank_tex() {
  return tex("sb_plank", {26, 26, 26, 35}, {16, 8, 16, 14}, true);
}
std::shared_ptr<StyleBox> ThemeBuilder::soft_tex() {
  return tex("sb_soft", {26, 26, 26, 35}, {16, 12, 16, 18});
}

// Paints a switch pixel by pixel: a capsule of radius 18 around the line from x 18 to 46 at y 18,
// with a white knob of radius 14 at one end of that line.
engine::Image ThemeBuilder::toggle_image(bool on) {
  engine::Image img;
  img.width = 64;
  img.height = 36;
  // Four bytes per pixel, all zero, so the corners outside the track start transparent.
  img.pixels.assign(64 * 36 * 4, 0);
  const Color track = on ? c(LEAF) : c("cdbfa6");
  const double kx = on ? 46 : 18;
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // The nearest point of the track's axis is taken at the pixel's corner, its distance
      // from the pixel's centre.
      const double ax = std::clamp(static_cast<double>(x), 18.0, 46.0);
      const double d = std::hypot(px - ax, py - 18.0);
      // Coverage falls from 1 to 0 over one pixel, which smooths the edge. Pixel (32, 0) is 17.51
      // from the axis, so its coverage is 0.49 and its alpha byte 126.
      double cov = std::clamp(18.0 - d, 0.0, 1.0);
      Color col = cov > 0 ? Color(track.r, track.g, track.b, cov) : Color(0, 0, 0, 0);
      const double kc = std::clamp(14.0 - std::hypot(px - kx, py - 18.0), 0.0, 1.0);
      // Blends alpha along with the colour, so the knob is fully opaque where kc is 1.
      if (kc > 0) col = col.lerp(Color(1, 1, 1, 1), kc);
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * 64 + x) * 4];
      p[0] = static_cast<uint8_t>(std::lround(std::clamp(col.r, 0.0, 1.0) * 255));
      p[1] = static_cast<uint8_t>(std::lround(std::clamp(col.g, 0.0, 1.0) * 255));
      p[2] = static_cast<uint8_t>(std::lround(std::clamp(col.b, 0.0, 1.0) * 255));
      p[3] = static_cast<uint8_t>(std::lround(std::clamp(col.a, 0.0, 1.0) * 255));
    }
  }
  return img;
}

// Loads a font and attaches the symbol font as its fallback. The symbol font is loaded on the
// first call and shared by later ones; if it is missing, the font is returned without a fallback,
// and if the font itself is missing, null is returned.
std::shared_ptr<engine::Font> ThemeBuilder::load_font(std::string_view path) {
  auto font = engine::Font::load(engine::data_path(path));
  static const std::shared_ptr<engine::Font> symbols =
      engine::Font::load(engine::data_path(SYMBOL_FONT));
  if (font && symbols) font->add_fallback(symbols);
  return font;
}

// The base font is loaded once, but with_embolden is applied anew on every call. A failed load is
// remembered as well and gives null each time.
std::shared_ptr<engine::Font> ThemeBuilder::body_font() {
  static std::shared_ptr<engine::Font> base = load_font(BODY_FONT);
  return base ? base->with_embolden(BODY_EMBOLDEN) : nullptr;
}

// Every caller shares this one font object, so a change made to it would show everywhere.
std::shared_ptr<engine::Font> ThemeBuilder::display_font() {
  static std::shared_ptr<engine::Font> f = load_font(DISPLAY_FONT);
  return f;
}

// Later calls overwrite earlier ones for the same name and type, so the order of the button steps
// matters: drawn looks, then pictures. Missing pictures or fonts do not stop the build.
std::shared_ptr<Theme> ThemeBuilder::build() {
  auto th = std::make_shared<Theme>();
  auto body = body_font();
  auto display = display_font();
  th->default_font = body;
  th->default_font_size = 20;

  const Color clear(0, 0, 0, 0);
  label(*th, "Label", body, 20, c(INK), clear, 0);
  label(*th, "TitleLabel", display, 44, Color(1, 1, 1, 1), c(WOOD_DEEP), 10);
  label(*th, "HeaderLabel", display, 28, c(INK), clear, 0);
  label(*th, "CaptionLabel", body, 16, c(INK_SOFT), clear, 0);
  label(*th, "ValueLabel", display, 22, Color(1, 1, 1, 1), Color(0.2, 0.12, 0.05, 0.85), 6);
  label(*th, "BadgeLabel", display, 16, Color(1, 1, 1, 1), Color(0.2, 0.12, 0.05, 0.7), 4);
  // The text colour is stored under both names, so either lookup finds it.
  th->set_color("default_color", "RichTextLabel", c(INK));
  th->set_color("font_color", "RichTextLabel", c(INK));

  // The numbers at the end of a row are font size, radius and bottom border: PrimaryButton has 32,
  // 26 and 9. Rows with `clear` as outline get no text outline.
  const ButtonLook looks[] = {
      {"", c(CREAM), c(WOOD), c(INK), clear, 22, 20, 7},
      {"PrimaryButton", c(LEAF), c(LEAF_DARK), Color(1, 1, 1, 1), c("2f6e22"), 32, 26, 9},
      {"AccentButton", c(GOLD), c(GOLD_DARK), Color(1, 1, 1, 1), c("a8650c"), 26, 22, 8},
      {"WoodButton", c(WOOD), c(WOOD_DARK), c("fff4dc"), c(WOOD_DEEP), 22, 20, 7},
      {"DangerButton", c("ff7b6b"), c("c8463b"), Color(1, 1, 1, 1), c("8e2d24"), 22, 20, 7},
      {"IconButton", c(CREAM), c(WOOD), c(INK), clear, 18, 40, 6},
      {"ChipButton", c(CREAM_2), c(CREAM_3), c(INK), clear, 18, 18, 4},
  };
  for (const ButtonLook& l : looks) drawn_button(*th, l);
  // Set on the base type only; the other looks are registered as its variations.
  if (display) th->set_font("font", "Button", display);

  skinned_button(*th, "Button", "cream");
  skinned_button(*th, "PrimaryButton", "primary");
  skinned_button(*th, "AccentButton", "accent");
  skinned_button(*th, "WoodButton", "wood");
  skinned_button(*th, "DangerButton", "danger");
  skinned_button(*th, "ChipButton", "chip");

  // IconButton has its own round picture and margins, so it is not in the list above. Its disabled
  // and focus boxes stay the drawn ones. Pressing shifts the content by 2 px while the vertical
  // padding still adds up to 14.
  auto round = tex("sb_round_cream", {30, 29, 30, 35}, {6, 6, 6, 8});
  if (!is_fallback(round)) {
    th->set_stylebox("normal", "IconButton", round);
    th->set_stylebox("hover", "IconButton", round->clone());
    auto pressed = tex("sb_round_cream_pressed", {30, 29, 30, 35}, {6, 8, 6, 6});
    th->set_stylebox("pressed", "IconButton", pressed);
    th->set_stylebox("hover_pressed", "IconButton", pressed);
  }

  // Tabs do not pass through drawn_button, so each state, colour and size is set here.
  th->set_type_variation("TabButton", BUTTON);
  {
    auto normal = box(c(CREAM_2), 18, c(CREAM_3), 3, 5, 0);
    normal->set_content_margin(Side::Left, 18);
    normal->set_content_margin(Side::Right, 18);
    auto hover = box(c(CREAM), 18, c(CREAM_3), 3, 5, 0);
    auto pressed = box(c(LEAF), 18, c(LEAF_DARK), 3, 5, 3);
    pressed->set_content_margin(Side::Left, 18);
    pressed->set_content_margin(Side::Right, 18);
    // The flat boxes are the default, and the pictures replace all four together, judged by the
    // normal tab picture alone. The chosen tab uses a different variant, "tabon", in its pressed
    // form.
    std::shared_ptr<StyleBox> n = normal, h = hover, p = pressed, d = normal;
    auto tab = btn_tex("tab");
    if (!is_fallback(tab)) {
      n = tab;
      h = tab->clone();
      d = tab->clone();
      p = btn_tex("tabon", true);
    }
    th->set_stylebox("normal", "TabButton", n);
    th->set_stylebox("hover", "TabButton", h);
    th->set_stylebox("pressed", "TabButton", p);
    th->set_stylebox("hover_pressed", "TabButton", p);
    th->set_stylebox("disabled", "TabButton", d);
    // An empty box, so a focused tab shows no ring.
    th->set_stylebox("focus", "TabButton", std::make_shared<engine::StyleBoxEmpty>());
    th->set_color("font_color", "TabButton", c(INK_SOFT));
    th->set_color("font_hover_color", "TabButton", c(INK));
    th->set_color("font_pressed_color", "TabButton", Color(1, 1, 1, 1));
    th->set_color("font_hover_pressed_color", "TabButton", Color(1, 1, 1, 1));
    th->set_color("font_outline_color", "TabButton", c(LEAF_DARK));
    // Size 0 keeps the outline off even though a colour is set for it.
    th->set_constant("outline_size", "TabButton", 0);
    th->set_font_size("font_size", "TabButton", 20);
    if (display) th->set_font("font", "TabButton", display);
  }

  panel(*th, "PanelContainer", panel_tex());
  panel(*th, "CardPanel", card_tex());
  panel(*th, "WoodPanel", wood_panel_tex());
  panel(*th, "PlankPanel", plank_tex());
  panel(*th, "SoftPanel", soft_tex());
  {
    auto pill = box(Color(0.27, 0.16, 0.08, 0.62), 30, Color(1, 1, 1, 0.35), 2);
    // Replaces box's padding; the right side gets 14 against 8 on the left.
    set_margins(*pill, 8, 4, 14, 4);
    panel(*th, "PillPanel", pill);
    auto hud = box(Color(0.27, 0.16, 0.08, 0.5), 20);
    set_margins(*hud, 16, 6, 16, 6);
    panel(*th, "HudPanel", hud);
  }

  // Panel is a separate type from PanelContainer, so it needs its own box. The shadow of 10 falls
  // 6 px below it.
  th->set_stylebox("panel", "Panel", box(c(CREAM), 26, c(WOOD), 4, 8, 10));
  {
    // The vertical padding is cut from box's 10 to 6, which gives a slimmer track.
    auto track = box(c(CREAM_3), 10);
    track->set_content_margin(Side::Top, 6);
    track->set_content_margin(Side::Bottom, 6);
    th->set_stylebox("slider", "HSlider", track);
    th->set_stylebox("grabber_area", "HSlider", box(c(LEAF), 10));
    th->set_stylebox("grabber_area_highlight", "HSlider", box(c(LEAF).lightened(0.1), 10));
    auto knob = load_texture("assets/branding/slider_knob.png");
    // The three knob states share one texture, so the knob looks the same in each.
    for (const char* n : {"grabber", "grabber_highlight", "grabber_disabled"})
      th->set_icon(n, "HSlider", knob);
  }
  {
    auto on = engine::Texture::from_image(toggle_image(true));
    auto off = engine::Texture::from_image(toggle_image(false));
    th->set_icon("checked", "CheckButton", on);
    th->set_icon("checked_disabled", "CheckButton",
                 engine::Texture::from_image(toggle_image(true)));
    th->set_icon("unchecked", "CheckButton", off);
    th->set_icon("unchecked_disabled", "CheckButton",
                 engine::Texture::from_image(toggle_image(false)));
    // Empty boxes in every state, so the switch shows no button background behind its icon and
    // text.
    for (const char* n : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
      th->set_stylebox(n, "CheckButton", std::make_shared<engine::StyleBoxEmpty>());
    for (const char* n : {"font_color", "font_hover_color", "font_pressed_color",
                          "font_hover_pressed_color", "font_focus_color"})
      th->set_color(n, "CheckButton", c(INK));
  }
  {
    auto bg = box(Color(0.3, 0.2, 0.1, 0.25), 10);
    // Clears the padding box adds by default, here and for the fill, so neither part of the bar
    // carries any.
    set_margins(*bg, 0, 0, 0, 0);
    auto fill = box(c(GOLD), 10);
    set_margins(*fill, 0, 0, 0, 0);
    th->set_stylebox("background", "ProgressBar", bg);
    th->set_stylebox("fill", "ProgressBar", fill);
    th->set_color("font_color", "ProgressBar", c(INK));
  }
  th->set_stylebox("normal", "LineEdit", box(Color(1, 1, 1, 1), 14, c(CREAM_3), 3));
  // Differs from the normal box only in border colour, so gaining focus does not change the
  // field's size.
  th->set_stylebox("focus", "LineEdit", box(Color(1, 1, 1, 1), 14, c(LEAF), 3));
  th->set_color("font_color", "LineEdit", c(INK));
  th->set_font_size("font_size", "LineEdit", 22);
  for (const char* t : {"VScrollBar", "HScrollBar"}) {
    auto track = box(Color(0, 0, 0, 0.06), 6);
    // Padding of 3 px in place of box's 16 and 10 keeps the scroll bars thin; the grabbers below
    // use the same.
    set_margins(*track, 3, 3, 3, 3);
    th->set_stylebox("scroll", t, track);
    for (const char* g : {"grabber", "grabber_highlight", "grabber_pressed"}) {
      auto grab = box(Color(0.55, 0.36, 0.18, 0.55), 6);
      set_margins(*grab, 3, 3, 3, 3);
      th->set_stylebox(g, t, grab);
    }
  }
  // Tooltips reverse the usual colours: cream text on the ink colour.
  th->set_stylebox("panel", "TooltipPanel", box(c(INK), 12));
  th->set_color("font_color", "TooltipLabel", c(CREAM));
  return th;
}

}  // namespace tumblo
