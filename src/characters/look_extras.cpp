// Hero look accessories: one builder per kind of the look's "extra" entries.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "src/characters/animal_model.hpp"

namespace tumblo {

namespace {

// Builds one accessory of a hero look per call, from an entry whose first text names the kind and
// whose next two give colours. A single if/else chain picks the branch, so an unknown or missing
// kind builds nothing. Pieces hang from the rig, the head or an arm and so move with that part.
// Cape, crate, visor and bandage try a baked part first and fall back to primitives. The cubes and
// flames kinds share the fx_node member, which the first of them fills.
constexpr double PI = std::numbers::pi;

// Yields the fallback when the value is no array, is too short or holds something other than a
// text at i, so a malformed entry still builds. For ["scarf"], index 1 gives the fallback colour.
std::string at(const engine::Json& arr, size_t i, std::string_view fallback) {
  if (arr.is_array() && i < arr.size() && arr[i].is_string()) return arr[i].get<std::string>();
  return std::string(fallback);
}

}  // namespace

void AnimalModel::_chaos_extra(const engine::Json& entry) {
  if (!rig || !head) return;
  const std::string kind = at(entry, 0, "");
  // The fallbacks chain: ["belt", "aa5500"] gives strap and buckle the same colour, and with no
  // colour at all both are white.
  const std::string c1 = at(entry, 1, "ffffff"), c2 = at(entry, 2, c1);
  // Cards, mug, lantern and the like go to arms[1], while staff and basket go to arms[0], so a
  // look can carry one of each without overlap.
  engine::Node3D* hand = arms[1];
  engine::Node3D* other = arms[0];
  if (kind == "bandage") {
    // Without the baked set, or when it has no such mesh, control falls through to the two strips.
    // Neither form uses the entry's colours.
    if (auto mesh = v126 ? v126->mesh("face_bandage") : nullptr) {
      auto* layer = head->make_child<engine::MeshInstance3D>("CheekBandage", mesh);
      layer->material_override = _seated_face_material();
      layer->set_meta("v126_baked", true);
      return;
    }
    // Both strips share one centre and turn 0.6 either way about z, which crosses them.
    for (double r : {0.6, -0.6}) {
      auto* strip =
          box(head, {0.45, -0.04, _az("bandage_z", 0.38, 0.01)}, {0.2, 0.06, 0.03}, "f7e1c0");
      strip->rotation = {0, 0.55, r};
    }
  } else if (kind == "scarf") {
    ring(rig, {0, 1.2, 0}, 0.34, 0.08, c1);
    box(rig, {0.22, 1.0, _front_z(1.0, 0.36, 0)}, {0.14, 0.34, 0.06}, c1)->rotation.z = 0.25;
  } else if (kind == "cape") {
    // A null result means no baked cape was attached, so the box takes its place and the two never
    // overlap.
    if (!_v126_part(rig, "cape", c1))
      box(rig, {0, 0.8, -0.42}, {0.94, 0.98, 0.06}, c1)->rotation.x = -0.15;
  } else if (kind == "furcollar") {
    ring(rig, {0, 1.2, 0}, 0.38, 0.12, c1);
  } else if (kind == "chain") {
    // _lit hands its node back, so the tilt can be chained. Tilting by 0.55 drops the front of the
    // ring by 0.3 * sin(0.55), about 0.16, to y 0.90, just above the pendant at 0.88.
    _lit(ring(rig, {0, 1.06, 0.12}, 0.3, 0.03, c1), c1, 0.3)->rotation.x = 0.55;
    _lit(sphere(rig, {0, 0.88, _front_z(0.88, 0.43, 0.02)}, {0.2, 0.2, 0.06}, c1), c1, 0.4);
  } else if (kind == "crate") {
    if (!_v126_part(rig, "crate", c1)) box(rig, {0, 0.88, -0.54}, {0.72, 0.55, 0.38}, c1);
    // These are built over the baked crate as well as over the box, so their positions have to
    // suit both.
    for (int i = 0; i < 3; ++i)
      sphere(rig, {-0.2 + 0.2 * i, 1.18, -0.54}, {0.12, 0.08, 0.3}, "8fb8d8");
  } else if (kind == "pack") {
    sphere(rig, {0, 0.86, -0.42}, {0.62, 0.66, 0.32}, c1);
    // Equal radii make a cylinder, and the quarter turn about z lays its 0.66 length across the
    // back.
    cone(rig, {0, 1.22, -0.46}, 0.12, 0.66, "6b8a3a", 0.12)->rotation.z = PI / 2;
  } else if (kind == "satchel") {
    sphere(rig, {0.4, 0.6, 0.16}, {0.32, 0.28, 0.16}, c1);
    box(rig, {0.05, 0.92, 0.38}, {0.05, 0.72, 0.03}, "6b4a30")->rotation.z = 0.6;
  } else if (kind == "rocket") {
    for (int s : {-1, 1}) {
      // The tube covers y 0.51 to 1.21 and the nose 1.21 to 1.39, so they meet exactly. Moving or
      // resizing one means moving the other.
      cone(rig, {s * 0.22, 0.86, -0.46}, 0.15, 0.7, c1, 0.15);
      cone(rig, {s * 0.22, 1.3, -0.46}, 0.15, 0.18, "e8433f");
      // The half turn points the flame down. Its wide end reaches y 0.53, slightly inside the
      // tube's lower end at 0.51.
      _lit(cone(rig, {s * 0.22, 0.42, -0.46}, 0.1, 0.22, "ffb347"), "ffb347", 1.1)->rotation.z = PI;
    }
  } else if (kind == "basket") {
    cone(other, {0, -0.48, 0.14}, 0.2, 0.24, c1, 0.28);
    for (int i = 0; i < 3; ++i) {
      cone(other, {-0.1 + 0.1 * i, -0.3, 0.14}, 0.05, 0.22, "ff8a3c");
      sphere(other, {-0.1 + 0.1 * i, -0.17, 0.14}, {0.06, 0.08, 0.06}, "6fbf5a");
    }
  } else if (kind == "cards") {
    for (int i = 0; i < 3; ++i) {
      box(hand, {0.05 * i, -0.5, 0.14}, {0.15, 0.21, 0.012}, c1)->rotation.z = -0.35 + 0.35 * i;
      // The mark is centred 0.01 ahead of its card, so it shows on the front face.
      box(hand, {0.05 * i, -0.5, 0.15}, {0.05, 0.05, 0.01}, i == 1 ? "2b2d36" : "e8433f");
    }
  } else if (kind == "bowtie") {
    for (int s : {-1, 1}) sphere(rig, {s * 0.09, 1.16, 0.38}, {0.15, 0.11, 0.06}, c1);
    sphere(rig, {0, 1.16, 0.4}, {0.06, 0.06, 0.06}, c1);
  } else if (kind == "staff") {
    cone(other, {0, -0.2, 0.15}, 0.035, 1.6, c1, 0.035);
    // Rings lie flat by default, and the quarter turn about x stands this one up around the orb.
    _lit(ring(other, {0, 0.66, 0.15}, 0.15, 0.035, c1), c1, 0.5)->rotation.x = PI / 2;
    _lit(sphere(other, {0, 0.66, 0.15}, {0.12, 0.12, 0.12}, "fff3a1"), "fff3a1", 1.2);
  } else if (kind == "beads") {
    for (int i = 0; i < 12; ++i) {
      const double a = 2 * PI * i / 12;
      // Clamping the cosine at zero lowers the front half only: bead 0 hangs at y 0.96, while
      // beads 3 to 9 stay at 1.16 around the sides and back.
      sphere(rig, {0.35 * std::sin(a), 1.16 - 0.2 * std::max(std::cos(a), 0.0), 0.34 * std::cos(a)},
             {0.08, 0.08, 0.08}, c1);
    }
  } else if (kind == "bun") {
    sphere(hand, {0, -0.47, 0.14}, {0.28, 0.22, 0.28}, c1);
    sphere(hand, {0, -0.36, 0.14}, {0.07, 0.07, 0.07}, "efe2c8");
  } else if (kind == "bowl") {
    cone(hand, {0, -0.47, 0.16}, 0.12, 0.14, c1, 0.22);
    sphere(hand, {0, -0.4, 0.16}, {0.36, 0.06, 0.36}, "ffe08a");
  } else if (kind == "drum") {
    cone(rig, {0, 0.66, 0.44}, 0.26, 0.42, c1, 0.26)->rotation.z = PI / 2;
    // The drum lies along x and is 0.42 long, so the rims at 0.21 either side sit on its ends.
    for (int s : {-1, 1})
      ring(rig, {s * 0.21, 0.66, 0.44}, 0.26, 0.03, "6b4a30")->rotation.z = PI / 2;
  } else if (kind == "lantern") {
    box(hand, {0, -0.52, 0.14}, {0.02, 0.14, 0.02}, "3a2a20");
    _lit(sphere(hand, {0, -0.68, 0.14}, {0.2, 0.25, 0.2}, c1), c1, 1.2);
    cone(hand, {0, -0.55, 0.14}, 0.09, 0.05, "3a2a20");
  } else if (kind == "mug") {
    cone(hand, {0, -0.47, 0.15}, 0.09, 0.16, c1, 0.09);
    sphere(hand, {0, -0.39, 0.15}, {0.16, 0.02, 0.16}, "6b4a30");
  } else if (kind == "tools") {
    ring(rig, {0, 0.6, 0}, 0.49, 0.045, c1);
    for (int s : {-1, 1}) box(rig, {s * 0.3, 0.54, 0.36}, {0.12, 0.16, 0.08}, c1);
    box(hand, {0, -0.54, 0.14}, {0.05, 0.36, 0.04}, "b8c0cc");
  } else if (kind == "barrel") {
    cone(rig, {0, 0.95, -0.56}, 0.34, 0.7, c1, 0.34);
    for (double y : {0.75, 1.15}) ring(rig, {0, y, -0.56}, 0.35, 0.03, "6b4a30");
    _lit(sphere(rig, {0, 1.32, -0.56}, {0.5, 0.12, 0.5}, "ffc93c"), "ffc93c", 0.5);
  } else if (kind == "belt") {
    ring(rig, {0, 0.66, 0}, 0.48, 0.07, c1);
    _lit(box(rig, {0, 0.66, 0.46}, {0.32, 0.22, 0.05}, c2), c2, 0.3);
  } else if (kind == "pads") {
    for (engine::Node3D* arm : arms) {
      sphere(arm, {0, 0.05, 0}, {0.42, 0.3, 0.42}, c1);
      sphere(arm, {0.05, 0.16, 0.05}, {0.16, 0.12, 0.16}, "6c6e78");
    }
  } else if (kind == "visor") {
    // The baked visor or the box is built, never both. The three small cubes after it appear in
    // either case.
    if (auto* v = _v126_part(head, "visor", c1, 1.4); !v)
      _lit(box(head, {0.27, 0.05, 0.5}, {0.36, 0.2, 0.05}, c1), c1, 1.4);
    for (int i = 0; i < 3; ++i)
      _lit(box(head, {0.48 + 0.07 * i, -0.05 + 0.09 * i, 0.42}, {0.05, 0.05, 0.05}, c1), c1, 1.4);
  } else if (kind == "cubes" || kind == "flames") {
    if (fx_node) return;  // a record holds one orbit at most
    // All ten pieces become children of this node, so moving or turning it carries them together.
    fx_node = rig->make_child<engine::Node3D>("fx_orbit");
    for (int i = 0; i < 10; ++i) {
      const double a = 2 * PI * i / 10;
      // fmod wraps the climb so that pieces stay between y 0.45 and 1.85: piece 3 is at 1.56,
      // while piece 4 wraps from 1.48 to 0.08 and sits at 0.53.
      const engine::Vec3 c{1.05 * std::sin(a), 0.45 + std::fmod(0.37 * i, 1.4), 0.55 * std::cos(a)};
      const std::string& colour = i % 2 == 0 ? c1 : c2;
      engine::MeshInstance3D* piece =
          kind == "cubes" ? box(fx_node, c, engine::Vec3(1, 1, 1) * (0.08 + 0.03 * (i % 3)), colour)
                          : cone(fx_node, c, 0.06 + 0.02 * (i % 3), 0.2, colour);
      _lit(piece, colour, 1.5);
    }
  } else if (kind == "lotus") {
    for (int i = 0; i < 8; ++i) {
      const double a = 2 * PI * i / 8;
      // Turning by -a points each petal's long side away from the centre: petal 2, at the right,
      // lies along x.
      _lit(
          sphere(rig, {0.95 * std::sin(a), 1.85 + 0.75 * std::cos(a), -0.7}, {0.3, 0.55, 0.05}, c1),
          c1, 0.8)
          ->rotation.z = -a;
    }
  } else if (kind == "ink") {
    for (int i = 0; i < 7; ++i) {
      const double x = -0.36 + 0.12 * i, y = 0.16 + 0.2 * (i % 3);
      // The last row number i % 3 sets both height and starting depth: 0.56, 0.50 and 0.44 from
      // the lowest row up.
      sphere(rig, {x, y, _body_surface_z(x, y, 0.56 - 0.06 * (i % 3), 0.005)}, {0.2, 0.15, 0.04},
             c1);
    }
    for (int s : {-1, 1}) sphere(head, {s * 0.42, 0.42, 0.32}, {0.2, 0.12, 0.05}, c1);
  } else if (kind == "lava") {
    // The z of a BODY point is only the depth handed to _body_surface_z, while HEAD points are
    // used as they stand.
    constexpr engine::Vec3 BODY[] = {{0.2, 0.8, 0.35},
                                     {-0.22, 0.58, 0.32},
                                     {0.05, 1.06, 0.32},
                                     {-0.3, 0.98, 0.24},
                                     {0.32, 0.5, 0.25}};
    constexpr engine::Vec3 HEAD[] = {{0.32, 0.4, 0.38}, {-0.35, 0.36, 0.36}, {0, 0.52, 0.28}};
    // On a baked body the cracks follow its surface, which lies in front of the primitive one.
    for (engine::Vec3 p : BODY)
      _lit(sphere(rig, {p.x, p.y, _body_surface_z(p.x, p.y, p.z, 0.005)}, {0.2, 0.07, 0.05}, c1),
           c1, 1.8);
    for (engine::Vec3 p : HEAD) _lit(sphere(head, p, {0.22, 0.06, 0.05}, c1), c1, 1.8);
    for (engine::Node3D* arm : arms)
      _lit(sphere(arm, {0, -0.2, 0.15}, {0.14, 0.06, 0.04}, c1), c1, 1.8);
  } else if (kind == "marshmallow") {
    // The stick is 0.8 long and centred at z 0.34, so it ends at 0.74, inside the marshmallow at
    // 0.76.
    box(hand, {0, -0.36, 0.34}, {0.03, 0.03, 0.8}, "8a5a36");
    _lit(sphere(hand, {0, -0.36, 0.76}, {0.17, 0.21, 0.17}, "ffd9a8"), "ffd9a8", 0.35);
  } else if (kind == "bulb") {
    // The socket ends at y 0.80 and the glass starts at 0.77, which leaves no gap.
    cone(head, {0, 0.74, 0}, 0.08, 0.12, "8d8f99", 0.08);
    _lit(sphere(head, {0, 0.92, 0}, {0.26, 0.3, 0.26}, c1), c1, 1.4);
  }
}

}  // namespace tumblo
