// Sculpted heads of the classic animals 18-23 with their ears, bills and painted eyes and mouths.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "src/characters/animal_model.hpp"
#include "src/characters/legacy_face.hpp"

namespace tumblo {

namespace {

// Sculpts six animal heads from formulas and lays painted eyes and mouths on their surface. A
// table row per skin supplies the measurements, and the profile made from it holds meshes with
// colours in their vertices and materials painted from SVG text. The first build of a skin makes
// the profile, and later builds take it from the cache. The head shape and the depth function
// describe the same surface, one by angle and the other by x and y, which is how the flat patches
// come to follow the curve.
constexpr double PI = std::numbers::pi;

struct Species {
  int skin;
  engine::Vec3 head;  // radii
  // The x offset is for the right eye and is negated for the left one.
  double eye[4];      // x offset, y, width, height
  double mouth[4];    // x, y, width, height (birds have bills)
  const char* iris;
  const char* outline;  // open-eye outline
};
// Adding a row also makes covers() accept its skin, since HEADS is filled from here.
constexpr Species TABLE[] = {
    {18,
     {0.747, 0.566, 0.49},
     {0.285, 0.079, 0.51, 0.512},
     {0, -0.217, 0.438, 0.361},
     "895343",
     "<ellipse cx='48' cy='52' rx='30' ry='32'"},
    {19,
     {0.736, 0.582, 0.484},
     {0.276, 0.078, 0.355, 0.401},
     {0, -0.211, 0.448, 0.371},
     "b77541",
     "<path d='M16 54 Q18 24 50 22 Q80 24 80 54 Q78 84 48 86 Q18 84 16 54 Z'"},
    {20,
     {0.68, 0.576, 0.498},
     {0.249, 0.081, 0.342, 0.418},
     {0, 0, 0, 0},
     "a86942",
     "<ellipse cx='48' cy='54' rx='29' ry='34'"},
    {21,
     {0.701, 0.569, 0.499},
     {0.247, 0.097, 0.323, 0.381},
     {0, 0, 0, 0},
     "94604c",
     "<ellipse cx='48' cy='55' rx='28' ry='32'"},
    {22,
     {0.766, 0.548, 0.488},
     {0.363, 0.356, 0.338, 0.357},
     {0, -0.196, 0.95, 0.372},
     "a68746",
     "<ellipse cx='48' cy='50' rx='34' ry='33'"},
    {23,
     {0.741, 0.564, 0.477},
     {0.284, 0.097, 0.354, 0.395},
     {0, -0.164, 0.463, 0.506},
     "996753",
     "<ellipse cx='48' cy='56' rx='27' ry='30'"},
};

// A skin without a row gets the first one, that of skin 18.
const Species& species(int skin) {
  for (const Species& s : TABLE)
    if (s.skin == skin) return s;
  return TABLE[0];
}

// Eases from 0 at e0 to 1 at e1 and stays flat outside. A quarter of the way gives 0.0625 × 2.5 =
// 0.15625. The edges must differ, as their distance is the divisor.
double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The weight is not clamped, so callers keep it within 0 to 1.
engine::Color mix(engine::Color a, engine::Color b, double w) {
  return engine::Color(a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w,
                       a.a + (b.a - a.a) * w);
}

engine::Color hex(const char* h) {
  return engine::Color::hex(h);
}

// Widens the head around fixed heights below the middle: skin 23 reaches 1.1 at y = -0.195, while
// skin 19 has two bulges. It expects the plain height, before the frog's lift.
double width_factor(int skin, double y) {
  if (skin == 19)
    return 1 + 0.144 * std::exp(-std::pow((y + 0.247) / 0.106, 2)) +
           0.117 * std::exp(-std::pow((y + 0.084) / 0.103, 2));
  const double p = skin == 23 ? 0.1 : 0.067;
  return 1 + p * std::exp(-std::pow((y + 0.195) / 0.194, 2));
}

// Extra depth that fades with distance from the middle of the lower face. Its peak is 0.112 for
// skin 19, 0.066 for 18 and 0.014 for 20 to 22; skin 23 adds up two bumps, one wide and one
// narrow.
double snout(int skin, double x, double y) {
  if (skin == 23)
    return 0.044 * std::exp(-std::pow(x / 0.37, 2) - std::pow((y + 0.215) / 0.174, 2)) +
           0.046 * std::exp(-std::pow(x / 0.12, 2) - std::pow((y + 0.083) / 0.125, 2));
  const double h = skin == 19 ? 0.112 : skin == 18 ? 0.066 : 0.014;
  return h * std::exp(-std::pow(x / 0.365, 2) - std::pow((y + 0.206) / 0.175, 2));
}

std::string eye_art(int skin, std::string_view state) {
  const Species& sp = species(skin);
  const std::string ink = "#2e222b";
  std::string s;
  std::string open_group, close_group;
  if (skin == 18) {
    // Painted first and outside the group, so the dark patch lies under the eye and keeps its full
    // size while the eye shrinks to 0.65.
    s += "<path d='M10 50 Q8 12 48 10 Q88 12 86 52 Q84 88 48 88 Q12 88 10 50 Z' fill='#473849'/>";
    open_group = "<g transform='translate(17 16) scale(0.65)'>";
    close_group = "</g>";
  } else if (skin == 22) {
    open_group = "<g transform='translate(4 2) scale(0.94)'>";
    close_group = "</g>";
  }
  s += open_group;
  // The brow depends on the skin alone, so it stays the same in all four eye states.
  if (skin == 19 || skin == 20 || skin == 21 || skin == 23) {
    const char* brow = skin == 19 || skin == 20 ? "#81594f" : "#846c78";
    s += std::string("<path d='M30 12 Q48 5 66 12' fill='none' stroke='") + brow +
         "' stroke-width='5.0' stroke-linecap='round'/>";
  }
  // The values are matched to the fields by position and all of them are strings, so two swapped
  // entries would still compile.
  const LegacyFace::EyePaint k{ink,
                   sp.outline,
                   "<path d='M62 72 Q75 62 73 46 Q81 64 66 78 Z' fill='#e9bb9d'/>",
                   "<stop offset='0' stop-color='#4d2d2d'/>",
                   sp.iris,
                   "cx='48' cy='57' rx='20' ry='23'",
                   "<ellipse cx='48' cy='59' rx='10' ry='12' fill='#291822'/>",
                   "<ellipse cx='38' cy='45' rx='8.5' ry='9.5' fill='#fff3e2'/>",
                   "<circle cx='61' cy='66' r='3.4' fill='#f1c9b5'/>",
                   "7.2",
                   "8.1",
                   "#865238",
                   "#ffe6d5"};
  s += LegacyFace::_painted_eye(k, state);
  s += close_group;
  return s;
}

std::string mouth_art(int skin, std::string_view state) {
  std::string s;
  if (skin == 22) {
    // The frog has two pictures only: a line at rest, and one open mouth shared by "happy_soft"
    // and "o".
    if (state == "card_soft")
      return "<path d='M8 40 Q48 70 88 40' fill='none' stroke='#497449' stroke-width='5' "
             "stroke-linecap='round'/>";
    return "<path d='M10 36 Q48 40 86 36 Q76 82 48 82 Q20 82 10 36 Z' fill='#4a5841'/>"
           "<ellipse cx='48' cy='70' rx='16' ry='8' fill='#e29885'/>";
  }
  if (skin == 23) {
    s += "<path d='M30 8 Q48 2 66 8 Q70 30 48 38 Q26 30 30 8 Z' fill='#46404c'/>";
    s += "<path d='M38 12 Q44 9 50 11' fill='none' stroke='#83717f' stroke-width='4' "
         "stroke-linecap='round'/>";
  } else {
    s += "<path d='M38 14 Q48 8 58 14 Q60 24 48 30 Q36 24 38 14 Z' fill='#4e3038'/>";
    s += "<path d='M42 15 Q46 12 51 13' fill='none' stroke='#9d7478' stroke-width='2.5' "
         "stroke-linecap='round'/>";
  }
  // Moves the mouth below the nose, whose lowest point is at 38 for skin 23 and at 30 for the
  // others. The "o" is therefore centred at 62 or at 56.
  const int top = skin == 23 ? 50 : 44;
  auto y = [&](int v) { return std::to_string(top + v); };
  if (state == "o") {
    s += "<ellipse cx='48' cy='" + y(12) + "' rx='10' ry='12' fill='#53303b'/>";
  } else if (state == "happy_soft") {
    s += "<path d='M26 " + y(0) + " L70 " + y(0) + " Q68 " + y(36) + " 48 " + y(36) + " Q28 " +
         y(36) + " 26 " + y(0) + " Z' fill='#55303a'/>";
    s += "<ellipse cx='48' cy='" + y(27) + "' rx='13' ry='7' fill='#e58e9d'/>";
  } else {
    s += "<path d='M34 " + y(2) + " L62 " + y(2) + " Q60 " + y(24) + " 48 " + y(24) + " Q36 " +
         y(24) + " 34 " + y(2) + " Z' fill='#55303a'/>";
    s += "<ellipse cx='48' cy='" + y(18) + "' rx='8' ry='4.5' fill='#e58e9d'/>";
  }
  return s;
}

std::shared_ptr<engine::ArrayMesh> mesh_of(engine::MeshArrays a) {
  auto mesh = std::make_shared<engine::ArrayMesh>();
  mesh->add_surface(std::move(a));
  return mesh;
}

}  // namespace

// TABLE is a compile-time constant, so it is ready when this map is filled at program start.
const std::map<int, engine::Vec3> LegacySpeciesFace::HEADS = [] {
  std::map<int, engine::Vec3> m;
  for (const Species& s : TABLE) m[s.skin] = s.head;
  return m;
}();

std::map<int, std::shared_ptr<const LegacyFace::Profile>> LegacySpeciesFace::_species_profiles;

bool LegacySpeciesFace::covers(int skin_id) {
  return HEADS.count(skin_id) > 0;
}

// Raises two bumps around x = ±0.39, starting at y = 0.045 and complete at 0.414, where the height
// becomes 0.414 + 0.163 = 0.577. The result grows steadily with y, and unlift needs that to search
// for its inverse.
double LegacySpeciesFace::lift(int skin, double x, double y) {
  if (skin != 22) return y;
  return y +
         0.163 * std::exp(-std::pow((std::abs(x) - 0.39) / 0.176, 2)) * smoothstep(0.045, 0.414, y);
}

double LegacySpeciesFace::unlift(int skin, double x, double y) {
  if (skin != 22) return y;
  const double H = species(skin).head.y;
  double lo = -H, hi = H;
  // The range of 1.096 is halved 11 times to about 0.0005, so the midpoint is within 0.0003 of the
  // answer. A y above the raised top ends close to H.
  for (int i = 0; i < 11; ++i) {
    const double mid = (lo + hi) / 2;
    if (lift(skin, x, mid) > y)
      hi = mid;
    else
      lo = mid;
  }
  return (lo + hi) / 2;
}

// Solves the head sculpt backwards: section is the cosine of the latitude, c that of the
// longitude, and the sum repeats the sculpt's z. For skin 18 at (0, 0) both are 1, giving 0.49 +
// 0.0165 = 0.5065. A change to the head shape must be made here as well, or eyes and mouths sink
// in or float.
double LegacySpeciesFace::front_depth(int skin, double x, double y) {
  const engine::Vec3 r = species(skin).head;
  const double py = unlift(skin, x, y);
  // The floor keeps the root real and the next divisor above zero for points beyond the head's
  // outline, where the depth falls to almost nothing.
  const double section = std::sqrt(std::max(0.0001, 1 - std::pow(py / r.y, 2)));
  const double c =
      std::sqrt(std::max(0.0001, 1 - std::pow(x / (r.x * section * width_factor(skin, py)), 2)));
  return r.z * section * c + snout(skin, x, py) * c * c;
}

std::shared_ptr<const LegacyFace::Profile> LegacySpeciesFace::make_species_profile(
    int skin, std::string_view fur, std::string_view cream) {
  const Species& sp = species(skin);
  auto p = std::make_shared<Profile>();
  const engine::Color F = engine::Color::hex(fur), C = engine::Color::hex(cream);
  auto m = std::make_shared<engine::Material>();
  // Colours come from the vertices, which lets head, ears and bills share this one material.
  m->vertex_color_use_as_albedo = true;
  m->roughness = 0.84;
  m->specular = 0.17;
  m->rim_enabled = true;
  m->rim = 0.16;
  m->rim_tint = 0.32;
  p->fur = m;
  const engine::Vec3 R = sp.head;
  p->head = mesh_of(_sculpt(
      42, 26,
      [skin, R](double a, double b) {
        // Width and snout are taken at the plain height, and the lift is applied last. front_depth
        // relies on this order when it undoes the lift first.
        const double y0 = R.y * std::sin(b);
        const double x = R.x * std::cos(b) * std::sin(a) * width_factor(skin, y0);
        // Longitude 0 faces +z. The cosine is cut off at 0 before squaring, otherwise the snout
        // would also bulge out of the back of the head.
        const double z = R.z * std::cos(b) * std::cos(a) +
                         snout(skin, x, y0) * std::pow(std::max(0.0, std::cos(a)), 2);
        return engine::Vec3{x, lift(skin, x, y0), z};
      },
      [skin, F, C](engine::Vec3 q) {
        // Fades the lower and blush tints out towards the back: none up to z = 0.13, full from
        // 0.375.
        const double front = smoothstep(0.13, 0.375, q.z);
        const double lower =
            (1 - smoothstep(0.73, 1.14, std::hypot(q.x / 0.59, (q.y + 0.254) / 0.244))) * front;
        const double blush =
            (1 - smoothstep(0.35, 1.15,
                            std::hypot((std::abs(q.x) - 0.454) / 0.149, (q.y + 0.158) / 0.095))) *
            front;
        switch (skin) {
          case 18:
            return mix(mix(F, hex("e8d9d6"), 0.38 * lower), hex("dc91a7"), 0.38 * blush);
          case 19: {
            // The border of the cream area climbs from -0.155 in the middle to -0.039 at |x| =
            // 0.72. The absolute value is needed because a negative base with the power 1.45 gives
            // NaN.
            const double line = -0.155 + 0.116 * std::pow(std::abs(q.x) / 0.72, 1.45);
            const double mask =
                (1 - smoothstep(line - 0.041, line + 0.037, q.y)) * smoothstep(0.03, 0.31, q.z);
            return mix(mix(F, C, mask), hex("f49884"), 0.19 * blush);
          }
          case 20:
            return mix(mix(F, C, 0.28 * lower), hex("f6a466"), 0.3 * blush);
          case 21: {
            // The face mask narrows upwards, from a half-width of 0.552 to 0.459 at y = 0.49.
            const double r = 0.552 - 0.093 * smoothstep(0.12, 0.49, q.y);
            const double mask =
                (1 - smoothstep(0.72, 1.19, std::hypot(q.x / r, (q.y + 0.055) / 0.445))) *
                smoothstep(0.15, 0.405, q.z);
            return mix(mix(F, C, mask), hex("df9ba7"), 0.2 * blush);
          }
          case 22:
            return mix(mix(F, hex("bfdc8a"), 0.58 * lower), hex("d8a57b"), 0.22 * blush);
          default:
            return mix(mix(F, C, 0.67 * lower), hex("df9aa6"), 0.29 * blush);
        }
      }));
  // Ears
  if (skin == 18 || skin == 19 || skin == 23) {
    // Given for the right ear; build() negates x for the left. Skins 20 to 22 keep a null ear
    // mesh, which build() reads as having no ears.
    p->ear_anchor = skin == 18   ? engine::Vec3{0.48, 0.437, -0.017}
                    : skin == 19 ? engine::Vec3{0.438, 0.467, 0}
                                 : engine::Vec3{0.681, 0.264, -0.027};
    p->ear = mesh_of(_sculpt(
        22, 14,
        [skin](double a, double b) {
          const double t = std::sin(b), row = std::cos(b);
          // The factor 1 - 0.52 × t narrows the fox ear towards its tip: at t = 0.5 the width is
          // multiplied by 0.74.
          if (skin == 19)
            return engine::Vec3{0.265 * row * std::sin(a) * (1 - 0.52 * t), 0.01 + 0.387 * t,
                                0.157 * row * std::cos(a)};
          if (skin == 18)
            return engine::Vec3{0.206 * row * std::sin(a), 0.191 * t, 0.147 * row * std::cos(a)};
          return engine::Vec3{0.293 * row * std::sin(a), 0.27 * t, 0.16 * row * std::cos(a)};
        },
        [skin, F](engine::Vec3 q) {
          if (skin == 19) {
            const engine::Color inner =
                mix(F, hex("f3b09d"),
                    (1 - smoothstep(0.65, 1.09, std::hypot(q.x / 0.148, (q.y - 0.017) / 0.27))) *
                        smoothstep(0.02, 0.08, q.z));
            return mix(inner, hex("744737"), 0.85 * smoothstep(0.245, 0.377, q.y));
          }
          // The panda's ears use fixed dark colours and ignore the fur colour.
          if (skin == 18)
            return mix(hex("332a38"), hex("65515d"), 0.53 * smoothstep(0.07, 0.15, q.z));
          return mix(F, hex("e8c3c7"),
                     0.75 * (1 - smoothstep(0.63, 1.06, std::hypot(q.x / 0.216, q.y / 0.195))) *
                         smoothstep(0.06, 0.12, q.z));
        }));
  }
  auto depth = [skin](double x, double y) { return front_depth(skin, x, y); };
  for (int i = 0; i < 2; ++i) {
    const double s = i == 0 ? -1 : 1;
    // Index 0 is the left eye. Each patch samples the head's depth and sits 0.01 above it, so it
    // does not fight with the fur for the same depth.
    p->eye_meshes[i] =
        mesh_of(_decal({s * sp.eye[0], sp.eye[1]}, {sp.eye[2], sp.eye[3]}, 0.01, 12, 11, depth));
  }
  for (std::string_view state : EYE_STATES)
    p->eyes[std::string(state)] = _paint(eye_art(skin, state));
  // Birds get a solid bill per mouth state, so their mouth numbers in the table stay zero and are
  // not read.
  const bool bird = skin == 20 || skin == 21;
  if (bird) {
    const bool duck = skin == 20;
    for (std::string_view state : MOUTH_STATES) {
      const bool happy = state == "happy_soft";
      // Half-thickness of the dark line between the bill halves, which then fades out over another
      // 0.009.
      const double e = happy ? 0.018 : state == "o" ? 0.012 : 0.0055;
      p->mouth_meshes[std::string(state)] = mesh_of(_sculpt(
          26, 19,
          [duck, happy](double a, double b) {
            const double row = std::cos(b);
            return engine::Vec3{
                (duck ? 0.217 : 0.143) * row * std::sin(a),
                (duck ? -0.226 : -0.188) +
                    ((duck ? 0.073 : 0.072) + (happy ? 0.017 : 0.0)) * std::sin(b),
                (duck ? 0.506 : 0.493) + (duck ? 0.151 : 0.119) * row * std::cos(a)};
          },
          [duck, e](engine::Vec3 q) {
            const double u = q.x / (duck ? 0.217 : 0.143);
            // The line curves up towards the corners: for the duck from -0.242 in the middle to
            // -0.216 where u is ±1.
            const double lip = (duck ? -0.242 : -0.202) + 0.026 * u * u;
            const double seam =
                (1 - smoothstep(e, e + 0.009, std::abs(q.y - lip))) * smoothstep(0.53, 0.584, q.z);
            return mix(mix(hex("e77f31"), hex("ffb550"), smoothstep(lip - 0.053, lip + 0.044, q.y)),
                       hex("9b522d"), 0.88 * seam);
          }));
      // The bill carries its own colours, but the entry must exist because build() looks up a
      // material for each state.
      p->mouths[std::string(state)] = p->fur;
    }
  } else {
    // One patch serves the three states and only the painted material differs. The frog's mouth is
    // 0.95 wide and gets more columns to follow the curve.
    auto mouth = mesh_of(_decal({sp.mouth[0], sp.mouth[1]}, {sp.mouth[2], sp.mouth[3]}, 0.01,
                                skin == 22 ? 22 : 14, 13, depth));
    for (std::string_view state : MOUTH_STATES) {
      p->mouth_meshes[std::string(state)] = mouth;
      p->mouths[std::string(state)] = _paint(mouth_art(skin, state));
    }
  }
  return p;
}

void LegacySpeciesFace::build(AnimalModel& model, std::string_view fur, std::string_view cream) {
  if (!model.head) return;
  const int skin = model.skin_id;
  // The key is the skin alone, so the colours passed by the first build are the ones baked into
  // the shared profile.
  auto it = _species_profiles.find(skin);
  if (it == _species_profiles.end())
    it = _species_profiles.emplace(skin, make_species_profile(skin, fur, cream)).first;
  _profile = it->second;
  const Profile& p = *_profile;
  _part(model.head, HEAD_NAME, p.head, p.fur);
  for (int i = 0; i < 2; ++i) {
    const int s = i == 0 ? -1 : 1;
    if (p.ear) {
      // Position and roll are both mirrored: the right fox ear rolls by -0.16 and the left by
      // +0.16.
      engine::Node3D* pivot =
          _ear_pivot(model, s, {s * p.ear_anchor.x, p.ear_anchor.y, p.ear_anchor.z},
                     -s * (skin == 19 ? 0.16 : 0.13));
      _part(pivot, "SpeciesEar", p.ear, p.fur);
    }
    _eyes.push_back(_part(model.head, "SpeciesEye", p.eye_meshes[i], p.eyes.at("open")));
  }
  if (skin == 20) {
    // Three overlapping feathers with k = -1, 0 and 1. The outer two sit 0.03 lower, are shorter
    // and lean by 0.26 to opposite sides. They belong to the model and not to the profile, so they
    // take the fur colour of this call.
    for (int i = 0; i < 3; ++i) {
      const double k = i - 1;
      model
          .sphere(model.head, {k * 0.077, 0.566 - std::abs(k) * 0.03, 0.04},
                  {0.115, 0.24 - std::abs(k) * 0.035, 0.13}, fur)
          ->rotation.z = k * -0.26;
    }
  }
  // The mouths of all states are created now and only the resting one is visible. The names stored
  // beside them are the MOUTH_STATES keys.
  for (std::string_view state : MOUTH_STATES) {
    auto* m = _part(model.head, "SpeciesMouth_" + std::string(state),
                    p.mouth_meshes.at(std::string(state)), p.mouths.at(std::string(state)));
    m->visible = state == "card_soft";
    model.mouths.emplace_back(std::string(state), m);
  }
  model.base_mouth = model._mouth_now = "card_soft";
  // Matches the "open" material the eye parts were created with.
  eye_state = "open";
}

}  // namespace tumblo
