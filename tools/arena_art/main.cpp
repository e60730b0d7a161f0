// arena_art: writes every picture of the local arena (tiles, obstacles, interactives, items,
// hazards, effects, props and the six touch pads) as PNG files under the given folder. Each
// picture is SVG text rasterised with librsvg, so the output is the same on every run.
//
//   arena_art <output folder> [stamp file]

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "src/arena/match/arena_pictures.hpp"
#include "tools/common/picture_writer.hpp"
#include "tools/common/svg_text.hpp"

namespace {

using tumblo::tools::fmt;
using tumblo::tools::svg_doc;

// The one piece of state the drawing functions share. Each picture goes through write() into this
// object, so main() must call set_root() before the first drawing function and finish() after the
// last one.
tumblo::tools::PictureWriter g_out("arena_art");

// The shared outline colour and width of the cartoon style.
constexpr const char* INK = "#43301f";
// SVG centres a stroke on the shape's edge, so half of this width, 2.5 px, lies outside the given
// coordinates. A shape closer than that to the canvas border has its outline cut.
constexpr double LINE = 5;

// Returns only the gradient markup, which write() puts into the defs block. A shape picks it up
// with url(#id), so the id here and the one in the body must match. The 0 to 1 coordinates are
// relative to the filled shape's own bounding box, so one gradient stretches afresh over each
// shape that uses it.
std::string grad(const char* id, const char* top, const char* bottom, bool horizontal = false) {
  return fmt("<linearGradient id=\"%s\" x1=\"0\" y1=\"0\" x2=\"%d\" y2=\"%d\"><stop offset=\"0\" stop-color=\"%s\"/>"
           "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient>",
           id, horizontal ? 1 : 0, horizontal ? 0 : 1, top, bottom);
}

// The centre sits at 40% across and 35% down the filled shape, which puts the bright spot towards
// the upper left, as if the light came from there.
std::string rgrad(const char* id, const char* in, const char* out) {
  return fmt("<radialGradient id=\"%s\" cx=\"0.4\" cy=\"0.35\" r=\"0.7\"><stop offset=\"0\" stop-color=\"%s\"/>"
           "<stop offset=\"1\" stop-color=\"%s\"/></radialGradient>",
           id, in, out);
}

// A rounded rectangle with the style's outline.
std::string box(double x, double y, double w, double h, double r, const std::string& fill, double line = LINE) {
  // A fill of "none" leaves just the outline, and a line width of 0 leaves just the fill. Both are
  // used below. fmt takes printf-style arguments, so a std::string has to be passed as c_str().
  return fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" fill=\"%s\" stroke=\"%s\" "
           "stroke-width=\"%.1f\" stroke-linejoin=\"round\"/>",
           x, y, w, h, r, fill.c_str(), INK, line);
}

std::string disc(double cx, double cy, double r, const std::string& fill, double line = LINE) {
  return fmt("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%.1f\"/>", cx, cy, r,
           fill.c_str(), INK, line);
}

// The d text goes into the markup unchanged, so it can hold several M sub-paths. Open strokes such
// as cracks and arrows need the fill "none", because SVG fills an unclosed path as if it were
// closed.
std::string path(const std::string& d, const std::string& fill, double line = LINE) {
  return fmt("<path d=\"%s\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%.1f\" stroke-linejoin=\"round\" "
           "stroke-linecap=\"round\"/>",
           d.c_str(), fill.c_str(), INK, line);
}

// A soft white highlight.
std::string shine(double x, double y, double w, double h, double r, double a = 0.35) {
  return fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" fill=\"#ffffff\" "
           "fill-opacity=\"%.2f\"/>",
           x, y, w, h, r, a);
}

std::string doc(int w, int h, const std::string& defs, const std::string& body) {
  return svg_doc(w, h, "<defs>" + defs + "</defs>" + body);
}

// rel is a path under the output folder without its extension. Each call builds a separate SVG
// document, so gradient ids need to be unique only inside one picture: "b" serves the push block,
// the cannon ball, the bush and the barrel with different colours.
void write(const std::string& rel, int w, int h, const std::string& defs, const std::string& body) {
  g_out.svg_png(rel + ".png", doc(w, h, defs, body), w, h);
}

