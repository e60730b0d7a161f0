#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/node.hpp"
#include "engine/core/tween.hpp"
#include "engine/math/rng.hpp"

namespace engine {
class AudioServer;
class AudioStreamPlayer;
class SceneTree;
}  // namespace engine

namespace tumblo {

/// The global audio service: the "Music", "SFX" and "Voice" buses under "Master", two music
/// players that crossfade between named tracks, a pool of eight effect players shared by effects,
/// animal voices and soundboard clips, and a cache of loaded streams (absences included). Keeps
/// running while the tree is paused. A child of the tree's root named "AudioHub".
class AudioHub : public engine::Node {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "AudioHub";
  /// Music tracks: name to packaged file (those without an extension may be WAV or Ogg).
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> MUSIC = {{
      {"menu", "assets/music_v12/menu.ogg"},
      {"world0", "assets/music_v12/world0.ogg"},
      {"world1", "assets/music_v12/world1.ogg"},
      {"world2", "assets/music_v12/world2.ogg"},
      {"world3", "assets/music_v12/world3.ogg"},
      {"world4", "assets/music_v12/world4.ogg"},
      {"endless", "assets/music_v12/endless.ogg"},
      {"race", "assets/music_v12/race.ogg"},
      {"coop", "assets/music_v12/coop.ogg"},
      {"victory", "assets/audio_v2/music_victory"},
      {"death", "assets/audio_v2/music_death"},
      {"boss", "assets/audio_v2/music_boss"},
  }};
  /// The effects the game plays, each "assets/audio_v2/sfx_<name>".
  static constexpr std::array<std::string_view, 17> SFX = {
      "boss", "buy",  "checkpoint", "coin",  "death0", "death1", "death2", "equip", "jump",
      "land", "ruvu", "saw",        "spike", "star",   "trap",   "ui",     "win"};
  /// Prefix of an effect's packaged resource.
  static constexpr std::string_view SFX_PREFIX = "assets/audio_v2/sfx_";
  /// The footstep.
  static constexpr std::string_view STEP_FILE = "assets/sfx_v125/step.wav";
  /// Species to the stem of "assets/animal_voices/<stem>.wav" ("" uses the "ruvu" effect).
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> VOICES = {{
      {"cat", ""},
      {"bunny", "bunny"},
      {"panda", "panda"},
      {"fox", "fox"},
      {"bear", "bear"},
      {"duck", "duck"},
      {"penguin", "penguin"},
      {"frog", "frog"},
      {"koala", "koala"},
  }};
  /// Folder of the animal voices.
  static constexpr std::string_view VOICE_DIR = "assets/animal_voices/";
  /// Folder of the soundboard clips.
  static constexpr std::string_view SOUNDBOARD_DIR = "assets/soundboard/";
  /// Number of effect players.
  static constexpr int POOL_SIZE = 8;
  /// Volume an incoming track starts at, dB.
  static constexpr double FADE_IN_FROM_DB = -36.0;
  /// Seconds the incoming track takes to reach 0 dB.
  static constexpr double FADE_IN_SECONDS = 0.8;
  /// Volume the outgoing track falls to, dB.
  static constexpr double FADE_OUT_TO_DB = -50.0;
  /// Seconds the outgoing track takes to fall.
  static constexpr double FADE_OUT_SECONDS = 0.7;
  /// Volume of the footstep, dB.
  static constexpr double STEP_DB = -8.0;

  /// A hub on its own mixer, played through the SDL audio device (its dummy driver when none).
  AudioHub();
  /// A hub on `server` (not owned; must outlive the hub), files under `asset_root`.
  explicit AudioHub(engine::AudioServer& server, std::string asset_root = {});
  ~AudioHub() override;

  /// The service in `tree` (the root's child "AudioHub"), or null.
  static AudioHub* get(const engine::SceneTree& tree);

  /// Crossfades to a track ("world<n>" plays world n mod 5); the same track, an unknown name or
  /// a missing file changes nothing.
  void play_music(std::string_view name);
  /// Pauses or resumes both music players where they are.
  void set_music_paused(bool paused);
  /// Plays an effect on "SFX" at `pitch`.
  void sfx(std::string_view name, double pitch = 1.0);
  /// The "ui" effect at a random pitch from 0.96 to 1.06.
  void ui_click();
  /// The footstep on "SFX" at a random pitch from 0.9 to 1.1 and -8 dB.
  void step();
  /// The species' voice on "Voice" (cats and unknown species: the "ruvu" effect).
  void voice(std::string_view species, double pitch = 1.0);
  /// The soundboard clip `id` on "SFX".
  void soundboard(std::string_view id);
  /// Bus volumes and mutes from the settings (nothing without GameState).
  void apply_volumes();
  /// Stops all sound, empties the stream cache and forgets the current track.
  void shutdown();

  /// The current track, "" before the first.
  const std::string& current_track() const { return _current; }
  /// Music player 0 (A) or 1 (B).
  engine::AudioStreamPlayer& music_player(int index) const;
  /// The active music player, null before the first track.
  engine::AudioStreamPlayer* active_music() const { return _active; }
  /// Effect player `index` (0-7).
  engine::AudioStreamPlayer& pool_player(int index) const;
  /// Number of files in the cache (absences included).
  size_t cache_size() const { return _cache.size(); }
  /// Number of times a file was looked up on disk.
  int disk_lookups() const { return _disk_lookups; }
  /// The mixer.
  engine::AudioServer& server() const { return *_server; }
  /// The folder holding assets/.
  const std::string& asset_root() const { return _asset_root; }
  /// Volume in dB of a linear settings volume: 20 log10 of it clamped to 0.0001-1.
  static double volume_db(double linear);

  /// Applies the volumes (the buses and players exist from construction).
  void ready() override;
  /// Feeds the streams of an owned mixer.
  void process(double dt) override;

 private:
  void _start();
  std::shared_ptr<engine::AudioStream> _load(std::string_view rel);
  void _play(const std::shared_ptr<engine::AudioStream>& stream, std::string_view bus, double pitch,
             double volume_db = 0.0);

  std::unique_ptr<engine::AudioServer> _owned_server;
  engine::AudioServer* _server = nullptr;
  std::string _asset_root;
  std::unique_ptr<engine::AudioStreamPlayer> _music[2];
  engine::AudioStreamPlayer* _active = nullptr;
  std::string _current;
  engine::TweenRef _fade;
  std::array<std::unique_ptr<engine::AudioStreamPlayer>, POOL_SIZE> _pool;
  std::map<std::string, std::shared_ptr<engine::AudioStream>, std::less<>> _cache;
  int _disk_lookups = 0;
  engine::Rng _rng;
};

}  // namespace tumblo
