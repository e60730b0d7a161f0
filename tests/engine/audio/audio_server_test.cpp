/*
 * Checks the mixer and its players mostly without a sound card: a test starts a stream, renders
 * the mix by hand into interleaved stereo floats, then measures loudness, frequency or silence in
 * them. The TEST_F cases share a fixture that opens a new server at RATE with Manual output. The
 * plain TEST cases build their own server, to cover bus arithmetic, a server that was never
 * initialised or is destroyed early, and real device output. The device tests change
 * SDL_AUDIODRIVER for the whole process and put it back to "dummy" when they end.
 */
#include "engine/audio/audio_server.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "audio_test_util.hpp"
#include "engine/audio/audio_loader.hpp"
#include "engine/audio/audio_stream_ogg_vorbis.hpp"
#include "engine/audio/audio_stream_pcm.hpp"
#include "engine/audio/audio_stream_player.hpp"
#include "engine/audio/decibels.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

// Frames per second of the rendered mix. SETTLE follows from it: 48000 / 20 = 2400 frames, or 50
// ms.
constexpr int RATE = 48000;
// Skip the start of a render, where the mixer ramps gains in.
constexpr size_t SETTLE = RATE / 20;

// With Manual output the mix advances when a test calls render_seconds(), so results do not depend
// on a device or on wall-clock time.
class AudioServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioServerConfig cfg;
    cfg.output = AudioOutput::Manual;
    cfg.sample_rate = RATE;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a server that
    // failed to open.
    ASSERT_TRUE(server.init(cfg)) << server.last_error();
  }
  // The fixture outlives the test body, so players local to a test are destroyed before the server
  // they refer to.
  AudioServer server;
};

TEST(AudioServerBuses, DefaultLayoutAndSends) {
  AudioServer s;
  ASSERT_EQ(s.bus_count(), 4);
  EXPECT_EQ(s.bus_name(0), "Master");
  EXPECT_EQ(s.bus_name(1), "Music");
  EXPECT_EQ(s.bus_name(2), "SFX");
  EXPECT_EQ(s.bus_name(3), "Voice");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(s.bus_send(i), "Master");
  EXPECT_EQ(s.add_bus("SFX"), 2);  // an existing name is kept
  EXPECT_EQ(s.add_bus("UI"), 4);
  EXPECT_EQ(s.bus_index("UI"), 4);
  EXPECT_EQ(s.bus_index("Nope"), -1);
  s.remove_bus(0);  // Master stays
  EXPECT_EQ(s.bus_name(0), "Master");
  // Removing the bus added above brings the count back to the default four.
  s.remove_bus(4);
  EXPECT_EQ(s.bus_count(), 4);
}

TEST(AudioServerBuses, GainIsTheProductOfTheSendChain) {
  AudioServer s;
  int ui = s.add_bus("UI");
  s.set_bus_send(ui, "SFX");
  s.set_bus_volume_db(0, -6.0);
  s.set_bus_volume_db(s.bus_index("SFX"), -6.0);
  s.set_bus_volume_db(ui, -8.0);
  // UI sends to SFX, which sends to Master. Decibels add where linear gains multiply: -8 - 6 - 6 =
  // -20 dB.
  EXPECT_NEAR(s.bus_gain("UI"), db_to_linear(-20.0), 1e-9);
  EXPECT_NEAR(s.bus_gain("Music"), db_to_linear(-6.0), 1e-9);
  EXPECT_NEAR(s.bus_gain("Missing"), db_to_linear(-6.0), 1e-9);  // unknown plays on Master
  // A mute in the middle of a chain silences what is sent through it. Music goes straight to
  // Master and stays audible.
  s.set_bus_mute(s.bus_index("SFX"), true);
  EXPECT_EQ(s.bus_gain("UI"), 0.0);
  EXPECT_GT(s.bus_gain("Music"), 0.0);
  // A send loop is cut instead of looping forever.
  s.set_bus_mute(s.bus_index("SFX"), false);
  // UI already sends to SFX, so this closes the loop. The check below needs the call to return
  // with a gain that is not negative; it does not pin the value.
  s.set_bus_send(s.bus_index("SFX"), "UI");
  EXPECT_GE(s.bus_gain("UI"), 0.0);
}

