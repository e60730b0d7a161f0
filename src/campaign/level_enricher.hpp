#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// Which level ids get a gentler or authored layout and lighter or no traps.
struct LayoutOverrides {
  std::set<std::string, std::less<>> gentle;       ///< Heights halved, gaps half-way.
  std::set<std::string, std::less<>> blueprint;    ///< Authored layout (tested before gentle).
  std::set<std::string, std::less<>> traps_light;  ///< Trap intensity 0.5.
  std::set<std::string, std::less<>> traps_off;    ///< No traps or encounters (wins).
  /// The lists of an overrides object; anything that is not an object gives empty lists.
  static LayoutOverrides from_json(const engine::Json& v);
};

/// Re-lays a campaign level file from its own seed: heights and gaps scaled by difficulty,
/// carried and arc coins, extra spikes, spawn, finish and track length, then the trap plan and
/// the spike fairness pass. A pure function of the file and the overrides.
class LevelEnricher {
 public:
  /// Written as "layout_version".
  static constexpr int VERSION = 2;
  /// Highest platform height (level units).
  static constexpr double MAX_H = 4.5;
  /// Run-up an extra spike must leave before a risky jump (level units).
  static constexpr double SPIKE_CLEAR = 5.4;
  /// Teaching goal written on stage 1 outside blueprint mode.
  static constexpr std::string_view TEACHING_GOAL =
      "Kenali lompatan: seberangi jurang kecil dan lompati duri pertama.";

  /// An enricher using these overrides.
  explicit LevelEnricher(LayoutOverrides overrides = {}) : _overrides(std::move(overrides)) {}

  /// clamp((stage − 1) / 9 × 0.72 + (world − 1) / 29 × 0.28, 0, 1).
  static double difficulty(const engine::Json& level);
  /// "blueprint", "gentle" or "full" for a level id.
  std::string mode(std::string_view level_id) const;
  /// Trap intensity for a level id.
  double trap_intensity(std::string_view level_id) const;
  /// The enriched copy of `level`; `level` itself when it is no object or its "platforms" is
  /// missing, empty or not a list.
  engine::Json enrich(const engine::Json& level) const;
  /// The overrides in use.
  const LayoutOverrides& overrides() const { return _overrides; }

 private:
  LayoutOverrides _overrides;
};

}  // namespace tumblo
