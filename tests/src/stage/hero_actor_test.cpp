// The stage's hero actor: model choice, cadence, waves, taps with voice and buzz, turning and the
// premium effect kept in step with the settings.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream_player.hpp"
#include "engine/io/files.hpp"
#include "engine/io/wav.hpp"
#include "src/characters/hero_models.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "src/services/audio_hub.hpp"
#include "src/stage/hero_actor.hpp"
#include "src/stage/premium_fx.hpp"
#include "tests/src/services/settings_test_support.hpp"

namespace tumblo {
namespace {

using engine::Json;

// A tiny mono WAV so that voices really play on the hub's pool.
void write_wav(const std::string& path) {
  // The sound and voice folders do not exist in the fresh temporary directory, so they are made
  // before the write.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // 22050 samples at 22050 Hz make one second of mono sound, and the peak of 8000 stays well
  // inside the int16_t range.
  std::vector<int16_t> pcm(22050);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(8000 * std::sin(double(i) * 0.1));
  // A failed ASSERT in a void helper returns from the helper alone; the calling constructor
  // carries on.
  ASSERT_TRUE(engine::write_file(path, engine::encode_wav(pcm, 1, 22050)));
}

// Settings world extended with an audio hub on temporary files and a way to put actors into the
// tree. A test sets its preset, motion flag or model statics before calling actor() when they must
// hold while the model is built.
struct ActorWorld : testing::SettingsWorld {
  engine::testing::TempDir assets;
  engine::AudioServer server;
  // Borrowed pointer: the tree owns the hub once the constructor has added it.
  AudioHub* hub = nullptr;
  // Fixed seeds make wave gaps, pitches and model choices repeat from run to run. The actor keeps
  // pointers to both generators.
  engine::Rng rng{9}, model_rng{4};

