// Sculpted classic faces of skins 0, 1 and 17: formula-sculpted head, ears and tail, and eyes,
// mouths and markings painted as vector art on patches hugging the head.

#include "src/characters/legacy_face.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/render/svg.hpp"
#include "src/characters/animal_model.hpp"

namespace tumblo {

namespace {

// Builds a face from formulas instead of model files and hangs it on an `AnimalModel`. `build`
// looks up the skin's profile, and on first use `make_profile` sculpts the meshes and rasterises
// the SVG art; the profile is then shared by later faces of that skin. `front_depth` repeats the
// head's formula, so the painted patches follow its surface, and a change to one has to be made in
// the other. After `build`, `set_eyes` changes the expression by swapping materials, leaving the
// meshes alone.
constexpr double PI = std::numbers::pi;

// Hex colours without the leading "#", which is added where the art is put together.
struct Palette {
  const char* lid;
  const char* ink;
  const char* iris;
  const char* whisker;
};
// Painted colours of skins 0, 1 and 17.
constexpr Palette PALETTES[3] = {{"a26042", "35201f", "bb7844", "ab6b44"},
                                 {"8d7580", "352229", "a26658", "a4949b"},
                                 {"aa7582", "35201f", "b87453", "b58b94"}};

const Palette& palette(int skin) {
  return PALETTES[skin == 0 ? 0 : skin == 1 ? 1 : 2];
}

double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

engine::Color mix(engine::Color a, engine::Color b, double w) {
  return engine::Color(a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w,
                       a.a + (b.a - a.a) * w);
}

// Widens the head around y = -0.21. For a cat the factor peaks there at 1.11 and has dropped to
// about 1.04 at a distance of 0.23.
double cheek(bool bunny, double y) {
  return 1 + (bunny ? 0.085 : 0.11) * std::exp(-std::pow((y + 0.21) / 0.23, 2));
}

// Forward bulge, at its largest (0.088 for cats, 0.094 for the bunny) at x = 0, y = -0.232. The
// head sculpt and `front_depth` both add it.
double muzzle(bool bunny, double x, double y) {
  return (bunny ? 0.094 : 0.088) *
         std::exp(-std::pow(x / 0.36, 2) - std::pow((y + 0.232) / 0.17, 2));
}

// The initialiser is positional, so its order has to match the fields of `EyePaint`. The outline
// is left as an open tag because `_painted_eye` adds the fill and closes it, and `iris` has no "#"
// because it is added there. The lid line is drawn in each state, beneath the eye.
std::string eye_art(int skin, std::string_view state) {
  const Palette& p = palette(skin);
  const LegacyFace::EyePaint k{
      std::string("#") + p.ink,
      skin == 1    ? "<ellipse cx='48' cy='56' rx='31' ry='28'"
      : skin == 17 ? "<ellipse cx='48' cy='55' rx='29' ry='36'"
                   : "<ellipse cx='48' cy='55' rx='31' ry='33'",
      "<path d='M62 70 Q74 60 72 46 Q80 62 66 76 Z' fill='#e8bd9f'/>",
      "<stop offset='0' stop-color='#4a292a'/><stop offset='0.6' stop-color='#754536'/>",
      p.iris,
      std::string("cx='48' cy='58' rx='21' ry='") + (skin == 1 ? "20" : "24") + "'",
      std::string("<ellipse cx='48' cy='60' rx='10' ry='") + (skin == 1 ? "10" : "13") +
          "' fill='#291a24'/>",
      "<ellipse cx='38' cy='45' rx='9' ry='10' fill='#fff4e7'/>",
      "<circle cx='61' cy='66' r='3.6' fill='#e7b8a9'/>",
      "7",
      "8",
      "#895239",
      "#ffe9da"};
  return std::string("<path d='M30 13 Q48 5 66 13' fill='none' stroke='#") + p.lid +
         "' stroke-width='5.1' stroke-linecap='round'/>" + LegacyFace::_painted_eye(k, state);
}

// The nose comes first and is the same in each state. A state other than the two named ones gets
// the round open mouth, which has no tooth even for the bunny.
std::string mouth_art(bool bunny, std::string_view state) {
  std::string s =
      "<path d='M38 16 Q48 10 58 16 Q60 26 48 32 Q36 26 38 16 Z' fill='#aa636c'/>"
      "<ellipse cx='45' cy='17' rx='5' ry='3' fill='#eca6aa'/>";
  if (state == "card_soft") {
    s += "<path d='M33 46 L63 46 Q61 70 48 70 Q35 70 33 46 Z' fill='#512835'/>";
    s += "<path d='M33 46 L28 42 M63 46 L68 42' stroke='#512835' stroke-width='3.3' "
         "stroke-linecap='round'/>";
    s += "<ellipse cx='48' cy='63' rx='9' ry='5' fill='#ea8b9d'/>";
    if (bunny) s += "<rect x='42' y='46' width='12' height='8' rx='2' fill='#fff0eb'/>";
  } else if (state == "happy_soft") {
    s += "<path d='M26 42 L70 42 Q68 82 48 82 Q28 82 26 42 Z' fill='#512835'/>";
    s += "<ellipse cx='48' cy='72' rx='13' ry='8' fill='#ee8fa1'/>";
    if (bunny) s += "<rect x='41' y='42' width='14' height='9' rx='2' fill='#fff0eb'/>";
  } else {
    s += "<ellipse cx='48' cy='56' rx='11' ry='14' fill='#512835'/>";
    s += "<ellipse cx='48' cy='63' rx='6' ry='4' fill='#ec8b9b'/>";
  }
  return s;
}

std::string markings_art(int skin) {
  const std::string ink = std::string("#") + palette(skin).whisker;
  std::string s;
  for (int side : {-1, 1}) {
    // `x` mirrors an offset about the canvas centre at 48: x(30) is 18 on the left and 78 on the
    // right, so both cheeks share one set of numbers.
    auto x = [&](double v) { return std::to_string(48 + side * v); };
    s += "<path d='M" + x(30) + " 80 Q" + x(37) + " 77 " + x(45) + " 78' fill='none' stroke='" +
         ink + "' stroke-width='2' stroke-linecap='round'/>";
    s += "<path d='M" + x(30) + " 85 Q" + x(37) + " 85 " + x(44) + " 88' fill='none' stroke='" +
         ink + "' stroke-width='2' stroke-linecap='round'/>";
  }
  if (skin == 0) {
    s += "<path d='M45 3 L51 3 L49 17 L47 17 Z' fill='#ba743e'/>";
    s += "<path d='M37 5 L42 4 L42 14 L40 14 Z' fill='#ba743e'/>";
    s += "<path d='M54 4 L59 5 L56 14 L54 14 Z' fill='#ba743e'/>";
  }
  return s;
}

}  // namespace

// Keyed by skin alone, so the fur and cream of the first build of a skin hold for later ones too.
std::map<int, std::shared_ptr<const LegacyFace::Profile>> LegacyFace::_profiles;

// Later shapes cover earlier ones, so the order runs from outline to iris, pupil and highlights. A
// state other than "open", "blink" and "happy" is drawn as the squint.
std::string LegacyFace::_painted_eye(const EyePaint& k, std::string_view state) {
  std::string s;
  if (state == "open") {
    s += k.outline + " fill='" + k.ink + "'/>";
    s += k.rim;
    s += "<defs><linearGradient id='iris' x1='0' y1='0' x2='0' y2='1'>" + k.stops +
         "<stop offset='1' stop-color='#" + k.iris + "'/></linearGradient></defs>";
    s += "<ellipse " + k.iris_shape + " fill='url(#iris)'/>";
    s += k.pupil;
    s += k.shine;
    s += k.sparkle;
  } else if (state == "blink") {
    s += "<path d='M20 54 Q48 72 76 54' fill='none' stroke='" + k.ink + "' stroke-width='" +
         k.blink_width + "' stroke-linecap='round'/>";
  } else if (state == "happy") {
    s += "<path d='M20 64 Q48 36 76 64' fill='none' stroke='" + k.ink + "' stroke-width='" +
         k.happy_width + "' stroke-linecap='round'/>";
  } else {
    s += "<path d='M16 58 Q48 34 80 58 Q48 74 16 58 Z' fill='" + k.ink + "'/>";
    s += "<path d='M30 58 Q48 44 66 58 Q48 67 30 58 Z' fill='" + k.squint_fill + "'/>";
    s += "<ellipse cx='40' cy='53' rx='5' ry='3' fill='" + k.squint_glint + "'/>";
  }
  return s;
}

bool LegacyFace::supports(int skin_id) {
  return std::find(SKINS.begin(), SKINS.end(), skin_id) != SKINS.end();
}

engine::MeshArrays LegacyFace::_sculpt(int cols, int rows,
                                       const std::function<engine::Vec3(double, double)>& shape,
                                       const std::function<engine::Color(engine::Vec3)>& colour) {
  engine::MeshArrays a;
  for (int j = 0; j <= rows; ++j) {
    // Latitude stops 0.0001 short of both poles, so the end rings keep a tiny width and the
    // longitude difference below does not vanish. `shape` is still sampled slightly beyond the
    // poles for the normals, and has to accept that.
    const double b = -PI / 2 + 0.0001 + (PI - 0.0002) * j / rows;
    for (int i = 0; i <= cols; ++i) {
      // The last column repeats the first at 2π, so the index loop needs no wrap.
      const double lon = 2 * PI * i / cols;
      const engine::Vec3 p = shape(lon, b);
      const engine::Vec3 da = shape(lon + 0.001, b) - shape(lon - 0.001, b);
      const engine::Vec3 db = shape(lon, b + 0.001) - shape(lon, b - 0.001);
      a.positions.push_back(p);
      // Longitude difference times latitude difference points outward for the shapes used here;
      // swapping the factors would turn the lighting inside out.
      a.normals.push_back(da.cross(db).normalized());
      a.colors.push_back(colour(p));
    }
  }
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      const uint32_t p = j * (cols + 1) + i, q = p + 1, r = p + cols + 1, t = r + 1;
      a.indices.insert(a.indices.end(), {p, r, t, p, t, q});
    }
  }
  return a;
}