// --- tiles ------------------------------------------------------------------------------------

struct Material {
  // Used as the folder name under tiles/ and compared in tiles() to decide which surfaces drip, so
  // renaming a material changes both its output path and possibly its look.
  const char* name;
  // top runs down to top_dark over the walkable band, and top_dark alone also fills the drips.
  const char* top;
  const char* top_dark;
  const char* body;
  const char* body_dark;
  const char* speck;
};
// A new row here is enough to get a full set of tiles: tiles() writes one picture per material for
// each entry of TILE_PIECES.
constexpr Material MATERIALS[] = {
    {"grass", "#8be36a", "#4fb23c", "#c98b4f", "#9a6434", "#e2ab6f"},
    {"stone", "#d9dce4", "#a9afbd", "#9aa0ad", "#6f7583", "#b8bdc8"},
    {"wood", "#e8b47a", "#c4884f", "#b97a45", "#8a5a30", "#d49a5f"},
    {"sand", "#f7e0a0", "#e2c173", "#e3bb74", "#bf944e", "#f2d291"},
    {"castle", "#e6dcc6", "#c2b398", "#b8a68a", "#8d7c62", "#d3c4a6"},
    {"candy", "#ff9ccf", "#f06aae", "#ffe3b0", "#e8b97a", "#7fd6ff"},
};

void tiles() {
  for (const Material& m : MATERIALS) {
    const std::string defs = grad("top", m.top, m.top_dark) + grad("body", m.body, m.body_dark);
    // The piece names come from the arena header. "edge", "small", "corner_left" and
    // "corner_right" get special shapes below, and any other name is drawn as a middle piece, open
    // on both sides.
    for (std::string_view piece : tumblo::arena::TILE_PIECES) {
      const bool edge = piece == "edge";
      // L and R tell whether the left or right side is closed by an outline. "small" closes both
      // sides, while "edge" closes neither.
      const bool L = piece == "small" || piece == "corner_left", R = piece == "small" || piece == "corner_right";
      // A closed side stops 6 px inside the 128 px canvas. An open side runs 24 px past it, so its
      // outline and rounded corner are cut off and neighbouring tiles join without a seam. For
      // corner_left, x0 = 6 and x1 = 152, so only the left end shows.
      const double x0 = L ? 6 : -24, x1 = R ? 122 : 152;
      std::string b;
      // The body (dirt, rock, planks, bricks or cake) below the surface.
      b += box(x0, edge ? -8 : 24, x1 - x0, edge ? 144 : 96, L || R ? 16 : 0, "url(#body)");
      for (int i = 0; i < 5; ++i) {
        // Multiplying by a step and taking the remainder scatters the specks without a random
        // generator. For i = 0 to 4 this gives x = 16, 53, 90, 27, 64. The y offset of 58 keeps
        // them under the surface band, which ends at 44; an edge piece has no band and starts at
        // 20.
        const double sx = 16 + (i * 37) % 100, sy = (edge ? 20 : 58) + (i * 23) % 50;
        b += fmt("<ellipse cx=\"%.0f\" cy=\"%.0f\" rx=\"7\" ry=\"4\" fill=\"%s\" opacity=\"0.8\"/>", sx, sy, m.speck);
      }
      // An edge piece is all body and its box reaches past the canvas on all four sides, so it can
      // fill the space under a surface tile. On other pieces the band sticks out 2 px beyond the
      // body at a closed side. Its left edge moves out by 2, so the width must grow by the same 2.
      if (!edge) {
        // The walkable surface: a thick rounded band with a highlight; grass and icing drip.
        b += box(x0 - (L ? 2 : 0), 10, x1 - x0 + (L ? 2 : 0) + (R ? 2 : 0), 34, 16, "url(#top)");
        // name is a plain char pointer, so it is wrapped in a string_view to compare the text and
        // not the address. Drips start at y = 40, inside the band that ends at 44, and must lie
        // more than 8 px from the ends of the body: on "small" that is between 14 and 114.
        if (std::string_view(m.name) == "grass" || std::string_view(m.name) == "candy")
          for (double dx : {22.0, 64.0, 104.0})
            if (dx > x0 + 8 && dx < x1 - 8)
              b += path(fmt("M%.0f 40 q7 16 14 0", dx - 7), m.top_dark, 3);
        b += shine(x0 + 10, 15, x1 - x0 - 20, 7, 4);
      }
      // A string_view need not end in a null character, which %s relies on, so the piece is copied
      // into a std::string first. The temporary lives until the whole call is done.
      write(fmt("tiles/%s/%s", m.name, std::string(piece).c_str()), 128, 128, defs, b);
    }
  }
  // A lift plank and a conveyor belt segment.
  write("tiles/moving/moving_platform", 256, 64, grad("w", "#f2c487", "#b97a45"),
        box(4, 6, 248, 40, 14, "url(#w)") + shine(16, 11, 224, 7, 4) +
            path("M40 46 l12 14 l12 -14 M192 46 l12 14 l12 -14", "#8a5a30", 4));
  std::string belt = box(3, 6, 122, 46, 20, "#59606e");
  // Four open chevrons point right, starting at x = 14, 42, 70 and 98. They are 12 px wide, so the
  // last tip is at 110, still inside the belt.
  for (int i = 0; i < 4; ++i) belt += path(fmt("M%d 18 l12 11 l-12 11", 14 + i * 28), "none", 5);
  // The rollers come last, so they cover the middle of the first and last chevron.
  belt += disc(22, 29, 8, "#c9ccd6", 3) + disc(106, 29, 8, "#c9ccd6", 3);
  write("tiles/moving/conveyor", 128, 64, "", belt);
}

