// Writes the interface art of the game into <out>/assets/...: nine-slice skins, surfaces, icons,
// currency pictures, backdrops, previews, portraits, the intro scene and its sound cue. Every
// picture is SVG text written here and rasterised with librsvg, so the output is deterministic.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/io/image.hpp"
#include "engine/io/json.hpp"
#include "engine/io/wav.hpp"
#include "engine/math/rng.hpp"
#include "tools/common/picture_writer.hpp"
#include "tools/ui_art/menu_art.hpp"
#include "tools/ui_art/svg_kit.hpp"

using namespace tumblo::ui_art;

namespace {

constexpr double PI = std::numbers::pi;
// Shared by all the generators below. main() sets its root before the first of them runs and takes
// the exit status from it at the end.
tumblo::tools::PictureWriter g_out("ui_art");

// --- nine-slice skins ---------------------------------------------------------------------

struct Tone {
  // The colours are bare hex digits without a leading #. vgrad() and the fmt patterns take them
  // that way, while rrect() and circle() get them through hex().
  const char* name;
  const char* fill;
  const char* light;
  const char* border;
  const char* lip;
};

// A chunky button: border outline, darker lip at the bottom, glossy face.
std::string button_svg(const Tone& t, bool pressed, bool wood) {
  const double W = 96, H = 96;
  // Pressing lowers the top by 4 px and the face bottom by 6 px while the lip's bottom stays at
  // 91. Unpressed, the border ends at 2 + 81 = 83 and shows 8 px of lip; pressed, it ends at 6 +
  // 83 = 89 and shows 2 px. That makes the button sink without changing its footprint.
  const double top = pressed ? 6 : 2;
  const double face_bottom = pressed ? 87 : 81;
  std::string b = "<defs>" + vgrad("face", t.light, t.fill) + "</defs>";
  // Layers are painted back to front: shadow, lip, border, face, then grain and gloss. Each one
  // covers the middle of the layer before it, so what stays visible is the rim; changing the order
  // would hide the face.
  b += rrect(2, top + 3, W - 4, H - top - 4, 20, "#3a2210", pressed ? 0.10 : 0.20);
  b += rrect(2, top, W - 4, H - top - 5, 20, hex(t.lip));
  b += rrect(2, top, W - 4, face_bottom - top + 2, 20, hex(t.border));
  b += rrect(5, top + 3, W - 10, face_bottom - top - 4, 17, "url(#face)");
  if (wood) {
    for (int i = 0; i < 4; ++i)
      b +=
          fmt("<path d=\"M10 %.1f q20 -3 38 0 t38 0\" stroke=\"#%s\" stroke-width=\"2\" "
              "fill=\"none\" stroke-opacity=\"0.35\"/>",
              top + 20 + i * 14.0, t.border);
  }
  // The gloss moves with `top` and drops from 0.38 to 0.18 opacity when pressed, so the sunken
  // face looks duller.
  b += rrect(11, top + 7, W - 22, 14, 7, "#ffffff", pressed ? 0.18 : 0.38);
  return svg_doc(static_cast<int>(W), static_cast<int>(H), b);
}

void buttons() {
  // Some entries share their colours: chip and tab are the same, and so are primary and tabon.
  // They still produce separate files, so recolouring one entry leaves its twin as it was.
  const Tone tones[] = {
      {"cream", "fff3dc", "fffdf6", "c58c52", "8b5a2e"},
      {"primary", "5fb83d", "8fe06a", "3f8f2f", "2f6e22"},
      {"accent", "ffbf2e", "ffe07a", "d9921a", "a8650c"},
      {"wood", "c58c52", "dcab76", "8b5a2e", "5e3a1c"},
      {"danger", "ff6f5e", "ff9f8f", "c8463b", "8e2d24"},
      {"chip", "f6e8cc", "fff6e4", "ead5ad", "c9ae80"},
      {"tab", "f6e8cc", "fff6e4", "ead5ad", "c9ae80"},
      {"tabon", "5fb83d", "8fe06a", "3f8f2f", "2f6e22"},
  };
  for (const Tone& t : tones) {
    // The std::string makes this a comparison of text; comparing the two char pointers would test
    // addresses.
    const bool wood = std::string(t.name) == "wood";
    g_out.svg_png(fmt("assets/ui/sb_btn_%s.png", t.name), button_svg(t, false, wood), 96, 96);
    g_out.svg_png(fmt("assets/ui/sb_btn_%s_pressed.png", t.name), button_svg(t, true, wood), 96, 96);
  }
  // The disabled look has a single tone and no pressed picture, so it stays outside the loop.
  const Tone off{"disabled", "d9d2c6", "e8e2d8", "a9a194", "8f877a"};
  g_out.svg_png("assets/ui/sb_btn_disabled.png", button_svg(off, false, false), 96, 96);
}

// A framed panel of `s` × `s` px: frame colour, lip, inner fill and an inner line.
std::string panel_svg(int s, double radius, double frame, double lip, const char* outer,
                      const char* lip_col, const char* inner, const char* inner_light,
                      const char* line) {
  // Nested rounded rectangles, back to front. For the card (s 112, frame 3, lip 9) the lip colour
  // reaches down to y = 108 and the frame colour to 99, which leaves the 9 px lip. The inner fill
  // spans 5 to 96, leaving a 3 px frame all round.
  std::string b = "<defs>" + vgrad("in", inner_light, inner) + "</defs>";
  b += rrect(2, 6, s - 4, s - 8, radius, "#3a2210", 0.18);
  b += rrect(2, 2, s - 4, s - 6, radius, hex(lip_col));
  b += rrect(2, 2, s - 4, s - 6 - lip, radius, hex(outer));
  // Taking the frame width off the radius keeps inner and outer corners concentric, for example 24
  // - 3 = 21 on the card. The radius therefore has to be larger than the frame.
  b += rrect(2 + frame, 2 + frame, s - 4 - 2 * frame, s - 6 - lip - 2 * frame, radius - frame,
             "url(#in)");
  // The thin line sits 4 px inside the inner fill on all sides, which is why its width and height
  // are 8 px less than those of the fill.
  b +=
      fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" fill=\"none\" "
          "stroke=\"#%s\" stroke-width=\"2\" stroke-opacity=\"0.6\"/>",
          2 + frame + 4, 2 + frame + 4, s - 12 - 2 * frame, s - 14 - lip - 2 * frame,
          radius - frame - 3, line);
  return svg_doc(s, s, b);
}

// Wood tones of a planked skin: the board gradient, the seams and the grain.
struct WoodTone {
  // Bare hex digits again. These tones colour the boards, seams and grain; the frame and lip in
  // wood_svg() are fixed browns, so a new tone does not change them.
  const char* top;
  const char* bottom;
  const char* seam;
  const char* grain;
};

constexpr WoodTone LIGHT_WOOD{"d9a46b", "c08448", "8b5a2e", "9c6a3a"};
// The toast plank carries white text, so its boards are dark enough for it to read.
constexpr WoodTone DARK_WOOD{"8a5530", "6e4020", "4e2c12", "5e3618"};

