/*
 * Plans and writes one world's art kit: tiles, hazards, items, props, backdrop layers and the JSON
 * manifest that names them. Planner composes each picture as SVG text with Svg, draw_prop and
 * emblem, queues it in the plan, and puts the returned path in the manifest. Nothing is rasterised
 * while planning; write_world_kit then renders the queued pictures one by one. Sky, far and mid
 * pictures get a painted backdrop underneath, chosen by their base tag. Colours come from the
 * world's row in MATERIALS and from its WorldStyle row, and random placement is seeded from the
 * world number.
 */
#include "tools/world_kits/world_kits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "engine/io/files.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rng.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/soft_raster.hpp"
#include "engine/render/svg.hpp"
#include "src/world_art/backdrop_painter.hpp"
#include "src/world_art/world_style.hpp"
#include "tools/common/picture_writer.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Json;
constexpr double PI = std::numbers::pi;
constexpr double K = 0.56;  // picture px to world px

// --- per-world material table ---

// Prop painters.
enum class Shape { Tree, Pine, Palm, Bamboo, Flower, Mushroom, Cactus, Coral, Kelp, Lantern,
                   Crystal, Gear, Banner, Balloon, Rock, Column, Candle, Planet, Block };

// Hazard emblems.
enum class Emblem { Moon, Gear, Ghost, Flame, Leaf, Drop, Star, Bolt, Flake, Gem, Ring };

// The name serves as file name and as key in the manifest's `props_hd` object, so it must be
// unique within a world: a repeated name would overwrite the earlier picture and entry.
struct PropSpec {
  const char* name;
  Shape shape;
  double w, h;  // world px
};

// Colours are bare hex digits, parsed once in the Planner constructor. One row drives all the
// world-coloured pictures, so a change to `cap` also shifts plants, the crumble tile's top and the
// foreground strip.
struct WorldMaterial {
  const char* cap;     // walkable top colour (grass, snow, icing, ...)
  const char* body;    // block body colour
  Emblem emblem;       // hazard emblem
  const char* danger;  // hazard colour
  std::array<PropSpec, 4> props;
};

// Indexed by world number minus one, so the order of rows is the order of worlds. The count of 30
// matches the clamp in plan_world_kit; change both together.
const std::array<WorldMaterial, 30> MATERIALS = {{
    {"5cc98a", "6a7fa8", Emblem::Moon, "b070ff",
     {{{"foliage", Shape::Tree, 62, 46}, {"lantern", Shape::Lantern, 52, 90},
       {"column_broken", Shape::Column, 40, 97}, {"crystals", Shape::Crystal, 56, 55}}}},
    {"d9a35a", "8a5a3a", Emblem::Gear, "ff7a3a",
     {{{"gear_wheel", Shape::Gear, 70, 70}, {"gas_lantern", Shape::Lantern, 44, 96},
       {"brass_column", Shape::Column, 40, 110}, {"copper_tree", Shape::Tree, 80, 96}}}},
    {"8a7ac8", "4a3f70", Emblem::Ghost, "c8a8ff",
     {{{"grave_candle", Shape::Candle, 30, 60}, {"dead_tree", Shape::Tree, 80, 100},
       {"ghost_lantern", Shape::Lantern, 44, 90}, {"tomb_column", Shape::Column, 40, 90}}}},
    {"5a4a48", "3a2a2a", Emblem::Flame, "ff5a2a",
     {{{"basalt_rock", Shape::Rock, 80, 60}, {"lava_crystal", Shape::Crystal, 56, 64},
       {"fire_banner", Shape::Banner, 44, 100}, {"ash_shrub", Shape::Tree, 70, 70}}}},
    {"6cc04a", "7a5a3a", Emblem::Leaf, "e0602c",
     {{{"pine_tree", Shape::Pine, 70, 130}, {"fern_plant", Shape::Flower, 60, 50},
       {"mushroom", Shape::Mushroom, 44, 50}, {"mossy_rock", Shape::Rock, 76, 50}}}},
    {"8ad05a", "a0703a", Emblem::Drop, "ff5a4a",
     {{{"apple_tree", Shape::Tree, 96, 120}, {"sunflower", Shape::Flower, 40, 90},
       {"hay_rock", Shape::Rock, 70, 48}, {"orchard_flag", Shape::Banner, 40, 96}}}},
    {"f0dca0", "d0a060", Emblem::Drop, "3f7fd8",
     {{{"palm_tree", Shape::Palm, 90, 140}, {"beach_buoy", Shape::Balloon, 44, 80},
       {"coral", Shape::Coral, 70, 60}, {"sea_rock", Shape::Rock, 80, 50}}}},
    {"ffb3d9", "c97ba6", Emblem::Star, "ff4aa0",
     {{{"candy_tree", Shape::Tree, 80, 100}, {"candy_balloon", Shape::Balloon, 50, 100},
       {"jelly_mushroom", Shape::Mushroom, 50, 56}, {"sugar_crystal", Shape::Crystal, 50, 60}}}},
    {"7ac87a", "5a7a5a", Emblem::Leaf, "d84a3a",
     {{{"bamboo", Shape::Bamboo, 50, 140}, {"stone_lantern", Shape::Lantern, 44, 80},
       {"bonsai_tree", Shape::Tree, 80, 80}, {"prayer_flag", Shape::Banner, 40, 100}}}},
    {"8a7af0", "3a3a80", Emblem::Gem, "7af0ff",
     {{{"crystal_cluster", Shape::Crystal, 70, 80}, {"glow_mushroom", Shape::Mushroom, 44, 50},
       {"cave_rock", Shape::Rock, 80, 56}, {"star_lantern", Shape::Lantern, 40, 80}}}},
    {"ffffff", "b8c8f0", Emblem::Ring, "ff6aa8",
     {{{"balloon_bunch", Shape::Balloon, 60, 120}, {"cloud_flower", Shape::Flower, 50, 60},
       {"carnival_flag", Shape::Banner, 40, 100}, {"cloud_rock", Shape::Rock, 90, 50}}}},
    {"f0d8a0", "c89a6a", Emblem::Star, "ff5a7a",
     {{{"coral", Shape::Coral, 80, 70}, {"seaweed", Shape::Kelp, 40, 120},
       {"clam_rock", Shape::Rock, 70, 46}, {"bubble_crystal", Shape::Crystal, 50, 60}}}},
    {"f0c070", "b07840", Emblem::Ring, "d05a2a",
     {{{"cactus", Shape::Cactus, 50, 110}, {"desert_rock", Shape::Rock, 90, 56},
       {"bone_column", Shape::Column, 36, 90}, {"dry_shrub", Shape::Tree, 70, 60}}}},
    {"ffffff", "8aa8d0", Emblem::Flake, "3a8ad8",
     {{{"fir_tree", Shape::Pine, 70, 130}, {"ice_crystal", Shape::Crystal, 50, 64},
       {"snow_rock", Shape::Rock, 80, 50}, {"bell_lantern", Shape::Lantern, 40, 80}}}},
    {"e070a0", "5a3a70", Emblem::Flame, "ff6a3a",
     {{{"paper_lantern", Shape::Lantern, 44, 90}, {"market_flag", Shape::Banner, 40, 100},
       {"plum_tree", Shape::Tree, 90, 110}, {"stone_column", Shape::Column, 40, 100}}}},
    {"ffd84a", "c08e3d", Emblem::Drop, "e8a020",
     {{{"sunflower", Shape::Flower, 44, 100}, {"hive_tree", Shape::Tree, 90, 110},
       {"bee_balloon", Shape::Balloon, 44, 90}, {"honey_rock", Shape::Rock, 70, 46}}}},
    {"8a9a7a", "6a5a4a", Emblem::Bolt, "ffe040",
     {{{"rock_spire", Shape::Rock, 60, 110}, {"storm_flag", Shape::Banner, 40, 100},
       {"dry_tree", Shape::Tree, 80, 100}, {"rod_column", Shape::Column, 30, 110}}}},
    {"9a8ad8", "3b3866", Emblem::Star, "ff9a4a",
     {{{"planet_globe", Shape::Planet, 70, 70}, {"moon_rock", Shape::Rock, 80, 50},
       {"antenna_column", Shape::Column, 30, 120}, {"star_lantern", Shape::Lantern, 40, 80}}}},
    {"7ab87a", "4a6448", Emblem::Ring, "c060e0",
     {{{"mushroom", Shape::Mushroom, 60, 70}, {"marsh_fern", Shape::Flower, 60, 50},
       {"swamp_tree", Shape::Tree, 90, 110}, {"spore_crystal", Shape::Crystal, 50, 56}}}},
    {"69db7c", "8b6bb0", Emblem::Star, "ff6b6b",
     {{{"toy_block", Shape::Block, 60, 80}, {"toy_balloon", Shape::Balloon, 44, 96},
       {"spring_flag", Shape::Banner, 40, 96}, {"toy_tree", Shape::Tree, 70, 90}}}},
    {"8ac86a", "7a6a5a", Emblem::Ring, "ff5a4a",
     {{{"signal_column", Shape::Column, 30, 110}, {"station_flag", Shape::Banner, 40, 96},
       {"shrub", Shape::Tree, 70, 60}, {"rail_lantern", Shape::Lantern, 40, 90}}}},
    {"d8c8ff", "a58ccf", Emblem::Gem, "ff4ad8",
     {{{"prism_crystal", Shape::Crystal, 56, 70}, {"glass_column", Shape::Column, 36, 110},
       {"rainbow_flag", Shape::Banner, 40, 100}, {"glass_flower", Shape::Flower, 44, 70}}}},
    {"9ad07a", "8a6a5a", Emblem::Leaf, "e04a7a",
     {{{"sakura_tree", Shape::Tree, 100, 120}, {"stone_lantern", Shape::Lantern, 44, 80},
       {"blossom_shrub", Shape::Tree, 70, 60}, {"torii_banner", Shape::Banner, 40, 100}}}},
    {"a8b0b8", "5f6f78", Emblem::Ring, "ff7a3a",
     {{{"crane_column", Shape::Column, 30, 120}, {"lifebuoy", Shape::Balloon, 44, 70},
       {"harbor_flag", Shape::Banner, 40, 96}, {"dock_rock", Shape::Rock, 80, 50}}}},
    {"5ab8d8", "1d3d5a", Emblem::Moon, "c080ff",
     {{{"sea_grass", Shape::Kelp, 40, 120}, {"jelly_lantern", Shape::Lantern, 44, 80},
       {"moon_coral", Shape::Coral, 80, 70}, {"night_rock", Shape::Rock, 80, 50}}}},
    {"9ad86a", "8a6a4a", Emblem::Ring, "e0503a",
     {{{"mill_column", Shape::Column, 40, 110}, {"wheat", Shape::Flower, 40, 80},
       {"field_tree", Shape::Tree, 90, 110}, {"farm_flag", Shape::Banner, 40, 96}}}},
    {"ffffff", "d8d0c0", Emblem::Star, "ffb030",
     {{{"white_column", Shape::Column, 40, 120}, {"cloud_balloon", Shape::Balloon, 50, 90},
       {"temple_banner", Shape::Banner, 40, 100}, {"sky_crystal", Shape::Crystal, 50, 60}}}},
    {"e8fbff", "7ab0c8", Emblem::Flake, "40d0ff",
     {{{"ice_crystal", Shape::Crystal, 56, 70}, {"snow_fir", Shape::Pine, 70, 130},
       {"aurora_flag", Shape::Banner, 40, 100}, {"ice_rock", Shape::Rock, 80, 50}}}},
    {"6ac04a", "8a3f52", Emblem::Flame, "ff4a2a",
     {{{"palm_tree", Shape::Palm, 90, 140}, {"hibiscus", Shape::Flower, 50, 60},
       {"lava_rock", Shape::Rock, 80, 50}, {"tiki_torch", Shape::Candle, 30, 90}}}},
    {"ffe08a", "c0a070", Emblem::Star, "e05a8a",
     {{{"royal_banner", Shape::Banner, 44, 110}, {"gold_column", Shape::Column, 40, 120},
       {"crown_tree", Shape::Tree, 90, 110}, {"star_lantern", Shape::Lantern, 40, 80}}}},
}};

