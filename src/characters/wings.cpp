// Wings on two pivots behind the shoulders, built from bars, flat membranes and feathers.

#include <cmath>
#include <numbers>

#include "src/characters/animal_model.hpp"

namespace tumblo {

namespace {

// Builds a left and a right wing, each under its own pivot on the rig, so that moving a pivot
// carries the whole wing. _build_wings drops the earlier pivots, then picks a shape by kind and
// fills it through bone, membrane and _feather, which add bars, flat panels and stretched spheres.
// Coordinates are written for the +x side and multiplied by s, which is -1 or 1, and the turns
// about z change sign with it, so the two sides mirror each other.
constexpr double PI = std::numbers::pi;

engine::Vec3 lerp(engine::Vec3 a, engine::Vec3 b, double w) {
  return a + (b - a) * w;
}

}  // namespace

engine::MeshInstance3D* AnimalModel::bone(engine::Node3D* parent, engine::Vec3 a, engine::Vec3 b,
                                          double thickness, std::string_view colour) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  auto* bar = box(parent, (a + b) * 0.5, {std::hypot(dx, dy), thickness, thickness}, colour);
  bar->rotation.z = std::atan2(dy, dx);
  return bar;
}

// Fills the outline with a triangle fan around points[0], so every other corner must be visible
// from that one in a straight line. Four points give the triangles (0, 1, 2) and (0, 2, 3); fewer
// than three give none. The shared +z normal assumes a panel flat in z.
engine::MeshInstance3D* AnimalModel::membrane(engine::Node3D* parent,
                                              const std::vector<engine::Vec3>& points,
                                              std::string_view colour, double energy) {
  engine::MeshArrays arrays;
  arrays.positions = points;
  arrays.normals.assign(points.size(), engine::Vec3{0, 0, 1});
  for (uint32_t i = 1; i + 1 < points.size(); ++i)
    arrays.indices.insert(arrays.indices.end(), {0u, i, i + 1});
  auto mesh = std::make_shared<engine::ArrayMesh>();
  mesh->add_surface(std::move(arrays));
  auto* node = parent->make_child<engine::MeshInstance3D>("membrane", std::move(mesh));
  node->material_override = glow(colour, energy, true);
  return node;
}

// Places a stretched sphere that starts at base and leans k radians from straight up toward side
// s, and returns the tip so the caller can decorate it. k = 0 points up, and k near PI points
// down. With energy 0 the feather is not lit.
engine::Vec3 AnimalModel::_feather(engine::Node3D* parent, engine::Vec3 base, double length,
                                   double width, double k, int s, std::string_view colour,
                                   double energy) {
  const engine::Vec3 d{s * std::sin(k), std::cos(k), 0};
  auto* f = sphere(parent, base + d * (length / 2), {width, length, 0.075}, colour);
  f->rotation.z = -s * k;
  if (energy > 0) _lit(f, colour, energy);
  return base + d * length;
}

