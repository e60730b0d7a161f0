#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/io/json.hpp"
#include "src/core/device_benchmark.hpp"
#include "src/core/device_info.hpp"
#include "src/core/frame_rate_governor.hpp"
#include "src/core/graphics_options.hpp"
#include "src/services/display_host.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

class DeviceBenchmarkOverlay;
class GameState;
class RealtimeFPSCounter;
class ScreenRouter;

/// The global settings service: reads and changes the settings dictionary inside the progress
/// record (never a copy), applies it to the platform, the tree and the audio buses, and announces
/// every change by key. Also owns the graphics queries, the frame-rate governor, the lobby
/// performance test and the frame counter. A child of the tree's root named "Settings", created
/// after GameState.
class Settings : public engine::Node {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Settings";
  /// Requested quality preset key.
  static constexpr std::string_view QUALITY = GraphicsOptions::QUALITY;
  /// Requested frame cap key.
  static constexpr std::string_view FPS = GraphicsOptions::FPS;
  /// Particle effects override key.
  static constexpr std::string_view EFFECTS = GraphicsOptions::EFFECTS;
  /// Shadows override key.
  static constexpr std::string_view SHADOWS = GraphicsOptions::SHADOWS;
  /// Runner outline override key.
  static constexpr std::string_view OUTLINE = GraphicsOptions::OUTLINE;
  /// Environment detail override key.
  static constexpr std::string_view BACKGROUND = GraphicsOptions::BACKGROUND;
  /// Screen names on which the governor and the frame counter stay idle.
  static constexpr std::array<std::string_view, 6> EXCLUDED_SCREENS = {
      "", "settings", "loading", "boot", "intro", "splash"};
  /// Milliseconds a lobby-test request waits for the lobby.
  static constexpr int64_t BENCHMARK_REQUEST_MS = 30000;
  /// Reason of a test cancelled by the player.
  static constexpr std::string_view CANCEL_BY_USER = "Dibatalkan pengguna.";
  /// Reason of a test cancelled because the lobby was left.
  static constexpr std::string_view CANCEL_PAGE = "Halaman berubah.";
  /// Reason of a test cancelled by a screen switch or a pause.
  static constexpr std::string_view CANCEL_BUSY = "Game sedang loading atau dijeda.";
  /// Reason of a test cancelled by lost focus.
  static constexpr std::string_view CANCEL_FOCUS = "Game kehilangan fokus.";
  /// Reason of a test cancelled by a changed configuration.
  static constexpr std::string_view CANCEL_CONFIG = "Konfigurasi grafis berubah.";
  /// Lock reason of a preset the display cannot refresh fast enough for.
  static constexpr std::string_view LOCK_REFRESH = "Refresh rate layar tidak mendukung.";
  /// Lock reason of a premium preset the device fails the hardware gate for.
  static constexpr std::string_view LOCK_HARDWARE =
      "Perangkat belum memenuhi pemeriksaan grafis awal.";

  /// A service on `display` (a HeadlessDisplay when null).
  explicit Settings(std::unique_ptr<DisplayHost> display = nullptr);
  ~Settings() override;

  /// The service in `tree` (the root's child "Settings"), or null.
  static Settings* get(const engine::SceneTree& tree);

  /// Emitted after a setting was stored and applied, with its key; also "graphics_quality" when
  /// the refresh rate changes or the governor lowers the preset.
  engine::Signal<std::string> changed;

  // --- plain settings ---
  /// The settings dictionary itself (inside the progress record; a detached empty one without
  /// GameState). Direct readers must use each key's default.
  engine::Json& s();
  /// The settings dictionary, read-only.
  const engine::Json& s() const;
  /// The stored value of `key`, or `fallback`.
  engine::Json get_value(std::string_view key, const engine::Json& fallback = nullptr) const;
  /// Stores a plain setting: when it differs, saves, applies and emits `changed`.
  void set_value(std::string_view key, const engine::Json& value);
  /// Stores one of the six graphics keys (refusing unavailable presets and unsupported frame
  /// caps silently), saves when it changed, applies and emits `changed`.
  void set_graphics(std::string_view key, std::string_view value);
  /// "ocean", "royal" or "meadow" as stored, else "ocean".
  std::string_view lobby_palette() const;

  // --- derived switches ---
  /// True when "motion" is false.
  bool reduced_motion() const;
  /// "camera_shake" and not reduced motion.
  bool camera_shake_on() const;
  /// "vibration".
  bool vibration_on() const;
  /// "button_size" clamped to 0.75-1.5.
  double button_scale() const;
  /// "control_margin" clamped to 8-80 px.
  double control_margin() const;
  /// "sensitivity" clamped to 0.6-1.6.
  double sensitivity() const;
  /// Vibrates for `ms` milliseconds when vibration is on and the platform is mobile.
  void vibrate(int ms = 40);

  /// Pushes the frame cap, 60 fixed ticks per second, low-processor mode off, the content scale
  /// ("ui_scale" clamped to 0.9-1.25, only inside a tree) and the audio volumes.
  void apply_all();

