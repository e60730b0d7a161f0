/*
 * Turns the settings dictionary in the progress record into platform state and derived graphics
 * values. A change through set_value or set_graphics is stored, saved, pushed out by apply_all and
 * then announced through changed. The graphics queries keep no results: they work from the stored
 * keys, the device, the refresh rate and the governor's ceiling, so a lowered ceiling shows up in
 * the next call. process drives the rest once per frame, in a fixed order: the lobby test, its
 * overlay, the frame counter, the refresh-rate watch and the governor. The overlay and the counter
 * are child nodes held through weak references.
 */
#include "src/services/settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/device_benchmark_overlay.hpp"
#include "src/services/game_state.hpp"
#include "src/services/realtime_fps_counter.hpp"
#include "src/services/screen_router.hpp"

namespace tumblo {

using engine::Json;

namespace {

constexpr std::string_view LOBBY = "lobby";
// Ascending, so supported_fps lists the choices from low to high.
constexpr std::array<int, 6> FRAME_CAPS = {30, 45, 60, 90, 120, 144};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Orders the effect names so that they can be compared; an unknown name ranks below "off", and
// effects_level raises that -1 to 0.
int effects_rank(std::string_view v) {
  if (v == "off") return 0;
  if (v == "normal") return 1;
  if (v == "rich") return 2;
  return -1;
}

// A stored number clamped to lo .. hi; a missing, non-number or NaN value reads as `def`.
double clamped(const Json& settings, std::string_view key, double def, double lo, double hi) {
  const double v = engine::num_of(settings, key, def);
  // NaN needs its own test because std::clamp would pass it through: its comparisons with both
  // limits are false. An ordinary value is limited, so a stored ui_scale of 3 with limits 0.9 and
  // 1.25 gives 1.25.
  return std::isnan(v) ? def : std::clamp(v, lo, hi);
}

// Looks a key up without inserting it. The static null outlives the call, so the returned
// reference is valid for a missing key too; callers test is_string before reading.
const Json& field(const Json& obj, std::string_view key) {
  static const Json null_value;
  auto it = obj.find(key);
  return it == obj.end() ? null_value : *it;
}

}  // namespace

Settings::Settings(std::unique_ptr<DisplayHost> display)
    : engine::Node(std::string(NODE_NAME)), _display(std::move(display)) {
  // Has to come before the first use of _display; from here on the pointer is never null, and the
  // other methods use it unchecked.
  if (!_display) _display = std::make_unique<HeadlessDisplay>();
  process_mode = engine::ProcessMode::Always;
  _device = _display->device_info();
  _adaptive_low = _device.mobile && _device.cores <= 4;
}

Settings::~Settings() = default;

Settings* Settings::get(const engine::SceneTree& tree) {
  return tree.root() ? tree.root()->get_node_as<Settings>(NODE_NAME) : nullptr;
}

void Settings::ready() {
  _device = _display->device_info();
  _adaptive_low = _device.mobile && _device.cores <= 4;
  apply_all();
}

// --- plain settings ---

GameState* Settings::_game_state() const {
  // The weak reference saves a tree lookup on each settings read. It is used only while the node
  // is alive and in the same tree as this service; otherwise the lookup runs again and its result,
  // even null, replaces the reference.
  GameState* gs = _gs.get();
  if (gs != nullptr && gs->tree() == tree()) return gs;
  gs = tree() ? GameState::get(*tree()) : nullptr;
  _gs = gs;
  return gs;
}

ScreenRouter* Settings::_router() const {
  return tree() ? ScreenRouter::get(*tree()) : nullptr;
}

// Finds the live dictionary, so callers can write through the reference. Without a usable record
// or "settings" object they get _detached, which is not part of the progress record. Don't keep
// the reference across calls that may replace the record or add keys to it.
Json& Settings::s() {
  GameState* gs = _game_state();
  if (gs == nullptr) return _detached;
  auto* record = gs->data().get_ptr<Json::object_t*>();
  if (record == nullptr) return _detached;
  // The record is replaced by guarded transactions and keys may be added, so only the position
  // of "settings" is remembered, and checked by its key on every read.
  if (record == _record && _settings_index < record->size()) {
    // The remembered address and index are only a hint: the size test keeps the index in range,
    // and the key test catches an entry that has moved. If either fails, the scan below finds the
    // position anew.
    auto& entry = *(record->begin() + static_cast<std::ptrdiff_t>(_settings_index));
    if (entry.first == "settings" && entry.second.is_object()) return entry.second;
  }
  for (auto it = record->begin(); it != record->end(); ++it) {
    if (it->first != "settings") continue;
    if (!it->second.is_object()) break;
    _record = record;
    _settings_index = static_cast<size_t>(it - record->begin());
    return it->second;
  }
  return _detached;
}

const Json& Settings::s() const {
  // Shares the lookup above, which may update the remembered position even when called on a const
  // object.
  return const_cast<Settings*>(this)->s();
}

Json Settings::get_value(std::string_view key, const Json& fallback) const {
  const Json& settings = s();
  auto it = settings.find(key);
  return it == settings.end() ? fallback : *it;
}

void Settings::_save() {
  if (GameState* gs = _game_state()) gs->save();
}

void Settings::set_value(std::string_view key, const Json& value) {
  Json& settings = s();
  auto it = settings.find(key);
  // An equal value ends here, with no save and no signal. A key that is absent is still stored,
  // even when the value equals the default its readers use.
  if (it != settings.end() && *it == value) return;
  settings[std::string(key)] = value;
  _save();
  apply_all();
  // Emitted last, so a listener that reads the settings or the display finds the new value already
  // stored and applied.
  changed.emit(std::string(key));
}

void Settings::set_graphics(std::string_view key, std::string_view value) {
  if (key == QUALITY && !preset_available(value)) return;
  if (key == FPS) {
    const auto caps = supported_fps();
    if (std::find(caps.begin(), caps.end(), value) == caps.end()) return;
  }
  Json& settings = s();
  // Choosing the stored preset again normally changes nothing, but under a governor ceiling it
  // counts as a retry: the ceiling is cleared and the result applied and announced. Nothing is
  // saved then, because the stored value is the same.
  const bool retry = key == QUALITY && !_governor.ceiling().empty() &&
                     engine::str_of(settings, QUALITY, "auto") == value;
  const bool changed_any = GraphicsOptions::select(settings, key, value);
  if (!changed_any && !retry) return;
  if (key == QUALITY) {
    _adaptive_low = _device.mobile && _device.cores <= 4;
    _governor.clear_ceiling();
  }
  // Frames measured under the old options must not count towards the governor's verdict on the new
  // ones.
  _governor.reset_window();
  if (changed_any) _save();
  apply_all();
  changed.emit(std::string(key));
}

std::string_view Settings::lobby_palette() const {
  const Json& v = field(s(), "lobby_palette");
  if (v.is_string()) {
    const auto& text = v.get_ref<const std::string&>();
    for (std::string_view p : {"ocean", "royal", "meadow"}) {
      // Returns the literal and not the stored string, so the view stays valid after the setting
      // changes.
      if (text == p) return p;
    }
  }
  return "ocean";
}

// --- derived switches ---

bool Settings::reduced_motion() const {
  return !engine::bool_of(s(), "motion", true);
}

bool Settings::camera_shake_on() const {
  return engine::bool_of(s(), "camera_shake", true) && !reduced_motion();
}

bool Settings::vibration_on() const {
  return engine::bool_of(s(), "vibration", true);
}

double Settings::button_scale() const {
  return clamped(s(), "button_size", 1.0, 0.75, 1.5);
}

double Settings::control_margin() const {
  return clamped(s(), "control_margin", 24.0, 8.0, 80.0);
}

double Settings::sensitivity() const {
  return clamped(s(), "sensitivity", 1.0, 0.6, 1.6);
}

void Settings::vibrate(int ms) {
  if (vibration_on() && _device.mobile) _display->vibrate(ms);
}

// Can be called again at any time, since it sets absolute values. It also works before the service
// has a tree: the display calls still run, while the tick rate, content scale and audio steps are
// skipped.
void Settings::apply_all() {
  _display->set_max_fps(target_fps());
  if (tree() != nullptr) tree()->set_physics_ticks_per_second(60);
  _display->set_low_processor_mode(false);
  if (inside_tree()) {
    _display->set_content_scale(clamped(s(), "ui_scale", 1.0, 0.9, 1.25));
    if (AudioHub* hub = AudioHub::get(*tree())) hub->apply_volumes();
  }
}

// --- graphics queries ---

bool Settings::_battery() const {
  return engine::bool_of(s(), "battery_saver", false);
}

// The view points into the stored string, so use it before the settings change. A missing or
// non-string value counts as "auto".
std::string_view Settings::_requested() const {
  const Json& v = field(s(), QUALITY);
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : "auto";
}

double Settings::refresh_rate() const {
  const double hz = _display->refresh_rate();
  return hz <= 1.0 ? 60.0 : hz;
}

// Works in two stages: first the preset that the request, display, device and battery saver lead
// to, then the governor's ceiling on top. Most graphics queries below start from this result.
std::string_view Settings::effective_preset() const {
  const std::string_view base = GraphicsOptions::device_effective_preset(
      _requested(), refresh_rate(), _device, _adaptive_low, _battery());
  return GraphicsOptions::limited_preset(base, _governor.ceiling());
}

int Settings::quality_tier() const {
  return GraphicsOptions::tier(effective_preset(), false);
}

std::string Settings::graphics(std::string_view key) const {
  const int tier = quality_tier();
  std::string_view value = GraphicsOptions::option(s(), key, tier);
  // The player's overrides normally win over the preset. Under a ceiling they may only lower it:
  // with a preset whose effects are "normal", a stored "rich" (rank 2 over 1) becomes "normal",
  // while a stored "off" stays.
  if (!_governor.ceiling().empty()) {
    const auto& preset = GraphicsOptions::PRESETS[static_cast<size_t>(tier)];
    if (key == EFFECTS && effects_rank(value) > effects_rank(preset.effects)) {
      value = preset.effects;
    } else if (key == SHADOWS && preset.shadows == "off") {
      value = "off";
    } else if (key == BACKGROUND && preset.background == "low") {
      value = "low";
    }
  }
  return std::string(value);
}

// Battery saver is tested here and not in graphics(), so graphics(SHADOWS) can still say "on"
// while this returns false. detail_high and effects_level work the same way.
bool Settings::shadows_on() const {
  return !_battery() && graphics(SHADOWS) == "on";
}

bool Settings::detail_high() const {
  return !_battery() && graphics(BACKGROUND) == "high";
}

bool Settings::outline_on() const {
  return graphics(OUTLINE) == "on";
}

int Settings::effects_level() const {
  if (_battery()) return 0;
  return std::max(0, effects_rank(graphics(EFFECTS)));
}

std::vector<std::string> Settings::supported_fps() const {
  std::vector<std::string> out{"auto"};
  const int cap = GraphicsOptions::preset_fps(effective_preset());
  const double hz = refresh_rate();
  for (int fps : FRAME_CAPS) {
    // The half hertz of slack keeps displays that report slightly under a round rate: at 59.94 Hz
    // the limit is 60.44, so 60 is still offered and 90 is not.
    if (fps <= cap && fps <= hz + 0.5) out.push_back(std::to_string(fps));
  }
  return out;
}

// Battery saver wins over everything with 30. Otherwise the stored text must match one of
// FRAME_CAPS exactly and fit both limits; "auto", unknown text or a cap that is too high falls
// back to the preset's cap. With a preset cap of 60 on a 60 Hz display, "45" gives 45 and "120"
// gives 60.
int Settings::target_fps() const {
  if (_battery()) return 30;
  const int cap = GraphicsOptions::preset_fps(effective_preset());
  const Json& v = field(s(), FPS);
  if (!v.is_string()) return cap;
  const auto& chosen = v.get_ref<const std::string&>();
  if (chosen == "auto") return cap;
  const double hz = refresh_rate();
  for (int fps : FRAME_CAPS) {
    if (std::to_string(fps) != chosen) continue;
    if (fps > cap || fps > hz + 0.5) return cap;  // not among supported_fps()
    return std::min(fps, cap);
  }
  return cap;
}

bool Settings::preset_available(std::string_view preset) const {
  return GraphicsOptions::device_preset_available(preset, refresh_rate(), _device);
}

std::string_view Settings::preset_lock_reason(std::string_view preset) const {
  // The display is tested first, so a preset that fails both tests reports the refresh rate as its
  // reason.
  if (!GraphicsOptions::preset_available(preset, refresh_rate())) return LOCK_REFRESH;
  if (!GraphicsOptions::device_preset_available(preset, refresh_rate(), _device)) {
    return LOCK_HARDWARE;
  }
  return {};
}

const VisualProfile& Settings::visual_profile() const {
  return GraphicsOptions::visual_profile(effective_preset());
}

Msaa Settings::msaa_3d() const {
  return visual_profile().msaa;
}

int Settings::player_render_size() const {
  return visual_profile().player_px;
}

int Settings::particle_budget(int level) const {
  if (level <= 0) return 8;
  return level == 1 ? visual_profile().normal_particles : visual_profile().rich_particles;
}

int Settings::ambient_particle_count(int level) const {
  if (level <= 0) return 0;
  return level == 1 ? visual_profile().normal_ambient : visual_profile().rich_ambient;
}

int Settings::player_render_fps() const {
  return runner_render_fps(true, false);
}

int Settings::runner_render_fps(bool local, bool online) const {
  return GraphicsOptions::render_cadence(effective_preset(), target_fps(), local, online);
}

int Settings::environment_grade() const {
  // Battery saver or a background other than "high" gives 0 through detail_high, whatever the
  // preset.
  return detail_high() ? GraphicsOptions::environment_grade(effective_preset()) : 0;
}

// --- governor ---

Json Settings::performance_snapshot() const {
  return {{"requested", engine::str_of(s(), QUALITY, "auto")},
          {"effective", std::string(effective_preset())},
          {"target_fps", target_fps()},
          {"actual_fps", _display->frames_per_second()},
          {"ceiling", _governor.ceiling()},
          {"protected", !_governor.ceiling().empty()},
          {"reason", _governor.reason()},
          {"downgrades", _governor.downgrades()}};
}

bool Settings::_excluded(std::string_view screen) const {
  return std::find(EXCLUDED_SCREENS.begin(), EXCLUDED_SCREENS.end(), screen) !=
         EXCLUDED_SCREENS.end();
}

void Settings::process(double dt) {
  const int64_t now = tree()->clock().ticks_usec();
  // Frame time comes from the tree's clock in microseconds, so 16667 ticks give 0.016667 s. The
  // first frame has no earlier reading and uses dt.
  const double frame_seconds = _has_last_frame ? double(now - _performance_last_us) / 1e6 : dt;
  _performance_last_us = now;
  _has_last_frame = true;
  // The test is ticked before the overlay, so a cancelled test shows its result text in the same
  // frame.
  _benchmark_tick();
  _overlay_tick();
  _counter_tick(dt);
  _display_watch(dt);
  _governor_tick(frame_seconds);
}

void Settings::_display_watch(double dt) {
  if (!_governor.display_poll_due(dt)) return;
  // Returning here leaves the governor's window alone. A reading that is taken up can change the
  // presets and caps on offer, so the window restarts and listeners are told through the quality
  // key although nothing was stored.
  if (!_governor.take_display_reading(refresh_rate())) return;
  _governor.reset_window();
  apply_all();
  changed.emit(std::string(QUALITY));
}

void Settings::_governor_tick(double frame_seconds) {
  ScreenRouter* router = _router();
  // Frames from menus, screen switches, pauses or an unfocused window say little about game speed.
  // Each such frame drops the window, so measuring starts afresh when play resumes. The null tests
  // come first because the later ones use the router.
  if (router == nullptr || router->current() == nullptr || router->busy() || tree()->paused() ||
      _excluded(router->current_name()) || !_display->window_focused()) {
    _governor.reset_window();
    return;
  }
  const int target = target_fps();
  if (!_governor.observe(frame_seconds, _display->frames_per_second(), effective_preset(),
                         target)) {
    return;
  }
  // Reached only when observe reports a change; the new ceiling can lower target_fps, so the
  // display needs the new cap before listeners hear of it.
  apply_all();
  changed.emit(std::string(QUALITY));
}

// --- lobby performance test ---

Json Settings::_config_signature() const {
  const WindowSize size = _display->window_size();
  // Lists what would make samples from before and after a change incomparable, including the
  // window size. start_device_benchmark stores one and _benchmark_tick compares it each frame, so
  // a value added here also becomes a reason to cancel.
  return Json::array({std::string(effective_preset()), target_fps(), graphics(EFFECTS),
                      graphics(SHADOWS), graphics(OUTLINE), graphics(BACKGROUND), reduced_motion(),
                      engine::bool_of(s(), "battery_saver", false),
                      engine::num_of(s(), "ui_scale", 1.0), size.width, size.height,
                      refresh_rate()});
}

bool Settings::request_lobby_benchmark() {
  ScreenRouter* router = _router();
  if (router == nullptr || router->busy() || router->current_name() != "settings" ||
      _benchmark.running() || _bench_pending) {
    return false;
  }
  // Only notes the request and starts the switch; _overlay_tick begins the test once the lobby is
  // on show and the router is idle, or drops the request after 30 seconds.
  _bench_pending = true;
  _bench_deadline_ms = tree()->clock().ticks_msec() + BENCHMARK_REQUEST_MS;
  router->go(LOBBY, Json::object(), false);
  return true;
}

bool Settings::start_device_benchmark() {
  ScreenRouter* router = _router();
  if (router == nullptr || router->current() == nullptr || router->current_name() != LOBBY ||
      router->busy() || tree()->paused() || _benchmark.running()) {
    return false;
  }
  _bench_signature = _config_signature();
  _bench_context = {{"preset", std::string(effective_preset())},
                    {"device", device_snapshot()},
                    {"scene", std::string(LOBBY)}};
  // Taken just before the test begins, so the first recorded frame runs from here and not from an
  // earlier test.
  _bench_last_us = tree()->clock().ticks_usec();
  _benchmark.begin(target_fps());
  return true;
}

void Settings::cancel_device_benchmark() {
  _benchmark.cancel(CANCEL_BY_USER);
}

// The checks run from the broadest cause to the narrowest, and the first match gives the reason:
// leaving the lobby during a switch reports the page, not the loading. A frame is recorded only
// when none applies.
void Settings::_benchmark_tick() {
  if (!_benchmark.running()) return;
  ScreenRouter* router = _router();
  if (router == nullptr || router->current_name() != LOBBY) {
    _benchmark.cancel(CANCEL_PAGE);
  } else if (router->busy() || tree()->paused()) {
    _benchmark.cancel(CANCEL_BUSY);
  } else if (!_display->window_focused()) {
    _benchmark.cancel(CANCEL_FOCUS);
  } else if (_config_signature() != _bench_signature) {
    _benchmark.cancel(CANCEL_CONFIG);
  } else {
    const int64_t now = tree()->clock().ticks_usec();
    _benchmark.record_frame(double(now - _bench_last_us) / 1e6);
    _bench_last_us = now;
  }
}

void Settings::_overlay_tick() {
  ScreenRouter* router = _router();
  if (router == nullptr) return;
  if (_bench_pending) {
    if (tree()->clock().ticks_msec() > _bench_deadline_ms) {
      _bench_pending = false;
    } else if (router->current_name() == LOBBY && !router->busy()) {
      // Cleared before the start is tried, so a refused start, for instance in a paused tree, ends
      // the request and is not repeated every frame.
      _bench_pending = false;
      if (start_device_benchmark()) _build_overlay();
    }
  }
  // Read after the block above, so an overlay built in this frame gets its text at once.
  DeviceBenchmarkOverlay* overlay = _overlay.get();
  if (overlay == nullptr) return;
  if (router->current_name() != LOBBY) {
    _remove_overlay();
    return;
  }
  // The overlay outlives the test: once it stops, the same panel shows the result until its button
  // is pressed or the lobby is left. The bar then stands at 100 for a complete test and 0 for a
  // cancelled one.
  if (_benchmark.running()) {
    overlay->show_state(
        _benchmark.progress() * 100.0,
        "Menguji performa lobby...\nTarget: " + std::to_string(target_fps()) + " FPS",
        "Batal & Kembali");
  } else {
    overlay->show_state(engine::str_of(_benchmark.result(), "status") == "complete" ? 100.0 : 0.0,
                        benchmark_result_text(), "Kembali ke Pengaturan");
  }
}

void Settings::_build_overlay() {
  // Removing the old overlay first keeps _overlay pointing at the only open one.
  _remove_overlay();
  auto* overlay = make_child<DeviceBenchmarkOverlay>();
  overlay->pressed.connect(this, [this] { _on_overlay_button(); });
  _overlay = overlay;
}

void Settings::_remove_overlay() {
  if (DeviceBenchmarkOverlay* overlay = _overlay.get()) {
    // Freed at the end of the frame: the press that removes it is still on its stack.
    overlay->set_name("DeviceBenchmarkOverlay (closed)");
    overlay->queue_free();
  }
  // Makes benchmark_overlay() return null at once, although the node itself lives until the end of
  // the frame.
  _overlay.reset();
}

// One handler serves both button texts: it cancels a test that is still running, and in either
// case closes the overlay and returns to the graphics tab. If the router is busy, the overlay
// closes without a switch.
void Settings::_on_overlay_button() {
  if (_benchmark.running()) _benchmark.cancel(CANCEL_BY_USER);
  _remove_overlay();
  ScreenRouter* router = _router();
  if (router != nullptr && !router->busy()) {
    router->go("settings", Json{{"tab", "graphics"}}, false);
  }
}

DeviceBenchmarkOverlay* Settings::benchmark_overlay() const {
  return _overlay.get();
}

RealtimeFPSCounter* Settings::fps_counter() const {
  return _counter.get();
}

Json Settings::benchmark_snapshot() const {
  return {{"running", _benchmark.running()},
          {"progress", _benchmark.progress()},
          {"context", _bench_context},
          {"result", _benchmark.result()}};
}

std::string Settings::benchmark_result_text() const {
  const Json& r = _benchmark.result();
  if (r.empty()) return "Belum ada hasil uji performa.";
  const std::string status = engine::str_of(r, "status");
  if (status == "cancelled") return "Uji dibatalkan: " + engine::str_of(r, "reason");
  if (status != "complete") return "Hasil belum tersedia.";
  const std::string preset = engine::str_of(_bench_context, "preset");
  const std::string verdict = engine::str_of(r, "verdict");
  const char* word = verdict == "stable"     ? "Stabil"
                     : verdict == "unstable" ? "Tidak stabil"
                                             : "Sampel kurang";
  char buf[512];
  // The string from upper() lives until this whole call ends, so its c_str() is valid while
  // snprintf reads it. Output beyond the buffer is cut off, not written past its end.
  std::snprintf(buf, sizeof buf,
                "Preset: %s | %s\nFPS rata-rata: %.2f / %d\n1%% Low: %.2f FPS\n"
                "Frame time: %.2f ms\nP95 frame time: %.2f ms",
                preset.empty() ? "-" : upper(preset).c_str(), word,
                engine::num_of(r, "average_fps"), static_cast<int>(engine::int_of(r, "target_fps")),
                engine::num_of(r, "one_percent_low"), engine::num_of(r, "average_frame_ms"),
                engine::num_of(r, "p95_frame_ms"));
  return buf;
}

Json Settings::device_snapshot() const {
  Json out = _device.to_json();
  out["refresh_rate"] = refresh_rate();
  out["premium_candidate"] = GraphicsOptions::hardware_candidate(_device);
  return out;
}

bool Settings::fps_counter_enabled() const {
  return engine::bool_of(s(), "show_fps", false);
}

void Settings::set_fps_counter_enabled(bool enabled) {
  set_value("show_fps", enabled);
  // Marks the text as due after the setting is stored. Before the counter first exists nothing is
  // needed, because since_update starts at 0.5.
  if (RealtimeFPSCounter* counter = _counter.get()) counter->since_update = 0.5;
}

void Settings::_counter_tick(double dt) {
  RealtimeFPSCounter* counter = _counter.get();
  if (!fps_counter_enabled()) {
    if (counter != nullptr) counter->visible = false;
    return;
  }
  // Created on first use and then kept; switching the counter off only hides it.
  if (counter == nullptr) {
    counter = make_child<RealtimeFPSCounter>();
    _counter = counter;
  }
  ScreenRouter* router = _router();
  if (router == nullptr || router->current() == nullptr || router->busy() ||
      _excluded(router->current_name())) {
    counter->visible = false;
    // Keeps the reading due while hidden, so the counter never reappears with an old rate.
    counter->since_update = 0.5;
    return;
  }
  counter->visible = true;
  counter->since_update += dt;
  // The text changes about twice a second, so the digits stay readable; at 60 frames per second
  // that is roughly every 30 frames.
  if (counter->since_update < 0.5) return;
  counter->since_update = 0.0;
  const double fps = _display->frames_per_second();
  const int target = target_fps();
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.0f FPS\n%s | Target %d", fps, upper(effective_preset()).c_str(),
                target);
  // The lower limit of 1 prevents a division by zero. With a target of 60, 54 is GOOD (0.9), 45 is
  // FAIR (0.75) and 44 is POOR. The unrounded rate decides, so 53.6 prints as 54 but is still
  // FAIR.
  const double ratio = fps / std::max(1, target);
  counter->show_reading(buf, ratio >= 0.9    ? RealtimeFPSCounter::GOOD
                             : ratio >= 0.75 ? RealtimeFPSCounter::FAIR
                                             : RealtimeFPSCounter::POOR);
}

}  // namespace tumblo