// --- obstacles --------------------------------------------------------------------------------

void obstacles() {
  // These two definitions are shared by several pictures below. A body that fills with url(#m)
  // must be written with metal, and one that fills with url(#h) with warm.
  const std::string metal = grad("m", "#d9dde6", "#7f8796");
  const std::string warm = grad("h", "#ff8a5c", "#c9452c");
  write("obstacles/swing_hammer/arm", 24, 384, grad("a", "#a0683a", "#6b4222", true),
        box(4, 0, 16, 384, 6, "url(#a)", 4));
  // The two side plates reach 6 px beyond the canvas at the left and right, so their outer ends
  // are cut flat at the picture's border.
  write("obstacles/swing_hammer/head", 120, 80, warm,
        box(4, 6, 112, 68, 16, "url(#h)") + box(-6, 20, 20, 40, 6, "#9aa0ad", 4) + box(106, 20, 20, 40, 6, "#9aa0ad", 4) +
            shine(16, 12, 88, 10, 5));
  write("obstacles/swing_hammer/pivot", 48, 48, metal, disc(24, 24, 18, "url(#m)") + disc(24, 24, 6, "#43301f", 0));
  std::string bar = box(4, 6, 504, 28, 14, "url(#h)");
  // Eight stripes, 24 px wide and 60 px apart, run from x = 30 to 474, within the bar's 4 to 508.
  // They are added before the shine so that the highlight lies over them.
  for (int i = 0; i < 8; ++i) bar += fmt("<rect x=\"%d\" y=\"8\" width=\"24\" height=\"24\" fill=\"#ffe36b\" opacity=\"0.9\"/>", 30 + i * 60);
  write("obstacles/rotating_bar/bar", 512, 40, warm, bar + shine(14, 10, 484, 5, 3));
  write("obstacles/rotating_bar/hub", 64, 64, metal, disc(32, 32, 26, "url(#m)") + disc(32, 32, 9, "#ff8a5c", 4));
  write("obstacles/falling_tile/tile_cracked", 128, 128, grad("t", "#d9dce4", "#8f96a4"),
        box(6, 10, 116, 104, 16, "url(#t)") + path("M30 14 L48 52 L36 76 L58 112 M86 12 L74 50 L96 80", "none", 4) +
            shine(16, 16, 96, 7, 4));
  write("obstacles/push_wall/block", 128, 128, grad("b", "#ffb45c", "#e0782e"),
        box(6, 6, 116, 116, 18, "url(#b)") + box(26, 26, 76, 76, 10, "none", 4) +
            path("M44 64 h40 m-14 -14 l14 14 l-14 14", "none", 6) + shine(16, 12, 96, 9, 5));
  write("obstacles/magma_geyser/geyser_base", 128, 128, grad("g", "#7c6a62", "#3f3532"),
        path("M8 124 L26 60 Q64 40 102 60 L120 124 Z", "url(#g)") +
            fmt("<ellipse cx=\"64\" cy=\"62\" rx=\"30\" ry=\"10\" fill=\"#ff7a2e\" stroke=\"%s\" stroke-width=\"4\"/>", INK));
  // The control point at y = -10 is above the canvas, but a quadratic curve only goes halfway
  // towards it: the top is at (40 - 10) / 2 = 15, so the rounded head is not cut. The foot ends on
  // the lower border, leaving its outline half cut there.
  write("obstacles/magma_geyser/magma_column", 128, 384, grad("c", "#ffe36b", "#ff5a1f", true),
        path("M24 384 L30 40 Q64 -10 98 40 L104 384 Z", "url(#c)") + shine(44, 40, 14, 330, 7, 0.4));
  write("obstacles/steam_vent/vent", 128, 48, metal,
        box(8, 10, 112, 34, 10, "url(#m)") + box(30, 4, 68, 14, 6, "#5a6270", 4));
  std::string steam;
  // The puffs climb 50 px at a time, swing 14 px to either side of the centre, and shrink and fade
  // as they rise. The first is at (50, 240) with radius 34 and opacity 0.85, the last at (50, 40)
  // with radius 22 and opacity 0.45.
  for (int i = 0; i < 5; ++i)
    steam += fmt("<circle cx=\"%d\" cy=\"%d\" r=\"%d\" fill=\"#ffffff\" fill-opacity=\"%.2f\"/>", 64 + ((i % 2) ? 14 : -14),
               240 - i * 50, 34 - i * 3, 0.85 - i * 0.1);
  write("obstacles/steam_vent/steam", 128, 300, "", steam);
  std::string spikes = box(4, 44, 120, 18, 6, "#6f7583", 4);
  // Each spike is 29 px wide and starts where the one before ends, at x = 8, 37, 66 and 95. Their
  // feet at y = 46 overlap the base plate, which begins at 44, so no gap shows.
  for (int i = 0; i < 4; ++i) spikes += path(fmt("M%d 46 L%d 6 L%d 46 Z", 8 + i * 29, 22 + i * 29, 37 + i * 29), "url(#m)", 4);
  write("obstacles/spike_trap/spikes", 128, 64, metal, spikes);
  write("obstacles/laser/emitter", 64, 64, metal, box(6, 6, 52, 52, 14, "url(#m)") + disc(32, 32, 12, "#ff3b5c", 4));
  write("obstacles/laser/beam", 128, 32, grad("l", "#ff3b5c", "#ff3b5c"),
        "<rect x=\"0\" y=\"4\" width=\"128\" height=\"24\" rx=\"12\" fill=\"#ff3b5c\" fill-opacity=\"0.55\"/>"
        "<rect x=\"0\" y=\"11\" width=\"128\" height=\"10\" rx=\"5\" fill=\"#fff1f4\"/>");
  // Paint order gives the depth: the wheel is drawn after the barrel and covers part of it, then
  // the hub goes on the wheel.
  write("obstacles/cannon/cannon", 128, 128, grad("k", "#5f6878", "#2f3540"),
        box(28, 34, 92, 44, 18, "url(#k)") + box(108, 28, 16, 56, 6, "#2f3540", 4) + disc(48, 92, 26, "#a0683a") +
            disc(48, 92, 8, INK, 0) + shine(40, 40, 64, 8, 4));
  write("obstacles/cannon/ball", 48, 48, rgrad("b", "#6b7585", "#22262e"),
        disc(24, 24, 19, "url(#b)", 4) + "<circle cx=\"17\" cy=\"16\" r=\"5\" fill=\"#ffffff\" fill-opacity=\"0.5\"/>");
  write("obstacles/bounce_jelly/jelly", 128, 96, grad("j", "#b6f26b", "#4fc24a"),
        path("M10 86 Q8 20 64 14 Q120 20 118 86 Z", "url(#j)") + shine(30, 26, 40, 12, 6, 0.5) +
            "<circle cx=\"86\" cy=\"40\" r=\"6\" fill=\"#ffffff\" fill-opacity=\"0.5\"/>");
}