engine::MeshArrays LegacyFace::_decal(engine::Vec2 centre, engine::Vec2 size, double lift, int cols,
                                      int rows,
                                      const std::function<double(double, double)>& depth) {
  engine::MeshArrays a;
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= cols; ++i) {
      const double u = static_cast<double>(i) / cols, v = static_cast<double>(j) / rows;
      // v runs downwards as in the image, so the first row lies at the top of the patch. The lift
      // holds the patch just off the head, so the two surfaces do not fight for depth.
      const double x = centre.x + (u - 0.5) * size.x, y = centre.y - (v - 0.5) * size.y;
      a.positions.push_back({x, y, depth(x, y) + lift});
      a.normals.push_back({0, 0, 1});
      a.uvs.push_back({u, v});
    }
  }
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      const uint32_t p = j * (cols + 1) + i, q = p + 1, r = p + cols + 1, t = r + 1;
      a.indices.insert(a.indices.end(), {p, q, t, p, t, r});
    }
  }
  return a;
}

std::shared_ptr<engine::Material> LegacyFace::_paint(const std::string& body) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='96' viewBox='0 0 96 96'>" + body +
      "</svg>";
  std::optional<engine::Image> img = engine::rasterize_svg(svg, 96, 96);
  assert(img && "built-in face art must rasterise");
  auto m = std::make_shared<engine::Material>();
  // Where asserts are compiled out, art that fails to rasterise leaves the material without a
  // texture instead of dereferencing an empty image.
  if (img) m->albedo_texture = std::make_shared<const engine::Image>(std::move(*img));
  m->unshaded = true;
  m->transparency = engine::Transparency::AlphaScissor;
  // Pixels with alpha below 0.38 are dropped instead of blended, so the overlapping patches need
  // no sorting.
  m->alpha_scissor_threshold = 0.38;
  m->cull = engine::CullMode::Disabled;
  m->filter = engine::TextureFilter::LinearMipmap;
  m->texture_repeat = false;
  return m;
}

