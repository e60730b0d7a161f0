// online_arena_art: writes the pictures the online arena maps share ("arena/online/<key>.png":
// finish, goals, flood, hazards, ball, crown, hit sprite, the crumbling block) and the banana
// peel "ui/controls/banana.png" under the given asset folder. Every picture is SVG text
// rasterised with librsvg, so each run writes the same files.
//
//   online_arena_art <asset folder> [stamp file]

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/common/picture_writer.hpp"
#include "tools/common/svg_text.hpp"

namespace {

using tumblo::tools::fmt;
using tumblo::tools::svg_doc;

// Shared by all the drawing functions through write(). Each picture is handed over as soon as it
// is drawn, so main sets the root first and calls finish() on the writer last, which supplies the
// exit code.
tumblo::tools::PictureWriter g_out("online_arena_art");

// Outline colour and width of the cartoon style.
constexpr const char* INK = "#2b1d3f";
// Default stroke width in drawing units. Callers pass 0 to get a plain fill without an outline.
constexpr double LINE = 6;

std::string box(double x, double y, double w, double h, double r, const std::string& fill,
                double line = LINE) {
  return fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" fill=\"%s\" "
           "stroke=\"%s\" stroke-width=\"%.1f\" stroke-linejoin=\"round\"/>",
           x, y, w, h, r, fill.c_str(), INK, line);
}

std::string disc(double cx, double cy, double r, const std::string& fill, double line = LINE) {
  return fmt("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\" stroke=\"%s\" "
           "stroke-width=\"%.1f\"/>",
           cx, cy, r, fill.c_str(), INK, line);
}

// Takes raw SVG path data. With the fill "none" it serves for open strokes such as cracks and
// seams, whose ends the round caps soften.
std::string path(const std::string& d, const std::string& fill, double line = LINE) {
  return fmt("<path d=\"%s\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%.1f\" "
           "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>",
           d.c_str(), fill.c_str(), INK, line);
}

// A translucent white bar without an outline. It has to be appended after the shape it lights up,
// because later SVG elements cover earlier ones. The opacity a runs from 0 to 1.
std::string shine(double x, double y, double w, double h, double r, double a = 0.4) {
  return fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" "
           "fill=\"#ffffff\" fill-opacity=\"%.2f\"/>",
           x, y, w, h, r, a);
}

// Two dot eyes with a smile, the style's friendly face.
std::string face(double cx, double cy, double s) {
  // All offsets scale with s around (cx, cy). The white glints sit 1.5 s right of and 1.8 s above
  // each eye's centre. The smile's control point is at cy + 18 s but the curve only gets halfway
  // there from its ends at cy + 10 s, so its lowest point is cy + 14 s: for cy 132 and s 2 that is
  // y 160.
  return disc(cx - 12 * s, cy, 5 * s, INK, 0) + disc(cx + 12 * s, cy, 5 * s, INK, 0) +
         disc(cx - 10.5 * s, cy - 1.8 * s, 1.8 * s, "#ffffff", 0) +
         disc(cx + 13.5 * s, cy - 1.8 * s, 1.8 * s, "#ffffff", 0) +
         path(fmt("M%.1f %.1f Q%.1f %.1f %.1f %.1f", cx - 9 * s, cy + 10 * s, cx, cy + 18 * s,
                cx + 9 * s, cy + 10 * s),
              "none", 4 * s);
}

// rel has no extension, since ".png" is added here. The same w and h go to the SVG document and to
// the PNG, which keeps the drawing's proportions.
void write(const std::string& rel, int w, int h, const std::string& body) {
  g_out.svg_png(rel + ".png", svg_doc(w, h, body), w, h);
}

const std::string DIR = "arena/online/";

