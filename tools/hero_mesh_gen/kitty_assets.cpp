// The prebuilt kitty heads: a mesh library in the head frame of the sculpted cat, an expression
// atlas painted from vector art and a coat atlas painted by the sculpted cat's colour rules.

#include "tools/hero_mesh_gen/kitty_assets.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

#include "engine/render/svg.hpp"
#include "tools/hero_mesh_gen/baked_file.hpp"

namespace hero_gen {

namespace {

constexpr double PI = std::numbers::pi;
// Each cell leaves a 16 px border round its 96 px picture, so filtered sampling at the edge of the
// art does not reach the next cell.
constexpr int ATLAS = 512;  // expression atlas: cells of 128 px, art in the inner 96 px
constexpr int COAT = 1024;  // coat atlas: tiles of 256 px
constexpr int TILE = COAT / 4;

// Regions of a coat tile (tile units, v down).
constexpr double HEAD_V = 0.62;
// These bands are shared by the uvs in build_kitty_geometry and by coat_colour, which must agree.
// The gaps between bands let coat_colour run each one on by 0.01, so a sample at a band's edge
// still blends with its own colour.
constexpr double LIMB_V0 = 0.64, LIMB_V1 = 0.82;
constexpr double MASK_V0 = 0.86, MASK_V1 = 0.98;

// Fur of the cats 2-16 and the cream rule of the classic cats.
constexpr std::array<const char*, 15> FURS = {"353e56", "71768e", "b5ce8a", "eac18c", "c5a0e8",
                                              "e9daca", "e8b376", "dc9495", "f4ead8", "a3bace",
                                              "8399ad", "c1aecf", "edbc47", "69c8c1", "acddd9"};
// Skin numbers as used by cream_of, not indices into FURS. Skin 2 is FURS[0].
constexpr std::array<int, 6> GREY_BLUE = {2, 3, 9, 12, 15, 16};

const char* cream_of(int skin) {
  return std::find(GREY_BLUE.begin(), GREY_BLUE.end(), skin) != GREY_BLUE.end() ? "b5c5c9"
                                                                                : "fff0cd";
}

// Needs e0 < e1. Gives 0 up to e0, 1 from e1 on and an S-curve with flat ends between, for example
// 0.5 halfway.
double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A weight of 0 gives a and 1 gives b. The result is opaque whatever the inputs' alpha.
Color mix(Color a, Color b, double w) {
  return Color(a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w, 1);
}

// The sculpted cat head, ear and tail (the same formulas as the sculpted classic cats).
double cheek(double y) {
  // Widens the head by up to 11 % at y = -0.21 and fades to no change above and below.
  return 1 + 0.11 * std::exp(-std::pow((y + 0.21) / 0.23, 2));
}
double muzzle(double x, double y) {
  // A smooth bump of at most 0.088 at (0, -0.232), added to the depth of the face by both
  // head_point and front_depth.
  return 0.088 * std::exp(-std::pow(x / 0.36, 2) - std::pow((y + 0.232) / 0.17, 2));
}
// Angle a runs round the head, with 0 at the front (+z) and a quarter turn at +x, and b is the
// latitude. The clamped cosine confines the muzzle bump to the front half and fades it out towards
// the sides. front_depth solves the same surface for z, so a change to either formula needs the
// same change in the other.
Vec3 head_point(double a, double b) {
  const double y = 0.586 * std::sin(b);
  const double x = 0.737 * std::sin(a) * std::cos(b) * cheek(y);
  return {
      x, y,
      0.492 * std::cos(a) * std::cos(b) + muzzle(x, y) * std::pow(std::max(0.0, std::cos(a)), 2)};
}
// The factor 1 - 0.31 * t narrows the width towards the tip, while the depth follows a plain
// ellipse.
Vec3 ear_point(double a, double b) {
  const double t = std::sin(b), span = 0.257 * std::cos(b) * (1 - 0.31 * t);
  return {span * std::sin(a), -0.023 + 0.333 * t, 0.174 * std::cos(a) * std::cos(b)};
}
// Maps b from -PI/2..PI/2 to u from 0 to 1 along a bent centre line and sets a ring at right
// angles to its tangent. The tangent is the derivative of centre by u, so the two must change
// together.
Vec3 tail_point(double a, double b) {
  const double u = b / PI + 0.5;
  const Vec3 centre{-0.56 * std::sin(2 * u), 0.615 * u, -0.05};
  const Vec2 tangent = Vec2(-1.12 * std::cos(2 * u), 0.615).normalized();
  // Rounds off the tip from u = 0.83. The floor of 0.001 keeps about 3 % of the radius at the very
  // end, so the last ring does not shrink to a point and its normals can still be computed.
  const double cap = std::sqrt(std::max(0.001, 1 - std::pow(smoothstep(0.83, 1, u), 2)));
  const double r = (0.121 + (0.074 - 0.121) * u) * cap;
  return centre + Vec3{-tangent.y * std::cos(a), tangent.x * std::cos(a), std::sin(a)} * r;
}
// The front z of the head at (x, y), found by undoing head_point: across is cos(b) and c is
// cos(a). The floors keep the roots real for points beyond the outline. The corner (0.3, 0.54) of
// the markings is one, as the head is only about 0.286 wide to each side there, and it gets a
// depth near 0.
double front_depth(double x, double y) {
  const double across = std::sqrt(std::max(0.0001, 1 - std::pow(y / 0.586, 2)));
  const double c = std::sqrt(std::max(0.0001, 1 - std::pow(x / (0.737 * across * cheek(y)), 2)));
  return 0.492 * across * c + muzzle(x, y) * c * c;
}

// Latitude of grid row j of `rows` (bottom to top).
double latitude(int j, int rows) {
  // Stops 0.0001 short of both poles. On a pole the whole ring is one point, so the step along a
  // would have no length and sculpt could not derive a normal.
  return -PI / 2 + 0.0001 + (PI - 0.0002) * j / rows;
}

// Half a coat texel inside the tile.
double inset(double t) {
  // With tiles of 256 texels h is about 0.002. Sampling at texel centres or further in keeps
  // linear filtering from mixing in the neighbouring tile.
  const double h = 0.5 / TILE;
  return std::clamp(t, h, 1 - h);
}

// A latitude-longitude grid whose uv spans [u0, u1] × [v0, v1] of the tile (v down).
PartMesh sculpt(int cols, int rows, const std::function<Vec3(double, double)>& shape, double u0,
                double u1, double v0, double v1) {
  PartMesh m;
  // Row 0 is the bottom and gets v1. The last column repeats the position of the first with its
  // own u, because one shared vertex could not hold both u0 and u1.
  for (int j = 0; j <= rows; ++j) {
    const double b = latitude(j, rows);
    for (int i = 0; i <= cols; ++i) {
      const double a = 2 * PI * i / cols;
      // Central differences along a and b. Their cross product in this order points outward, since
      // a grows to the right and b upwards when seen from outside.
      const Vec3 da = shape(a + 0.001, b) - shape(a - 0.001, b);
      const Vec3 db = shape(a, b + 0.001) - shape(a, b - 0.001);
      m.positions.push_back(shape(a, b));
      m.normals.push_back(da.cross(db).normalized());
      m.paints.push_back(fixed("ffffff"));
      m.uvs.push_back({inset(u0 + (u1 - u0) * i / cols),
                       inset(v0 + (v1 - v0) * (1.0 - static_cast<double>(j) / rows))});
    }
  }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      // p is bottom left, q bottom right, r top left and t top right as seen from outside, which
      // makes both triangles clockwise.
      const uint32_t p = j * (cols + 1) + i, q = p + 1, r = p + cols + 1, t = r + 1;
      m.indices.insert(m.indices.end(), {p, r, t, p, t, q});
    }
  return m;
}

// A patch hugging the head front; uv 0-1 (or squeezed into [v0, v1] of the tile).
PartMesh decal(Vec2 centre, Vec2 size, double lift, int cols, int rows, double v0 = 0,
               double v1 = 1) {
  PartMesh m;
  // A patch has a free border, so it must not count as a closed solid.
  m.closed = false;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) {
      // Rows run downwards from the top, so v = 0 is the upper edge, as in an image.
      const double u = static_cast<double>(i) / cols, v = static_cast<double>(j) / rows;
      const double x = centre.x + (u - 0.5) * size.x, y = centre.y - (v - 0.5) * size.y;
      m.positions.push_back({x, y, front_depth(x, y) + lift});
      // Every normal faces straight ahead, so the painted art is not shaded by the curve beneath
      // it.
      m.normals.push_back({0, 0, 1});
      m.paints.push_back(fixed("ffffff"));
      // Inside a coat tile the uv keeps half a texel off the tile's edges.
      if (v0 > 0 || v1 < 1)
        m.uvs.push_back({inset(u), inset(v0 + (v1 - v0) * v)});
      else
        m.uvs.push_back({u, v});
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      // Here r lies below p, unlike in sculpt, so the corner order differs to stay clockwise from
      // the front.
      const uint32_t p = j * (cols + 1) + i, q = p + 1, r = p + cols + 1, t = r + 1;
      m.indices.insert(m.indices.end(), {p, q, t, p, t, r});
    }
  return m;
}

