/*
 * Builds stage scenery from unit meshes that are scaled, coloured and parented in code, and moves
 * it each frame. A changed variant, detail, seed or grade queues one deferred rebuild, which frees
 * the children, empties the lists and the material cache, reseeds the random source and runs the
 * builder of the chosen set. The builders go through put and the cached materials, and register
 * what moves in the public lists. The node lists hold raw pointers, so they are valid only until
 * the next rebuild; animate walks them to turn, sway and shift the props, and recolours the bulbs.
 */
#include "src/stage/village_props.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/gradient.hpp"
#include "engine/scene3d/label_3d.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2 * PI;
constexpr double CALM_CLOCK = 0.35;
constexpr double CLOUD_SPEED = 0.35, CLOUD_WRAP = 28;
// Indexed by the grade 0-4: a base count of 40 becomes 40, 46, 50, 56 or 60.
constexpr double GRADE_FACTORS[] = {1.0, 1.15, 1.25, 1.4, 1.5};
constexpr const char* BULB_DIM = "ffa726";
constexpr const char* BULB_BRIGHT = "fffde8";

struct TexScale {
  std::string_view kind;
  double scale;
};
constexpr TexScale TEX_SCALES[] = {{"grass", 0.32}, {"plaster", 0.6}, {"bark", 1.2},
                                   {"wood", 0.9},   {"roof", 0.9},    {"leaves", 0.55},
                                   {"cobble", 0.55}, {"brick", 1.0},  {"soil", 0.5}};

engine::Vec3 v3(double x, double y, double z) { return {x, y, z}; }
engine::Vec3 uni(double s) { return {s, s, s}; }

}  // namespace

// --- statics ---

VillageProps::SignLayout VillageProps::sign_layout(double text_px, double line_px) {
  SignLayout l;
  if (text_px <= 0 || line_px <= 0) return l;
  // The text may take 1.292 m by 0.32 m of the board, and the tighter side sets the scale. Text
  // 200 px wide with an 80 px line gets min(0.00646, 0.004) = 0.004 m per pixel, so it is 0.8 m
  // wide on a 1.05 m board; at 400 px the width limits it and the board reaches 1.7 m.
  const double safe_w = SIGN_MAX_W * 0.76, safe_h = SIGN_H * 0.64;
  l.pixel_size = std::min(safe_w / text_px, safe_h / line_px);
  l.text_w = text_px * l.pixel_size;
  l.board_w = std::min(SIGN_MAX_W, l.text_w / 0.76);
  return l;
}

VillageProps::SignLayout VillageProps::sign_layout(const engine::Font& font) {
  const engine::Vec2 size = font.string_size(SIGN_TEXT, SIGN_FONT_SIZE);
  return sign_layout(size.x, font.height(SIGN_FONT_SIZE));
}

double VillageProps::tex_scale(std::string_view kind) {
  for (const TexScale& t : TEX_SCALES)
    if (t.kind == kind) return t.scale;
  return 0.6;
}

// Each mesh fits a 1 m cube about its origin, so the scale passed to put is the prop's size in
// metres and its position is the centre.
std::shared_ptr<engine::ArrayMesh> VillageProps::shape_mesh(Shape s) {
  auto& c = engine::PrimitiveCache::shared();
  switch (s) {
    case Shape::Sphere: return c.sphere(0.5, 1.0, 18, 9);
    case Shape::LowSphere: return c.sphere(0.5, 1.0, 10, 5);
    case Shape::Box: return c.box({1, 1, 1});
    case Shape::Cylinder: return c.cylinder(0.5, 0.5, 1.0, 24);
    case Shape::Cone: return c.cylinder(0.0, 0.5, 1.0, 14);
    case Shape::Prism: return c.prism({1, 1, 1});
    case Shape::Taper: return c.cylinder(0.32, 0.5, 1.0, 12);
  }
  return c.box({1, 1, 1});
}