std::string wood_svg(int s, double radius, double lip, double plank_h,
                     const WoodTone& tone = LIGHT_WOOD) {
  std::string b = "<defs>" + vgrad("pl", tone.top, tone.bottom) + "</defs>";
  b += rrect(2, 6, s - 4, s - 8, radius, "#3a2210", 0.2);
  b += rrect(2, 2, s - 4, s - 6, radius, "#5e3a1c");
  b += rrect(2, 2, s - 4, s - 6 - lip, radius, "#8b5a2e");
  // The boards are drawn as plain full-width strips, and this clip gives them rounded corners and
  // keeps them off the frame. It starts at 8 and ends at s - 10 - lip, which leaves 6 px of frame
  // on each side; the radius shrinks by the same 6.
  b +=
      fmt("<clipPath id=\"c\"><rect x=\"8\" y=\"8\" width=\"%d\" height=\"%.1f\" rx=\"%.1f\"/>"
          "</clipPath><g clip-path=\"url(#c)\">",
          s - 16, s - 18 - lip, radius - 6);
  // plank_h must be positive or the loop would not end. For s 144 and plank_h 21 the strips start
  // at 8, 29, 50, 71, 92, 113 and 134; the clip ends at 125, so the sixth is cut and the seventh
  // is hidden. With s 112 and plank_h 96, the first seam at y = 102 lies below the clip's end at
  // 93, so the toast plank shows one unbroken board.
  for (double y = 8; y < s; y += plank_h) {
    b += fmt("<rect x=\"0\" y=\"%.1f\" width=\"%d\" height=\"%.1f\" fill=\"url(#pl)\"/>", y, s,
             plank_h - 2);
    b +=
        fmt("<rect x=\"0\" y=\"%.1f\" width=\"%d\" height=\"2\" fill=\"#%s\" "
            "fill-opacity=\"0.55\"/>",
            y + plank_h - 2, s, tone.seam);
    // Two arcs of s / 2 span the strip, and `t` mirrors the first so the grain waves. The
    // divisions are integer ones, so the line reaches the right edge exactly when s is even, as
    // 112 and 144 are.
    b +=
        fmt("<path d=\"M0 %.1f q%d -3 %d 0 t%d 0\" stroke=\"#%s\" stroke-width=\"1.5\" "
            "fill=\"none\" stroke-opacity=\"0.5\"/>",
            y + plank_h * 0.45, s / 4, s / 2, s / 2, tone.grain);
  }
  b += "</g>";
  return svg_doc(s, s, b);
}

void panels() {
  g_out.svg_png("assets/ui/sb_card.png",
            panel_svg(112, 24, 3, 9, "e3c49a", "c9a273", "fffaf1", "ffffff", "f1dfc0"), 112, 112);
  g_out.svg_png("assets/ui/sb_panel_frame.png",
            panel_svg(128, 28, 7, 9, "c58c52", "8b5a2e", "fff7e8", "fffdf7", "ead5ad"), 128, 128);
  g_out.svg_png("assets/ui/sb_soft.png",
            panel_svg(112, 24, 2, 5, "f1ddb8", "e3c79c", "fffaf0", "fffdf8", "fbefd9"), 112, 112);
  g_out.svg_png("assets/ui/sb_panel_wood.png", wood_svg(144, 30, 9, 21), 144, 144);
  g_out.svg_png("assets/ui/sb_plank.png", wood_svg(112, 20, 9, 96, DARK_WOOD), 112, 112);
  // The round button is button_svg() with the cream colours under another file name, so a change
  // to the button drawing alters these two pictures as well.
  for (bool pressed : {false, true}) {
    const Tone t{"round", "fff3dc", "fffdf6", "c58c52", "8b5a2e"};
    std::string s = button_svg(t, pressed, false);
    g_out.svg_png(pressed ? "assets/ui/sb_round_cream_pressed.png" : "assets/ui/sb_round_cream.png", s,
              96, 96);
  }
  // Four stacked circles: a shadow 2 px lower, the green rim, a pale face raised by 1 px and a
  // highlight at the upper left.
  std::string knob = "<defs>" + vgrad("k", "ffffff", "eef3e6") + "</defs>" +
                     circle(20, 22, 16, "#2f6e22", 0.25) + circle(20, 20, 16, "#3f8f2f") +
                     circle(20, 19, 13, "url(#k)") + circle(16, 14, 4, "#ffffff", 0.9);
  g_out.svg_png("assets/branding/slider_knob.png", svg_doc(40, 40, knob), 40, 40);
}

// --- currency ------------------------------------------------------------------------------

