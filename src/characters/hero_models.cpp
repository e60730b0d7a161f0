// The hero classes: each hero's own baked file, face and touches; Rumi's mask, ears and tail; the
// rule that picks a class for a skin.

#include "src/characters/hero_models.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "src/core/seasonal_visuals.hpp"

namespace tumblo {

namespace {

// Picks a model class for a skin id and adapts the base build to the heroes. `make_model` returns
// the class unbuilt; its `build` runs `AnimalModel::build` first and changes single skins
// afterwards, since the changes need the finished head, ears or tail. The overrides supply the
// look, the tinted baked set and the materials, which are kept in `mats` under prefixed keys. For
// Rumi, `_v126_part` has to have seen the head before the mask can be painted.
constexpr double PI = std::numbers::pi;

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// Loads `path` and tints it; null (with the failure line) when it does not load.
BakedSetPtr load_tinted(const std::string& path, std::string fur, std::string cream,
                        std::string_view fur_fallback) {
  BakedSetPtr loaded = AnimalModel::_load_v126(path);
  if (!loaded) {
    AnimalModel::_v126_note("gagal memuat " + path + ": " + BakedMeshes::failure(path), true);
    return nullptr;
  }
  // Fur falls back from the look's colour to the class's, then to the file's, then to white.
  // Momo's class colour thus beats `base_fur`, while Pao, with an empty default, gets `base_fur`.
  // An empty cream is passed on as it is.
  if (fur.empty()) fur = fur_fallback.empty() ? loaded->base_fur : std::string(fur_fallback);
  if (fur.empty()) fur = "ffffff";
  return AnimalModel::_v126_tinted(loaded, fur, cream);
}

// `arg` turns a hero class off, not on: its presence on the command line makes the result false.
// The other conditions act on the five switchable heroes together.
bool switch_on(std::string_view arg) {
  return AnimalModel::v126_enabled && !AnimalModel::legacy_models &&
         !AnimalModel::has_user_arg("--legacy-models") && !AnimalModel::has_user_arg(arg);
}

// Eases from 0 at `e0` to 1 at `e1`; the two must differ, because their difference is the divisor.
// Halfway between them the result is 0.5.
double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace

// --- Dizo ---

void ReferenceModel::build(int skin, const engine::Json& clothes) {
  AnimalModel::build(skin, clothes);
  if (skin_id != 24 || !head) return;
  head->position.y -= 0.065;
  _v126_part(rig, "belly");
}

std::shared_ptr<const engine::Json> ReferenceModel::_skin_look(int skin) const {
  // The base look is shared and const, so the edits go into a copy. Skins other than 24 get that
  // copy unedited.
  auto look_copy = std::make_shared<engine::Json>(*AnimalModel::_skin_look(skin));
  if (skin == 24) {
    (*look_copy)["top"] = engine::Json::array({"none"});
    (*look_copy)["legs"] = engine::Json::array({"none"});
    (*look_copy)["shoes"] = engine::Json::array();
    (*look_copy)["hat"] = engine::Json::array({"none"});
    (*look_copy)["extra"] = engine::Json::array();
    (*look_copy)["brow"] = "happy";
    (*look_copy)["mouth"] = "grin";
  }
  return look_copy;
}

BakedSetPtr ReferenceModel::_v126_for(const engine::Json& look_record) {
  std::string fur = engine::str_of(look_record, "fur");
  std::string cream = engine::str_of(look_record, "cream");
  return load_tinted(std::string(REFERENCE_MESH), fur.empty() ? "eda34f" : fur,
                     cream.empty() ? "fff0d8" : cream, "");
}

std::shared_ptr<engine::Material> ReferenceModel::mat(std::string_view colour, double metal) {
  // Equal keys return the same object, for instance "dizo_m1_plain_eda34f0", so editing a returned
  // material changes it wherever it is used.
  const std::string key = "dizo_m1_plain_" + std::string(colour) + num(metal);
  auto it = mats.find(key);
  if (it != mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->albedo = engine::Color::hex(colour);
  m->roughness = 0.82;
  m->metallic = metal;
  m->specular = 0.22;
  mats.emplace(key, m);
  return m;
}

std::shared_ptr<engine::Material> ReferenceModel::_v126_mat(std::string_view tint, double energy) {
  const std::string key = "dizo_m1_vertex_" + std::string(tint) + num(energy);
  auto it = mats.find(key);
  if (it != mats.end()) return it->second;
  // Works on a copy, since setting the vertex flag on the shared plain material would change the
  // pieces that use it. The separate key prefix keeps the two variants of one colour apart.
  auto m = std::make_shared<engine::Material>(*mat(tint));
  m->vertex_color_use_as_albedo = true;
  if (energy > 0) {
    m->emission_enabled = true;
    m->emission = engine::Color::hex(tint);
    m->emission_energy = energy;
  }
  mats.emplace(key, m);
  return m;
}

void ReferenceModel::_update_face(double t, std::string_view state, double dt,
                                  const PoseTargets& targets) {
  AnimalModel::_update_face(t, state, dt, targets);
  // The offsets are added to the pose the base update leaves, so they have to come after it. The
  // size test guards index 1.
  if (skin_id == 24 && (state == "idle" || state == "dizo_tap") && brow_pivots.size() > 1) {
    brow_pivots[1]->position.y += 0.012;
    brow_pivots[1]->rotation.z += -0.045;
  }
}

// --- the four hero classes ---

std::shared_ptr<const engine::Json> HeroClassModel::_skin_look(int skin) const {
  auto look_copy = std::make_shared<engine::Json>(*AnimalModel::_skin_look(skin));
  (*look_copy)["brow"] = "happy";
  (*look_copy)["mouth"] = "grin";
  return look_copy;
}

BakedSetPtr HeroClassModel::_v126_for(const engine::Json& look_record) {
  std::string cream = engine::str_of(look_record, "cream");
  if (cream.empty()) cream = std::string(default_cream());
  return load_tinted(std::string(mesh_path()), engine::str_of(look_record, "fur"), cream,
                     default_fur());
}

engine::MeshInstance3D* HeroClassModel::_v126_part(engine::Node3D* parent, std::string_view name,
                                                   std::string_view tint, double energy) {
  engine::MeshInstance3D* node = AnimalModel::_v126_part(parent, name, tint, energy);
  // White albedo leaves the vertex colours as painted, so `tint` and `energy` do not reach the
  // head's override. Rumi's mask relies on this, because it is painted into vertex colours.
  if (node && name == "head") node->material_override = _face_material("ffffff", true);
  return node;
}

std::shared_ptr<engine::Material> HeroClassModel::_face_material(std::string_view colour,
                                                                 bool vertex) {
  const std::string key = std::string(prefix()) + std::string(colour) + (vertex ? "1" : "0");
  auto it = mats.find(key);
  if (it != mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->albedo = engine::Color::hex(colour);
  m->roughness = 0.83;
  m->specular = 0.21;
  m->vertex_color_use_as_albedo = vertex;
  m->cull = engine::CullMode::Disabled;
  mats.emplace(key, m);
  return m;
}

// Hides the pivots instead of freeing them, so the pointers in `ears` stay valid. It reaches just
// the pivots that exist already, hence the calls after the base build.
void HeroClassModel::hide_ears() {
  for (engine::Node3D* e : ears) e->visible = false;
}

void MomoModel::build(int skin, const engine::Json& clothes) {
  AnimalModel::build(skin, clothes);
  if (skin_id == 33) hide_ears();
}

void PaoModel::build(int skin, const engine::Json& clothes) {
  AnimalModel::build(skin, clothes);
  if (skin_id == 39) hide_ears();
}

void PaoModel::_update_face(double t, std::string_view state, double dt,
                            const PoseTargets& targets) {
  // `targets` is const and belongs to the caller, so `sleepy` is cleared on a copy and the change
  // stays within this face update.
  PoseTargets awake = targets;
  awake.sleepy = false;
  AnimalModel::_update_face(t, state, dt, awake);
}

void BobaModel::build(int skin, const engine::Json& clothes) {
  AnimalModel::build(skin, clothes);
  if (skin_id == 49 || skin_id == 52) hide_ears();
}

void BobaModel::_update_face(double t, std::string_view state, double dt,
                             const PoseTargets& targets) {
  PoseTargets awake = targets;
  awake.sleepy = false;
  AnimalModel::_update_face(t, state, dt, awake);
}

void KikoModel::_update_face(double t, std::string_view state, double dt,
                             const PoseTargets& targets) {
  PoseTargets awake = targets;
  awake.sleepy = false;
  AnimalModel::_update_face(t, state, dt, awake);
  // Runs after the base update so that its frame is the last one set. A `tap_wink` of 0.2 changes
  // nothing, 0.5 shows SQUINT and 0.8 shows WINK, so a rising value closes the eye in two steps.
  if (state == "kiko_tap" && tap_wink > 0.3 && uses_atlas_eyes() && !eyes.empty())
    _show_atlas_eye(0, tap_wink > 0.74 ? EyeFrame::WINK : EyeFrame::SQUINT);
  if ((state == "idle" || state == "kiko_tap") && brow_pivots.size() > 1) {
    brow_pivots[1]->position.y += 0.009;
    brow_pivots[1]->rotation.z += -0.035;
  }
}

// --- Rumi ---

void RumiModel::build(int skin, const engine::Json& clothes) {
  (void)skin;
  // The base build has to come first: the next three calls work on the head remembered by
  // `_v126_part`, on the `ears` pivots and on `tail`.
  AnimalModel::build(42, clothes);
  _apply_face_mask();
  _create_round_ears();
  _create_striped_tail();
}

std::shared_ptr<const engine::Json> RumiModel::_skin_look(int skin) const {
  (void)skin;
  auto look_copy = std::make_shared<engine::Json>(*KikoModel::_skin_look(42));
  (*look_copy)["fur"] = FUR;
  (*look_copy)["cream"] = CREAM;
  (*look_copy)["hat"] = engine::Json::array({"none"});
  (*look_copy)["top"] = engine::Json::array({"none"});
  (*look_copy)["legs"] = engine::Json::array({"none"});
  (*look_copy)["shoes"] = engine::Json::array();
  (*look_copy)["extra"] = engine::Json::array();
  return look_copy;
}

engine::MeshInstance3D* RumiModel::_v126_part(engine::Node3D* parent, std::string_view name,
                                              std::string_view tint, double energy) {
  engine::MeshInstance3D* node = KikoModel::_v126_part(parent, name, tint, energy);
  if (node && name == "head") rumi_head_mesh = node;
  return node;
}

void RumiModel::_apply_face_mask() {
  if (!rumi_head_mesh || !rumi_head_mesh->mesh) return;
  const engine::AABB box = rumi_head_mesh->mesh->aabb();
  // The sizes are divisors below, so a head that is flat along one axis is left unmasked.
  if (box.size.x < 0.001 || box.size.y < 0.001 || box.size.z < 0.001) return;
  const engine::Color fur = engine::Color::hex(FUR), mask = engine::Color::hex(MASK);
  // The head mesh can belong to a cached baked set, which must not change once made, so the paint
  // goes into a new mesh.
  auto painted = std::make_shared<engine::ArrayMesh>();
  const engine::ArrayMesh& src = *rumi_head_mesh->mesh;
  for (int s = 0; s < src.surface_count(); ++s) {
    engine::MeshArrays a = src.surface_arrays(s);
    // A surface without one colour per vertex starts as plain fur; `a.colors[i]` below needs an
    // entry for each position.
    if (a.colors.size() != a.positions.size()) a.colors.assign(a.positions.size(), fur);
    for (size_t i = 0; i < a.positions.size(); ++i) {
      const engine::Vec3 q{(a.positions[i].x - box.position.x) / box.size.x,
                           (a.positions[i].y - box.position.y) / box.size.y,
                           (a.positions[i].z - box.position.z) / box.size.z};
      // Coordinates are fractions of the head's box, and the eye centres mirror about x = 0.5, so
      // no seam shows there. At q = (0.71, 0.53, 0.9), e is 0 and the strength 1. Midway between
      // the eyes, at x = 0.5, e is about 0.91 and the strength about 0.43, a half-dark bridge. Up
      // to z = 0.48 the strength is 0, which keeps the back of the head clear.
      const double ex = q.x < 0.5 ? 0.29 : 0.71;
      const double e = std::hypot((q.x - ex) / 0.23, (q.y - 0.53) / 0.23);
      const double strength = (1 - smoothstep(0.65, 1.13, e)) * smoothstep(0.48, 0.74, q.z);
      engine::Color& c = a.colors[i];
      c = engine::Color(c.r + (mask.r - c.r) * strength, c.g + (mask.g - c.g) * strength,
                        c.b + (mask.b - c.b) * strength, c.a + (1.0 - c.a) * strength);
    }
    const int idx = painted->add_surface(std::move(a));
    if (idx >= 0) painted->set_surface_material(idx, src.surface_material(s));
  }
  if (painted->surface_count() > 0) rumi_head_mesh->mesh = painted;
}

void RumiModel::_create_round_ears() {
  // The pivots stay and their children are replaced, so whatever moves a pivot moves the new ear
  // too. `ear_tips` is emptied because the old ear pieces are about to be freed.
  ear_tips.clear();
  for (engine::Node3D* pivot : ears) {
    while (pivot->child_count() > 0) pivot->children().back()->free_now();
    pivot->scale = {1, 1, 1};
    sphere(pivot, {0, 0.1, 0}, {0.35, 0.37, 0.24}, FUR)->set_name("RumiEarOuter");
    sphere(pivot, {0, 0.11, 0.1}, {0.23, 0.24, 0.07}, "cfb4b6")->set_name("RumiEarInner");
  }
}

engine::Vec3 RumiModel::_tail_center(double t) {
  const engine::Vec3 p0{-0.02, 0, -0.02}, p1{-0.55, 0.08, -0.3}, p2{-0.72, 0.45, -0.48},
      p3{-0.48, 0.85, -0.48};
  const double u = 1 - t;
  // A cubic Bézier curve: it starts at p0, ends at p3 and is merely pulled towards p1 and p2. At t
  // = 0.5 it gives (-0.539, 0.305, -0.355).
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

std::pair<engine::Vec3, engine::Vec3> RumiModel::_tail_vertex(double t, double angle) {
  const engine::Vec3 tangent =
      (_tail_center(std::min(t + 0.01, 1.0)) - _tail_center(std::max(t - 0.01, 0.0))).normalized();
  // The curve's y rises along its whole length, so the tangent is never parallel to z and this
  // cross product never vanishes. New control points have to keep that.
  const engine::Vec3 a = tangent.cross({0, 0, -1}).normalized();
  const engine::Vec3 b = tangent.cross(a).normalized();
  const engine::Vec3 normal = a * std::cos(angle) + b * std::sin(angle);
  // The radius grows from 0.045 at the root to 0.215 at t = 0.5. The max keeps a negative sine out
  // of `pow`, which would give NaN. Past 0.92 a linear factor, 0.5 at t = 0.96 and 0 at 1, closes
  // the tip without a cap.
  double radius = 0.045 + 0.17 * std::pow(std::max(0.0, std::sin(PI * t)), 0.65);
  if (t > 0.92) radius *= (1 - t) / 0.08;
  return {_tail_center(t) + normal * radius, normal};
}

engine::MeshArrays RumiModel::tail_arrays() {
  constexpr int RINGS = 36, SIDES = 20;
  const engine::Color fur = engine::Color::hex(FUR), mask = engine::Color::hex(MASK);
  engine::MeshArrays a;
  for (int i = 0; i < RINGS; ++i) {
    const double t = static_cast<double>(i) / (RINGS - 1);
    for (int j = 0; j < SIDES; ++j) {
      auto [p, n] = _tail_vertex(t, 2 * PI * j / SIDES);
      a.positions.push_back(p);
      a.normals.push_back(n);
      // Bands are four rings wide: rings 0 to 3 are fur, 4 to 7 mask, and the last band, 32 to 35,
      // is fur again.
      a.colors.push_back((i / 4) % 2 == 0 ? fur : mask);
    }
  }
  // The modulo makes side 20 the same as side 0, which closes the tube without a duplicate column.
  auto v = [](int i, int j) { return static_cast<uint32_t>(i * SIDES + j % SIDES); };
  for (int i = 0; i + 1 < RINGS; ++i)
    for (int j = 0; j < SIDES; ++j)
      a.indices.insert(a.indices.end(), {v(i, j), v(i + 1, j), v(i, j + 1), v(i, j + 1),
                                         v(i + 1, j), v(i + 1, j + 1)});
  return a;
}

void RumiModel::_create_striped_tail() {
  if (!tail) return;
  while (tail->child_count() > 0) tail->children().back()->free_now();
  auto mesh = std::make_shared<engine::ArrayMesh>();
  mesh->add_surface(tail_arrays());
  auto* node = tail->make_child<engine::MeshInstance3D>("RumiStripedTail", std::move(mesh));
  auto it = mats.find("rumi_tail");
  if (it == mats.end()) {
    auto m = std::make_shared<engine::Material>();
    m->vertex_color_use_as_albedo = true;
    m->roughness = 0.82;
    m->cull = engine::CullMode::Disabled;
    it = mats.emplace("rumi_tail", m).first;
  }
  node->material_override = it->second;
}

// --- the class rule ---

bool approved_dizo_enabled() {
  return switch_on("--cp4-niko");
}
bool approved_momo_enabled() {
  return switch_on("--cp7-momo");
}
bool approved_pao_enabled() {
  return switch_on("--cp8-pao");
}
bool approved_kiko_enabled() {
  return switch_on("--cp9-kiko");
}
bool approved_boba_enabled() {
  return switch_on("--cp10-boba");
}

std::unique_ptr<AnimalModel> make_model(int skin_id, engine::Rng* rng) {
  const int b = SeasonalVisuals::base_skin(skin_id);
  // Rumi is tested first and has no switch here. A disabled class falls through: id 45 gives
  // KikoModel, but with "--cp9-kiko" no other range holds 45, so the result is a plain
  // AnimalModel.
  if (b == RumiModel::RUMI_ID) return std::make_unique<RumiModel>(rng);
  if (b >= 48 && b <= 53 && approved_boba_enabled()) return std::make_unique<BobaModel>(rng);
  if (b >= 42 && b <= 47 && approved_kiko_enabled()) return std::make_unique<KikoModel>(rng);
  if (b >= 36 && b <= 41 && approved_pao_enabled()) return std::make_unique<PaoModel>(rng);
  if (b >= 30 && b <= 35 && approved_momo_enabled()) return std::make_unique<MomoModel>(rng);
  if (b >= 24 && b <= 29 && approved_dizo_enabled()) return std::make_unique<ReferenceModel>(rng);
  return std::make_unique<AnimalModel>(rng);
}

}  // namespace tumblo