// Each eye covers the whole 0-1 uv range, so a pair shows the same picture twice, not mirrored.
// The patches span |x| from 0.095 to 0.445 and do not meet at the middle.
PartMesh eyes(double y, bool left, bool right) {
  PartMesh m;
  m.closed = false;
  for (int s : {-1, 1})
    if ((s < 0 && left) || (s > 0 && right))
      m.append(decal({s * 0.27, y}, {0.35, 0.427}, 0.008, 10, 9));
  return m;
}

// --- painted art (96 × 96 canvas) ---

struct EyeSet {
  // Colours are hex digits without the leading '#', which eye_art adds.
  const char* lid;
  const char* iris_top;
  const char* iris_mid;
  const char* iris_low;
};
// The order is the row order of the expression atlas.
constexpr EyeSet EYE_SETS[3] = {{"a26042", "4a292a", "7a4a24", "d0902e"},   // amber
                                {"7d7a52", "2c3a24", "3f6a34", "7fb24e"},   // green
                                {"7d8799", "22303f", "35587a", "6aa6d6"}};  // cool blue
constexpr const char* INK = "35201f";

// State is the atlas column: 0 open, 1 a line sagging downwards, 2 a line arching upwards,
// anything else a narrow slit. The lid stroke is common to all of them. Later shapes cover earlier
// ones, so the iris, pupil and highlights must follow the dark ellipse.
std::string eye_art(const EyeSet& e, int state) {
  std::string s = std::string("<path d='M30 13 Q48 5 66 13' fill='none' stroke='#") + e.lid +
                  "' stroke-width='5.1' stroke-linecap='round'/>";
  const std::string ink = std::string("#") + INK;
  switch (state) {
    case 0:
      s += "<ellipse cx='48' cy='55' rx='31' ry='33' fill='" + ink + "'/>";
      s += "<path d='M62 70 Q74 60 72 46 Q80 62 66 76 Z' fill='#e8bd9f'/>";
      // The fixed id 'g' cannot clash between eyes, because raster turns each picture into an SVG
      // document of its own.
      s += std::string(
               "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'><stop offset='0' ") +
           "stop-color='#" + e.iris_top + "'/><stop offset='0.6' stop-color='#" + e.iris_mid +
           "'/><stop offset='1' stop-color='#" + e.iris_low + "'/></linearGradient></defs>";
      s += "<ellipse cx='48' cy='58' rx='21' ry='24' fill='url(#g)'/>";
      s += "<ellipse cx='48' cy='60' rx='10' ry='13' fill='#291a24'/>";
      s += "<ellipse cx='38' cy='45' rx='9' ry='10' fill='#fff4e7'/>";
      s += "<circle cx='61' cy='66' r='3.6' fill='#e7b8a9'/>";
      break;
    case 1:
      s += "<path d='M20 54 Q48 72 76 54' fill='none' stroke='" + ink +
           "' stroke-width='7' stroke-linecap='round'/>";
      break;
    case 2:
      s += "<path d='M20 64 Q48 36 76 64' fill='none' stroke='" + ink +
           "' stroke-width='8' stroke-linecap='round'/>";
      break;
    default:
      s += "<path d='M16 58 Q48 34 80 58 Q48 74 16 58 Z' fill='" + ink + "'/>";
      s += "<path d='M30 58 Q48 44 66 58 Q48 67 30 58 Z' fill='#895239'/>";
      s += "<ellipse cx='40' cy='53' rx='5' ry='3' fill='#ffe9da'/>";
  }
  return s;
}