TEST_F(AudioServerTest, LevelsFollowPlayerAndBusVolumesAndMutes) {
  struct Case {
    const char* name;
    const char* bus;
    double player_db;
    double bus_db;  // on the player's bus
    double master_db;
    bool mute_bus;
    bool mute_master;
    bool mute_other;  // mute a bus the player is not on
    double expected_rms;
  };
  const double full = 0.5 / std::sqrt(2.0);  // RMS of a 0.5 sine
  // The gains in a row add up in decibels: "all three" gives -3 - 6 - 9 = -18 dB. The last row
  // expects 1e-4 of full level, because -80 dB is 10^(-80/20).
  const Case cases[] = {
      {"unity", "SFX", 0, 0, 0, false, false, false, full},
      {"player -6 dB", "SFX", -6, 0, 0, false, false, false, full * db_to_linear(-6)},
      {"bus -12 dB", "Music", 0, -12, 0, false, false, false, full * db_to_linear(-12)},
      {"all three", "Voice", -3, -6, -9, false, false, false, full * db_to_linear(-18)},
      {"bus muted", "SFX", 0, 0, 0, true, false, false, 0.0},
      {"master muted", "Music", 0, 0, 0, false, true, false, 0.0},
      {"other bus muted", "Music", 0, 0, 0, false, false, true, full},
      {"-80 dB", "SFX", -80, 0, 0, false, false, false, full * 1e-4},
  };
  // One second is longer than the 0.3 s rendered per case, so the tone never ends inside a
  // measurement.
  auto tone = make_sine(1000, 1.0, 0.5, RATE);
  for (const Case& c : cases) {
    // The cases share one server, so volumes and mutes left by the previous case must be cleared
    // first.
    for (int i = 0; i < server.bus_count(); ++i) {
      server.set_bus_volume_db(i, 0);
      server.set_bus_mute(i, false);
    }
    int bus = server.bus_index(c.bus);
    server.set_bus_volume_db(bus, c.bus_db);
    server.set_bus_volume_db(0, c.master_db);
    server.set_bus_mute(bus, c.mute_bus);
    server.set_bus_mute(0, c.mute_master);
    // This mutes SFX by name, so a case that sets mute_other has to play on a different bus.
    if (c.mute_other) server.set_bus_mute(server.bus_index("SFX"), true);
    // The player lives for one pass of the loop, so that its tone does not add to the next case's
    // mix.
    AudioStreamPlayer p(server);
    p.set_stream(tone);
    p.set_bus(c.bus);
    p.set_volume_db(c.player_db);
    p.play();
    auto out = server.render_seconds(0.3);
    // The output holds two floats per frame, so half its size is the frame count the helpers
    // expect.
    size_t n = out.size() / 2;
    // The tolerance is 2 % of the expected level. The floor of 1e-6 keeps the muted cases, where 2
    // % of 0 is 0, from demanding exact silence.
    double tol = std::max(0.02 * c.expected_rms, 1e-6);
    EXPECT_NEAR(test::channel_rms(out, 0, SETTLE, n), c.expected_rms, tol) << c.name;
    EXPECT_NEAR(test::channel_rms(out, 1, SETTLE, n), c.expected_rms, tol) << c.name;
  }
}

TEST_F(AudioServerTest, VolumeChangesApplyToPlayingSounds) {
  AudioStreamPlayer p(server);
  p.set_stream(make_sine(500, 2.0, 0.5, RATE));
  p.play();
  auto before = server.render_seconds(0.2);
  server.set_bus_volume_db(0, -12.0);
  auto after = server.render_seconds(0.2);
  // Dividing the two levels cancels the tone's amplitude and leaves the gain change alone.
  // Skipping SETTLE in the second render also leaves out the ramp from the old volume to the new
  // one.
  double ratio = test::channel_rms(after, 0, SETTLE, after.size() / 2) /
                 test::channel_rms(before, 0, SETTLE, before.size() / 2);
  EXPECT_NEAR(ratio, db_to_linear(-12.0), 0.01);
  // The player's own volume was not touched, so this shows that effective_gain() includes the bus
  // chain.
  EXPECT_NEAR(p.effective_gain(), db_to_linear(-12.0), 1e-9);
}