double LegacyFace::front_depth(int skin, double x, double y) {
  const bool bunny = skin == 17;
  // Solves the head formula backwards: `across` is the cosine of the latitude that gives y, and
  // `c` the cosine of the longitude that gives x. The 0.0001 floors keep both roots real and the
  // divisor above zero for points outside the silhouette. For a cat, (0, 0) gives 0.492 plus a
  // bulge of 0.014, about 0.506.
  const double across = std::sqrt(std::max(0.0001, 1 - std::pow(y / 0.586, 2)));
  const double c =
      std::sqrt(std::max(0.0001, 1 - std::pow(x / (0.737 * across * cheek(bunny, y)), 2)));
  return 0.492 * across * c + muzzle(bunny, x, y) * c * c;
}

std::shared_ptr<const LegacyFace::Profile> LegacyFace::make_profile(int skin, std::string_view fur,
                                                                    std::string_view cream) {
  auto p = std::make_shared<Profile>();
  const bool bunny = skin == 17;
  p->bunny = bunny;
  const engine::Color F = engine::Color::hex(fur), C = engine::Color::hex(cream);
  auto m = std::make_shared<engine::Material>();
  m->vertex_color_use_as_albedo = true;
  m->roughness = 0.82;
  m->specular = 0.19;
  m->rim_enabled = true;
  m->rim = 0.2;
  m->rim_tint = 0.34;
  m->albedo = skin == 0 ? engine::Color(1, 1, 1) : engine::Color(0.955, 0.955, 0.965);
  p->fur = m;
  auto mesh_of = [](engine::MeshArrays a) {
    auto mesh = std::make_shared<engine::ArrayMesh>();
    mesh->add_surface(std::move(a));
    return mesh;
  };
  // Head
  p->head = mesh_of(_sculpt(
      40, 24,
      [bunny](double a, double b) {
        const double y = 0.586 * std::sin(b);
        const double x = 0.737 * std::sin(a) * std::cos(b) * cheek(bunny, y);
        // The clamped cosine confines the muzzle bulge to the front half; squaring alone would
        // raise it at the back as well.
        const double z = 0.492 * std::cos(a) * std::cos(b) +
                         muzzle(bunny, x, y) * std::pow(std::max(0.0, std::cos(a)), 2);
        return engine::Vec3{x, y, z};
      },
      [F, C](engine::Vec3 q) {
        // Cream fills an ellipse around the muzzle and fades out by z = 0.1, so the back of the
        // head stays fur.
        const double mask =
            (1 - smoothstep(0.73, 1.07, std::hypot(q.x / 0.5, (q.y + 0.268) / 0.245))) *
            smoothstep(0.1, 0.43, q.z);
        const double blush =
            (1 - smoothstep(0.15, 1.2,
                            std::hypot((std::abs(q.x) - 0.494) / 0.162, (q.y + 0.151) / 0.101))) *
            smoothstep(0.17, 0.4, q.z);
        return mix(mix(F, C, mask), engine::Color::hex("e98f9a"), 0.36 * blush);
      }));
  // Ear
  const double w = bunny ? 0.093 : 0.139, cy = bunny ? 0.405 : 0.019, h = bunny ? 0.327 : 0.22;
  const engine::Color pink = engine::Color::hex(bunny ? "eca4b3" : "e6a299");
  p->ear = mesh_of(_sculpt(
      22, 14,
      [bunny](double a, double b) {
        const double t = std::sin(b);
        if (bunny)
          return engine::Vec3{0.139 * std::cos(b) * std::sin(a), 0.36 + 0.449 * t,
                              0.101 * std::cos(a) * std::cos(b)};
        // The factor narrows the ear upwards: at t = 0.5 the half-width is about 0.188, at t =
        // -0.5 about 0.257.
        const double span = 0.257 * std::cos(b) * (1 - 0.31 * t);
        return engine::Vec3{span * std::sin(a), -0.023 + 0.333 * t,
                            0.174 * std::cos(a) * std::cos(b)};
      },
      [=](engine::Vec3 q) {
        const double d = std::hypot(q.x / w, (q.y - cy) / h);
        return mix(F, pink, (1 - smoothstep(0.71, 1.12, d)) * smoothstep(0.012, 0.05, q.z));
      }));
  // Tail (cats)
  if (!bunny) {
    p->tail = mesh_of(_sculpt(
        14, 24,
        [](double a, double b) {
          const double u = b / PI + 0.5;
          const engine::Vec3 centre{-0.56 * std::sin(2 * u), 0.615 * u, -0.05};
          // The derivative of `centre` by u. Its y part is constant and positive, so normalising
          // it cannot divide by zero.
          const engine::Vec2 tangent = engine::Vec2(-1.12 * std::cos(2 * u), 0.615).normalized();
          // Rounds off the tip: the factor is 1 up to u = 0.83 and falls to about 0.03 at u = 1,
          // where the floor keeps the ring from collapsing.
          const double cap = std::sqrt(std::max(0.001, 1 - std::pow(smoothstep(0.83, 1, u), 2)));
          const double radius = (0.121 + (0.074 - 0.121) * u) * cap;
          return centre +
                 engine::Vec3{-tangent.y * std::cos(a), tangent.x * std::cos(a), std::sin(a)} *
                     radius;
        },
        [F, C](engine::Vec3 q) { return mix(F, C, smoothstep(0.41, 0.48, q.y)); }));
  }
  // Eyes, mouth and markings
  auto depth = [skin](double x, double y) { return front_depth(skin, x, y); };
  const engine::Vec2 eye_size{skin == 1 ? 0.337 : 0.35, 0.427};
  for (int i = 0; i < 2; ++i) {
    const double s = i == 0 ? -1 : 1;
    p->eye_meshes[i] = mesh_of(_decal({s * 0.27, 0.064}, eye_size, 0.008, 10, 9, depth));
  }
  for (std::string_view state : EYE_STATES)
    p->eyes[std::string(state)] = _paint(eye_art(skin, state));
  // The mouth states share this one mesh and differ in material. Its lift of 0.011 puts it in
  // front of the eyes (0.008) and the markings (0.005).
  auto mouth_mesh = mesh_of(_decal({0, -0.217}, {0.435, 0.38}, 0.011, 12, 10, depth));
  for (std::string_view state : MOUTH_STATES) {
    p->mouths[std::string(state)] = _paint(mouth_art(bunny, state));
    p->mouth_meshes[std::string(state)] = mouth_mesh;
  }
  p->markings = _paint(markings_art(skin));
  p->markings_mesh = mesh_of(_decal({0, 0.075}, {1.4, 0.78}, 0.005, 28, 16, depth));
  return p;
}