// World 1's recipe pictures and their sizes in world px.
struct Extra {
  // Same layout as PropSpec, kept in its own table because world 1 has seven pictures where a
  // WorldMaterial row holds exactly four.
  const char* name;
  Shape shape;
  double w, h;
};
// World 1 takes its props from here and not from its MATERIALS row. The arch is a Column whose
// width of 160 exceeds its height of 155, which is what makes draw_prop choose the arch form.
const std::array<Extra, 7> WORLD1_PROPS = {{
    {"column", Shape::Column, 40, 126},
    {"column_broken", Shape::Column, 40, 97},
    {"arch", Shape::Column, 160, 155},
    {"crystals", Shape::Crystal, 56, 55},
    {"foliage", Shape::Tree, 62, 46},
    {"foliage_alt", Shape::Tree, 62, 46},
    {"lantern", Shape::Lantern, 52, 90},
}};

// --- colours and SVG text ---

Color hexc(const std::string& h) { return Color::hex(h, Color(1, 1, 1, 1)); }

// Channels are clamped before rounding, since lightening or blending may leave 0 to 1 and `%02x`
// would then print extra digits. 0.5 becomes 127.5, rounds to 128 and prints as `80`. Alpha is
// dropped, so callers pass opacity separately.
std::string css(const Color& c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround(std::clamp(c.r, 0.0, 1.0) * 255)),
                static_cast<int>(std::lround(std::clamp(c.g, 0.0, 1.0) * 255)),
                static_cast<int>(std::lround(std::clamp(c.b, 0.0, 1.0) * 255)));
  return buf;
}
// Two decimals are enough for drawing and keep the SVG text short; 1/3 becomes `0.33`.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// An SVG document built in code: shapes with a dark outline and a soft top-to-bottom shade.
struct Svg {
  // These are drawing units and become the viewBox; the pixel size is given later to text(). One
  // drawing can therefore be rendered at several scales.
  double w, h;
  std::string defs, body;
  // Numbers the gradients g0, g1 and so on. shade and vgrad share it, which keeps ids unique
  // within this document.
  int ids = 0;

  Svg(double w_, double h_) : w(w_), h(h_) {}
  // A vertical gradient from a lighter to a darker form of `c`; answers its fill reference.
  std::string shade(const Color& c, double lift = 0.18, double sink = 0.16) {
    // Each call adds a new gradient, even for a colour used before, so a shape never depends on
    // another shape's definition.
    const std::string id = "g" + std::to_string(ids++);
    defs += "<linearGradient id='" + id + "' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='" +
            css(c.lightened(lift)) + "'/><stop offset='1' stop-color='" + css(c.darkened(sink)) +
            "'/></linearGradient>";
    return "url(#" + id + ")";
  }
  // Stops are pairs of offset (0 at the top, 1 at the bottom) and colour. Here a colour's alpha
  // does count: it is multiplied by `opacity` and written as the stop's opacity, unlike in shade.
  std::string vgrad(const std::vector<std::pair<double, Color>>& stops, double opacity = 1) {
    const std::string id = "g" + std::to_string(ids++);
    defs += "<linearGradient id='" + id + "' x1='0' y1='0' x2='0' y2='1'>";
    for (const auto& [o, c] : stops)
      defs += "<stop offset='" + num(o) + "' stop-color='" + css(c) + "' stop-opacity='" +
              num(c.a * opacity) + "'/>";
    defs += "</linearGradient>";
    return "url(#" + id + ")";
  }
  static std::string ink(const Color& c) { return css(c.darkened(0.55)); }
  // Shared by the outlined shapes. `fill` is inserted as it stands, usually a gradient reference,
  // while `base` is used just to derive the darker outline colour. An outline of 0 leaves the
  // stroke out altogether. SVG centres a stroke on the edge, so an outline of 3.5 reaches 1.75
  // units beyond the given geometry; drawings near the border must leave that room.
  void shape(const std::string& tag, const std::string& attrs, const std::string& fill,
             const Color& base, double outline = 3.5, double opacity = 1) {
    body += "<" + tag + " " + attrs + " fill=\"" + fill + "\"";
    if (outline > 0)
      body += " stroke='" + ink(base) + "' stroke-width='" + num(outline) +
              "' stroke-linejoin='round' stroke-linecap='round'";
    if (opacity < 1) body += " opacity='" + num(opacity) + "'";
    body += "/>";
  }
  void circle(double cx, double cy, double r, const Color& c, double outline = 3.5) {
    shape("circle", "cx='" + num(cx) + "' cy='" + num(cy) + "' r='" + num(r) + "'", shade(c), c,
          outline);
  }
  // Plain colour without gradient or outline, for glows, dots and highlights.
  void flat_circle(double cx, double cy, double r, const Color& c, double opacity = 1) {
    body += "<circle cx='" + num(cx) + "' cy='" + num(cy) + "' r='" + num(r) + "' fill='" + css(c) +
            "' opacity='" + num(opacity) + "'/>";
  }
  // `rot` is in degrees about the ellipse's own centre, and positive values turn clockwise because
  // y points down.
  void ellipse(double cx, double cy, double rx, double ry, const Color& c, double outline = 3.5,
               double rot = 0) {
    shape("ellipse",
          "cx='" + num(cx) + "' cy='" + num(cy) + "' rx='" + num(rx) + "' ry='" + num(ry) +
              "' transform='rotate(" + num(rot) + " " + num(cx) + " " + num(cy) + ")'",
          shade(c), c, outline);
  }
  void rect(double x, double y, double rw, double rh, double r, const Color& c,
            double outline = 3.5) {
    shape("rect",
          "x='" + num(x) + "' y='" + num(y) + "' width='" + num(rw) + "' height='" + num(rh) +
              "' rx='" + num(r) + "'",
          shade(c), c, outline);
  }
  void path(const std::string& d, const Color& c, double outline = 3.5) {
    shape("path", "d='" + d + "'", shade(c), c, outline);
  }
  // Unlike path, this takes a finished fill string, so it accepts both css() output and a
  // reference from vgrad. It draws no outline.
  void path_fill(const std::string& d, const std::string& fill, double opacity = 1) {
    body += "<path d='" + d + "' fill=\"" + fill + "\" opacity='" + num(opacity) + "'/>";
  }
  void line(double x0, double y0, double x1, double y1, const Color& c, double width,
            double opacity = 1) {
    body += "<line x1='" + num(x0) + "' y1='" + num(y0) + "' x2='" + num(x1) + "' y2='" + num(y1) +
            "' stroke='" + css(c) + "' stroke-width='" + num(width) +
            "' stroke-linecap='round' opacity='" + num(opacity) + "'/>";
  }
  void stroke_path(const std::string& d, const Color& c, double width, double opacity = 1) {
    body += "<path d='" + d + "' fill='none' stroke='" + css(c) + "' stroke-width='" + num(width) +
            "' stroke-linecap='round' stroke-linejoin='round' opacity='" + num(opacity) + "'/>";
  }
  // A soft white sheen (upper left light).
  void sheen(double cx, double cy, double rx, double ry, double opacity = 0.35) {
    body += "<ellipse cx='" + num(cx) + "' cy='" + num(cy) + "' rx='" + num(rx) + "' ry='" + num(ry) +
            "' fill='#ffffff' opacity='" + num(opacity) + "'/>";
  }
  // The definitions are put in front of the body only here, so shapes and gradients can be added
  // in any order until this call. If pw:ph differs from w:h, SVG's default fitting centres the
  // drawing and leaves empty margins instead of stretching it.
  std::string text(int pw, int ph) const {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(pw) + "' height='" +
           std::to_string(ph) + "' viewBox='0 0 " + num(w) + " " + num(h) + "'><defs>" + defs +
           "</defs>" + body + "</svg>";
  }
};