std::string star_path(double cx, double cy, double ro, double ri) {
  // Ten points, 36 degrees apart, alternate between the outer and the inner radius. The start
  // angle of -PI / 2 points up, because y grows downwards in SVG: the coin's star (64, 62, 24, 11)
  // begins at (64, 38).
  std::string d = "M";
  for (int i = 0; i < 10; ++i) {
    const double a = -PI / 2 + i * PI / 5;
    const double r = i % 2 ? ri : ro;
    d += fmt("%s%.2f %.2f", i ? " L" : "", cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return d + " Z";
}

void currency() {
  // Discs of falling radius build the rim, the raised face and the sunken middle, and the star and
  // gloss go on last. The c_str() of the temporary star path stays valid until the whole
  // expression ends, which covers the fmt() call.
  std::string coin = "<defs>" + vgrad("c", "ffe27a", "f0a91c") + vgrad("i", "ffd54a", "ffb327") +
                     "</defs>" + circle(64, 68, 56, "#8a4f10", 0.3) +
                     circle(64, 64, 56, "#c77a12") + circle(64, 60, 53, "url(#c)") +
                     circle(64, 60, 40, "#e39a1c") + circle(64, 62, 37, "url(#i)") +
                     fmt("<path d=\"%s\" fill=\"#fff4c2\"/>", star_path(64, 62, 24, 11).c_str()) +
                     "<path d=\"M30 40 Q64 6 98 40 Q64 24 30 40Z\" fill=\"#ffffff\" "
                     "fill-opacity=\"0.45\"/>";
  g_out.svg_png("assets/currency/coin.png", svg_doc(128, 128, coin), 128, 128);
  // The same outline appears twice: first dark and translucent, shifted down by 4 as a shadow,
  // then as the gem itself. Facet lines and two white triangles follow on top, so a change to the
  // outline must be made in both copies and checked against the facets.
  std::string gem =
      "<defs>" + vgrad("g", "8ff3ff", "2f8fff") + "</defs>" +
      "<path d=\"M64 120 L10 48 L30 16 L98 16 L118 48 Z\" fill=\"#123f8a\" fill-opacity=\"0.3\" "
      "transform=\"translate(0 4)\"/>"
      "<path d=\"M64 120 L10 48 L30 16 L98 16 L118 48 Z\" fill=\"url(#g)\" stroke=\"#1d5fd0\" "
      "stroke-width=\"4\" stroke-linejoin=\"round\"/>"
      "<path d=\"M10 48 L118 48 M30 16 L46 48 L64 16 L82 48 L98 16 M46 48 L64 120 L82 48\" "
      "stroke=\"#1d5fd0\" stroke-width=\"3\" fill=\"none\" stroke-linejoin=\"round\"/>"
      "<path d=\"M30 16 L46 48 L10 48 Z\" fill=\"#ffffff\" fill-opacity=\"0.45\"/>"
      "<path d=\"M64 16 L82 48 L46 48 Z\" fill=\"#ffffff\" fill-opacity=\"0.25\"/>";
  g_out.svg_png("assets/currency/diamond.png", svg_doc(128, 128, gem), 128, 128);
  // Shadow and body share this outline, so editing it here keeps the two aligned.
  std::string hexagon = "M64 8 L113 36 L113 92 L64 120 L15 92 L15 36 Z";
  std::string token =
      "<defs>" + vgrad("t", "d6a6ff", "8a4ff0") + "</defs>" +
      fmt("<path d=\"%s\" fill=\"#3b1a7a\" fill-opacity=\"0.3\" transform=\"translate(0 5)\"/>",
          hexagon.c_str()) +
      fmt("<path d=\"%s\" fill=\"url(#t)\" stroke=\"#5a2bb8\" stroke-width=\"6\" "
          "stroke-linejoin=\"round\"/>",
          hexagon.c_str()) +
      circle(64, 64, 32, "#ffffff", 0.25) +
      fmt("<path d=\"%s\" fill=\"#ffe680\" stroke=\"#c98a12\" stroke-width=\"3\"/>",
          star_path(64, 66, 26, 12).c_str()) +
      "<path d=\"M26 40 L64 16 L102 40 Q64 28 26 40Z\" fill=\"#ffffff\" fill-opacity=\"0.4\"/>";
  g_out.svg_png("assets/currency/token.png", svg_doc(128, 128, token), 128, 128);
}

// --- second kit: surfaces and icons ---------------------------------------------------------

struct SurfaceTone {
  // Bare hex digits, used for the normal and pressed states. The disabled state replaces all three
  // colours.
  const char* name;
  const char* top;
  const char* bottom;
  const char* lip;
};

std::string surface_svg(const SurfaceTone& t, const std::string& state) {
  const int W = 320, H = 128;
  const bool pressed = state == "pressed";
  const bool off = state == "disabled";
  // Disabled ignores the tone completely, so the disabled files of all eight tones hold the same
  // drawing. A state other than "pressed" or "disabled" gives the normal look.
  std::string top = off ? "cfc9d6" : t.top, bottom = off ? "a9a3b3" : t.bottom,
              lip = off ? "7d7788" : t.lip;
  // With equal stops the gradient becomes flat, so a pressed button loses its lit upper part.
  if (pressed) {
    top = bottom;
  }
  // Normal: the lip layer runs from 7 to 119 and the body ends at 107, showing 12 px of lip.
  // Pressed: the layer runs from 13 to 119 and the body ends at 115, showing 4 px. The bottom edge
  // stays in place, so swapping the states moves the top alone.
  const double y0 = pressed ? 10 : 4;
  const double lip_h = pressed ? 4 : 12;
  std::string b = "<defs>" + vgrad("s", top, bottom) +
                  "<linearGradient id=\"gl\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                  "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.55\"/>"
                  "<stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0.05\"/>"
                  "</linearGradient></defs>";
  b += rrect(4, y0 + 2, W - 8, H - y0 - 4, 26, "#1d1442", 0.25);
  b += rrect(4, y0, W - 8, H - y0 - 6, 26, "#1d1442");
  b += rrect(7, y0 + 3, W - 14, H - y0 - 12, 23, hex(lip));
  b += rrect(7, y0 + 3, W - 14, H - y0 - 12 - lip_h, 23, "url(#s)");
  // The gloss covers about a third of the body: (128 - 4 - 12) * 0.32 gives nearly 36 px in the
  // normal state. A disabled button goes without it.
  if (!off) b += rrect(18, y0 + 9, W - 36, (H - y0 - lip_h) * 0.32, 16, "url(#gl)");
  return svg_doc(W, H, b);
}

void surfaces() {
  const SurfaceTone tones[] = {
      {"blue", "5fb4ff", "2f6fe8", "1e47a8"}, {"purple", "b48cff", "7a4fe0", "4f2aa8"},
      {"teal", "4fe3d0", "15a99a", "0b6d64"}, {"green", "8be86a", "3fb53a", "257a24"},
      {"pink", "ff9fd0", "ff5fa8", "c23479"}, {"orange", "ffc06a", "ff8a2e", "c25a12"},
      {"red", "ff8a7a", "ef4b4b", "a8242c"},  {"gold", "ffe88a", "ffc23d", "c98a12"},
  };
  // Eight tones in three states give 24 files. They are stored as SVG text through bytes(), not
  // rasterised like the nine-slice skins.
  for (const SurfaceTone& t : tones)
    for (const char* st : {"normal", "pressed", "disabled"})
      g_out.bytes(fmt("assets/ui/v3/surfaces/button_%s_%s.svg", t.name, st), surface_svg(t, st));

  struct Icon {
    const char* name;
    std::string body;
  };
  const std::string W = "#ffffff";
  // Bodies are drawn for the 64 x 64 document made in the loop below. Main shapes are opaque white
  // and inner details translucent black, and new icons need to follow this to match the set.
  const Icon icons[] = {
      {"map",
       "<path d=\"M6 14 L22 8 L42 14 L58 8 L58 50 L42 56 L22 50 L6 56 Z\" fill=\"#fff\"/>"
       "<path d=\"M22 8 L22 50 M42 14 L42 56\" stroke=\"#000\" stroke-opacity=\"0.25\" "
       "stroke-width=\"3\"/>"},
      {"trophy",
       "<path d=\"M16 6 H48 V22 Q48 40 32 42 Q16 40 16 22 Z\" fill=\"#fff\"/>"
       "<path d=\"M16 12 H8 Q8 28 20 30 M48 12 H56 Q56 28 44 30\" stroke=\"#fff\" "
       "stroke-width=\"5\" fill=\"none\"/><rect x=\"28\" y=\"40\" width=\"8\" "
       "height=\"10\" fill=\"#fff\"/><rect x=\"18\" y=\"50\" width=\"28\" height=\"8\" "
       "rx=\"3\" fill=\"#fff\"/>"},
      {"shirt",
       "<path d=\"M22 6 L6 16 L12 28 L18 25 L18 58 L46 58 L46 25 L52 28 L58 16 L42 6 "
       "Q32 16 22 6 Z\" fill=\"#fff\"/>"},
      {"shop",
       "<path d=\"M6 24 L10 8 H54 L58 24 Z\" fill=\"#fff\"/><rect x=\"10\" y=\"26\" "
       "width=\"44\" height=\"30\" rx=\"3\" fill=\"#fff\"/><rect x=\"26\" y=\"36\" "
       "width=\"12\" height=\"20\" fill=\"#000\" fill-opacity=\"0.25\"/>"},
      {"gift",
       "<rect x=\"10\" y=\"28\" width=\"44\" height=\"30\" rx=\"4\" fill=\"#fff\"/>"
       "<rect x=\"6\" y=\"18\" width=\"52\" height=\"12\" rx=\"4\" fill=\"#fff\"/>"
       "<path d=\"M32 18 Q20 2 14 12 Q14 18 32 18 Q44 2 50 12 Q50 18 32 18\" "
       "stroke=\"#fff\" stroke-width=\"4\" fill=\"none\"/><rect x=\"29\" y=\"18\" "
       "width=\"6\" height=\"40\" fill=\"#000\" fill-opacity=\"0.2\"/>"},
      {"spin",
       "<circle cx=\"32\" cy=\"34\" r=\"24\" fill=\"#fff\"/><path d=\"M32 34 L32 10 A24 "
       "24 0 0 1 52.8 22 Z M32 34 L52.8 46 A24 24 0 0 1 32 58 Z M32 34 L11.2 46 A24 24 "
       "0 0 1 11.2 22 Z\" fill=\"#000\" fill-opacity=\"0.22\"/><path d=\"M26 2 H38 L32 "
       "12 Z\" fill=\"#fff\"/><circle cx=\"32\" cy=\"34\" r=\"5\" fill=\"#fff\"/>"},
      {"users",
       "<circle cx=\"22\" cy=\"20\" r=\"10\" fill=\"#fff\"/><circle cx=\"44\" cy=\"24\" "
       "r=\"8\" fill=\"#fff\"/><path d=\"M4 56 Q6 34 22 34 Q38 34 40 56 Z M38 56 Q40 "
       "38 46 37 Q60 38 60 56 Z\" fill=\"#fff\"/>"},
      {"add",
       "<rect x=\"26\" y=\"8\" width=\"12\" height=\"48\" rx=\"5\" fill=\"#fff\"/><rect "
       "x=\"8\" y=\"26\" width=\"48\" height=\"12\" rx=\"5\" fill=\"#fff\"/>"},
      {"code",
       "<path d=\"M22 14 L6 32 L22 50 M42 14 L58 32 L42 50\" stroke=\"#fff\" "
       "stroke-width=\"7\" fill=\"none\" stroke-linecap=\"round\" "
       "stroke-linejoin=\"round\"/>"},
      {"play",
       "<path d=\"M18 8 L54 32 L18 56 Z\" fill=\"#fff\" stroke=\"#fff\" "
       "stroke-width=\"6\" stroke-linejoin=\"round\"/>"},
      {"game",
       "<path d=\"M14 18 H50 Q62 18 62 34 Q62 52 52 52 Q46 52 42 44 H22 Q18 52 12 52 Q2 "
       "52 2 34 Q2 18 14 18 Z\" fill=\"#fff\"/><path d=\"M12 32 H24 M18 26 V38\" "
       "stroke=\"#000\" stroke-opacity=\"0.3\" stroke-width=\"4\"/><circle cx=\"44\" "
       "cy=\"30\" r=\"3.5\" fill=\"#000\" fill-opacity=\"0.3\"/><circle cx=\"50\" "
       "cy=\"37\" r=\"3.5\" fill=\"#000\" fill-opacity=\"0.3\"/>"},
  };
  (void)W;
  for (const Icon& i : icons)
    g_out.bytes(fmt("assets/ui/v3/icons/icon_%s.svg", i.name), svg_doc(64, 64, i.body));
}

// --- backdrops -----------------------------------------------------------------------------

std::string burst(double cx, double cy, int n, double len, const char* col, double op) {
  std::string b;
  // The angular step is 2 * PI / n and a wedge takes half of it, so rays and gaps are equally
  // wide. With n = 18 both are 10 degrees. The backdrops pass a length of 1100, more than the
  // roughly 750 px from (640, 330) to the farthest corner, so the outer ends stay out of sight.
  for (int i = 0; i < n; ++i) {
    const double a0 = 2 * PI * i / n, a1 = a0 + PI / n;
    b += fmt("<path d=\"M%.1f %.1f L%.1f %.1f L%.1f %.1f Z\" fill=\"#%s\" fill-opacity=\"%.3f\"/>",
             cx, cy, cx + len * std::cos(a0), cy + len * std::sin(a0), cx + len * std::cos(a1),
             cy + len * std::sin(a1), col, op);
  }
  return b;
}

// The meadow: sky, far hills, cliffs with three waterfalls, a lamp post, a field band (1280 × 720).
std::string meadow_body() {
  // Returns bare SVG content without the document element, because it is used at two sizes:
  // backdrops() wraps it at full scale, and live_meadow() halves it and adds moving layers. The
  // gradient ids apply to the whole document, so anything added over this scene must not reuse
  // them.
  std::string m = "<defs>" + vgrad("sky", "7ecbff", "ffe9c4") + vgrad("h1", "9fdc7a", "6fb650") +
                  vgrad("h2", "7fd05a", "4d9c3a") + vgrad("rock", "9a8a7a", "6f6152") +
                  vgrad("water", "dff6ff", "8fd6ff") + "</defs>";
  m += "<rect width=\"1280\" height=\"720\" fill=\"url(#sky)\"/>";
  // The animated overlay starts its rays at this same point, (1190, -20); move the two together.
  m += circle(1190, -20, 150, "#fff6c8", 0.8) + circle(1190, -20, 230, "#fff6c8", 0.25);
  for (auto [x, y, s] : {std::tuple{240.0, 110.0, 1.0}, {520.0, 70.0, 0.8}, {860.0, 130.0, 1.2}}) {
    // Four puffs sit at -1.5, -0.5, 0.5 and 1.5 steps from the cloud's centre. At scale 1 the
    // inner pair has a radius of about 33 and the outer pair about 26, set 9 px lower, which
    // rounds off the cloud's ends.
    for (int k = 0; k < 4; ++k)
      m += circle(x + (k - 1.5) * 42 * s, y + std::abs(k - 1.5) * 9 * s,
                  36 * s * (1 - 0.18 * std::abs(k - 1.5)), "#ffffff", 0.85);
  }
  m += "<path d=\"M0 420 Q200 330 420 390 T860 370 T1280 400 V720 H0 Z\" fill=\"url(#h1)\"/>";
  // Cliffs behind the waterfalls.
  m += "<path d=\"M230 330 L340 300 L350 520 L250 540 Z\" fill=\"url(#rock)\"/>";
  m += "<path d=\"M980 360 L1100 340 L1090 530 L990 540 Z\" fill=\"url(#rock)\"/>";
  // The three water rectangles are repeated as the `falls` table of the animated backdrop, which
  // runs streaks and foam over them. Changing one here without the other puts the streaks beside
  // the water.
  m += "<rect x=\"264\" y=\"352\" width=\"56\" height=\"128\" rx=\"10\" fill=\"url(#water)\"/>";
  m += "<rect x=\"320\" y=\"446\" width=\"52\" height=\"72\" rx=\"10\" fill=\"url(#water)\"/>";
  m += "<rect x=\"1002\" y=\"378\" width=\"78\" height=\"134\" rx=\"10\" fill=\"url(#water)\"/>";
  // The near hill is painted after the cliffs and the water, so it hides their lower ends. Drawn
  // earlier, it would leave the rock bottoms hanging in front of the grass.
  m += "<path d=\"M0 520 Q260 450 560 500 T1280 480 V720 H0 Z\" fill=\"url(#h2)\"/>";
  // The field band.
  m += "<path d=\"M330 530 Q640 500 1000 525 L1000 625 Q640 610 330 625 Z\" fill=\"#f5d56a\" "
       "fill-opacity=\"0.85\"/>";
  // Sixty still stalks, 11 px apart from 340 to 989, stay inside the field band that runs from 330
  // to 1000. The animated version adds its swaying stalks over these.
  for (int i = 0; i < 60; ++i) {
    const double x = 340 + i * 11.0;
    m +=
        fmt("<path d=\"M%.1f 620 q3 -30 6 -60\" stroke=\"#d9a93a\" stroke-width=\"2\" "
            "fill=\"none\"/>",
            x);
  }
  // Lamp post.
  m += "<rect x=\"182\" y=\"160\" width=\"8\" height=\"230\" fill=\"#4a3426\"/>"
       "<rect x=\"170\" y=\"140\" width=\"32\" height=\"30\" rx=\"6\" fill=\"#5e3a1c\"/>"
       "<rect x=\"176\" y=\"146\" width=\"20\" height=\"18\" rx=\"4\" fill=\"#ffe08a\"/>";
  m += "<path d=\"M0 640 Q320 600 640 640 T1280 630 V720 H0 Z\" fill=\"#5aa83e\"/>";
  return m;
}

void backdrops() {
  struct Pal {
    const char* name;
    const char* top;
    const char* bottom;
    const char* glow;
  };
  const Pal pals[] = {{"ocean", "1f6fd1", "0d2f73", "6fd3ff"},
                      {"royal", "5b2fb0", "231052", "ffb86b"},
                      {"pop", "ff5fa8", "7a2fd0", "ffe14a"}};
  for (const Pal& p : pals) {
    // Painted in order: sky gradient, rays, glow, bubbles and the dark wave. The glow lies over
    // the rays, so they are softened near the centre and stay clearer towards the edges.
    std::string b = "<defs>" + vgrad("bg", p.top, p.bottom) +
                    fmt("<radialGradient id=\"gw\" cx=\"0.5\" cy=\"0.45\" r=\"0.5\">"
                        "<stop offset=\"0\" stop-color=\"#%s\" stop-opacity=\"0.55\"/>"
                        "<stop offset=\"1\" stop-color=\"#%s\" stop-opacity=\"0\"/>"
                        "</radialGradient>",
                        p.glow, p.glow) +
                    "</defs><rect width=\"1280\" height=\"720\" fill=\"url(#bg)\"/>" +
                    burst(640, 330, 18, 1100, "ffffff", 0.05) +
                    "<rect width=\"1280\" height=\"720\" fill=\"url(#gw)\"/>";
    // The seed depends on the length of the name: ocean and royal both give 5 * 7919 = 39595 and
    // share one bubble layout, while pop gives 23757. Renaming a palette to another length moves
    // its bubbles.
    engine::Rng rng(std::string(p.name).size() * 7919u);
    for (int i = 0; i < 26; ++i) {
      // The draws happen in the order written, then one more for the opacity. Adding, removing or
      // swapping a draw changes all the bubbles after it.
      const double x = rng.randf() * 1280, y = rng.randf() * 720, r = 6 + rng.randf() * 22;
      b += circle(x, y, r, "#ffffff", 0.05 + 0.06 * rng.randf());
    }
    b += "<path d=\"M0 620 Q320 560 640 610 T1280 600 V720 H0 Z\" fill=\"#000000\" "
         "fill-opacity=\"0.18\"/>";
    g_out.bytes(fmt("assets/ui/v3/bg/%s.svg", p.name), svg_doc(1280, 720, b));
  }

  g_out.svg_png("assets/ui/v3/bg/lobby_meadow.png", svg_doc(1280, 720, meadow_body()), 1280, 720);
}

// --- page textures -------------------------------------------------------------------------

std::string paw(double x, double y, double s, double rot) {
  // SVG applies the transforms from right to left: the print, drawn around its own origin, is
  // scaled, then turned, then moved to (x, y). Another order would scale the offset or swing the
  // print around the picture's corner.
  std::string b =
      fmt("<g transform=\"translate(%.1f %.1f) rotate(%.1f) scale(%.2f)\">", x, y, rot, s);
  b += "<ellipse cx=\"0\" cy=\"6\" rx=\"9\" ry=\"7.5\" fill=\"#fff\"/>";
  b += circle(-9, -4, 3.6, "#fff") + circle(-3.5, -9, 3.8, "#fff") + circle(3.5, -9, 3.8, "#fff") +
       circle(9, -4, 3.6, "#fff");
  return b + "</g>";
}

void page_textures() {
  // All four prints lie clear of the 128 px tile's border, so the pattern repeats without wrapped
  // copies. A print moved close to an edge would be cut there.
  std::string p =
      paw(32, 34, 1.0, -18) + paw(96, 98, 1.0, 22) + paw(98, 30, 0.7, 8) + paw(30, 100, 0.7, -30);
  g_out.svg_png("assets/startup/paw_pattern.png", svg_doc(128, 128, p), 128, 128);
  std::string g = "<rect width=\"128\" height=\"128\" fill=\"#e4e4e4\"/>";
  // A fixed seed gives the same blades on each run; another seed or another order of draws gives a
  // different texture.
  engine::Rng rng(220);
  for (int i = 0; i < 140; ++i) {
    const double x = rng.randf() * 128, y = rng.randf() * 128, h = 6 + rng.randf() * 10;
    const double lean = rng.randf_range(-3, 3);
    const bool light = rng.randf() < 0.5;
    // Drawing a blade at nine offsets makes the tile seamless, because the part cut at one edge
    // comes in at the opposite one. A blade rooted at y = 5 with height 12 ends at -7, and its
    // copy 128 px lower supplies that tip at 121. The random values are drawn before these loops
    // so that all the copies match.
    for (int dx : {-128, 0, 128})
      for (int dy : {-128, 0, 128})
        g +=
            fmt("<path d=\"M%.1f %.1f q%.1f %.1f %.1f %.1f\" stroke=\"#%s\" stroke-width=\"1.6\" "
                "fill=\"none\" stroke-linecap=\"round\"/>",
                x + dx, y + dy, lean * 0.5, -h * 0.6, lean, -h, light ? "ffffff" : "bdbdbd");
  }
  g_out.svg_png("assets/textures/detail_grass.png", svg_doc(128, 128, g), 128, 128);
}


// --- stage detail textures ---------------------------------------------------------------
// Bright, low-contrast greys (the albedo tables carry the colour), 256 px and seamless: every
// element is drawn at its place and at the eight wrapped copies around it.

constexpr int DETAIL_PX = 256;

// Calls `draw` nine times, so the callback must return the same shape each time apart from its
// position. Random values therefore have to be drawn outside the lambda. A dot at x = 250 with
// radius 10 sticks out on the right, and the copy at -6 fills in the left edge.
std::string wrapped(const std::function<std::string(double, double)>& draw, double x, double y) {
  std::string out;
  for (int dx : {-DETAIL_PX, 0, DETAIL_PX})
    for (int dy : {-DETAIL_PX, 0, DETAIL_PX}) out += draw(x + dx, y + dy);
  return out;
}

void detail_wood() {
  std::string b = "<rect width=\"256\" height=\"256\" fill=\"#ececec\"/>";
  engine::Rng rng(301);
  // Four planks of 64 px with dark seams, grain streaks along each plank.
  for (int k = 0; k < 4; ++k) {
    // Four rows of 64 px fill the 256 px tile exactly, and the seam is drawn at the top of each
    // row, so the bottom row meets the first one's seam when the tile repeats.
    const double y = k * 64;
    b += fmt("<rect x=\"0\" y=\"%.1f\" width=\"256\" height=\"64\" fill=\"#%s\"/>", y,
             k % 2 ? "e6e6e6" : "f0f0f0");
    b += fmt("<rect x=\"0\" y=\"%.1f\" width=\"256\" height=\"3\" fill=\"#c4c4c4\"/>", y);
    for (int g = 0; g < 7; ++g) {
      // The streak's base line lies 8 to 58 px into the plank, clear of its own seam and of the
      // next plank, so no vertical wrapping is needed.
      const double gy = y + 8 + rng.randf() * 50, amp = 1 + rng.randf() * 3;
      const double ph = rng.randf() * 256;
      // Each arc is 64 px long and `t` flips it, so the wave repeats after 128 px and fits twice
      // into the tile; the copies therefore join smoothly. The five arcs span 320 px, enough to
      // overlap the next copy. The vertical offset is ignored, so three copies land on the same
      // spot: a translucent colour here would come out darker than written.
      b += wrapped([&](double ox, double) {
        return fmt("<path d=\"M%.1f %.1f q32 %.1f 64 0 t64 0 t64 0 t64 0 t64 0\" stroke=\"#d2d2d2\" "
                   "stroke-width=\"1.4\" fill=\"none\"/>", -ph + ox, gy, amp);
      }, 0, 0);
    }
    // A knot and the plank ends, staggered per row.
    const double end = (40 + k * 97) % 256;
    // The joints fall at x = 40, 137, 234 and 75, so no two rows line up. They wrap horizontally
    // alone, since a joint is exactly as high as its plank.
    b += wrapped([&](double ox, double) {
      return fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"2.5\" height=\"64\" fill=\"#cacaca\"/>", end + ox, y);
    }, 0, 0);
    // Keeping the centre 20 to 44 px into the plank leaves the knot, 3.5 px high on either side,
    // well away from the seams. The x position is free because the copies handle the left and
    // right edges.
    const double kx = rng.randf() * 256, ky = y + 20 + rng.randf() * 24;
    b += wrapped([&](double ox, double) {
      return fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"7\" ry=\"3.5\" fill=\"none\" stroke=\"#cfcfcf\" "
                 "stroke-width=\"1.5\"/>", kx + ox, ky);
    }, 0, 0);
  }
  g_out.svg_png("assets/textures/detail_wood.png", svg_doc(256, 256, b), 256, 256);
}

