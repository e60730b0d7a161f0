/*
 * Builds SVG text for the portraits, medals and key art, and hands each finished document to the
 * caller's `write` callback with its output path and pixel size. Faces come from the caller's
 * `face` callback, so this code sets just their species, colour, place and radius. Within a
 * document the order of appending is the stacking order: later elements cover earlier ones.
 */
#include "tools/ui_art/menu_art.hpp"

#include <array>
#include <cmath>

#include "tools/ui_art/svg_kit.hpp"

namespace tumblo::ui_art {

namespace {

// The classic cats' fur colours, skin ids 0 to 16.
constexpr std::array<const char*, 17> CAT_FURS = {
    "eda34f", "e7e7ef", "353e56", "71768e", "b5ce8a", "eac18c", "c5a0e8", "e9daca", "e8b376",
    "dc9495", "f4ead8", "a3bace", "8399ad", "c1aecf", "edbc47", "69c8c1", "acddd9"};

// The six heroes of the key art: species and fur.
struct KeyHero {
  const char* species;
  const char* fur;
};
// key_art pairs these by index with its `xs` and `ys`, which hold six entries too. A seventh hero
// needs a seventh position in both, or the loop reads past their ends.
constexpr std::array<KeyHero, 6> KEY_HEROES = {{{"cat", "f3a34f"},
                                                {"bunny", "f29bb8"},
                                                {"panda", "7cc6e8"},
                                                {"fox", "f08a3c"},
                                                {"bear", "b48cf0"},
                                                {"raccoon", "8a929f"}}};

// A glossy medal: ribbon, rim, face and shine, 84 × 92.
std::string medal_svg(const char* rim, const char* face_top, const char* face_bottom,
                      const char* ribbon, bool lock) {
  // The gradient id `f` can be fixed because each medal is a document of its own. The face radius
  // of 31 inside the rim radius of 38 leaves a 7 px band of rim colour.
  std::string b = "<defs>" + vgrad("f", face_top, face_bottom) + "</defs>";
  b += fmt("<path d=\"M22 52 L12 90 L28 82 L36 92 L42 60 Z\" fill=\"#%s\"/>", ribbon);
  b += fmt("<path d=\"M62 52 L72 90 L56 82 L48 92 L42 60 Z\" fill=\"#%s\"/>", ribbon);
  b += fmt("<circle cx=\"42\" cy=\"40\" r=\"38\" fill=\"#%s\"/>", rim);
  b += "<circle cx=\"42\" cy=\"40\" r=\"31\" fill=\"url(#f)\"/>";
  b += "<circle cx=\"42\" cy=\"40\" r=\"31\" fill=\"none\" stroke=\"#ffffff\" "
       "stroke-opacity=\"0.35\" "
       "stroke-width=\"2\"/>";
  b += "<ellipse cx=\"32\" cy=\"24\" rx=\"16\" ry=\"8\" fill=\"#ffffff\" fill-opacity=\"0.45\" "
       "transform=\"rotate(-25 32 24)\"/>";
  if (lock) b += "<circle cx=\"42\" cy=\"40\" r=\"24\" fill=\"#000000\" fill-opacity=\"0.06\"/>";
  return svg_doc(84, 92, b);
}

}  // namespace

void cat_portraits(const PngWriter& write, const FaceFn& face) {
  for (size_t i = 0; i < CAT_FURS.size(); ++i) {
    std::string b = "<defs>" + vgrad("bg", "fff7e8", "f6e8cc") + "</defs>";
    b += "<circle cx=\"128\" cy=\"128\" r=\"124\" fill=\"url(#bg)\"/>";
    // The face centre lies 18 px below the disc's centre, so a radius of 84 spans rows 62 to 230
    // of a disc that spans 4 to 252.
    b += face("cat", CAT_FURS[i], 128, 146, 84);
    write(fmt("assets/portraits/cat_%02d.png", static_cast<int>(i)), svg_doc(256, 256, b), 256,
          256);
  }
}

void medals(const PngWriter& write) {
  write("assets/ui/medal_gold.png", medal_svg("d99a1e", "ffe27a", "f5b82e", "e0584f", false), 84,
        92);
  write("assets/ui/medal_green.png", medal_svg("3f9a3a", "a8ec7c", "5cc46a", "3a8fd0", false), 84,
        92);
  write("assets/ui/medal_lock.png", medal_svg("8f96a3", "dfe3ea", "b3bac6", "9aa1ad", true), 84,
        92);
}

void key_art(const PngWriter& write, const FaceFn& face) {
  const int W = 580, H = 260;
  std::string b = "<defs>" + vgrad("sky", "7fd3ff", "d9f3ff") + vgrad("hill", "8fdc5a", "4fa63a") +
                  vgrad("hill2", "b4ec7c", "72c24e") + "</defs>";
  b += fmt("<rect width=\"%d\" height=\"%d\" fill=\"url(#sky)\"/>", W, H);
  // The sun and its rays.
  for (int i = 0; i < 12; ++i) {
    // Rays stand 30 degrees apart, and 0.08 rad to either side makes a tip about 19 px wide at 120
    // px. They must come before the sun's disc, which hides the point where they meet.
    const double a = i * 3.14159265 / 6;
    b += fmt("<path d=\"M470 58 L%.1f %.1f L%.1f %.1f Z\" fill=\"#fff6b0\" fill-opacity=\"0.55\"/>",
             470 + 120 * std::cos(a - 0.08), 58 + 120 * std::sin(a - 0.08),
             470 + 120 * std::cos(a + 0.08), 58 + 120 * std::sin(a + 0.08));
  }
  b += "<circle cx=\"470\" cy=\"58\" r=\"34\" fill=\"#ffe45c\" stroke=\"#ffc93c\" "
       "stroke-width=\"5\"/>";
  b += "<ellipse cx=\"110\" cy=\"52\" rx=\"46\" ry=\"16\" fill=\"#ffffff\" fill-opacity=\"0.9\"/>";
  b += "<ellipse cx=\"146\" cy=\"44\" rx=\"30\" ry=\"14\" fill=\"#ffffff\" fill-opacity=\"0.9\"/>";
  // `T` mirrors the previous control point: (150, 120) reflected through (300, 170) gives (450,
  // 220), so the ridge runs on without a kink.
  b += fmt("<path d=\"M0 190 Q150 120 300 170 T%d 150 L%d %d L0 %d Z\" fill=\"url(#hill2)\"/>", W,
           W, H, H);
  b += fmt("<path d=\"M0 220 Q290 140 %d 215 L%d %d L0 %d Z\" fill=\"url(#hill)\"/>", W, W, H, H);
  // The six heroes in a row along the hilltop, the middle two in front.
  const std::array<double, 6> xs = {70, 158, 246, 334, 422, 510};
  const std::array<double, 6> ys = {188, 168, 158, 158, 168, 188};
  for (size_t i = 0; i < KEY_HEROES.size(); ++i) {
    // The shadow goes first so that the face covers its upper part: 44 px below the centre is just
    // under a circle of radius 40.
    b +=
        fmt("<ellipse cx=\"%.1f\" cy=\"%.1f\" rx=\"36\" ry=\"8\" fill=\"#2f5e22\" "
            "fill-opacity=\"0.25\"/>",
            xs[i], ys[i] + 44);
    b += face(KEY_HEROES[i].species, KEY_HEROES[i].fur, xs[i], ys[i], 40);
  }
  // Flowers in the grass.
  for (int i = 0; i < 14; ++i) {
    const double x = 20 + i * 41.0, y = 236 + (i % 3) * 7;
    b += circle(x, y, 4, i % 2 ? "#ff8fb1" : "#ffffff");
    b += circle(x, y, 1.6, "#ffd23f");
  }
  write("assets/branding/tumblo/key-art.png", svg_doc(W, H, b), W, H);
}

}  // namespace tumblo::ui_art