engine::MeshInstance3D* LegacyFace::_part(engine::Node3D* parent, std::string_view name,
                                          std::shared_ptr<engine::ArrayMesh> mesh,
                                          std::shared_ptr<engine::Material> material) {
  auto* node = parent->make_child<engine::MeshInstance3D>(std::string(name), std::move(mesh));
  // The mesh and material are shared through the profile, so a change for one model has to swap
  // the override, not edit the material.
  node->material_override = std::move(material);
  node->set_meta("v126_baked", true);
  return node;
}

engine::Node3D* LegacyFace::_ear_pivot(AnimalModel& model, int side, engine::Vec3 at, double roll) {
  auto* pivot = model.head->make_child<engine::Node3D>(side < 0 ? "earL" : "earR");
  pivot->position = at;
  pivot->rotation.z = roll;
  model.ears.push_back(pivot);
  return pivot;
}

// Meant to run once per face: it appends to `_eyes`, `model.ears` and `model.mouths` without
// clearing them. A model without a head is left untouched.
void LegacyFace::build(AnimalModel& model, std::string_view fur, std::string_view cream) {
  if (!model.head) return;
  const int skin = model.skin_id;
  auto it = _profiles.find(skin);
  // The lookup comes before `emplace` so that the costly `make_profile` runs just for a skin that
  // has no profile yet.
  if (it == _profiles.end()) it = _profiles.emplace(skin, make_profile(skin, fur, cream)).first;
  _profile = it->second;
  const Profile& p = *_profile;
  _part(model.head, HEAD_NAME, p.head, p.fur);
  if (p.tail && model.tail) _part(model.tail, "LegacyTail", p.tail, p.fur);
  for (int i = 0; i < 2; ++i) {
    const int s = i == 0 ? -1 : 1;
    engine::Node3D* pivot = p.bunny ? _ear_pivot(model, s, {s * 0.26, 0.5, -0.04}, -s * 0.16)
                                    : _ear_pivot(model, s, {s * 0.45, 0.43, 0}, -s * 0.18);
    _part(pivot, "LegacyEar", p.ear, p.fur);
    _eyes.push_back(_part(model.head, "LegacyEye", p.eye_meshes[i], p.eyes.at("open")));
  }
  _part(model.head, "LegacyMarkings", p.markings_mesh, p.markings);
  for (std::string_view state : MOUTH_STATES) {
    auto* m = _part(model.head, "LegacyMouth_" + std::string(state),
                    p.mouth_meshes.at(std::string(state)), p.mouths.at(std::string(state)));
    // The mouth left visible has to match the name stored in `base_mouth` and `_mouth_now` below.
    m->visible = state == "card_soft";
    model.mouths.emplace_back(std::string(state), m);
  }
  model.base_mouth = model._mouth_now = "card_soft";
  // Matches the material the eyes were given above; `set_eyes` trusts this name when it skips a
  // state already shown.
  eye_state = "open";
}

// Does nothing before `build` has run. An unknown state keeps both the current eyes and
// `eye_state`, so the name still tells what is shown.
void LegacyFace::set_eyes(std::string_view state) {
  if (!_profile || state == eye_state) return;
  auto it = _profile->eyes.find(std::string(state));
  if (it == _profile->eyes.end()) return;
  for (engine::MeshInstance3D* e : _eyes) e->material_override = it->second;
  eye_state = std::string(state);
}

}  // namespace tumblo
