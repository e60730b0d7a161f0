/*
 * Plays sine-wave assets through AudioHub and a real mixer in manual output mode, then judges the
 * hub by measuring the rendered samples. The helpers write the tones and read back the level,
 * loudness or frequency of a mix, while a small world object ties together the tree, the mixer,
 * the game state and the hub. Its run step advances the tree and renders the same span of sound,
 * so fades and playback move in step without real time passing. Settings are edited in the game
 * state and then pushed to the buses with apply_volumes(). The last two tests use the built assets
 * instead and check that they load, loop and have sane levels.
 */
#include "src/services/audio_hub.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_loader.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/audio/audio_stream_player.hpp"
#include "engine/audio/decibels.hpp"
#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/wav.hpp"
#include "src/services/game_state.hpp"
#include "tests/engine/io/temp_dir.hpp"

using engine::AudioServer;
using engine::Json;
using tumblo::AudioHub;

namespace {

// Shared by the generated files, the mixer and the measuring functions. tone_level() and
// frequency() convert samples to Hz with it, so a mixer running at another rate would shift every
// result.
constexpr int RATE = 44100;

// A 16-bit mono WAV file of a sine tone.
void write_sine_wav(const std::string& path, double hz, double seconds, double amplitude = 0.5) {
  // The asset paths are nested several directories deep in an empty temporary root, so the parents
  // must exist before the write.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const uint32_t n = static_cast<uint32_t>(seconds * RATE);
  std::vector<int16_t> pcm(n);
  for (uint32_t i = 0; i < n; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * i / RATE);
    // With the amplitude at most 1 the product stays within int16_t. The default 0.5 peaks near
    // 16384.
    pcm[i] = static_cast<int16_t>(std::lround(v * 32767));
  }
  // A fatal assertion returns from this helper alone. The failure is recorded, but the caller
  // carries on with its next file.
  ASSERT_TRUE(engine::write_file(path, engine::encode_wav(pcm, 1, RATE)));
}

// Amplitude of the `hz` component of the left channel of interleaved stereo (Goertzel).
double tone_level(const std::vector<float>& stereo, double hz) {
  // Counts frames, not floats. At least one frame is needed, because the result is divided by this
  // count.
  const size_t n = stereo.size() / 2;
  const double w = 2 * M_PI * hz / RATE, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < n; ++i) {
    // Only even indices are read, which is the left channel. The two state variables resonate at
    // the wanted frequency, so other tones add little when the window holds whole cycles of each.
    const double s = stereo[2 * i] + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  // Rounding can push the power of an absent tone slightly below zero, hence the clamp before the
  // root. The factor 2/n turns the magnitude into an amplitude: a sine peaking at 0.5 gives about
  // 0.5.
  return 2.0 * std::sqrt(std::max(0.0, power)) / double(n);
}

// Takes both channels together. A sine of amplitude 0.5 on both sides gives about 0.354, and an
// empty buffer counts as silence.
double rms(const std::vector<float>& stereo) {
  double sum = 0;
  for (float v : stereo) sum += double(v) * v;
  return stereo.empty() ? 0.0 : std::sqrt(sum / stereo.size());
}

