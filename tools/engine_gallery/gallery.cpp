/*
 * Builds two showcase pages as control trees inside a viewport the caller supplies: one of
 * widgets, text and 2D drawing, one around a 3D scene. Fonts are loaded first and handed to both
 * builders, which start from page_frame for the theme, background and main column. The helpers at
 * the top make the style boxes and small textures that the theme and pages use. Each builder lays
 * the tree out at the end and returns pointers to chosen nodes, which are usable only as long as
 * those nodes exist.
 */
#include "tools/engine_gallery/gallery.hpp"

#include <cmath>
#include <vector>

#include "engine/canvas/cpu_particles2d.hpp"
#include "engine/canvas/node2d.hpp"
#include "engine/math/math_util.hpp"
#include "engine/render/gradient.hpp"
#include "engine/render/svg.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/popup.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/simple_controls.hpp"
#include "engine/ui/sub_viewport_container.hpp"
#include "tools/gallery3d/gallery3d_scene.hpp"

namespace engine::gallery {

namespace {

const Color CREAM = Color::hex("fff7e8");
const Color CREAM_2 = Color::hex("f6e8cc");
const Color CREAM_3 = Color::hex("ead5ad");
const Color WOOD = Color::hex("c58c52");
const Color WOOD_DARK = Color::hex("8b5a2e");
const Color WOOD_DEEP = Color::hex("5e3a1c");
const Color LEAF = Color::hex("6cc24a");
const Color LEAF_DARK = Color::hex("3f8f2f");
const Color GOLD = Color::hex("ffc93c");
const Color GOLD_DARK = Color::hex("d9921a");
const Color SKY = Color::hex("8fd3f4");
const Color INK = Color::hex("4a3426");
const Color INK_SOFT = Color::hex("7a6450");
const Color SHADOW(0.29, 0.18, 0.08, 0.28);

// Makes a new style box on each call, so a caller can change the result without touching other
// looks. A `bw` of 0 leaves the border alone, a negative `bottom` keeps all four border sides
// equal, and a `shadow` of 0 adds none.
std::shared_ptr<StyleBoxFlat> box(Color bg, double radius = 18, Color border = Color(0, 0, 0, 0),
                                  double bw = 0, double bottom = -1, double shadow = 0) {
  auto s = std::make_shared<StyleBoxFlat>();
  s->bg_color = bg;
  s->set_corner_radius_all(radius);
  s->corner_detail = 6;
  s->anti_aliased = true;
  if (bw > 0) {
    s->border_color = border;
    s->set_border_width_all(bw);
    // Must follow set_border_width_all, which would overwrite the separate bottom width.
    if (bottom >= 0) s->border_width[3] = bottom;
  }
  if (shadow > 0) {
    // The shadow drops by 0.6 of its strength: 10 gives a size of 10 and an offset of 6 px down.
    s->shadow_color = SHADOW;
    s->shadow_size = std::floor(shadow);
    s->shadow_offset = Vec2(0, 0.6 * shadow);
  }
  // Default margins that several callers replace afterwards.
  s->set_content_margins(16, 10, 16, 10);
  return s;
}

// Derives all button states from one fill and one border colour, so a new look needs only its base
// colours and sizes. It sets a font size but no font; make_theme gives "Button" its font
// separately.
void button_look(Theme& t, const std::string& type, Color fill, Color border, Color text,
                 Color outline, int size, double radius = 20, double bottom = 7) {
  // "Button" is the base of the other looks and must not become a variation of itself.
  if (type != "Button") t.set_type_variation(type, "Button");
  auto normal = box(fill, radius, border, 3, bottom, 4);
  auto hover = box(fill.lightened(0.08), radius, border, 3, bottom, 5);
  // With the default `bottom` of 7, the lower border loses 4 px here while the top margin below
  // grows from 10 to 14, so the text moves down as if the button were pushed in.
  auto pressed = box(fill.darkened(0.08), radius, border, 3, 3, 1);
  pressed->set_content_margin(Side::Top, 14);
  // Mixes fill and border well over halfway to grey and leaves out the shadow, so the button looks
  // flat as well as pale.
  auto disabled = box(fill.lerp(Color::hex("b9b2a6"), 0.65), radius,
                      border.lerp(Color::hex("8f877a"), 0.6), 3, bottom);
  // A hollow ring 3 px outside the button; its larger radius keeps the curve in step with the
  // button's corners, and without a centre it cannot cover the label.
  auto focus = box(Color(0, 0, 0, 0), radius + 4, Color(1, 1, 1, 0.9), 3);
  focus->draw_center = false;
  focus->set_expand_margin_all(3);
  // The four state boxes get the same side margins, so the button needs the same width whichever
  // one is in use. The focus ring is left out and keeps the 16 px from box.
  for (auto& s : {normal, hover, pressed, disabled}) {
    s->set_content_margin(Side::Left, 22);
    s->set_content_margin(Side::Right, 22);
  }
  t.set_stylebox("normal", type, normal);
  t.set_stylebox("hover", type, hover);
  t.set_stylebox("pressed", type, pressed);
  t.set_stylebox("hover_pressed", type, pressed);
  t.set_stylebox("disabled", type, disabled);
  t.set_stylebox("focus", type, focus);
  for (const char* c : {"font_color", "font_hover_color", "font_pressed_color",
                        "font_hover_pressed_color", "font_focus_color"})
    t.set_color(c, type, text);
  t.set_color("font_disabled_color", type, text.lerp(Color::hex("9a9188"), 0.6));
  t.set_color("font_outline_color", type, outline);
  // A fully transparent outline colour, as plain "Button" passes, switches the outline off instead
  // of reserving 6 px for it.
  t.set_constant("outline_size", type, outline.a > 0 ? 6 : 0);
  t.set_constant("h_separation", type, 10);
  t.set_constant("icon_max_width", type, 40);
  t.set_font_size("font_size", type, size);
}

// Sets the whole look of a label type in one place. `font` may be null when its file did not load
// and is passed on as it is.
void label_look(Theme& t, const std::string& type, const std::shared_ptr<Font>& font, int size,
                Color color, Color outline = Color(0, 0, 0, 0), int outline_size = 0) {
  if (type != "Label") t.set_type_variation(type, "Label");
  t.set_font("font", type, font);
  t.set_font_size("font_size", type, size);
  t.set_color("font_color", type, color);
  t.set_color("font_outline_color", type, outline);
  t.set_constant("outline_size", type, outline_size);
  // Labels have no visible shadow by default; one that wants it must override this colour, as the
  // shadow sample in build_page does.
  t.set_color("font_shadow_color", type, Color(0, 0, 0, 0));
}

// A rounded switch track with a knob, drawn pixel by pixel.
std::shared_ptr<Texture> toggle_image(bool on) {
  Image img(64, 36);
  Color track = on ? LEAF : Color::hex("cdbfa6");
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 64; ++x) {
      Vec2 p(x + 0.5, y + 0.5);
      // The nearest point on the track's centre line, which runs from x = 18 to 46. Measuring from
      // it gives a bar with half-round ends without treating the ends separately.
      Vec2 axis(std::clamp(p.x, 18.0, 46.0), 18);
      // Turns distance into edge coverage: 17.4 px from the line gives 0.6, while 17 or less gives
      // a solid pixel, so the edge fades over one pixel.
      double cov = std::clamp(18 - p.distance_to(axis), 0.0, 1.0);
      Color c = cov > 0 ? track.with_alpha(cov) : Color(0, 0, 0, 0);
      // The knob's radius of 14 leaves 4 px of track visible around it, and its centre sits at one
      // end of the line or the other.
      double k = std::clamp(14 - p.distance_to(Vec2(on ? 46 : 18, 18)), 0.0, 1.0);
      if (k > 0) c = c.lerp(Color(1, 1, 1, 1), k);
      img.set_pixel(x, y, c);
    }
  }
  return Texture::from_image(std::move(img));
}