  // The lambda goes to the base constructor, so the display is adjusted before any member of this
  // struct exists. It therefore captures only the flag, by value.
  explicit ActorWorld(bool mobile = false)
      : testing::SettingsWorld(false, [mobile](testing::FakeDisplay& d) {
          d.hz = 120;  // every preset is offered
          if (mobile) d.device = DeviceInfo{"Android", true, 8, "Adreno 740", "Qualcomm",
                                            "OpenGL ES 3.2", "android"};
        }) {
    engine::AudioServerConfig cfg;
    cfg.output = engine::AudioOutput::Manual;
    EXPECT_TRUE(server.init(cfg));
    // The files are written before the hub is constructed on the same root. Voices with an empty
    // stem are skipped below, since they name no file.
    write_wav(assets.path() + "/" + std::string(AudioHub::SFX_PREFIX) + "ruvu.wav");
    for (const auto& [species, stem] : AudioHub::VOICES)
      if (!stem.empty())
        write_wav(assets.path() + "/" + std::string(AudioHub::VOICE_DIR) + std::string(stem) +
                  ".wav");
    hub = tree.root()->add_child(std::make_unique<AudioHub>(server, assets.path()));
    settings->set_graphics("graphics_quality", "high");  // 60 poses per second
  }
  // Random sources, skin and outfit are set before the actor enters the tree. The returned pointer
  // is borrowed, because the tree takes ownership.
  HeroActor* actor(int skin, const Json& outfit = Json::object()) {
    auto a = std::make_unique<HeroActor>(&rng);
    a->model_rng = &model_rng;
    a->preset(skin, outfit);
    return tree.root()->add_child(std::move(a));
  }
  // Counts the pool players now sounding on the "Voice" bus; the bus test keeps other sounds out
  // of the count.
  int voices() const {
    int n = 0;
    for (int i = 0; i < 8; ++i)
      n += hub->pool_player(i).is_playing() && hub->pool_player(i).bus() == "Voice";
    return n;
  }
};

// Each row pairs a requested skin with the skin really built: 55 becomes 30 and 59 becomes 42,
// while 42 under either argument stays 42 on the base model.
TEST(HeroActor, ModelReactionsAndTapStateBySkin) {
  struct Case {
    std::vector<std::string> args;
    int skin;
    int built;
    const char* model;
    const char* first_reaction;
    const char* state;
    bool seasonal;
  } cases[] = {
      {{}, 55, 30, "momo", "sweet_blink", "momo_tap", true},
      {{}, 59, 42, "rumi", "playful_wink", "kiko_tap", false},
      {{}, 29, 29, "dizo", "happy_blink", "dizo_tap", false},
      {{"--cp9-kiko"}, 42, 42, "base", "playful_wink", "kiko_tap", false},
      {{"--legacy-models"}, 42, 42, "base", "playful_wink", "kiko_tap", false},
      {{}, 12, 12, "base", "happy_blink", "dizo_tap", false},
  };
  for (const Case& c : cases) {
    // Both statics must be set before actor() below, which builds the model. The "--cp9-kiko" row
    // leaves legacy_models false and so works through user_args alone.
    AnimalModel::user_args = c.args;
    AnimalModel::legacy_models = !c.args.empty() && c.args[0] == "--legacy-models";
    ActorWorld w;
    HeroActor* a = w.actor(c.skin);
    ASSERT_NE(a->cat, nullptr) << c.skin;
    EXPECT_EQ(a->cat->skin_id, c.built) << c.skin;
    // The first cast that succeeds names the model. No row expects "other", so an unlisted
    // HeroClassModel fails the comparison.
    const std::string model = dynamic_cast<RumiModel*>(a->cat)        ? "rumi"
                              : dynamic_cast<MomoModel*>(a->cat)      ? "momo"
                              : dynamic_cast<ReferenceModel*>(a->cat) ? "dizo"
                              : dynamic_cast<HeroClassModel*>(a->cat) ? "other"
                                                                      : "base";
    EXPECT_EQ(model, c.model) << c.skin;
    EXPECT_EQ(a->reactions->name(0), c.first_reaction) << c.skin;
    EXPECT_EQ(a->tap_state, c.state) << c.skin;
    EXPECT_EQ(a->cat->find(std::string(SeasonalVisuals::ROOT_NAME)) != nullptr, c.seasonal);
    // Statics outlive the world, so they are reset for the next row and the next test.
    AnimalModel::user_args.clear();
    AnimalModel::legacy_models = false;
  }
}

TEST(HeroActor, CadencePerPresetKeepsTheRemainder) {
  struct Case {
    const char* preset;
    double fps;
  } cases[] = {{"low", 30}, {"medium", 45}, {"high", 60}};
  for (const Case& c : cases) {
    ActorWorld w;
    w.settings->set_graphics("graphics_quality", c.preset);
    HeroActor* a = w.actor(24);
    EXPECT_EQ(a->cadence(), c.fps) << c.preset;
    const int before = a->pose_count();
    // One second of 1/120 s frames poses exactly `fps` times.
    for (int i = 0; i < 120; ++i) a->step(1.0 / 120);
    // At 45 fps an interval is 2.67 frames, so poses fall on frames 3, 6, 8 and so on: three in
    // every eight, 45 in 120. The tolerance of one covers rounding at the end of the second.
    EXPECT_NEAR(a->pose_count() - before, c.fps, 1) << c.preset;
    // Posed time keeps pace with real time at any cadence.
    EXPECT_NEAR(a->clock() + a->accumulator(), 1.0, 1e-9) << c.preset;
    for (int i = 0; i < 60; ++i) a->step(1.0 / 60);
    EXPECT_NEAR(a->clock() + a->accumulator(), 2.0, 1e-9) << c.preset;
  }
  // The step is the whole accumulated time, the remainder stays.
  ActorWorld w;
  // At 30 fps the interval is 0.0333 s: 0.02 s gives no pose, then 0.05 s gives one pose, a clock
  // of 0.0333 and a remainder of 0.0167.
  w.settings->set_graphics("graphics_quality", "low");
  HeroActor* a = w.actor(24);
  a->step(0.02);
  EXPECT_EQ(a->pose_count(), 0);
  EXPECT_NEAR(a->accumulator(), 0.02, 1e-12);
  a->step(0.03);
  EXPECT_EQ(a->pose_count(), 1);
  // The pose takes the whole intervals; the remainder waits for the next pose.
  EXPECT_NEAR(a->accumulator(), std::fmod(0.05, 1.0 / 30), 1e-12);
  EXPECT_NEAR(a->clock(), 0.05 - a->accumulator(), 1e-12);
  // A remainder a hair short of an interval counts as a whole one.
  a->step(1.0 / 30 - std::fmod(0.05, 1.0 / 30) - 0.00005);
  // The accumulator reached 0.03328 s, 0.00005 s short of the interval. The pose still happens and
  // leaves exactly zero, not a small negative remainder.
  EXPECT_EQ(a->pose_count(), 2);
  EXPECT_EQ(a->accumulator(), 0);
  // pose_fps caps below the preset.
  a->pose_fps = 10;
  EXPECT_EQ(a->cadence(), 10);
  // Hidden: no pose and no accumulation.
  a->visible = false;
  const double acc = a->accumulator();
  a->step(1.0);
  EXPECT_EQ(a->accumulator(), acc);
}

TEST(HeroActor, AutomaticWavesAndCheer) {
  ActorWorld w;
  HeroActor* a = w.actor(24);
  auto run = [&](double seconds) {
    // Rounding matters because a product such as 6.9 * 60 may land just under a whole number, and
    // plain truncation would drop a step.
    for (int i = 0; i < int(std::lround(seconds * 60)); ++i) a->step(1.0 / 60);
  };
  // Together the two runs place the first wave between 6.9 and 7.1 s.
  run(6.9);
  EXPECT_EQ(a->last_state(), "idle");
  EXPECT_EQ(a->wave_left(), 0);
  run(0.2);
  EXPECT_EQ(a->last_state(), "win");
  EXPECT_GT(a->wave_left(), 1.2);
  // The countdown is drawn anew from 9 to 14 s when the wave starts, and up to 0.2 s of it may
  // have passed already.
  EXPECT_GE(a->wave_countdown(), 9 - 0.2);
  EXPECT_LE(a->wave_countdown(), 14);
  // cheer(1.4) mid-wave leaves exactly 1.4 s.
  a->cheer(1.4);
  EXPECT_DOUBLE_EQ(a->wave_left(), 1.4);
  // Later waves every 9-14 s.
  double last_start = -1;
  std::vector<double> gaps;
  double t = 0;
  double prev = a->wave_left();
  for (int i = 0; i < 60 * 60; ++i) {
    a->step(1.0 / 60);
    t += 1.0 / 60;
    // wave_left only falls during a wave, so a jump of more than 0.5 s marks a new start. Starting
    // prev at the cheer's remaining time keeps that cheer from counting as one.
    if (a->wave_left() > prev + 0.5) {
      if (last_start >= 0) gaps.push_back(t - last_start);
      last_start = t;
    }
    prev = a->wave_left();
  }
  // Even with the longest gaps, waves start by about 14, 28, 42 and 56 s, which gives three gaps
  // within the minute.
  ASSERT_GE(gaps.size(), 3u);
  for (double g : gaps) {
    // The allowance of 0.02 s is slightly more than one 1/60 s frame, the precision with which a
    // start is seen.
    EXPECT_GE(g, 9 - 0.02);
    EXPECT_LE(g, 14 + 0.02);
  }
}

TEST(HeroActor, ReducedMotionSlowsTheClockAndStopsAutoWaves) {
  ActorWorld w;
  w.settings->set_value("motion", false);
  HeroActor* a = w.actor(24);
  for (int i = 0; i < 60 * 20; ++i) a->step(1.0 / 60);
  // Twenty real seconds advance the clock by 8 s. That is past the usual first wave at about 7 s
  // even in slowed time, so the idle state shows that the wave is really suppressed.
  EXPECT_NEAR(a->clock(), 0.4 * 20, 1e-6);
  EXPECT_EQ(a->last_state(), "idle");
  // A requested cheer still plays under reduced motion; the state changes with the next pose.
  a->cheer();
  a->step(1.0 / 60);
  EXPECT_EQ(a->last_state(), "win");
  // auto_wave off: no wave either.
  ActorWorld w2;
  HeroActor* b = w2.actor(24);
  b->auto_wave = false;
  for (int i = 0; i < 60 * 10; ++i) b->step(1.0 / 60);
  EXPECT_EQ(b->wave_left(), 0);
}

TEST(HeroActor, TapsPlayVoiceAndBuzzOnlyWhenStarted) {
  ActorWorld w(true);
  HeroActor* a = w.actor(24);
  ASSERT_TRUE(a->supports_reactions());
  EXPECT_TRUE(a->tap());
  EXPECT_EQ(w.voices(), 1);
  EXPECT_EQ(w.display->vibrations, std::vector<int>{25});
  // A tenth of a second in, the reaction is still running, so the next tap is refused and adds
  // neither voice nor buzz.
  for (int i = 0; i < 6; ++i) a->step(1.0 / 60);
  EXPECT_EQ(a->last_state(), "dizo_tap");
  EXPECT_FALSE(a->tap());  // still reacting
  EXPECT_EQ(w.voices(), 1);
  EXPECT_EQ(w.display->vibrations.size(), 1u);
  for (int i = 0; i < 60; ++i) a->step(1.0 / 60);
  EXPECT_FALSE(a->reactions->active);
  EXPECT_TRUE(a->tap());
  EXPECT_EQ(w.display->vibrations.size(), 2u);
  for (int i = 0; i < 8; ++i) {
    const auto& p = w.hub->pool_player(i);
    if (p.is_playing() && p.bus() == "Voice") {
      EXPECT_GE(p.pitch_scale(), 1.0);
      EXPECT_LE(p.pitch_scale(), 1.2);
    }
  }
  // Before a model exists: false.
  HeroActor lone;
  // No preset() call was made on this actor, so it has no model to react.
  EXPECT_FALSE(lone.tap());
}

TEST(HeroActor, ClassicSkinWithoutReactionsHops) {
  // Under "--legacy-models" a classic skin has the primitive head and no sculpted face.
  AnimalModel::legacy_models = true;
  ActorWorld w;
  HeroActor* a = w.actor(20);
  // The flag matters only while the model is built. Clearing it before the assertions keeps an
  // early exit from leaking it into other tests.
  AnimalModel::legacy_models = false;
  ASSERT_EQ(a->cat->legacy_face, nullptr);
  ASSERT_FALSE(a->supports_reactions());
  EXPECT_TRUE(a->tap());
  double peak = 0;
  // Fifteen frames are 0.25 s, half of the 0.5 s hop, so the loop ends around the top of the arc.
  for (int i = 0; i < 15; ++i) {
    a->step(1.0 / 60);
    peak = std::max(peak, a->cat->position.y);
  }
  EXPECT_NEAR(peak, 0.35, 0.01);
  // A tap during the hop restarts it.
  EXPECT_TRUE(a->tap());
  EXPECT_DOUBLE_EQ(a->hop_left(), 0.5);
  for (int i = 0; i < 40; ++i) a->step(1.0 / 60);
  EXPECT_EQ(a->hop_left(), 0);
  EXPECT_EQ(a->cat->position.y, 0);
}

TEST(HeroActor, TurnEasesTowardTheClampedTarget) {
  ActorWorld w;
  HeroActor* a = w.actor(24);
  a->add_yaw(3.0);
  EXPECT_DOUBLE_EQ(a->yaw_target(), 2.6);
  a->add_yaw(-6);
  EXPECT_DOUBLE_EQ(a->yaw_target(), -2.6);
  // Adding 2.6 cancels the clamped -2.6, which leaves a target of 1.0 and shows that the excess of
  // earlier turns was not stored.
  a->add_yaw(2.6 + 1.0);
  EXPECT_NEAR(a->yaw_target(), 1.0, 1e-12);
  a->step(1.0 / 60);
  // One step covers 8 * dt of the remaining distance, here 0.133. For the 0.5 s step that factor
  // would be 4, so it is capped at 1 and the turn does not overshoot.
  EXPECT_NEAR(a->yaw(), 1.0 * 8 / 60, 1e-9);
  EXPECT_NEAR(a->cat->rotation.y, a->yaw(), 1e-12);
  a->step(0.5);  // a long step goes all the way
  EXPECT_NEAR(a->yaw(), 1.0, 1e-12);
}

TEST(HeroActor, PremiumEffectFollowsTheSignature) {
  ActorWorld w;
  w.settings->set_graphics("graphics_quality", "high");
  HeroActor* a = w.actor(29);
  ASSERT_NE(a->premium(), nullptr);
  EXPECT_EQ(a->premium()->name(), "PremiumSkinFX");
  EXPECT_EQ(a->premium()->parent(), a);
  // The signature joins skin, quality level and whether motion is on; the effect is replaced or
  // regraded when it changes.
  EXPECT_EQ(a->premium_signature(), "29:2:true");
  PremiumFX* fx = a->premium();
  // An arbitrary phase serves as a marker: a rebuilt effect would not carry it.
  fx->phase = 0.77;
  // A volume change leaves it untouched.
  w.settings->set_value("sfx_volume", 0.3);
  EXPECT_EQ(a->premium(), fx);
  EXPECT_EQ(fx->phase, 0.77);
  // A premium preset regrades it.
  ASSERT_TRUE(w.settings->preset_available("ultra_plus"));
  w.settings->set_graphics("graphics_quality", "ultra_plus");
  EXPECT_EQ(a->premium_signature(), "29:4:true");
  EXPECT_EQ(a->premium()->quality, 4);
  EXPECT_EQ(a->premium()->particles.size(), 14u);
  // Reduced motion rebuilds it still.
  w.settings->set_value("motion", false);
  EXPECT_EQ(a->premium_signature(), "29:4:false");
  EXPECT_FALSE(a->premium()->animated);
  // A themeless skin removes it.
  a->set_skin(24);
  // Both the pointer and the tree are checked, so no effect node stays behind without an owner's
  // reference.
  EXPECT_EQ(a->premium(), nullptr);
  EXPECT_EQ(a->find("PremiumSkinFX"), nullptr);
  EXPECT_EQ(a->premium_signature(), "");
}

TEST(HeroActor, SetSkinSwapsTheModelAndKeepsTheClock) {
  ActorWorld w;
  Json outfit = {{"hat", "crown"}};
  HeroActor* a = w.actor(24, outfit);
  outfit["hat"] = "none";  // the actor keeps its own copy
  EXPECT_EQ(a->outfit()["hat"], "crown");
  for (int i = 0; i < 30; ++i) a->step(1.0 / 60);
  a->add_yaw(0.5);
  // One step moves the yaw only part of the way, about 0.067 of 0.5, so the later comparison
  // covers a turn in progress.
  a->step(1.0 / 60);
  const double clock = a->clock(), yaw = a->yaw();
  a->tap();
  AnimalModel* old = a->cat;
  a->set_skin(33, Json{{"glasses", "star"}});
  EXPECT_NE(a->cat, old);
  // The old model has already left the child list here, although it is destroyed only at the next
  // frame.
  EXPECT_EQ(a->child_count(), 1 + 1);  // the model and the premium effect
  EXPECT_EQ(a->cat->skin_id, 33);
  EXPECT_EQ(a->outfit()["glasses"], "star");
  EXPECT_EQ(a->clock(), clock);
  EXPECT_EQ(a->yaw(), yaw);
  EXPECT_FALSE(a->reactions->active);  // a new player
  EXPECT_EQ(a->reactions->next_index, 0);
  w.run(0.1);  // the old model is destroyed at the next frame
}

}  // namespace
}  // namespace tumblo
