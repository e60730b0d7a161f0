#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "engine/io/json.hpp"
#include "src/core/device_info.hpp"

namespace tumblo {

/// Multisampling mode of the 3D views.
enum class Msaa { Off, X2, X4 };

/// What one quality preset allows: runner render width, multisampling, particle budgets.
struct VisualProfile {
  int player_px;         ///< Width in px of the player's off-screen runner render.
  Msaa msaa;             ///< Multisampling of 3D views.
  int normal_particles;  ///< Particle budget at effects level 1.
  int rich_particles;    ///< Particle budget at effects level 2.
  int normal_ambient;    ///< Ambient particle count at effects level 1.
  int rich_ambient;      ///< Ambient particle count at effects level 2.
  bool operator==(const VisualProfile&) const = default;
};

/// The six graphics keys of the settings record, their allowed values and defaults, the mapping
/// from the old "performance" choice, the repair of the keys at load, and the rules that turn a
/// requested quality preset into the preset in force. Keeps no state.
class GraphicsOptions {
 public:
  /// Requested quality preset key.
  static constexpr std::string_view QUALITY = "graphics_quality";
  /// Requested frame cap key.
  static constexpr std::string_view FPS = "graphics_fps";
  /// Particle effects override key (empty follows the preset).
  static constexpr std::string_view EFFECTS = "graphics_effects";
  /// Shadows override key (empty follows the preset).
  static constexpr std::string_view SHADOWS = "graphics_shadows";
  /// Runner outline override key (empty follows the preset).
  static constexpr std::string_view OUTLINE = "graphics_outline";
  /// Environment detail override key (empty follows the preset).
  static constexpr std::string_view BACKGROUND = "graphics_background";

  /// Allowed values of "graphics_quality" (the `QualityPreset`s).
  static constexpr std::array<std::string_view, 8> QUALITY_VALUES = {
      "auto", "low", "medium", "high", "ultra", "ultra_plus", "extreme", "extreme_plus"};
  /// Allowed values of "graphics_fps".
  static constexpr std::array<std::string_view, 7> FPS_VALUES = {"auto", "30",  "45", "60",
                                                                 "90",   "120", "144"};
  /// Allowed values of "graphics_effects".
  static constexpr std::array<std::string_view, 3> EFFECTS_VALUES = {"off", "normal", "rich"};
  /// Allowed values of "graphics_shadows" and "graphics_outline".
  static constexpr std::array<std::string_view, 2> ON_OFF_VALUES = {"on", "off"};
  /// Allowed values of "graphics_background".
  static constexpr std::array<std::string_view, 2> BACKGROUND_VALUES = {"low", "high"};

  /// One graphics key with its allowed values.
  struct Option {
    std::string_view key;                      ///< Settings key.
    std::span<const std::string_view> values;  ///< Allowed values, in order.
  };
  /// One graphics key with its default.
  struct Default {
    std::string_view key;    ///< Settings key.
    std::string_view value;  ///< Default (empty: the preset decides).
  };
  /// The old "performance" choice and the preset and frame cap it stands for.
  struct Legacy {
    std::string_view performance;  ///< "battery", "balanced" or "quality".
    std::string_view quality;      ///< Preset it maps to.
    std::string_view fps;          ///< Frame cap it maps to.
  };

  /// Allowed values per key, in the order normalize visits them.
  static constexpr std::array<Option, 6> OPTIONS = {{{QUALITY, QUALITY_VALUES},
                                                     {FPS, FPS_VALUES},
                                                     {EFFECTS, EFFECTS_VALUES},
                                                     {SHADOWS, ON_OFF_VALUES},
                                                     {OUTLINE, ON_OFF_VALUES},
                                                     {BACKGROUND, BACKGROUND_VALUES}}};
  /// Default per key, same order as OPTIONS.
  static constexpr std::array<Default, 6> DEFAULTS = {{{QUALITY, "auto"},
                                                       {FPS, "auto"},
                                                       {EFFECTS, ""},
                                                       {SHADOWS, ""},
                                                       {OUTLINE, ""},
                                                       {BACKGROUND, ""}}};
  /// "performance" to preset and frame cap.
  static constexpr std::array<Legacy, 3> LEGACY = {
      {{"battery", "low", "30"}, {"balanced", "auto", "auto"}, {"quality", "high", "60"}}};

  /// True when `value` is a text among the allowed values of `key` (false for unknown keys).
  static bool allowed(std::string_view key, const engine::Json& value);
  /// The default of `key` (empty for unknown keys).
  static std::string_view default_of(std::string_view key);
  /// Fills and repairs the six graphics keys of `settings` in place (a non-object is left alone).
  static void normalize(engine::Json& settings);

  // --- presets ---