// Draws a white disc with a 3 px green rim that fills the square. For a side of 28 the radius is
// 14 and the rim starts 11 px from the centre.
std::shared_ptr<Texture> knob_image(int side) {
  Image img(side, side);
  double r = side / 2.0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double d = Vec2(x + 0.5 - r, y + 0.5 - r).length();
      double cov = std::clamp(r - d, 0.0, 1.0);
      Color c = d > r - 3 ? LEAF_DARK : Color(1, 1, 1);
      // Pixels outside the disc are not written and keep what the new image holds.
      if (cov > 0) img.set_pixel(x, y, c.with_alpha(cov));
    }
  return Texture::from_image(std::move(img));
}

// A 48 px square frame for the nine-slice panel: a wood rim with studs and a cream centre.
std::shared_ptr<Texture> frame_image() {
  const int s = 48;
  Image img(s, s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      Vec2 p(x + 0.5, y + 0.5);
      // Nearest point of the inner square from 14 to 34. Distance from it gives straight sides and
      // corners of radius 14 with one formula; the pixel at (0.5, 24.5) is 13.5 away and gets half
      // coverage.
      Vec2 q(std::clamp(p.x, 14.0, s - 14.0), std::clamp(p.y, 14.0, s - 14.0));
      double d = p.distance_to(q);
      double outer = std::clamp(14 - d, 0.0, 1.0);
      if (outer <= 0) continue;
      Color c = WOOD;
      // Along a straight side this gives about 3 px of dark rim, then plain wood up to 8 px from
      // the edge, then cream.
      if (d > 11)
        c = WOOD_DARK;
      else if (d < 6 && p.x > 8 && p.x < s - 8 && p.y > 8 && p.y < s - 8)
        c = CREAM;
      // Both coordinates must be near a stud centre, which makes four squares of 4 by 4 px. They
      // lie within the outer 16 px, which build_page keeps as fixed corners of the nine-slice.
      bool stud = (std::abs(p.x - 8) < 2.2 || std::abs(p.x - (s - 8)) < 2.2) &&
                  (std::abs(p.y - 8) < 2.2 || std::abs(p.y - (s - 8)) < 2.2);
      if (stud) c = GOLD;
      img.set_pixel(x, y, c.with_alpha(outer));
    }
  return Texture::from_image(std::move(img));
}