void detail_plaster() {
  std::string b = "<rect width=\"256\" height=\"256\" fill=\"#f2f2f2\"/>";
  engine::Rng rng(302);
  // Large translucent patches give the uneven base. Their radius stays below 28 while the copies
  // are 256 px apart, so a patch never overlaps its own copy and its opacity stays even.
  for (int i = 0; i < 60; ++i) {
    const double x = rng.randf() * 256, y = rng.randf() * 256, r = 6 + rng.randf() * 22;
    const bool light = rng.randf() < 0.5;
    b += wrapped([&](double px, double py) {
      return fmt("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#%s\" fill-opacity=\"0.35\"/>", px, py, r,
                 light ? "ffffff" : "e2e2e2");
    }, x, y);
  }
  // Fine specks go on after the patches so that none is veiled. They use the same generator, so
  // changing the number of patches moves the specks too.
  for (int i = 0; i < 240; ++i) {
    const double x = rng.randf() * 256, y = rng.randf() * 256;
    b += wrapped([&](double px, double py) {
      return fmt("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"0.9\" fill=\"#d8d8d8\"/>", px, py);
    }, x, y);
  }
  g_out.svg_png("assets/textures/detail_plaster.png", svg_doc(256, 256, b), 256, 256);
}

void detail_roof() {
  // Rows of rounded tiles, each row shifted half a tile.
  std::string b = "<rect width=\"256\" height=\"256\" fill=\"#dedede\"/>";
  // The grid repeats by itself, without wrapped(): 8 rows of 32 px and 8 tiles of 32 px both make
  // 256. The number of rows must stay even, or the last row and the first row of the next tile
  // would have the same shift and break the stagger.
  for (int row = 0; row < 8; ++row) {
    const double y = row * 32, shift = row % 2 ? 16 : 0;
    // One extra column on either side covers the strip left open by the half-tile shift and gives
    // the tiles cut at one edge their other half.
    for (int k = -1; k < 9; ++k) {
      const double x = k * 32 + shift;
      // A tile is 30 px wide and 18 + 12 = 30 px high in a 32 px cell, which leaves a narrow gap
      // of the darker base between neighbours. The tint depends on the row alone, so the left and
      // right edges agree.
      b += fmt("<path d=\"M%.1f %.1f h30 v18 a15 12 0 0 1 -30 0 Z\" fill=\"#%s\" stroke=\"#c6c6c6\" "
               "stroke-width=\"1.5\"/>", x + 1, y, row % 3 == 1 ? "f0f0f0" : "f6f6f6");
      b += fmt("<path d=\"M%.1f %.1f h22\" stroke=\"#ffffff\" stroke-width=\"2\" stroke-linecap=\"round\"/>",
               x + 5, y + 5);
    }
  }
  g_out.svg_png("assets/textures/detail_roof.png", svg_doc(256, 256, b), 256, 256);
}