// Frequency of the left channel from its rising zero crossings.
double frequency(const std::vector<float>& stereo) {
  const size_t n = stereo.size() / 2;
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < n; ++i) {
    const float a = stereo[2 * (i - 1)], b = stereo[2 * i];
    // The strict test on one side and the inclusive one on the other count a sample that is
    // exactly zero once, not twice.
    if (a < 0 && b >= 0) {
      // Interpolates between the two samples. With a = -0.1 and b = 0.3 the fraction is -0.1 /
      // -0.4 = 0.25, a quarter of the way from sample i - 1 to i.
      const double at = double(i - 1) + a / double(a - b);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  // N crossings enclose N - 1 periods. 500 crossings spread over 22005.9 samples give 499 * 44100
  // / 22005.9 = 1000 Hz. Fewer than two crossings enclose no period and yield 0.
  return crossings > 1 ? (crossings - 1) * RATE / (last - first) : 0.0;
}

// Music tracks, effects and voices as sines of distinct frequencies in a temporary asset root.
constexpr double MENU_HZ = 300, WORLD0_HZ = 500, WORLD2_HZ = 700, VICTORY_HZ = 350;
constexpr double COIN_HZ = 1000, RUVU_HZ = 1200, DUCK_HZ = 900, HONK_HZ = 1500, STEP_HZ = 800;

// What is absent matters too: there is no world1, boss, bear or airhorn file, and tests rely on
// those names failing to load.
struct Assets {
  engine::testing::TempDir dir;
  Assets() {
    const std::string r = dir.path();
    write_sine_wav(r + "/assets/music_v12/menu.ogg", MENU_HZ, 6.0);  // content decides the type
    write_sine_wav(r + "/assets/music_v12/world0.ogg", WORLD0_HZ, 6.0);
    write_sine_wav(r + "/assets/music_v12/world2.ogg", WORLD2_HZ, 6.0);
    write_sine_wav(r + "/assets/audio_v2/music_victory.wav", VICTORY_HZ, 3.0);
    // The effects last 2 s so that they are still sounding when a test measures them up to 1.5 s
    // after the start, yet are over after the 2.3 s that the pool test renders.
    write_sine_wav(r + "/assets/audio_v2/sfx_coin.wav", COIN_HZ, 2.0);
    write_sine_wav(r + "/assets/audio_v2/sfx_ruvu.wav", RUVU_HZ, 2.0);
    write_sine_wav(r + "/assets/animal_voices/duck.wav", DUCK_HZ, 2.0);
    write_sine_wav(r + "/assets/soundboard/honk.wav", HONK_HZ, 2.0);
    write_sine_wav(r + "/assets/sfx_v125/step.wav", STEP_HZ, 2.0);
  }
};

// A tree on a fake clock with GameState (unless `with_state` is false), a manual mixer and the
// hub on the sine assets.
struct HubWorld {
  Assets assets;
  engine::testing::TempDir user;
  engine::SceneTree tree;
  AudioServer server;
  // Both raw pointers are borrowed, since the tree owns the nodes. This one stays null when the
  // world is built without state, so settings() must not be called then.
  tumblo::GameState* gs = nullptr;
  AudioHub* hub = nullptr;
  explicit HubWorld(bool with_state = true) {
    engine::FakeClock& clock = tree.use_fake_clock();
    engine::AudioServerConfig cfg;
    // In this mode the test pulls the sound itself through render_seconds(), which ties it to the
    // fake clock.
    cfg.output = engine::AudioOutput::Manual;
    cfg.sample_rate = RATE;
    // Fatal gtest assertions return from the enclosing function and cannot be used in a
    // constructor, so this is a non-fatal check.
    EXPECT_TRUE(server.init(cfg)) << server.last_error();
    if (with_state) {
      // The save path lies in this world's own temporary directory, so worlds do not share saved
      // progress or settings.
      gs = tree.root()->add_child(std::make_unique<tumblo::GameState>(
          engine::Args({"--save-path=" + user.file("progress.json")}), clock));
    }
    hub = tree.root()->add_child(std::make_unique<AudioHub>(server, assets.dir.path()));
  }
  // Hands out the live settings by reference. Tests follow an edit with apply_volumes() to carry
  // it to the buses.
  Json& settings() { return gs->data()["settings"]; }
  // Steps the tree and renders the same stretch of sound, in slices of 1/20 s.
  std::vector<float> run(double seconds) {
    std::vector<float> out;
    // Rounded to whole slices, so 0.35 s becomes 7. A slice holds 2205 stereo frames, or 4410
    // floats.
    const int slices = static_cast<int>(std::lround(seconds * 20));
    for (int i = 0; i < slices; ++i) {
      // The tree moves first, so volume changes made during a step are already in place when the
      // matching slice is rendered.
      tree.advance(0.05, 1.0 / 60.0);
      auto part = server.render_seconds(0.05);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }
  // Adds two booleans: 2 means a crossfade with both players running, 1 a settled track, 0 no
  // music.
  int music_playing() const {
    return hub->music_player(0).is_playing() + hub->music_player(1).is_playing();
  }
};

}  // namespace

TEST(AudioHubStart, BusesAndPlayers) {
  AudioServer server;
  // Voice is removed and SFX sent to the wrong bus before the hub exists, so the layout checked
  // below has to be set up by its constructor.
  server.remove_bus(server.bus_index("Voice"));
  server.set_bus_send(server.bus_index("SFX"), "Music");
  AudioHub hub(server);
  for (const char* bus : {"Music", "SFX", "Voice"}) {
    ASSERT_GE(server.bus_index(bus), 0) << bus;
    EXPECT_EQ(server.bus_send(server.bus_index(bus)), "Master") << bus;
  }
  EXPECT_EQ(server.bus_index("Voice"), server.bus_count() - 1);  // added at the end
  EXPECT_EQ(hub.music_player(0).bus(), "Music");
  EXPECT_EQ(hub.music_player(1).bus(), "Music");
  for (int i = 0; i < AudioHub::POOL_SIZE; ++i) EXPECT_EQ(hub.pool_player(i).bus(), "SFX");
  EXPECT_EQ(hub.active_music(), nullptr);
  EXPECT_EQ(hub.current_track(), "");
  // This mode keeps the hub processing in a paused tree, which
  // FadesFinishWhilePausedAndMusicPauses depends on.
  EXPECT_EQ(hub.process_mode, engine::ProcessMode::Always);
}

// The conversion is 20 * log10(linear), so 0.5 gives -6.02 dB. Results are held between -80 and 0:
// 2.0 is capped at 0 dB, while zero, negative values and NaN land on the floor. 0.0001 reaches -80
// by the formula itself.
TEST(AudioHubVolumes, DecibelsOfLinearVolumes) {
  struct Case {
    double linear;
    double db;
  } cases[] = {{1.0, 0.0},    {2.0, 0.0},      {0.5, -6.0206}, {0.0, -80.0},
               {-1.0, -80.0}, {0.0001, -80.0}, {NAN, -80.0}};
  for (const Case& c : cases) EXPECT_NEAR(AudioHub::volume_db(c.linear), c.db, 1e-3) << c.linear;
}

TEST(AudioHubVolumes, BusesFollowTheSettings) {
  // Switches and volumes are independent: the three switch cases expect the default decibels
  // unchanged and differ in the mute flags alone. "sound" covers SFX and Voice, "music" the Music
  // bus, and "mute" only Master.
  struct Case {
    const char* name;
    Json settings;
    double master_db, music_db, sfx_db, voice_db;
    bool master_mute, music_mute, sfx_mute, voice_mute;
  } cases[] = {
      {"defaults", Json::object(), AudioHub::volume_db(0.85), AudioHub::volume_db(0.65),
       AudioHub::volume_db(0.85), AudioHub::volume_db(0.9), false, false, false, false},
      {"sound off", {{"sound", false}}, -1.41, -3.74, -1.41, -0.92, false, false, true, true},
      {"music off", {{"music", false}}, -1.41, -3.74, -1.41, -0.92, false, true, false, false},
      {"mute", {{"mute", true}}, -1.41, -3.74, -1.41, -0.92, true, false, false, false},
      {"volumes",
       {{"master_volume", 1.0}, {"music_volume", 0.0}, {"sfx_volume", 0.5}, {"voice_volume", 0.1}},
       0.0,
       -80.0,
       -6.02,
       -20.0,
       false,
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    HubWorld w;
    Json& s = w.settings();
    // Clearing the keys first removes values GameState may have put there, so whatever a case
    // leaves out falls back to the hub's own defaults, such as 0.85 for master (-1.41 dB).
    for (const char* k : {"sound", "music", "mute", "master_volume", "music_volume", "sfx_volume",
                          "voice_volume"}) {
      s.erase(k);
    }
    for (auto& [k, v] : c.settings.items()) s[k] = v;
    w.hub->apply_volumes();
    auto bus = [&](const char* name) { return w.server.bus_index(name); };
    EXPECT_NEAR(w.server.bus_volume_db(0), c.master_db, 0.01) << c.name;
    EXPECT_NEAR(w.server.bus_volume_db(bus("Music")), c.music_db, 0.01) << c.name;
    EXPECT_NEAR(w.server.bus_volume_db(bus("SFX")), c.sfx_db, 0.01) << c.name;
    EXPECT_NEAR(w.server.bus_volume_db(bus("Voice")), c.voice_db, 0.01) << c.name;
    EXPECT_EQ(w.server.is_bus_mute(0), c.master_mute) << c.name;
    EXPECT_EQ(w.server.is_bus_mute(bus("Music")), c.music_mute) << c.name;
    EXPECT_EQ(w.server.is_bus_mute(bus("SFX")), c.sfx_mute) << c.name;
    EXPECT_EQ(w.server.is_bus_mute(bus("Voice")), c.voice_mute) << c.name;
  }
  // Without GameState nothing is applied.
  HubWorld bare(false);
  // -3.0 differs from the -1.41 dB default, so an unwanted write to Master would show.
  bare.server.set_bus_volume_db(0, -3.0);
  bare.hub->apply_volumes();
  EXPECT_EQ(bare.server.bus_volume_db(0), -3.0);
}

TEST(AudioHubMix, SoundOffSilencesEffectsAndVoicesButNotMusic) {
  HubWorld w;
  w.settings()["sound"] = false;
  w.hub->apply_volumes();
  w.hub->play_music("menu");
  w.hub->sfx("coin");
  w.hub->voice("duck");
  w.hub->soundboard("honk");
  const auto out = w.run(1.0);
  // Drops the first half second, where the music is still fading in. The offset is 44100 floats,
  // an even number, so the left channel stays at even indices.
  const std::vector<float> tail(out.begin() + out.size() / 2, out.end());
  EXPECT_GT(tone_level(tail, MENU_HZ), 0.05);
  // The tail is 0.5 s long and holds whole cycles of each tone (150 of the music, 500 of the
  // coin). The loud music therefore leaks almost nothing into the other readings, which allows
  // such a tight limit.
  EXPECT_LT(tone_level(tail, COIN_HZ), 1e-4);
  EXPECT_LT(tone_level(tail, DUCK_HZ), 1e-4);
  EXPECT_LT(tone_level(tail, HONK_HZ), 1e-4);
  // Sound back on: the effects are heard; "mute" then silences everything.
  w.settings()["sound"] = true;
  // Nothing is played again here. The effects kept running on their muted buses for 1 s, and the
  // second half of each 2 s file now becomes audible.
  w.hub->apply_volumes();
  const auto on = w.run(0.5);
  EXPECT_GT(tone_level(on, COIN_HZ), 0.05);
  EXPECT_GT(tone_level(on, DUCK_HZ), 0.05);
  EXPECT_GT(tone_level(on, MENU_HZ), 0.05);
  w.settings()["mute"] = true;
  w.hub->apply_volumes();
  // Rendered and discarded, so that the change of level itself is not part of the measurement.
  w.run(0.1);
  EXPECT_LT(rms(w.run(0.3)), 1e-5);
}

TEST(AudioHubMix, CrossfadeLeavesOneAudibleTrack) {
  HubWorld w;
  // With music and master at 1.0 both buses sit at 0 dB, so a fully faded-in track should measure
  // the 0.5 amplitude of its file.
  w.settings()["music_volume"] = 1.0;
  w.settings()["master_volume"] = 1.0;
  w.hub->apply_volumes();
  w.hub->play_music("menu");
  auto first = w.run(1.0);
  // The last 8820 floats are 0.1 s of stereo, by which time the fade-in must be complete.
  EXPECT_NEAR(tone_level(std::vector<float>(first.end() - 8820, first.end()), MENU_HZ), 0.5, 0.03);
  // Two switches within 0.8 s: the middle track never wins.
  w.hub->play_music("world0");
  const auto mid = w.run(0.35);
  // The last slice alone, 0.05 s. It holds 15 cycles of 300 Hz and 25 of 500 Hz, so the two tones
  // can be told apart even in so short a window.
  const std::vector<float> mid_tail(mid.end() - 4410, mid.end());
  EXPECT_GT(tone_level(mid_tail, MENU_HZ), 0.005);  // both are heard during a fade
  EXPECT_GT(tone_level(mid_tail, WORLD0_HZ), 0.05);
  // This request arrives while both players are still busy with the previous fade, so one of them
  // has to be taken over.
  w.hub->play_music("world7");  // world 7 plays world2
  EXPECT_EQ(w.hub->current_track(), "world2");
  w.run(1.0);
  const auto end = w.run(0.5);
  EXPECT_NEAR(tone_level(end, WORLD2_HZ), 0.5, 0.03);
  EXPECT_LT(tone_level(end, MENU_HZ), 1e-3);
  EXPECT_LT(tone_level(end, WORLD0_HZ), 1e-3);
  // Low levels alone would not prove this: the outgoing track must really be stopped, not left
  // running inaudibly.
  EXPECT_EQ(w.music_playing(), 1);
  EXPECT_EQ(w.hub->active_music()->volume_db(), 0.0);
}

TEST(AudioHubMix, PitchOneAndAHalfRaisesTheFrequencyByHalf) {
  struct Case {
    double pitch;
    double hz;
  } cases[] = {{1.0, COIN_HZ}, {1.5, COIN_HZ * 1.5}, {0.5, COIN_HZ * 0.5}};
  for (const Case& c : cases) {
    HubWorld w;
    w.hub->sfx("coin", c.pitch);
    // Skips the onset, so only steady tone is measured. At pitch 1.5 the 2 s file lasts about 1.33
    // s and still covers the 0.5 s window that follows.
    w.run(0.1);
    EXPECT_NEAR(frequency(w.run(0.5)), c.hz, c.hz * 0.005) << c.pitch;
  }
  // The footstep plays 0.9-1.1 and 8 dB down; the click 0.96-1.06.
  HubWorld w;
  // The pitch varies from call to call, so the check is for bounds, not a value. The footstep's
  // range contains the click's, and one pair of limits serves both.
  for (int i = 0; i < 20; ++i) {
    w.hub->step();
    w.hub->ui_click();
  }
  for (int i = 0; i < AudioHub::POOL_SIZE; ++i) {
    const auto& p = w.hub->pool_player(i);
    EXPECT_GE(p.pitch_scale(), 0.9);
    EXPECT_LE(p.pitch_scale(), 1.1);
  }
}

TEST(AudioHubMusic, TrackNamesAndMissingFiles) {
  HubWorld w;
  struct Case {
    const char* ask;
    const char* want;
  } cases[] = {
      {"nonsense", ""},     {"world1", ""},  // world1 has no file here: nothing changes
      {"menu", "menu"},     {"menu", "menu"},   {"world12", "world2"},  {"world-3", "world2"},
      {"worldx", "world2"}, {"boss", "world2"}, {"victory", "victory"}, {"world5", "world0"},
  };
  // The hub is shared by the cases, so a request that changes nothing shows the previous case's
  // track: "boss" has no file here and leaves world2 playing. World numbers wrap at five, as in 12
  // mod 5 = 2 and 5 mod 5 = 0.
  for (const Case& c : cases) {
    w.hub->play_music(c.ask);
    EXPECT_EQ(w.hub->current_track(), c.want) << c.ask;
    w.run(0.05);
  }
  // Asking for the playing track does not restart it.
  w.run(1.0);
  // The last case left world0 playing. Nothing is rendered between the two readings, so the
  // position must match exactly, and a restart would show as a jump back.
  const double pos = w.hub->active_music()->playback_position();
  w.hub->play_music("world0");
  EXPECT_EQ(w.hub->active_music()->playback_position(), pos);
  // An extension-less resource found as WAV keeps its own loop flag.
  w.hub->play_music("victory");
  EXPECT_FALSE(w.hub->active_music()->stream()->loop());
}

TEST(AudioHubMusic, FadesFinishWhilePausedAndMusicPauses) {
  HubWorld w;
  // The tree is paused before the fade starts, so the whole fade has to run under pause.
  w.tree.set_paused(true);
  w.hub->play_music("menu");
  w.run(1.0);
  EXPECT_EQ(w.hub->active_music()->volume_db(), 0.0);
  w.tree.set_paused(false);
  w.hub->set_music_paused(true);
  w.run(0.1);
  EXPECT_LT(rms(w.run(0.3)), 1e-5);
  // Pausing holds the player without stopping it, so it still reports as playing and can be
  // resumed.
  EXPECT_TRUE(w.hub->active_music()->is_playing());
  w.hub->set_music_paused(false);
  w.run(0.1);
  EXPECT_GT(tone_level(w.run(0.3), MENU_HZ), 0.05);
}

TEST(AudioHubPool, ANinthSoundReplacesTheFirstPlayer) {
  HubWorld w;
  // Takes player 0 while the pool is empty. The loop then fills the rest, which is why it counts
  // from 1.
  w.hub->sfx("coin");
  for (int i = 1; i < AudioHub::POOL_SIZE; ++i) w.hub->voice("duck");
  // Replacement happens only when no player is free, so a full pool is a precondition for the rest
  // of the test.
  for (int i = 0; i < AudioHub::POOL_SIZE; ++i) ASSERT_TRUE(w.hub->pool_player(i).is_playing());
  const auto coin = w.hub->pool_player(0).stream();
  w.hub->soundboard("honk");
  EXPECT_NE(w.hub->pool_player(0).stream(), coin);
  EXPECT_EQ(w.hub->pool_player(0).bus(), "SFX");
  EXPECT_EQ(w.hub->pool_player(1).bus(), "Voice");
  const auto out = w.run(0.3);
  EXPECT_LT(tone_level(out, COIN_HZ), 1e-3);
  EXPECT_GT(tone_level(out, HONK_HZ), 0.05);
  // A player that has finished is reused first.
  w.run(2.0);
  // 2.3 s have been rendered since the 2 s sounds began, so the pool is idle and player 0 is the
  // first choice again. Getting the same stream pointer back shows that the cached sound is
  // reused.
  w.hub->sfx("coin");
  EXPECT_EQ(w.hub->pool_player(0).stream(), coin);
}

TEST(AudioHubVoices, CatsAndUnknownSpeciesUseTheMeowOnTheVoiceBus) {
  for (const char* species : {"cat", "dragon", ""}) {
    HubWorld w;
    w.hub->voice(species, 1.2);
    EXPECT_EQ(w.hub->pool_player(0).bus(), "Voice") << species;
    EXPECT_DOUBLE_EQ(w.hub->pool_player(0).pitch_scale(), 1.2);
    w.run(0.1);
    // The meow is the 1200 Hz tone, so pitch 1.2 should give 1440 Hz.
    EXPECT_NEAR(frequency(w.run(0.4)), RUVU_HZ * 1.2, 10) << species;
  }
  HubWorld w;
  // The meow file does exist in this root, so silence shows that a missing voice file does not
  // trigger the fallback used for unknown species.
  w.hub->voice("bear");  // not packaged here: nothing plays
  EXPECT_FALSE(w.hub->pool_player(0).is_playing());
}

TEST(AudioHubCache, AbsencesAreRememberedAndIdsStayNames) {
  HubWorld w;
  w.hub->soundboard("airhorn");
  const int lookups = w.hub->disk_lookups();
  // The failed search is stored as well, so the second request below costs no further lookup.
  EXPECT_EQ(lookups, 1);
  w.hub->soundboard("airhorn");
  EXPECT_EQ(w.hub->disk_lookups(), lookups);
  EXPECT_FALSE(w.hub->pool_player(0).is_playing());
  // The first id would lead to the real coin file if joined to the soundboard directory, and
  // "honk.wav" names an existing file. Both are turned down before the disk is consulted, as the
  // unchanged lookup count shows.
  for (const char* id : {"../audio_v2/sfx_coin", "a/b", "", "honk.wav"}) {
    w.hub->soundboard(id);
    EXPECT_FALSE(w.hub->pool_player(0).is_playing()) << id;
  }
  EXPECT_EQ(w.hub->disk_lookups(), lookups);
  w.hub->soundboard("honk");
  w.hub->soundboard("honk");
  EXPECT_EQ(w.hub->disk_lookups(), lookups + 1);
  // One entry is the remembered absence of airhorn, the other is honk.
  EXPECT_EQ(w.hub->cache_size(), 2u);
  w.hub->play_music("menu");
  // Stops the players, releases their streams and empties the cache, but leaves the hub usable, as
  // the final play_music() shows.
  w.hub->shutdown();
  EXPECT_EQ(w.hub->cache_size(), 0u);
  EXPECT_EQ(w.music_playing(), 0);
  for (int i = 0; i < AudioHub::POOL_SIZE; ++i) {
    EXPECT_FALSE(w.hub->pool_player(i).is_playing());
    EXPECT_EQ(w.hub->pool_player(i).stream(), nullptr);
  }
  EXPECT_LT(rms(w.run(0.2)), 1e-6);
  EXPECT_EQ(w.hub->current_track(), "");
  w.hub->play_music("menu");  // found again after the cache was emptied
  EXPECT_EQ(w.music_playing(), 1);
  EXPECT_GT(tone_level(w.run(1.0), MENU_HZ), 0.05);
}

// --- the generated sound of the build tree ---

TEST(AudioHubAssets, EveryPackagedSoundExistsDecodesAndTheMusicLoops) {
  const std::string root = engine::asset_dir();
  engine::SceneTree tree;
  tree.use_fake_clock();
  AudioServer server;
  engine::AudioServerConfig cfg;
  cfg.output = engine::AudioOutput::Manual;
  cfg.sample_rate = RATE;
  ASSERT_TRUE(server.init(cfg));
  auto* hub = tree.root()->add_child(std::make_unique<AudioHub>(server, root));
  std::vector<std::string> missing;
  for (const auto& [track, file] : AudioHub::MUSIC) {
    hub->play_music(track);
    // A track that fails to load leaves the old name in place. Failures are collected, so one run
    // reports them all.
    if (hub->current_track() != track) {
      missing.push_back(std::string(file));
      continue;
    }
    const auto& stream = hub->active_music()->stream();
    EXPECT_EQ(stream->loop(), track != "victory" && track != "death") << track;
    EXPECT_EQ(stream->channels(), 2) << track;
    const double len = stream->length();
    if (stream->loop()) {
      EXPECT_GE(len, 8.0) << track;
      EXPECT_LE(len, 21.0) << track;
    } else {
      EXPECT_LE(len, 5.0) << track;
    }
    // Gives the crossfade time to finish before the next track is requested.
    tree.advance(1.0);
  }
  auto check_effect = [&](const std::string& what, auto play) {
    // Clearing the pool first makes the sound under test land in player 0. Otherwise an earlier
    // effect still playing there could hide a missing file.
    hub->shutdown();
    play();
    if (!hub->pool_player(0).is_playing()) missing.push_back(what);
  };
  for (std::string_view name : AudioHub::SFX) {
    check_effect("sfx " + std::string(name), [&] { hub->sfx(name); });
  }
  check_effect("step", [&] { hub->step(); });
  for (const auto& [species, stem] : AudioHub::VOICES) {
    check_effect("voice " + std::string(species), [&] { hub->voice(species); });
  }
  for (const char* id :
       {"honk", "boing", "wkwk", "ruvu", "badumtss", "prrt", "airhorn", "sirene"}) {
    check_effect(std::string("soundboard ") + id, [&] { hub->soundboard(id); });
  }
  EXPECT_TRUE(missing.empty()) << "missing or undecodable: " << ::testing::PrintToString(missing);

  // The boss track plays through whole matches: past its end it is still playing and audible,
  // without a silent gap at the seam.
  hub->shutdown();
  hub->play_music("boss");
  ASSERT_EQ(hub->current_track(), "boss");
  const double len = hub->active_music()->stream()->length();
  std::vector<float> mix;
  // Two seconds beyond the track's length, so the loop seam is crossed: a 15 s track would take
  // 340 slices.
  const int slices = static_cast<int>((len + 2.0) * 20);
  double quietest = 1.0;
  for (int i = 0; i < slices; ++i) {
    tree.advance(0.05);
    auto part = server.render_seconds(0.05);
    // Skips the first 21 slices, just over a second, because the fade-in is quiet by design.
    if (i > 20) quietest = std::min(quietest, rms(part));
    mix.insert(mix.end(), part.begin(), part.end());
  }
  EXPECT_TRUE(hub->active_music()->is_playing());
  EXPECT_GT(quietest, 0.005);

  // A listening copy: the menu music with a few effects over it.
  hub->shutdown();
  hub->play_music("menu");
  std::vector<float> demo;
  const char* effects[] = {"coin", "jump", "land", "star", "checkpoint", "death0", "win", "ui"};
  for (int i = 0; i < 8 * 20; ++i) {
    // Each second holds 20 slices: an effect starts at 0.5 s and a footstep at 0.75 s. Slice 30
    // belongs to second 1 and plays "jump", so the eight effects are heard once each.
    if (i % 20 == 10) hub->sfx(effects[(i / 20) % 8]);
    if (i % 20 == 15) hub->step();
    tree.advance(0.05);
    auto part = server.render_seconds(0.05);
    demo.insert(demo.end(), part.begin(), part.end());
  }
  const std::string out_dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/audio_hub";
  std::filesystem::create_directories(out_dir);
  std::vector<int16_t> pcm;
  pcm.reserve(demo.size());
  // Overlapping sounds can sum beyond full scale, so samples are clamped before the conversion to
  // 16 bits.
  for (float v : demo)
    pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)));
  EXPECT_TRUE(
      engine::write_file(out_dir + "/menu_with_effects.wav", engine::encode_wav(pcm, 2, RATE)));
  EXPECT_GT(rms(demo), 0.01);
}