TEST_F(AudioServerTest, PitchScalesTheFrequency) {
  struct Case {
    double pitch;
    double expected_hz;
  };
  const Case cases[] = {{1.0, 440.0}, {2.0, 880.0}, {0.5, 220.0}, {1.5, 660.0}};
  // At pitch 2.0 a 0.5 s render uses up 1 s of source, so a 2 s tone lasts through each case.
  auto tone = make_sine(440, 2.0, 0.5, RATE);
  for (const Case& c : cases) {
    AudioStreamPlayer p(server);
    p.set_stream(tone);
    p.set_pitch_scale(c.pitch);
    p.play();
    auto out = server.render_seconds(0.5);
    double hz = test::channel_frequency(out, 0, SETTLE, out.size() / 2, RATE);
    EXPECT_NEAR(hz, c.expected_hz, c.expected_hz * 0.01) << c.pitch;
  }
}

TEST_F(AudioServerTest, StreamAtAnotherRateIsResampled) {
  AudioStreamPlayer p(server);
  // Played at the mixer's rate without conversion, this tone would come out near 300 * 48000 /
  // 22050 = 653 Hz, far outside the tolerance.
  p.set_stream(make_sine(300, 1.0, 0.5, 22050));
  p.play();
  auto out = server.render_seconds(0.4);
  EXPECT_NEAR(test::channel_frequency(out, 0, SETTLE, out.size() / 2, RATE), 300.0, 3.0);
}

TEST_F(AudioServerTest, FinishedOnceAtTheEndAndNeverWhenLooping) {
  AudioStreamPlayer once(server);
  AudioStreamPlayer looped(server);
  int once_finished = 0;
  int loop_finished = 0;
  auto c1 = once.finished.connect([&] { ++once_finished; });
  auto c2 = looped.finished.connect([&] { ++loop_finished; });
  once.set_stream(make_sine(1000, 0.1, 0.5, RATE));
  auto short_loop = make_sine(1000, 0.1, 0.5, RATE);
  // Looping is set on the stream, not on the player, so the looping player needs a tone of its
  // own.
  short_loop->set_loop(true);
  looped.set_stream(short_loop);
  looped.set_bus("Music");
  once.play();
  looped.play();
  EXPECT_TRUE(once.is_playing());
  EXPECT_EQ(server.playing_count(), 2);
  auto out = server.render_seconds(0.5);
  EXPECT_EQ(once_finished, 1);
  EXPECT_FALSE(once.is_playing());
  EXPECT_EQ(loop_finished, 0);
  EXPECT_TRUE(looped.is_playing());
  // The loop is still heard at the end, five times its length on.
  size_t n = out.size() / 2;
  // Measures the last 50 ms. The limit of 0.3 lies a little under 0.354, the RMS of a 0.5 sine.
  EXPECT_GT(test::channel_rms(out, 0, n - RATE / 20, n), 0.3);
  server.set_bus_mute(server.bus_index("Music"), true);
  auto silent = server.render_seconds(0.1);
  // The first 20 ms are skipped because the mute may still be ramping down there.
  EXPECT_LT(test::peak(silent, RATE / 50, silent.size() / 2), 1e-6);
}

TEST_F(AudioServerTest, StopAndRestartFromTheFinishedSignal) {
  AudioStreamPlayer p(server);
  p.set_stream(make_sine(1000, 0.05, 0.5, RATE));
  int plays = 0;
  // The handler restarts the player from inside its own signal, so play() has to work while the
  // render is still running. Two restarts give three endings, 3 * 0.05 = 0.15 s of sound, well
  // within the 0.5 s rendered.
  auto c = p.finished.connect([&] {
    if (++plays < 3) p.play();
  });
  p.play();
  server.render_seconds(0.5);
  EXPECT_EQ(plays, 3);
  EXPECT_FALSE(p.is_playing());
  p.play();
  p.stop();
  server.render_seconds(0.1);
  EXPECT_EQ(plays, 3);  // stop() does not signal
}

TEST_F(AudioServerTest, PauseHoldsThePlaybackWhereItIs) {
  AudioStreamPlayer p(server);
  p.set_stream(make_sine(1000, 1.0, 0.5, RATE));
  p.play();
  server.render_seconds(0.25);
  p.set_stream_paused(true);
  double held = p.playback_position();
  auto paused = server.render_seconds(0.3);
  EXPECT_LT(test::peak(paused, RATE / 50, paused.size() / 2), 1e-6);
  // A paused player still counts as playing; only its position stands still.
  EXPECT_TRUE(p.is_playing());
  EXPECT_NEAR(p.playback_position(), held, 1e-6);
  p.set_stream_paused(false);
  auto resumed = server.render_seconds(0.2);
  EXPECT_GT(test::channel_rms(resumed, 0, SETTLE, resumed.size() / 2), 0.3);
  EXPECT_NEAR(p.playback_position(), held + 0.2, 0.03);
}