// The first point becomes a move and the later ones lines. Closing joins the last point to the
// first, so callers do not repeat the first point.
std::string poly_d(const std::vector<std::pair<double, double>>& pts, bool close = true) {
  std::string d;
  for (size_t i = 0; i < pts.size(); ++i)
    d += (i ? " L" : "M") + num(pts[i].first) + " " + num(pts[i].second);
  if (close) d += " Z";
  return d;
}

// --- props ---

void draw_prop(Svg& s, Shape shape, const Color& main, const Color& accent, int variant) {
  const double W = s.w, H = s.h, cx = W / 2;
  const Color trunk = hexc("8a5a32");
  switch (shape) {
    case Shape::Tree: {
      // The smaller limit wins, so the crown fits both wide and tall boxes: 80 × 100 gives
      // min(25.6, 30) = 25.6, while 62 × 46 gives min(19.84, 13.8) = 13.8.
      const double r = std::min(W * 0.32, H * 0.3);
      s.rect(cx - W * 0.06, H * 0.45, W * 0.12, H * 0.53, 3, trunk, 2.5);
      const Color crown = variant % 2 ? main.lightened(0.1) : main;
      s.circle(cx - r * 0.7, H - r * 1.6 - H * 0.18, r * 0.8, crown, 3);
      s.circle(cx + r * 0.7, H - r * 1.55 - H * 0.18, r * 0.78, crown, 3);
      s.circle(cx, H - r * 2.1 - H * 0.16, r, crown, 3);
      s.sheen(cx - r * 0.35, H - r * 2.5 - H * 0.16, r * 0.4, r * 0.22);
      for (int i = 0; i < 3; ++i)
        s.flat_circle(cx - r * 0.6 + i * r * 0.6, H - r * 1.7 - H * 0.16 + (i % 2) * r * 0.4,
                      r * 0.12, accent, 0.9);
      break;
    }
    case Shape::Pine: {
      s.rect(cx - W * 0.07, H * 0.8, W * 0.14, H * 0.19, 2, trunk, 2.5);
      for (int i = 0; i < 3; ++i) {
        // Tiers go from the bottom up. Their bases lie at 0.84, 0.60 and 0.36 of H and their tips
        // at 0.48, 0.24 and 0, so each higher tier covers the tip of the one below and no gap
        // shows.
        const double base = H * (0.84 - 0.24 * i), top = base - H * 0.36, hw = W * (0.46 - 0.1 * i);
        s.path(poly_d({{cx - hw, base}, {cx + hw, base}, {cx, top}}), main.darkened(0.05 * i), 3);
        s.path_fill(poly_d({{cx, top}, {cx - hw * 0.35, top + H * 0.12}, {cx + hw * 0.35, top + H * 0.12}}),
                    css(accent.lightened(0.5)), 0.85);
      }
      break;
    }
    case Shape::Palm: {
      // The trunk is stroked twice along the same curve: a dark pass 0.13 W wide, then the colour
      // at 0.09 W. What remains visible of the first is an outline of 0.02 W on each side. Both
      // paths must stay identical.
      s.stroke_path("M" + num(cx) + " " + num(H) + " Q" + num(cx + W * 0.1) + " " + num(H * 0.6) + " " +
                        num(cx + W * 0.12) + " " + num(H * 0.22),
                    trunk.darkened(0.5), W * 0.13);
      s.stroke_path("M" + num(cx) + " " + num(H) + " Q" + num(cx + W * 0.1) + " " + num(H * 0.6) + " " +
                        num(cx + W * 0.12) + " " + num(H * 0.22),
                    trunk, W * 0.09);
      for (int i = 0; i < 5; ++i) {
        // Leaf directions in degrees: -170, -130, -90, -50 and -10, a fan over the top of the
        // trunk. The trigonometry needs radians, hence PI / 180, while ellipse takes its rotation
        // in degrees.
        const double a = -170 + i * 40;
        s.ellipse(cx + W * 0.12 + std::cos(a * PI / 180) * W * 0.25,
                  H * 0.22 + std::sin(a * PI / 180) * H * 0.08 + H * 0.04, W * 0.28, H * 0.05, main,
                  2.5, a + (i < 2 ? 20 : -20));
      }
      s.circle(cx + W * 0.1, H * 0.26, W * 0.05, hexc("8a5a32"), 2);
      break;
    }
    case Shape::Bamboo: {
      for (int i = 0; i < 3; ++i) {
        // Stalks stand at 0.25, 0.5 and 0.75 of W, and each later one starts 0.1 H lower. The
        // joints stop 4 units short of the ground: with H = 140 the first stalk gets them at 28,
        // 53.2, 78.4, 103.6 and 128.8.
        const double x = W * (0.25 + 0.25 * i), top = H * (0.05 + 0.1 * i);
        s.rect(x - W * 0.08, top, W * 0.16, H - top, 4, main, 2.5);
        for (double y = top + H * 0.15; y < H - 4; y += H * 0.18)
          s.line(x - W * 0.08, y, x + W * 0.08, y, main.darkened(0.4), 3);
        s.ellipse(x + W * 0.14, top + H * 0.1, W * 0.14, H * 0.025, main.lightened(0.15), 2, -25);
      }
      break;
    }
    case Shape::Flower: {
      // A box wider than 45 gets three flowers, a narrower one a single larger bloom: 44 gives
      // one, 50 gives three. Table widths near this limit decide how the prop looks.
      const int n = W > 45 ? 3 : 1;
      for (int i = 0; i < n; ++i) {
        const double x = n == 1 ? cx : W * (0.2 + 0.3 * i), hy = H * (n == 1 ? 0.22 : 0.3 + 0.12 * (i % 2));
        s.line(x, H, x, hy, hexc("4a8a3a"), 4);
        s.ellipse(x + 6, (H + hy) / 2, 7, 3, hexc("5aa84a"), 1.5, -30);
        // `pr` is the distance of the six petals from the centre. Neighbouring petals are also
        // `pr` apart and have a radius of 0.7 pr, so they overlap into a closed ring, and the
        // accent disc drawn last covers the middle.
        const double pr = std::min(W, H) * (n == 1 ? 0.16 : 0.1);
        for (int p = 0; p < 6; ++p)
          s.circle(x + std::cos(p * PI / 3) * pr, hy + std::sin(p * PI / 3) * pr, pr * 0.7, main, 1.8);
        s.circle(x, hy, pr * 0.6, accent, 1.8);
      }
      break;
    }
    case Shape::Mushroom: {
      s.rect(cx - W * 0.15, H * 0.45, W * 0.3, H * 0.55, 6, hexc("f3e6d0"), 2.5);
      // The control point lies above the box on purpose. A quadratic curve goes only halfway
      // towards it, so the cap's top comes to 0.26 H - 0.125 H = 0.135 H, inside the picture.
      s.path("M" + num(W * 0.04) + " " + num(H * 0.52) + " Q" + num(cx) + " " + num(-H * 0.25) + " " +
                 num(W * 0.96) + " " + num(H * 0.52) + " Z",
             main, 3);
      for (int i = 0; i < 3; ++i) s.flat_circle(W * (0.28 + 0.22 * i), H * (0.3 - 0.08 * (i % 2)), W * 0.06, Color(1, 1, 1, 1));
      break;
    }
    case Shape::Cactus: {
      s.rect(cx - W * 0.16, H * 0.08, W * 0.32, H * 0.92, W * 0.16, main, 3);
      s.rect(W * 0.04, H * 0.35, W * 0.2, H * 0.3, W * 0.1, main, 3);
      s.rect(W * 0.76, H * 0.25, W * 0.2, H * 0.3, W * 0.1, main, 3);
      s.circle(cx, H * 0.08, W * 0.08, hexc("ff8aa8"), 2);
      break;
    }
    case Shape::Coral: {
      for (int i = 0; i < 5; ++i) {
        // Branch angles are 198, 234, 270, 306 and 342 degrees. Their sines are negative, and y
        // points down, so all five rise from the foot at (cx, H). Widths 11 and 7 leave a 2 unit
        // outline on each side.
        const double a = PI + (i + 0.5) * PI / 5;
        const double x1 = cx + std::cos(a) * W * 0.42, y1 = H + std::sin(a) * H * 0.85;
        s.stroke_path("M" + num(cx) + " " + num(H) + " L" + num(x1) + " " + num(y1), main.darkened(0.45), 11);
        s.stroke_path("M" + num(cx) + " " + num(H) + " L" + num(x1) + " " + num(y1), main, 7);
        s.circle(x1, y1, 5, main.lightened(0.25), 2);
      }
      break;
    }
    case Shape::Kelp: {
      // The stem weaves by a sine of the step number and ends at 8 / 8.5 of the height, about 6%
      // below the top. The leaves further down repeat the same two formulas for every second step,
      // so a change to the stem must be made there as well or they come loose.
      std::string d = "M" + num(cx) + " " + num(H);
      for (int i = 1; i <= 8; ++i) d += " L" + num(cx + std::sin(i * 0.9) * W * 0.25) + " " + num(H - i * H / 8.5);
      s.stroke_path(d, main.darkened(0.45), 10);
      s.stroke_path(d, main, 6);
      for (int i = 2; i <= 7; i += 2)
        s.ellipse(cx + std::sin(i * 0.9) * W * 0.25 + 7, H - i * H / 8.5, 7, 3, main.lightened(0.2), 1.5, -30);
      break;
    }
    case Shape::Lantern: {
      s.line(cx, 0, cx, H * 0.22, hexc("3a2a2a"), 2.5);
      // The halo is laid before the body so that it shines out around it; the small bright disc
      // comes after the body so that it stays visible in front.
      s.flat_circle(cx, H * 0.5, W * 0.48, accent.lightened(0.3), 0.25);
      s.rect(cx - W * 0.3, H * 0.22, W * 0.6, H * 0.52, W * 0.22, main, 3);
      s.rect(cx - W * 0.18, H * 0.18, W * 0.36, H * 0.07, 2, hexc("4a3a3a"), 2);
      s.rect(cx - W * 0.18, H * 0.72, W * 0.36, H * 0.07, 2, hexc("4a3a3a"), 2);
      s.flat_circle(cx, H * 0.48, W * 0.14, hexc("fff4c0"), 0.9);
      s.line(cx, H * 0.79, cx, H, hexc("3a2a2a"), 2);
      break;
    }
    case Shape::Crystal: {
      // Position, height and width of the three crystals as fractions of the box, read by the same
      // index. The middle one is tallest: at H = 60 its tip is at 60 × (1 - 0.95) = 3.
      const double xs[3] = {0.28, 0.52, 0.75}, hs[3] = {0.6, 0.95, 0.7}, ws[3] = {0.22, 0.3, 0.22};
      s.flat_circle(cx, H * 0.5, W * 0.5, main.lightened(0.4), 0.22);
      for (int i = 0; i < 3; ++i) {
        const double x = W * xs[i], hw = W * ws[i] / 2, top = H * (1 - hs[i]);
        s.path(poly_d({{x - hw, H}, {x - hw, top + H * 0.15}, {x, top}, {x + hw, top + H * 0.15}, {x + hw, H}}),
               main, 2.5);
        // A paler face over the right half, sharing the tip and the right edge with the crystal,
        // makes it look faceted.
        s.path_fill(poly_d({{x, top}, {x + hw, top + H * 0.15}, {x + hw, H}, {x + hw * 0.2, H}}),
                    css(main.lightened(0.35)), 0.6);
      }
      break;
    }
    case Shape::Gear: {
      // Teeth reach 1.3 r, which is 0.468 of the smaller side and so stays inside the box: 70 × 70
      // gives r = 25.2 and tips at 32.76 of the 35 available.
      const double r = std::min(W, H) * 0.36;
      std::string d;
      for (int i = 0; i < 20; ++i) {
        // Twenty steps of 18 degrees alternate between tip and root, which makes ten teeth. Each
        // step adds two points 0.12 rad either side of its angle, so tips and roots are flat and
        // not pointed.
        const double a0 = i * PI / 10, rr = i % 2 ? r : r * 1.3;
        d += (i ? " L" : "M") + num(cx + std::cos(a0 - 0.12) * rr) + " " + num(H / 2 + std::sin(a0 - 0.12) * rr) +
             " L" + num(cx + std::cos(a0 + 0.12) * rr) + " " + num(H / 2 + std::sin(a0 + 0.12) * rr);
      }
      s.path(d + " Z", main, 3);
      s.circle(cx, H / 2, r * 0.4, accent, 2.5);
      break;
    }
    case Shape::Banner: {
      s.rect(W * 0.12, H * 0.02, W * 0.1, H * 0.98, 2, hexc("8a6a3a"), 2);
      s.circle(W * 0.17, H * 0.03, W * 0.08, hexc("ffd36b"), 2);
      // The point at 0.75 W between the two corners at 0.95 W cuts the notch in the flag's free
      // end.
      s.path("M" + num(W * 0.22) + " " + num(H * 0.08) + " L" + num(W * 0.95) + " " + num(H * 0.16) +
                 " L" + num(W * 0.75) + " " + num(H * 0.3) + " L" + num(W * 0.95) + " " + num(H * 0.44) +
                 " L" + num(W * 0.22) + " " + num(H * 0.5) + " Z",
             main, 2.5);
      s.circle(W * 0.5, H * 0.29, W * 0.1, accent, 1.8);
      break;
    }
    case Shape::Balloon: {
      // A width above 48 gives a bunch of three, otherwise one: 44 is single, 50 is a bunch.
      const int n = W > 48 ? 3 : 1;
      const Color cols[3] = {main, accent, main.lightened(0.3)};
      for (int i = 0; i < n; ++i) {
        const double x = n == 1 ? cx : W * (0.25 + 0.25 * i), y = H * (n == 1 ? 0.32 : 0.22 + 0.1 * (i % 2));
        // The divisor keeps the balloons within the width and 0.22 H caps them in wide boxes. A 44
        // × 80 box gives min(16.9, 17.6) = 16.9; a 60 × 120 bunch gives min(13.6, 26.4) = 13.6.
        const double r = std::min(W / (n == 1 ? 2.6 : 4.4), H * 0.22);
        s.line(x, y + r, cx, H, Color(1, 1, 1, 1), 1.8, 0.9);
        s.ellipse(x, y, r, r * 1.2, cols[i], 2.5);
        s.sheen(x - r * 0.35, y - r * 0.45, r * 0.25, r * 0.35, 0.5);
      }
      break;
    }
    case Shape::Rock: {
      // A box higher than wide becomes an angular spire, for example 60 × 110; any other becomes a
      // rounded boulder. The spire's tip stays at y = 2 to leave room for its outline.
      const bool tall = H > W;
      if (tall)
        s.path(poly_d({{W * 0.1, H}, {W * 0.25, H * 0.35}, {W * 0.45, 2}, {W * 0.7, H * 0.3}, {W * 0.9, H}}), main, 3);
      else
        s.path("M" + num(2) + " " + num(H) + " Q" + num(W * 0.05) + " " + num(H * 0.3) + " " + num(W * 0.35) + " " +
                   num(H * 0.12) + " Q" + num(W * 0.7) + " " + num(-H * 0.05) + " " + num(W * 0.92) + " " +
                   num(H * 0.45) + " Q" + num(W) + " " + num(H * 0.8) + " " + num(W - 2) + " " + num(H) + " Z",
               main, 3);
      s.sheen(W * 0.35, H * (tall ? 0.35 : 0.3), W * 0.12, H * 0.06, 0.3);
      s.flat_circle(W * 0.62, H * 0.65, std::min(W, H) * 0.06, main.darkened(0.25), 0.7);
      if (variant % 2) s.ellipse(W * 0.3, H * 0.2 + 2, W * 0.18, H * 0.07, hexc("5cc98a"), 1.5);
      break;
    }
    case Shape::Column: {
      // The proportions alone select the arch; `variant` plays no part in it. This case leaves the
      // switch early, so the upright column code below never runs for an arch.
      const bool arch = W > H;
      if (arch) {
        s.rect(W * 0.04, H * 0.3, W * 0.18, H * 0.7, 3, main, 3);
        s.rect(W * 0.78, H * 0.3, W * 0.18, H * 0.7, 3, main, 3);
        // The end points are 0.74 W apart, exactly twice the arc's radius of 0.37 W, so the arc is
        // a half ellipse whose crown lies at 0.34 H - 0.3 H = 0.04 H. Its wider dark pass leaves
        // an outline of 0.02 W on each side.
        s.stroke_path("M" + num(W * 0.13) + " " + num(H * 0.34) + " A" + num(W * 0.37) + " " + num(H * 0.3) +
                          " 0 0 1 " + num(W * 0.87) + " " + num(H * 0.34),
                      main.darkened(0.55), W * 0.15);
        s.stroke_path("M" + num(W * 0.13) + " " + num(H * 0.34) + " A" + num(W * 0.37) + " " + num(H * 0.3) +
                          " 0 0 1 " + num(W * 0.87) + " " + num(H * 0.34),
                      main, W * 0.11);
        s.circle(W / 2, H * 0.05 + 4, W * 0.04, accent, 2);
        for (int i = 0; i < 4; ++i) s.circle(W * (0.15 + 0.23 * i), H * 0.25 + (i % 2) * 8, 5, hexc("5cc98a"), 1.5);
        break;
      }
      // Tested for exactly 1, not for odd numbers as Tree and Rock do. A caller that wants a whole
      // column must pass some other value.
      const bool broken = variant == 1;
      const double top = broken ? H * 0.12 : H * 0.08;
      s.rect(W * 0.1, H - H * 0.07, W * 0.8, H * 0.07, 2, main.darkened(0.05), 2.5);
      if (broken)
        s.path(poly_d({{W * 0.2, H * 0.93}, {W * 0.2, top + 6}, {W * 0.4, top}, {W * 0.55, top + 10},
                       {W * 0.8, top + 2}, {W * 0.8, H * 0.93}}),
               main, 3);
      else {
        s.rect(W * 0.2, top, W * 0.6, H * 0.93 - top, 2, main, 3);
        s.rect(W * 0.05, top - H * 0.06, W * 0.9, H * 0.07, 2, main.lightened(0.08), 2.5);
      }
      for (int i = 0; i < 2; ++i)
        s.line(W * (0.4 + 0.2 * i), top + 12, W * (0.4 + 0.2 * i), H * 0.88, main.darkened(0.18), 2);
      if (broken) s.circle(W * 0.6, top + 6, W * 0.12, hexc("5cc98a"), 1.5);
      break;
    }
    case Shape::Candle: {
      s.flat_circle(cx, H * 0.16, W * 0.5, accent.lightened(0.3), 0.3);
      s.rect(cx - W * 0.22, H * 0.3, W * 0.44, H * 0.7, 4, main, 2.5);
      // The flame is two nested ellipses; the inner one passes an outline of 0, so it blends into
      // the outer one without a dark edge.
      s.ellipse(cx, H * 0.18, W * 0.14, H * 0.11, hexc("ffd27a"), 2);
      s.ellipse(cx, H * 0.2, W * 0.06, H * 0.05, hexc("fff6d0"), 0);
      break;
    }
    case Shape::Planet: {
      const double r = std::min(W, H) * 0.3;
      // The whole ring is drawn first, then the globe over it, and last a single curve across the
      // front. That order makes the ring seem to pass behind the globe and return before it.
      s.ellipse(cx, H / 2, r * 1.6, r * 0.4, accent, 2.5, -15);
      s.circle(cx, H / 2, r, main, 3);
      s.sheen(cx - r * 0.35, H / 2 - r * 0.4, r * 0.3, r * 0.18, 0.45);
      s.stroke_path("M" + num(cx - r * 1.5) + " " + num(H / 2 + r * 0.3) + " Q" + num(cx) + " " + num(H / 2 + r * 0.9) +
                        " " + num(cx + r * 1.5) + " " + num(H / 2 - r * 0.45),
                    accent.darkened(0.2), 4);
      break;
    }
    case Shape::Block: {
      const char* pal[4] = {"ff6b6b", "4dabf7", "ffd43b", "69db7c"};
      for (int i = 0; i < 3; ++i) {
        // Blocks stack from the ground up, each 0.3 H high, so three take 0.9 H. The middle one is
        // moved right by 0.3 W and ends at 0.96 W, still inside the box.
        const double bw = W * 0.62, bh = H * 0.3, x = W * 0.04 + (i == 1 ? W * 0.3 : 0), y = H - bh * (i + 1);
        s.rect(x, y, bw, bh, 5, hexc(pal[(i + variant) % 4]), 2.5);
        s.flat_circle(x + bw / 2, y + bh / 2, bh * 0.2, Color(1, 1, 1, 1), 0.6);
      }
      break;
    }
  }
}