std::unique_ptr<engine::MeshInstance3D> VillageProps::blob_shadow(double radius, double strength) {
  // The base material and its gradient image are made once; each shadow copies the material to
  // hold its own strength and goes on sharing the image.
  static const std::shared_ptr<const engine::Material> base = [] {
    auto m = std::make_shared<engine::Material>();
    const engine::Color c(0.18, 0.14, 0.08, 1);
    // The outer colour differs only in alpha, so the fade to nothing brings in no other tint. The
    // radius runs from the centre to the middle of an edge, leaving the corners clear.
    const engine::Gradient g(c, engine::Color(c.r, c.g, c.b, 0));
    m->albedo_texture = std::make_shared<engine::Image>(engine::gradient_image(
        g, 64, 64, engine::GradientFill::Radial, engine::Vec2(0.5, 0.5), engine::Vec2(1.0, 0.5)));
    m->transparency = engine::Transparency::Alpha;
    m->unshaded = true;
    m->depth_write = false;
    m->texture_repeat = false;
    m->filter = engine::TextureFilter::Linear;
    return m;
  }();
  auto copy = std::make_shared<engine::Material>(*base);
  copy->albedo = engine::Color(1, 1, 1, strength);
  auto node = std::make_unique<engine::MeshInstance3D>(
      "BlobShadow", engine::PrimitiveCache::shared().plane({2 * radius, 2 * radius}));
  node->material_override = std::move(copy);
  node->cast_shadow = false;
  return node;
}

// --- settings ---

void VillageProps::set_variant(std::string v) {
  if (v == _variant) return;
  _variant = std::move(v);
  _queue_rebuild();
}

void VillageProps::set_detail(int d) {
  d = std::clamp(d, 0, 2);
  if (d == _detail) return;
  _detail = d;
  _queue_rebuild();
}

void VillageProps::set_layout_seed(int s) {
  if (s == _seed) return;
  _seed = s;
  _queue_rebuild();
}

void VillageProps::set_shadows(bool on) {
  _shadows = on;
  for (auto* b : blobs) b->visible = on;
}

void VillageProps::set_visual_grade(int value) {
  value = std::clamp(value, 0, 4);
  if (value == _grade) return;
  _grade = value;
  _queue_rebuild();
}

// Several setters called before the deferred call runs share one rebuild. Outside the tree nothing
// is queued; the first entry builds with the settings held by then.
void VillageProps::_queue_rebuild() {
  if (!inside_tree() || _pending) return;
  _pending = true;
  call_deferred([this] {
    _pending = false;
    rebuild();
  });
}

int VillageProps::premium_decoration_count(int base_count) const {
  return int(std::lround(base_count * GRADE_FACTORS[size_t(std::clamp(_grade, 0, 4))]));
}

void VillageProps::enter_tree() {
  if (_builds == 0) rebuild();
}

void VillageProps::process(double dt) {
  bool calm = false;
  if (const engine::SceneTree* t = tree())
    if (const Settings* s = Settings::get(*t)) calm = s->reduced_motion();
  animate(dt, calm);
}

// --- materials ---

std::shared_ptr<const engine::Image> VillageProps::_detail_texture(std::string_view kind) {
  // This cache outlives a rebuild, unlike the materials, so a kind is read from disk once per
  // object.
  if (auto it = _textures.find(kind); it != _textures.end()) return it->second;
  char rel[96];
  std::snprintf(rel, sizeof rel, "assets/textures/detail_%.*s.png", int(kind.size()), kind.data());
  std::shared_ptr<const engine::Image> img;
  if (auto loaded = engine::load_png(engine::asset_path(rel)))
    img = std::make_shared<const engine::Image>(std::move(*loaded));
  _textures.emplace(std::string(kind), img);  // an absent file stays absent
  return img;
}