const char* STAR_SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
<polygon points="32,4 40,24 62,24 44,38 51,60 32,46 13,60 20,38 2,24 24,24" fill="#ffc93c" stroke="#a8650c" stroke-width="4" stroke-linejoin="round"/>
<circle cx="26" cy="28" r="3" fill="#5e3a1c"/><circle cx="38" cy="28" r="3" fill="#5e3a1c"/>
</svg>)";

// Every drawing primitive in one control.
class PrimitivesView : public Control {
 public:
  explicit PrimitivesView(std::shared_ptr<Texture> tex)
      : Control("Primitives"), _tex(std::move(tex)) {
    // The drawing below uses fixed coordinates that reach x = 404 and y = 238, so a smaller
    // control would not hold it.
    set_custom_minimum_size(Vec2(420, 250));
    mouse_filter = MouseFilter::Ignore;
  }
  void draw() override {
    // Only this backdrop follows the control's real size. It is drawn first so that the shapes lie
    // on top.
    draw_rect(Rect2(Vec2(), size()), Color(1, 1, 1, 0.55));
    // Lines and polylines, hard and anti-aliased.
    draw_line(Vec2(16, 16), Vec2(120, 40), INK, 1);
    draw_line(Vec2(16, 30), Vec2(120, 54), LEAF_DARK, 4, true);
    std::vector<Vec2> wave;
    // 25 points from x = 16 to 121.6, swinging 12 px either side of y = 80.
    for (int i = 0; i <= 24; ++i) wave.push_back(Vec2(16 + i * 4.4, 80 + 12 * std::sin(i * 0.6)));
    draw_polyline(wave, Color::hex("3a7bd5"), 3, true);
    // Arcs with point counts, circles and discs.
    draw_arc(Vec2(170, 50), 30, -PI * 0.9, PI * 0.4, 24, GOLD_DARK, 6, true);
    draw_circle(Vec2(240, 50), 26, Color::hex("ff7b6b"), true, 1, true);
    draw_circle(Vec2(240, 50), 32, WOOD_DEEP, false, 3, true);
    // Rectangles, outlined and filled.
    draw_rect(Rect2(290, 22, 56, 56), SKY);
    draw_rect(Rect2(352, 22, 52, 56), INK, false, 3);
    // A concave polygon with a colour per point.
    std::vector<Vec2> star;
    std::vector<Color> cols;
    for (int i = 0; i < 10; ++i) {
      // Corners are 36 degrees apart, starting straight up, and alternate between radius 38 and
      // 16, which gives five points with dents between them.
      double a = -PI / 2 + i * PI / 5, r = i % 2 ? 16 : 38;
      star.push_back(Vec2(60 + std::cos(a) * r, 160 + std::sin(a) * r));
      cols.push_back(Color::from_hsv(i / 10.0, 0.65, 1.0));
    }
    draw_polygon(star, cols, {}, nullptr, true);
    // A textured polygon with UVs and a tiled texture rect.
    std::vector<Vec2> hex, uv;
    for (int i = 0; i < 6; ++i) {
      double a = i * PI / 3;
      hex.push_back(Vec2(150 + std::cos(a) * 36, 160 + std::sin(a) * 36));
      // Maps the hexagon's outer circle onto the circle inside the texture: the corner at angle 0
      // gets (1, 0.5), so no corner reads outside the image.
      uv.push_back(Vec2(0.5 + std::cos(a) * 0.5, 0.5 + std::sin(a) * 0.5));
    }
    // One colour for the whole polygon, where the star above passes one per corner; white leaves
    // the texture's own colours unchanged.
    Color white[1] = {Color(1, 1, 1)};
    draw_polygon(hex, white, uv, _tex);
    draw_texture_rect(_tex, Rect2(200, 124, 100, 72), true, Color(1, 1, 1, 0.9));
    // A draw transform with rotation, skew and non-uniform scale.
    draw_set_transform(Vec2(350, 160), 0.3, Vec2(1.4, 0.8), 0.4);
    // Both squares are centred on the origin, so they turn and stretch about the transform's
    // position, not about a corner.
    draw_rect(Rect2(-25, -25, 50, 50), LEAF);
    draw_rect(Rect2(-25, -25, 50, 50), LEAF_DARK, false, 3);
    // The transform stays in force until replaced; without this reset the style box below would be
    // tilted as well.
    draw_set_transform(Vec2());
    // A style box with rounded corners and a shadow.
    auto sb = box(CREAM_2, 14, WOOD, 3, 6, 6);
    draw_style_box(*sb, Rect2(16, 208, 388, 30));
  }