// --- hazard emblems ---

void emblem(Svg& s, Emblem e, double cx, double cy, double r, const Color& c) {
  switch (e) {
    case Emblem::Moon:
      s.path("M" + num(cx + r * 0.3) + " " + num(cy - r) + " A" + num(r) + " " + num(r) + " 0 1 0 " +
                 num(cx + r * 0.3) + " " + num(cy + r) + " A" + num(r * 0.75) + " " + num(r * 0.75) + " 0 1 1 " +
                 num(cx + r * 0.3) + " " + num(cy - r) + " Z",
             c, 2);
      break;
    case Emblem::Gear: {
      std::string d;
      for (int i = 0; i < 16; ++i) {
        // Sixteen points 22.5 degrees apart, alternating between r and 0.75 r, give eight pointed
        // teeth, simpler than the flat teeth of the Gear prop.
        const double a = i * PI / 8, rr = i % 2 ? r * 0.75 : r;
        d += (i ? " L" : "M") + num(cx + std::cos(a) * rr) + " " + num(cy + std::sin(a) * rr);
      }
      s.path(d + " Z", c, 2);
      break;
    }
    case Emblem::Ghost:
      // The head is a half circle of radius 0.7 r resting on straight sides; the hem zigzags
      // between cy + r and cy + 0.7 r.
      s.path("M" + num(cx - r * 0.7) + " " + num(cy + r) + " L" + num(cx - r * 0.7) + " " + num(cy - r * 0.1) +
                 " A" + num(r * 0.7) + " " + num(r * 0.7) + " 0 0 1 " + num(cx + r * 0.7) + " " + num(cy - r * 0.1) +
                 " L" + num(cx + r * 0.7) + " " + num(cy + r) + " L" + num(cx + r * 0.35) + " " + num(cy + r * 0.7) +
                 " L" + num(cx) + " " + num(cy + r) + " L" + num(cx - r * 0.35) + " " + num(cy + r * 0.7) + " Z",
             c, 2);
      break;
    case Emblem::Flame:
      s.path("M" + num(cx) + " " + num(cy - r) + " Q" + num(cx + r) + " " + num(cy) + " " + num(cx + r * 0.6) + " " +
                 num(cy + r * 0.7) + " Q" + num(cx) + " " + num(cy + r * 1.1) + " " + num(cx - r * 0.6) + " " +
                 num(cy + r * 0.7) + " Q" + num(cx - r) + " " + num(cy) + " " + num(cx) + " " + num(cy - r) + " Z",
             c, 2);
      break;
    case Emblem::Leaf:
      s.ellipse(cx, cy, r * 0.5, r, c, 2, 35);
      break;
    case Emblem::Drop:
      s.path("M" + num(cx) + " " + num(cy - r) + " Q" + num(cx + r * 0.9) + " " + num(cy + r * 0.2) + " " +
                 num(cx) + " " + num(cy + r) + " Q" + num(cx - r * 0.9) + " " + num(cy + r * 0.2) + " " + num(cx) +
                 " " + num(cy - r) + " Z",
             c, 2);
      break;
    case Emblem::Star: {
      std::vector<std::pair<double, double>> p;
      for (int i = 0; i < 10; ++i) {
        // Starting at -PI / 2 puts the first of five points straight up; odd steps fall on the
        // inner radius of 0.45 r.
        const double a = -PI / 2 + i * PI / 5, rr = i % 2 ? r * 0.45 : r;
        p.emplace_back(cx + std::cos(a) * rr, cy + std::sin(a) * rr);
      }
      s.path(poly_d(p), c, 2);
      break;
    }
    case Emblem::Bolt:
      s.path(poly_d({{cx + r * 0.2, cy - r}, {cx - r * 0.5, cy + r * 0.1}, {cx, cy + r * 0.1},
                     {cx - r * 0.2, cy + r}, {cx + r * 0.5, cy - r * 0.1}, {cx, cy - r * 0.1}}),
             c, 2);
      break;
    case Emblem::Flake:
      for (int i = 0; i < 3; ++i) {
        // Three full lines through the centre, 60 degrees apart, make six arms. Lines have no
        // outline of their own, so a dark line of width 6 goes under the one of 3.5.
        const double a = i * PI / 3;
        s.line(cx - std::cos(a) * r, cy - std::sin(a) * r, cx + std::cos(a) * r, cy + std::sin(a) * r,
               c.darkened(0.5), 6);
        s.line(cx - std::cos(a) * r, cy - std::sin(a) * r, cx + std::cos(a) * r, cy + std::sin(a) * r, c, 3.5);
      }
      break;
    case Emblem::Gem:
      s.path(poly_d({{cx, cy - r}, {cx + r * 0.8, cy - r * 0.2}, {cx, cy + r}, {cx - r * 0.8, cy - r * 0.2}}), c, 2);
      break;
    case Emblem::Ring:
      s.circle(cx, cy, r * 0.8, c, 2);
      // The middle is an opaque dark disc and not a cut-out, so the background does not show
      // through the ring.
      s.flat_circle(cx, cy, r * 0.35, c.darkened(0.5), 1);
      break;
  }
}