TEST_F(AudioServerTest, OggVorbisStreamsDecodeLoopAndFinish) {
  std::string err;
  auto ogg = AudioStreamOggVorbis::from_bytes(test::encode_ogg_sine(330, 1.0, 0.5, RATE, 2), &err);
  ASSERT_NE(ogg, nullptr) << err;
  EXPECT_EQ(ogg->channels(), 2);
  EXPECT_EQ(ogg->sample_rate(), RATE);
  EXPECT_NEAR(ogg->length(), 1.0, 0.01);

  AudioStreamPlayer p(server);
  int finished = 0;
  auto c = p.finished.connect([&] { ++finished; });
  p.set_stream(ogg);
  p.play();
  auto first = server.render_seconds(0.5);
  size_t n = first.size() / 2;
  EXPECT_NEAR(test::channel_frequency(first, 0, SETTLE, n, RATE), 330.0, 3.0);
  EXPECT_NEAR(test::channel_rms(first, 1, SETTLE, n), 0.5 / std::sqrt(2.0), 0.02);
  // 0.5 + 0.7 = 1.2 s passes the end of the 1 s stream, so the signal must have fired by now.
  server.render_seconds(0.7);
  EXPECT_EQ(finished, 1);

  ogg->set_loop(true);
  // Starts half way in, to cover seeking and looping in the same run. The finished count must stay
  // at 1 from the first run.
  p.play(0.5);
  auto looped = server.render_seconds(2.5);
  EXPECT_TRUE(p.is_playing());
  EXPECT_EQ(finished, 1);
  size_t m = looped.size() / 2;
  EXPECT_GT(test::channel_rms(looped, 0, m - RATE / 10, m), 0.3);
  EXPECT_NEAR(p.playback_position(), 0.0, 0.05);  // 0.5 + 2.5 = 3 s, three whole loops
}

TEST_F(AudioServerTest, MonoOggAndBadBytes) {
  auto mono = audio_stream_from_bytes(test::encode_ogg_sine(200, 0.5, 0.25, 44100, 1));
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->channels(), 1);
  AudioStreamPlayer p(server);
  p.set_stream(mono);
  p.play();
  auto out = server.render_seconds(0.3);
  // Reads the right channel, which shows that a mono stream is heard on both sides. The 44100 Hz
  // source is resampled here too.
  EXPECT_NEAR(test::channel_frequency(out, 1, SETTLE, out.size() / 2, RATE), 200.0, 2.0);
  std::string err;
  // The bytes begin with the Ogg page marker, so a look at the first four alone would accept them;
  // the refusal has to come from parsing the rest.
  std::vector<uint8_t> junk = {'O', 'g', 'g', 'S', 1, 2, 3};
  EXPECT_EQ(audio_stream_from_bytes(junk, &err), nullptr);
  EXPECT_FALSE(err.empty());
}

TEST_F(AudioServerTest, EightPlayersMixAndShutdownSilencesThem) {
  std::vector<std::unique_ptr<AudioStreamPlayer>> pool;
  // The low amplitude keeps the sum in range: eight tones peak at 8 * 0.05 = 0.4, below full
  // scale.
  auto tone = make_sine(700, 1.0, 0.05, RATE);
  for (int i = 0; i < 8; ++i) {
    pool.push_back(std::make_unique<AudioStreamPlayer>(server));
    pool.back()->set_stream(tone);
    pool.back()->play();
  }
  EXPECT_EQ(server.playing_count(), 8);
  auto out = server.render_seconds(0.2);
  // Eight equal tones started together add up.
  EXPECT_NEAR(test::channel_rms(out, 0, SETTLE, out.size() / 2), 8 * 0.05 / std::sqrt(2.0), 0.02);
  server.shutdown();
  EXPECT_EQ(server.playing_count(), 0);
  EXPECT_FALSE(server.active());
  pool.clear();  // players outliving the mixer's shutdown are safe
}