 private:
  std::shared_ptr<Texture> _tex;
};

class ViewportArt : public Node2D {
 public:
  ViewportArt() : Node2D("Art") {}
  void draw() override {
    draw_circle(Vec2(60, 40), 30, Color(1, 1, 1, 0.35), true, 1, true);
    // Five discs along a sine line, 20 px apart with a radius of 8, so they do not touch.
    // Everything here fits the 120 by 80 px sub-viewport that build_page makes.
    for (int i = 0; i < 5; ++i) {
      Vec2 c(20 + i * 20, 40 + 10 * std::sin(i));
      draw_circle(c, 8, Color::from_hsv(i / 5.0, 0.7, 1), true, 1, true);
    }
  }
};

// An empty `look` leaves the label on the plain "Label" theme type.
Label* add_label(Control* parent, const std::string& text, const std::string& look = {}) {
  auto* l = parent->make_child<Label>(text);
  if (!look.empty()) l->set_theme_type_variation(look);
  return l;
}

PanelContainer* card(Control* parent, const std::string& name) {
  auto* p = parent->make_child<PanelContainer>(name);
  return p;
}

}  // namespace

// Either font can come back null, so code using the result has to allow for that.
GalleryFonts load_fonts(const std::string& data_dir) {
  GalleryFonts f;
  f.body = Font::load(data_dir + "/assets/fonts/Nunito-Regular.ttf");
  f.display = Font::load(data_dir + "/assets/fonts/LilitaOne-Regular.ttf");
  // Lets characters the display face lacks come from the body face; it needs both fonts, so it is
  // skipped when either is missing.
  if (f.body && f.display) f.display->add_fallback(f.body);
  return f;
}