// Equal arguments give the same shared object, so changing a returned material recolours other
// props too; parts that change colour on their own need their own material. The grade shapes the
// result but is not in the key, which works because a rebuild empties the cache.
std::shared_ptr<engine::Material> VillageProps::mat(std::string_view hex, std::string_view kind,
                                                    double rough) {
  const bool textured = _detail >= 1 && !kind.empty();
  char key[128];
  std::snprintf(key, sizeof key, "%.*s|%.*s|%d|%.4f", int(hex.size()), hex.data(),
                int(kind.size()), kind.data(), textured ? 1 : 0, rough);
  if (auto it = _mats.find(key); it != _mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->albedo = engine::Color::hex(hex);
  m->roughness = rough;
  m->specular = 0.25 + 0.025 * _grade;
  if (textured) {
    if (_grade > 0) m->filter = engine::TextureFilter::LinearMipmapAnisotropic;
    if (auto tex = _detail_texture(kind)) {
      m->albedo_texture = tex;
      m->uv1_triplanar = true;
      m->uv1_triplanar_sharpness = 4.0;
      m->uv1_scale = uni(tex_scale(kind));
      m->albedo = m->albedo.lightened(0.06);
    }
  }
  return _mats.emplace(key, std::move(m)).first->second;
}

std::shared_ptr<engine::Material> VillageProps::gold(double rough) {
  char key[48];
  std::snprintf(key, sizeof key, "gold|%.4f", rough);
  if (auto it = _mats.find(key); it != _mats.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->albedo = engine::Color::hex("f2c25a");
  m->roughness = rough;
  m->metallic = 0.35;
  m->specular = 0.7 + 0.025 * _grade;
  m->rim_enabled = true;
  m->rim = 0.25;
  m->rim_tint = 0.6;
  return _mats.emplace(key, std::move(m)).first->second;
}

// --- building blocks ---

engine::MeshInstance3D* VillageProps::put(engine::Node3D* parent, Shape s, engine::Vec3 pos,
                                          engine::Vec3 scale, std::shared_ptr<engine::Material> m,
                                          std::string name) {
  auto* mi = parent->make_child<engine::MeshInstance3D>(name.empty() ? "Prop" : std::move(name),
                                                        shape_mesh(s));
  mi->position = pos;
  mi->scale = scale;
  mi->material_override = std::move(m);
  mi->cast_shadow = false;
  return mi;
}

engine::Node3D* VillageProps::_group(engine::Node3D* parent, engine::Vec3 at, double turn,
                                     double size, std::string name) {
  auto* g = parent->make_child<engine::Node3D>(name.empty() ? "Group" : std::move(name));
  g->position = at;
  g->rotation.y = turn;
  g->scale = uni(size);
  return g;
}

// The offset pushes the shadow to one side and 3 cm up, clear of the ground plane. Under a scaled
// group both the offset and the radius scale along.
engine::MeshInstance3D* VillageProps::_blob(engine::Node3D* parent, engine::Vec3 at,
                                            double radius) {
  auto* b = parent->add_child(blob_shadow(radius));
  b->position = at + v3(0.25, 0.03, 0.2);
  b->visible = _shadows;
  blobs.push_back(b);
  return b;
}

void VillageProps::rebuild() {
  while (child_count() > 0) get_child(-1)->free_now();
  // The children are freed by now and these lists still point at them, so they must be emptied
  // before anything walks them.
  blobs.clear();
  spinners.clear();
  swayers.clear();
  flags.clear();
  bobbers.clear();
  clouds.clear();
  flyers.clear();
  bulbs.clear();
  sign_label = nullptr;
  _mats.clear();
  // Reseeding makes a rebuild with the same settings repeat the same random draws. The clock is
  // left alone, so motion carries on where it was.
  _rng.seed(uint64_t(int64_t(_seed)));
  ++_builds;
  if (_variant == "studio")
    _build_studio();
  else if (_variant == "podium")
    _build_podium();
  else if (_variant == "podium_v3")
    _build_podium_v3();
  else
    _build_village();
}

// --- animation ---

void VillageProps::animate(double dt, bool calm) {
  // Calm mode slows the shared clock to 35 %, which slows everything computed from it without a
  // jump in pose when the mode changes.
  _clock += calm ? dt * CALM_CLOCK : dt;
  const double c = _clock;
  // Hubs add up their angle from dt instead of reading the clock, so they have a calm speed of
  // their own; their phase plays no part.
  for (auto& s : spinners) s.node->rotation.z += (calm ? -0.25 : -0.9) * dt;
  for (auto& s : swayers) s.node->rotation.z = 0.035 * std::sin(1.3 * c + s.phase);
  for (auto& f : flags) f.node->rotation.x = 0.22 * std::sin(2.6 * c + f.phase);
  for (auto& b : bobbers) {
    b.node->rotation.z = 0.06 * std::sin(1.1 * c + b.phase);
    b.node->rotation.x = 0.05 * std::cos(0.9 * c + b.phase);
  }
  const engine::Color dim = engine::Color::hex(BULB_DIM), bright = engine::Color::hex(BULB_BRIGHT);
  for (size_t i = 0; i < bulbs.size(); ++i) {
    // Each bulb lags the one before by 0.9 rad, so the bright spot runs round the ring. One pulse
    // takes 2π / 4, about 1.57 s of clock time.
    const double u = 0.5 + 0.5 * std::sin(4 * c - 0.9 * double(i));
    bulbs[i]->albedo = dim.lerp(bright, u);
  }
  for (auto* cl : clouds) {
    cl->position.x += CLOUD_SPEED * dt;
    // A cloud passing x = 28 reappears at -28, a trip of 56 m or 160 s at 0.35 m/s.
    if (cl->position.x > CLOUD_WRAP) cl->position.x = -CLOUD_WRAP;
  }
  for (auto& f : flyers) {
    // The three unequal frequencies make a wandering path within x ±3.2, y 1.0 to 1.8 and z -3.2
    // to 1.2. It overwrites whatever position the node had.
    f.node->position = {3.2 * std::sin(0.5 * c + f.phase), 1.4 + 0.4 * std::sin(1.7 * c + f.phase),
                        -1.0 + 2.2 * std::cos(0.4 * c + f.phase)};
    const double flap = 0.9 * std::sin(18 * c + f.phase);
    // The first two children must be the wing pivots, as the static casts check nothing; they turn
    // by opposite angles.
    if (f.node->child_count() >= 2) {
      static_cast<engine::Node3D*>(f.node->get_child(0))->rotation.z = flap;
      static_cast<engine::Node3D*>(f.node->get_child(1))->rotation.z = -flap;
    }
  }
}

std::vector<std::string> VillageProps::describe() const {
  std::vector<std::string> out;
  std::function<void(const engine::Node&)> walk = [&](const engine::Node& n) {
    if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&n)) {
      // The mesh address stands for the shape: props of one shape share a mesh, so lines compare
      // within one run but not between runs. The position is global while the scale is the node's
      // own.
      const engine::Vec3 p = mi->global_position();
      char line[256];
      std::snprintf(line, sizeof line, "%s %p %.4f %.4f %.4f s %.4f %.4f %.4f %s",
                    mi->name().c_str(), static_cast<const void*>(mi->mesh.get()), p.x, p.y, p.z,
                    mi->scale.x, mi->scale.y, mi->scale.z,
                    mi->material_override ? mi->material_override->albedo.to_hex().c_str() : "-");
      out.emplace_back(line);
    } else if (auto* mm = dynamic_cast<const engine::MultiMeshInstance3D*>(&n); mm && mm->multimesh) {
      for (size_t i = 0; i < mm->multimesh->instance_count(); ++i) {
        const engine::Vec3 p = mm->multimesh->transforms[i].origin;
        char line[160];
        std::snprintf(line, sizeof line, "blade %.4f %.4f %.4f %s", p.x, p.y, p.z,
                      mm->multimesh->colors[i].to_hex().c_str());
        out.emplace_back(line);
      }
    } else if (auto* l = dynamic_cast<const engine::Label3D*>(&n)) {
      out.push_back("label " + l->text);
    }
    for (const auto& c : n.children()) walk(*c);
  };
  walk(*this);
  return out;
}