// --- the plan ---

struct Planner {
  // Holds the state of one run: the parsed palette, the backdrop painter set to the same world,
  // and the growing plan. The drawing methods add pictures to the plan and return paths or JSON;
  // run() arranges these in the manifest.
  int world;
  const WorldStyleRow& row;
  const WorldMaterial& mat;
  BackdropPainter painter;
  Color cap, body, accent, ground, fog, danger;
  KitPlan plan;
  std::string dir;

  // `w` must be 1 to 30, since it indexes MATERIALS without a check here; plan_world_kit clamps it
  // first.
  explicit Planner(int w)
      : world(w), row(WorldStyle::get_style(w)), mat(MATERIALS[static_cast<size_t>(w - 1)]) {
    painter.set_world(w);
    cap = hexc(mat.cap);
    body = hexc(mat.body);
    ground = hexc(row.ground);
    fog = hexc(row.fog);
    danger = hexc(mat.danger);
    // Blends the second sky colour 40% towards the hazard colour, so `danger` has to be parsed
    // before this line.
    accent = hexc(row.sky[1]).lerp(danger, 0.4);
    char buf[40];
    std::snprintf(buf, sizeof buf, "assets/worlds/world%02d/", w);
    dir = buf;
    plan.world = w;
  }

  // The one way a picture enters the plan. It returns the same path that it queues, so manifest
  // entries built from the result match the files written later. The SVG text is produced now, so
  // shapes added to `s` afterwards are not in the picture.
  std::string add(const std::string& rel, const Svg& s, int pw, int ph) {
    const std::string path = dir + rel + ".png";
    plan.pictures.push_back(KitPicture{path, s.text(pw, ph), pw, ph});
    return path;
  }