void finish() {
  // A chequered arch banner on two posts.
  std::string b = box(14, 40, 22, 560, 8, "#e8e8f0") + box(224, 40, 22, 560, 8, "#e8e8f0");
  // The chequers drawn on this board span x 18 to 242 and y 29 to 107, which leaves a white margin
  // inside its outline.
  b += box(6, 20, 248, 96, 18, "#ffffff");
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 8; ++c)
      if ((r + c) % 2 == 0)
        b += fmt("<rect x=\"%d\" y=\"%d\" width=\"28\" height=\"26\" fill=\"%s\"/>", 18 + 28 * c,
               29 + 26 * r, INK);
  b += box(6, 20, 248, 96, 18, "none");
  // The knobs sit on the post centres: 14 + 22 / 2 = 25 and 224 + 22 / 2 = 235.
  b += disc(25, 20, 14, "#ff5a5a") + disc(235, 20, 14, "#ff5a5a");
  write(DIR + "finish", 260, 610, b);
}

// Team 0 gets the blue pair of colours and any other number the orange one. The number also ends
// the file name, so main's two calls write goal0 and goal1.
void goal(int team) {
  const char* main = team == 0 ? "#5aa9e6" : "#ff9a3c";
  const char* dark = team == 0 ? "#2f7be0" : "#d96a18";
  std::string b = box(10, 10, 200, 380, 22, std::string(main));
  // The net: a light grid inside the frame.
  for (int i = 1; i < 6; ++i)
    b += fmt("<line x1=\"%d\" y1=\"24\" x2=\"%d\" y2=\"376\" stroke=\"#ffffff\" "
           "stroke-opacity=\"0.6\" stroke-width=\"4\"/>",
           10 + 33 * i, 10 + 33 * i);
  for (int i = 1; i < 11; ++i)
    b += fmt("<line x1=\"24\" y1=\"%d\" x2=\"196\" y2=\"%d\" stroke=\"#ffffff\" "
           "stroke-opacity=\"0.6\" stroke-width=\"4\"/>",
           10 + 34 * i, 10 + 34 * i);
  b += box(10, 10, 200, 380, 22, "none", 10);
  // Drawn after the net and the frame, so the bar hides the frame's top edge and the first
  // horizontal net line at y 44.
  b += box(4, 4, 212, 44, 16, std::string(dark));
  b += shine(16, 10, 180, 10, 5);
  write(DIR + "goal" + std::to_string(team), 220, 400, b);
}

void flood() {
  // The lava body: deep orange with glowing bubbles; tiles seamlessly.
  std::string b = "<rect width=\"256\" height=\"256\" fill=\"#e0461a\"/>";
  // Centre x, centre y and radius of each bubble. All of them stay clear of the 256 px border (the
  // rightmost ends near 230), so no bubble is cut at a seam between tiles. Keep that when adding
  // one.
  const double bub[][3] = {{40, 60, 14}, {150, 40, 10}, {210, 130, 18}, {90, 170, 12},
                           {30, 220, 9}, {180, 220, 11}};
  for (const auto& q : bub)
    b += fmt("<circle cx=\"%.0f\" cy=\"%.0f\" r=\"%.0f\" fill=\"#ffb13d\" fill-opacity=\"0.75\" "
           "stroke=\"#a8300e\" stroke-width=\"3\"/>",
           q[0], q[1], q[2]);
  write(DIR + "rise_body", 256, 256, b);
  // The surface: a wavy bright crest over the body colour, repeating every 400 px.
  std::string s = path("M0 40 Q50 14 100 40 T200 40 T300 40 T400 40 L400 80 L0 80 Z", "#ff7a2a", 5);
  // T mirrors the previous control point, so after (50, 14) comes (150, 66) and the crest swings
  // between y 27 and y 53. One wave takes 200 px, so the 400 px picture holds two and ends at the
  // height and phase it started with. A width that is no multiple of 200 would break the repeat.
  s += path("M0 40 Q50 14 100 40 T200 40 T300 40 T400 40", "none", 6);
  // The second highlight is the first one moved by 200 px, one full wave, so both lie on the same
  // part of a crest.
  s += "<path d=\"M20 36 Q50 22 80 34 M220 36 Q250 22 280 34\" stroke=\"#ffe08a\" "
       "stroke-width=\"6\" fill=\"none\" stroke-linecap=\"round\"/>";
  write(DIR + "rise", 400, 80, s);
}