// --- interactives, items and hazards ----------------------------------------------------------

void interactives() {
  write("interactives/door/door", 52, 256, grad("d", "#b98ad9", "#7a4fa6"),
        box(4, 4, 44, 248, 12, "url(#d)") + box(14, 20, 24, 60, 6, "none", 3) + box(14, 176, 24, 60, 6, "none", 3) +
            disc(26, 128, 8, "#ffd23f", 3));
  // Both states come from the same shapes and differ only in the flag colour, so one picture can
  // replace the other without anything appearing to move.
  for (bool active : {false, true}) {
    const std::string flag = active ? "#5cbf4a" : "#c0c7d1";
    write(active ? "interactives/checkpoint/pole_active" : "interactives/checkpoint/pole", 64, 256, "",
          box(8, 8, 10, 246, 5, "#f3ead8", 4) + path("M18 16 L60 34 L18 54 Z", flag) + disc(13, 8, 7, "#ffd23f", 3) +
              box(2, 238, 40, 14, 6, "#9aa0ad", 4));
  }
  std::string gate = box(10, 40, 28, 340, 10, "#ef6f6c") + box(218, 40, 28, 340, 10, "#ef6f6c") +
                     box(4, 14, 248, 52, 18, "#ffd23f");
  // Two rows of six squares, coloured by the parity of i + j so that neighbours differ. The rows
  // touch, at y = 24 and 40, and end at 56, inside the yellow beam that ends at 66.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 2; ++j)
      gate += fmt("<rect x=\"%d\" y=\"%d\" width=\"20\" height=\"16\" fill=\"%s\"/>", 20 + i * 38, 24 + j * 16,
                (i + j) % 2 ? "#43301f" : "#ffffff");
  write("interactives/finish_gate/gate", 256, 384, "", gate);
  write("interactives/switch/button", 128, 64, "",
        box(14, 40, 100, 20, 8, "#9aa0ad", 4) + box(34, 14, 60, 30, 12, "#ef6f6c") + shine(42, 18, 44, 6, 3));
  // The base has the same place as in the picture above. Only the cap changes: its top drops from
  // y = 14 to 32, so the button seems to sink into the plate.
  write("interactives/switch/button_pressed", 128, 64, "",
        box(14, 40, 100, 20, 8, "#9aa0ad", 4) + box(34, 32, 60, 14, 7, "#5cbf4a"));
  const std::string wood = grad("w", "#e8b47a", "#a86d3a");
  write("interactives/breakable_box/box", 104, 104, wood,
        box(5, 5, 94, 94, 10, "url(#w)") + path("M12 12 L92 92 M92 12 L12 92", "none", 5) + box(5, 5, 94, 94, 10, "none"));
  write("interactives/breakable_box/box_broken", 104, 104, wood,
        path("M8 98 L20 60 L44 74 L40 98 Z", "url(#w)", 4) + path("M54 98 L64 66 L92 58 L96 98 Z", "url(#w)", 4) +
            path("M30 44 L50 30 L60 48 Z", "url(#w)", 3));
}