// Builds a separate theme on each call. The general looks come first, then settings for single
// control types refine them, so an entry that replaces an earlier one has to stay below it.
std::shared_ptr<Theme> make_theme(const GalleryFonts& fonts) {
  auto t = std::make_shared<Theme>();
  // Without a body font this stays null instead of calling into a null pointer, and the theme is
  // still built.
  auto body = fonts.body ? fonts.body->with_embolden(0.55) : nullptr;
  t->default_font = body;
  t->default_font_size = 20;
  label_look(*t, "Label", body, 20, INK);
  label_look(*t, "TitleLabel", fonts.display, 44, Color(1, 1, 1), WOOD_DEEP, 10);
  label_look(*t, "HeaderLabel", fonts.display, 28, INK);
  label_look(*t, "CaptionLabel", body, 16, INK_SOFT);
  label_look(*t, "ValueLabel", fonts.display, 22, Color(1, 1, 1), Color(0.2, 0.12, 0.05, 0.85), 6);
  button_look(*t, "Button", CREAM, WOOD, INK, Color(0, 0, 0, 0), 22);
  button_look(*t, "PrimaryButton", LEAF, LEAF_DARK, Color(1, 1, 1), Color::hex("2f6e22"), 26, 26,
              9);
  button_look(*t, "AccentButton", GOLD, GOLD_DARK, Color(1, 1, 1), Color::hex("a8650c"), 22, 22, 8);
  button_look(*t, "DangerButton", Color::hex("ff7b6b"), Color::hex("c8463b"), Color(1, 1, 1),
              Color::hex("8e2d24"), 22);
  t->set_font("font", "Button", fonts.display);
  t->set_type_variation("OptionButton", "Button");
  auto panel = box(CREAM, 26, WOOD, 4, 8, 10);
  panel->set_content_margins(18, 14, 18, 18);
  t->set_stylebox("panel", "PanelContainer", panel);
  t->set_stylebox("panel", "PopupPanel", box(CREAM, 16, WOOD, 3, 5, 8));
  t->set_type_variation("HudPanel", "PanelContainer");
  auto hud = box(Color(0.27, 0.16, 0.08, 0.5), 20);
  hud->set_content_margins(16, 6, 16, 6);
  t->set_stylebox("panel", "HudPanel", hud);
  auto field = box(Color(1, 1, 1), 14, CREAM_3, 3);
  // An outline without a centre, so showing focus does not hide the field's white fill or its
  // text.
  auto field_focus = box(Color(0, 0, 0, 0), 14, LEAF, 3);
  field_focus->draw_center = false;
  t->set_stylebox("normal", "LineEdit", field);
  t->set_stylebox("focus", "LineEdit", field_focus);
  t->set_color("font_color", "LineEdit", INK);
  t->set_color("font_placeholder_color", "LineEdit", INK_SOFT.with_alpha(0.6));
  t->set_color("caret_color", "LineEdit", INK);
  t->set_color("selection_color", "LineEdit", LEAF.with_alpha(0.35));
  t->set_font_size("font_size", "LineEdit", 22);
  // A fresh box has margins of 16 and 10; the track drops the side margins and keeps 6 above and
  // below.
  auto track = box(CREAM_3, 10);
  track->set_content_margins(0, 6, 0, 6);
  t->set_stylebox("slider", "HSlider", track);
  t->set_stylebox("grabber_area", "HSlider", box(LEAF, 10));
  t->set_stylebox("grabber_area_highlight", "HSlider", box(LEAF.lightened(0.1), 10));
  // One texture serves all three states, so the knob looks the same when hovered or disabled.
  auto knob = knob_image(28);
  t->set_icon("grabber", "HSlider", knob);
  t->set_icon("grabber_highlight", "HSlider", knob);
  t->set_icon("grabber_disabled", "HSlider", knob);
  t->set_icon("checked", "CheckButton", toggle_image(true));
  t->set_icon("unchecked", "CheckButton", toggle_image(false));
  // One empty box shared by all states removes the button plate, so only the switch image and the
  // text show.
  auto empty = std::make_shared<StyleBoxEmpty>();
  for (const char* s : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
    t->set_stylebox(s, "CheckButton", empty);
  for (const char* c : {"font_color", "font_hover_color", "font_pressed_color",
                        "font_hover_pressed_color", "font_focus_color"})
    t->set_color(c, "CheckButton", INK);
  // Uses the body font where "Button" has the display font, so that these rows read as settings
  // text.
  t->set_font("font", "CheckButton", body);
  t->set_font_size("font_size", "CheckButton", 20);
  t->set_constant("outline_size", "CheckButton", 0);
  auto bar_bg = box(Color(0.3, 0.2, 0.1, 0.25), 10);
  // Zero margins here and on the fill leave the bar's height to its owner; build_page asks for 24
  // px.
  bar_bg->set_content_margins(0, 0, 0, 0);
  auto bar_fill = box(GOLD, 10);
  bar_fill->set_content_margins(0, 0, 0, 0);
  t->set_stylebox("background", "ProgressBar", bar_bg);
  t->set_stylebox("fill", "ProgressBar", bar_fill);
  t->set_color("font_color", "ProgressBar", INK);
  t->set_font("font", "ProgressBar", fonts.display);
  t->set_font_size("font_size", "ProgressBar", 16);
  for (const char* type : {"VBoxContainer", "HBoxContainer"})
    t->set_constant("separation", type, 10);
  return t;
}

// The themed page both galleries share: sky gradient, margins and the main column, returned.
VBoxContainer* page_frame(GuiViewport& vp, const GalleryFonts& fonts, const std::string& name) {
  // The theme goes on the viewport, not on one control, so it covers the whole tree built below.
  vp.set_theme(make_theme(fonts));
  vp.clear_color = SKY;

  auto* root = vp.make_child<Control>(name);
  root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  // This control and the two full-page ones below ignore the mouse, so that they do not take
  // clicks meant for widgets.
  root->mouse_filter = MouseFilter::Ignore;
  // The gradient runs from (0, 0) to (0, 1), straight down, so the colour does not change
  // sideways. A texture 4 px wide is enough, since `expand` lets it stretch over the page.
  Gradient sky(Color::hex("bfe9ff"), Color::hex("fde3b0"));
  auto* bg = root->make_child<TextureRect>(
      gradient_texture(sky, 4, 128, GradientFill::Linear, Vec2(0, 0), Vec2(0, 1)));
  bg->expand = true;
  bg->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  bg->mouse_filter = MouseFilter::Ignore;

  auto* margin = root->make_child<MarginContainer>("Margin");
  margin->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  margin->set_margins(24, 16, 24, 20);
  margin->mouse_filter = MouseFilter::Ignore;
  auto* main = margin->make_child<VBoxContainer>("Main");
  // Replaces the theme's separation of 10 for this column only.
  main->add_theme_constant_override("separation", 14);
  return main;
}

// Fills the page from left to right: a widget card, a text card, then a column of drawing samples.
// The order of make_child calls is the order on screen, and the fields of `page` are set as their
// nodes are made.
GalleryPage build_page(GuiViewport& vp, const GalleryFonts& fonts) {
  GalleryPage page;
  auto* main = page_frame(vp, fonts, "Page");

  auto* header = main->make_child<HBoxContainer>("Header");
  page.title = add_label(header, "Galeri Mesin Tumblo", "TitleLabel");
  auto* hud = header->make_child<PanelContainer>("Hud");
  hud->set_theme_type_variation("HudPanel");
  hud->size_flags_vertical = SizeFlags::SHRINK_CENTER;
  add_label(hud, "1.250 koin • Level 7", "ValueLabel");
  // An empty control that takes the spare width and so pushes the caption to the right end of the
  // header.
  auto* spacer = header->make_child<Control>("Spacer");
  spacer->size_flags_horizontal = SizeFlags::EXPAND_FILL;
  auto* cap =
      add_label(header, "Semua widget, teks dan primitif – digambar tanpa layar…", "CaptionLabel");
  cap->size_flags_vertical = SizeFlags::SHRINK_CENTER;

  auto* columns = main->make_child<HBoxContainer>("Columns");
  columns->size_flags_vertical = SizeFlags::EXPAND_FILL;
  columns->add_theme_constant_override("separation", 18);

  // Widgets.
  auto* wcard = card(columns, "Widgets");
  // Fixes a minimum width only; the height of 0 leaves that to the content.
  wcard->set_custom_minimum_size(Vec2(360, 0));
  page.widgets = wcard;
  auto* wcol = wcard->make_child<VBoxContainer>("WidgetColumn");
  add_label(wcol, "Tombol", "HeaderLabel");
  auto* row1 = wcol->make_child<HBoxContainer>("Row1");
  row1->make_child<Button>("Main");
  auto* primary = row1->make_child<Button>("Mulai");
  primary->set_theme_type_variation("PrimaryButton");
  // A toggle keeps its pressed state after a click, and the page hands this button out as
  // `toggle`.
  primary->toggle_mode = true;
  primary->size_flags_horizontal = SizeFlags::EXPAND_FILL;
  page.toggle = primary;
  auto* row2 = wcol->make_child<HBoxContainer>("Row2");
  auto* accent = row2->make_child<Button>("Hadiah");
  accent->set_theme_type_variation("AccentButton");
  auto* danger = row2->make_child<Button>("Hapus");
  danger->set_theme_type_variation("DangerButton");
  auto* off = row2->make_child<Button>("Mati");
  off->set_disabled(true);
  auto* tabs = wcol->make_child<HBoxContainer>("Tabs");
  tabs->add_theme_constant_override("separation", 6);
  // The three tabs share one group, so that they act as one choice.
  auto group = std::make_shared<ButtonGroup>();
  for (const char* name : {"Dunia", "Toko", "Teman"}) {
    auto* t = tabs->make_child<Button>(name);
    t->set_button_group(group);
    t->size_flags_horizontal = SizeFlags::EXPAND_FILL;
    t->add_theme_font_size_override("font_size", 18);
  }
  // The cast holds because the loop above puts only buttons into `tabs`. The first tab is selected
  // without a signal, as this is a starting state and not a click.
  static_cast<Button*>(tabs->get_child(0))->set_pressed_no_signal(true);
  auto* music = wcol->make_child<CheckButton>("Musik");
  music->set_pressed_no_signal(true);
  wcol->make_child<CheckButton>("Getar");
  auto* opt = wcol->make_child<OptionButton>("Bahasa");
  opt->add_item("Bahasa Indonesia");
  opt->add_item("English");
  // Metadata is set by item index, so both items must exist first; it carries a language code
  // apart from the visible text.
  opt->set_item_metadata(0, "id");
  opt->set_item_metadata(1, "en");
  opt->add_theme_font_size_override("font_size", 18);
  auto* name = wcol->make_child<LineEdit>("Nama");
  name->set_placeholder("Nama pemain");
  auto* pass = wcol->make_child<LineEdit>("Sandi");
  pass->set_secret(true);
  pass->set_text("rahasia");
  auto* slider = wcol->make_child<HSlider>("Volume");
  // The range comes before the value, so that 65 is checked against 0 to 100 and not against the
  // range the slider started with.
  slider->set_range(0, 100);
  slider->set_value(65);
  auto* bar = wcol->make_child<ProgressBar>("Progres");
  bar->set_custom_minimum_size(Vec2(0, 24));
  bar->show_percentage = true;
  bar->set_range(0, 100);
  bar->set_value(72);

  // Text.
  auto* tcard = card(columns, "Text");
  tcard->size_flags_horizontal = SizeFlags::EXPAND_FILL;
  page.text_samples = tcard;
  auto* tcol = tcard->make_child<VBoxContainer>("TextColumn");
  tcol->add_theme_constant_override("separation", 6);
  add_label(tcol, "Teks", "HeaderLabel");
  // One row of the text table. An `embolden` of 0 uses the font as loaded, and an `outline` of 0
  // keeps the theme's label colours.
  struct Sample {
    bool display;
    int size;
    double embolden;
    int outline;
    const char* text;
  };
  const Sample samples[] = {
      {false, 14, 0.0, 0, "Nunito 14 – huruf kecil untuk keterangan"},
      {false, 20, 0.55, 0, "Nunito 20 tebal • Selamat datang!"},
      {false, 28, 1.15, 0, "Nunito 28 sangat tebal"},
      {true, 22, 0.0, 0, "Lilita One 22 • AVATAR Wajah"},
      {true, 32, 0.0, 6, "Lilita 32 bergaris"},
      {true, 40, 0.0, 10, "JUARA!"},
  };
  for (const Sample& s : samples) {
    auto* l = add_label(tcol, s.text);
    auto f = s.display ? fonts.display : fonts.body;
    // Thickens a copy held in `f` for this row; the null check covers a font that did not load.
    if (f && s.embolden > 0) f = f->with_embolden(s.embolden);
    l->add_theme_font_override("font", f);
    l->add_theme_font_size_override("font_size", s.size);
    if (s.outline > 0) {
      // Only outlined rows change colour: the 40 px one turns gold, while the 32 px one turns
      // white.
      l->add_theme_color_override("font_color", s.size >= 40 ? GOLD : Color(1, 1, 1));
      l->add_theme_color_override("font_outline_color", WOOD_DEEP);
      l->add_theme_constant_override("outline_size", s.outline);
    }
  }
  auto* shadow = add_label(tcol, "Bayangan lembut di bawah teks");
  shadow->add_theme_color_override("font_color", LEAF);
  // This override is what makes the shadow visible, since the theme's label shadow is transparent.
  // The offsets below move it 3 px straight down.
  shadow->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 0.35));
  shadow->add_theme_constant_override("shadow_offset_x", 0);
  shadow->add_theme_constant_override("shadow_offset_y", 3);
  auto* wrap = add_label(
      tcol,
      "Teks panjang dibungkus per kata dan diratakan ke tengah, lalu dipotong dengan elipsis "
      "ketika melebihi dua baris yang diizinkan untuk kotak ini.");
  // Wrapping, the two-line limit and the ellipsis work together here: the text is long enough to
  // need more than two lines, and the rest is cut with a mark.
  wrap->set_autowrap_mode(AutowrapMode::Word);
  wrap->set_horizontal_alignment(HAlign::Center);
  wrap->set_max_lines_visible(2);
  wrap->set_ellipsis(true);
  wrap->add_theme_font_size_override("font_size", 18);
  auto* right_aligned =
      add_label(tcol, "Rata kanan, spasi baris rapat\nbaris kedua – selesai", "CaptionLabel");
  right_aligned->set_horizontal_alignment(HAlign::Right);
  right_aligned->add_theme_constant_override("line_spacing", -4);
  auto* cut = add_label(tcol, "Satu baris yang terlalu panjang untuk lebarnya akan dipotong…",
                        "CaptionLabel");
  cut->set_ellipsis(true);
  cut->set_custom_minimum_size(Vec2(0, 0));

  // Primitives, nine-slice, particles, SVG and a sub-viewport.
  auto* right = columns->make_child<VBoxContainer>("Right");
  right->add_theme_constant_override("separation", 14);
  auto* pcard = card(right, "PrimitivesCard");
  // Integer division makes 8 px squares: (3, 10) gives 0 + 1, which is odd and so cream. Two
  // squares each way let the pattern repeat without a seam when tiled.
  auto checker = Image(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) checker.set_pixel(x, y, ((x / 8 + y / 8) % 2) ? CREAM_2 : SKY);
  page.primitives = pcard->make_child<PrimitivesView>(Texture::from_image(std::move(checker)));
  auto* bottom = right->make_child<HBoxContainer>("Bottom");
  bottom->size_flags_vertical = SizeFlags::EXPAND_FILL;
  auto* nine = bottom->make_child<PanelContainer>("NineSlice");
  auto skin = std::make_shared<StyleBoxTexture>();
  skin->texture = frame_image();
  // Keeps 16 px on each side of the 48 px image fixed, leaving a 16 px middle to stretch. The
  // rounded corners and studs fit inside the fixed part.
  skin->set_texture_margins(16, 16, 16, 16);
  skin->set_content_margins(18, 14, 18, 14);
  nine->add_theme_stylebox_override("panel", skin);
  nine->size_flags_horizontal = SizeFlags::EXPAND_FILL;
  page.nine_slice = nine;
  auto* ncol = nine->make_child<VBoxContainer>("NineColumn");
  add_label(ncol, "Sembilan", "HeaderLabel");
  auto* nrow = ncol->make_child<HBoxContainer>("NineRow");
  nrow->size_flags_vertical = SizeFlags::EXPAND_FILL;
  // Starts without a texture and receives one only if the SVG rasterises, so a failure leaves an
  // empty place instead of stopping the page.
  auto* svg = nrow->make_child<TextureRect>(nullptr, "Star");
  if (auto img = rasterize_svg(STAR_SVG, 56, 56))
    svg->set_texture(Texture::from_image(std::move(*img)));
  svg->size_flags_vertical = SizeFlags::SHRINK_CENTER;
  // Claims a share of the spare width but keeps the star at its own size, centred in that share.
  svg->size_flags_horizontal = SizeFlags::EXPAND | SizeFlags::SHRINK_CENTER;
  auto* svc = nrow->make_child<SubViewportContainer>("Sub");
  svc->size_flags_vertical = SizeFlags::SHRINK_CENTER;
  auto* sub = svc->make_child<CanvasViewport>("SubView");
  sub->set_size(Vec2(120, 80));
  sub->clear_color = LEAF_DARK;
  sub->make_child<ViewportArt>();

  auto* pbox = bottom->make_child<PanelContainer>("Particles");
  pbox->set_custom_minimum_size(Vec2(140, 140));
  page.particles = pbox;
  // A plain control between the container and the particles: the container arranges this one, and
  // the burst keeps its fixed position relative to it.
  auto* anchor = pbox->make_child<Control>("Anchor");
  anchor->mouse_filter = MouseFilter::Ignore;
  auto* burst = anchor->make_child<CPUParticles2D>("Burst");
  burst->position = Vec2(52, 70);
  burst->amount = 40;
  burst->lifetime = 0.9;
  // All 40 particles start together and, with a spread of 180, fly in all directions.
  burst->explosiveness = 1;
  burst->spread = 180;
  burst->initial_velocity_min = 60;
  burst->initial_velocity_max = 140;
  burst->gravity = Vec2(0, 120);
  burst->scale_amount_min = 0.6;
  burst->scale_amount_max = 1.4;
  burst->particle_size = 9;
  // The last two stops share one colour and differ only in alpha, so the particles fade out
  // without changing hue.
  burst->color_ramp = Gradient(
      {{0.0, GOLD}, {0.6, Color::hex("ff7b6b")}, {1.0, Color::hex("ff7b6b").with_alpha(0)}});
  // A fixed seed, set before the first step, gives the same burst on every run.
  burst->set_seed(2026);
  // Runs 18 × 1/60 = 0.3 s ahead, a third of the lifetime, so a still picture catches the burst
  // spread out and partly turned from gold to coral.
  for (int i = 0; i < 18; ++i) burst->step(1.0 / 60.0);

  // Comes last, when all nodes and their sizes are set, so the returned controls already have
  // their places.
  vp.update_layout();
  return page;
}