std::string mouth_art(int state) {
  // The nose is drawn at the same spot for every state, so it stays still when one mouth replaces
  // another.
  std::string s =
      "<path d='M38 16 Q48 10 58 16 Q60 26 48 32 Q36 26 38 16 Z' fill='#aa636c'/>"
      "<ellipse cx='45' cy='17' rx='5' ry='3' fill='#eca6aa'/>";
  if (state == 0) {
    s += "<path d='M33 46 L63 46 Q61 70 48 70 Q35 70 33 46 Z' fill='#512835'/>";
    s += "<path d='M33 46 L28 42 M63 46 L68 42' stroke='#512835' stroke-width='3.3' "
         "stroke-linecap='round'/>";
    s += "<ellipse cx='48' cy='63' rx='9' ry='5' fill='#ea8b9d'/>";
  } else if (state == 1) {
    s += "<path d='M26 42 L70 42 Q68 82 48 82 Q28 82 26 42 Z' fill='#512835'/>";
    s += "<ellipse cx='48' cy='72' rx='13' ry='8' fill='#ee8fa1'/>";
  } else {
    s += "<ellipse cx='48' cy='56' rx='11' ry='14' fill='#512835'/>";
    s += "<ellipse cx='48' cy='63' rx='6' ry='4' fill='#ec8b9b'/>";
  }
  return s;
}

