// Hero looks: the top, legs, hat and accessories of a look record, the small shared builders and
// the signature pieces of the common grades.

#include <cmath>
#include <numbers>

#include "src/characters/animal_model.hpp"

namespace tumblo {

namespace {

// Dresses a hero from its look record in a fixed order: top, legs, hat, then the extra entries.
// Items chosen in the outfit slots take precedence, so a body costume replaces the look's top and
// a chosen hat replaces its hat. Five skins can also carry baked signature pieces, and the same
// _has_signature test both enables those and drops the look entries they would clash with. The
// small builders at the end (goggles, crown, flower, brim, paw) are shared between garments and
// attach to the head or a given parent.
constexpr double PI = std::numbers::pi;

// Entry `i` of a look array when it is a text, else `fallback`.
std::string at(const engine::Json& arr, size_t i, std::string_view fallback) {
  // The array test has to come first, since size and index are meant for arrays only.
  if (arr.is_array() && i < arr.size() && arr[i].is_string()) return arr[i].get<std::string>();
  return std::string(fallback);
}

}  // namespace

// True only for the five listed skins, and only when the baked set is loaded and holds the brow
// anchor. The null test on v126 precedes its use, so callers that get true may rely on v126 being
// set.
bool AnimalModel::_has_signature() const {
  const bool common =
      skin_id == 24 || skin_id == 30 || skin_id == 36 || skin_id == 42 || skin_id == 48;
  return common && v126 && v126->anchors.contains("cp21c_r1_brow");
}

// Narrows the signature to the two skins whose signature includes headwear: the headband of 30 and
// the cap of 48. The other three keep the look's own hat.
bool AnimalModel::_has_signature_hat() const {
  return _has_signature() && (skin_id == 30 || skin_id == 48);
}

void AnimalModel::_chaos_outfit(std::string_view fur, std::string_view cream) {
  (void)fur;
  (void)cream;
  // A hero without a look record, or one whose rig is not built yet, is left untouched.
  if (!look || !rig) return;
  const engine::Json top = engine::arr_of(*look, "top");
  const std::string kind = at(top, 0, "none");
  // Each missing colour takes the one before it, so ["hoodie", "aa0000"] colours shirt, pocket and
  // folded hood alike. The order of the three declarations matters for this.
  const std::string c1 = at(top, 1, "ffffff"), c2 = at(top, 2, c1), c3 = at(top, 3, c2);
  const engine::Json hat = engine::arr_of(*look, "hat");
  // Read ahead of the top because the hoodie has to know whether a hood is worn.
  const std::string hat_kind = at(hat, 0, "none");
  // 1. top
  if (_body_choice() == "none") {
    auto cuff = [&](engine::Node3D* arm, engine::Vec3 p, double r, double t, std::string_view c) {
      return ring(arm, p, r, t, c);
    };
    if (kind == "jersey") {
      _shirt(c1, true);
      ring(rig, {0, 1.2, 0}, 0.31, 0.05, c2);
      for (engine::Node3D* arm : arms) cuff(arm, {0, -0.2, 0.02}, 0.155, 0.03, c2);
      _paw(rig, {0, 0.88, _az("chest_z", 0.42, 0.01)}, c2);
    } else if (kind == "hoodie") {
      _shirt(c1, true);
      if (!_v126_part(rig, "pocket", c2)) box(rig, {0, 0.7, 0.39}, {0.52, 0.18, 0.06}, c2);
      // The folded hood behind the neck is left out when the hat is a hood, since the hood is then
      // up on the head.
      if (hat_kind != "hood") sphere(rig, {0, 1.3, -0.32}, {0.95, 0.5, 0.46}, c3);
      for (int s : {-1, 1})
        box(rig, {s * 0.1, 1.0, _front_z(1.0, 0.41, 0.012)}, {0.03, 0.22, 0.03}, "fbfbf7");
    } else if (kind == "jacket") {
      _shirt(c1, true);
      // The factor s mirrors the tilt, so the upper ends of both strips lean towards the middle.
      for (int s : {-1, 1})
        box(rig, {s * 0.16, 0.98, _front_z(0.98, 0.4, 0)}, {0.14, 0.4, 0.04}, c2)->rotation.z =
            s * 0.35;
      box(rig, {0, 0.8, _front_z(0.8, 0.42, 0.01)}, {0.04, 0.55, 0.03}, "c8c8c8");
    } else if (kind == "vest") {
      _shirt(c1, false);
      if (!_v126_part(rig, "vestPanels", c2))
        for (int s : {-1, 1}) box(rig, {s * 0.2, 0.72, 0.4}, {0.16, 0.14, 0.05}, c2);
    } else if (kind == "coat") {
      _shirt(c1, true);
      // Both parts are requested before the test. Joining the calls with || would skip the front
      // whenever the tails exist. The primitive tails and panels appear only when neither part is
      // baked.
      const bool baked_tails = _v126_part(rig, "coatTails", c1) != nullptr;
      const bool baked_front = _v126_part(rig, "coatFront", c1) != nullptr;
      if (!baked_tails && !baked_front) {
        box(rig, {0, 0.55, -0.27}, {0.9, 0.72, 0.12}, c1)->rotation.x = 0.12;
        for (int s : {-1, 1}) box(rig, {s * 0.3, 0.55, 0.22}, {0.2, 0.6, 0.1}, c1);
      }
      for (int s : {-1, 1})
        box(rig, {s * 0.13, 0.9, _front_z(0.9, 0.41, 0.01)}, {0.05, 0.62, 0.03}, c2);
    } else if (kind == "robe") {
      _shirt(c1, true);
      // The skirt narrows from 0.64 at y 0.06 to 0.44 at y 0.78. The trim rings at 0.08 and 0.74
      // follow those two ends, so a change of shape has to move them too.
      cone(rig, {0, 0.42, 0}, 0.64, 0.72, c1, 0.44);
      ring(rig, {0, 0.08, 0}, 0.62, 0.04, c2);
      ring(rig, {0, 0.74, 0}, 0.47, 0.05, c2);
      box(rig, {0, 0.95, 0.41}, {0.08, 0.45, 0.03}, c2);
    } else if (kind == "overalls") {
      // For overalls and apron the first colour belongs to the garment on top, so the shirt
      // beneath takes the second.
      _shirt(c2, true);
      box(rig, {0, 0.82, 0.38}, {0.5, 0.38, 0.06}, c1);
      for (int s : {-1, 1}) {
        box(rig, {s * 0.2, 1.08, 0.35}, {0.07, 0.3, 0.05}, c1);
        sphere(rig, {s * 0.2, 0.98, 0.42}, {0.06, 0.06, 0.06}, "ffc93c");
      }
    } else if (kind == "apron") {
      _shirt(c2, true);
      box(rig, {0, 0.62, 0.42}, {0.6, 0.7, 0.05}, c1);
      ring(rig, {0, 0.78, 0}, 0.47, 0.025, c1);
    } else if (kind == "armor") {
      _shirt(c1, true);
      box(rig, {0, 0.88, 0.41}, {0.55, 0.42, 0.06}, c2);
      for (engine::Node3D* arm : arms) sphere(arm, {0, 0.05, 0}, {0.42, 0.26, 0.42}, c2);
      ring(rig, {0, 0.62, 0}, 0.48, 0.05, c2);
    }
  }
  // 2. legs
  const engine::Json legs = engine::arr_of(*look, "legs");
  const std::string legs_kind = at(legs, 0, "none");
  const std::string lc = at(legs, 1, "ffffff");
  // The robe's skirt already covers the legs. The test reads the kind from the look, so a robe
  // look gets no shorts or pants even when a body costume stands in for the robe.
  if ((legs_kind == "shorts" || legs_kind == "pants") && kind != "robe") {
    if (legs_kind == "shorts") {
      if (!_v126_part(rig, "shorts", lc)) sphere(rig, {0, 0.46, 0}, {0.97, 0.48, 0.77}, lc);
    } else {
      // Each leg is attached to its own foot so that it follows the step, and each falls back to a
      // sphere separately.
      for (int i = 0; i < 2; ++i)
        if (!_v126_part(feet[i], i == 0 ? "pantL" : "pantR", lc))
          sphere(feet[i], {0, 0.12, 0}, {0.36, 0.26, 0.4}, lc);
    }
    // The jersey test comes first, so no other top requests the baked stripe. The side boxes at
    // 0.47 sit near the edge of the shorts, whose half width is 0.485.
    if (kind == "jersey" && !_v126_part(rig, "shortsStripe", c2))
      for (int s : {-1, 1}) box(rig, {s * 0.47, 0.46, 0}, {0.03, 0.3, 0.2}, c2);
  }
  // 3. hat
  if (choice("hat") == "none" && !_has_signature_hat())
    _chaos_hat(hat_kind, at(hat, 1, "ffffff"), at(hat, 2, "ffffff"));
  // 4. accessories
  const engine::Json extra = engine::arr_of(*look, "extra");
  const bool sig = _has_signature();
  // True when a costume, wings or a backpack occupies the body or back, which is where the cape of
  // skin 42 would go.
  const bool costume_wings_pack =
      _body_choice() != "none" || choice("wings") != "none" || choice("backpack") != "none";
  for (const engine::Json& entry : extra) {
    const std::string k = at(entry, 0, "");
    // These entries give way to signature or chosen pieces. Skin 42 loses its look scarf even when
    // a body costume also keeps the signature scarf off, so a costume is worn without either. Skin
    // 30 gets its bandage from _build_signature instead. Without the signature set every entry is
    // built.
    if (sig) {
      if (skin_id == 42 && k == "scarf") continue;
      if (skin_id == 42 && k == "cape" && costume_wings_pack) continue;
      if (skin_id == 30 && k == "bandage") continue;
      if (skin_id == 30 && k == "pack" && choice("backpack") != "none") continue;
    }
    _chaos_extra(entry);
  }
}

// Takes c1 as the main colour and c2 as the accent. An unknown kind, "none" included, builds
// nothing. The caller passes views of temporary strings, which live only until this call returns,
// so the colours must not be kept.
void AnimalModel::_chaos_hat(std::string_view kind, std::string_view c1, std::string_view c2) {
  if (!head) return;
  engine::Node3D* h = head;
  if (kind == "cap_back" || kind == "crown_cap") {
    sphere(h, {0, 0.44, -0.02}, {1.38, 0.56, 1.02}, c1);
    // The bill sits at negative z, behind the head.
    if (!_v126_part(h, "capBill", c2))
      box(h, {0, 0.38, -0.62}, {0.72, 0.07, 0.44}, c2)->rotation.x = -0.2;
    sphere(h, {0, 0.72, -0.02}, {0.1, 0.1, 0.1}, c2);
    if (kind == "crown_cap") _crown({0, 0.78, 0}, "ffc93c");
  } else if (kind == "aviator") {
    sphere(h, {0, 0.32, -0.12}, {1.5, 0.85, 1.0}, c1);
    for (int s : {-1, 1}) sphere(h, {s * 0.66, -0.12, -0.04}, {0.22, 0.52, 0.42}, c1);
    _goggles(c2);
  } else if (kind == "goggles") {
    _goggles(c2);
  } else if (kind == "box") {
    // Flaps and tape are requested only once the parcel itself exists, so baked and primitive
    // pieces do not mix. The paw takes c1 on the baked parcel but c2 on the primitive box, which
    // is itself c1.
    const bool baked = _v126_part(h, "parcel", c1) != nullptr;
    if (baked) {
      _v126_part(h, "parcelFlaps", c1);
      _v126_part(h, "parcelTape", c2);
      _paw(h, {0, 0.62, 0.515}, c1);
    } else {
      box(h, {0, 0.66, -0.04}, {1.38, 0.6, 1.08}, c1);
      box(h, {0, 0.97, -0.04}, {1.42, 0.05, 0.22}, c2);
      for (int s : {-1, 1})
        box(h, {s * 0.6, 1.0, -0.04}, {0.36, 0.04, 1.02}, c1)->rotation.z = s * 0.55;
      // The front face of the box is at z -0.04 + 0.54 = 0.50, so the paw at 0.51 stands out from
      // it.
      _paw(h, {0, 0.62, 0.51}, c2);
    }
  } else if (kind == "hood") {
    sphere(h, {0, 0.1, -0.16}, {1.62, 1.38, 1.02}, c1);
    for (int s : {-1, 1}) cone(h, {s * 0.45, 0.78, -0.12}, 0.17, 0.34, c1)->rotation.z = -s * 0.3;
    _lit(ring(h, {0, -0.36, 0}, _az("head_rx_m036", 0.62, 0.03), 0.05, c2), c2, 1.2);
    // With the baked set loaded, the hero's own ears are hidden and the two cones on the hood
    // stand in for them. Nothing here shows them again.
    if (v126)
      for (engine::Node3D* e : ears) e->visible = false;
  } else if (kind == "bandana") {
    sphere(h, {0, 0.36, -0.02}, {1.46, 0.36, 1.02}, c1);
    for (int i = 0; i < 3; ++i) sphere(h, {-0.22 + 0.22 * i, 0.4, 0.46}, {0.06, 0.06, 0.06}, c2);
    sphere(h, {0.52, 0.38, -0.36}, {0.2, 0.15, 0.15}, c1);
    for (int i = 0; i < 2; ++i)
      box(h, {0.62 + 0.06 * i, 0.24, -0.42}, {0.1, 0.28, 0.04}, c1)->rotation.z = 0.4 + 0.3 * i;
  } else if (kind == "straw" || kind == "explorer") {
    const bool straw = kind == "straw";
    _brim(0.5, straw ? 1.02 : 0.9, c1);
    sphere(h, {0, 0.64, 0}, {0.95, 0.52, 0.85}, c1);
    // A straw hat spends c2 on the flower, so its band has a fixed colour. The explicit
    // string_view gives both branches of the choice one type.
    ring(h, {0, 0.58, 0}, 0.46, 0.045, straw ? std::string_view("c8924a") : c2);
    if (straw)
      _flower({0.38, 0.68, 0.3}, c2);
    else
      sphere(h, {0.42, 0.72, 0.1}, {0.12, 0.3, 0.06}, "6fbf5a")->rotation.z = -0.5;
  } else if (kind == "tophat") {
    _brim(0.55, 0.72, c1);
    // The cylinder starts at y 0.56, right on the brim at 0.55, and widens slightly upwards.
    cone(h, {0, 0.92, 0}, 0.42, 0.72, c1, 0.46);
    ring(h, {0, 0.66, 0}, 0.43, 0.05, c2);
    sphere(h, {0.36, 1.05, -0.05}, {0.12, 0.5, 0.06}, c2)->rotation.z = -0.45;
  } else if (kind == "moon") {
    sphere(h, {0, 0.46, -0.02}, {1.24, 0.46, 0.96}, c1);
    _lit(ring(h, {0.05, 1.02, -0.05}, 0.28, 0.06, c2), c2, 1.0)->rotation.x = PI / 2;
    sphere(h, {0.16, 1.08, -0.03}, {0.34, 0.34, 0.14}, c1);
  } else if (kind == "beanie") {
    sphere(h, {0, 0.46, -0.06}, {1.46, 0.62, 1.0}, c1);
    ring(h, {0, 0.24, -0.02}, 0.71, 0.07, c2);
    sphere(h, {0, 0.8, -0.04}, {0.26, 0.26, 0.26}, c2);
  } else if (kind == "horns" || kind == "general") {
    sphere(h, {0, 0.44, -0.04}, {1.42, 0.6, 1.02}, c1);
    ring(h, {0, 0.24, -0.02}, 0.71, 0.055, c2);
    if (kind == "horns") {
      for (int s : {-1, 1}) {
        // Two cones make one bent horn: the lower leans out by 1.0 and ends near (0.95, 0.76),
        // where the upper begins with a lean of just 0.35. Changing one angle opens the joint.
        cone(h, {s * 0.74, 0.62, 0}, 0.12, 0.5, c2)->rotation.z = -s * 1.0;
        cone(h, {s * 0.96, 0.9, 0}, 0.07, 0.3, c2)->rotation.z = -s * 0.35;
      }
      _lit(sphere(h, {0, 0.48, 0.47}, {0.18, 0.18, 0.05}, "8fe9ff"), "8fe9ff", 0.9);
    } else {
      cone(h, {0, 0.86, 0}, 0.1, 0.4, c2);
      sphere(h, {0, 0.46, 0.48}, {0.22, 0.16, 0.05}, c2);
    }
  } else if (kind == "emperor") {
    cone(h, {0, 0.74, 0}, 0.46, 0.5, c1, 0.4);
    box(h, {0, 1.0, 0}, {1.1, 0.05, 0.6}, c1);
    // The strips hang from the front edge of the plate, which is 0.6 deep and so ends at z 0.3.
    // They cover x -0.4 to 0.4.
    for (int i = 0; i < 5; ++i) box(h, {-0.4 + 0.2 * i, 0.88, 0.3}, {0.03, 0.22, 0.03}, c2);
    _lit(sphere(h, {0, 0.74, 0.46}, {0.13, 0.13, 0.13}, c2), c2, 0.3);
  } else if (kind == "leaf") {
    for (int i = 0; i < 7; ++i) {
      const double a = 2 * PI * i / 7;
      // Turning by a points each leaf's long side outwards. With seven leaves the colours cannot
      // alternate all the way round, so leaves 6 and 0 are neighbours in c1.
      sphere(h, {0.64 * std::sin(a), 0.42, 0.46 * std::cos(a)}, {0.2, 0.1, 0.34},
             i % 2 == 0 ? c1 : c2)
          ->rotation.y = a;
    }
  } else if (kind == "monogoggle") {
    ring(h, {0, 0.32, 0}, 0.71, 0.035, "6b4a30");
    ring(h, {0.27, 0.05, 0.5}, 0.16, 0.05, c1)->rotation.x = PI / 2;
    _lit(sphere(h, {0.27, 0.05, 0.52}, {0.24, 0.24, 0.03}, c2), c2, 0.5);
  } else if (kind == "kitsune") {
    // One rotation serves both the mask and its marks, which keeps the marks flat against it.
    const engine::Vec3 turn{0, 0.7, -0.4};
    sphere(h, {0.48, 0.44, 0.26}, {0.42, 0.5, 0.14}, c1)->rotation = turn;
    for (int i = 0; i < 2; ++i)
      box(h, {0.52 + 0.07 * i, 0.47, 0.34}, {0.03, 0.14, 0.02}, c2)->rotation = turn;
    for (double x : {0.36, 0.6}) cone(h, {x, 0.74, 0.2}, 0.06, 0.14, c1)->rotation.z = -0.4;
  } else if (kind == "witch") {
    _brim(0.5, 0.95, c1);
    cone(h, {0.06, 0.98, -0.02}, 0.48, 1.0, c1, 0.02)->rotation.z = -0.25;
    _lit(ring(h, {0, 0.58, 0}, 0.47, 0.05, c2), c2, 1.2);
    _lit(sphere(h, {0.2, 0.8, 0.38}, {0.1, 0.1, 0.1}, c2), c2, 1.4);
  } else if (kind == "stargoggles") {
    ring(h, {0, 0.42, 0}, 0.69, 0.03, c2);
    for (int s : {-1, 1}) {
      _lit(sphere(h, {s * 0.26, 0.43, 0.38}, {0.3, 0.28, 0.05}, c1), c1, 0.8);
      ring(h, {s * 0.26, 0.43, 0.37}, 0.15, 0.04, c2)->rotation.x = PI / 2;
    }
  }
}

// Shared by the aviator hat and the plain goggles, and relies on the caller having checked head.
// Both depths given to _az are 0.02 larger for the lens than for its rim, which keeps the glass in
// front.
void AnimalModel::_goggles(std::string_view lens) {
  ring(head, {0, 0.42, 0}, _az("head_rx_042", 0.69, 0.025), 0.03, "3a2a20");
  for (int s : {-1, 1}) {
    ring(head, {s * 0.25, 0.43, _az("goggle_z", 0.37, 0.03)}, 0.15, 0.045, "4a3426")->rotation.x =
        PI / 2;
    _lit(sphere(head, {s * 0.25, 0.43, _az("goggle_z", 0.39, 0.05)}, {0.24, 0.22, 0.04}, lens),
         lens, 0.35);
  }
}

// Here p is the centre of the band. The points are centred 0.22 above it and are 0.28 tall, so
// they start at 0.08, below the band's top at 0.11, and show no gap. For the cap, p.y of 0.78 puts
// them at 1.00.
void AnimalModel::_crown(engine::Vec3 p, std::string_view colour) {
  _lit(cone(head, p, 0.37, 0.22, colour, 0.4), colour, 0.25);
  for (int i = 0; i < 5; ++i) {
    const double a = 2 * PI * i / 5;
    _lit(cone(head, p + engine::Vec3{0.35 * std::sin(a), 0.22, 0.35 * std::cos(a)}, 0.1, 0.28,
              colour),
         colour, 0.25);
  }
  sphere(head, p + engine::Vec3{0, 0.02, 0.4}, {0.12, 0.14, 0.06}, "e8433f");
}

// The petals lie in the xy plane, 72 degrees apart, so the flower faces forward, and the yellow
// centre sits 0.04 ahead of them.
void AnimalModel::_flower(engine::Vec3 p, std::string_view colour) {
  for (int i = 0; i < 5; ++i) {
    const double a = 2 * PI * i / 5;
    sphere(head, p + engine::Vec3{0.09 * std::cos(a), 0.09 * std::sin(a), 0}, {0.12, 0.12, 0.12},
           colour);
  }
  sphere(head, p + engine::Vec3{0, 0, 0.04}, {0.08, 0.08, 0.08}, "ffd84a");
}

// Equal radii and a height of 0.05 turn the cone into a flat disc centred on y.
void AnimalModel::_brim(double y, double r, std::string_view colour) {
  cone(head, {0, y, 0}, r, 0.05, colour, r);
}

// The middle toe is the highest: the offsets come to 0.07, 0.09 and 0.07 above p. All pieces face
// +z, so the parent's front has to as well.
void AnimalModel::_paw(engine::Node3D* parent, engine::Vec3 p, std::string_view colour) {
  sphere(parent, p, {0.14, 0.11, 0.03}, colour);
  for (int i = 0; i < 3; ++i)
    sphere(parent, p + engine::Vec3{-0.07 + 0.07 * i, 0.09 - 0.02 * std::abs(i - 1), 0},
           {0.05, 0.05, 0.05}, colour);
}

// Attaches the baked pieces that belong to a signature skin. Rig, arms and head have to exist
// before the call, as only the signature itself is tested.
void AnimalModel::_build_signature() {
  if (!_has_signature()) return;
  // Accepts null, so a part that could not be attached is passed over and the others still follow.
  auto named = [](engine::MeshInstance3D* node, const char* name) {
    if (node) node->set_name(name);
  };
  if ((skin_id == 24 || skin_id == 42) && _body_choice() == "none")
    named(_v126_part(rig, "sig_scarf"), "SignatureScarf");
  if (skin_id == 24 || skin_id == 30 || skin_id == 36) {
    // Both pads carry the same name but hang from different arms, so they are not siblings.
    named(_v126_part(arms[0], "sig_padsL"), "SignaturePawPads");
    named(_v126_part(arms[1], "sig_padsR"), "SignaturePawPads");
  }
  if (skin_id == 30) {
    // The parent node holds the place on the cheek and the turn to its surface, so the strips only
    // need to cross about their own centre.
    auto* plaster = head->make_child<engine::Node3D>("SignatureBandage");
    plaster->position = {0.455, -0.137, 0.444};
    plaster->rotation.y = 0.43;
    for (double r : {-0.75, 0.75})
      sphere(plaster, {0, 0, 0}, {0.158, 0.053, 0.029}, "f6d49c")->rotation.z = r;
  }
  // Everything below is headwear and gives way to a chosen hat or head accessory. Scarf, pads and
  // bandage are built above this return so that they stay on regardless.
  if (!_has_signature_hat() || choice("hat") != "none" || choice("head") != "none") return;
  if (skin_id == 30) named(_v126_part(head, "sig_headband"), "SignatureHeadband");
  // The cap comes with goggles by name and place, so chosen glasses keep it off as well.
  if (skin_id == 48 && choice("glasses") == "none")
    named(_v126_part(head, "sig_cap"), "SignatureAviator");
}

}  // namespace tumblo
