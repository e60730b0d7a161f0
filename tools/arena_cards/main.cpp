// Writes the card of every packaged online arena map into <out>/assets/arena/cards/<id>.jpg:
// the map's scene in the game's bright outlined cartoon style with its landmark in the middle of
// the card, clear of the title band along the bottom. Each card is SVG text rasterised with
// librsvg and encoded as JPEG, so the output is deterministic.

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/svg.hpp"
#include "src/arena/sim/arena_def.hpp"
#include "tools/common/picture_writer.hpp"

namespace fs = std::filesystem;

namespace {

// Drawn at 330 × 206, made at twice that.
constexpr int W = 660, H = 412;
// The title band the roulette lays over the bottom 46 px (drawn size).
constexpr int BAND = 92;
constexpr int JPEG_QUALITY = 90;
// Colour of every stroke that outline() writes, and of the dark patch on the ball. The chequered
// flag in landmark() spells the same value out as a literal, so changing it here leaves the flag
// as it was.
constexpr const char* INK = "#1d1442";
constexpr const char* BLUE = "#5aa9e6";
constexpr const char* ORANGE = "#ff9a3c";

// One map's look: sky, far hills, ground, and its landmark.
struct Theme {
  // Compared with the index entry's id in main(). The rows from fallback() leave it empty, since
  // nothing reads it after the choice is made.
  const char* id;
  const char* sky_top;
  const char* sky_low;
  const char* hills;
  const char* ground;
  // Selects the branch in landmark(). A word that no branch tests for draws the cliffs, which is
  // how "cliffs" itself gets there.
  const char* landmark;
};

// A row here replaces the mode's look as a whole, so each one has to fill in all the colours and
// the landmark.
constexpr Theme THEMES[] = {
    {"block_panic", "#7fd3ff", "#d8f3ff", "#8fd27a", "#6bbf59", "blocks"},
    {"lava_tower", "#3a1a4a", "#ff8a4a", "#5a2a3a", "#3a2030", "lava_tower"},
    {"sky_dash", "#4fb6ff", "#c9ecff", "#ffffff", "#e9f6ff", "finish"},
    {"windy_ridge", "#8ad0f0", "#f3e6b0", "#9ccf6e", "#7ab34e", "wind"},
    {"ball_meadow", "#6fc8ff", "#d5f1ff", "#7fcf6a", "#5fb84a", "ball"},
    {"ball_ice", "#9ad8ff", "#eefaff", "#cfeeff", "#bfe6ff", "ball"},
    {"crown_castle", "#b48cff", "#ffd6f0", "#8f6cd0", "#6bbf59", "castle"},
    {"crown_cliffs", "#ff9f7a", "#ffe3a8", "#c98a5a", "#a86f43", "cliffs"},
};

// A neutral look for a map without its own row, by mode.
Theme fallback(const std::string& mode) {
  // The looks repeat rows of THEMES: race takes those of sky_dash, team_ball of ball_meadow,
  // crown_hold of crown_castle, and any other mode those of block_panic.
  if (mode == "race") return {"", "#4fb6ff", "#c9ecff", "#ffffff", "#e9f6ff", "finish"};
  if (mode == "team_ball") return {"", "#6fc8ff", "#d5f1ff", "#7fcf6a", "#5fb84a", "ball"};
  if (mode == "crown_hold") return {"", "#b48cff", "#ffd6f0", "#8f6cd0", "#6bbf59", "castle"};
  return {"", "#7fd3ff", "#d8f3ff", "#8fd27a", "#6bbf59", "blocks"};
}

// Formats up to four numbers into a piece of SVG. The arguments arrive as double, so fmt may hold
// only floating-point conversions such as %.0f; a %d would be undefined even where the caller
// passes an int. Unused arguments are ignored, and text beyond 255 characters is cut.
std::string f(const char* fmt, double a = 0, double b = 0, double c = 0, double d = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

// Starts with a space so that it can follow another attribute directly. The width is rounded to a
// whole number.
std::string outline(double w = 6) {
  return std::string(" stroke=\"") + INK + "\" stroke-width=\"" + f("%.0f", w) +
         "\" stroke-linejoin=\"round\"";
}

// x and y are the top left corner. The stroke is centred on the edge, so the default width of 6
// reaches 3 px outside the given box. A sw of 0 leaves the outline out, and the fill "none" draws
// only the frame.
std::string rect(double x, double y, double w, double h, const std::string& fill, double r = 10,
                 double sw = 6) {
  return "<rect x=\"" + f("%.1f", x) + "\" y=\"" + f("%.1f", y) + "\" width=\"" + f("%.1f", w) +
         "\" height=\"" + f("%.1f", h) + "\" rx=\"" + f("%.1f", r) + "\" fill=\"" + fill + "\"" +
         (sw > 0 ? outline(sw) : "") + "/>";
}

std::string circle(double cx, double cy, double r, const std::string& fill, double sw = 6) {
  return "<circle cx=\"" + f("%.1f", cx) + "\" cy=\"" + f("%.1f", cy) + "\" r=\"" + f("%.1f", r) +
         "\" fill=\"" + fill + "\"" + (sw > 0 ? outline(sw) : "") + "/>";
}

// With the fill "none" this draws open lines, as for cracks, gusts and seams.
std::string path(const std::string& d, const std::string& fill, double sw = 6) {
  return "<path d=\"" + d + "\" fill=\"" + fill + "\"" + (sw > 0 ? outline(sw) : "") + "/>";
}

// x and y are the centre of the left puff, and s scales everything from there: at scale 1 a cloud
// at x 70 spans 48 to 148. The opacity sits on the group, so the overlapping puffs blend as one
// shape without darker seams.
std::string cloud(double x, double y, double s) {
  return "<g opacity=\"0.9\">" + circle(x, y, 22 * s, "#ffffff", 0) +
         circle(x + 26 * s, y - 10 * s, 28 * s, "#ffffff", 0) +
         circle(x + 56 * s, y, 22 * s, "#ffffff", 0) +
         rect(x - 4 * s, y, 64 * s, 20 * s, "#ffffff", 10 * s, 0) + "</g>";
}

// Platforms along the sides, leaving the middle to the landmark.
std::string platforms(const Theme& t) {
  std::string s;
  // Starts left of the card, as the next one ends right of it, so the outer corners and outline
  // are cut off by the edge.
  s += rect(-20, 250, 170, 34, t.ground);
  s += rect(510, 230, 190, 34, t.ground);
  s += rect(60, 170, 90, 26, t.ground);
  s += rect(520, 150, 100, 26, t.ground);
  return s;
}

// The landmark, inside the 160 × 160 square centred at (330, 165).
std::string landmark(const Theme& t) {
  // A std::string, so that the comparisons below look at the text and not at pointers.
  const std::string kind = t.landmark;
  std::string s;
  if (kind == "blocks") {
    const char* cols[] = {"#ff6f6f", "#ffd23f", "#5ac8ff", "#7cf06a", "#c7a6ff", "#ff9a3c"};
    int i = 0;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col <= 2 - row; ++col) {
        // Blocks of 44 px at a pitch of 48 leave gaps of 4, and each higher row shifts by half a
        // pitch. The single top block (row 2, col 0) lands at x 262 + 48 = 310, y 197 - 96 = 101.
        const double x = 262 + col * 48 + row * 24, y = 197 - row * 48;
        s += rect(x, y, 44, 44, cols[i++ % 6], 6, 5);
        s += path(f("M%.0f %.0f l10 14 l-6 10", x + 14, y + 6), "none", 3);
      }
  } else if (kind == "lava_tower") {
    s += rect(290, 95, 80, 150, "#8c7b9c", 8);
    for (int i = 0; i < 3; ++i) s += rect(300, 110 + i * 42, 60, 18, "#6d5c7d", 4, 3);
    s += path("M280 95 L330 60 L380 95 Z", "#ff5f3c");
    // Drawn after the tower so that the lava covers its foot, which ends at y 245.
    s += path("M250 250 Q330 222 410 250 L410 262 L250 262 Z", "#ff7a2a", 5);
    s += circle(300, 238, 8, "#ffd23f", 0) + circle(360, 242, 6, "#ffd23f", 0);
  } else if (kind == "finish") {
    s += rect(264, 228, 132, 26, "#ffffff");
    s += rect(276, 90, 10, 140, "#e0e0e0", 3, 4);
    s += rect(374, 90, 10, 140, "#e0e0e0", 3, 4);
    std::string checks;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 6; ++col)
        if ((row + col) % 2 == 0) checks += rect(282 + col * 16, 92 + row * 16, 16, 16, "#1d1442", 0, 0);
    // The squares fill the 96 × 48 flag exactly (6 × 16 by 3 × 16) and cover the inner half of its
    // outline, so the frame is drawn again on top without a fill.
    s += rect(282, 92, 96, 48, "#ffffff", 0, 5) + checks + rect(282, 92, 96, 48, "none", 0, 5);
  } else if (kind == "wind") {
    s += path("M255 250 Q330 150 405 250 Z", "#9ccf6e");
    s += rect(326, 110, 8, 100, "#8a5a3a", 3, 4);
    s += path("M334 112 L392 126 L334 142 Z", "#ff6f6f", 5);
    for (int i = 0; i < 3; ++i)
      s += path(f("M%.0f %.0f q30 -18 60 0 t40 -6", 252, 120 + i * 34), "none", 5);
  } else if (kind == "ball") {
    s += rect(256, 150, 18, 90, BLUE, 4, 5) + rect(238, 150, 36, 14, BLUE, 4, 5);
    s += rect(386, 150, 18, 90, ORANGE, 4, 5) + rect(386, 150, 36, 14, ORANGE, 4, 5);
    s += circle(330, 175, 52, "#ffffff");
    // A five-sided patch whose side corners, near (308, 166) and (352, 166), meet the upper seams
    // drawn next.
    s += path("M330 150 l22 16 l-8 26 l-28 0 l-8 -26 Z", INK, 0);
    s += path("M291 160 l16 6 M369 160 l-16 6 M310 215 l6 -16 M350 215 l-6 -16", "none", 5);
  } else if (kind == "castle") {
    s += rect(268, 150, 124, 96, "#e7d7ff", 6);
    s += rect(258, 118, 36, 128, "#d5c2ff", 6) + rect(366, 118, 36, 128, "#d5c2ff", 6);
    s += path("M310 246 L310 206 Q330 186 350 206 L350 246 Z", "#6a4bc4", 5);
    s += path("M296 124 L306 86 L322 110 L330 78 L338 110 L354 86 L364 124 Z", "#ffc93c", 6);
    s += circle(330, 102, 6, "#ff4f9a", 3);
  } else {  // cliffs
    s += path("M250 255 L272 150 L300 130 L330 146 L362 122 L398 150 L410 255 Z", "#b8794a");
    s += path("M300 132 L308 96 L320 116 L330 88 L340 116 L352 96 L360 132 Z", "#ffc93c", 6);
    s += path("M262 210 l30 -6 M356 190 l30 8", "none", 4);
  }
  return s;
}