void items_and_hazards() {
  write("items/coin/coin", 48, 48, rgrad("c", "#fff1a0", "#f2b021"),
        disc(24, 24, 19, "url(#c)", 4) + fmt("<rect x=\"20\" y=\"13\" width=\"8\" height=\"22\" rx=\"4\" fill=\"#c98510\"/>"));
  write("items/powerup_box/box", 96, 96, grad("p", "#9be3ff", "#6a5cf2"),
        box(6, 6, 84, 84, 18, "url(#p)") + path("M36 34 Q36 20 50 20 Q64 20 62 34 Q60 44 50 48 L50 58", "none", 7) +
            disc(50, 72, 5, "#ffffff", 0) + shine(16, 12, 64, 10, 5));
  // The wave swings between y = 16 and 32, because each T mirrors the control point before it. Its
  // period is 64 px, so 128 px hold two full waves that start and end at y = 24 with the same
  // slope, and tiles placed side by side continue the line. Keep the width a multiple of the
  // period.
  std::string lava = "<rect x=\"0\" y=\"20\" width=\"128\" height=\"108\" fill=\"url(#l)\"/>" +
                     path("M0 24 Q16 8 32 24 T64 24 T96 24 T128 24", "none", 5);
  // The remainder is taken before the multiplication, so the radii are 6, 8, 10 and 6.
  for (int i = 0; i < 4; ++i) lava += fmt("<circle cx=\"%d\" cy=\"%d\" r=\"%d\" fill=\"#ffe36b\" opacity=\"0.8\"/>", 18 + i * 31, 60 + (i % 2) * 30, 6 + i % 3 * 2);
  write("hazards/lava/lava", 128, 128, grad("l", "#ff9a3c", "#d9361f"), lava);
  write("hazards/slime/slime", 128, 48, grad("s", "#d98cff", "#9a4fd1"),
        path("M2 40 Q2 14 24 16 Q40 6 60 16 Q84 6 100 16 Q126 14 126 40 Z", "url(#s)", 4) + shine(18, 20, 80, 6, 3, 0.45));
  // The water body is slightly see-through, so things behind it stay visible. Its surface line has
  // the same 64 px period as the lava and also joins up between tiles.
  write("hazards/water/water", 128, 128, grad("w", "#7fd6ff", "#2f86d1"),
        "<rect x=\"0\" y=\"14\" width=\"128\" height=\"114\" fill=\"url(#w)\" fill-opacity=\"0.85\"/>" +
            path("M0 18 Q16 4 32 18 T64 18 T96 18 T128 18", "none", 4) +
            "<path d=\"M10 40 q10 -8 20 0 M70 70 q10 -8 20 0\" stroke=\"#ffffff\" stroke-width=\"4\" fill=\"none\" "
            "stroke-opacity=\"0.6\" stroke-linecap=\"round\"/>");
}