TEST(AudioServerInactive, PlayersWithoutAMixerFinishAtOnce) {
  AudioServer s;  // never initialised
  AudioStreamPlayer p(s);
  int finished = 0;
  auto c = p.finished.connect([&] { ++finished; });
  p.set_stream(make_sine(440, 1.0));
  p.play();
  // The player counts as playing until update() runs, so the signal arrives there and not from
  // inside play().
  EXPECT_TRUE(p.is_playing());
  s.update();
  EXPECT_EQ(finished, 1);
  // Filled with ones so that the check fails if render() leaves the buffer untouched instead of
  // writing silence. 64 floats are 32 stereo frames.
  std::vector<float> buf(64, 1.0f);
  s.render(buf.data(), 32);
  EXPECT_EQ(test::peak(buf, 0, 32), 0.0);
}

TEST(AudioServerLifetime, PlayersOutlivingTheServerStaySilent) {
  // Held by pointer so that the server can be destroyed while the player is still in scope.
  auto s = std::make_unique<AudioServer>();
  AudioServerConfig cfg;
  cfg.output = AudioOutput::Manual;
  ASSERT_TRUE(s->init(cfg));
  AudioStreamPlayer p(*s);
  p.set_stream(make_sine(440, 1.0));
  p.play();
  s.reset();
  EXPECT_FALSE(p.is_playing());
  // These calls come after the server is gone, so they must not reach into it.
  p.set_volume_db(-3.0);
  p.play();
  EXPECT_FALSE(p.is_playing());
  EXPECT_EQ(p.effective_gain(), 0.0);
}

TEST(AudioServerDevice, DummyDriverAndFallback) {
  struct Case {
    const char* driver;
    bool fallback;
  };
  const Case cases[] = {{"dummy", false}, {"no-such-driver", true}};
  for (const Case& c : cases) {
    // SDL reads this variable when its audio starts, so it has to be set before init().
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    AudioServer s;
    LogCapture log;
    ASSERT_TRUE(s.init()) << s.last_error();
    EXPECT_TRUE(s.active());
    EXPECT_EQ(s.driver(), "dummy") << c.driver;
    EXPECT_EQ(s.fell_back_to_dummy(), c.fallback) << c.driver;
    // The log line must be present exactly when the fallback happened, so a requested dummy driver
    // stays quiet.
    EXPECT_EQ(log.has_line("AudioServer: tidak ada perangkat suara, suara dimatikan."), c.fallback)
        << c.driver;
    AudioStreamPlayer p(s);
    p.set_stream(make_sine(440, 0.5));
    p.play();
    s.update();
    EXPECT_TRUE(p.is_playing());
    std::vector<float> buf(64, 1.0f);
    s.render(buf.data(), 32);  // the device pulls the mix, not render()
    EXPECT_EQ(test::peak(buf, 0, 32), 0.0);
    s.shutdown();
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// With the drivers probed in SDL's own order, a machine without a sound card (like the build
// machine) falls back without the sound library's messages on stderr.
TEST(AudioServerDevice, ProbingWritesNothingToStderr) {
  unsetenv("SDL_AUDIODRIVER");
  // mkstemp() writes the final name over the X characters, so this must be a writable array. The
  // same name is used later to read and remove the file.
  char path[] = "/tmp/audio_stderr_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Text buffered earlier goes to the real stderr before descriptor 2 is redirected.
  std::fflush(stderr);
  const int saved = dup(2);
  // Redirecting the descriptor catches what C libraries print themselves, which LogCapture would
  // not see.
  dup2(fd, 2);
  bool fell_back = false;
  {
    AudioServer s;
    LogCapture log;
    const bool ok = s.init();
    fell_back = s.fell_back_to_dummy();
    // Flushed while descriptor 2 still points to the file, then restored before the assertions so
    // that their messages reach the real stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    ASSERT_TRUE(ok) << s.last_error();
    // A machine with a working sound device does not fall back, so these checks apply only when
    // the fallback happened.
    if (fell_back) {
      EXPECT_TRUE(log.has_line("AudioServer: tidak ada perangkat suara, suara dimatikan."));
      EXPECT_EQ(log.lines().size(), 1u);
    }
    s.shutdown();
  }
  close(saved);
  close(fd);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (fell_back) {
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace engine