  // A block top `units` wide: a cap band with a periodic scalloped edge over a body.
  std::string top(int units) {
    // One unit is 128 px wide. As 128 is a multiple of the 32 px scallop period, the loops below
    // end exactly at x = 0 and the lower edge meets a neighbouring tile at the same height.
    const double W = 128.0 * units, H = KIT_TOP_H, S = KIT_TOP_SURFACE;
    Svg s(W, H);
    const std::string bodyfill = s.vgrad({{0, body.lightened(0.12)}, {1, body.darkened(0.22)}});
    s.path_fill("M0 " + num(S + 8) + " L" + num(W) + " " + num(S + 8) + " L" + num(W) + " " + num(H) + " L0 " + num(H) + " Z", bodyfill);
    // Stones in the body, kept off the edges so neighbours join cleanly.
    engine::Rng rng(1000 + world * 7 + units);
    for (int i = 0; i < units * 3; ++i) {
      // Stones stay 34 px from the sides. With a radius of at most 16 and half an outline of 2
      // they remain 17 px clear of the edge.
      const double x = 34 + rng.randf() * (W - 68), y = S + 34 + rng.randf() * (H - S - 50);
      s.ellipse(x, y, 9 + rng.randf() * 7, 5 + rng.randf() * 3, body.darkened(0.08), 2);
    }
    s.line(0, H - 2, W, H - 2, body.darkened(0.5), 4);
    // The cap: flat walkable top at row S, scalloped lower edge of period 32.
    std::string d = "M0 " + num(S) + " L" + num(W) + " " + num(S) + " L" + num(W) + " " + num(S + 16);
    // Runs from right to left, four scallops per unit. Ends lie at S + 16 and the control point at
    // S + 30, so each scallop hangs down to S + 23.
    for (double x = W; x > 0; x -= 32)
      d += " Q" + num(x - 16) + " " + num(S + 30) + " " + num(x - 32) + " " + num(S + 16);
    d += " Z";
    s.path_fill(d, s.vgrad({{0, cap.lightened(0.25)}, {1, cap.darkened(0.1)}}));
    std::string rim;
    // The scalloped edge is traced again as an open path. Stroking the closed shape `d` would also
    // draw lines down the left and right sides, which would show as seams between tiles.
    for (double x = W; x > 0; x -= 32)
      rim += (x == W ? "M" : " L") + num(x) + " " + num(S + 16) + " Q" + num(x - 16) + " " + num(S + 30) + " " +
             num(x - 32) + " " + num(S + 16);
    s.stroke_path(rim, cap.darkened(0.5), 3);
    // A stroke of width 3 centred at S + 1.5 covers S to S + 3, so the dark line begins exactly at
    // the walkable row and does not rise above it.
    s.line(0, S + 1.5, W, S + 1.5, cap.darkened(0.5), 3);
    s.line(0, S + 5, W, S + 5, Color(1, 1, 1, 1), 2, 0.45);
    return add("tiles/top" + std::to_string(units), s, static_cast<int>(W), static_cast<int>(H));
  }

  std::string bare() {
    Svg s(128, 80);
    // The fill reaches all four edges and has no outline, so copies can lie side by side; the
    // ellipses stay between x 10 and 120 for the same reason.
    s.path_fill("M0 0 L128 0 L128 80 L0 80 Z", s.vgrad({{0, body.darkened(0.1)}, {1, body.darkened(0.35)}}));
    for (int i = 0; i < 4; ++i) s.ellipse(20 + 30 * i, 24 + (i % 2) * 28, 10, 6, body.darkened(0.2), 2);
    return add("tiles/bare", s, 128, 80);
  }

  // An animated mechanic strip: rounded ends, a moving shine.
  std::vector<std::string> strip(const std::string& name, const Color& c, bool runes) {
    std::vector<std::string> out;
    for (int f = 0; f < 4; ++f) {
      Svg s(256, 88);
      s.rect(3, 18, 250, 60, 24, c, 4);
      s.rect(12, 20, 232, 12, 6, c.lightened(0.35), 0);
      for (int i = 0; i < 4; ++i) {
        const double x = 48 + 48 * i;
        // Dots pulse by a sine with a quarter turn per frame: radii 7, 9, 7, 5 for the first dot.
        // Four frames make a full cycle, so it repeats without a jump, and each dot runs one frame
        // ahead of its left neighbour. Strips without runes get slanted streaks that move 5 px
        // right per frame.
        if (runes)
          s.flat_circle(x, 50, 7 + 2 * std::sin((f + i) * PI / 2), hexc("8fe8ff"), 0.85);
        else
          s.line(x - 10 + f * 5, 60, x + 6 + f * 5, 36, c.lightened(0.5), 5, 0.7);
      }
      out.push_back(add("tiles/" + name + "_" + std::to_string(f), s, 256, 88));
    }
    return out;
  }

  Json crumble() {
    Json j = Json::object();
    const char* names[3] = {"normal", "warning", "debris"};
    for (int k = 0; k < 3; ++k) {
      Svg s(192, 104);
      // Only the warning state, k = 1, shifts the body colour. The cracks follow one path in all
      // three states and grow from width 2 to 4 after the normal one, so the picture does not jump
      // when states change.
      const Color c = k == 1 ? body.lerp(hexc("ff8a5a"), 0.3) : body;
      s.rect(4, 8, 184, 88, 14, c, 4);
      s.rect(4, 8, 184, 18, 8, cap, 3);
      s.stroke_path("M60 30 L75 55 L65 80 M130 26 L120 50 L135 90", c.darkened(0.5), k == 0 ? 2 : 4);
      j[names[k]] = add(std::string("tiles/crumble_") + names[k], s, 192, 104);
    }
    return j;
  }

  std::string spikes() {
    Svg s(144, 72);
    for (int i = 0; i < 4; ++i) {
      // Spikes are centred at 18, 54, 90 and 126 with 16 px to either side, which leaves 2 px at
      // the ends and 4 px between neighbours for the outlines.
      const double x = 18 + 36 * i;
      s.path(poly_d({{x - 16, 70}, {x, 6}, {x + 16, 70}}), danger.lerp(Color(0.85, 0.85, 0.95, 1), 0.5), 3);
      s.path_fill(poly_d({{x, 6}, {x + 6, 40}, {x + 16, 70}, {x + 4, 70}}), "#ffffff", 0.35);
    }
    return add("hazards/spikes", s, 144, 72);
  }

  std::vector<std::string> hazard() {
    std::vector<std::string> out;
    for (int f = 0; f < 4; ++f) {
      Svg s(128, 128);
      std::string d;
      const double r0 = 44, r1 = 58;
      for (int i = 0; i < 24; ++i) {
        // Twenty-four points 15 degrees apart alternate between the two radii and form twelve
        // teeth. Each frame turns them by PI / 48, which is 3.75 degrees; the disc, emblem and
        // sheen drawn afterwards do not turn. The outer radius of 58 plus half the outline is 60,
        // inside the 64 available.
        const double a = i * PI / 12 + f * PI / 48, r = i % 2 ? r0 : r1;
        d += (i ? " L" : "M") + num(64 + std::cos(a) * r) + " " + num(64 + std::sin(a) * r);
      }
      s.path(d + " Z", danger, 4);
      s.circle(64, 64, 38, danger.lightened(0.15), 3);
      emblem(s, mat.emblem, 64, 64, 22, Color(1, 1, 1, 1).lerp(danger, 0.15));
      s.sheen(50, 46, 12, 7, 0.45);
      out.push_back(add("hazards/hazard_" + std::to_string(f), s, 128, 128));
    }
    return out;
  }

  std::string warning() {
    Svg s(64, 64);
    // Uses fixed colours and shapes, so the sign looks the same in each world although each kit
    // holds its own copy.
    s.path(poly_d({{32, 4}, {61, 58}, {3, 58}}), hexc("ffd23a"), 4);
    s.rect(29, 20, 6, 22, 3, hexc("3a2a1a"), 0);
    s.flat_circle(32, 49, 4, hexc("3a2a1a"));
    return add("hazards/warning", s, 64, 64);
  }

  std::string coin() {
    Svg s(64, 64);
    // The dark disc of radius 31 shows as a border around the coin's 27. Nothing here depends on
    // the world's palette.
    s.flat_circle(32, 32, 31, hexc("4a2a08"));
    s.circle(32, 32, 27, hexc("ffc93a"), 3);
    s.circle(32, 32, 19, hexc("ffe27a"), 2.5);
    emblem(s, Emblem::Star, 32, 32, 11, hexc("ffb020"));
    s.sheen(22, 20, 8, 5, 0.6);
    return add("items/coin", s, 64, 64);
  }

  std::vector<std::string> fx() {
    std::vector<std::string> out;
    // The first three sparks have fixed colours; just the fourth takes the world's accent.
    const Color cols[4] = {Color(1, 1, 1, 1), hexc("fff3a0"), hexc("8fe8ff"), accent.lightened(0.4)};
    for (int i = 0; i < 4; ++i) {
      Svg s(32, 32);
      s.flat_circle(16, 16, 12, cols[i], 0.3);
      s.path_fill(poly_d({{16, 1}, {19, 13}, {31, 16}, {19, 19}, {16, 31}, {13, 19}, {1, 16}, {13, 13}}),
                  css(cols[i]));
      out.push_back(add("fx/spark_" + std::to_string(i), s, 32, 32));
    }
    return out;
  }