void hazards() {
  // Sweep: a spinning log roller pointing right.
  std::string sweep = box(8, 20, 240, 88, 40, "#c98b4f");
  for (int i = 0; i < 5; ++i)
    sweep += fmt("<line x1=\"%d\" y1=\"30\" x2=\"%d\" y2=\"98\" stroke=\"%s\" stroke-width=\"4\"/>",
               48 + 40 * i, 38 + 40 * i, "#8a5a30");
  // The end face comes after the grain lines and hides nearly all of the last one, which runs from
  // (208, 30) to (198, 98).
  sweep += disc(208, 64, 30, "#e8b47a") + disc(208, 64, 14, "#c98b4f", 4);
  sweep += shine(30, 28, 150, 10, 5);
  write(DIR + "sweep", 256, 128, sweep);
  // Car: a red cartoon car facing right.
  std::string car = path("M14 84 L20 50 Q26 36 44 36 L150 36 Q172 36 186 56 L236 64 Q250 68 250 84 "
                         "L250 100 L14 100 Z",
                         "#ff5a5a");
  car += box(56, 44, 46, 26, 6, "#bfe8ff", 4) + box(110, 44, 50, 26, 6, "#bfe8ff", 4);
  // The wheels reach y 104 + 20 + 3 = 127, just inside the 128 px picture. A larger radius or
  // outline would be cut off.
  car += disc(64, 104, 20, "#3a3348") + disc(64, 104, 8, "#d0d0e0", 3);
  car += disc(200, 104, 20, "#3a3348") + disc(200, 104, 8, "#d0d0e0", 3);
  car += disc(240, 78, 6, "#ffe15a", 3);
  write(DIR + "car", 256, 128, car);
  // Geyser: a hot steam column.
  std::string gey = path("M40 252 Q20 160 48 90 Q60 40 96 20 Q128 4 160 20 Q196 40 208 90 Q236 160 "
                         "216 252 Z",
                         "#ff8a3c");
  gey += path("M84 252 Q70 170 96 110 Q116 70 128 64 Q140 70 160 110 Q186 170 172 252 Z",
              "#ffd23f", 4);
  gey += disc(128, 40, 18, "#ffffff", 4) + disc(92, 60, 12, "#ffffff", 4) +
         disc(166, 58, 14, "#ffffff", 4);
  write(DIR + "geyser", 256, 256, gey);
  // Swing: a spiked iron ball hanging from its rope, top toward the pivot.
  std::string sw;
  for (int i = 0; i < 8; ++i) {
    // Eight spikes, 45 degrees apart. (c, s) points outward and (-s, c) runs along the rim, so
    // each triangle has its base 70 from the centre, 14 to either side, and its tip at 116. For i
    // = 0 the corners are (198, 142), (244, 128) and (198, 114).
    const double a = i * M_PI / 4, c = std::cos(a), s = std::sin(a);
    sw += path(fmt("M%.1f %.1f L%.1f %.1f L%.1f %.1f Z", 128 + 70 * c - 14 * s, 128 + 70 * s + 14 * c,
                 128 + 116 * c, 128 + 116 * s, 128 + 70 * c + 14 * s, 128 + 70 * s - 14 * c),
               "#d9dce4", 5);
  }
  // The ball's radius of 80 covers the spike bases at 70, so it must follow the loop to hide their
  // inner edges.
  sw += disc(128, 128, 80, "#6f7583") + shine(84, 76, 60, 22, 11, 0.35);
  sw += face(128, 132, 2.0);
  write(DIR + "swing", 256, 256, sw);
  // Drop: a falling boulder.
  std::string dr = path("M128 18 Q196 24 226 84 Q246 150 206 204 Q160 244 100 232 Q40 214 24 150 "
                        "Q14 80 64 38 Q92 16 128 18 Z",
                        "#a9afbd");
  dr += path("M70 90 Q90 80 100 100 M150 160 Q170 150 182 170 M160 70 L176 88", "none", 5);
  dr += shine(70, 44, 70, 18, 9, 0.4);
  write(DIR + "drop", 256, 256, dr);
  // Bee: a round striped bee with wings.
  std::string bee = "<ellipse cx=\"96\" cy=\"70\" rx=\"40\" ry=\"30\" fill=\"#e6f6ff\" "
                    "fill-opacity=\"0.9\" stroke=\"#2b1d3f\" stroke-width=\"5\"/>"
                    "<ellipse cx=\"160\" cy=\"70\" rx=\"40\" ry=\"30\" fill=\"#e6f6ff\" "
                    "fill-opacity=\"0.9\" stroke=\"#2b1d3f\" stroke-width=\"5\"/>";
  // The body goes over the wings, so they seem to grow from behind it.
  bee += disc(128, 142, 84, "#ffd23f");
  bee += path("M62 110 Q128 96 194 110 L204 136 Q128 122 52 136 Z", INK, 0);
  bee += path("M48 170 Q128 156 208 170 L200 194 Q128 180 56 194 Z", INK, 0);
  // At y 144 the eyes fall into the yellow gap between the two stripes.
  bee += face(128, 144, 1.8);
  write(DIR + "bee", 256, 256, bee);
  // Ghost: a white sheet ghost.
  std::string gh = path("M40 240 L40 120 Q40 30 128 30 Q216 30 216 120 L216 240 L186 216 L158 240 "
                        "L128 216 L98 240 L70 216 Z",
                        "#f4f0ff");
  gh += face(128, 122, 2.2) + shine(70, 52, 60, 18, 9, 0.6);
  write(DIR + "ghost", 256, 256, gh);
  // Warn: a red and yellow danger sign, wider than high.
  std::string wn = path("M128 10 L244 118 L12 118 Z", "#ffd23f", 7);
  // Width 0 keeps ink off the border between red and yellow, and the rim is simply what this
  // smaller triangle leaves uncovered.
  wn += path("M128 28 L222 110 L34 110 Z", "#ff4d3a", 0);
  wn += box(118, 40, 20, 46, 8, "#ffffff", 4) + disc(128, 100, 9, "#ffffff", 4);
  write(DIR + "warn", 256, 128, wn);
  // Chase: a towering blue wave with a grumpy face.
  std::string ch = path("M0 720 L0 120 Q40 40 140 30 Q280 20 380 110 Q420 160 400 220 Q360 170 300 "
                        "190 Q360 260 340 360 Q320 520 360 720 Z",
                        "#3aa0ff");
  ch += path("M40 700 L40 200 Q80 110 170 100", "none", 6);
  ch += "<path d=\"M60 90 Q160 40 280 80\" stroke=\"#ffffff\" stroke-width=\"14\" fill=\"none\" "
        "stroke-linecap=\"round\" stroke-opacity=\"0.8\"/>";
  ch += face(210, 300, 3.0);
  write(DIR + "chase", 420, 720, ch);
  // Spring: a pad on a coil.
  std::string sp = path("M40 116 L216 116 L216 124 L40 124 Z", "#6f7583", 5);
  // Each turn is a wide light stroke with a thin ink line along its middle, 16 px above the one
  // before. The last runs from y 52 to y 44, so the plate drawn afterwards covers its upper end.
  for (int i = 0; i < 4; ++i)
    sp += fmt("<path d=\"M60 %d L196 %d\" stroke=\"#d9dce4\" stroke-width=\"10\" "
            "stroke-linecap=\"round\"/><path d=\"M60 %d L196 %d\" stroke=\"#2b1d3f\" "
            "stroke-width=\"3\"/>",
            100 - 16 * i, 92 - 16 * i, 100 - 16 * i, 92 - 16 * i);
  sp += box(24, 12, 208, 30, 14, "#8ef0a0") + shine(40, 17, 170, 7, 3);
  write(DIR + "spring", 256, 128, sp);
}

