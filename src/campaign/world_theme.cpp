/*
 * Builds a world's theme in layers: built-in defaults, then the world's JSON file, then the
 * colours and number from the campaign entry. A later layer replaces only what it supplies, so
 * missing values fall through to the layer before.
 */
#include "src/campaign/world_theme.hpp"

#include <algorithm>
#include <cmath>

namespace tumblo {

using engine::Json;

namespace {

// A finite number under `key`, else `def`.
double finite_of(const Json& obj, std::string_view key, double def) {
  auto it = obj.find(key);
  // A missing key, a value of another type and a non-finite number are treated alike.
  if (it == obj.end() || !it->is_number()) return def;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : def;
}

}  // namespace

void WorldTheme::apply(const Json& r) {
  if (!r.is_object()) return;
  surface = engine::str_of(r, "surface", surface);
  obstacle = engine::str_of(r, "obstacle", obstacle);
  emblem = engine::str_of(r, "emblem", emblem);
  landmark = engine::str_of(r, "landmark", landmark);
  hint = engine::str_of(r, "hint", hint);
  // The current value serves as the fallback, and the clamp covers it too; a period of 20 becomes
  // 8.
  period = std::clamp(finite_of(r, "period", period), 0.5, 8.0);
  active_fraction = std::clamp(finite_of(r, "active_fraction", active_fraction), 0.1, 0.8);
  travel = finite_of(r, "travel", travel);
  push = finite_of(r, "push", push);
  bounce_speed = finite_of(r, "bounce_speed", bounce_speed);
  crumble_delay = std::max(0.0, finite_of(r, "crumble_delay", crumble_delay));
  restore_delay = std::max(0.0, finite_of(r, "restore_delay", restore_delay));
}

void WorldTheme::apply_world(const CampaignWorld& w) {
  // An empty colour keeps the present one, which is also passed to hex as its fallback.
  if (!w.accent.empty()) accent = engine::Color::hex(w.accent, accent);
  if (!w.base.empty()) base = engine::Color::hex(w.base, base);
  if (!w.light.empty()) light = engine::Color::hex(w.light, light);
  world_number = std::clamp(w.world_id, 1, Campaign::WORLDS);
}

std::unique_ptr<WorldTheme> WorldTheme::load(const std::string& root, const CampaignWorld& world) {
  auto theme = std::make_unique<WorldTheme>();
  // Without a slug no file is read and the defaults stay.
  if (!world.slug.empty())
    theme->apply(Campaign::read_json(root + std::string(FOLDER) + world.slug + ".json"));
  theme->apply_world(world);
  return theme;
}

}  // namespace tumblo