// SVG paints in document order, so the pieces are added from back to front: sky, sun, clouds,
// hills, ground, platforms, landmark, and last the shade over the title band.
std::string card_svg(const Theme& t) {
  std::string b;
  b += "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
       "stop-color=\"" + std::string(t.sky_top) + "\"/><stop offset=\"1\" stop-color=\"" +
       t.sky_low + "\"/></linearGradient></defs>";
  b += "<rect width=\"660\" height=\"412\" fill=\"url(#sky)\"/>";
  b += circle(560, 70, 34, "#fff3a8", 0);
  b += cloud(70, 70, 1.0) + cloud(430, 50, 0.8);
  b += path("M0 300 Q120 220 240 290 Q360 220 480 290 Q580 240 660 280 L660 412 L0 412 Z",
            t.hills, 0);
  // Wider and deeper than the card, so only the top edge of its outline shows.
  b += rect(-10, 288, 680, 140, t.ground, 0, 6);
  b += platforms(t);
  b += landmark(t);
  // The bottom band the title covers stays calm.
  b += "<rect y=\"" + std::to_string(H - BAND) + "\" width=\"660\" height=\"" +
       std::to_string(BAND) + "\" fill=\"#000000\" opacity=\"0.12\"/>";
  // The viewBox equals the size, so one unit is one pixel when main() rasterises at W × H. The
  // sizes written out here and in the sky rectangle have to change together with W and H.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"660\" height=\"412\" "
         "viewBox=\"0 0 660 412\">" + b + "</svg>";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: arena_cards <output root> [stamp]\n");
    return 2;
  }
  tumblo::tools::PictureWriter out("arena_cards", fs::path(argv[1]) / "assets/arena/cards");
  const tumblo::sim::ArenaCatalog cat = tumblo::sim::ArenaCatalog::packaged();
  const auto index = cat.index();
  if (index.empty()) out.fail("the packaged map index is empty");
  for (const tumblo::sim::ArenaIndexEntry& e : index) {
    // The mode's look comes first and a row with the map's own id overrides it, so a new map gets
    // a card even before it has a row.
    Theme t = fallback(e.mode);
    for (const Theme& row : THEMES)
      if (e.id == row.id) t = row;
    out.jpg(e.id + ".jpg", engine::rasterize_svg(card_svg(t), W, H), JPEG_QUALITY);
  }
  // Without a second argument no stamp path is handed over. The writer's result is the exit code.
  return out.finish(argc > 2 ? argv[2] : nullptr);
}