void ball_crown_impact() {
  // Ball: a white and blue panelled ball.
  std::string b = disc(128, 128, 116, "#ffffff", 8);
  b += path("M128 78 L170 108 L154 156 L102 156 L86 108 Z", "#2b1d3f", 0);
  // The five seams start at the corners of the pentagon above and end near the rim. Moving a
  // corner means moving the matching M point here.
  b += path("M128 12 L128 78 M170 108 L236 92 M154 156 L196 214 M102 156 L60 214 M86 108 L20 92",
            "none", 6);
  b += shine(70, 40, 70, 20, 10, 0.7);
  write(DIR + "ball", 256, 256, b);
  // Crown: a gold crown with gems.
  std::string c = path("M20 200 L32 70 L82 130 L128 40 L174 130 L224 70 L236 200 Z", "#ffd23f", 7);
  // The band spans y 188 to 218 and so covers the crown's lower edge at y 200.
  c += box(20, 188, 216, 30, 10, "#f0a820");
  c += disc(128, 150, 16, "#ff5a7a", 5) + disc(72, 164, 11, "#5aa9e6", 4) +
       disc(184, 164, 11, "#8ef0a0", 4);
  // These balls are centred 4 px above the three points of the crown path, so they have to move
  // with them.
  c += disc(32, 66, 12, "#ffd23f", 5) + disc(128, 36, 13, "#ffd23f", 5) +
       disc(224, 66, 12, "#ffd23f", 5);
  write(DIR + "crown", 256, 226, c);
  // Impact: a bright comic star burst.
  std::string d;
  for (int i = 0; i < 20; ++i) {
    // Twenty corners, 18 degrees apart, alternate between radius 118 and 62, which makes ten
    // spikes. Subtracting a quarter turn puts the first one straight up: i = 0 gives (128, 10) and
    // i = 1 about (147.2, 69.0).
    const double a = i * M_PI / 10 - M_PI / 2, r = i % 2 ? 62 : 118;
    d += fmt("%s%.1f %.1f ", i ? "L" : "M", 128 + r * std::cos(a), 128 + r * std::sin(a));
  }
  std::string im = path(d + "Z", "#ffe15a", 7);
  std::string d2;
  for (int i = 0; i < 20; ++i) {
    // Same angles as the outer star, so the white spikes point along the yellow ones.
    const double a = i * M_PI / 10 - M_PI / 2, r = i % 2 ? 34 : 70;
    d2 += fmt("%s%.1f %.1f ", i ? "L" : "M", 128 + r * std::cos(a), 128 + r * std::sin(a));
  }
  im += path(d2 + "Z", "#ffffff", 0);
  write(DIR + "impact", 256, 256, im);
}

