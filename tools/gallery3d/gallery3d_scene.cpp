/*
 * Fills a viewport with a fixed scene of primitives in which groups of pieces show different
 * material settings. Small helpers make a basic material, attach a mesh to a parent node and paint
 * two 64 × 64 textures pixel by pixel. The scene function adds environment, lights and camera,
 * then the pieces, all below the viewport; it only builds nodes and leaves rendering to the
 * caller. Several pieces share one mesh or material, so changing a shared one changes each piece
 * that uses it.
 */
#include "tools/gallery3d/gallery3d_scene.hpp"

#include <cmath>

#include "engine/math/math_util.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

namespace engine::gallery {

namespace {

// Makes a new material on each call, so callers can go on to change its fields without touching
// other pieces. With `rim` false the rim fields keep the defaults of Material.
std::shared_ptr<Material> plain(const char* hex, double rough = 0.58, bool rim = true) {
  auto m = std::make_shared<Material>();
  m->albedo = Color::hex(hex);
  m->roughness = rough;
  if (rim) {
    m->rim_enabled = true;
    m->rim = 0.55;
    m->rim_tint = 0.7;
  }
  return m;
}

// Position, scale and rotation are relative to `parent`, and the angles are in radians. Both
// shared pointers are moved in; a caller that passes a named one keeps its own reference and can
// reuse it.
MeshInstance3D* add(Node* parent, std::shared_ptr<ArrayMesh> mesh, std::shared_ptr<Material> mat, Vec3 pos,
                    Vec3 scale = {1, 1, 1}, Vec3 rot = {}) {
  auto* m = parent->make_child<MeshInstance3D>("piece", std::move(mesh));
  m->material_override = std::move(mat);
  m->position = pos;
  m->scale = scale;
  m->rotation = rot;
  return m;
}

// A leaf-shaped alpha mask with veins, for the alpha-scissor sample.
std::shared_ptr<const Image> leaf_image() {
  auto img = std::make_shared<Image>(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Takes pixel centres to -1..1: x = 0 gives -0.984 and x = 63 gives 0.984, so the leaf is
      // symmetric about the middle.
      double u = (x + 0.5) / 32.0 - 1.0, v = (y + 0.5) / 32.0 - 1.0;
      double half_width = 0.55 * std::sin(PI * (v + 1) / 2);  // pointed at both ends
      bool inside = std::abs(u) < half_width;
      // A midrib at the centre plus two mirrored side veins. The side veins lie at |u| = 0.55 for
      // v = -1, 0.3 for v = 0 and 0.05 for v = 1, so they run together towards one end.
      bool vein = std::abs(u) < 0.04 || std::abs(std::abs(u) - (0.6 - v * 0.5) * 0.5) < 0.03;
      Color c = vein ? Color::hex("3f8f2f") : Color::hex("7cd45a").darkened(0.2 * (v + 1) / 2);
      img->set_pixel(x, y, inside ? c : Color(0, 0, 0, 0));
    }
  }
  return img;
}

// A brick-like detail picture for the triplanar sample.
std::shared_ptr<const Image> brick_image() {
  auto img = std::make_shared<Image>(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Courses are 16 px high and bricks 32 px long, with odd courses shifted by half a brick. At
      // x = 16, y = 20 the row is 1 and xo is (16 + 16) % 32 = 0, which is a joint. Both periods
      // divide 64, so the joints line up when the picture repeats.
      int row = y / 16, xo = (x + (row % 2) * 16) % 32;
      bool mortar = (y % 16) < 2 || xo < 2;
      // The remainder runs from 0 to 4, which darkens the brick by 0 to 0.08 in steps of 0.02 for
      // a fine speckle.
      img->set_pixel(x, y, mortar ? Color::hex("e9e1d3") : Color::hex("c96f52").darkened(0.08 * ((x * 7 + y * 3) % 5) / 4));
    }
  }
  return img;
}

}  // namespace

