/*
 * Plays music, effects and voices through one mixer, either owned by the hub or lent to it. A
 * request turns a name into a path under the asset root, _load fetches the stream through a cache,
 * and a player starts it. Music alternates between two players joined by one tween, while short
 * sounds share a pool through _play. Volumes sit on the buses, so a changed setting is heard once
 * apply_volumes runs again.
 */
#include "src/services/audio_hub.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/audio/audio_loader.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream_ogg_vorbis.hpp"
#include "engine/audio/audio_stream_player.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/services/game_state.hpp"

namespace tumblo {

namespace {

std::string_view track_file(std::string_view name) {
  for (const auto& [track, file] : AudioHub::MUSIC) {
    if (track == name) return file;
  }
  return {};
}

// "world<n>" that is not a track of its own: world n mod 5.
std::string world_track(std::string_view name) {
  constexpr std::string_view prefix = "world";
  if (!name.starts_with(prefix) || !track_file(name).empty()) return std::string(name);
  const std::string_view digits = name.substr(prefix.size());
  long long n = 0;
  // from_chars accepts a minus sign and reports overflow as an error. Trailing characters fail the
  // end check, so "world7x" comes back unchanged and play_music ignores it as unknown.
  auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (err != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    return std::string(name);
  }
  // Adding 5 before the second remainder keeps negatives in 0-4: "world12" gives "world2", and
  // "world-1" gives -1 + 5 = 4, so "world4".
  return "world" + std::to_string(((n % 5) + 5) % 5);
}

bool has_extension(std::string_view rel) {
  const size_t slash = rel.rfind('/');
  const size_t dot = rel.rfind('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

}  // namespace

AudioHub::AudioHub() : engine::Node(std::string(NODE_NAME)) {
  _owned_server = std::make_unique<engine::AudioServer>();
  engine::AudioServerConfig config;
  config.output = engine::AudioOutput::Device;
  config.sample_rate = 44100;
  _owned_server->init(config);
  _server = _owned_server.get();
  _asset_root = engine::asset_dir();
  _start();
}

AudioHub::AudioHub(engine::AudioServer& server, std::string asset_root)
    : engine::Node(std::string(NODE_NAME)),
      _server(&server),
      _asset_root(asset_root.empty() ? engine::asset_dir() : std::move(asset_root)) {
  _start();
}

AudioHub::~AudioHub() {
  // The tween's closures hold raw pointers to the hub and its players, so it ends before they are
  // destroyed.
  _fade.kill();
  // Players go before an owned mixer (members are destroyed in reverse order).
}

AudioHub* AudioHub::get(const engine::SceneTree& tree) {
  return tree.root() ? tree.root()->get_node_as<AudioHub>(NODE_NAME) : nullptr;
}

void AudioHub::_start() {
  process_mode = engine::ProcessMode::Always;
  for (std::string_view bus : {"Music", "SFX", "Voice"}) {
    int index = _server->bus_index(bus);
    if (index < 0) index = _server->add_bus(bus);
    _server->set_bus_send(index, engine::AudioServer::MASTER);
  }
  for (auto& player : _music) {
    player = std::make_unique<engine::AudioStreamPlayer>(*_server);
    player->set_bus("Music");
  }
  for (auto& player : _pool) {
    player = std::make_unique<engine::AudioStreamPlayer>(*_server);
    player->set_bus("SFX");
  }
  _rng.seed(0x70b1a0d1u);
}

// Until this runs the generator has the fixed seed from _start. The volumes wait until here
// because apply_volumes needs the tree.
void AudioHub::ready() {
  if (tree() != nullptr)
    _rng.seed(static_cast<uint64_t>(tree()->clock().ticks_usec()) ^ 0x70b1a0d1u);
  apply_volumes();
}

void AudioHub::process(double) {
  if (_owned_server) _owned_server->update();
}

engine::AudioStreamPlayer& AudioHub::music_player(int index) const {
  return *_music[std::clamp(index, 0, 1)];
}

engine::AudioStreamPlayer& AudioHub::pool_player(int index) const {
  return *_pool[static_cast<size_t>(std::clamp(index, 0, POOL_SIZE - 1))];
}

double AudioHub::volume_db(double linear) {
  // Zero would give minus infinity, so the floor makes silence -80 dB. A setting of 0.5 gives
  // about -6 dB.
  if (!(linear >= 0.0001)) linear = 0.0001;  // also catches NaN
  return 20.0 * std::log10(std::min(linear, 1.0));
}

std::shared_ptr<engine::AudioStream> AudioHub::_load(std::string_view rel) {
  if (rel.empty()) return nullptr;
  if (auto it = _cache.find(rel); it != _cache.end()) return it->second;
  ++_disk_lookups;
  std::shared_ptr<engine::AudioStream> stream;
  const std::string base = engine::join_path(_asset_root, rel);
  if (has_extension(rel)) {
    if (engine::exists(base)) stream = engine::load_audio_file(base);
  } else {
    // A file that exists but does not load does not end the search; the next extension gets its
    // turn.
    for (const char* ext : {"", ".ogg", ".wav"}) {
      const std::string path = base + ext;
      if (!engine::exists(path)) continue;
      stream = engine::load_audio_file(path);
      if (stream) break;
    }
  }
  // A null result is stored too, so a missing or unreadable file is not looked for again until
  // shutdown() empties the cache.
  _cache.emplace(std::string(rel), stream);
  return stream;
}

void AudioHub::play_music(std::string_view name) {
  const std::string track = world_track(name);
  const std::string_view file = track_file(track);
  if (track == _current || file.empty()) return;
  // Loading comes before any state changes, so a failure leaves the current track playing and
  // still named in _current.
  std::shared_ptr<engine::AudioStream> stream = _load(file);
  if (!stream) return;
  _current = track;
  if (dynamic_cast<engine::AudioStreamOggVorbis*>(stream.get()) != nullptr) {
    stream->set_loop(track != "victory" && track != "death");
  }
  // Ends an unfinished crossfade first, or it would go on changing the volume of the player reused
  // below. With three quick tracks, the third takes the player still fading out the first, which
  // is cut off.
  _fade.kill();
  engine::AudioStreamPlayer* previous = _active;
  engine::AudioStreamPlayer* incoming =
      _active == _music[0].get() ? _music[1].get() : _music[0].get();
  incoming->stop();
  incoming->set_stream(stream);
  incoming->set_volume_db(FADE_IN_FROM_DB);
  incoming->set_stream_paused(false);
  incoming->play();
  _active = incoming;

  engine::Tween& fade = create_tween();
  fade.set_pause_mode(engine::Tween::PauseMode::Process);
  fade.tween_property<double>([incoming] { return incoming->volume_db(); },
                              [incoming](const double& db) { incoming->set_volume_db(db); }, 0.0,
                              FADE_IN_SECONDS)
      .set_trans(engine::Trans::Sine)
      .set_ease(engine::Ease::Out);
  if (previous != nullptr && previous->is_playing()) {
    fade.parallel()
        .tween_property<double>([previous] { return previous->volume_db(); },
                                [previous](const double& db) { previous->set_volume_db(db); },
                                FADE_OUT_TO_DB, FADE_OUT_SECONDS)
        .set_trans(engine::Trans::Sine)
        .set_ease(engine::Ease::In);
    // Follows both fades, so it runs after about 0.8 s, the longer of the two. The check spares a
    // player that has become the active one again.
    fade.chain().tween_callback([this, previous] {
      if (previous == _active) return;
      previous->stop();
      previous->set_stream(nullptr);
    });
  } else if (previous != nullptr) {
    previous->stop();
  }
  _fade = fade.ref();
}

void AudioHub::set_music_paused(bool paused) {
  for (auto& player : _music) player->set_stream_paused(paused);
}

// Takes the first idle player. When all eight are busy, player 0 is cut off and reused, whatever
// it was playing. Bus, pitch and volume are set each time because the previous sound may have left
// other values.
void AudioHub::_play(const std::shared_ptr<engine::AudioStream>& stream, std::string_view bus,
                     double pitch, double volume_db) {
  if (!stream) return;
  engine::AudioStreamPlayer* player = nullptr;
  for (auto& p : _pool) {
    if (!p->is_playing()) {
      player = p.get();
      break;
    }
  }
  if (player == nullptr) {
    player = _pool[0].get();
    player->stop();
  }
  player->set_bus(bus);
  player->set_stream(stream);
  player->set_pitch_scale(pitch);
  player->set_volume_db(volume_db);
  player->play();
}

void AudioHub::sfx(std::string_view name, double pitch) {
  if (name.empty()) return;
  _play(_load(std::string(SFX_PREFIX) + std::string(name)), "SFX", pitch);
}

void AudioHub::ui_click() {
  sfx("ui", _rng.randf_range(0.96, 1.06));
}

void AudioHub::step() {
  _play(_load(STEP_FILE), "SFX", _rng.randf_range(0.9, 1.1), STEP_DB);
}

void AudioHub::voice(std::string_view species, double pitch) {
  std::string_view stem;
  for (const auto& [name, file] : VOICES) {
    if (name == species) stem = file;
  }
  // The stem is empty both for an unlisted species and for "cat", which is listed with an empty
  // one. The substitute effect still goes to the Voice bus, so it follows the voice volume.
  if (stem.empty()) {
    _play(_load(std::string(SFX_PREFIX) + "ruvu"), "Voice", pitch);
    return;
  }
  _play(_load(std::string(VOICE_DIR) + std::string(stem) + ".wav"), "Voice", pitch);
}

void AudioHub::soundboard(std::string_view id) {
  // Ids also come from the server's catalogue: only a plain name may become a file name.
  if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
      })) {
    return;
  }
  _play(_load(std::string(SOUNDBOARD_DIR) + std::string(id) + ".wav"), "SFX", 1.0);
}