void detail_bark() {
  std::string b = "<rect width=\"256\" height=\"256\" fill=\"#e4e4e4\"/>";
  engine::Rng rng(304);
  for (int i = 0; i < 26; ++i) {
    const double x = rng.randf() * 256, amp = 2 + rng.randf() * 4, w = 1.5 + rng.randf() * 2.5;
    const bool dark = rng.randf() < 0.6;
    // As with the wood grain, the wave repeats after 128 px, this time downwards, so the top and
    // bottom edges meet. The line starts at -4 and runs 320 px, past both edges, which keeps its
    // round caps out of view. Here the vertical offset is the one ignored.
    b += wrapped([&](double px, double) {
      return fmt("<path d=\"M%.1f -4 q%.1f 32 0 64 t0 64 t0 64 t0 64 t0 64\" stroke=\"#%s\" "
                 "stroke-width=\"%.1f\" fill=\"none\" stroke-linecap=\"round\"/>", px, amp,
                 dark ? "c8c8c8" : "f4f4f4", w);
    }, x, 0);
  }
  // Unlike the streaks, these marks have a definite height, so they use both offsets and wrap in
  // both directions.
  for (int i = 0; i < 10; ++i) {
    const double x = rng.randf() * 256, y = rng.randf() * 256;
    b += wrapped([&](double px, double py) {
      return fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"3\" ry=\"9\" fill=\"#cdcdcd\"/>", px, py);
    }, x, y);
  }
  g_out.svg_png("assets/textures/detail_bark.png", svg_doc(256, 256, b), 256, 256);
}