// Places the 3D view in a frame on the left and a list of what it shows on the right, using the
// same page frame as build_page.
Gallery3DPage build_3d_page(GuiViewport& vp, const GalleryFonts& fonts) {
  Gallery3DPage page;
  auto* main = page_frame(vp, fonts, "Page3D");
  auto* header = main->make_child<HBoxContainer>("Header");
  page.title = add_label(header, "Galeri 3D Mesin Tumblo", "TitleLabel");
  auto* spacer = header->make_child<Control>("Spacer");
  spacer->size_flags_horizontal = SizeFlags::EXPAND_FILL;
  auto* cap = add_label(header, "512 × 512, MSAA 4×, latar transparan", "CaptionLabel");
  cap->size_flags_vertical = SizeFlags::SHRINK_CENTER;

  auto* columns = main->make_child<HBoxContainer>("Columns");
  columns->size_flags_vertical = SizeFlags::EXPAND_FILL;
  columns->add_theme_constant_override("separation", 18);
  auto* frame = columns->make_child<PanelContainer>("Frame3D");
  // The -1 keeps the border at 4 px on all sides, so the frame has no thicker lower edge like the
  // buttons.
  auto frame_box = box(GALLERY_3D_FRAME, 18, WOOD_DEEP, 4, -1, 6);
  frame_box->set_content_margins(10, 10, 10, 10);
  frame->add_theme_stylebox_override("panel", frame_box);
  frame->size_flags_vertical = SizeFlags::SHRINK_CENTER;
  page.frame = frame;
  auto* container = frame->make_child<SubViewportContainer>("View3D");
  page.container = container;
  auto* sub = container->make_child<SubViewport>("Scene3D");
  sub->set_size(512, 512);
  sub->msaa = Msaa::X4;
  // With no background of its own, the scene lets the frame's fill show through behind it.
  sub->transparent_bg = true;
  // Asks for a single rendering instead of one per frame, which suits a page shown as a still
  // picture.
  sub->update_mode = UpdateMode::Once;
  build_gallery3d_scene(*sub);
  page.viewport = sub;

  auto* notes = card(columns, "Notes");
  notes->size_flags_horizontal = SizeFlags::EXPAND_FILL;
  notes->size_flags_vertical = SizeFlags::SHRINK_CENTER;
  auto* ncol = notes->make_child<VBoxContainer>("NotesColumn");
  add_label(ncol, "Bahan", "HeaderLabel");
  // One caption per line, so a change to what the scene shows needs a matching change here.
  for (const char* line :
       {"Kucing berbulu dengan cahaya tepi", "Bola halus: kasar, mengilap, logam",
        "Torus emas dan kalung", "Emisi: kristal dan sorot mata", "Kotak tanpa bayangan",
        "Menara bata triplanar", "Daun alpha-scissor dua sisi", "Gelembung transparan",
        "Rumput multi-mesh, 420 helai"})
    add_label(ncol, line, "CaptionLabel");

  // Runs after the notes are added, since their width affects how the columns share the page.
  vp.update_layout();
  return page;
}

}  // namespace engine::gallery