void AnimalModel::_build_wings(std::string_view kind) {
  // The pivots are freed before the list is cleared, since the list is what leads to them; a
  // repeated call therefore replaces the wings instead of adding more.
  for (engine::Node3D* p : wing_pivots) p->free_now();
  wing_pivots.clear();
  // Without a rig the old wings are gone and no new ones are built.
  if (!rig) return;
  for (int s : {-1, 1}) {
    auto* pivot = rig->make_child<engine::Node3D>(s < 0 ? "wingL" : "wingR");
    pivot->position = {s * 0.34, 0.96, -0.32};
    wing_pivots.push_back(pivot);
    if (kind == "bat") {
      const engine::Vec3 root{0, 0, 0.02}, elbow{s * 0.74, 0.5, 0.02}, top{s * 1.08, 0.74, 0.02},
          f1{s * 1.12, 0.08, 0.02}, f2{s * 0.86, -0.24, 0.02}, f3{s * 0.42, -0.3, 0.02},
          low{s * 0.06, -0.14, 0.02};
      bone(pivot, root, elbow, 0.09, "3d1e4d");
      bone(pivot, elbow, top, 0.08, "3d1e4d");
      for (engine::Vec3 f : {f1, f2, f3}) bone(pivot, elbow, f, 0.045, "3d1e4d");
      cone(pivot, top + engine::Vec3{s * 0.04, 0.09, 0.02}, 0.06, 0.2, "ff7eb6")->rotation.z =
          -s * 0.5;
      sphere(pivot, elbow, {0.13, 0.13, 0.13}, "3d1e4d");
      // Pulls the middle of an edge 22% of the way to the elbow, which hollows the membrane
      // between two fingers. For s = 1, f1 and f2 have their middle at (0.99, -0.08), which moves
      // to about (0.935, 0.048).
      auto scallop = [&](engine::Vec3 a, engine::Vec3 b) {
        return lerp((a + b) * 0.5, elbow, 0.22);
      };
      // Each panel starts at the elbow, the corner the fan spreads from. Neighbouring panels share
      // an edge, which a finger bar covers.
      const std::vector<std::vector<engine::Vec3>> panels = {
          {elbow, top, f1},
          {elbow, f1, scallop(f1, f2), f2},
          {elbow, f2, scallop(f2, f3), f3},
          {elbow, f3, scallop(f3, low), low, root}};
      for (const auto& panel : panels) {
        membrane(pivot, panel, "8c3b7a", 0.15);
        engine::Vec3 centre{};
        for (engine::Vec3 p : panel) centre = centre + p;
        centre = centre * (1.0 / panel.size());
        std::vector<engine::Vec3> inner;
        // The lighter inner panel is the same outline shrunk to 62% around the average of its
        // corners. The 0.012 step in z keeps the two sheets from lying in one plane and
        // flickering.
        for (engine::Vec3 p : panel)
          inner.push_back(lerp(centre, p, 0.62) + engine::Vec3{0, 0, 0.012});
        membrane(pivot, inner, "d96299", 0.25);
      }
    } else if (kind == "fairy") {
      // The rim shares its centre and turn with the wing but is larger and sits slightly behind,
      // so it shows as a border around it.
      auto* rim =
          _lit(sphere(pivot, {s * 0.62, 0.46, 0}, {0.68, 1.02, 0.035}, "c98bff"), "c98bff", 0.35);
      auto* wing =
          _lit(sphere(pivot, {s * 0.62, 0.46, 0.014}, {0.56, 0.86, 0.04}, "7df9ff"), "7df9ff", 0.6);
      rim->rotation.z = wing->rotation.z = -s * 0.7;
      _lit(sphere(pivot, {s * 0.7, 0.56, 0.03}, {0.2, 0.26, 0.03}, "ffffff"), "ffffff", 0.5);
      auto* lrim = _lit(sphere(pivot, {s * 0.44, -0.12, 0.008}, {0.5, 0.56, 0.035}, "c98bff"),
                        "c98bff", 0.35);
      auto* lwing =
          _lit(sphere(pivot, {s * 0.44, -0.12, 0.022}, {0.4, 0.45, 0.04}, "ff9ee2"), "ff9ee2", 0.5);
      // The lower pair turns the opposite way to the upper pair, so its bottom end points outward.
      lrim->rotation.z = lwing->rotation.z = s * 0.5;
      for (engine::Vec3 p : {engine::Vec3{s * 0.66, 0.74, 0.05}, engine::Vec3{s * 0.86, 0.36, 0.05},
                             engine::Vec3{s * 0.46, -0.14, 0.05}})
        _lit(sphere(pivot, p, {0.08, 0.08, 0.08}, "fff3a1"), "fff3a1", 1.2);
    } else if (kind == "phoenix") {
      for (int i = 0; i < 6; ++i) {
        // u runs from 0 at the innermost feather to 1 at the outermost; the divisor is a double
        // because integer division would give 0 for all but the last. Across the row the feathers
        // start higher, grow from 0.62 to 0.82 and lean from 0.12 to 0.74 radians. The next two
        // rows are shorter and nearer +z, so they overlap this one.
        const double u = i / 5.0;
        _feather(pivot, {s * (0.06 + 0.38 * u), 0.15 + 0.35 * u, 0}, 0.62 + 0.2 * u, 0.25,
                 0.12 + 0.62 * u, s, "ff5e36", 0.7);
      }
      for (int i = 0; i < 5; ++i) {
        const double u = i / 4.0;
        _feather(pivot, {s * (0.06 + 0.32 * u), 0.12 + 0.3 * u, 0.035}, 0.48 + 0.16 * u, 0.22,
                 0.16 + 0.6 * u, s, "ff9e2c", 0.8);
      }
      for (int i = 0; i < 4; ++i) {
        const double u = i / 3.0;
        _feather(pivot, {s * (0.06 + 0.26 * u), 0.1 + 0.24 * u, 0.07}, 0.34 + 0.12 * u, 0.19,
                 0.2 + 0.58 * u, s, "fff07c", 0.9);
      }
      for (engine::Vec3 p : {engine::Vec3{s * 1.05, 1.15, 0.04}, engine::Vec3{s * 0.6, 1.25, 0.04}})
        _lit(sphere(pivot, p, {0.07, 0.07, 0.07}, "ffcf4a"), "ffcf4a", 1.3);
    } else {
      // Any other kind, an empty one included, gets the feathered wing.
      sphere(pivot, {s * 0.4, 0.78, -0.02}, {0.95, 0.24, 0.12}, "fffaf0")->rotation.z = s * 0.55;
      for (int i = 0; i < 5; ++i) {
        const double u = i / 4.0;
        // Taking the lean from PI makes the feathers hang: for s = 1 the last one starts at (0.70,
        // 1.06) and ends near (1.35, 0.41), where its glowing tip goes.
        const engine::Vec3 tip =
            _feather(pivot, {s * (0.08 + 0.62 * u), 0.46 + 0.6 * u, 0}, 0.68 + 0.24 * u, 0.27,
                     PI - (0.18 + 0.6 * u), s, "fffaf0");
        _lit(sphere(pivot, tip, {0.13, 0.15, 0.08}, "ffe599"), "ffe599", 0.35);
      }
      for (int i = 0; i < 4; ++i) {
        const double u = i / 3.0;
        _feather(pivot, {s * (0.06 + 0.58 * u), 0.28 + 0.44 * u, 0.04}, 0.54 + 0.18 * u, 0.25,
                 PI - (0.15 + 0.55 * u), s, "f2f6ff");
      }
      for (int i = 0; i < 3; ++i) {
        const double u = i / 2.0;
        _feather(pivot, {s * (0.05 + 0.4 * u), 0.1 + 0.3 * u, 0.08}, 0.42 + 0.12 * u, 0.22,
                 PI - (0.12 + 0.5 * u), s, "dce6f7");
      }
    }
  }
}

}  // namespace tumblo