void detail_leaves() {
  std::string b = "<rect width=\"256\" height=\"256\" fill=\"#e2e2e2\"/>";
  engine::Rng rng(305);
  for (int i = 0; i < 150; ++i) {
    // The generator is read in a fixed sequence per leaf: x, y, rotation, size, then shade.
    // Inserting a draw reshapes the whole texture.
    const double x = rng.randf() * 256, y = rng.randf() * 256, rot = rng.randf() * 360;
    const double s = 0.7 + rng.randf() * 0.6;
    const char* fill = rng.randf() < 0.5 ? "f4f4f4" : "ebebeb";
    // All nine copies of a leaf go in before the next leaf, so overlapping leaves stack in the
    // same order on both sides of a seam.
    b += wrapped([&](double px, double py) {
      return fmt("<g transform=\"translate(%.1f %.1f) rotate(%.1f) scale(%.2f)\">"
                 "<path d=\"M-11 0 Q0 -8 11 0 Q0 8 -11 0 Z\" fill=\"#%s\" stroke=\"#cfcfcf\" "
                 "stroke-width=\"1\"/><path d=\"M-9 0 H9\" stroke=\"#d6d6d6\" stroke-width=\"0.8\"/></g>",
                 px, py, rot, s, fill);
    }, x, y);
  }
  g_out.svg_png("assets/textures/detail_leaves.png", svg_doc(256, 256, b), 256, 256);
}

// The generators keep no common state: the random ones seed their own Rng, so they can run in any
// order or alone without changing the pictures.
void detail_textures() {
  detail_wood();
  detail_plaster();
  detail_roof();
  detail_bark();
  detail_leaves();
}

// --- world previews, portraits, icon and family --------------------------------------------

void world_previews() {
  struct World {
    const char* sky_top;
    const char* sky_bottom;
    const char* hill;
    const char* accent;
  };
  // The index ties three things together: this palette, the scene case below and the number in the
  // file name. Reordering the rows means reordering the cases as well.
  const World worlds[5] = {{"2b3b78", "7f8fd8", "5d7a9a", "f5f0c0"},
                           {"ffcf6a", "fff0c4", "c98a4a", "8a5a2a"},
                           {"3a2a5a", "8a6cc0", "4a3a6a", "c8f0a0"},
                           {"ff7a3a", "ffc08a", "7a2a1a", "ffd23f"},
                           {"ff9ac8", "ffe0ef", "6cc24a", "ffffff"}};
  for (int i = 0; i < 5; ++i) {
    const World& w = worlds[i];
    std::string b = "<defs>" + vgrad("s", w.sky_top, w.sky_bottom) +
                    "</defs><rect width=\"240\" height=\"160\" fill=\"url(#s)\"/>";
    switch (i) {
      case 0:  // moonlit ruins
        // The second disc has the upper sky colour and sits 8 px to the right and 6 px higher, so
        // it covers most of the moon and leaves a crescent at the lower left.
        b += circle(180, 40, 20, "#fffbe0") + circle(188, 34, 18, hex(w.sky_top));
        b += "<rect x=\"40\" y=\"70\" width=\"18\" height=\"60\" fill=\"#b8bcd8\"/><rect x=\"90\" "
             "y=\"60\" width=\"18\" height=\"70\" fill=\"#b8bcd8\"/><rect x=\"34\" y=\"62\" "
             "width=\"80\" height=\"10\" fill=\"#c8cce8\"/>";
        break;
      case 1:  // clockwork
        b += circle(170, 60, 34, "#c98a4a") + circle(170, 60, 14, hex(w.sky_bottom)) +
             circle(90, 80, 22, "#e0a860") + circle(90, 80, 8, hex(w.sky_bottom));
        // Eight teeth, 45 degrees apart, are drawn around the origin and then moved to the wheel's
        // centre. They reach from 30 to 42 px out while the wheel has a radius of 34, so 8 px
        // stick out. SVG's rotate() takes degrees, hence the conversion.
        for (int k = 0; k < 8; ++k) {
          const double a = k * PI / 4;
          b +=
              fmt("<rect x=\"-5\" y=\"-42\" width=\"10\" height=\"12\" fill=\"#c98a4a\" "
                  "transform=\"translate(170 60) rotate(%.1f)\"/>",
                  a * 180 / PI);
        }
        break;
      case 2:  // catacombs
        b += "<path d=\"M60 130 V70 Q90 40 120 70 V130 Z\" fill=\"#2a1a3a\"/>";
        b += circle(150, 50, 8, "#c8f0a0", 0.8) + circle(60, 40, 5, "#c8f0a0", 0.6);
        break;
      case 3:  // lava
        b += "<path d=\"M80 130 L130 40 L180 130 Z\" fill=\"#5a1a10\"/><path d=\"M120 58 L130 40 "
             "L140 58 Q130 70 120 58Z\" fill=\"#ffd23f\"/>";
        b += "<rect y=\"130\" width=\"240\" height=\"30\" fill=\"#ff6a1a\"/>";
        break;
      default:  // troll kingdom
        b += "<rect x=\"80\" y=\"60\" width=\"80\" height=\"60\" fill=\"#f8e0c0\"/><path "
             "d=\"M72 62 L120 28 L168 62 Z\" fill=\"#ff6fae\"/><rect x=\"110\" y=\"90\" "
             "width=\"20\" height=\"30\" rx=\"10\" fill=\"#8a5a2a\"/>";
    }
    // The two ground bands come after the scene, so they cover the lower ends of the columns,
    // arches and slopes, which are drawn down to about y = 130.
    b += fmt("<path d=\"M0 128 Q60 112 120 124 T240 118 V160 H0 Z\" fill=\"#%s\"/>", w.hill);
    b +=
        fmt("<path d=\"M0 144 Q80 132 160 142 T240 138 V160 H0 Z\" fill=\"#%s\" "
            "fill-opacity=\"0.6\"/>",
            w.accent);
    g_out.svg_png(fmt("assets/world_previews/world_%d.png", i), svg_doc(240, 160, b), 240, 160);
  }
}

struct Hero {
  int skin;
  const char* species;
  const char* color;
};
// The skin number goes into the portrait's file name, and the species text selects the branches in
// face(). Order matters too: the first entry is the face on the app icon, and the family picture
// lines them up from left to right.
const Hero HEROES[6] = {{24, "cat", "f3a34f"}, {30, "bunny", "f29bb8"}, {36, "panda", "7cc6e8"},
                        {42, "fox", "f08a3c"}, {48, "bear", "b48cf0"},  {59, "raccoon", "8a929f"}};