// Nothing already in the viewport is removed, so a second call would add a second copy of the
// scene.
void build_gallery3d_scene(SubViewport& viewport) {
  SubViewport* vp = &viewport;
  auto& cache = PrimitiveCache::shared();
  auto* env = vp->make_child<WorldEnvironment>();
  env->environment.background = Color::hex("1d2a44");
  env->environment.ambient_color = Color::hex("f3e6ef");
  env->environment.ambient_energy = 0.55;
  env->environment.tone_map = ToneMap::Filmic;
  env->environment.white = 1.6;
  // Angles are in degrees and turned into radians below. The second light's yaw of 145 is half a
  // turn from the first one's -35, so it lights the sides that the first leaves dark.
  struct LightDef {
    double pitch, yaw;
    const char* colour;
    double energy;
  } lights[] = {{-35, -35, "fff0d8", 1.05}, {-15, 145, "a8e8ff", 0.45}, {-12, 172, "ffd9ef", 0.8}};
  for (const LightDef& l : lights) {
    auto* light = vp->make_child<DirectionalLight3D>();
    light->rotation = {deg_to_rad(l.pitch), deg_to_rad(l.yaw), 0};
    light->color = Color::hex(l.colour);
    light->energy = l.energy;
  }
  auto* cam = vp->make_child<Camera3D>();
  cam->set_perspective(38, 0.1, 100);
  cam->position = {0, 3.2, 11};
  // Aims from the current position, so the position must be set first. The camera drops 1.95 over
  // a distance of 11, which looks down by about 10 degrees.
  cam->look_at({0, 1.25, 0});
  cam->make_current();

  // Both spheres are 1 unit across, so the scale given to a piece is also its size along each
  // axis. `sphere` has fewer segments and serves the cat; `smooth` serves the balls and the
  // bubble.
  auto sphere = cache.sphere(0.5, 1.0, 20, 10);
  auto smooth = cache.sphere(0.5, 1.0, 48, 24);

  // Floor.
  add(vp, cache.cylinder(4.6, 4.6, 0.2, 64), plain("e0a868", 0.9, false), {0, -0.1, 0});

  // A little cat: fur body with rim light, cream belly, glossy eyes with emissive highlights.
  auto* cat = vp->make_child<Node3D>("cat");
  cat->position = {0, 0, 0.6};
  cat->rotation = {0, -0.35, 0};
  auto fur = plain("eda34f");
  auto cream = plain("fff1d6");
  add(cat, sphere, fur, {0, 0.78, 0}, {0.92, 1.03, 0.72});
  add(cat, sphere, cream, {0, 0.68, 0.31}, {0.61, 0.66, 0.2});
  auto* head = cat->make_child<Node3D>("head");
  head->position = {0, 1.66, 0.02};
  // Multiplies the sizes and offsets of everything below the head: the skull's width of 1.48
  // becomes about 1.75.
  head->scale = {1.18, 1.18, 1.18};
  add(head, sphere, fur, {0, 0, 0}, {1.48, 1.17, 1.0});
  // Builds one side per pass; `s` flips the x offsets and the roll of the ears, so the two halves
  // mirror each other.
  for (int s : {-1, 1}) {
    add(head, sphere, fur, {s * 0.5, -0.2, 0.04}, {0.52, 0.44, 0.52});
    add(head, sphere, cream, {s * 0.18, -0.24, 0.445}, {0.45, 0.32, 0.16});
    add(head, cache.prism({0.46, 0.62, 0.35}), fur, {s * 0.45, 0.5, 0}, {1, 1, 1}, {0, 0, -s * 0.18});
    add(head, cache.prism({0.28, 0.36, 0.04}), plain("e6a299"), {s * 0.45, 0.5, 0.185}, {1, 1, 1}, {0, 0, -s * 0.18});
    auto eye_mat = plain("2a1b18", 0.3, false);
    eye_mat->specular = 0.8;
    auto* eye = head->make_child<Node3D>("eye");
    eye->position = {0.27 * s, 0.03, 0.443};
    // The eye's parts are flat ellipsoids stacked forwards. Their fronts reach z = 0.065, 0.071
    // and 0.085, so each shows through the one before it; changing a depth or an offset can bury a
    // layer.
    add(eye, sphere, eye_mat, {0, 0, 0}, {0.3, 0.37, 0.13});
    add(eye, sphere, plain("7a4a2c", 0.38, false), {0, -0.055, 0.046}, {0.19, 0.2, 0.05});
    auto hi = std::make_shared<Material>();
    hi->albedo = Color(1, 1, 1);
    hi->emission_enabled = true;
    hi->emission = Color(1, 1, 1);
    hi->emission_energy = 0.45;
    // The x offset is not multiplied by `s`, so the highlight sits on the same side in both eyes,
    // as from one light.
    add(eye, sphere, hi, {-0.055, 0.07, 0.07}, {0.12, 0.13, 0.03});
    auto blush = plain("ff9fc0", 0.5, false);
    blush->emission_enabled = true;
    blush->emission = Color::hex("ff9fc0");
    blush->emission_energy = 0.15;
    add(head, sphere, blush, {s * 0.47, -0.19, 0.38}, {0.27, 0.14, 0.06});
    // Attached to the cat rather than the head, so the head's scale does not apply.
    add(cat, sphere, fur, {s * 0.27, 0.2, 0.13}, {0.38, 0.38, 0.52});
  }
  add(head, sphere, plain("a85f66"), {0, -0.205, 0.55}, {0.115, 0.075, 0.08});
  auto collar = plain("427e78", 0.3, false);
  collar->metallic = 0.25;
  add(cat, cache.torus(0.29, 0.44, 24, 8), collar, {0, 1.15, 0});

  // Smooth spheres: rough, glossy and metallic.
  struct Ball {
    Vec3 pos;
    const char* colour;
    double rough, metal;
  } balls[] = {{{-2.8, 0.5, 1.0}, "5aa0d8", 0.9, 0.0}, {{-3.0, 0.5, -0.4}, "ff6b6b", 0.25, 0.0},
               {{-2.2, 0.5, -1.6}, "f2c25a", 0.3, 0.9}};
  for (const Ball& b : balls) {
    // Only balls with zero metalness get the rim light; the third, at 0.9, goes without.
    auto m = plain(b.colour, b.rough, b.metal == 0);
    m->metallic = b.metal;
    add(vp, smooth, m, b.pos);
  }
  // A gold torus standing up.
  auto gold = plain("f2c25a", 0.32, true);
  gold->metallic = 0.35;
  gold->specular = 0.7;
  // Replaces the stronger rim values that plain() has just set.
  gold->rim = 0.25;
  gold->rim_tint = 0.6;
  // The quarter turn about x stands the ring up. Its outer radius of 0.7 at height 0.75 leaves it
  // 0.05 above the floor.
  add(vp, cache.torus(0.35, 0.7, 48, 16), gold, {2.5, 0.75, -1.2}, {1, 1, 1}, {PI / 2, 0.4, 0});
  // Emission: a glowing crystal and an unshaded box.
  auto glow = plain("7df9ff", 0.5, false);
  glow->emission_enabled = true;
  glow->emission = Color::hex("7df9ff");
  glow->emission_energy = 1.2;
  add(vp, cache.sphere(0.35, 0.7, 24, 12), glow, {2.9, 0.45, 0.9});
  auto flat = std::make_shared<Material>();
  flat->unshaded = true;
  flat->albedo = Color::hex("b48cf0");
  add(vp, cache.box({0.6, 0.6, 0.6}), flat, {-1.7, 0.3, 2.4}, {1, 1, 1}, {0, 0.6, 0});
  // Triplanar brick tower on a taper, cone and cylinder.
  auto brick = plain("ffffff", 0.9, false);
  // The white albedo leaves the picture's colours as they are. Triplanar mapping projects it along
  // the axes, so the cylinder's own UVs do not matter.
  brick->albedo_texture = brick_image();
  brick->uv1_triplanar = true;
  brick->uv1_triplanar_sharpness = 4.0;
  brick->uv1_scale = {1.0, 1.0, 1.0};
  // The tower is 1.6 high and centred at 0.8, so it ends at y = 1.6, where the cone begins (2.0
  // less half of 0.8). Change one and the other has to move.
  add(vp, cache.cylinder(0.64 * 0.6, 0.6, 1.6, 24), brick, {-1.4, 0.8, -2.3});
  add(vp, cache.cylinder(0, 0.75, 0.8, 24), plain("c8584a", 0.7, false), {-1.4, 2.0, -2.3});
  add(vp, cache.cylinder(0.3, 0.3, 0.9, 24), plain("6cc24a"), {1.5, 0.45, -2.4});
  add(vp, cache.prism({0.9, 0.7, 0.5}), plain("4fa8de"), {2.0, 0.35, 2.3}, {1, 1, 1}, {0, -0.5, 0});
  // An alpha-scissored leaf, two-sided.
  auto leaf = std::make_shared<Material>();
  leaf->albedo_texture = leaf_image();
  leaf->transparency = Transparency::AlphaScissor;
  // The picture's alpha is either 0 or 1, so 0.5 puts the cut midway across a filtered edge.
  leaf->alpha_scissor_threshold = 0.5;
  leaf->cull = CullMode::Disabled;
  leaf->roughness = 0.7;
  add(vp, cache.box({1.3, 1.3, 0.001}), leaf, {2.9, 1.9, 0.2}, {1, 1, 1}, {0.1, -0.5, 0.5});
  // A transparent bubble: blended, no depth writes, glossy.
  auto bubble = std::make_shared<Material>();
  bubble->albedo = Color(0.75, 0.9, 1.0, 0.12);
  bubble->transparency = Transparency::Alpha;
  bubble->depth_write = false;
  bubble->roughness = 0.4;
  bubble->cull = CullMode::Disabled;
  bubble->specular = 1.0;
  bubble->rim_enabled = true;
  bubble->rim = 1.0;
  bubble->rim_tint = 0.0;
  add(vp, smooth, bubble, {1.55, 2.0, 1.7}, {1.0, 1.0, 1.0});
  // Grass: one multi-mesh of tinted blades around the floor's edge.
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = cache.cylinder(0, 0.035, 0.2, 3, 1, false, true);
  mm->use_colors = true;
  // The arrays must have their size before the loop writes to them by index. The same 420 is the
  // loop's bound and the divisor of the angle.
  mm->resize(420);
  for (int i = 0; i < 420; ++i) {
    // Seven rounds of 60 blades, 6 degrees apart. Blades of different rounds share an angle, and
    // the fractional part spreads their radius from 3.6 to below 4.4, inside the floor's 4.6.
    double a = TAU * i / 420.0 * 7.0, r = 3.6 + 0.8 * std::fmod(i * 0.618, 1.0);
    mm->transforms[i] = Transform3D(Basis::from_euler({0.1 * std::sin(i), a, 0}).scaled_local({1.2, 1.2, 1.2}),
                                    {std::sin(a) * r, 0.1, std::cos(a) * r});
    mm->colors[i] = Color::hex("4fa83e").lerp(Color::hex("8fd16a"), std::fmod(i * 0.37, 1.0));
  }
  auto* grass = vp->make_child<MultiMeshInstance3D>("grass");
  grass->multimesh = mm;
  auto grass_mat = plain("ffffff", 1.0, false);
  // Lets the per-blade colours tint the grass; the white albedo keeps them unchanged.
  grass_mat->vertex_color_use_as_albedo = true;
  grass->material_override = grass_mat;
}

}  // namespace engine::gallery
