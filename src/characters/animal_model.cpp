/*
 * Builds a character as a tree of scene nodes, using baked parts when the skin has a baked set and
 * coloured primitives otherwise. The build runs once in a fixed order: identity and colours, body,
 * limbs, tail, head, outfit, then a first pose and batching. Later steps read what earlier ones
 * stored, such as species, look, v126, the colours and the arm and head nodes, so reordering them
 * breaks the result. Helpers for spheres, boxes, cones and rings draw on static material and mesh
 * caches shared between models, so a cached object must not be altered for the sake of one piece.
 */
#include "src/characters/animal_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/scene3d/primitive_meshes.hpp"
#include "src/characters/legacy_face.hpp"

namespace tumblo {

namespace {

constexpr double PI = std::numbers::pi;
constexpr const char* MOUTH = "5a2430";
constexpr const char* TEETH = "fffff4";
constexpr const char* TONGUE = "ff7a8a";
// Each key is looked up as a baked part named "face_" plus the key, so "smile" becomes
// "face_smile". A set may lack some of them.
constexpr std::array<const char*, 7> SEATED_KEYS = {"smile", "grin",      "open",      "wide",
                                                    "o",     "card_soft", "happy_soft"};

// Shortest round-trip text of a number for cache keys.
std::string num(double v) {
  // Nine significant digits are kept, so sizes that agree that far share one key: 0.25 gives
  // "0.25" and 1.0 gives "1".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

const char* side_letter(int side) {
  return side < 0 ? "L" : "R";
}

}  // namespace

// Static, so entries outlive the model that made them and are reused by the next one. mat() and
// glow() both store here.
std::unordered_map<std::string, std::shared_ptr<engine::Material>> AnimalModel::mats;
std::unordered_map<std::string, std::shared_ptr<engine::ArrayMesh>> AnimalModel::geometry;
std::unordered_map<std::string, std::vector<std::shared_ptr<engine::Material>>>
    AnimalModel::eye_atlas_cache;

AnimalModel::AnimalModel(engine::Rng* rng)
    : engine::Node3D("AnimalModel"), _rng_in(rng), _rng_own(0x7a11) {}

AnimalModel::~AnimalModel() = default;

// --- materials ---

std::shared_ptr<engine::Material> AnimalModel::mat(std::string_view colour, double metal) {
  // Colour and metal are joined without a separator, for example "a57da9" and 0.25 give
  // "a57da90.25". This stays unambiguous as long as colours have the same length.
  const std::string key = std::string(colour) + num(metal);
  auto it = mats.find(key);
  if (it != mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->albedo = engine::Color::hex(colour);
  // A metallic material is smoother and gets no rim light. ring() relies on this by passing 0.25.
  if (metal > 0) {
    m->roughness = 0.3;
    m->metallic = metal;
  } else {
    m->roughness = 0.58;
    m->rim_enabled = true;
    m->rim = 0.55;
    m->rim_tint = 0.7;
  }
  mats.emplace(key, m);
  return m;
}

std::shared_ptr<engine::Material> AnimalModel::glow(std::string_view colour, double energy,
                                                    bool two_sided) {
  // The prefix keeps these keys apart from those of mat() in the shared map, since "g" cannot
  // begin a hex colour. Energy and sidedness are in the key because both change the material.
  const std::string key = "glow" + std::string(colour) + num(energy) + (two_sided ? "1" : "0");
  auto it = mats.find(key);
  if (it != mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->albedo = engine::Color::hex(colour);
  m->roughness = 0.5;
  // At zero energy emission is left alone, which gives a plain material without the rim light that
  // mat() would add.
  if (energy > 0) {
    m->emission_enabled = true;
    m->emission = engine::Color::hex(colour);
    m->emission_energy = energy;
  }
  if (two_sided) m->cull = engine::CullMode::Disabled;
  mats.emplace(key, m);
  return m;
}

std::shared_ptr<engine::Material> AnimalModel::_own_copy(std::string_view colour,
                                                         double roughness) {
  // Copying the cached material lets the caller change this one without recolouring other pieces.
  // The copy is not put in the cache, so each call makes a new one.
  auto m = std::make_shared<engine::Material>(*mat(colour));
  m->rim_enabled = false;
  m->roughness = roughness;
  return m;
}

engine::MeshInstance3D* AnimalModel::_lit(engine::MeshInstance3D* piece, std::string_view colour,
                                          double energy) {
  // Replaces the material the piece was created with; the piece is returned so that the call can
  // wrap a primitive helper.
  piece->material_override = glow(colour, energy);
  return piece;
}

// --- primitive kit ---

std::shared_ptr<engine::ArrayMesh> AnimalModel::_geo(
    const std::string& key, const std::function<engine::MeshArrays()>& make) {
  // On a hit, make is never called, so the key must contain every value that shapes the mesh.
  // Leaving one out would hand back a mesh of the wrong size.
  auto it = geometry.find(key);
  if (it != geometry.end()) return it->second;
  auto mesh = std::make_shared<engine::ArrayMesh>();
  mesh->add_surface(make());
  geometry.emplace(key, mesh);
  return mesh;
}

engine::MeshInstance3D* AnimalModel::_piece(engine::Node3D* parent, std::string_view name,
                                            std::shared_ptr<engine::ArrayMesh> mesh,
                                            std::shared_ptr<engine::Material> m) {
  auto* node = parent->make_child<engine::MeshInstance3D>(std::string(name), std::move(mesh));
  // The colour is set on the node and not on the mesh, which is what allows one cached mesh to
  // serve pieces of different colours.
  node->material_override = std::move(m);
  return node;
}

engine::MeshInstance3D* AnimalModel::sphere(engine::Node3D* parent, engine::Vec3 centre,
                                            engine::Vec3 extents, std::string_view colour) {
  // Small spheres get a coarser mesh, but only with a baked set. The largest extent decides:
  // {0.44, 0.15, 0.36} is coarse, while {0.45, 0.32, 0.16} is not, because the limit itself is
  // excluded.
  const bool lo = v126 && std::max({extents.x, extents.y, extents.z}) < 0.45;
  auto mesh = lo ? _geo("sphere_lo", [] { return engine::sphere_arrays(0.5, 1.0, 16, 8); })
                 : _geo("sphere", [] { return engine::sphere_arrays(0.5, 1.0, 20, 10); });
  auto* node = _piece(parent, "sphere", mesh, mat(colour));
  node->position = centre;
  // The shared mesh has radius 0.5 and height 1, so the extents are full widths and not radii:
  // 0.92 makes a piece 0.92 wide.
  node->scale = extents;
  return node;
}

engine::MeshInstance3D* AnimalModel::box(engine::Node3D* parent, engine::Vec3 centre,
                                         engine::Vec3 size, std::string_view colour) {
  // Unlike spheres, boxes carry their size in the mesh and leave the node scale at its default.
  // Each distinct size therefore adds a cache entry, and the commas keep neighbouring numbers from
  // running together.
  auto mesh = _geo("box" + num(size.x) + "," + num(size.y) + "," + num(size.z),
                   [size] { return engine::box_arrays(size); });
  auto* node = _piece(parent, "box", mesh, mat(colour));
  node->position = centre;
  return node;
}

engine::MeshInstance3D* AnimalModel::cone(engine::Node3D* parent, engine::Vec3 centre, double r,
                                          double h, std::string_view colour, double top) {
  // r is the radius at the base and top the one at the upper end, so a nonzero top gives a
  // truncated cone.
  auto mesh = _geo("cone" + num(top) + "," + num(r) + "," + num(h),
                   [=] { return engine::cylinder_arrays(top, r, h, 20); });
  auto* node = _piece(parent, "cone", mesh, mat(colour));
  node->position = centre;
  return node;
}

engine::MeshInstance3D* AnimalModel::ring(engine::Node3D* parent, engine::Vec3 centre, double r,
                                          double thickness, std::string_view colour) {
  // thickness is the radius of the tube, not its full width: r 0.36 with thickness 0.022 runs from
  // 0.338 to 0.382. The ring lies flat until the caller turns it.
  auto mesh = _geo("ring" + num(r) + "," + num(thickness),
                   [=] { return engine::torus_arrays(r - thickness, r + thickness, 24, 8); });
  auto* node = _piece(parent, "ring", mesh, mat(colour, 0.25));
  node->position = centre;
  return node;
}

void AnimalModel::ear(engine::Node3D* parent, int side, std::string_view fur) {
  auto* pivot = parent->make_child<engine::Node3D>(std::string("ear") + side_letter(side));
  pivot->position = {side * 0.45, 0.43, 0};
  // The sign is opposite to the side, so both ears lean outwards: the left ear at x -0.45 turns by
  // +0.18 and the right one by -0.18.
  pivot->rotation.z = -side * 0.18;
  // The pivot is registered before the baked branch returns, so both kinds of ear end up in the
  // list.
  ears.push_back(pivot);
  if (v126) {
    _v126_part(pivot, side < 0 ? "earL" : "earR");
    return;
  }
  // Wedges are made per ear, not cached.
  auto wedge = std::make_shared<engine::ArrayMesh>();
  wedge->add_surface(engine::prism_arrays({0.46, 0.62, 0.35}));
  _piece(pivot, "wedge", wedge, mat(fur));
  auto inner = std::make_shared<engine::ArrayMesh>();
  inner->add_surface(engine::prism_arrays({0.28, 0.36, 0.04}));
  // Moved forward so that the thin inner wedge shows at the front instead of being buried in the
  // outer one.
  _piece(pivot, "wedge", inner, mat("e6a299"))->position = {0, 0.005, 0.185};
}

void AnimalModel::_shirt(std::string_view colour, bool sleeves) {
  // There is no rig before build() creates it, and then the call does nothing. Sleeves also need
  // the arm nodes, so limbs must be built first; parenting sleeves to the arms makes them follow
  // arm movement.
  if (!rig) return;
  if (v126) {
    _v126_part(rig, "shirt", colour);
    if (sleeves) {
      _v126_part(arms[0], "sleeveL", colour);
      _v126_part(arms[1], "sleeveR", colour);
    }
    return;
  }
  // Wider and deeper than the primitive body, 0.98 against 0.92 and 0.8 against 0.72, so the fur
  // does not poke through at the sides.
  sphere(rig, {0, 0.84, 0}, {0.98, 0.86, 0.8}, colour);
  if (sleeves)
    for (engine::Node3D* arm : arms) sphere(arm, {0, -0.08, 0.02}, {0.32, 0.33, 0.35}, colour);
}

bool AnimalModel::_has_seated_face() const {
  // This one part stands for the whole set of baked mouths; the other keys are checked one by one
  // when the mouths are built.
  return v126 && v126->part("face_smile") != nullptr;
}

engine::Node3D* AnimalModel::mouth(std::string_view key) const {
  // Returns null for a key that was not built, so callers must test the result. "card_soft", for
  // instance, is not among the primitive mouths.
  for (const auto& [k, node] : mouths)
    if (k == key) return node;
  return nullptr;
}

std::string AnimalModel::hero() const {
  // Before build() there is no look, and the name is empty.
  return look ? engine::str_of(*look, "hero") : std::string();
}

bool AnimalModel::_dizo_polish() const {
  return v126 && hero() == "Dizo";
}

// --- build ---

void AnimalModel::build(int skin, const engine::Json& clothes) {
  // A second call is ignored even with another skin or other clothes; a different character needs
  // a new model.
  if (_built) return;
  _built = true;
  // 1. identity
  skin_id = std::clamp(skin, 0, 53);
  // Anything but a JSON object is replaced by an empty one, so later lookups can count on an
  // object.
  outfit = clothes.is_object() ? clothes : engine::Json::object();
  species = std::string(species_for_skin(skin_id));
  look = _skin_look(skin_id);
  v126 = _v126_for(*look);
  // 2. rig and colours
  rig = make_child<engine::Node3D>("rig");
  _fur = std::string(FURS[skin_id]);
  // A fur colour in the look overrides the one from the table. This has to come before the limb
  // colour, which is derived from _fur, just as the toe colour is derived from _cream.
  if (const std::string own = engine::str_of(*look, "fur"); !own.empty()) _fur = own;
  _cream = cream_for(skin_id, species, *look);
  _limb = limb_for(species, _fur);
  _toe = toe_for(species, _cream);
  // 3. sculpted face
  if (v126_enabled && !legacy_models) _build_sculpted_face();
  // 4-6. body, limbs, tail
  _build_body();
  _build_limbs();
  _build_tail();
  // 7-14. head
  head = rig->make_child<engine::Node3D>("head");
  head->position = {0, 1.55, 0.02};
  _build_head();
  // 15. outfit base
  if (look->empty())
    _build_classic_outfit();
  else
    _chaos_outfit(_fur, _cream);
  // 16. outfit slots and signature pieces
  _apply_costume();
  _build_signature();
  // 17. head scale and height
  const double s = look->empty() ? 1.18 : 1.27;
  // The scale acts about the head node, so everything attached to it grows along. Lifting by 0.11
  // makes up for the growth downwards: the primitive head's bottom is at 1.55 - 0.585 = 0.965
  // before, and at 1.66 - 0.585 * 1.18, about 0.97, after.
  head->scale = {s, s, s};
  head->position.y += 0.11;
  // 18. first pose settles the springs and records the foot rests
  pose(0, "idle");
  // 19. static batching
  _batch_static_meshes(rig);
}

// The first class that accepts the skin wins, so the order matters if more than one does. When
// none does, legacy_face stays null and the head is built from baked parts or primitives.
void AnimalModel::_build_sculpted_face() {
  if (LegacyFace::supports(skin_id))
    legacy_face = std::make_shared<LegacyFace>();
  else if (LegacySpeciesFace::covers(skin_id))
    legacy_face = std::make_shared<LegacySpeciesFace>();
  else if (LegacyKittyFace::covers(skin_id))
    legacy_face = std::make_shared<LegacyKittyFace>();
}

void AnimalModel::_build_body() {
  // A baked set without a body part falls through to the primitive body.
  if (v126 && v126->part("body")) {
    _v126_part(rig, "body");
    return;
  }
  sphere(rig, {0, 0.78, 0}, {0.92, 1.03, 0.72}, _fur);
  const engine::Json top = engine::arr_of(*look, "top");
  // The tests run from left to right, so top[0] is read only once the array is known to have an
  // entry. An entry that is not a string counts as no top.
  const bool no_top = look->empty() || top.empty() || !top[0].is_string() || top[0] == "none";
  // The belly patch reaches z 0.31 + 0.1 = 0.41, in front of the body's 0.36, and would show
  // through clothing, so it is left out when the character wears a costume or top.
  if (!_has_body_costume() && no_top) sphere(rig, {0, 0.68, 0.31}, {0.61, 0.66, 0.2}, _cream);
}

void AnimalModel::_build_limbs() {
  const engine::Json shoes = engine::arr_of(*look, "shoes");
  // Shoes need two strings, the shoe colour and the trim colour. With fewer or other values the
  // feet are bare.
  const bool shod = shoes.size() >= 2 && shoes[0].is_string() && shoes[1].is_string();
  const std::string shoe = shod ? shoes[0].get<std::string>() : "";
  const std::string trim = shod ? shoes[1].get<std::string>() : "";
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the left side and 1 the right, for feet and arms alike. _shirt() depends on this
    // when it picks the sleeves.
    const int s = i == 0 ? -1 : 1;
    const std::string L = side_letter(s);
    engine::Node3D* foot = rig->make_child<engine::Node3D>("foot" + L);
    // The pivot height and the offsets below belong together: the sole's underside is at 0.29 -
    // 0.21 - 0.045 = 0.035 and a bare foot's at 0.29 - 0.08 - 0.19 = 0.02, both just above the
    // rig's origin.
    foot->position = {s * 0.27, 0.29, 0};
    feet[i] = foot;
    if (shod) {
      if (v126) {
        _v126_part(foot, "leg" + L);
        _v126_part(foot, "shoe" + L, shoe);
        _v126_part(foot, "sole" + L);
        _v126_part(foot, "trim" + L, trim);
      } else {
        sphere(foot, {0, 0.08, 0}, {0.3, 0.3, 0.32}, _limb);
        sphere(foot, {0, -0.07, 0.15}, {0.42, 0.34, 0.58}, shoe);
        box(foot, {0, -0.21, 0.16}, {0.44, 0.09, 0.62}, "fbfbf7");
        sphere(foot, {0, -0.15, 0.4}, {0.32, 0.17, 0.2}, "fbfbf7");
        box(foot, {0, 0, 0.3}, {0.22, 0.04, 0.12}, trim);
      }
    } else if (v126) {
      _v126_part(foot, "foot" + L);
    } else {
      // Duck and penguin feet take the toe colour throughout, where other species have
      // limb-coloured feet with toe-coloured tips.
      const bool webbed = species == "duck" || species == "penguin";
      sphere(foot, {0, -0.08, 0.13}, {0.38, 0.38, 0.52}, webbed ? _toe : _limb);
      sphere(foot, {0, -0.1, 0.3}, {0.29, 0.19, 0.2}, _toe);
    }
    engine::Node3D* arm = rig->make_child<engine::Node3D>("arm" + L);
    arm->position = {s * 0.43, 0.97, 0};
    arms[i] = arm;
    if (v126) {
      _v126_part(arm, "arm" + L);
    } else {
      sphere(arm, {s * 0.04, -0.15, 0.02}, {0.28, 0.43, 0.31}, _limb);
      sphere(arm, {s * 0.05, -0.36, 0.04}, {0.2, 0.2, 0.2}, species == "panda" ? _cream : _limb);
    }
  }
}

void AnimalModel::_build_tail() {
  tail = rig->make_child<engine::Node3D>("tail");
  // The pivot sits left of centre, which suits the sweeping cat and fox tails. Short tails add
  // 0.38 in x to return to the middle of the back.
  tail->position = {-0.38, 0.5, -0.25};
  if (v126 && v126->part("tail")) {
    _v126_part(tail, "tail");
    return;
  }
  auto ball = [&](engine::Vec3 c, double d, const std::string& col) {
    sphere(tail, c, {d, d, d}, col);
  };
  if (species == "cat") {
    // The pivot itself is still created, so tail is not null here, merely empty. The same goes for
    // a species without a branch below.
    if (legacy_face) return;  // the sculpted face brings its own tail
    for (int i = 0; i <= 8; ++i) {
      const double th = 0.25 * i;
      // Nine shrinking balls overlap into a curl. The sine peaks near i = 6 and then falls, so the
      // tip bends back: x is about -0.56 at i = 6 and -0.51 at i = 8. The last three balls are
      // cream.
      ball({-0.56 * std::sin(th), 0.077 * i, -0.05}, 0.23 - 0.009 * i, i >= 6 ? _cream : _fur);
    }
  } else if (species == "bear") {
    ball({0.38, 0.05, -0.12}, 0.24, _fur);
  } else if (species == "bunny") {
    ball({0.38, 0, -0.12}, 0.36, _cream);
  } else if (species == "panda") {
    ball({0.38, 0.02, -0.1}, 0.2, "2b2d36");
  } else if (species == "fox") {
    for (int i = 0; i <= 6; ++i) {
      const double u = i / 6.0;
      // The sine term makes the tail bushy in the middle: the diameter is 0.3 at both ends and
      // 0.46 at i = 3.
      ball({-0.1 - 0.25 * u, 0.55 * u, -0.12 - 0.1 * u}, 0.3 + 0.16 * std::sin(PI * u),
           i >= 5 ? _cream : _fur);
    }
  } else if (species == "duck" || species == "penguin") {
    sphere(tail, {0.38, 0.05, -0.12}, {0.3, 0.16, 0.26}, _fur);
  } else if (species == "koala") {
    ball({0.38, 0, -0.1}, 0.16, _fur);
  }
}

void AnimalModel::_build_head() {
  // Takes precedence over the baked head too, and skips everything below, including ears, eyes and
  // mouths.
  if (legacy_face) {  // the sculpted face builds the head (steps 8 to 14)
    legacy_face->build(*this, _fur, _cream);
    return;
  }
  const bool baked = v126 != nullptr;
  // Frogs count as beaked here because they likewise go without cheeks and muzzle pads.
  const bool beaked = species == "duck" || species == "penguin" || species == "frog";
  // 9. shell
  if (baked) {
    _v126_part(head, "head");
    for (const BakedSet::Part& p : v126->parts)
      if (p.name.rfind("hd_", 0) == 0) _v126_part(head, p.name);
  } else {
    sphere(head, {0, 0, 0}, {1.48, 1.17, 1.0}, _fur);
    if (!beaked) _build_cheeks();
  }
  // 10. species pieces
  if (!baked)
    _build_species_head();
  else if (species != "cat")
    _v126_ears();
  // 11. per side
  for (int s : {-1, 1}) {
    // Cat ears are made here for both kinds of head, as ear() chooses between baked part and
    // wedges itself. That is why the baked branch above leaves cats out.
    if (species == "cat") ear(head, s, _fur);
    if (!baked && !beaked) sphere(head, {s * 0.18, -0.24, 0.445}, {0.45, 0.32, 0.16}, _cream);
    if (!baked)
      _lit(sphere(head, {s * 0.47, -0.19, 0.38}, {0.27, 0.14, 0.06}, "ff9fc0"), "ff9fc0", 0.15);
    if (!baked && species == "panda") sphere(head, {s * 0.3, 0, 0.4}, {0.36, 0.44, 0.15}, "2b2d36");
    _build_eye(s, _fur);
    if (!baked && (species == "cat" || species == "bunny" || species == "fox")) {
      for (int i = 0; i < 2; ++i) {
        auto* w = box(head, {s * 0.56, -0.24 - 0.07 * i, 0.41}, {0.21, 0.016, 0.016}, "a46b40");
        // The two whiskers fan out: the upper one rises outwards by 0.1 and the lower one drops by
        // 0.12, mirrored by s.
        w->rotation.z = s * (0.1 - 0.22 * i);
      }
    }
  }
  // 12. mouth region
  _build_mouth_region();
  // 13. brows
  if (species != "frog") _build_brows(_fur);
  // 14. tabby stripes
  if (!baked) _build_stripes();
}

void AnimalModel::_build_cheeks() {
  const bool round = species == "panda" || species == "bear" || species == "koala";
  for (int s : {-1, 1}) {
    sphere(head, {s * 0.5, -0.2, 0.04},
           round ? engine::Vec3{0.58, 0.48, 0.56} : engine::Vec3{0.52, 0.44, 0.52}, _fur);
    if (species == "cat" || species == "fox") {
      for (int k = 0; k < 2; ++k) {
        auto* tuft = cone(head, {s * (0.76 + 0.02 * k), -0.2 - 0.13 * k, 0.05}, 0.09, 0.22,
                          species == "cat" ? _fur : _cream);
        // A quarter turn lays the cone on its side with the tip outwards. The offsets spread the
        // pair: about 1.32 radians points slightly up and 1.67 slightly down.
        tuft->rotation.z = -s * (PI / 2 - 0.25 + 0.35 * k);
      }
    }
  }
}

// Only bunny and fox ears get a pivot in the ears list. Panda, bear and koala ears are fixed
// spheres on the head, so code that moves ears must accept an empty list.
void AnimalModel::_build_species_head() {
  for (int s : {-1, 1}) {
    if (species == "bunny") {
      auto* pivot = head->make_child<engine::Node3D>(std::string("ear") + side_letter(s));
      pivot->position = {s * 0.26, 0.5, -0.04};
      pivot->rotation.z = -s * 0.16;
      ears.push_back(pivot);
      // The ear's lower end is at 0.36 - 0.45 = -0.09, just below the pivot, so it swings from its
      // root and leaves no gap at the head.
      sphere(pivot, {0, 0.36, 0}, {0.26, 0.9, 0.17}, _fur);
      sphere(pivot, {0, 0.36, 0.06}, {0.14, 0.7, 0.07}, "f2a9b6");
    } else if (species == "panda") {
      sphere(head, {s * 0.5, 0.44, -0.02}, {0.36, 0.34, 0.22}, "2b2d36");
    } else if (species == "bear") {
      sphere(head, {s * 0.5, 0.46, -0.04}, {0.4, 0.38, 0.24}, _fur);
      sphere(head, {s * 0.5, 0.45, 0.04}, {0.22, 0.22, 0.1}, _cream);
    } else if (species == "koala") {
      sphere(head, {s * 0.68, 0.28, -0.02}, {0.58, 0.56, 0.24}, _fur);
      sphere(head, {s * 0.68, 0.28, 0.06}, {0.38, 0.38, 0.12}, _cream);
    } else if (species == "fox") {
      auto* pivot = head->make_child<engine::Node3D>(std::string("ear") + side_letter(s));
      pivot->position = {s * 0.43, 0.5, 0};
      pivot->rotation.z = -s * 0.12;
      pivot->scale = {1.15, 1.35, 1};
      ears.push_back(pivot);
      auto wedge = std::make_shared<engine::ArrayMesh>();
      wedge->add_surface(engine::prism_arrays({0.46, 0.62, 0.35}));
      _piece(pivot, "wedge", wedge, mat(_fur));
      auto inner = std::make_shared<engine::ArrayMesh>();
      inner->add_surface(engine::prism_arrays({0.28, 0.36, 0.04}));
      _piece(pivot, "wedge", inner, mat("2b2d36"))->position = {0, 0.005, 0.185};
    }
  }
  if (species == "bear") sphere(head, {0, -0.22, 0.38}, {0.62, 0.36, 0.3}, _cream);
  if (species == "fox") sphere(head, {0, -0.2, 0.42}, {0.62, 0.38, 0.36}, _cream);
  if (species == "duck") {
    const double xs[3] = {-0.09, 0, 0.09}, ys[3] = {0.54, 0.6, 0.54};
    for (int i = 0; i < 3; ++i) box(head, {xs[i], ys[i], 0.05}, {0.12, 0.3, 0.1}, _fur);
  }
  // The face patch reaches z 0.2 + 0.33 = 0.53, slightly past the head's 0.5, which keeps it
  // visible.
  if (species == "penguin") sphere(head, {0, -0.06, 0.2}, {1.08, 0.86, 0.66}, _cream);
}

void AnimalModel::_build_mouth_region() {
  const bool baked = v126 != nullptr;
  // Duck, penguin and frog have one fixed mouth and return before _build_mouths(), so that
  // function sets neither mood nor mouth shapes for them.
  if (species == "duck" || species == "penguin") {
    const bool duck = species == "duck";
    sphere(head, {0, -0.2, 0.52},
           duck ? engine::Vec3{0.44, 0.15, 0.36} : engine::Vec3{0.24, 0.13, 0.32}, "f39a3b");
    sphere(head, {0, -0.29, 0.5},
           duck ? engine::Vec3{0.36, 0.08, 0.28} : engine::Vec3{0.2, 0.07, 0.26}, "e07f2c");
    return;
  }
  if (species == "frog") {
    auto* smile = ring(head, {0, -0.12, 0.42}, 0.36, 0.022, "3d6b3a");
    smile->rotation.x = PI / 2;
    // Scaled after standing up: half the height (local z) and 0.35 of the depth (local y).
    smile->scale = {1, 0.35, 0.5};
    return;
  }
  if (!baked) {
    if (species == "koala")
      sphere(head, {0, -0.13, 0.55}, {0.27, 0.3, 0.16}, "3a3f4b");
    else
      sphere(head, {0, -0.205, 0.55}, {0.115, 0.075, 0.08},
             species == "panda" || species == "fox" || species == "bear" ? "2b2d36" : "a85f66");
  }
  _build_mouths();
  // Baked faces replace the primitive mouth, so the separate front teeth are added only without
  // them.
  if (species == "bunny" && !_has_seated_face()) {
    double z = 0.5;
    if (baked) z = _az("mouth_z", 0.5, 0.025);
    for (double x : {-0.035, 0.035}) box(head, {x, -0.36, z}, {0.06, 0.08, 0.03}, "fffff4");
  }
}

void AnimalModel::_build_mouths() {
  mood = look ? engine::str_of(*look, "brow", "happy") : "happy";
  // The default above covers a missing entry; this covers one that is present but empty.
  if (mood.empty()) mood = "happy";
  if (_has_seated_face()) {
    base_mouth = uses_atlas_eyes() ? "grin" : "smile";
    for (const char* key : SEATED_KEYS) {
      const std::string part = std::string("face_") + key;
      auto mesh = v126->mesh(part);
      // A missing part is skipped, so the list can hold fewer entries than there are keys.
      if (!mesh) continue;
      auto* node = head->make_child<engine::MeshInstance3D>(part, mesh);
      node->material_override =
          uses_atlas_eyes() ? _atlas_mouth_material() : _seated_face_material();
      node->set_meta("v126_baked", true);
      mouths.emplace_back(key, node);
    }
    for (auto& [k, node] : mouths) node->visible = k == base_mouth;
    // If the base shape was among the skipped ones, nothing is visible and the current mouth is
    // recorded as empty.
    _mouth_now = mouth(base_mouth) ? base_mouth : std::string();
    return;
  }
  base_mouth = look ? engine::str_of(*look, "mouth", "smile") : "smile";
  if (base_mouth.empty()) base_mouth = "smile";
  // "fang" is not a shape of its own but a grin with a tooth. It must be translated before the
  // shapes are built, because has_fang is read while building them.
  if (base_mouth == "fang") {
    base_mouth = "grin";
    has_fang = true;
  }
  if (mood == "angry") has_fang = true;
  const bool baked = v126 != nullptr;
  const bool polish = _dizo_polish();
  auto* root = head->make_child<engine::Node3D>("mouth_root");
  const double z0 = species == "fox" || species == "bear" ? 0.56 : 0.5;
  root->position = {0, -0.34, baked ? _az("mouth_z", z0, -0.012) : z0};
  if (baked) root->scale = {0.8, 0.8, 0.5};

  auto* smile = root->make_child<engine::Node3D>("mouth_smile");
  // The rings overlap slightly at the centre, since the radius 0.066 exceeds the offset 0.063, and
  // so join into one double curve. Once they are stood up, the 0.65 on local y reduces depth, not
  // height.
  for (double x : {-0.063, 0.063}) {
    auto* r = ring(smile, {x, 0.05, 0.012}, 0.066, 0.011, MOUTH);
    r->rotation.x = PI / 2;
    r->scale = {1, 0.65, 1};
  }
  mouths.emplace_back("smile", smile);
  // The number is the opening height h, from which the parts are sized and placed. For "wide", h =
  // 0.27 gives a mouth 0.85 * 0.27, about 0.23, high with the teeth 0.081 above its centre.
  const std::array<std::pair<const char*, double>, 3> open_family = {
      {{"grin", polish ? 0.12 : 0.15}, {"open", 0.21}, {"wide", 0.27}}};
  for (const auto& [key, h] : open_family) {
    auto* node = root->make_child<engine::Node3D>(std::string("mouth_") + key);
    const double width = (polish ? 0.24 : 0.28) + (std::string_view(key) == "wide" ? 0.06 : 0.0);
    sphere(node, {0, 0, 0}, {width, 0.85 * h, 0.08}, MOUTH);
    if (polish) {
      box(node, {0, 0.3 * h, 0.035}, {0.13, 0.022, 0.02}, TEETH);
      sphere(node, {0, -0.2 * h, 0.03}, {0.15, 0.042 + 0.06 * h, 0.04}, TONGUE);
    } else {
      box(node, {0, 0.3 * h, 0.035}, {0.16, 0.03, 0.02}, TEETH);
      sphere(node, {0, -0.25 * h, 0.03}, {0.2, 0.08 + 0.15 * h, 0.05}, TONGUE);
    }
    // The half turn points the tip downwards. An angry mood or "fang" puts this tooth in grin,
    // open and wide alike, not just in the base mouth.
    if (has_fang) cone(node, {0.09, 0.2 * h, 0.05}, 0.032, 0.08, "ffffff")->rotation.z = PI;
    mouths.emplace_back(key, node);
  }
  auto* o = root->make_child<engine::Node3D>("mouth_o");
  sphere(o, {0, -0.01, 0}, {0.15, 0.18, 0.08}, MOUTH);
  sphere(o, {0, -0.05, 0.03}, {0.09, 0.05, 0.04}, TONGUE);
  mouths.emplace_back("o", o);
  // The base mouth has to match one of the five keys built above; otherwise every shape stays
  // hidden.
  for (auto& [k, node] : mouths) node->visible = k == base_mouth;
  _mouth_now = base_mouth;
}

void AnimalModel::_build_stripes() {
  const bool tabby = skin_id == 0 || skin_id == 5 || skin_id == 8 || skin_id == 14 ||
                     engine::int_of(*look, "stripes") == 1;
  if (!tabby) return;
  // The exact comparison with 0.0 works because x comes straight from this list; it makes the
  // middle stripe longer.
  for (double x : {-0.16, 0.0, 0.16})
    box(head, {x, 0.43, 0.302}, {0.067, x == 0.0 ? 0.2 : 0.155, 0.025}, "ba743e");
}

void AnimalModel::_build_classic_outfit() {
  const char* colour = skin_id == 0 ? "427e78" : "a57da9";
  // Left flat, the ring circles the neck as a collar, and the tilted box in front hangs from it as
  // a loose end.
  ring(rig, {0, 1.15, 0}, 0.365, 0.075, colour);
  box(rig, {-0.25, 0.94, 0.33}, {0.17, 0.38, 0.09}, colour)->rotation.z = -0.22;
}

}  // namespace tumblo