  /// Option values of one quality tier.
  struct TierValues {
    std::string_view effects;     ///< "off", "normal" or "rich".
    std::string_view shadows;     ///< "on" or "off".
    std::string_view outline;     ///< "on" or "off".
    std::string_view background;  ///< "low" or "high".
  };
  /// Option values by tier 0, 1, 2.
  static constexpr std::array<TierValues, 3> PRESETS = {
      {{"off", "off", "on", "low"}, {"normal", "on", "on", "high"}, {"rich", "on", "on", "high"}}};
  /// Presets that also need the hardware gate.
  static constexpr std::array<std::string_view, 4> PREMIUM_PRESETS = {"ultra", "ultra_plus",
                                                                      "extreme", "extreme_plus"};
  /// Presets from weakest to strongest.
  static constexpr std::array<std::string_view, 7> PERFORMANCE_ORDER = {
      "low", "medium", "high", "ultra", "ultra_plus", "extreme", "extreme_plus"};
  /// Frame cap per preset, frames per second (a name not listed caps at 30).
  static constexpr std::array<std::pair<std::string_view, int>, 7> PRESET_FPS = {
      {{"low", 30},
       {"medium", 45},
       {"high", 60},
       {"ultra", 60},
       {"ultra_plus", 90},
       {"extreme", 120},
       {"extreme_plus", 144}}};
  /// Lowest display refresh rate per preset, Hz ("low" needs none).
  static constexpr std::array<std::pair<std::string_view, double>, 6> PRESET_HZ = {
      {{"medium", 45.0},
       {"high", 60.0},
       {"ultra", 90.0},
       {"ultra_plus", 90.0},
       {"extreme", 120.0},
       {"extreme_plus", 144.0}}};
  /// Environment grade 0-4 per preset (a name not listed has grade 0).
  static constexpr std::array<std::pair<std::string_view, int>, 7> ENVIRONMENT_GRADES = {
      {{"low", 0},
       {"medium", 0},
       {"high", 0},
       {"ultra", 1},
       {"ultra_plus", 2},
       {"extreme", 3},
       {"extreme_plus", 4}}};
  /// Visual profile per preset (a name not listed gets "medium").
  static constexpr std::array<std::pair<std::string_view, VisualProfile>, 7> VISUAL_PROFILES = {
      {{"low", {112, Msaa::Off, 24, 40, 6, 10}},
       {"medium", {144, Msaa::Off, 48, 80, 16, 24}},
       {"high", {192, Msaa::X2, 72, 128, 20, 34}},
       {"ultra", {224, Msaa::X4, 80, 144, 24, 42}},
       {"ultra_plus", {240, Msaa::X4, 88, 160, 28, 48}},
       {"extreme", {256, Msaa::X4, 96, 176, 32, 56}},
       {"extreme_plus", {288, Msaa::X4, 112, 192, 36, 64}}}};
  /// Adapter-name markers of software renderers (lower case).
  static constexpr std::array<std::string_view, 8> SOFTWARE_RENDERERS = {
      "llvmpipe", "softpipe", "swiftshader",  "software",
      "lavapipe", "swrast",   "basic render", "gdi generic"};

  /// Stores one graphics option: refuses (false) an unknown key, a value outside its list or the
  /// value already stored; a preset also resets the frame cap and the four overrides; rewrites
  /// "performance". True when something changed.
  static bool select(engine::Json& settings, std::string_view key, std::string_view value);
  /// 0 for "low", 1 for "medium", 2 for "high" and the premium presets; any other name 1 (0 with
  /// `adaptive_low`).
  static int tier(std::string_view quality, bool adaptive_low);
  /// The stored override of `key` when it is a non-empty text, else the value of `quality_tier`.
  static std::string_view option(const engine::Json& settings, std::string_view key,
                                 int quality_tier);
  /// True when `preset` is one of PREMIUM_PRESETS.
  static bool is_premium(std::string_view preset);
  /// The refresh-rate test: "auto" and "low" pass; otherwise `hz` must reach the preset's rate
  /// less 0.5 Hz (a name without a rate fails).
  static bool preset_available(std::string_view preset, double hz);
  /// The refresh-rate test and, for a premium preset, the hardware gate.
  static bool device_preset_available(std::string_view preset, double hz, const DeviceInfo& device);
  /// The hardware gate: a real adapter, a display, no software renderer, and no phone with 4
  /// cores or fewer.
  static bool hardware_candidate(const DeviceInfo& device);
  /// The preset in force for a request (before the governor's ceiling), refresh-rate test only.
  static std::string_view effective_preset(std::string_view requested, double hz, bool low_end,
                                           bool battery);
  /// The preset in force for a request (before the governor's ceiling), with the hardware gate.
  static std::string_view device_effective_preset(std::string_view requested, double hz,
                                                  const DeviceInfo& device, bool low_end,
                                                  bool battery);
  /// Frame cap of `preset`, frames per second (30 for an unknown name).
  static int preset_fps(std::string_view preset);
  /// Visual profile of `preset` ("medium" for an unknown name).
  static const VisualProfile& visual_profile(std::string_view preset);
  /// Environment grade 0-4 of `preset` (0 for an unknown name).
  static int environment_grade(std::string_view preset);
  /// Render rate of a 3D runner view, per second (at least 1): the local player's own runner
  /// follows the target up to the preset's cap; other runners are capped lower, by tier.
  static int render_cadence(std::string_view preset, int target, bool local, bool online);
  /// The preset one step weaker in PERFORMANCE_ORDER ("low" for "low" and unknown names).
  static std::string_view lower_preset(std::string_view preset);
  /// The weaker of the two in PERFORMANCE_ORDER; a request outside it gives "low"; a ceiling
  /// outside it (such as "") gives the request.
  static std::string_view limited_preset(std::string_view requested, std::string_view ceiling);
  /// Position of `preset` in PERFORMANCE_ORDER, -1 when absent.
  static int performance_rank(std::string_view preset);

 private:
  static std::string_view by_refresh_rate(double hz);
  static std::string_view resolve(std::string_view requested, double hz, bool low_end, bool battery,
                                  bool premium_ok);
};

}  // namespace tumblo
