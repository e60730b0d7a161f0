/*
 * Keeps the graphics choices of a settings record valid and turns a requested quality preset into
 * the one to run with. Loaded records pass through normalize; later changes go through select,
 * which also keeps the older "performance" key in step. At run time a request passes through
 * resolve, which weighs refresh rate, battery and hardware. The preset name that comes out is then
 * the key into the constant tables for frame cap, visual profile and environment grade.
 */
#include "src/core/graphics_options.hpp"

#include <algorithm>
#include <string>

namespace tumblo {

using engine::Json;

bool GraphicsOptions::allowed(std::string_view key, const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  for (const auto& opt : OPTIONS) {
    if (opt.key != key) continue;
    return std::find(opt.values.begin(), opt.values.end(), text) != opt.values.end();
  }
  return false;
}

std::string_view GraphicsOptions::default_of(std::string_view key) {
  for (const auto& d : DEFAULTS) {
    if (d.key == key) return d.value;
  }
  return {};
}

// A missing preset or frame cap is derived from the older "performance" choice, while a present
// but invalid one gets the plain default. A record holding just "performance": "battery" ends with
// preset "low" and cap "30", but a stored preset of "best" becomes "auto".
void GraphicsOptions::normalize(Json& settings) {
  if (!settings.is_object()) return;
  const Legacy* pair = &LEGACY[1];  // "balanced"
  const std::string perf = engine::str_of(settings, "performance", "balanced");
  for (const auto& l : LEGACY) {
    if (l.performance == perf) pair = &l;
  }
  for (const auto& opt : OPTIONS) {
    const std::string key(opt.key);
    const bool present = settings.contains(key);
    std::string_view fallback = default_of(opt.key);
    if (!present && opt.key == QUALITY) fallback = pair->quality;
    if (!present && opt.key == FPS) fallback = pair->fps;
    if (present && allowed(opt.key, settings[key])) continue;
    settings[key] = std::string(fallback);
  }
}

namespace {

// Yields a pointer into the table itself, or null for an unknown name; visual_profile relies on
// this to return a reference that outlives the call.
template <class Table>
auto find_in(const Table& table, std::string_view name) -> decltype(&table[0]) {
  for (const auto& row : table) {
    if (row.first == name) return &row;
  }
  return nullptr;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trimmed_lower(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && is_space(text[a])) ++a;
  while (b > a && is_space(text[b - 1])) --b;
  std::string out(text.substr(a, b - a));
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Validates before writing, so a refused call leaves the record untouched. Choosing the stored
// preset again counts as no change and therefore resets neither the frame cap nor the overrides.
bool GraphicsOptions::select(Json& settings, std::string_view key, std::string_view value) {
  if (!settings.is_object()) return false;
  const Json wanted = std::string(value);
  if (!allowed(key, wanted)) return false;
  const std::string k(key);
  auto it = settings.find(k);
  if (it != settings.end() && *it == wanted) return false;
  settings[k] = wanted;
  // Choices made under the previous preset would otherwise outlast it: shadows held at "off" would
  // stay off after a move to "high".
  if (key == QUALITY) {
    settings[std::string(FPS)] = "auto";
    for (std::string_view o : {EFFECTS, SHADOWS, OUTLINE, BACKGROUND})
      settings[std::string(o)] = "";
  }
  // Read back from the record because key may be a different option. "low" gives "battery", "high"
  // and the premium presets give "quality", "auto" and "medium" give "balanced".
  const std::string stored = engine::str_of(settings, QUALITY, "auto");
  const char* perf = "balanced";
  if (stored == "low") {
    perf = "battery";
  } else if (performance_rank(stored) >= 0 && tier(stored, false) == 2) {
    perf = "quality";
  }
  settings["performance"] = perf;
  return true;
}

int GraphicsOptions::tier(std::string_view quality, bool adaptive_low) {
  if (quality == "low") return 0;
  if (quality == "medium") return 1;
  if (quality == "high" || is_premium(quality)) return 2;
  return adaptive_low ? 0 : 1;
}

// A stored override comes back as a view into settings, so it must not be used after that entry
// changes or the record is destroyed.
std::string_view GraphicsOptions::option(const Json& settings, std::string_view key,
                                         int quality_tier) {
  if (settings.is_object()) {
    auto it = settings.find(key);
    if (it != settings.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
      return it->get_ref<const std::string&>();
    }
  }
  const TierValues& t = PRESETS[static_cast<size_t>(std::clamp(quality_tier, 0, 2))];
  if (key == EFFECTS) return t.effects;
  if (key == SHADOWS) return t.shadows;
  if (key == OUTLINE) return t.outline;
  if (key == BACKGROUND) return t.background;
  return {};
}

bool GraphicsOptions::is_premium(std::string_view preset) {
  return std::find(PREMIUM_PRESETS.begin(), PREMIUM_PRESETS.end(), preset) != PREMIUM_PRESETS.end();
}

bool GraphicsOptions::preset_available(std::string_view preset, double hz) {
  if (preset == "auto" || preset == "low") return true;
  const auto* need = find_in(PRESET_HZ, preset);
  if (need == nullptr) return false;
  // The half hertz admits displays that report slightly under the nominal rate: 59.94 Hz passes
  // for "high", since 59.94 >= 59.5.
  return hz >= need->second - 0.5;
}

bool GraphicsOptions::device_preset_available(std::string_view preset, double hz,
                                              const DeviceInfo& device) {
  if (!preset_available(preset, hz)) return false;
  return !is_premium(preset) || hardware_candidate(device);
}

bool GraphicsOptions::hardware_candidate(const DeviceInfo& device) {
  // The markers are lower case and matched as substrings, so the adapter name has to be lowered
  // first.
  const std::string gpu = trimmed_lower(device.gpu);
  if (gpu.empty() || gpu == "unknown" || gpu == "null") return false;
  if (device.display == "headless") return false;
  for (std::string_view marker : SOFTWARE_RENDERERS) {
    if (gpu.find(marker) != std::string::npos) return false;
  }
  if (device.mobile && device.cores <= 4) return false;
  return true;
}

// The limits are the "high" and "medium" rates of PRESET_HZ less 0.5 Hz, so they must follow
// changes to that table.
std::string_view GraphicsOptions::by_refresh_rate(double hz) {
  if (hz >= 59.5) return "high";
  if (hz >= 44.5) return "medium";
  return "low";
}

// The order decides the outcome: a premium request that fails its tests is lowered to "high", then
// battery forces "low", then "auto" is settled. A named preset the display cannot reach falls back
// by refresh rate. So "extreme" at 50 Hz becomes "high", misses 59.5, and ends as "medium".
std::string_view GraphicsOptions::resolve(std::string_view requested, double hz, bool low_end,
                                          bool battery, bool premium_ok) {
  if (is_premium(requested) && !(premium_ok && preset_available(requested, hz))) {
    requested = "high";
  }
  if (battery) return "low";
  if (requested == "auto") return (low_end || hz < 44.5) ? "low" : "medium";
  const int rank = performance_rank(requested);
  // Returns the table's own text rather than requested, so the view stays valid after the caller's
  // string is gone.
  if (rank >= 0 && preset_available(requested, hz)) return PERFORMANCE_ORDER[rank];
  return by_refresh_rate(hz);
}

std::string_view GraphicsOptions::effective_preset(std::string_view requested, double hz,
                                                   bool low_end, bool battery) {
  return resolve(requested, hz, low_end, battery, true);
}

std::string_view GraphicsOptions::device_effective_preset(std::string_view requested, double hz,
                                                          const DeviceInfo& device, bool low_end,
                                                          bool battery) {
  const bool premium_ok = !is_premium(requested) || hardware_candidate(device);
  return resolve(requested, hz, low_end, battery, premium_ok);
}

int GraphicsOptions::preset_fps(std::string_view preset) {
  const auto* row = find_in(PRESET_FPS, preset);
  return row ? row->second : 30;
}

const VisualProfile& GraphicsOptions::visual_profile(std::string_view preset) {
  const auto* row = find_in(VISUAL_PROFILES, preset);
  return row ? row->second : VISUAL_PROFILES[1].second;
}

int GraphicsOptions::environment_grade(std::string_view preset) {
  const auto* row = find_in(ENVIRONMENT_GRADES, preset);
  return row ? row->second : 0;
}

// With a target of 60, another player's runner at "high" gets 45 online and 30 offline; at "low"
// it gets 30 and 20.
int GraphicsOptions::render_cadence(std::string_view preset, int target, bool local, bool online) {
  int cap;
  if (local) {
    cap = preset_fps(preset);
  } else {
    const bool low = tier(preset, false) == 0;
    cap = online ? (low ? 30 : 45) : (low ? 20 : 30);
  }
  return std::max(1, std::min(target, cap));
}

int GraphicsOptions::performance_rank(std::string_view preset) {
  for (size_t i = 0; i < PERFORMANCE_ORDER.size(); ++i) {
    if (PERFORMANCE_ORDER[i] == preset) return static_cast<int>(i);
  }
  return -1;
}

std::string_view GraphicsOptions::lower_preset(std::string_view preset) {
  const int rank = performance_rank(preset);
  // Rank 0 and the -1 of an unknown name share a branch, which keeps the index from going below 0.
  return rank <= 0 ? PERFORMANCE_ORDER[0] : PERFORMANCE_ORDER[rank - 1];
}

std::string_view GraphicsOptions::limited_preset(std::string_view requested,
                                                 std::string_view ceiling) {
  const int r = performance_rank(requested);
  if (r < 0) return PERFORMANCE_ORDER[0];
  const int c = performance_rank(ceiling);
  if (c < 0) return PERFORMANCE_ORDER[r];
  return PERFORMANCE_ORDER[std::min(r, c)];
}

}  // namespace tumblo