  // --- graphics queries (recomputed on every call) ---
  /// Display refresh rate, Hz (a report of 1 or less counts as 60).
  double refresh_rate() const;
  /// The preset in force (requested, display, device, battery saver, low-end guess, ceiling).
  std::string_view effective_preset() const;
  /// Tier 0-2 of the effective preset.
  int quality_tier() const;
  /// Value in force of one of the four override keys.
  std::string graphics(std::string_view key) const;
  /// Shadows on and battery saver off.
  bool shadows_on() const;
  /// Background "high" and battery saver off.
  bool detail_high() const;
  /// Outline on.
  bool outline_on() const;
  /// 0 under battery saver, else 0, 1, 2 for "off", "normal", "rich".
  int effects_level() const;
  /// "auto" and the frame caps (as text) up to the preset's cap and the refresh rate + 0.5.
  std::vector<std::string> supported_fps() const;
  /// The frame cap in force, frames per second.
  int target_fps() const;
  /// The refresh-rate test and the hardware gate on this display and device.
  bool preset_available(std::string_view preset) const;
  /// Why `preset` is locked: LOCK_REFRESH, LOCK_HARDWARE or "".
  std::string_view preset_lock_reason(std::string_view preset) const;
  /// Visual profile of the effective preset.
  const VisualProfile& visual_profile() const;
  /// Multisampling of 3D views.
  Msaa msaa_3d() const;
  /// Width in px of the player's runner render.
  int player_render_size() const;
  /// Particle budget of an effects level: 8 at 0 or less, else the profile's.
  int particle_budget(int level) const;
  /// Ambient particle count of an effects level: 0 at 0 or less, else the profile's.
  int ambient_particle_count(int level) const;
  /// Render rate of the local player's runner offline, per second.
  int player_render_fps() const;
  /// Render rate of a runner view, per second.
  int runner_render_fps(bool local, bool online) const;
  /// 0 unless detail_high(), else the effective preset's grade.
  int environment_grade() const;
  /// The device as described at start.
  const DeviceInfo& device() const { return _device; }
  /// The low-end guess (a phone with 4 cores or fewer).
  bool adaptive_low() const { return _adaptive_low; }

  // --- governor ---
  /// {"requested", "effective", "target_fps", "actual_fps", "ceiling", "protected", "reason",
  /// "downgrades"}.
  engine::Json performance_snapshot() const;
  /// The governor (ceiling, reason, counters).
  const FrameRateGovernor& governor() const { return _governor; }

  // --- lobby performance test and frame counter ---
  /// The settings screen's test button: goes to the lobby and starts the test there. False when
  /// there is no router, it is busy, the screen is not "settings", or a test runs or is pending.
  bool request_lobby_benchmark();
  /// Starts a test on the lobby; false unless the lobby is on show, idle, the tree not paused
  /// and no test runs.
  bool start_device_benchmark();
  /// Cancels a running test with CANCEL_BY_USER.
  void cancel_device_benchmark();
  /// {"running", "progress", "context", "result"}.
  engine::Json benchmark_snapshot() const;
  /// The last result as text for the settings screen and the overlay.
  std::string benchmark_result_text() const;
  /// The device record with "refresh_rate" and "premium_candidate".
  engine::Json device_snapshot() const;
  /// The stored "show_fps".
  bool fps_counter_enabled() const;
  /// Stores "show_fps" through set_value; the next visible frame updates the counter at once.
  void set_fps_counter_enabled(bool enabled);
  /// The sampler of the test.
  const DeviceBenchmark& benchmark() const { return _benchmark; }
  /// True while a test request waits for the lobby.
  bool benchmark_pending() const { return _bench_pending; }
  /// The overlay, null when none.
  DeviceBenchmarkOverlay* benchmark_overlay() const;
  /// The frame counter, null before it was first needed.
  RealtimeFPSCounter* fps_counter() const;
  /// The display host.
  DisplayHost& display() { return *_display; }

  /// Describes the device, makes the low-end guess and applies everything once.
  void ready() override;
  /// The per-frame work: benchmark, overlay, frame counter, refresh-rate watch, governor.
  void process(double dt) override;

 private:
  GameState* _game_state() const;
  ScreenRouter* _router() const;
  bool _battery() const;
  std::string_view _requested() const;
  bool _excluded(std::string_view screen) const;
  void _save();
  engine::Json _config_signature() const;
  void _benchmark_tick();
  void _overlay_tick();
  void _build_overlay();
  void _remove_overlay();
  void _on_overlay_button();
  void _counter_tick(double dt);
  void _display_watch(double dt);
  void _governor_tick(double frame_seconds);

  std::unique_ptr<DisplayHost> _display;
  DeviceInfo _device;
  bool _adaptive_low = false;
  mutable engine::WeakRef<GameState> _gs;
  engine::Json _detached = engine::Json::object();
  const void* _record = nullptr;  // the progress record's object the index below belongs to
  size_t _settings_index = 0;
  FrameRateGovernor _governor;
  int64_t _performance_last_us = 0;
  bool _has_last_frame = false;
  DeviceBenchmark _benchmark;
  engine::Json _bench_signature;
  engine::Json _bench_context = engine::Json::object();
  int64_t _bench_last_us = 0;
  bool _bench_pending = false;
  int64_t _bench_deadline_ms = 0;
  engine::WeakRef<DeviceBenchmarkOverlay> _overlay;
  engine::WeakRef<RealtimeFPSCounter> _counter;
};

}  // namespace tumblo