// --- effects ----------------------------------------------------------------------------------

std::string star(double cx, double cy, double r, const std::string& fill, double line = 4) {
  std::string d;
  for (int i = 0; i < 10; ++i) {
    // Ten points, 36 degrees apart, alternate between the full radius and 45% of it. SVG's y axis
    // points down, so starting at -90 degrees puts the first tip at the top. With centre 64 and r
    // = 56, the path begins at (64, 8) and goes on to the inner point (78.8, 43.6).
    const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.45 : r;
    d += fmt("%s%.1f %.1f ", i ? "L" : "M", cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  return path(d + "Z", fill, line);
}

void effects() {
  write("fx/kick/kick", 128, 128, "", star(64, 64, 56, "#ffd23f", 5) + star(64, 64, 26, "#ffffff", 0));
  std::string push;
  // The control point lies 24 px to the right, so each open arc bulges by half of that, 12 px.
  for (int i = 0; i < 3; ++i) push += path(fmt("M%d 30 q24 34 0 68", 30 + i * 28), "none", 7);
  write("fx/push/push", 128, 128, "", push);
  std::string dash;
  // Each bar starts 6 px further right and is 16 px shorter than the one above: the first spans x
  // = 8 to 118, the last 26 to 88.
  for (int i = 0; i < 4; ++i)
    dash += fmt("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"12\" rx=\"6\" fill=\"#ffffff\" stroke=\"%s\" stroke-width=\"4\"/>",
              8 + i * 6, 24 + i * 24, 110 - i * 16, INK);
  write("fx/dash/dash", 128, 128, "", dash);
  write("fx/stun/stun", 128, 64, "",
        star(24, 32, 18, "#ffd23f") + star(64, 20, 16, "#ffffff") + star(104, 32, 18, "#ffd23f"));
  std::string fall;
  for (int i = 0; i < 7; ++i) {
    const double a = i * 2 * M_PI / 7;
    // Seven puffs stand evenly on a circle of radius 40, their radii cycling through 14, 12 and
    // 10.
    fall += fmt("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%d\" fill=\"#ffffff\" stroke=\"%s\" stroke-width=\"4\"/>",
              64 + 40 * std::cos(a), 64 + 40 * std::sin(a), 14 - i % 3 * 2, INK);
  }
  write("fx/fall/fall", 128, 128, "", fall + disc(64, 64, 18, "#ffe7a8", 4));
  const char* colors[] = {"#ef6f6c", "#ffd23f", "#5aa9e6", "#5cbf4a", "#d98cff", "#ff9a3c"};
  std::string confetti;
  for (int i = 0; i < 28; ++i) {
    // Integer steps and remainders scatter the pieces the same way on each run. For i = 5 they
    // give x = 45, y = 55 and a turn of 55 degrees.
    const double x = 12 + (i * 53) % 232, y = 10 + (i * 37) % 140, a = (i * 47) % 180;
    // The rotation names the centre of the 14 by 8 piece, (x + 7, y + 4). Without it SVG would
    // turn the piece about the canvas origin and move it elsewhere.
    confetti += fmt("<rect x=\"%.0f\" y=\"%.0f\" width=\"14\" height=\"8\" rx=\"2\" fill=\"%s\" stroke=\"%s\" "
                  "stroke-width=\"2\" transform=\"rotate(%.0f %.0f %.0f)\"/>",
                  x, y, colors[i % 6], INK, a, x + 7, y + 4);
  }
  write("fx/win/confetti", 256, 160, "", confetti);
}

// --- props ------------------------------------------------------------------------------------

void props() {
  write("props/background_palm", 256, 384, grad("t", "#c98b4f", "#8a5a30"),
        path("M118 384 Q108 250 132 130 L150 132 Q134 250 146 384 Z", "url(#t)") +
            path("M140 130 Q90 80 30 110 Q90 100 140 130 Q130 60 70 40 Q130 70 140 130 Q170 50 230 60 Q170 80 142 130 "
                 "Q200 110 240 160 Q190 120 140 130 Z",
                 "#5cbf4a") +
            disc(134, 136, 10, "#8a5a30", 4));
  write("props/background_castle", 384, 320, grad("c", "#d7cdb8", "#a89a80"),
        box(40, 120, 304, 196, 8, "url(#c)") + box(20, 60, 80, 256, 8, "url(#c)") + box(284, 60, 80, 256, 8, "url(#c)") +
            path("M20 60 L60 10 L100 60 Z M284 60 L324 10 L364 60 Z", "#ef6f6c") + box(162, 200, 60, 116, 28, "#6b4a2f") +
            box(48, 100, 24, 34, 10, "#43301f", 0) + box(312, 100, 24, 34, 10, "#43301f", 0));
  write("props/background_ship", 384, 320, grad("s", "#a0683a", "#6b4222"),
        path("M20 220 L364 220 L320 300 L64 300 Z", "url(#s)") + box(186, 30, 12, 192, 5, "#8a5a30", 4) +
            path("M198 40 Q300 90 198 190 Z", "#fff6e6") + path("M186 50 Q110 100 186 180 Z", "#f3ead8") +
            path("M198 30 L250 42 L198 54 Z", "#43301f", 3));
  write("props/background_volcano", 384, 320, grad("v", "#8a6f66", "#4a3a36"),
        path("M0 320 L150 60 L234 60 L384 320 Z", "url(#v)") +
            path("M150 60 L170 110 L192 80 L212 116 L234 60 Z", "#ff7a2e", 4) +
            "<circle cx=\"192\" cy=\"30\" r=\"22\" fill=\"#b3aaa6\" fill-opacity=\"0.7\"/>");
  write("props/foreground_bush", 192, 128, grad("b", "#7ed957", "#3f9c33"),
        path("M8 124 Q0 70 44 64 Q56 18 100 30 Q140 10 160 58 Q196 64 184 124 Z", "url(#b)") + shine(50, 48, 60, 10, 5));
  write("props/foreground_rock", 192, 128, grad("r", "#b8bdc8", "#6f7583"),
        path("M10 124 L30 56 L82 30 L140 42 L180 90 L186 124 Z", "url(#r)") + path("M82 30 L96 70 L140 42", "none", 4));
  write("props/flag", 96, 192, "",
        box(14, 8, 10, 180, 5, "#f3ead8", 4) + path("M24 16 Q56 4 88 20 Q60 34 88 56 Q56 50 24 60 Z", "#ef6f6c") +
            disc(19, 8, 7, "#ffd23f", 3));
  // The horizontal gradient shades the barrel from side to side. The hoops are drawn last and are
  // 2 px wider than the barrel at each side, so they seem to wrap around it.
  write("props/barrel", 96, 128, grad("b", "#c98b4f", "#7a4a24", true),
        box(10, 8, 76, 112, 26, "url(#b)") + box(8, 30, 80, 10, 4, "#9aa0ad", 3) + box(8, 88, 80, 10, 4, "#9aa0ad", 3));
  write("props/torch", 64, 160, grad("f", "#ffe36b", "#ff5a1f"),
        box(26, 60, 12, 96, 5, "#8a5a30", 4) + path("M32 8 Q56 36 44 58 Q32 66 20 58 Q8 36 32 8 Z", "url(#f)"));
  // The stalk begins at y = 64 and the cap ends at 70, so the cap, drawn second, hides the stalk's
  // upper end.
  write("props/mushroom", 128, 128, "",
        box(50, 64, 28, 60, 12, "#fff6e6") + path("M8 70 Q10 14 64 12 Q118 14 120 70 Z", "#ef6f6c") +
            disc(40, 40, 9, "#ffffff", 0) + disc(80, 34, 7, "#ffffff", 0) + disc(96, 56, 6, "#ffffff", 0));
}

// --- touch pads -------------------------------------------------------------------------------

void controls() {
  struct Pad {
    // Names the output file under ui/controls/ and selects the symbol in the chain of ifs below.
    const char* action;
    const char* face;
    const char* rim;
  };
  // A new row also needs its own if below; otherwise the pad is written with a blank face.
  constexpr Pad PADS[] = {{"left", "#fff6e6", "#e8d9bd"},  {"right", "#fff6e6", "#e8d9bd"},
                          {"jump", "#8be36a", "#4fb23c"},  {"kick", "#ff9a3c", "#d9661f"},
                          {"dash", "#5aa9e6", "#2f76b8"},  {"banana", "#ffd23f", "#d9a51a"}};
  for (const Pad& p : PADS) {
    const std::string defs = grad("g", p.face, p.rim);
    // The dark disc sits 8 px lower than the face and gives the pad its thickness. With its
    // outline the face reaches down to y = 238 and the dark disc to 242, so a thin rim stays
    // visible below.
    std::string b = disc(128, 132, 110, "#43301f", 0) + disc(128, 124, 110, "url(#g)", 8) +
                    "<ellipse cx=\"112\" cy=\"70\" rx=\"60\" ry=\"24\" fill=\"#ffffff\" fill-opacity=\"0.35\"/>";
    // Copied to a std::string so that the == tests below compare text, not pointers.
    const std::string a = p.action;
    // The left and right arrows are mirror images about the centre x = 128: tips at 70 and 186,
    // bases at 150 and 106. Change them together.
    if (a == "left") b += path("M70 124 L150 74 L150 174 Z", "#43301f", 6);
    if (a == "right") b += path("M186 124 L106 74 L106 174 Z", "#43301f", 6);
    if (a == "jump") b += path("M128 64 L186 130 L150 130 L150 184 L106 184 L106 130 L70 130 Z", "#ffffff", 7);
    if (a == "kick") b += star(128, 124, 62, "#ffffff", 7);
    if (a == "dash")
      b += path("M74 94 h60 M64 124 h90 M74 154 h60", "none", 12) + path("M150 80 L196 124 L150 168 Z", "#ffffff", 7);
    if (a == "banana")
      b += path("M80 80 Q90 176 182 168 Q120 150 112 80 Z", "#fff1a0", 7) + path("M80 80 l-8 -14", "none", 8);
    write("ui/controls/" + a, 256, 256, defs, b);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A missing output folder ends the run with code 2 before anything is drawn.
  if (argc < 2) {
    std::fprintf(stderr, "usage: arena_art <output folder> [stamp file]\n");
    return 2;
  }
  g_out.set_root(argv[1]);
  tiles();
  obstacles();
  interactives();
  items_and_hazards();
  effects();
  props();
  controls();
  // The stamp file is optional and a null pointer stands for none. The result of finish() becomes
  // the exit code of the tool.
  return g_out.finish(argc > 2 ? argv[2] : nullptr);
}