  std::string seal() {
    Svg s(64, 64);
    s.circle(32, 32, 27, hexc("8fe8ff").lerp(accent, 0.3), 4);
    emblem(s, mat.emblem, 32, 32, 15, Color(1, 1, 1, 1));
    return add("items/seal", s, 64, 64);
  }

  Json sw() {
    Json j = Json::object();
    // Both states use the same geometry and differ in the button's colour alone, so swapping the
    // pictures causes no shift. The loop value selects the manifest key and the file name
    // together.
    for (int on = 0; on < 2; ++on) {
      Svg s(128, 48);
      s.rect(4, 14, 120, 30, 10, hexc("5a6a8a"), 4);
      s.rect(20, 6, 88, 16, 8, on ? hexc("8fe8ff") : hexc("ffd27a"), 3);
      j[on ? "on" : "off"] = add(std::string("interactives/switch_") + (on ? "on" : "off"), s, 128, 48);
    }
    return j;
  }

  Json checkpoint() {
    Json j = Json::object();
    // Idle and active share every outline; flag, emblem and knob change colour. The emblem comes
    // after the flag because it lies on it.
    for (int active = 0; active < 2; ++active) {
      Svg s(96, 160);
      s.rect(40, 20, 12, 136, 4, hexc("b0a090"), 3);
      s.rect(20, 148, 52, 10, 4, body, 3);
      const Color flag = active ? hexc("8fe8ff") : hexc("c0b8d0");
      s.path("M52 22 Q74 14 92 26 Q78 40 92 56 Q72 50 52 60 Z", flag, 3);
      emblem(s, mat.emblem, 70, 40, 9, active ? Color(1, 1, 1, 1) : hexc("8a84a0"));
      s.circle(46, 16, 8, active ? hexc("ffe27a") : hexc("a8a0b8"), 2.5);
      j[active ? "active" : "idle"] =
          add(std::string("interactives/checkpoint_") + (active ? "active" : "idle"), s, 96, 160);
    }
    return j;
  }

  std::string finish() {
    Svg s(240, 280);
    s.rect(18, 60, 40, 216, 8, body.lightened(0.1), 4);
    s.rect(182, 60, 40, 216, 8, body.lightened(0.1), 4);
    // The arch is the same curve stroked at 40 and then 32, which leaves a dark rim of 4 px on
    // each side. It follows the posts so that it covers their upper ends.
    s.stroke_path("M38 80 A82 70 0 0 1 202 80", body.darkened(0.5), 40);
    s.stroke_path("M38 80 A82 70 0 0 1 202 80", body.lightened(0.1), 32);
    // The doorway fill is partly transparent at 0.75, so what stands behind the gate shimmers
    // through.
    s.path_fill("M58 276 L58 96 A62 56 0 0 1 182 96 L182 276 Z", s.vgrad({{0, hexc("c9b8ff")}, {1, hexc("8fe8ff")}}), 0.75);
    s.circle(120, 22, 16, hexc("ffd36b"), 3);
    emblem(s, Emblem::Star, 120, 22, 9, hexc("fff6d0"));
    for (int i = 0; i < 3; ++i) s.flat_circle(90 + 30 * i, 150 + (i % 2) * 30, 6, Color(1, 1, 1, 1), 0.6);
    return add("interactives/finish", s, 240, 280);
  }

  // --- backdrop pictures ---

  std::string ridge_path(int depth, const std::string& kind, double lift) {
    std::string d = "M0 720";
    for (int i = 0; i <= 80; ++i) d += " L" + num(24 * i) + " " + num(painter.height(24 * i, depth, kind) - lift);
    d += " L1920 720 Z";
    return d;
  }

  // Sky picture: the world's sky painter scaled to 941 px high, its sky body at MOON_UV.
  std::string sky() {
    // The document stays empty on purpose: the whole picture comes from the painter when
    // render_kit_picture sees the Sky base.
    Svg s(1672, 941);
    const std::string path = add("bg/sky", s, 1672, 941);
    // back() is the picture that add() has just queued, so the tag must be set before another
    // picture is added. far() and mid() rely on the same order.
    plan.pictures.back().base = KitPicture::Base::Sky;
    return path;
  }

  // Far picture: the far ridge and the world's landmark from its painters (shaded, grained and
  // rim-lit when rendered), tiling at 1920; world 1 adds its three far falls.
  std::string far() {
    Svg s(1920, 720);
    if (world == 1)
      for (double x : {330.0, 1180.0, 1560.0}) {
        // Each fall starts 30 px above the ridge line at its own x and is 18 px wide. It belongs
        // to the overlay, which is laid on after the ridge is shaded, so it gets no grain or rim
        // light.
        const double top = painter.height(x, 1, row.far) - 30;
        s.path_fill("M" + num(x - 9) + " " + num(top) + " H" + num(x + 9) + " V720 H" + num(x - 9) + " Z",
                    css(hexc("bfe6ff")), 0.75);
      }
    const std::string path = add("bg/far", s, 1920, 720);
    plan.pictures.back().base = KitPicture::Base::Far;
    return path;
  }

  // Mid picture: the mid ridge from its painters, tiling at 1920; world 1 adds its two falls.
  std::string mid() {
    Svg s(1920, 720);
    if (world == 1)
      for (const auto& f : {std::array<double, 4>{636, 702, 484, 718}, std::array<double, 4>{1691, 1757, 464, 718}}) {
        s.rect(f[0], f[2] - 8, f[1] - f[0], f[3] - f[2] + 8, 10, hexc("7ab8f0"), 3);
        for (int j = 0; j < 3; ++j)
          s.line(f[0] + 14 + 18 * j, f[2] + 10, f[0] + 14 + 18 * j, f[3] - 10, Color(1, 1, 1, 1), 3, 0.6);
      }
    const std::string path = add("bg/mid", s, 1920, 720);
    plan.pictures.back().base = KitPicture::Base::Mid;
    return path;
  }

  // Foreground strip: bushes and rocks from row 420 down, tiling at 1920.
  std::string fg() {
    Svg s(1920, 720);
    // Must equal the `fg_band` value of 420 that run() writes to the manifest: nothing in this
    // strip may be drawn above that row.
    const double band = 420;
    const Color c = ground.darkened(0.25).lerp(cap.darkened(0.4), 0.35);
    std::string d = "M0 720";
    for (int i = 0; i <= 40; ++i)
      d += " L" + num(48 * i) + " " + num(640 + 24 * BackdropPainter::wave(48 * i, 5, world) + 10 * BackdropPainter::wave(48 * i, 13, 1));
    d += " L1920 720 Z";
    s.path_fill(d, s.vgrad({{0, c.lightened(0.1)}, {1, c.darkened(0.3)}}));
    // Leafy clumps of three puffs along the strip; clumps near an edge repeat on the other side.
    engine::Rng rng(577 * world + 3);
    const Color leaf = c.lerp(cap, 0.3);
    for (int i = 0; i < 12; ++i) {
      // `x` and then `r` are drawn from the generator for each clump. An extra random call in this
      // loop would move all later clumps.
      const double x = i * 160.0 + rng.randf() * 50, r = 26 + rng.randf() * 22;
      // The first argument keeps a clump below the band; the second sets it near the ground. At r
      // = 48 they are 520 and 657.6, so with the present sizes the second one decides.
      const double y = std::max(band + 2 * r + 4, 672.0 - r * 0.3);
      // Draws each clump at its place and one period to either side, skipping copies far outside.
      // A clump at x = 20 with r = 40 reaches left to -46; its copy at 1940 supplies that missing
      // part from 1874 on, so the strip's ends match.
      for (double o : {-1920.0, 0.0, 1920.0}) {
        if (x + o < -160 || x + o > 2080) continue;
        s.circle(x + o - r * 0.9, y + r * 0.25, r * 0.75, leaf.darkened(0.08), 3.5);
        s.circle(x + o + r * 0.9, y + r * 0.3, r * 0.7, leaf.darkened(0.05), 3.5);
        s.circle(x + o, y - r * 0.2, r, leaf, 3.5);
        s.sheen(x + o - r * 0.3, y - r * 0.6, r * 0.35, r * 0.18, 0.25);
      }
    }
    return add("bg/fg", s, 1920, 720);
  }

  std::string prop_picture(const std::string& rel, Shape shape, double w, double h, int variant,
                           double scale) {
    // Adds a margin of 4 at the sides and 2 above and below so that outlines on the box edge are
    // not cut. A 62 × 46 prop becomes 70 × 50 and is 140 × 100 px at scale 2. The manifest gives
    // the size without this margin.
    Svg s(w + 8, h + 4);
    Svg inner(w, h);
    draw_prop(inner, shape, propc(shape), accent.lightened(0.2), variant);
    // The prop is drawn in its own document so that draw_prop sees the unpadded size. Its
    // gradients move over with their ids, while the id counter of `s` still stands at 0: a
    // gradient added to `s` here would take the id g0 a second time.
    s.defs = inner.defs;
    s.body = "<g transform='translate(4 2)'>" + inner.body + "</g>";
    return add(rel, s, static_cast<int>(std::lround((w + 8) * scale)), static_cast<int>(std::lround((h + 4) * scale)));
  }

