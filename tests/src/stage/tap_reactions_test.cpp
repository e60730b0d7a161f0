// Tap reactions on a hand-rigged stand-in model: the cycle, refusals, offsets under reduced
// motion, the face timers, the mouth timeline and models that lack members.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/characters/hero_models.hpp"
#include "src/stage/tap_reactions.hpp"

namespace tumblo {
namespace {

// A model with every member the players touch, at rest.
struct Rigged {
  // Owns the whole model: m and the nodes stored in its members are raw pointers into this tree,
  // so they are valid only while root lives.
  engine::Node3D root;
  AnimalModel* m = nullptr;
  // A constructor's template arguments cannot be written at the call, so M can be chosen only by
  // the type of the unnamed last argument. With its nullptr default M stays AnimalModel.
  template <class M = AnimalModel>
  explicit Rigged(std::vector<std::string> mouth_keys = {"smile", "grin", "wide", "o"},
                  int tips = 2, M* = nullptr) {
    m = root.make_child<M>();
    m->rig = m->make_child<engine::Node3D>("rig");
    m->head = m->rig->make_child<engine::Node3D>("head");
    m->tail = m->rig->make_child<engine::Node3D>("tail");
    for (int i = 0; i < 2; ++i) {
      m->arms[size_t(i)] = m->rig->make_child<engine::Node3D>("arm" + std::to_string(i));
      m->ears.push_back(m->head->make_child<engine::Node3D>("ear" + std::to_string(i)));
      m->brow_pivots.push_back(m->head->make_child<engine::Node3D>("brow" + std::to_string(i)));
      m->eyes.push_back(m->head->make_child<engine::Node3D>("eye" + std::to_string(i)));
      m->eyeballs.push_back(m->eyes.back()->make_child<engine::MeshInstance3D>("ball"));
      auto* arc = m->eyes.back()->make_child<engine::Node3D>("arc");
      arc->visible = false;
      m->happy_arcs.push_back(arc);
    }
    // Each tip hangs on the ear of the same index, so tips must not exceed the 2 ears made above.
    // A smaller number gives a model whose ear_tips is shorter than its ears.
    for (int i = 0; i < tips; ++i)
      m->ear_tips.push_back(m->ears[size_t(i)]->make_child<engine::Node3D>("tip"));
    for (const auto& k : mouth_keys) {
      auto* n = m->head->make_child<engine::Node3D>("mouth_" + k);
      // The first key is the base mouth and the only one shown at rest.
      n->visible = k == mouth_keys[0];
      m->mouths.emplace_back(k, n);
    }
    // With no keys the name falls back to "smile", although no mouth node exists for it.
    m->base_mouth = m->_mouth_now = mouth_keys.empty() ? "smile" : mouth_keys[0];
  }
  // Puts every pose channel back at rest (what a pose call would do before the offsets).
  void rest() {
    // The lambda calls itself, which needs a named std::function captured by reference. Identity
    // is the rest pose of this rig, so after apply a channel holds the offset of that frame alone.
    // Visibility and _mouth_now are not reset: the mouth carries over from frame to frame.
    std::function<void(engine::Node&)> walk = [&](engine::Node& n) {
      if (auto* d = dynamic_cast<engine::Node3D*>(&n)) {
        d->rotation = {};
        d->position = {};
        d->scale = {1, 1, 1};
      }
      for (const auto& c : n.children()) walk(*c);
    };
    walk(*m);
  }
  // One frame: face timers, rest pose, offsets.
  void frame(DizoReactions& r, double dt, bool calm = false) {
    // This call moves elapsed forward by dt, so it has to come before apply, which poses for the
    // new time. With dt = 0 the frame shows exactly the elapsed value a test has set.
    r.prepare_face(*m, dt);
    rest();
    r.apply(*m, calm);
  }
};

TEST(TapReactions, DizoCyclesThroughItsThreeReactions) {
  Rigged rig;
  DizoReactions r;
  // The fourth name repeats the first, to catch a cycle that fails to wrap from index 2 to 0.
  const char* want[] = {"happy_blink", "playful_bounce", "shy_cute", "happy_blink"};
  for (const char* name : want) {
    ASSERT_TRUE(r.start());
    EXPECT_EQ(r.name(r.index), name);
    // 100 frames are about 1.67 s, so a reaction that never ends fails the next check instead of
    // hanging the test.
    int frames = 0;
    while (r.active && frames < 100) rig.frame(r, 1.0 / 60), ++frames;
    EXPECT_FALSE(r.active);
    // The time stops at the duration itself, even when the duration is not a whole number of 1/60
    // s frames.
    EXPECT_NEAR(r.elapsed, DizoReactions::DURATIONS[size_t(r.index)], 1e-12);
    // The last frame has u = 1: every offset is back to 0 and the mouth is the base one.
    EXPECT_NEAR(rig.m->head->rotation.z, 0, 1e-9);
    EXPECT_NEAR(rig.m->rig->position.y, 0, 1e-9);
    EXPECT_EQ(rig.m->_mouth_now, "smile");
  }
}

TEST(TapReactions, SecondTapDuringAReactionIsRefused) {
  Rigged rig;
  DizoReactions r;
  ASSERT_TRUE(r.start());
  // 18 frames of 1/60 s make 0.3 s, in the middle of the first reaction.
  for (int i = 0; i < 18; ++i) rig.frame(r, 1.0 / 60);
  EXPECT_NEAR(r.elapsed, 0.3, 1e-9);
  EXPECT_FALSE(r.start());
  EXPECT_EQ(r.index, 0);
  // The accepted start already moved next_index from 0 to 1. A refused tap must not move it again,
  // or a reaction would be skipped, and must not restart the clock.
  EXPECT_EQ(r.next_index, 1);
  EXPECT_NEAR(r.elapsed, 0.3, 1e-9);
}

TEST(TapReactions, NamesAndRulesBySkin) {
  struct Case {
    int skin;
    const char* first;
    const char* state;
  } cases[] = {{59, "playful_wink", "kiko_tap"}, {50, "teddy_blink", "boba_tap"},
               {58, "teddy_blink", "boba_tap"},  {45, "playful_wink", "kiko_tap"},
               {38, "cozy_blink", "pao_tap"},    {55, "sweet_blink", "momo_tap"},
               {24, "happy_blink", "dizo_tap"},  {7, "happy_blink", "dizo_tap"},
               {60, "happy_blink", "dizo_tap"}};
  // Skins share rules: 59 and 45 give the same one, 50 and 58 another, and 24, 7 and 60 all give
  // Dizo's. The skin is printed on failure because the names alone would not tell these cases
  // apart.
  for (const Case& c : cases) {
    TapRule rule = tap_rule_for(c.skin);
    ASSERT_NE(rule.player, nullptr);
    EXPECT_EQ(rule.player->name(0), c.first) << c.skin;
    EXPECT_EQ(rule.state, c.state) << c.skin;
  }
  EXPECT_EQ(MomoReactions().name(1), "bunny_hop");
  EXPECT_EQ(PaoReactions().name(2), "bashful_panda");
  EXPECT_EQ(KikoReactions().name(1), "fox_tail_sway");
  EXPECT_EQ(BobaReactions().name(2), "happy_bear_hug");
}

// Every player and reaction at one moment, full and calm: body offsets scale by 0.22, the brow,
// the eye squash and the mouth do not.
TEST(TapReactions, ReducedMotionScalesOnlyTheBody) {
  // Builds a new player on every call, since index, elapsed and active live in the player and the
  // full and calm runs must not share them.
  auto make = [](int which) -> std::unique_ptr<DizoReactions> {
    switch (which) {
      case 0: return std::make_unique<DizoReactions>();
      case 1: return std::make_unique<MomoReactions>();
      case 2: return std::make_unique<PaoReactions>();
      case 3: return std::make_unique<KikoReactions>();
      default: return std::make_unique<BobaReactions>();
    }
  };
  for (int which = 0; which < 5; ++which)
    for (int reaction = 0; reaction < 3; ++reaction) {
      Rigged full, calm;
      auto a = make(which), b = make(which);
      // start() takes its reaction from next_index, so setting it first picks the reaction without
      // playing the earlier ones.
      a->next_index = b->next_index = reaction;
      a->start();
      b->start();
      const double t = 0.33 * DizoReactions::DURATIONS[size_t(reaction)];
      // Setting the time directly and then using frames of dt = 0 puts both players at the
      // identical moment, with no summed rounding between them.
      a->elapsed = b->elapsed = t;
      full.frame(*a, 0);
      calm.frame(*b, 0, true);
      const std::string what = std::string(a->name(reaction));
      // Brows and eyes: same in both.
      EXPECT_NEAR(full.m->brow_pivots[0]->position.y, calm.m->brow_pivots[0]->position.y, 1e-12)
          << what;
      // Without this the comparison above would also pass for a brow that never moves in either
      // run. The check that the eye scale is below 1 does the same for the squash.
      EXPECT_GT(full.m->brow_pivots[0]->position.y, 0) << what;
      EXPECT_NEAR(full.m->eyes[1]->scale.y, calm.m->eyes[1]->scale.y, 1e-12) << what;
      EXPECT_LT(full.m->eyes[1]->scale.y, 1) << what;
      EXPECT_EQ(full.m->_mouth_now, calm.m->_mouth_now) << what;
      // Body channels: calm is 0.22 of full (head pitch includes the smile's pitch).
      const std::pair<double, double> channels[] = {
          {full.m->head->rotation.z, calm.m->head->rotation.z},
          {full.m->head->rotation.x, calm.m->head->rotation.x},
          {full.m->head->rotation.y, calm.m->head->rotation.y},
          {full.m->tail->rotation.z, calm.m->tail->rotation.z},
          {full.m->rig->position.y, calm.m->rig->position.y},
          {full.m->rig->rotation.z, calm.m->rig->rotation.z},
          {full.m->rig->scale.y - 1, calm.m->rig->scale.y - 1},
          {full.m->arms[0]->rotation.x, calm.m->arms[0]->rotation.x},
          {full.m->ears[1]->rotation.x, calm.m->ears[1]->rotation.x}};
      bool moved = false;
      for (const auto& [f, c] : channels) {
        // Scale enters the table as its distance from 1, because only the offset shrinks: a full
        // scale of 1.10 would mean a calm one of 1.022, not 0.242.
        EXPECT_NEAR(c, 0.22 * f, 1e-9) << what;
        // A channel that a reaction leaves at 0 passes the ratio check trivially, so at least one
        // must really move.
        moved = moved || std::abs(f) > 1e-4;
      }
      EXPECT_TRUE(moved) << what;
    }
}

TEST(TapReactions, ForcedBlinkAndKikoWink) {
  // Dizo's first reaction forces a blink from 0.13 to 0.25 s.
  for (double t : {0.1, 0.13, 0.2, 0.25, 0.3}) {
    // prepare_face adds to elapsed, so each time needs a new player; a single call with dt = t
    // then lands on t.
    Rigged rig;
    DizoReactions r;
    r.start();
    rig.m->_blink_t = 0;
    rig.m->_next_blink = 0.5;
    r.prepare_face(*rig.m, t);
    // Both ends belong to the window, and the samples 0.13 and 0.25 sit right on them. Outside it
    // both timers must keep the values set above.
    const bool forced = t >= 0.13 && t <= 0.25;
    EXPECT_EQ(rig.m->_blink_t, forced ? 0.055 : 0.0) << t;
    EXPECT_EQ(rig.m->_next_blink, forced ? 1.2 : 0.5) << t;
  }
  // The second reaction forces nothing.
  {
    Rigged rig;
    DizoReactions r;
    r.next_index = 1;
    r.start();
    rig.m->_blink_t = 0;
    // 0.2 s lies inside the blink window of the first reaction, so a blink here would mean the
    // window ignores the index.
    r.prepare_face(*rig.m, 0.2);
    EXPECT_EQ(rig.m->_blink_t, 0);
  }
  // Kiko winks between about 0.08 and 0.43 s and never blinks then.
  struct Case {
    double t;
    double wink;
  } cases[] = {{0.05, 0}, {0.13, 0.5}, {0.2, 1}, {0.35, 0.5}, {0.5, 0}};
  for (const Case& c : cases) {
    engine::Node3D root;
    auto* kiko = root.make_child<KikoModel>();
    KikoReactions r;
    r.start();
    kiko->_blink_t = 0.1;
    kiko->_next_blink = 0.2;
    r.prepare_face(*kiko, c.t);
    EXPECT_NEAR(kiko->tap_wink, c.wink, 1e-9) << c.t;
    // Both timers are overwritten at all five times, including 0.05 and 0.5 where the wink itself
    // is 0.
    EXPECT_EQ(kiko->_blink_t, 0) << c.t;
    EXPECT_EQ(kiko->_next_blink, 1.0) << c.t;
  }
  // Other Kiko reactions clear the wink; a model without it is left alone.
  engine::Node3D root;
  auto* kiko = root.make_child<KikoModel>();
  // Stands for a wink left over from earlier; a reaction that does not wink has to reset it rather
  // than leave it.
  kiko->tap_wink = 0.7;
  KikoReactions r;
  r.next_index = 2;
  r.start();
  r.prepare_face(*kiko, 0.2);
  EXPECT_EQ(kiko->tap_wink, 0);
  Rigged plain;
  KikoReactions r2;
  r2.start();
  r2.prepare_face(*plain.m, 0.2);
  EXPECT_EQ(plain.m->_blink_t, 0);
}

// Progress u at which the mouth changes, found frame by frame.
TEST(TapReactions, MouthTimelineOnAFullSet) {
  Rigged rig;
  DizoReactions r;
  r.start();
  const double d = DizoReactions::DURATIONS[0];
  std::vector<std::pair<double, std::string>> changes;
  std::string now = rig.m->_mouth_now;
  // One step is 1/6400 of the progress, about 0.00016, far finer than the 0.003 tolerance below.
  const int steps = 6400;
  for (int i = 1; i <= steps; ++i) {
    rig.frame(r, d / steps);
    if (rig.m->_mouth_now != now) {
      now = rig.m->_mouth_now;
      changes.emplace_back(double(i) / steps, now);
      // At each change exactly the node of the new key may be visible, so the old mouth must be
      // hidden in the same frame.
      for (const auto& [key, node] : rig.m->mouths) EXPECT_EQ(node->visible, key == now);
    }
  }
  ASSERT_EQ(changes.size(), 4u);
  const std::pair<double, const char*> want[] = {
      {0.149, "grin"}, {0.224, "wide"}, {0.751, "grin"}, {0.84, "smile"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(changes[i].first, want[i].first, 0.003) << i;
    EXPECT_EQ(changes[i].second, want[i].second) << i;
  }
}

TEST(TapReactions, SculptedFaceMouthIsNeverHidden) {
  // "card_soft" comes first and so is the base mouth. The reaction must keep it although other
  // mouths are there to switch to.
  Rigged rig({"card_soft", "happy_soft", "o"});
  DizoReactions r;
  r.start();
  while (r.active) {
    rig.frame(r, 1.0 / 60);
    EXPECT_TRUE(rig.m->mouth("card_soft")->visible);
    EXPECT_EQ(rig.m->_mouth_now, "card_soft");
  }
}

TEST(TapReactions, MissingMembersAreSkipped) {
  // Momo with fewer ear tips than ears: only existing tips move.
  for (int tips : {0, 1}) {
    Rigged rig({"smile"}, tips);
    MomoReactions r;
    for (int reaction = 0; reaction < 3; ++reaction) {
      ASSERT_TRUE(r.start());
      r.elapsed = 0.3;
      rig.frame(r, 0);
      // With one tip for two ears the existing tip must still move, so the missing one may not
      // cancel the whole step.
      if (tips == 1 && reaction == 0) {
        EXPECT_NE(rig.m->ear_tips[0]->rotation.x, 0);
      }
      // Ends the reaction early; while active stays true the next start() would be refused.
      r.active = false;
    }
  }
  // A bare model with no members at all.
  engine::Node3D root;
  auto* bare = root.make_child<AnimalModel>();
  // Runs all three reactions with null nodes and empty lists, Boba at full motion and Momo calm,
  // so both paths of apply are covered.
  for (int which = 0; which < 3; ++which) {
    BobaReactions b;
    b.next_index = which;
    b.start();
    b.elapsed = 0.3;
    b.prepare_face(*bare, 0.01);
    b.apply(*bare, false);
    MomoReactions m;
    m.next_index = which;
    m.start();
    m.prepare_face(*bare, 0.3);
    m.apply(*bare, true);
  }
  // There is nothing to compare: the test passes by getting here without a crash.
  SUCCEED();
}

TEST(TapReactions, ShapesOfTheCurves) {
  // Exact zeros are expected outside a curve's window, while points on the curve get a tolerance
  // for rounding.
  EXPECT_EQ(DizoReactions::hop(0.1), 0);
  EXPECT_NEAR(DizoReactions::hop(0.475), 1, 1e-12);
  EXPECT_EQ(DizoReactions::hop(0.75), 0);
  EXPECT_NEAR(DizoReactions::crouch(0.13), 1, 1e-12);
  EXPECT_NEAR(DizoReactions::crouch(0.5), 0, 1e-12);
  EXPECT_EQ(DizoReactions::landing(0.5), 0);
  EXPECT_NEAR(DizoReactions::landing(0.84), 1, 1e-12);
  EXPECT_EQ(DizoReactions::smoothstep(0.2, 0.4, 0.1), 0);
  // Halfway: (0.3 - 0.2) / (0.4 - 0.2) = 0.5, and 0.5 * 0.5 * (3 - 2 * 0.5) = 0.5. Outside the two
  // edges the result is held at exactly 0 or 1.
  EXPECT_NEAR(DizoReactions::smoothstep(0.2, 0.4, 0.3), 0.5, 1e-12);
  EXPECT_EQ(DizoReactions::smoothstep(0.2, 0.4, 0.5), 1);
}

}  // namespace
}  // namespace tumblo
