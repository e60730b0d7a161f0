#pragma once

#include <array>
#include <span>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// The six graphics keys of the settings record, their allowed values and defaults, the mapping
/// from the old "performance" choice, and the repair of the keys at load.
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
};

}  // namespace tumblo
