// The village and studio sets of VillageProps and their prop kit.

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene3d/label_3d.hpp"
#include "engine/scene3d/multi_mesh.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "src/stage/village_props.hpp"

namespace tumblo {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2 * PI;
using Shape = VillageProps::Shape;

engine::Vec3 v3(double x, double y, double z) { return {x, y, z}; }
engine::Vec3 uni(double s) { return {s, s, s}; }

constexpr const char* CROWN_GREENS[] = {"5fbf4a", "72cc55", "4fa83e", "84d662"};
constexpr const char* BUSH_GREENS[] = {"5fbf4a", "72cc55", "4fa83e"};
constexpr const char* BERRIES[] = {"ff6b6b", "ffffff", "ffd34d"};
constexpr const char* CAPS[] = {"ff5a4e", "ff9f2a", "b48cf0"};
constexpr const char* FLAG_COLOURS[] = {"ff6b6b", "ffc93c", "6cc24a", "4fa8de", "b48cf0", "ff8fb1"};
constexpr const char* BEADS[] = {"ff6b6b", "ffc93c", "6cc24a", "4fa8de", "b48cf0"};
constexpr const char* FIELD_FLOWERS[] = {"ff8fb1", "ffd34d", "ffffff", "b48cf0", "ff9f5a", "6fd3ff"};
constexpr const char* STUDIO_FLOWERS[] = {"ff8fb1", "ffd34d", "b48cf0"};
constexpr const char* BUTTERFLIES[] = {"ffd34d", "ff8fb1", "8fd3f4"};

struct Hill {
  double x, z, size;
  const char* colour;
};
constexpr Hill HILLS[] = {{-14, -22, 16, "6fc457"}, {10, -26, 20, "8fd16a"}, {26, -18, 14, "a5d96c"},
                          {-30, -14, 12, "79c35b"}, {0, -34, 26, "5fae4b"}};
struct Meadow {
  double x, z;
  const char* colour;
};
constexpr Meadow MEADOWS[] = {{-9, -15, "ffd34d"}, {7, -17, "ff8fb1"}, {16, -13, "b48cf0"}, {-18, -11, "ff9f5a"}};
struct HouseRow {
  engine::Vec3 at;
  double turn;
  const char* wall;
  const char* roof;
  double size;
  // Lowest detail level at which the house is built.
  int min_detail;
};
constexpr HouseRow HOUSES[] = {{{-5.6, 0, -4.2}, 0.35, "fff1d6", "e8664d", 1.0, 0},
                               {{5.4, 0, -4.8}, -0.4, "e5f1ff", "5aa0d8", 0.95, 0},
                               {{-1.2, 0, -11.5}, 0.1, "ffe4e8", "f2a541", 1.15, 1},
                               {{9.5, 0, -12.0}, -0.2, "f3ffe0", "a57ad8", 1.05, 2}};
struct TreeRow {
  double x, z, size;
};
// Kept in order of use: detail 0, 1 and 2 build the first 4, 6 and 8 rows, and the row's index
// also decides the kind of tree.
constexpr TreeRow TREES[] = {{-3.4, -2.6, 1.0}, {3.3, -2.2, 0.9},  {-8.4, -1.6, 1.25}, {8.2, -1.8, 1.2},
                             {-6.5, -8.5, 1.3}, {3.2, -9.5, 1.1}, {12.5, -6.0, 1.4}, {-12.0, -6.5, 1.35}};
constexpr int TREES_BY_DETAIL[] = {4, 6, 8};
// Attempts, not stones: a spot that falls in a kept-clear area is dropped without a second try.
constexpr int STONE_TRIES[] = {6, 12, 20};
constexpr engine::Vec3 POND{-6.8, 0, 1.2};
constexpr engine::Vec3 MUSHROOMS[] = {{-3.0, 0, 1.6}, {3.6, 0, 0.9}, {-1.9, 0, 3.4}, {4.6, 0, 3.0}};
constexpr int GRASS_BLADES = 420;

double flat_dist(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

template <size_t N>
const char* pick(engine::Rng& rng, const char* const (&list)[N]) {
  return list[size_t(rng.randi_range(0, int64_t(N) - 1))];
}

// Sign fonts by path, loaded once (a failure is remembered).
std::shared_ptr<engine::Font> sign_font(const std::string& path) {
  static std::map<std::string, std::shared_ptr<engine::Font>> fonts;
  auto it = fonts.find(path);
  if (it != fonts.end()) return it->second;
  auto f = engine::Font::load(path);
  if (!f) engine::print_error("VillageProps: sign font missing: " + path);
  return fonts.emplace(path, f).first->second;
}

}  // namespace

// --- prop kit ---

void VillageProps::_house(engine::Vec3 at, double turn, std::string_view wall, std::string_view roof,
                          double size) {
  auto* g = _group(this, at, turn, size, "House");
  auto* b = _blob(g, v3(0.3, 0, 0.4), 2.1);
  // _blob adds its sideways offset to the point it is given; the house shadow is set back to the
  // exact spot.
  b->position = v3(0.3, 0.03, 0.4);
  put(g, Shape::Box, v3(0, 0.95, 0), v3(2.4, 1.9, 2.1), mat(wall, "plaster"), "Walls");
  put(g, Shape::Box, v3(0, 0.1, 0), v3(2.6, 0.2, 2.3), mat("b8a58a", "cobble"), "Plinth");
  for (double x : {-1.18, 1.18}) put(g, Shape::Box, v3(x, 0.95, 1.03), v3(0.14, 1.9, 0.08), mat("a8724a", "wood"), "Beam");
  put(g, Shape::Box, v3(0, 1.88, 1.03), v3(2.5, 0.14, 0.08), mat("a8724a", "wood"), "Lintel");
  put(g, Shape::Prism, v3(0, 2.45, 0), v3(2.9, 1.15, 2.5), mat(roof, "roof"), "Roof");
  put(g, Shape::Box, v3(0.7, 2.7, -0.3), v3(0.3, 0.8, 0.3), mat("c96f52", "brick"), "Chimney");
  put(g, Shape::Box, v3(0, 0.6, 1.06), v3(0.6, 1.0, 0.06), mat("8b5a2e", "wood"), "Door");
  put(g, Shape::LowSphere, v3(0.18, 0.6, 1.1), uni(0.08), mat("ffd34d"), "Knob");
  const char* petals[] = {"ff6b6b", "ffd34d", "ff8fb1"};
  for (double x : {-0.75, 0.75}) {
    put(g, Shape::Box, v3(x, 1.25, 1.06), v3(0.56, 0.56, 0.05), mat("fff8e6", "wood"), "Frame");
    // The depths step outward so that the parts don't share a face: the wall's front is at 1.05,
    // the frame's at 1.085 and the pane's at 1.105.
    put(g, Shape::Box, v3(x, 1.25, 1.08), v3(0.42, 0.42, 0.05), mat("9fd6f2"), "Pane");
    put(g, Shape::Box, v3(x, 0.92, 1.12), v3(0.6, 0.1, 0.16), mat("a8724a", "wood"), "FlowerBox");
    for (int k = 0; k < 3; ++k)
      put(g, Shape::LowSphere, v3(x - 0.18 + 0.18 * k, 1.0, 1.14), uni(0.13), mat(petals[k]), "Flower");
  }
}

// Builds trunk and crown and returns the crown, so a caller can hang more on it and have it sway
// along. The crown group sits at 2 m, which is the point it rocks about.
engine::Node3D* VillageProps::_tree(engine::Vec3 at, double size) {
  auto* g = _group(this, at, 0, size, "Tree");
  _blob(g, {}, 1.3);
  put(g, Shape::Cylinder, v3(0, 0.75, 0), v3(0.32, 1.5, 0.32), mat("9a6a3e", "bark"), "Trunk");
  auto* crown = _group(g, v3(0, 2.0, 0), 0, 1, "Crown");
  const std::pair<engine::Vec3, engine::Vec3> balls[] = {{v3(0, 0.1, 0), v3(1.9, 1.6, 1.8)},
                                                         {v3(-0.55, 0.45, 0.2), v3(1.2, 1.1, 1.2)},
                                                         {v3(0.5, 0.55, -0.1), v3(1.1, 1.0, 1.1)}};
  // The draw order is part of the layout: three colours and then the phase. Another draw here
  // would change the random props built after this tree.
  for (const auto& [p, s] : balls) put(crown, Shape::Sphere, p, s, mat(pick(_rng, CROWN_GREENS), "leaves"), "Leaves");
  const double phase = _rng.randf_range(0, TAU);
  crown->set_meta("phase", phase);
  swayers.push_back({crown, phase});
  return crown;
}

// Hangs seven fruits on the crown of a plain tree, in a ring of 360/7 degrees per step. The sine
// of 1.7 k spreads their heights: 0.1, 0.546 and -0.015 m from the crown's origin for the first
// three.
void VillageProps::_fruit_tree(engine::Vec3 at, double size) {
  engine::Node3D* crown = _tree(at, size);
  for (int k = 0; k < 7; ++k) {
    const double a = TAU * k / 7;
    put(crown, Shape::LowSphere, v3(0.85 * std::cos(a), 0.1 + 0.45 * std::sin(1.7 * k), 0.8 * std::sin(a) + 0.25),
        uni(0.2), mat(k % 2 == 0 ? "ff5a4e" : "ff9f2a"), "Fruit");
  }
}

// Takes nothing from the random stream: the colours are fixed and the phase is the x position. The
// crown group stays at ground height, so the cones rock about the foot of the trunk.
void VillageProps::_pine(engine::Vec3 at, double size) {
  auto* g = _group(this, at, 0, size, "Pine");
  _blob(g, {}, 1.1);
  put(g, Shape::Cylinder, v3(0, 0.4, 0), v3(0.28, 0.8, 0.28), mat("8a5a33", "bark"), "Trunk");
  auto* crown = _group(g, {}, 0, 1, "Crown");
  const char* greens[] = {"3f9a48", "4fae54", "62c063"};
  for (int k = 0; k < 3; ++k)
    put(crown, Shape::Cone, v3(0, 1.1 + 0.75 * k, 0), v3(1.9 - 0.45 * k, 1.3, 1.9 - 0.45 * k),
        mat(greens[k], "leaves"), "Needles");
  crown->set_meta("phase", at.x);
  swayers.push_back({crown, at.x});
}

void VillageProps::_bush(engine::Vec3 at) {
  const char* colour = pick(_rng, BUSH_GREENS);
  const double s = _rng.randf_range(0.6, 1.1);
  put(this, Shape::Sphere, at + v3(0, 0.3, 0), v3(1.1 * s, 0.75 * s, 1.0 * s), mat(colour, "leaves"), "Bush");
  // About half the bushes carry berries. The test is drawn for each bush, but the three berry
  // colours only for those that pass, so the outcome moves the stream for later props.
  if (_rng.randf() < 0.5)
    for (int k = 0; k < 3; ++k)
      put(this, Shape::LowSphere, at + v3(-0.25 + 0.25 * k, 0.55 * s, 0.35 * s), uni(0.12),
          mat(pick(_rng, BERRIES)), "Berry");
}

void VillageProps::_mushroom(engine::Vec3 at, double size) {
  auto* g = _group(this, at, 0, size, "Mushroom");
  put(g, Shape::Cylinder, v3(0, 0.18, 0), v3(0.16, 0.36, 0.16), mat("fff3dc"), "Stem");
  put(g, Shape::Sphere, v3(0, 0.38, 0), v3(0.5, 0.32, 0.5), mat(pick(_rng, CAPS)), "Cap");
  for (int k = 0; k < 4; ++k) {
    const double a = TAU * k / 4 + 0.4;
    put(g, Shape::LowSphere, v3(0.17 * std::cos(a), 0.46, 0.17 * std::sin(a)), uni(0.08), mat("ffffff"), "Dot");
  }
}

void VillageProps::_flower(engine::Vec3 at, std::string_view colour) {
  // The stem runs from 0.15 below to 0.07 above the given point, where the petals sit. Callers
  // pass y = 0.12, which puts its foot 3 cm under the ground.
  put(this, Shape::Cylinder, at + v3(0, -0.04, 0), v3(0.03, 0.22, 0.03), mat("4fa83e"), "Stem");
  for (int k = 0; k < 5; ++k) {
    const double a = TAU * k / 5;
    put(this, Shape::LowSphere, at + v3(0.08 * std::cos(a), 0.07, 0.08 * std::sin(a)), v3(0.1, 0.05, 0.1),
        mat(colour), "Petal");
  }
  put(this, Shape::LowSphere, at + v3(0, 0.08, 0), uni(0.07), mat("ffd34d"), "Heart");
}

void VillageProps::_bunting(engine::Vec3 a, engine::Vec3 b, int n, double sag) {
  // A half sine wave is taken off the straight line: nothing at the ends, the full sag in the
  // middle. Between ends at 3.2 m with a sag of 0.22, the middle hangs at 2.98 m.
  auto point = [&](double u) { return a + (b - a) * u - v3(0, sag * std::sin(PI * u), 0); };
  for (int i = 0; i < n; ++i) {
    // Half steps keep the flags off the ends: with 15 flags the first sits at 1/30 and the last at
    // 29/30 of the way.
    const double u = (i + 0.5) / n;
    // The holder lies on the string and the flag hangs 0.22 m under it, so that turning the holder
    // swings the flag about the string.
    auto* holder = _group(this, point(u), 0, 1, "FlagHolder");
    auto* flag = put(holder, Shape::Prism, v3(0, -0.22, 0), v3(0.34, 0.42, 0.02),
                     mat(FLAG_COLOURS[size_t(i) % 6]), "Flag");
    flag->rotation.z = PI;  // point down
    holder->set_meta("phase", 0.7 * i);
    flags.push_back({holder, 0.7 * i});
  }
  auto string_mat = mat("fff3dc");
  auto segment = engine::PrimitiveCache::shared().cylinder(0.5, 0.5, 1.0, 4);
  for (int s = 0; s < 8; ++s) {
    const engine::Vec3 p = point(s / 8.0), q = point((s + 1) / 8.0);
    const engine::Vec3 d = q - p;
    // Side and depth are two axes across the segment, built from its direction and z. A segment
    // running along z would make this cross product zero; both callers string along x.
    const engine::Vec3 side = d.cross(v3(0, 0, 1)).normalized();
    const engine::Vec3 depth = side.cross(d).normalized();
    auto* seg = make_child<engine::MeshInstance3D>("String", segment);
    // The middle column is the full step d, not a unit vector, so the 1 m cylinder stretches to
    // the exact segment length; the 0.024 columns set its thickness in metres.
    seg->set_transform(engine::Transform3D(
        engine::Basis::from_columns(side * 0.024, d, depth * 0.024), (p + q) * 0.5));
    seg->material_override = string_mat;
    seg->cast_shadow = false;
  }
}

void VillageProps::_balloons(engine::Vec3 at) {
  const char* colours[] = {"ff5a4e", "4fa8de", "ffc93c"};
  for (int i = 0; i < 3; ++i) {
    const double top = 1.9 + 0.22 * i;
    // The group's origin is the foot of the string, so the bobbing tilts string and balloon
    // together about that point.
    auto* g = _group(this, at + v3(0.28 * i - 0.28, 0, 0.12 * i), 0, 1, "Balloon");
    put(g, Shape::Cylinder, v3(0, top / 2, 0), v3(0.015, top, 0.015), mat("fff3dc"), "String");
    // Made by hand because mat derives the specular value from the grade and takes no argument for
    // it.
    auto gloss = std::make_shared<engine::Material>();
    gloss->albedo = engine::Color::hex(colours[i]);
    gloss->roughness = 0.25;
    gloss->specular = 0.8;
    put(g, Shape::Sphere, v3(0, top + 0.28, 0), v3(0.5, 0.6, 0.5), gloss, "Skin");
    g->set_meta("phase", 1.3 * i);
    bobbers.push_back({g, 1.3 * i});
  }
}

// Without a font the default layout gives a blank board of the full 1.7 m; posts and trim follow
// the board width in either case. sign_label is then left null, as rebuild set it.
void VillageProps::_signpost(engine::Vec3 at) {
  auto* g = _group(this, at, -0.35, 1, "Signpost");
  std::shared_ptr<engine::Font> font =
      sign_font(font_path.empty() ? engine::data_path(SIGN_FONT) : font_path);
  const SignLayout layout = font ? sign_layout(*font) : SignLayout{};
  const double w = layout.board_w;
  for (double x : {-0.36 * w, 0.36 * w})
    put(g, Shape::Box, v3(x, 0.6, -0.01), v3(0.1, 1.2, 0.1), mat("9a6a3e", "wood"), "Post");
  put(g, Shape::Box, v3(0, 1.08, 0.03), v3(w, SIGN_H, 0.08), mat("e3b075", "wood"), "Board");
  for (double h : {1.08 - 0.22, 1.08 + 0.22})
    put(g, Shape::Box, v3(0, h, 0.075), v3(w + 0.04, 0.06, 0.03), mat("a8724a", "wood"), "Trim");
  if (!font || layout.pixel_size <= 0) return;
  auto* label = g->make_child<engine::Label3D>("SignLabel");
  label->text = std::string(SIGN_TEXT);
  label->font = font;
  label->font_size = SIGN_FONT_SIZE;
  label->pixel_size = layout.pixel_size;
  label->modulate = engine::Color::hex("5e3a1c");
  // The board's front is at 0.07, so the label floats 5 mm before it and the two don't fight for
  // depth.
  label->position = v3(0, 1.08, 0.075);
  label->set_meta("board_w", w);
  sign_label = label;
}

void VillageProps::_grass() {
  auto mm = std::make_shared<engine::MultiMesh>();
  mm->mesh = engine::PrimitiveCache::shared().cylinder(0.0, 0.035, 0.2, 3);
  mm->use_colors = true;
  mm->resize(GRASS_BLADES);
  const engine::Color a = engine::Color::hex("4fa83e"), b = engine::Color::hex("8fd16a");
  for (int k = 0; k < GRASS_BLADES; ++k) {
    engine::Vec3 p(_rng.randf_range(-10, 10), 0.1, _rng.randf_range(-8, 1.6));
    const double d = std::hypot(p.x, p.z);
    // Blades within 1.9 m of the centre move 2 m outward along their own direction, which clears
    // the square: at 0.5 m the factor is 2.5 / 0.5 = 5, giving 2.5 m. At the exact centre there is
    // no direction, so a fixed spot at x = 3.9 is used.
    if (d < 1.9) {
      const double push = d > 1e-6 ? (d + 2.0) / d : 1.0;
      p = d > 1e-6 ? v3(p.x * push, p.y, p.z * push) : v3(3.9, p.y, 0);
    }
    const double turn = _rng.randf_range(0, TAU), tilt = _rng.randf_range(-0.2, 0.2);
    const double s = _rng.randf_range(0.7, 1.4);
    const engine::Basis basis = engine::Basis::from_euler(v3(tilt, turn, 0)) * engine::Basis::from_scale(uni(s));
    mm->transforms[size_t(k)] = engine::Transform3D(basis, p);
    mm->colors[size_t(k)] = a.lerp(b, _rng.randf());
  }
  auto* node = make_child<engine::MultiMeshInstance3D>("Grass");
  node->multimesh = std::move(mm);
  auto m = std::make_shared<engine::Material>();
  m->roughness = 1.0;
  m->vertex_color_use_as_albedo = true;  // the instance colours
  node->material_override = std::move(m);
  node->cast_shadow = false;
}

void VillageProps::_cloud() {
  auto* g = _group(this, v3(_rng.randf_range(-22, 22), _rng.randf_range(8.5, 12), _rng.randf_range(-30, -18)),
                   0, 1, "Cloud");
  for (int k = 0; k < 4; ++k) {
    // Puffs shrink and sink away from the middle: the factors are 0.775, 0.925, 0.925 and 0.775,
    // the drops 0.6, 0.2, 0.2 and 0.6 m.
    const double f = 1 - 0.15 * std::abs(k - 1.5);
    put(g, Shape::LowSphere, v3(1.3 * k - 2.0, -0.4 * std::abs(k - 1.5), 0), v3(2.4 * f, 1.6 * f, 1.6 * f),
        mat("ffffff"), "Puff");
  }
  clouds.push_back(g);
}

// Needs i from 0 to 2, the range of the colour list. The two wing pivots must be the first
// children, since animate turns children 0 and 1 in opposite directions; the group's position is
// left at zero because animate sets it.
void VillageProps::_butterfly(int i) {
  auto* g = _group(this, {}, 0, 1, "Butterfly");
  for (double x : {-0.09, 0.09}) {
    auto* pivot = g->make_child<engine::Node3D>("Wing");
    put(pivot, Shape::Box, v3(x, 0, 0), v3(0.16, 0.02, 0.12), mat(BUTTERFLIES[i]), "WingLeaf");
  }
  g->set_meta("phase", 2.1 * i);
  flyers.push_back({g, 2.1 * i});
}

// --- sets ---

void VillageProps::_build_village() {
  const int d = _detail;
  // Centred 0.3 m down with a height of 0.6, so its top is the ground level y = 0.
  put(this, Shape::Cylinder, v3(0, -0.3, -6), v3(70, 0.6, 50), mat("7fcb5c", "grass"), "Ground");
  // A hill's centre lies 0.25 sizes under the ground and its half height is 0.3 sizes, so a dome
  // of 0.05 sizes shows: 0.8 m for size 16.
  for (const Hill& h : HILLS)
    put(this, Shape::Sphere, v3(h.x, -0.25 * h.size, h.z), v3(h.size, 0.6 * h.size, 0.8 * h.size),
        mat(h.colour, "grass"), "Hill");
  for (const Meadow& m : MEADOWS)
    put(this, Shape::LowSphere, v3(m.x, 0.05, m.z), v3(3.2, 0.25, 1.6), mat(m.colour), "Meadow");
  put(this, Shape::Cylinder, v3(0, 0.12, 0), v3(3.0, 0.24, 3.0), mat("e0a868", "wood"), "Square");
  put(this, Shape::Cylinder, v3(0, 0.02, 0), v3(3.4, 0.16, 3.4), mat("cfc8b2", "cobble"), "SquareRing");
  for (int i = 0; i < 10; ++i) {
    const double a = TAU * i / 10;
    put(this, Shape::LowSphere, v3(1.6 * std::cos(a), 0.18, 1.6 * std::sin(a)), v3(0.22, 0.14, 0.22),
        mat(BEADS[i % 5]), "Bead");
  }
  for (int i = 0; i < 6; ++i) {
    auto* s = put(this, Shape::Cylinder, v3(0.4 * std::sin(0.9 * i), 0.02, 2.2 + 0.95 * i),
                  v3(0.9 - 0.05 * i, 0.06, 0.62), mat("ece3c8", "cobble"), "Stone");
    s->rotation.y = 0.5 * i;
  }
  for (const HouseRow& h : HOUSES)
    if (d >= h.min_detail) _house(h.at, h.turn, h.wall, h.roof, h.size);
  for (int i = 0; i < TREES_BY_DETAIL[d]; ++i) {
    const engine::Vec3 p(TREES[i].x, 0, TREES[i].z);
    // Rows 2 and 5 become pines, 3 and 7 fruit trees, and 0, 1, 4 and 6 plain trees.
    if (i % 3 == 2)
      _pine(p, TREES[i].size);
    else if (i % 4 == 3)
      _fruit_tree(p, TREES[i].size);
    else
      _tree(p, TREES[i].size);
  }
  if (d >= 1) {
    for (int i = 0; i < 9; ++i) {
      const double x = -4 + i;
      put(this, Shape::Box, v3(x, 0.45, -1.9), v3(0.14, 0.9, 0.14), mat("c8935a", "wood"), "FencePost");
      put(this, Shape::Cone, v3(x, 0.97, -1.9), v3(0.2, 0.14, 0.2), mat("b07a45", "wood"), "PostCap");
    }
    for (double h : {0.35, 0.7}) put(this, Shape::Box, v3(0, h, -1.9), v3(8.2, 0.1, 0.07), mat("dba66b", "wood"), "Rail");
    for (double x : {-4.25, 4.25}) {
      put(this, Shape::Cylinder, v3(x, 1.65, -1.9), v3(0.12, 3.3, 0.12), mat("a8724a", "wood"), "Pole");
      put(this, Shape::LowSphere, v3(x, 3.35, -1.9), uni(0.22), mat("ffc93c"), "Knob");
    }
    _bunting(v3(-4.25, 3.2, -1.9), v3(4.25, 3.2, -1.9), 15, 0.22);
    _signpost(v3(2.3, 0, 2.6));
  }
  auto* mill = _group(this, v3(14, 0, -14), 0, 1, "Windmill");
  put(mill, Shape::Taper, v3(0, 2.2, 0), v3(1.6, 4.4, 1.6), mat("f4ead6", "plaster"), "Tower");
  put(mill, Shape::Cone, v3(0, 4.9, 0), v3(2.0, 1.2, 2.0), mat("c8584a", "roof"), "Cap");
  auto* hub = _group(mill, v3(0, 4.0, 0.95), 0, 1, "Hub");
  for (int i = 0; i < 4; ++i) {
    auto* arm = hub->make_child<engine::Node3D>("SailArm");
    arm->rotation.z = TAU * i / 4;
    put(arm, Shape::Box, v3(0, 1.3, 0), v3(0.35, 2.6, 0.06), mat(i % 2 == 0 ? "fff8ec" : "ffd7e4", "wood"), "Sail");
  }
  spinners.push_back({hub, 0});
  if (d >= 1) {
    auto* pond = _group(this, POND, 0, 1, "Pond");
    put(pond, Shape::Cylinder, v3(0, 0.03, 0), v3(3.0, 0.08, 2.0), mat("cfc8b2", "cobble"), "Rim");
    auto water = std::make_shared<engine::Material>();
    water->albedo = engine::Color::hex("63c7ec");
    water->roughness = 0.08;
    water->specular = 0.9;
    put(pond, Shape::Cylinder, v3(0, 0.07, 0), v3(2.6, 0.04, 1.65), water, "Water");
    for (int k = 0; k < 3; ++k) {
      const engine::Vec3 p(-0.6 + 0.6 * k, 0.1, -0.2 + 0.4 * (k % 2));
      put(pond, Shape::Cylinder, p, v3(0.42, 0.02, 0.42), mat("5fbf4a"), "LilyPad");
      if (k != 1) put(pond, Shape::LowSphere, v3(p.x, 0.16, p.z), v3(0.16, 0.12, 0.16), mat("ff9ec4"), "Blossom");
    }
  }
  for (int t = 0; t < STONE_TRIES[d]; ++t) {
    const engine::Vec3 p(_rng.randf_range(-11, 11), 0, _rng.randf_range(-9, 3.5));
    // Keeps clear the square, the stone path in front of it and the pond. The pond's area stays
    // clear at detail 0 as well, where no pond is built.
    if (flat_dist(p, {}) < 2.4 || (std::abs(p.x) < 1.2 && p.z > 1.5) || flat_dist(p, POND) < 2.2) continue;
    if (_rng.randf() < 0.4) {
      const double s = _rng.randf_range(0.6, 1.3);
      auto* stone = put(this, Shape::LowSphere, p + v3(0, 0.12, 0), v3(0.6 * s, 0.35 * s, 0.5 * s),
                        mat("c9c4b6", "cobble"), "Rock");
      stone->rotation.y = _rng.randf_range(0, 3);
    } else {
      _bush(p);
    }
  }
  for (const engine::Vec3& m : MUSHROOMS) _mushroom(m, _rng.randf_range(0.7, 1.1));
  if (d >= 1) {
    // Detail 1 makes 16 attempts; detail 2 makes 40 to 60 by grade, and spots too near the square
    // or the pond are lost.
    const int tries = d == 1 ? 16 : premium_decoration_count(40);
    for (int t = 0; t < tries; ++t) {
      const engine::Vec3 p(_rng.randf_range(-7, 7), 0.12, _rng.randf_range(-3.5, 4.5));
      if (flat_dist(p, {}) < 2.0 || flat_dist(p, POND) < 2.0) continue;
      _flower(p, pick(_rng, FIELD_FLOWERS));
    }
  }
  if (d == 2) {
    _grass();
    _balloons(v3(1.55, 0.25, 0.6));
  }
  for (int i = 0, n = d == 0 ? 2 : 5; i < n; ++i) _cloud();
  if (d == 2)
    for (int i = 0; i < 3; ++i) _butterfly(i);
}

// The detail level changes only the textures here, through mat; it adds or removes no props.
void VillageProps::_build_studio() {
  put(this, Shape::Cylinder, v3(0, -0.3, 0), v3(40, 0.6, 40), mat("f3e2c2", "wood"), "Floor");
  put(this, Shape::Cylinder, v3(0, 0.12, 0), v3(3.2, 0.24, 3.2), mat("fff7e8", "wood"), "Stage");
  put(this, Shape::Cylinder, v3(0, 0.02, 0), v3(3.6, 0.16, 3.6), mat("e6c48f", "cobble"), "StageRing");
  put(this, Shape::Sphere, v3(0, 0, -14), v3(40, 22, 2), mat("ffe0ec", "plaster"), "Backdrop");
  _bunting(v3(-4.5, 3.6, -3.5), v3(4.5, 3.6, -3.5), 15);
  for (int s : {-1, 1}) {
    // Positions mirror across x = 0 by the sign s, but the draws run on from one side to the
    // other, so colours and sizes may differ.
    _tree(v3(4.4 * s, 0, -3.0), 0.9);
    _bush(v3(3.0 * s, 0, -1.2));
    _mushroom(v3(2.4 * s, 0, 0.9), 0.8);
    for (int i = 0; i < 5; ++i) _flower(v3(s * (2.2 + 0.35 * i), 0.12, 0.6 - 0.3 * i), STUDIO_FLOWERS[i % 3]);
  }
}

}  // namespace tumblo