  // Picks the main colour by kind: plants from the cap colour, rocks and columns from the body,
  // all else from hazard, accent and cap mixed. Plants go halfway to a fixed colour, except in
  // worlds 8 and 23, where a blend of 0 keeps the pure cap colour.
  Color propc(Shape shape) const {
    switch (shape) {
      case Shape::Tree:
      case Shape::Pine:
      case Shape::Palm:
      case Shape::Bamboo:
      case Shape::Kelp:
      case Shape::Cactus:
        return cap.lerp(hexc("3f9a52"), world == 8 || world == 23 ? 0.0 : 0.5);
      case Shape::Rock:
      case Shape::Column:
        return body.lightened(0.15);
      default:
        return danger.lerp(accent, 0.3).lerp(cap, 0.2);
    }
  }

  // Draws the whole kit and fills the manifest along the way. The order of calls is the order in
  // which pictures are queued and later written. `m` stays valid throughout because the drawing
  // methods touch plan.pictures, not the manifest.
  void run() {
    Json& m = plan.manifest;
    m = Json::object();
    Json tops = Json::array();
    for (int u = 1; u <= 3; ++u) tops.push_back(Json{{"tex", top(u)}, {"surface", KIT_TOP_SURFACE}});
    m["tops"] = tops;
    m["bare"] = bare();
    // The surface row of 20 is where strip() starts its highlight band, so a change to that
    // drawing needs a change here and in `moving`.
    m["surface"] = Json{{"frames", strip("surface", cap.lerp(danger, 0.25), false)}, {"surface", 20}};
    m["moving"] = Json{{"frames", strip("moving", body.lightened(0.2), true)}, {"surface", 20}};
    m["crumble"] = crumble();
    m["spikes"] = spikes();
    m["hazard"] = Json{{"frames", hazard()}};
    m["hazard_warning"] = warning();
    m["coin"] = coin();
    m["fx"] = fx();
    m["seal"] = seal();
    m["switch"] = sw();
    m["checkpoint"] = checkpoint();
    m["finish"] = finish();
    m["bg"] = Json{{"sky", sky()}, {"far", far()}, {"mid", mid()}, {"fg", fg()}, {"fg_band", 420}};
    Json props = Json::array(), hd = Json::object();
    int v = 0;
    if (world == 1) {
      for (const Extra& e : WORLD1_PROPS) {
        // `v` advances for all entries but column_broken, which is fixed at 1. The plain column
        // comes first and gets 0, so it stays whole; foliage gets 1 and foliage_alt 0, which gives
        // the two equal-sized bushes different crown shades.
        const std::string path = prop_picture("props/" + std::string(e.name), e.shape, e.w, e.h,
                                              std::string(e.name) == "column_broken" ? 1 : v++ % 2, 2.0);
        props.push_back(Json{{"name", e.name}, {"size", Json::array({e.w, e.h})}, {"tex", path}});
      }
    } else {
      for (const PropSpec& p : mat.props) {
        // `v` is the prop's slot, 0 to 3, and serves as its variant, so moving an entry within the
        // table can change its look. Both resolutions are made with the same `v` and so show the
        // same drawing at 2 and 4 px per unit.
        const std::string path = prop_picture("props/" + std::string(p.name), p.shape, p.w, p.h, v, 2.0);
        const std::string hdp = prop_picture("props_hd/" + std::string(p.name), p.shape, p.w, p.h, v, 4.0);
        ++v;
        props.push_back(Json{{"name", p.name}, {"size", Json::array({p.w, p.h})}, {"tex", path}});
        hd[p.name] = hdp;
      }
    }
    m["props"] = props;
    if (world == 1) {
      for (const Extra& e : WORLD1_PROPS)
        hd[e.name] = prop_picture("props_hd/" + std::string(e.name), e.shape, e.w, e.h, 0, 4.0);
    }
    m["props_hd"] = hd;
  }

};

}  // namespace

KitPlan plan_world_kit(int world) {
  // Out-of-range numbers are moved to the nearest world and not refused: 0 plans world 1 and 99
  // plans world 30. The plan records the number actually used.
  Planner p(std::clamp(world, 1, 30));
  p.run();
  // The move is needed: returning a member of a local object would otherwise copy all pictures and
  // the manifest.
  return std::move(p.plan);
}

namespace {

// Light from above: a darker foot, a fine grain and a rim of light along every top edge.
void finish_layer(engine::Image& img, int world) {
  const int W = img.width, H = img.height;
  // Gathers the alpha channel first, so the edge test below can look three rows up by plain
  // indexing. The second pass changes colours and leaves alpha as it was.
  std::vector<uint8_t> alpha(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) alpha[static_cast<size_t>(y) * W + x] = img.get_rgba8(x, y)[3];
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      auto px = img.get_rgba8(x, y);
      if (px[3] == 0) continue;
      // A visible pixel counts as a top edge when the one three rows above is less than half
      // opaque. The first three rows have nothing to compare with and never count, so a shape cut
      // off by the picture's top gets no light there.
      const bool rim = y >= 3 && alpha[static_cast<size_t>(y - 3) * W + x] < 128;
      // A hash of position and world serves as noise, so the same picture always gets the same
      // grain. The unsigned constants make the products wrap around in a defined way instead of
      // overflowing a signed integer.
      const uint32_t hsh = static_cast<uint32_t>(x * 73856093u ^ y * 19349663u ^ world * 83492791u);
      const double grain = ((hsh >> 8) % 1000) / 1000.0 * 0.06 - 0.03;
      // Darkens evenly towards the foot: halfway down the factor is 0.92 before the grain, which
      // adds between -0.03 and just under +0.03. Near the top the sum can pass 1, hence the clamp
      // below.
      const double shade = 1.0 - 0.16 * y / H + grain;
      for (int k = 0; k < 3; ++k) {
        double c = px[k] / 255.0 * shade;
        // Moves the channel 30% of the way to white, so 0.5 becomes 0.65 and nothing exceeds
        // white.
        if (rim) c = c + (1 - c) * 0.3;
        px[k] = static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
      }
      img.set_rgba8(x, y, px);
    }
}

// Lays `top` over `base` (both straight alpha, same size).
void over(engine::Image& base, const engine::Image& top) {
  for (int y = 0; y < base.height; ++y)
    for (int x = 0; x < base.width; ++x) {
      const auto t = top.get_rgba8(x, y);
      if (t[3] == 0) continue;
      const Color s = top.get_pixel(x, y), d = base.get_pixel(x, y);
      // Straight alpha means the weighted colours must be divided by the combined alpha.
      // Half-opaque over half-opaque gives a = 0.75, with the top colour counting 0.5 / 0.75 = 2/3
      // and the base 1/3. The test for a > 0 guards that division.
      const double a = s.a + d.a * (1 - s.a);
      Color o(0, 0, 0, a);
      if (a > 0) {
        o.r = (s.r * s.a + d.r * d.a * (1 - s.a)) / a;
        o.g = (s.g * s.a + d.g * d.a * (1 - s.a)) / a;
        o.b = (s.b * s.a + d.b * d.a * (1 - s.a)) / a;
      }
      base.set_pixel(x, y, o);
    }
}

}  // namespace

// Rasterises the SVG part first, so a failure returns an empty result before any backdrop is
// painted. Pictures without a base are finished at that point; the others get a painted layer with
// the SVG laid over it.
std::optional<engine::Image> render_kit_picture(const KitPicture& pic, int world) {
  auto overlay = engine::rasterize_svg(pic.svg, pic.width, pic.height);
  if (pic.base == KitPicture::Base::None || !overlay) return overlay;
  BackdropPainter p;
  p.set_world(world);
  engine::DrawList dl;
  engine::Image img(pic.width, pic.height);
  if (pic.base == KitPicture::Base::Sky) {
    // The painter works at a height of 720, so a picture 941 px high is drawn at a scale of about
    // 1.307.
    const double k = pic.height / 720.0;
    p.paint_sky(dl, 0);
    // The sky body (x 900 of the painter) lands at 1270 px; a second copy fills the left edge.
    const double x0 = 1270 - 900 * k;
    for (double x : {x0, x0 - 4200 * k})
      engine::rasterize_draw_list(dl, img, engine::Transform2D::from_parts(engine::Vec2(x, 0), 0, engine::Vec2(k, k)));
  } else {
    // Paints one copy a period to the left and one to the right as well, so shapes that cross an
    // edge of the 1920 px picture appear on both sides and the layer tiles.
    for (double o : {-1920.0, 0.0, 1920.0}) {
      if (pic.base == KitPicture::Base::Far) {
        p.paint_far(dl, o);
        p.paint_landmark(dl, o);
      } else {
        p.paint_mid(dl, o);
      }
    }
    engine::rasterize_draw_list(dl, img);
    // Has to run before over(): the shading applies to the painted ridge alone, and the overlay
    // keeps its own colours. The sky branch skips this step.
    finish_layer(img, world);
  }
  over(img, *overlay);
  return img;
}

// Writes the pictures first and the manifest last, and stops at the first picture that fails. A
// failed run can thus leave some new pictures behind, but it does not write a new kit.json.
bool write_world_kit(int world, const std::string& root) {
  const KitPlan plan = plan_world_kit(world);
  tools::PictureWriter out("world_kits", root);
  for (const KitPicture& pic : plan.pictures)
    if (!out.png(pic.path, render_kit_picture(pic, plan.world))) return false;
  char rel[48];
  // Uses plan.world and not the argument, because the plan may have clamped it; the manifest then
  // lands in the same folder as the pictures.
  std::snprintf(rel, sizeof rel, "assets/worlds/world%02d/kit.json", plan.world);
  return engine::write_file_atomic((std::filesystem::path(root) / rel).string(),
                                   plan.manifest.dump(1) + "\n");
}

}  // namespace tumblo