void block_and_peel() {
  // The crumbling block: stone with red cracks.
  std::string b = box(6, 6, 244, 52, 14, "#d9dce4") + box(6, 6, 244, 14, 7, "#f4c9c0", 4);
  b += path("M60 20 L74 36 L64 52 M150 18 L140 34 L156 48 M206 22 L196 40", "none", 5);
  // Repeats the first two cracks with the same coordinates as a thin red line on the wide ink one.
  // The third crack stays plain ink.
  b += "<path d=\"M60 20 L74 36 L64 52 M150 18 L140 34 L156 48\" stroke=\"#ff4d3a\" "
       "stroke-width=\"2\" fill=\"none\"/>";
  write(DIR + "block_warn", 256, 64, b);
  // The banana peel lying open, its lower middle at the ground point.
  std::string p = path("M128 200 Q70 196 36 150 Q60 150 96 170 Q60 120 70 70 Q104 110 116 160 "
                       "Q120 100 150 60 Q156 120 140 166 Q176 130 216 138 Q184 190 128 200 Z",
                       "#ffe15a", 7);
  p += path("M118 196 Q124 176 138 170", "none", 5);
  p += box(116, 200, 24, 18, 6, "#8a5a30", 5);
  // The one picture that goes outside DIR.
  write("ui/controls/banana", 256, 256, p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: online_arena_art <asset folder> [stamp file]\n");
    return 2;
  }
  // Has to come before the drawing calls, because each of them writes its pictures right away.
  g_out.set_root(argv[1]);
  finish();
  goal(0);
  goal(1);
  flood();
  hazards();
  ball_crown_impact();
  block_and_peel();
  return g_out.finish(argc > 2 ? argv[2] : nullptr);
}
