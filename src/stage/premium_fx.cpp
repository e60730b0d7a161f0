/*
 * Surrounds a skin that has a theme with flat rings near the ground and small shapes circling
 * above them. configure frees the old nodes, settles the quality from the requested grade and the
 * theme's tier, and builds the new ones. After that process leads to step, which advances one
 * shared phase, and place derives the positions and tilts from that phase alone, so no particle
 * keeps motion state of its own.
 */
#include "src/stage/premium_fx.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "engine/scene3d/primitive_meshes.hpp"

namespace tumblo {

// The number after the two colours is the phase speed in rad/s: 1.0 takes about 6.3 s for a full
// circle, 3.0 about 2.1 s. The last word selects the quality limit in tier_cap.
const std::array<PremiumFX::Theme, 20> PremiumFX::THEMES = {{
    {27, "E7B777", "F5DAAC", 1.0, "epic"},    {28, "00F5FF", "FF38D1", 2.2, "legend"},
    {29, "9A38FF", "36FFCB", 3.0, "mythic"},  {33, "FF649D", "FFE38A", 1.2, "epic"},
    {34, "AFCBFF", "E8D9FF", 0.8, "legend"},  {35, "FF55CB", "77F8FF", 1.8, "mythic"},
    {39, "DDA94A", "FFF1BA", 0.9, "epic"},    {40, "FFBB38", "FFF2C9", 1.3, "legend"},
    {41, "C9A6FF", "F4ECFF", 0.7, "mythic"},  {45, "CE80FF", "FFD68C", 1.4, "epic"},
    {46, "FF6A29", "FFD747", 2.0, "legend"},  {47, "693CFF", "42E8FF", 1.5, "mythic"},
    {51, "B9C9D9", "F2D3A3", 0.8, "epic"},    {52, "70DFFF", "E5F8FF", 1.0, "legend"},
    {53, "FF491A", "FFC23E", 2.4, "mythic"},  {54, "DC344F", "FFD66B", 1.2, "legend"},
    {55, "C99150", "D6FFE4", 1.0, "epic"},    {56, "8BDFFF", "F4FCFF", 0.6, "special"},
    {57, "45F795", "FFD75E", 1.5, "mythic"},  {58, "A8DCFF", "FFFFFF", 0.7, "legend"},
}};

namespace {

constexpr double TAU = 2 * std::numbers::pi;
constexpr double RING_RADIUS = 0.85, RING_STEP = 0.16, RING_TUBE = 0.04;
constexpr double RING_HEIGHT = 0.055;
constexpr double RING_ALPHA = 0.75;
constexpr double MAX_STEP = 0.1;
constexpr int CRYSTAL_SKINS[] = {28, 29, 35, 47, 56, 57, 58};

// Qualities 0-2 give one ring, 3-4 two, and 5-6 three.
int ring_count(int quality) { return quality >= 5 ? 3 : quality >= 3 ? 2 : 1; }

// Unshaded materials by colour and opacity, shared by every effect.
std::shared_ptr<engine::Material> fx_material(std::string_view hex, bool blended) {
  // Lives until the program ends and hands out shared materials, so changing a returned one would
  // recolour the other effects using it.
  static std::map<std::string, std::shared_ptr<engine::Material>> cache;
  // The suffix keeps the translucent and solid materials of one colour apart.
  const std::string key = std::string(hex) + (blended ? ":ring" : ":solid");
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->unshaded = true;
  m->albedo = engine::Color::hex(hex);
  if (blended) {
    m->albedo.a = RING_ALPHA;
    m->transparency = engine::Transparency::Alpha;
  }
  return cache.emplace(key, std::move(m)).first->second;
}

}  // namespace

std::optional<PremiumFX::Theme> PremiumFX::theme_for(int skin) {
  for (const Theme& t : THEMES)
    if (t.skin == skin) return t;
  return std::nullopt;
}

int PremiumFX::tier_cap(std::string_view tier) {
  if (tier == "special") return 2;
  if (tier == "epic") return 3;
  if (tier == "legend") return 5;
  // Tiers not named above, "mythic" among them, keep the full range.
  return 6;
}

bool PremiumFX::crystalline(int skin) {
  return std::find(std::begin(CRYSTAL_SKINS), std::end(CRYSTAL_SKINS), skin) !=
         std::end(CRYSTAL_SKINS);
}

void PremiumFX::clear_effects() {
  // The nodes are freed before the lists are cleared, since the lists hold the pointers needed to
  // reach them.
  for (auto* r : rings) r->free_now();
  for (auto* p : particles) p->free_now();
  rings.clear();
  particles.clear();
  animated = false;
}

bool PremiumFX::configure(int id, int grade, bool motion) {
  clear_effects();
  skin_id = id;
  quality = std::clamp(grade, 0, 6);
  animated = motion;
  phase = 0;
  const std::optional<Theme> theme = theme_for(id);
  if (!theme) return false;
  // The tier limit comes after the clamp, so the result stays a valid index into the particle
  // budget. Skin 56 is "special": grade 6 drops to 2 and it gets a single ring.
  quality = std::min(quality, tier_cap(theme->tier));
  speed = theme->speed;
  auto& cache = engine::PrimitiveCache::shared();
  const int slices = quality <= 1 ? 24 : 48;
  for (int i = 0; i < ring_count(quality); ++i) {
    // Rings grow outward and rise: the first has radius 0.85 at height 0.055, the second 1.01 at
    // 0.11.
    const double r = RING_RADIUS + RING_STEP * i;
    auto* ring = make_child<engine::MeshInstance3D>(
        "Ring" + std::to_string(i), cache.torus(r - RING_TUBE, r + RING_TUBE, slices, 8));
    ring->position.y = RING_HEIGHT + RING_HEIGHT * i;
    ring->material_override = fx_material(i % 2 == 0 ? theme->primary : theme->secondary, true);
    ring->cast_shadow = false;
    rings.push_back(ring);
  }
  const bool cubes = crystalline(id);
  for (int i = 0; i < PARTICLE_BUDGET[size_t(quality)]; ++i) {
    // Sizes repeat in threes: 0.045, 0.059, 0.073.
    const double size = 0.045 + 0.014 * (i % 3);
    auto mesh = cubes ? cache.box(engine::Vec3(1.5 * size, 1.5 * size, 1.5 * size))
                      : cache.sphere(size, 2 * size, 8, 4);
    auto* p = make_child<engine::MeshInstance3D>("Orb" + std::to_string(i), std::move(mesh));
    p->material_override = fx_material(i % 2 == 0 ? theme->primary : theme->secondary, false);
    p->cast_shadow = false;
    particles.push_back(p);
  }
  // Needed even without motion, or the new shapes would all remain at the origin.
  place();
  return true;
}

void PremiumFX::place() {
  const size_t n = particles.size();
  for (size_t i = 0; i < n; ++i) {
    // Spreads the particles evenly round the circle; with 8 of them neighbours are 45 degrees
    // apart. With none the loop body, and so the division, never runs.
    const double offset = TAU * double(i) / double(n);
    const double angle = offset + phase;
    double radius = 0.95 + 0.13 * std::sin(3 * offset + phase);
    // The sine is mapped to 0-1, so heights run from 0.15 to 1.4; the cases below replace the
    // height, the radius or both for certain skins.
    double height = 0.15 + 1.25 * (0.5 + 0.5 * std::sin(2 * offset + 1.3 * phase));
    switch (skin_id) {
      case 46:
      case 53:
        // Doubling the phase makes these bob twice per circle, between 0.1 and 1.6.
        height = 0.1 + 1.5 * (0.5 + 0.5 * std::sin(offset + 2 * phase));
        break;
      case 34:
      case 41:
      case 52:
        radius += 0.12;
        break;
      case 56:
      case 58:
        radius += 0.12;
        height = 0.15 + 1.45 * (0.5 + 0.5 * std::cos(offset + phase));
        break;
      case 54:
      case 55:
      case 57:
        radius = 0.95 + 0.1 * std::sin(4 * offset + phase);
        break;
      default:
        break;
    }
    particles[i]->position = {radius * std::cos(angle), height, radius * std::sin(angle)};
    particles[i]->rotation = {angle, angle / 2, offset};
  }
  // Starts at 1 so that the innermost ring lies flat; the outer ones wobble by at most 0.04 rad
  // per axis.
  for (size_t i = 1; i < rings.size(); ++i) {
    rings[i]->rotation.x = 0.04 * std::sin(phase + double(i));
    rings[i]->rotation.z = 0.04 * std::cos(phase + double(i));
  }
}

void PremiumFX::step(double dt) {
  if (!moving()) return;
  // A long frame counts as 0.1 s at most, so after a stall even speed 3.0 advances the phase by no
  // more than 0.3 rad.
  phase = std::fmod(phase + std::min(dt, MAX_STEP) * speed, TAU);
  place();
}

void PremiumFX::process(double dt) {
  // While hidden the phase stands still, and the motion resumes from there.
  if (is_visible_in_tree()) step(dt);
}

}  // namespace tumblo