// --- podiums ---

void VillageProps::_build_podium() {
  put(this, Shape::Cylinder, v3(0, 0.12, 0), v3(2.6, 0.24, 2.6), mat("fff7e8", "wood"), "Disc");
  put(this, Shape::Cylinder, v3(0, 0.02, 0), v3(2.9, 0.16, 2.9), mat("c58c52", "wood"), "Base");
}

void VillageProps::_build_podium_v3() {
  const double r = PODIUM_V3_R, top = PODIUM_V3_TOP;
  // Made directly instead of through _blob, which would shift it sideways; it must therefore be
  // given its visibility and added to the list here.
  auto* shadow = add_child(blob_shadow(1.25 * r, 0.42));
  shadow->position = v3(0, 0.005, 0.05);
  shadow->visible = _shadows;
  blobs.push_back(shadow);
  put(this, Shape::Cylinder, v3(0, top / 2, 0), v3(2 * r, top, 2 * r), mat("b9773f", "wood"), "Body");
  put(this, Shape::Cylinder, v3(0, 0.05, 0), v3(2.04 * r, 0.1, 2.04 * r), mat("8a5328", "wood"), "Foot");
  put(this, Shape::Cylinder, v3(0, 0.36 * top, 0), v3(2.035 * r, 0.1, 2.035 * r), gold(0.4), "Band");
  static const std::shared_ptr<engine::Material> halo = [] {
    auto m = std::make_shared<engine::Material>();
    m->unshaded = true;
    m->transparency = engine::Transparency::Alpha;
    m->albedo = engine::Color(1.0, 0.85, 0.35, 0.32);
    m->cull = engine::CullMode::Front;
    m->depth_write = false;
    return m;
  }();
  for (int i = 0; i < 14; ++i) {
    const double a = TAU * i / 14;
    // Each bulb needs a material of its own, because animate sets the bulb colours one by one.
    auto m = std::make_shared<engine::Material>();
    m->unshaded = true;
    m->albedo = engine::Color::hex("fff0a0");
    auto* bulb = put(this, Shape::LowSphere, v3(std::sin(a) * (r + 0.025), 0.62 * top, std::cos(a) * (r + 0.025)),
                     uni(0.15), m, "Bulb" + std::to_string(i));
    put(bulb, Shape::LowSphere, {}, uni(1.9), halo, "Halo");
    bulbs.push_back(std::move(m));
  }
  put(this, Shape::Cylinder, v3(0, top - 0.02, 0), v3(1.96 * r, 0.05, 1.96 * r), mat("f0c58a", "wood"), "Top");
  auto& cache = engine::PrimitiveCache::shared();
  auto* rim = make_child<engine::MeshInstance3D>("GoldRim", cache.torus(r - 0.07, r + 0.02, 48, 10));
  rim->position = v3(0, top, 0);
  rim->scale = v3(1, 0.7, 1);
  rim->material_override = gold(0.3);
  rim->cast_shadow = false;
  auto* inner = make_child<engine::MeshInstance3D>("InnerRing", cache.torus(0.86 * r, 0.88 * r, 48, 6));
  inner->position = v3(0, top + 0.004, 0);
  inner->scale = v3(1, 0.25, 1);
  inner->material_override = mat("ffe2a6", "", 0.8);
  inner->cast_shadow = false;
  for (double z : {-0.62, -0.2, 0.22, 0.64}) {
    // This is the squared half chord of a circle of radius 0.95 r at depth z. For z = 0.64 it is
    // 1.820 - 0.410 = 1.410, so the board is 2 × 1.1875 = 2.375 m long.
    const double half = (0.95 * r) * (0.95 * r) - z * z;
    const double len = half > 0 ? 2 * std::sqrt(half) : 0;
    put(this, Shape::Box, v3(0, top + 0.006, z), v3(std::max(len, 1e-4), 0.008, 0.025), mat("a06a3c"), "Board");
  }
  auto* medal = _group(this, v3(0, top / 2, r + 0.01), 0, 1, "Medallion");
  auto* disc = put(medal, Shape::Cylinder, {}, v3(0.44, 0.06, 0.44), gold(0.28), "Disc");
  // A quarter turn about x makes the flat face look along +z, away from the podium.
  disc->rotation.x = PI / 2;
  auto paw = mat("fff3c0", "", 0.6);
  put(medal, Shape::LowSphere, v3(0, -0.04, 0.04), v3(0.17, 0.13, 0.05), paw, "Pad");
  for (auto [x, y] : {std::pair{-0.1, 0.06}, {-0.035, 0.1}, {0.035, 0.1}, {0.1, 0.06}})
    put(medal, Shape::LowSphere, v3(x, y, 0.04), v3(0.06, 0.07, 0.04), paw, "Toe");
}

}  // namespace tumblo