TEST(AudioHubAssets, EveryGeneratedSoundHasHeadroomAndIsNeverSilent) {
  const std::string root = engine::asset_dir();
  std::vector<std::string> files;
  for (const auto& [track, file] : AudioHub::MUSIC) {
    std::string path = root + "/" + std::string(file);
    // Table entries may lack an extension. Ogg is tried first, then WAV; if neither exists, the
    // .wav path goes on the list and the load below reports it.
    if (!engine::exists(path)) path += engine::exists(path + ".ogg") ? ".ogg" : ".wav";
    files.push_back(path);
  }
  for (std::string_view name : AudioHub::SFX) {
    files.push_back(root + "/" + std::string(AudioHub::SFX_PREFIX) + std::string(name) + ".wav");
  }
  files.push_back(root + "/" + std::string(AudioHub::STEP_FILE));
  for (const auto& [species, stem] : AudioHub::VOICES) {
    // An entry with an empty stem names no file of its own, so there is nothing to decode.
    if (!stem.empty()) {
      files.push_back(root + "/" + std::string(AudioHub::VOICE_DIR) + std::string(stem) + ".wav");
    }
  }
  for (const char* id :
       {"honk", "boing", "wkwk", "ruvu", "badumtss", "prrt", "airhorn", "sirene"}) {
    files.push_back(root + "/" + std::string(AudioHub::SOUNDBOARD_DIR) + id + ".wav");
  }
  for (const std::string& path : files) {
    std::string error;
    const auto stream = engine::load_audio_file(path, &error);
    // Fatal, because the stream is dereferenced next. The first unreadable file ends the test.
    ASSERT_NE(stream, nullptr) << path << ": " << error;
    auto decoder = stream->open();
    ASSERT_NE(decoder, nullptr) << path;
    std::vector<float> all;
    std::vector<float> chunk(2 * 4096);
    // read() counts frames and returns 0 at the end, while the buffer holds two floats per frame,
    // hence the 2 * got below.
    while (size_t got = decoder->read(chunk.data(), 4096)) {
      all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * got);
    }
    ASSERT_FALSE(all.empty()) << path;
    float peak = 0;
    size_t clipped = 0;
    for (float v : all) {
      peak = std::max(peak, std::abs(v));
      if (std::abs(v) >= 0.999f) ++clipped;
    }
    EXPECT_EQ(clipped, 0u) << path;
    EXPECT_LT(peak, 0.98f) << path;
    EXPECT_GT(peak, 0.3f) << path;  // normalised, not a whisper
    EXPECT_GT(rms(all), 0.02) << path;
    // A looping track never drops out: every half second of it is audible.
    if (path.find("/music") != std::string::npos && path.find("victory") == std::string::npos &&
        path.find("death") == std::string::npos) {
      // As many floats as the sample rate, which is half as many stereo frames: at 44100 that is
      // 22050 frames.
      const size_t window = static_cast<size_t>(stream->sample_rate());  // 0.5 s of stereo
      double quietest = 1.0;
      // Windows do not overlap, and a remainder shorter than half a second at the end is not
      // checked.
      for (size_t at = 0; at + window <= all.size(); at += window) {
        quietest = std::min(quietest,
                            rms(std::vector<float>(all.begin() + at, all.begin() + at + window)));
      }
      EXPECT_GT(quietest, 0.005) << path;
    }
  }
}
