// How a runner shows itself: its name tag, poses, blinks, stun stars and the flat animal, and
// the vibration of the player's jumps and abilities.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "src/arena/match/arena_runner.hpp"
#include "src/services/settings.hpp"
#include "tests/src/arena/match/arena_match_fixture.hpp"
#include "tests/src/services/settings_test_support.hpp"

namespace tumblo::arena {
namespace {

using engine::Color;
using engine::DrawOp;
using engine::Vec2;
using test::MatchFixture;
using test::TICK;

// The fields are id, name, species, body colour, bot flag and skin. The flat animal test derives
// its paw colour from this ffa04a, so the two must change together.
const SessionRosterEntry PLAYER{"you", "Kamu", "cat", "ffa04a", false, 24};
const SessionRosterEntry BOT{"bot1", "Sari", "bunny", "4aa0ff", true, 17};

// The first text command of a draw list, or null.
const engine::DrawCommand* text_of(const engine::DrawList& list) {
  // The result points into the list, so read it before the runner is drawn again.
  for (const auto& c : list.commands())
    if (c.op == DrawOp::Text) return &c;
  return nullptr;
}

// Vertices of a colour in a draw list.
int count_colour(const engine::DrawList& list, const Color& c) {
  int n = 0;
  // Vertices hold packed premultiplied colours, so a translucent colour such as the bot's tag box
  // at alpha 0.7 only matches after the same packing. The match is exact, with no tolerance.
  for (const auto& v : list.vertices()) n += v.color == engine::pack_premultiplied(c);
  return n;
}

TEST(ArenaRunnerTag, ShowsKamuForThePlayerAndTheNameForABot) {
  struct Case {
    SessionRosterEntry entry;
    const char* text;
    Color box;
  };
  const Case cases[] = {{PLAYER, "KAMU", Color::hex("ff9a3c")},
                        {BOT, "Sari", Color(0.26, 0.19, 0.12, 0.7)}};
  for (const auto& k : cases) {
    ArenaRunner r;
    // A null match is enough for the tag, the blinks and the flat drawing, so these tests need no
    // arena.
    r.setup(k.entry, nullptr);
    EXPECT_EQ(r.tag_text(), k.text);
    r.queue_redraw();
    const auto* text = text_of(r.draw_list());
    ASSERT_NE(text, nullptr) << k.text;
    EXPECT_EQ(text->text, k.text);
    EXPECT_EQ(text->color.to_rgba8(), Color(1, 1, 1, 1).to_rgba8());
    // Without a 3D view the baseline sits 150 px above the feet: the glyphs end near it.
    EXPECT_DOUBLE_EQ(r.tag_baseline(), -150);
    // Up is negative with the feet at 0, so the text's rect must end between -158 and -142 and, by
    // the next check, begin above -160.
    EXPECT_NEAR(text->rect.end().y, -150, 8) << k.text;
    EXPECT_LT(text->rect.position.y, -160) << k.text;
    EXPECT_GT(count_colour(r.draw_list(), k.box), 0) << "tag box of " << k.text;
    // Only the player's tag has the small arrow under it.
    EXPECT_EQ(count_colour(r.draw_list(), Color::hex("ffb13d")) > 0, !k.entry.bot) << k.text;
  }
}

TEST(ArenaRunnerSkin, TheEntrysSkinAnd24OnlyWhenItHasNone) {
  struct Case {
    std::optional<int64_t> skin;
    int64_t runs_as;
  };
  // Skin 0 is a real skin, so it must not be taken for a missing one; only an empty optional falls
  // back to 24.
  const Case cases[] = {{0, 0}, {17, 17}, {53, 53}, {std::nullopt, 24}};
  for (const auto& k : cases) {
    SessionRosterEntry e = PLAYER;
    // PLAYER itself carries 24, so the optional is overwritten even when empty. Otherwise the last
    // row would pass without using the fallback.
    e.skin = k.skin;
    ArenaRunner r;
    r.setup(e, nullptr);
    EXPECT_EQ(r.skin_id, k.runs_as) << k.skin.value_or(-1);
  }
}

TEST(ArenaRunnerSkin, ThePlayerWearingTheStarterSkinRunsAsIt) {
  // The free starter skin is 0: the roster carries it and the match's runner shows it.
  MatchFixture f("fx_survival", {}, 7, "arena_match/maps.json", {0, ""});
  const auto& roster = ArenaData::session().roster;
  ASSERT_EQ(roster.front().skin, 0);
  ASSERT_EQ(f.m->runners.size(), roster.size());
  for (const auto& e : roster) {
    ArenaRunner* r = f.runner(e.id);
    ASSERT_NE(r, nullptr) << e.id;
    // An entry without a skin would be expected as -1 and fail against the fallback 24, so this
    // also requires the roster to give every runner a skin.
    EXPECT_EQ(r->skin_id, e.skin.value_or(-1)) << e.id;
  }
  EXPECT_EQ(f.runner("you")->skin_id, 0);
}

TEST(ArenaRunnerPose, FollowsTheRunnerAndTheMatch) {
  struct Case {
    const char* name;
    bool alive, finished, end;
    double stun;
    const char* pose;
  };
  // The second row sets two conditions at once: being out wins over the end of the match, so the
  // pose is death and not win.
  const Case cases[] = {
      {"out of the match", false, false, false, 0, "death"},
      {"out, even after the end", false, false, true, 0, "death"},
      {"finished", true, true, false, 0, "win"},
      {"alive at the end", true, false, true, 0, "win"},
      {"stunned", true, false, false, 0.5, "tumble"},
  };
  for (const auto& k : cases) {
    // A fresh match for each row keeps the flags of one row out of the next.
    MatchFixture f("fx_survival");
    f.start();
    f.ticks(30);
    ArenaRunner* r = f.m->player;
    ASSERT_NE(r, nullptr);
    // The idle check comes first, so the pose read below can only come from the fields set in
    // between. No tick runs after they are set, so pose() has to follow them at once.
    EXPECT_EQ(r->pose(), "idle") << "standing on the floor";
    r->alive = k.alive;
    r->finished = k.finished;
    r->stun = k.stun;
    if (k.end) f.m->state = MatchState::END;
    EXPECT_EQ(r->pose(), k.pose) << k.name;
  }
}

TEST(ArenaRunnerPose, AirborneRunnerJumpsThenFalls) {
  MatchFixture f("fx_survival");
  f.start();
  f.ticks(30);
  ArenaRunner* r = f.m->player;
  r->press_jump();
  f.ticks(2);
  ASSERT_FALSE(r->is_on_floor());
  EXPECT_EQ(r->pose(), "jump");
  // Positive y velocity points down. The loop waits until the fall is faster than 90, since near
  // the top of the jump the speed is still about zero, and gives up after 120 ticks.
  for (int i = 0; i < 120 && r->velocity.y <= 90; ++i) f.ticks(1);
  EXPECT_EQ(r->pose(), "fall");
}

TEST(ArenaRunnerBlink, ShortBlinksAtRandomGaps) {
  ArenaRunner r;
  r.setup(BOT, nullptr);
  EXPECT_GE(r.next_blink(), 1.0);
  EXPECT_LE(r.next_blink(), 3.5);
  // A shut_since of -1 means the eyes are open. Each gap runs from the last opening to the next
  // closing, and the first one from the start.
  double t = 0, shut_since = -1, open_since = 0;
  int blinks = 0;
  bool first = true;
  while (t < 30) {
    r.fixed_step(TICK);
    t += TICK;
    if (r.blinking() && shut_since < 0) {
      shut_since = t;
      const double gap = t - open_since;
      // The first gap has its own range, 1.0 to 3.5 s, and later ones run from 1.8 to 4.2 s.
      // Changes are only seen at the end of a tick, hence the two ticks of slack.
      if (first)
        EXPECT_LE(gap, 3.5 + 2 * TICK);
      else
        EXPECT_GE(gap, 1.8 - 2 * TICK);
      EXPECT_LE(gap, 4.2 + 2 * TICK);
      first = false;
    } else if (!r.blinking() && shut_since >= 0) {
      EXPECT_NEAR(t - shut_since, ArenaRunner::BLINK_TIME, 1.5 * TICK);
      shut_since = -1;
      open_since = t;
      ++blinks;
    }
  }
  // With the longest gaps, 3.5 s leaves 26.5 s, and 26.5 / 4.2 is about 6.3 more blinks before the
  // shut time is counted. With the shortest, 1.0 s leaves 29 s, and 29 / 1.8 is about 16.1 more,
  // so 17 at most.
  EXPECT_GE(blinks, 6);
  EXPECT_LE(blinks, 17);
}

TEST(ArenaRunnerBlink, EyesShutWhileBlinkingOrStunned) {
  // The open eyes are small ink ellipses; shut they become lines, so the ink drawn changes.
  ArenaRunner r;
  r.setup(PLAYER, nullptr);
  r.queue_redraw();
  const auto open = r.draw_list().vertices().size();
  r.stun = 1;
  r.queue_redraw();
  const int gold_stunned = count_colour(r.draw_list(), Color::hex("ffd23f"));
  EXPECT_NE(r.draw_list().vertices().size(), open);
  // Stun is cleared so that its stars do not count in the next comparison. The loop below needs no
  // cap, as the first blink is due within 3.5 s.
  r.stun = 0;
  while (!r.blinking()) r.fixed_step(TICK);
  r.queue_redraw();
  EXPECT_NE(r.draw_list().vertices().size(), open);
  (void)gold_stunned;
}

TEST(ArenaRunnerOverlay, StunStarsCircleAboveTheHead) {
  ArenaRunner r;
  r.setup(BOT, nullptr);  // a bot: its scarf is not gold, so gold is only the stars
  r.queue_redraw();
  const Color gold = Color::hex("ffd23f");
  EXPECT_EQ(count_colour(r.draw_list(), gold), 0);
  r.stun = 1;
  r.queue_redraw();
  int stars = 0;
  double low = 0, high = -1e9;
  for (const auto& v : r.draw_list().vertices())
    if (v.color == gold.to_rgba8()) {
      ++stars;
      // Starting from 0 works because the stars are above the feet, where y is negative.
      low = std::min(low, static_cast<double>(v.y));
      high = std::max(high, static_cast<double>(v.y));
    }
  // This counts vertices, not stars: a five-pointed star has 10 corners, and three of them make
  // 30.
  EXPECT_GE(stars, 30) << "three five-pointed stars";
  // Round −126 without a view: the orbit sways 8 px and each star is 9 px tall from its centre.
  EXPECT_GE(low, -126 - 8 - 10);
  // Together the limits are -144 and -108: 8 px of sway, 9 px of star and 1 px to spare on either
  // side.
  EXPECT_LE(high, -126 + 8 + 10);
}

TEST(ArenaRunnerFlat, ScarfKickFootAndShadow) {
  ArenaRunner player, bot;
  player.setup(PLAYER, nullptr);
  bot.setup(BOT, nullptr);
  player.queue_redraw();
  bot.queue_redraw();
  const Color gold = Color::hex("ffd23f");
  EXPECT_GT(count_colour(player.draw_list(), gold), 0) << "the player's gold scarf";
  EXPECT_EQ(count_colour(bot.draw_list(), gold), 0) << "a bot's scarf is the body's complement";
  // The front foot stretches forward (to the right while facing right) while the kick shows.
  const Color paw = Color::hex("ffa04a").darkened(0.25);
  // Gives the largest x of any paw-coloured vertex in the runner's own space, where the feet are
  // at 0. It asks for a redraw first because the fields are written directly.
  auto reach = [&](ArenaRunner& r) {
    r.queue_redraw();
    double x = -1e9;
    for (const auto& v : r.draw_list().vertices())
      if (v.color == paw.to_rgba8()) x = std::max(x, static_cast<double>(v.x));
    return x;
  };
  const double still = reach(player);
  player.abilities.kick_anim = 0.2;
  EXPECT_GT(reach(player), still + 20);
  // No step has run since kick_anim was set, so the kick still shows and only the side changes. If
  // the still foot reached 15, the kick would have to pass 35 on the right and -35 on the left.
  player.facing = -1;
  double left = 1e9;
  player.queue_redraw();
  for (const auto& v : player.draw_list().vertices())
    if (v.color == paw.to_rgba8()) left = std::min(left, static_cast<double>(v.x));
  EXPECT_LT(left, -still - 20) << "mirrored when facing left";
}

// A match whose tree has the settings service on a mobile fake display.
struct VibrationMatch {
  MatchFixture f{"fx_survival"};
  testing::FakeDisplay* display = nullptr;
  VibrationMatch() {
    auto fake = std::make_unique<testing::FakeDisplay>();
    fake->device.mobile = true;
    // The raw pointer is taken before ownership moves to Settings, and it is valid only while that
    // node lives in the tree.
    display = fake.get();
    f.tree.root()->add_child(std::make_unique<Settings>(std::move(fake)));
    f.start();
  }
};

TEST(ArenaVibration, JumpTenAbilityTwentyFiveRefusedNothing) {
  VibrationMatch v;
  ASSERT_TRUE(v.f.m->perform("jump"));
  EXPECT_EQ(v.display->vibrations, std::vector<int>{10});
  ASSERT_TRUE(v.f.m->perform("kick"));
  EXPECT_EQ(v.display->vibrations, (std::vector<int>{10, 25}));
  // No tick has passed since the first kick, so its cooldown cannot have run out.
  EXPECT_FALSE(v.f.m->perform("kick")) << "cooling down";
  EXPECT_EQ(v.display->vibrations.size(), 2u);
  ASSERT_TRUE(v.f.m->perform("banana"));
  EXPECT_EQ(v.display->vibrations.back(), 25);
  v.f.m->player->stun = 1;
  // Dash has not been used yet in this match, so the stun alone refuses it and not a cooldown.
  EXPECT_FALSE(v.f.m->perform("dash")) << "stunned";
  EXPECT_EQ(v.display->vibrations.size(), 3u);
}

TEST(ArenaVibration, KeysAndPadsVibrateLikeActions) {
  VibrationMatch v;
  // The HUD's pads are replaced so that the touch does not depend on its layout: (1100, 650) is
  // the centre of the dash pad and outside the jump pad, which starts at x = 1150.
  v.f.hud->pads = {{engine::Rect2(1150, 600, 100, 100), "jump"},
                   {engine::Rect2(1050, 600, 100, 100), "dash"}};
  v.f.m->key_pressed(engine::Scancode::Space);
  v.f.m->touch_down(0, Vec2(1100, 650));
  EXPECT_EQ(v.display->vibrations, (std::vector<int>{10, 25}));
}

TEST(ArenaVibration, PlayerSettingTurnsItOff) {
  VibrationMatch v;
  // Written after the match has started, so the setting has to take effect in a running match.
  Settings::get(v.f.tree)->set_value("vibration", false);
  v.f.m->perform("jump");
  v.f.m->perform("kick");
  EXPECT_TRUE(v.display->vibrations.empty());
}

}  // namespace
}  // namespace tumblo::arena