void AudioHub::apply_volumes() {
  if (tree() == nullptr) return;
  GameState* gs = GameState::get(*tree());
  if (gs == nullptr) return;
  const engine::Json& data = gs->data();
  // Stands in for missing or malformed settings, so the lookups below fall back to their defaults.
  // It must outlive s, which may refer to it.
  const engine::Json empty = engine::Json::object();
  auto it = data.is_object() ? data.find("settings") : data.end();
  const engine::Json& s = (it != data.end() && it->is_object()) ? *it : empty;
  struct Bus {
    std::string_view name;
    const char* volume_key;
    double volume_default;
    bool mute;
  };
  // "mute" silences Master when true, while "music" and "sound" are on-switches and so are
  // inverted. "sound" governs both SFX and Voice.
  const Bus buses[] = {
      {engine::AudioServer::MASTER, "master_volume", 0.85, engine::bool_of(s, "mute", false)},
      {"Music", "music_volume", 0.65, !engine::bool_of(s, "music", true)},
      {"SFX", "sfx_volume", 0.85, !engine::bool_of(s, "sound", true)},
      {"Voice", "voice_volume", 0.9, !engine::bool_of(s, "sound", true)},
  };
  for (const Bus& b : buses) {
    const int index = _server->bus_index(b.name);
    if (index < 0) continue;
    _server->set_bus_volume_db(index, volume_db(engine::num_of(s, b.volume_key, b.volume_default)));
    _server->set_bus_mute(index, b.mute);
  }
}

void AudioHub::shutdown() {
  _fade.kill();
  for (auto& player : _music) {
    player->stop();
    player->set_stream(nullptr);
  }
  for (auto& player : _pool) {
    player->stop();
    player->set_stream(nullptr);
  }
  _cache.clear();
  // Nothing plays any more: a later play_music of the same name must start it again.
  _current.clear();
  // With no active player, the next play_music starts on player 0 and has nothing to fade out.
  _active = nullptr;
}

}  // namespace tumblo