std::string tabby_art() {
  return "<path d='M43 8 L53 8 L50 62 L46 62 Z' fill='#ba743e'/>"
         "<path d='M24 16 L33 12 L37 52 L33 53 Z' fill='#ba743e'/>"
         "<path d='M63 12 L72 16 L63 53 L59 52 Z' fill='#ba743e'/>";
}

engine::Image raster(const std::string& body) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='96' viewBox='0 0 96 96'>" + body +
      "</svg>";
  std::optional<engine::Image> img = engine::rasterize_svg(svg, 96, 96);
  // If rasterizing fails, an unpainted image of the same size stands in and the atlas is still
  // completed.
  return img ? *img : engine::Image(96, 96);
}

// Pixels are replaced, not blended, so every picture needs a cell of its own.
void blit(engine::Image& dst, const engine::Image& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) dst.set_pixel(x0 + x, y0 + y, src.get_pixel(x, y));
}

// The colour of a coat tile at tile point (u, v) for skin `skin`.
Color coat_colour(int skin, double u, double v) {
  // Skin must be 2 to 16, as it indexes FURS directly.
  const Color fur = Color::hex(FURS[skin - 2]), cream = Color::hex(cream_of(skin));
  const Color dark = mix(fur, Color(0.1, 0.08, 0.1), 0.35);
  if (v < HEAD_V + 0.01) {
    // Turns v back into the latitude that sculpt used, with v = 0 at the crown. The colour is thus
    // chosen from the 3D point the texel lands on: u = 0.25, v = 0.31 gives a quarter turn at
    // latitude 0, the side of the head at +x. The clamp repeats the lowest row just past HEAD_V.
    const double j = 1 - std::clamp(v / HEAD_V, 0.0, 1.0);
    const Vec3 q = head_point(2 * PI * u, -PI / 2 + PI * j);
    // An ellipse round the muzzle, full inside 0.73 of its radius and gone at 1.07. The z factor
    // keeps it off the back of the head, where x and y alone would match too.
    const double mask = (1 - smoothstep(0.73, 1.07, std::hypot(q.x / 0.5, (q.y + 0.268) / 0.245))) *
                        smoothstep(0.1, 0.43, q.z);
    // The absolute value of x paints both cheeks from one formula, centred at x = -0.494 and
    // 0.494.
    const double blush =
        (1 - smoothstep(0.15, 1.2,
                        std::hypot((std::abs(q.x) - 0.494) / 0.162, (q.y + 0.151) / 0.101))) *
        smoothstep(0.17, 0.4, q.z);
    Color c = fur;
    // Small touches: a darker crown patch, a cream blaze, a chin spot.
    if (skin == 2 || skin == 7 || skin == 11 || skin == 16)
      c = mix(c, dark,
              0.8 * (1 - smoothstep(0.08, 0.16, std::hypot(q.x, q.y - 0.5))) *
                  smoothstep(0.0, 0.1, q.z));
    if (skin == 6 || skin == 10 || skin == 13)
      c = mix(c, cream,
              (1 - smoothstep(0.05, 0.09, std::abs(q.x))) * smoothstep(0.2, 0.45, q.y) *
                  smoothstep(0.1, 0.3, q.z));
    // The muzzle goes over the crown and blaze, and the blush over everything, at 36 % at most.
    c = mix(c, cream, mask);
    return mix(c, Color::hex("e98f9a"), 0.36 * blush);
  }
  if (v >= LIMB_V0 - 0.01 && v <= LIMB_V1 + 0.01) {
    const double j = 1 - std::clamp((v - LIMB_V0) / (LIMB_V1 - LIMB_V0), 0.0, 1.0);
    const double b = -PI / 2 + PI * j;
    // The left half of the limb band is the ear and the right half the tail, each stretched to a
    // full turn, matching the u ranges given to sculpt.
    if (u < 0.5) {
      const Vec3 q = ear_point(2 * PI * u / 0.5, b);
      const double d = std::hypot(q.x / 0.139, (q.y - 0.019) / 0.22);
      Color c = fur;
      if (skin == 3 || skin == 9 || skin == 12 || skin == 15)
        c = mix(c, dark, smoothstep(0.2, 0.3, q.y));
      // The pink inner ear needs z above 0.012, so the back of the ear keeps its fur.
      return mix(c, Color::hex("e6a299"),
                 (1 - smoothstep(0.71, 1.12, d)) * smoothstep(0.012, 0.05, q.z));
    }
    const Vec3 q = tail_point(2 * PI * (u - 0.5) / 0.5, b);
    // The cream tip starts at y = 0.41, which on the centre line is u = 0.67, and is complete at
    // 0.48.
    return mix(fur, cream, smoothstep(0.41, 0.48, q.y));
  }
  // The mask strip has the same colour for every skin and runs on to the bottom of the tile.
  if (v >= MASK_V0 - 0.01) return Color::hex("344557");
  return fur;
}

}  // namespace

