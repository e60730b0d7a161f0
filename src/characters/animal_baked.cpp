// The model's side of the baked hero meshes: choosing and tinting a set, placing parts, anchors,
// the baked materials, the fallback lines and the static batching of primitive pieces.

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "engine/core/log.hpp"
#include "src/characters/animal_model.hpp"

namespace tumblo {

namespace {

constexpr std::string_view SWITCHED_OFF = "dimatikan (--legacy-models / v126_enabled=false)";
constexpr std::string_view INTENTIONAL_PREFIX = "[V12.6] INTENTIONAL legacy model: ";
constexpr std::string_view UNEXPECTED_PREFIX = "[V12.6] UNEXPECTED fallback to legacy model: ";

// Nine significant digits keep nearby energies apart in material keys, while 0.45 still prints as
// "0.45".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// A number anchor, or nothing when it is absent or malformed.
const engine::Json* number_anchor(const BakedSetPtr& set, std::string_view key) {
  if (!set) return nullptr;
  auto it = set->anchors.find(key);
  return it != set->anchors.end() && it->is_number() ? &*it : nullptr;
}

}  // namespace

BakedSetPtr AnimalModel::_load_v126(const std::string& path) {
  return BakedMeshes::load(path);
}

BakedSetPtr AnimalModel::_v126_tinted(const BakedSetPtr& loaded, std::string_view fur,
                                      std::string_view cream) {
  return BakedMeshes::tinted(loaded, fur, cream);
}

// The whole line, prefix included, is the key of a set shared by all models, so building many
// models with the same problem prints it once per process. Unexpected reasons also go to the error
// output.
void AnimalModel::_v126_note(std::string_view reason, bool unexpected) {
  static std::set<std::string> printed;
  const std::string line =
      std::string(unexpected ? UNEXPECTED_PREFIX : INTENTIONAL_PREFIX) + std::string(reason);
  if (!printed.insert(line).second) return;
  engine::print_line(line);
  if (unexpected) engine::print_error(line);
}

// Null means the caller has no baked set to use. A hero without an entry in V126_MODELS returns
// silently, a switched-off set leaves an intentional note, and a failed load leaves an unexpected
// one with the loader's reason.
BakedSetPtr AnimalModel::_v126_for(const engine::Json& look_record) {
  auto it = V126_MODELS.find(engine::str_of(look_record, "hero"));
  if (it == V126_MODELS.end()) return nullptr;
  if (!v126_enabled || legacy_models) {
    _v126_note(SWITCHED_OFF, false);
    return nullptr;
  }
  const std::string path(it->second);
  BakedSetPtr loaded = _load_v126(path);
  if (!loaded) {
    _v126_note("gagal memuat " + path + ": " + BakedMeshes::failure(path), true);
    return nullptr;
  }
  std::string fur = engine::str_of(look_record, "fur");
  // The look record's fur wins, then the set's own base fur, then a fixed default, so the tint
  // call never receives an empty fur string.
  if (fur.empty()) fur = loaded->base_fur.empty() ? "eda34f" : loaded->base_fur;
  return _v126_tinted(loaded, fur, engine::str_of(look_record, "cream"));
}

// The key must hold every input that changes the material: tint, energy and whether the hero is
// Dizo. Tint "ffffff" at energy 0.45 on Dizo gives "v126_ffffff_glow0.45_dizo". Callers with the
// same key share one object, so changing a returned material changes every part that uses it.
std::shared_ptr<engine::Material> AnimalModel::_v126_mat(std::string_view tint, double energy) {
  const bool dizo = hero() == "Dizo";
  std::string key = "v126_" + std::string(tint);
  if (energy > 0) key += "_glow" + num(energy);
  if (dizo) key += "_dizo";
  auto it = mats.find(key);
  if (it != mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->albedo = engine::Color::hex(tint);
  m->vertex_color_use_as_albedo = true;
  m->roughness = dizo ? 0.76 : 0.58;
  m->rim_enabled = true;
  m->rim = dizo ? 0.22 : 0.55;
  m->rim_tint = dizo ? 0.35 : 0.7;
  if (energy > 0) {
    m->emission_enabled = true;
    m->emission = engine::Color::hex(tint);
    m->emission_energy = energy;
    m->rim_enabled = false;
  }
  mats.emplace(key, m);
  return m;
}

std::shared_ptr<engine::Material> AnimalModel::_seated_face_material() {
  auto it = mats.find("seated_face");
  if (it != mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->vertex_color_use_as_albedo = true;
  m->roughness = 0.92;
  m->specular = 0.17;
  mats.emplace("seated_face", m);
  return m;
}

// Starts as a copy of the seated face material and differs only in being unshaded. The copy is
// taken on the first call, so later edits to the seated material do not reach it.
std::shared_ptr<engine::Material> AnimalModel::_atlas_mouth_material() {
  auto it = mats.find("atlas_mouth");
  if (it != mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>(*_seated_face_material());
  m->unshaded = true;
  mats.emplace("atlas_mouth", m);
  return m;
}

// Returns null when there is no set, no parent or no mesh of that name, so callers can ask for
// parts a set may lack. The meta mark keeps _batch_static_meshes from merging the part.
engine::MeshInstance3D* AnimalModel::_v126_part(engine::Node3D* parent, std::string_view name,
                                                std::string_view tint, double energy) {
  if (!v126 || !parent) return nullptr;
  auto mesh = v126->mesh(name);
  if (!mesh) return nullptr;
  auto* node = parent->make_child<engine::MeshInstance3D>(std::string(name), std::move(mesh));
  node->material_override = _v126_mat(tint, energy);
  node->set_meta("v126_baked", true);
  return node;
}

// The pivot anchor must be an array of three numbers and is checked in full before any node is
// made, so a malformed one leaves no ears rather than half of them. Rotation and tip height are
// optional.
void AnimalModel::_v126_ears() {
  if (!v126 || !head) return;
  auto it = v126->anchors.find("ear_pivot");
  if (it == v126->anchors.end() || !it->is_array() || it->size() != 3) return;
  for (const engine::Json& c : *it)
    if (!c.is_number()) return;
  const engine::Vec3 p((*it)[0].get<double>(), (*it)[1].get<double>(), (*it)[2].get<double>());
  const engine::Json* rot = number_anchor(v126, "ear_rot");
  const engine::Json* tip_y = number_anchor(v126, "ear_tip_y");
  // Left goes first, so index 0 of ears and ear_tips is the left one. Multiplying by side mirrors
  // x and the roll: a rotation of 0.2 becomes -0.2 on the left. The tip hangs under the pivot and
  // so follows the ear's rotation.
  for (int side : {-1, 1}) {
    const std::string L = side < 0 ? "L" : "R";
    auto* pivot = head->make_child<engine::Node3D>("ear" + L);
    pivot->position = {p.x * side, p.y, p.z};
    pivot->rotation.z = side * (rot ? rot->get<double>() : 0.0);
    ears.push_back(pivot);
    _v126_part(pivot, "ear" + L);
    if (tip_y) {
      auto* tip = pivot->make_child<engine::Node3D>("earTip" + L);
      tip->position = {0, tip_y->get<double>(), 0};
      ear_tips.push_back(tip);
      _v126_part(tip, "earTip" + L);
    }
  }
}

// The offset is added only to an anchor value; the primitive fallback comes back unchanged.
double AnimalModel::_az(std::string_view key, double primitive, double offset) const {
  const engine::Json* a = number_anchor(v126, key);
  return a ? a->get<double>() + offset : primitive;
}

// Interpolates depth linearly between the height samples, which must be in ascending order, and
// holds the end values outside them. With heights 0 and 0.2 and depths 0.4 and 0.5, y 0.05 gives
// weight 0.25 and depth 0.425 plus offset. Missing, unequal or non-numeric arrays return the
// primitive without offset.
double AnimalModel::_front_z(double y, double primitive, double offset) const {
  if (!v126) return primitive;
  auto ys_it = v126->anchors.find("front_y"), zs_it = v126->anchors.find("front_z");
  if (ys_it == v126->anchors.end() || zs_it == v126->anchors.end() || !ys_it->is_array() ||
      !zs_it->is_array() || ys_it->empty() || ys_it->size() != zs_it->size())
    return primitive;
  std::vector<double> ys, zs;
  for (size_t i = 0; i < ys_it->size(); ++i) {
    if (!(*ys_it)[i].is_number() || !(*zs_it)[i].is_number()) return primitive;
    ys.push_back((*ys_it)[i].get<double>());
    zs.push_back((*zs_it)[i].get<double>());
  }
  if (y <= ys[0]) return zs[0] + offset;
  for (size_t i = 1; i < ys.size(); ++i) {
    if (y <= ys[i]) {
      const double span = ys[i] - ys[i - 1];
      const double w = span > 0 ? (y - ys[i - 1]) / span : 1.0;
      return zs[i - 1] + (zs[i] - zs[i - 1]) * w + offset;
    }
  }
  return zs.back() + offset;
}

// Finds the frontmost point of the body at (x, y) by testing every triangle of surface 0 in the xy
// plane, so the cost grows with the mesh. For corners (0,0,0.4), (1,0,0.5) and (0,1,0.6), the
// point (0.25, 0.25) has weights 0.5, 0.25 and 0.25 and depth 0.475. The result never lies behind
// the primitive depth.
double AnimalModel::_body_surface_z(double x, double y, double primitive, double offset) const {
  auto mesh = v126 ? v126->mesh("body") : nullptr;
  if (!mesh || mesh->surface_count() == 0) return primitive;
  const engine::MeshArrays& a = mesh->surface_arrays(0);
  std::optional<double> best;
  for (size_t i = 0; i + 2 < a.indices.size(); i += 3) {
    const engine::Vec3 p0 = a.positions[a.indices[i]], p1 = a.positions[a.indices[i + 1]],
                       p2 = a.positions[a.indices[i + 2]];
    const double d = (p1.y - p2.y) * (p0.x - p2.x) + (p2.x - p1.x) * (p0.y - p2.y);
    // A triangle seen edge-on has no area in xy and would divide by zero below.
    if (std::abs(d) < 1e-12) continue;
    const double l0 = ((p1.y - p2.y) * (x - p2.x) + (p2.x - p1.x) * (y - p2.y)) / d;
    const double l1 = ((p2.y - p0.y) * (x - p2.x) + (p0.x - p2.x) * (y - p2.y)) / d;
    const double l2 = 1 - l0 - l1;
    // A negative weight puts the point outside. Zero counts as inside, so a point on a shared edge
    // is not lost between two triangles.
    if (l0 < 0 || l1 < 0 || l2 < 0) continue;
    const double z = l0 * p0.z + l1 * p1.z + l2 * p2.z;
    if (!best || z > *best) best = z;
  }
  return best ? std::max(primitive, *best + offset) : primitive;
}

// Merges sibling meshes that share a material into one, bone by bone. Run it after the eyes are
// built, since it reads eyeballs and lids to learn which pieces must survive; any other stored
// pointer to a merged piece would dangle.
void AnimalModel::_batch_static_meshes(engine::Node3D* bone) {
  if (!bone) return;
  // Pieces the face animates by pointer stay whole.
  std::set<const engine::Node*> keep(eyeballs.begin(), eyeballs.end());
  for (const Lid& l : lids) keep.insert(l.skin);
  struct Group {
    std::shared_ptr<engine::Material> material;
    std::vector<engine::MeshInstance3D*> members;
  };
  std::vector<Group> groups;
  std::vector<engine::Node3D*> nested;
  for (const auto& child : bone->children()) {
    auto* mi = dynamic_cast<engine::MeshInstance3D*>(child.get());
    // Meshes with children are left whole, because merging deletes the source node. Whatever fails
    // this test is still descended into as a plain node.
    if (mi && !mi->has_meta("v126_baked") && mi->child_count() == 0 && mi->mesh &&
        !keep.count(mi)) {
      // Materials are compared by pointer, so two equal but separately created ones stay in
      // separate batches.
      auto g = std::find_if(groups.begin(), groups.end(),
                            [&](const Group& x) { return x.material == mi->material_override; });
      if (g == groups.end())
        groups.push_back(Group{mi->material_override, {mi}});
      else
        g->members.push_back(mi);
    } else if (auto* n = dynamic_cast<engine::Node3D*>(child.get())) {
      nested.push_back(n);
    }
  }
  // Children were only collected during the loop above; merging there would change the list being
  // walked.
  for (engine::Node3D* n : nested) _batch_static_meshes(n);
  for (Group& g : groups) {
    if (g.members.size() < 2) continue;
    std::vector<engine::MeshPart> parts;
    parts.reserve(g.members.size());
    // Each piece's own transform is relative to the bone, so baking it in lets the merged node sit
    // at the bone's origin without moving anything.
    for (engine::MeshInstance3D* m : g.members)
      parts.push_back(engine::MeshPart{m->mesh.get(), m->transform()});
    auto* merged = bone->make_child<engine::MeshInstance3D>("batch", engine::merge_meshes(parts));
    merged->material_override = g.material;
    // The parts hold raw mesh pointers, so the sources can go only after the merge has read them.
    for (engine::MeshInstance3D* m : g.members) m->free_now();
  }
}

}  // namespace tumblo