// Takes six bare hex digits and scales each channel by 1 - f, dropping the fraction. With f =
// 0.35, "f3a34f" becomes 157, 105, 51, that is "9d6933". Text that does not start with a hex
// number makes std::stoul throw.
std::string darker(const std::string& h, double f) {
  unsigned v = std::stoul(h, nullptr, 16);
  auto ch = [&](int shift) { return static_cast<int>(((v >> shift) & 255) * (1 - f)); };
  return fmt("%02x%02x%02x", ch(16), ch(8), ch(0));
}

// A round, smiling animal face centred at (cx, cy) with head radius r.
std::string face(const Hero& h, double cx, double cy, double r) {
  // All offsets are multiples of r, so one drawing serves radius 80 in the portraits, 56 on the
  // icon and 50 in the family picture. The parts are painted back to front: ears, head, eye
  // patches, muzzle, eyes and cheeks, nose, mouth, gloss.
  const std::string fur = h.color, dark = darker(h.color, 0.35);
  const std::string sp = h.species;
  const bool panda = sp == "panda";
  // A panda keeps its own colour in the outline alone: its ears and patches are dark and its head
  // is nearly white.
  const std::string ear = panda ? "3a3a48" : fur;
  std::string b;
  // `spread` and `up` place the tip of the ear as multiples of r. For the cat at r = 80 it lies
  // 65.6 px to the side and 104 px above the centre. The pink inner triangle is pulled in by 0.08
  // and down by 0.22 so that a rim of fur remains. The lambda appends to `b` by reference, so `b`
  // has to be declared first.
  auto ears_pointy = [&](double spread, double up) {
    for (int side : {-1, 1}) {
      b +=
          fmt("<path d=\"M%.1f %.1f L%.1f %.1f L%.1f %.1f Z\" fill=\"#%s\" stroke=\"#%s\" "
              "stroke-width=\"%.1f\" stroke-linejoin=\"round\"/>",
              cx + side * r * 0.25, cy - r * 0.8, cx + side * r * spread, cy - r * up,
              cx + side * r * 0.92, cy - r * 0.3, fur.c_str(), dark.c_str(), r * 0.06);
      b += fmt("<path d=\"M%.1f %.1f L%.1f %.1f L%.1f %.1f Z\" fill=\"#ffc9d6\"/>",
               cx + side * r * 0.38, cy - r * 0.68, cx + side * r * (spread - 0.08),
               cy - r * (up - 0.22), cx + side * r * 0.78, cy - r * 0.38);
    }
  };
  if (sp == "cat" || sp == "fox") {
    ears_pointy(sp == "fox" ? 0.95 : 0.82, sp == "fox" ? 1.45 : 1.3);
  } else if (sp == "bunny") {
    // The ears turn by 12 degrees around their own centres, in opposite directions, so they lean
    // outwards. The inner ellipse needs the same centre and angle, or it would slip out of the
    // ear.
    for (int side : {-1, 1}) {
      b +=
          fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"%.1f\" ry=\"%.1f\" fill=\"#%s\" "
              "stroke=\"#%s\" stroke-width=\"%.1f\" transform=\"rotate(%d %.1f %.1f)\"/>",
              cx + side * r * 0.38, cy - r * 1.2, r * 0.26, r * 0.7, fur.c_str(), dark.c_str(),
              r * 0.06, side * 12, cx + side * r * 0.38, cy - r * 1.2);
      b +=
          fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"%.1f\" ry=\"%.1f\" fill=\"#ffc9d6\" "
              "transform=\"rotate(%d %.1f %.1f)\"/>",
              cx + side * r * 0.38, cy - r * 1.2, r * 0.12, r * 0.5, side * 12,
              cx + side * r * 0.38, cy - r * 1.2);
    }
  } else {
    // Round ears are the fallback: panda, bear and raccoon come here, and so would a species text
    // that the branches above do not know.
    for (int side : {-1, 1}) {
      b += circle(cx + side * r * 0.72, cy - r * 0.72, r * 0.32, hex(ear));
      b += circle(cx + side * r * 0.72, cy - r * 0.72, r * 0.16, panda ? "#5a5a6a" : "#ffc9d6");
    }
  }
  // The head is drawn after the ears and covers their lower parts, which makes them look attached.
  b +=
      fmt("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#%s\" stroke=\"#%s\" "
          "stroke-width=\"%.1f\"/>",
          cx, cy, r, panda ? "f4f4f8" : fur.c_str(), dark.c_str(), r * 0.06);
  // The patches must come before the eyes, which lie inside them and would otherwise be covered.
  if (panda || sp == "raccoon") {
    const std::string patch = panda ? "3a3a48" : "4a4a56";
    for (int side : {-1, 1})
      b +=
          fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"%.1f\" ry=\"%.1f\" fill=\"#%s\" "
              "transform=\"rotate(%d %.1f %.1f)\"/>",
              cx + side * r * 0.36, cy - r * 0.02, r * 0.26, r * 0.2, patch.c_str(), side * 20,
              cx + side * r * 0.36, cy - r * 0.02);
  }
  b += fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"%.1f\" ry=\"%.1f\" fill=\"#fff4e6\"/>", cx,
           cy + r * 0.36, r * 0.5, r * 0.36);
  for (int side : {-1, 1}) {
    b += circle(cx + side * r * 0.36, cy, r * 0.14, "#2a1c14");
    // The glint moves right and up by the same amount in both eyes instead of being mirrored with
    // `side`, so the two look lit from one direction.
    b += circle(cx + side * r * 0.36 + r * 0.05, cy - r * 0.05, r * 0.055, "#ffffff");
    b += circle(cx + side * r * 0.62, cy + r * 0.3, r * 0.13, "#ff7fa0", 0.55);
  }
  b += fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"%.1f\" ry=\"%.1f\" fill=\"#5a3426\"/>", cx,
           cy + r * 0.22, r * 0.1, r * 0.07);
  // Two equal arcs, each 0.4 of the radius across in total with its twin, run from 0.2 r left of
  // the centre to 0.2 r right of it and meet under the nose. The segments are relative, so moving
  // the start point moves the whole mouth.
  b +=
      fmt("<path d=\"M%.1f %.1f q%.1f %.1f %.1f 0 q%.1f %.1f %.1f 0\" stroke=\"#5a3426\" "
          "stroke-width=\"%.1f\" fill=\"none\" stroke-linecap=\"round\"/>",
          cx - r * 0.2, cy + r * 0.34, r * 0.1, r * 0.14, r * 0.2, r * 0.1, r * 0.14, r * 0.2,
          r * 0.05);
  b +=
      fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"%.1f\" ry=\"%.1f\" fill=\"#ffffff\" "
          "fill-opacity=\"0.3\"/>",
          cx - r * 0.3, cy - r * 0.55, r * 0.3, r * 0.14);
  return b;
}

void portraits() {
  for (const Hero& h : HEROES) {
    std::string b = "<defs>" + vgrad("bg", "fff7e8", "f6e8cc") + "</defs>";
    b += "<rect width=\"256\" height=\"256\" rx=\"48\" fill=\"url(#bg)\"/>";
    // The centre is 18 px below the middle of the 256 px picture to leave room for ears: at radius
    // 80 the cat's reach up to y = 42.
    b += face(h, 128, 146, 80);
    g_out.svg_png(fmt("assets/startup/mascot_%d.png", h.skin), svg_doc(256, 256, b), 256, 256);
  }
  // The gloss bar is added after the face, so it also passes over the tips of the ears, which
  // reach up to about y = 37 while the bar covers 14 to 54.
  std::string icon =
      "<defs>" + vgrad("bg", "8fe06a", "3f8f2f") + "</defs>" +
      "<rect x=\"4\" y=\"4\" width=\"184\" height=\"184\" rx=\"44\" fill=\"url(#bg)\" "
      "stroke=\"#2f6e22\" stroke-width=\"6\"/>" +
      face(HEROES[0], 96, 110, 56) +
      "<rect x=\"18\" y=\"14\" width=\"156\" height=\"40\" rx=\"20\" fill=\"#ffffff\" "
      "fill-opacity=\"0.22\"/>";
  g_out.svg_png("assets/branding/icon_192.png", svg_doc(192, 192, icon), 192, 192);
  std::string fam;
  for (int i = 0; i < 6; ++i) {
    // Heads stand alternately at y = 184 and 204, while their ground shadows stay at 282. The 108
    // px spacing is a little more than the outlined head width of about 103 px, so neighbours do
    // not touch.
    const double x = 90 + i * 108.0, y = 190 + ((i % 2) ? 14 : -6);
    fam +=
        fmt("<ellipse cx=\"%.1f\" cy=\"282\" rx=\"52\" ry=\"10\" fill=\"#4a3426\" "
            "fill-opacity=\"0.18\"/>",
            x);
    fam += face(HEROES[i], x, y, 50);
  }
  g_out.svg_png("assets/startup/family.png", svg_doc(740, 300, fam), 740, 300);
}