BakedFile build_kitty_geometry() {
  BakedFile f;
  f.path = "assets/legacy_kitty/geometry";
  f.base_fur = "ffffff";
  f.base_cream = "";
  f.anchors = engine::Json::object();
  const PartMesh head = sculpt(40, 24, head_point, 0, 1, 0, HEAD_V);
  // The mask is added to a copy, so HEAD stays a bare head.
  PartMesh masked = head;
  PartMesh mask = decal({0, -0.25}, {0.86, 0.3}, 0.012, 16, 6, MASK_V0, MASK_V1);
  masked.append(mask);
  masked.closed = false;
  // The lifts stack the overlapping layers: markings 0.006, eyes 0.008, mouth 0.011 and mask
  // 0.012. Equal lifts would put two patches at the same depth where they overlap.
  f.parts = {{"HEAD", head},
             {"EAR", sculpt(22, 14, ear_point, 0, 0.5, LIMB_V0, LIMB_V1)},
             {"TAIL", sculpt(14, 24, tail_point, 0.5, 1, LIMB_V0, LIMB_V1)},
             {"EYES", eyes(0.064, true, true)},
             {"HIGH_EYES", eyes(0.13, true, true)},
             {"SINGLE_EYE", eyes(0.064, false, true)},
             {"MOUTH", decal({0, -0.217}, {0.435, 0.38}, 0.011, 12, 10)},
             {"MARKINGS", decal({0, 0.36}, {0.6, 0.36}, 0.006, 12, 8)},
             {"MASKED_HEAD", masked}};
  return f;
}

engine::Image paint_kitty_expressions() {
  engine::Image atlas(ATLAS, ATLAS);
  // A cell is 128 px and the margin 16 px, so the picture for row 2, column 1 starts at (144,
  // 272).
  const int cell = ATLAS / 4, margin = ATLAS / 32;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      blit(atlas, raster(eye_art(EYE_SETS[row], col)), col * cell + margin, row * cell + margin);
  for (int col = 0; col < 3; ++col)
    blit(atlas, raster(mouth_art(col)), col * cell + margin, 3 * cell + margin);
  blit(atlas, raster(tabby_art()), 3 * cell + margin, 3 * cell + margin);
  return atlas;
}

engine::Image paint_kitty_coats() {
  // Fifteen skins fill fifteen of the sixteen tiles, and the last one stays opaque black.
  engine::Image atlas(COAT, COAT, Color(0, 0, 0, 1));
  for (int skin = 2; skin <= 16; ++skin) {
    // Skin 7 is tile 5, which starts at (256, 256). The colours are then sampled at texel centres,
    // the points that inset keeps the uvs within.
    const int tile = skin - 2, x0 = (tile % 4) * TILE, y0 = (tile / 4) * TILE;
    for (int y = 0; y < TILE; ++y)
      for (int x = 0; x < TILE; ++x)
        atlas.set_pixel(x0 + x, y0 + y, coat_colour(skin, (x + 0.5) / TILE, (y + 0.5) / TILE));
  }
  return atlas;
}

std::vector<OutputFile> kitty_outputs() {
  // The geometry path repeats the one set in build_kitty_geometry, so both must change together.
  return {{"assets/legacy_kitty/geometry", encode_baked_file(build_kitty_geometry())},
          {"assets/legacy_kitty/expressions.png", engine::encode_png(paint_kitty_expressions())},
          {"assets/legacy_kitty/coats.png", engine::encode_png(paint_kitty_coats())}};
}

}  // namespace hero_gen