// --- studio intro --------------------------------------------------------------------------

void intro_scene() {
  using engine::Json;
  Json doc = {{"format", "tumblo-scene-1"}};
  // Meshes below refer to these entries by name through their "material" value, so a renamed
  // material has to be changed there too.
  doc["materials"] = {
      {"mark", {{"albedo", "f4f1ff"}, {"roughness", 0.35}, {"rim", 0.6}, {"rim_tint", 0.3}}},
      {"violet", {{"albedo", "8a5cff"}, {"unshaded", true}, {"emission", "b48cff"}}},
      {"gold", {{"albedo", "ffc93c"}, {"roughness", 0.3}, {"metallic", 0.5}}}};
  Json nodes = Json::array();
  nodes.push_back({{"name", "QevIntro"}, {"type", "Node3D"}});
  nodes.push_back({{"name", "Env"},
                   {"type", "WorldEnvironment"},
                   {"background", "080d17"},
                   {"background_alpha", 0.0},
                   {"ambient", "6a78a8"},
                   {"ambient_energy", 0.6}});
  nodes.push_back({{"name", "Camera"},
                   {"type", "Camera3D"},
                   {"position", {0, 0.2, 6}},
                   {"fov", 40},
                   {"current", true}});
  nodes.push_back({{"name", "Key"},
                   {"type", "DirectionalLight3D"},
                   {"rotation", {-35, 30, 0}},
                   {"energy", 1.2}});
  // The four meshes name this node as their parent and two animation tracks move it, so the whole
  // logo turns and grows as one piece. Its scale of 0.6 equals the last key of the scale track.
  nodes.push_back({{"name", "Logo"}, {"type", "Node3D"}, {"scale", {0.6, 0.6, 0.6}}});
  nodes.push_back(
      {{"name", "Ring"},
       {"type", "MeshInstance3D"},
       {"parent", "Logo"},
       {"rotation", {90, 0, 0}},
       {"mesh", {{"primitive", "torus"}, {"inner_radius", 1.15}, {"outer_radius", 1.5}}},
       {"material", "mark"}});
  nodes.push_back(
      {{"name", "VioletRim"},
       {"type", "MeshInstance3D"},
       {"parent", "Logo"},
       {"rotation", {90, 0, 0}},
       {"scale", {1.08, 1.08, 0.5}},
       {"mesh", {{"primitive", "torus"}, {"inner_radius", 1.45}, {"outer_radius", 1.6}}},
       {"material", "violet"}});
  nodes.push_back({{"name", "Core"},
                   {"type", "MeshInstance3D"},
                   {"parent", "Logo"},
                   {"mesh", {{"primitive", "sphere"}, {"radius", 0.7}}},
                   {"material", "gold"}});
  nodes.push_back({{"name", "Tail"},
                   {"type", "MeshInstance3D"},
                   {"parent", "Logo"},
                   {"position", {1.1, -1.1, 0}},
                   {"rotation", {0, 0, 45}},
                   {"mesh", {{"primitive", "box"}, {"size", {0.35, 1.1, 0.35}}}},
                   {"material", "mark"}});
  doc["nodes"] = nodes;
  Json tracks = Json::array();
  tracks.push_back({{"node", "Logo"},
                    {"property", "rotation"},
                    {"interp", "smooth"},
                    {"keys", {{{"t", 0}, {"v", {0, -120, 0}}}, {{"t", 2.1}, {"v", {0, 0, 0}}}}}});
  // The scale overshoots on purpose of the keys themselves: it goes from 0.2 to 0.68 at 1.2 s and
  // settles back to 0.6 at 2.1 s, when the rotation also ends.
  tracks.push_back({{"node", "Logo"},
                    {"property", "scale"},
                    {"interp", "smooth"},
                    {"keys",
                     {{{"t", 0}, {"v", {0.2, 0.2, 0.2}}},
                      {{"t", 1.2}, {"v", {0.68, 0.68, 0.68}}},
                      {{"t", 2.1}, {"v", {0.6, 0.6, 0.6}}}}}});
  // Energy is a single number but is stored in the first slot of a three-part value, in the same
  // form as the other tracks. This track has no "interp" entry.
  tracks.push_back({{"node", "Key"},
                    {"property", "energy"},
                    {"keys", {{{"t", 0}, {"v", {0.2, 0, 0}}}, {{"t", 1.4}, {"v", {1.3, 0, 0}}}}}});
  // The length matches the last rotation and scale keys at 2.1 s; if those move, this has to
  // follow.
  doc["animations"] = {{"reveal", {{"length", 2.1}, {"tracks", tracks}}}};
  g_out.bytes("assets/intro/qev_3d_intro.json", doc.dump(2));

  // The cue: a bright three-note chime, 16-bit mono WAV.
  const int rate = 44100;
  // 44100 * 1.8 gives 79380 samples.
  const int n = static_cast<int>(rate * 1.8);
  std::vector<int16_t> pcm(static_cast<size_t>(n));
  // Each row holds a frequency in Hz and a start time in seconds, so the notes enter 0.12 s apart
  // and ring on over each other.
  const double notes[3][2] = {{659.25, 0.0}, {830.61, 0.12}, {987.77, 0.24}};
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double s = 0;
    for (const auto& nt : notes) {
      const double u = t - nt[1];
      // A note that has not started is skipped; with a negative u the exponentials would grow
      // instead of fading.
      if (u < 0) continue;
      // The first factor rises from 0 with a time constant of 5 ms, so a note starts without a
      // click. The second lets it die away: the last note has 1.56 s to ring and is down to about
      // 2 % at the end.
      const double env = (1 - std::exp(-u * 200)) * std::exp(-u * 2.6);
      s += env * (std::sin(2 * PI * nt[0] * u) + 0.3 * std::sin(4 * PI * nt[0] * u));
    }
    // tanh() keeps the sum of the notes within -1 and 1, so the result stays within 26000 in size
    // and fits the 16-bit range of 32767, however many notes overlap.
    pcm[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(std::tanh(s * 0.45) * 26000));
  }
  g_out.bytes("assets/intro/qev_cue.wav", engine::encode_wav(pcm, 1, rate));
}

// The menu screens' pictures, drawn with the same faces as the hero portraits.
void menu_art() {
  // These small adapters give the menu drawing code access to the writer and the face drawing
  // without exposing g_out or Hero. They capture nothing, because g_out is at namespace scope.
  const PngWriter write = [](const std::string& rel, const std::string& svg, int w, int h) {
    g_out.svg_png(rel, svg, w, h);
  };
  const PageWriter write_page = [](const std::string& rel, const engine::Image& img) {
    g_out.png(rel, img);
  };
  const FaceFn draw_face = [](const char* species, const std::string& fur, double cx, double cy,
                              double r) {
    // The Hero borrows the caller's text for the length of this call. That is enough, because
    // face() copies the species and colour into strings and returns a new one. The skin is 0
    // because face() does not read it.
    const Hero h{0, species, fur.c_str()};
    return face(h, cx, cy, r);
  };
  cat_portraits(write, draw_face);
  medals(write);
  key_art(write, draw_face);
  // Passes the same still scene that backdrops() saves as lobby_meadow.png, so the animated and
  // the still backdrop match.
  live_meadow(write_page, meadow_body());
}

}  // namespace

// Returns 2 when the output root is missing; otherwise the status comes from the writer.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_art <output root>\n");
    return 2;
  }
  // Has to come before the generators, since they pass paths relative to this root.
  g_out.set_root(argv[1]);
  buttons();
  panels();
  currency();
  surfaces();
  backdrops();
  page_textures();
  detail_textures();
  world_previews();
  portraits();
  intro_scene();
  menu_art();
  // A second argument, when given, goes to finish() as it is, and nullptr stands for its absence.
  return g_out.finish(argc > 2 ? argv[2] : nullptr);
}
