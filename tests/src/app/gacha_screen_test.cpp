// The spin wheel and the free daily spin: the stop angle, the ticks, the labels and odds, the
// spin from press to prize, its refusals, and pictures of every segment's stop.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/io/files.hpp"
#include "src/data/spin_rewards.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/components/reward_popup.hpp"
#include "src/ui/gacha_screen.hpp"
#include "src/ui/spin_confetti.hpp"
#include "src/ui/spin_wheel.hpp"
#include "tests/src/app/screen_rig.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;
using tumblo::GachaScreen;
using tumblo::SpinWheel;
using tumblo::test::ScreenRig;

// One of eight equal segments, 45 degrees or about 0.785 rad; the rotations and tick cases below
// are built from it.
constexpr double SEG = 2 * M_PI / 8;

// Emits the three signals of a press directly, so neither layout nor pointer position matters. A
// null button ends this helper alone: the calling test runs on after the failure.
void click(engine::BaseButton* b) {
  ASSERT_NE(b, nullptr);
  b->button_down.emit();
  b->pressed.emit();
  b->button_up.emit();
}

// Matches by prefix, so a toast may carry more text after the given words. Toasts without a
// "Label" child are passed over.
bool toasted(ScreenRig& r, std::string_view text) {
  for (const auto& c : r.host->toasts()->children())
    if (auto* l = c->find_as<engine::Label>("Label"); l && l->text().rfind(text, 0) == 0)
      return true;
  return false;
}

TEST(SpinWheelTables, TargetRotation) {
  struct Case {
    double from;
    int index, extra;
    double jitter, want;
  };
  // The start is first rounded down to whole turns: 7.0 gives 2π and -1.0 gives -2π, not 0. Then
  // come the extra turns and one more turn less the segment's centre, (index + 0.5) segments. A
  // jitter of 0.3 shortens that last part from 0.5 to 0.2 segments.
  const Case cases[] = {
      {0, 3, 6, 0, 12 * M_PI + 2 * M_PI - 3.5 * SEG},
      {7.0, 0, 2, 0, 2 * M_PI + 4 * M_PI + 2 * M_PI - 0.5 * SEG},
      {0, 0, 5, 0.3, 10 * M_PI + 2 * M_PI - 0.2 * SEG},
      {-1.0, 2, 1, 0, -2 * M_PI + 2 * M_PI + 2 * M_PI - 2.5 * SEG},
  };
  for (const Case& c : cases) {
    SpinWheel w;
    w.set_wheel_rotation(c.from);
    const double t = w.target_rotation(c.index, c.extra, c.jitter);
    EXPECT_NEAR(t, c.want, 1e-9) << c.index;
    // The wheel travels forward by the extra turns, give or take less than one. From 7.0 with 2
    // extra the target is about 24.74, a travel of 17.74 between the limits 6.28 and 18.85.
    EXPECT_GT(t - c.from, (c.extra - 1) * 2 * M_PI);
    EXPECT_LT(t - c.from, (c.extra + 1) * 2 * M_PI);
    // The segment's centre (moved by the jitter) lies under the pointer at the top.
    const double mid = -M_PI / 2 + (c.index + 0.5) * SEG + t;
    // remainder folds the angle into -π to π, so an error just below a full turn counts as a tiny
    // negative one and not as almost 2π.
    EXPECT_NEAR(std::remainder(mid - (-M_PI / 2) - c.jitter * SEG, 2 * M_PI), 0, 1e-9);
  }
}

TEST(SpinWheelTables, TicksAndLabels) {
  struct Case {
    double from, to;
    int ticks;
  };
  // The first boundary lies at about 0.785. A single step over three boundaries, 0 to 3.5
  // segments, still gives one tick, and turning back over a boundary ticks as well.
  const Case cases[] = {
      {0, 0.7, 0}, {0.7, 0.8, 1}, {0, 3.5 * SEG, 1}, {0.8, 0.7, 1}, {0.1, 0.2, 0}};
  for (const Case& c : cases) {
    SpinWheel w;
    w.set_wheel_rotation(c.from);
    int n = 0;
    // Connected after the starting rotation is set; otherwise the jump from 0 to 0.8 in the fourth
    // case would add a tick of its own.
    w.tick.connect([&] { ++n; });
    w.set_wheel_rotation(c.to);
    EXPECT_EQ(n, c.ticks) << c.from << " → " << c.to;
  }
  const std::array<const char*, 8> labels = {"+25", "+50",    "+100", "+300",
                                             "+15", "KOSTUM", "+75",  "SKIN!"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(SpinWheel::segment_label(i), labels[static_cast<size_t>(i)]);
  double sum = 0;
  // The shares are percentages, so the eight together must come to 100.
  for (int i = 0; i < 8; ++i) sum += GachaScreen::share(i);
  EXPECT_NEAR(sum, 100.0, 1e-9);
  EXPECT_EQ(GachaScreen::odds_name(3), "+300 coin");
  EXPECT_EQ(GachaScreen::odds_name(5), "Kostum acak");
  EXPECT_EQ(GachaScreen::odds_name(7), "Skin acak (bobot rarity)");
  // The arguments are the free flag, the present time and the time of the last spin, in seconds.
  // After 43200 of the day's 86400 seconds, 12 hours remain; after 86399, one second does.
  EXPECT_EQ(GachaScreen::note_text(false, 1000 + 43200, 1000), "Spin gratis lagi dalam 12:00:00");
  EXPECT_EQ(GachaScreen::note_text(false, 1000 + 86399, 1000), "Spin gratis lagi dalam 00:00:01");
  EXPECT_EQ(GachaScreen::note_text(true, 0, 0), "Dapatkan 1 spin gratis setiap 24 jam.");
}

TEST(SpinWheelRender, EachSegmentStopsUnderThePointerHighlighted) {
  tumblo::test::UiRender r(480, 480);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* w = r.vp->add_child(std::make_unique<SpinWheel>());
  w->set_rect(engine::Rect2(0, 0, 480, 480));
  for (int i = 0; i < 8; ++i) {
    // Back to zero first, so that a stop does not depend on the segment tested before it.
    w->set_wheel_rotation(0);
    w->set_wheel_rotation(w->target_rotation(i, 3, 0));
    w->set_highlight(i);
    ASSERT_TRUE(r.render("spin_wheel_stop_" + std::to_string(i), 0.05));
    const Vec2 c = w->global_rect().center();
    // The sample lies straight above the centre at 40 percent of the radius, inside the segment
    // that stopped under the pointer.
    const Color got = r.at(static_cast<int>(c.x), static_cast<int>(c.y - 0.4 * w->radius()));
    // The expected colour is the segment's own, lightened by 0.35, so a wrong stop and a missing
    // highlight both fail here.
    const Color want = Color::hex(SpinWheel::SEG_COLORS[static_cast<size_t>(i)]).lightened(0.35);
    EXPECT_NEAR(got.r, want.r, 0.03) << i;
    EXPECT_NEAR(got.g, want.g, 0.03) << i;
    EXPECT_NEAR(got.b, want.b, 0.03) << i;
  }
}

// Goes through the lobby, which gives back a screen to return to. The result is null when the
// router did not end on the wheel screen, so a test can assert on it.
GachaScreen* gacha(ScreenRig& r) {
  r.to_lobby();
  r.go("gacha");
  return dynamic_cast<GachaScreen*>(r.router().current());
}

TEST(GachaScreen, SkinPrizeTurnsCelebratesAndLeadsToTheCollection) {
  ScreenRig r;
  GachaScreen* g = gacha(r);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g->history()->find("Empty"), nullptr);
  // A fixed prize replaces the random draw. Index 7 is the "SKIN!" segment, which makes the stop
  // angle below predictable up to the jitter.
  g->draw_prize = [] {
    return Json{{"ok", true}, {"index", 7},       {"kind", "skin"},
                {"id", 31},   {"rarity", "rare"}, {"message", "Skin baru: Momo!"}};
  };
  click(g->spin_button());
  EXPECT_TRUE(g->spinning());
  EXPECT_TRUE(g->spin_button()->disabled());
  // Back is refused while the wheel turns.
  r.router().back();
  r.frames(0.1);
  EXPECT_EQ(r.router().current_name(), "gacha");
  EXPECT_TRUE(toasted(r, GachaScreen::WAIT_TOAST));
  // Together with the 0.1 seconds above, this gives the full-length spin 4.7 seconds to finish.
  r.frames(4.6);
  EXPECT_FALSE(g->spinning());
  EXPECT_EQ(g->wheel()->highlight(), 7);
  ASSERT_FALSE(g->recent().empty());
  EXPECT_EQ(g->recent().front(), "Skin baru: Momo!");
  // At the stop, the rotation plus 7.5 segments is a whole number of turns plus the jitter, so the
  // remainder is the jitter alone. The limit of 0.31 segments stays clear of the segment's edge at
  // 0.5.
  const double rem = std::remainder(g->wheel()->wheel_rotation() + 7.5 * SEG, 2 * M_PI);
  EXPECT_LT(std::abs(rem), 0.31 * SEG);
  // Index -1 takes the last child, the dialog on top.
  auto* popup = dynamic_cast<tumblo::RewardPopup*>(r.host->dialogs()->get_child(-1));
  ASSERT_NE(popup, nullptr);
  click(popup->find_as<engine::BaseButton>("PremiumButton"));
  r.wait_idle();
  r.frames(0.5);
  EXPECT_EQ(r.router().current_name(), "collection");
}

TEST(GachaScreen, CoinFallbackStaysAndReducedMotionIsShort) {
  ScreenRig r;
  r.reduce_motion(true);
  GachaScreen* g = gacha(r);
  // Index 5 is the "KOSTUM" segment, yet the prize is coins: the wheel stops on the drawn segment
  // while the popup follows the kind. Its button therefore stays here and does not open the
  // collection.
  g->draw_prize = [] {
    return Json{
        {"ok", true}, {"index", 5}, {"kind", "coins"}, {"amount", 60}, {"message", "+60 Koin"}};
  };
  click(g->spin_button());
  r.frames(1.5);
  EXPECT_FALSE(g->spinning());
  EXPECT_FALSE(g->confetti()->emitting());
  // Less than three full turns, measured from a wheel that starts at 0.
  EXPECT_LT(g->wheel()->wheel_rotation(), 3 * 2 * M_PI);
  auto* popup = dynamic_cast<tumblo::RewardPopup*>(r.host->dialogs()->get_child(-1));
  ASSERT_NE(popup, nullptr);
  click(popup->find_as<engine::BaseButton>("PremiumButton"));
  r.frames(0.5);
  EXPECT_EQ(r.router().current_name(), "gacha");
  r.router().back();  // idle again: back leaves
  r.wait_idle();
  EXPECT_EQ(r.router().current_name(), "lobby");
}

TEST(GachaScreen, FailingSaveSpendsNothing) {
  ScreenRig r;
  GachaScreen* g = gacha(r);
  ASSERT_TRUE(r.game().save());
  // A copy taken before the press, since the live record is what the failed spin might change.
  const Json before = r.game().data();
  engine::ScopedIoFaults faults;
  engine::IoFaults::fail_next(engine::IoOp::Write);  // the save fails
  // draw_prize is not replaced here, so the press takes the screen's own way of drawing and
  // saving.
  click(g->spin_button());
  EXPECT_FALSE(g->spinning());
  EXPECT_FALSE(g->spin_button()->disabled());
  EXPECT_EQ(r.game().data()["last_free_spin"], before["last_free_spin"]);
  EXPECT_EQ(r.game().data()["spin_count"], before["spin_count"]);
  // The balance is asked for as "coin", while the record keeps it under "coins".
  EXPECT_EQ(r.game().balance("coin"), engine::int_of(before, "coins"));
  EXPECT_EQ(g->wheel()->wheel_rotation(), 0);
}

TEST(GachaScreen, NoFreeSpinAlertsWithoutDrawing) {
  ScreenRig r;
  GachaScreen* g = gacha(r);
  r.game().data()["last_free_spin"] = r.tree.clock().unix_time_int() - 43200;
  // The record was changed behind the screen, so the note has to be worked out again before it is
  // read.
  g->refresh();
  EXPECT_EQ(g->note()->text(), "Spin gratis lagi dalam 12:00:00");
  int draws = 0;
  // The counter shows whether the screen asked for a prize at all; the refusal must come before
  // the draw.
  g->draw_prize = [&] {
    ++draws;
    return Json{{"ok", false}};
  };
  click(g->spin_button());
  EXPECT_EQ(draws, 0);
  EXPECT_GT(r.host->dialogs()->child_count(), 0);
}

class GachaRender : public ::testing::TestWithParam<Vec2> {};

TEST_P(GachaRender, Picture) {
  const Vec2 size = GetParam();
  ScreenRig r(size, {}, true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  GachaScreen* g = gacha(r);
  r.host->set_wipe(0);
  r.frames(0.5);
  ASSERT_TRUE(r.shot("gacha_" + std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y))));
  const engine::Rect2 w = g->wheel()->global_rect();
  // The red pointer at the top of the wheel and the gold hub in its middle.
  const Vec2 c = w.center();
  // A box 20 wide and 30 high that ends at the top rim, so the red must stand above the wheel and
  // not in a segment.
  EXPECT_TRUE(r.has_color(engine::Rect2(c.x - 10, c.y - g->wheel()->radius() - 30, 20, 30),
                          Color::hex("ff5a4e"), 0.06));
  EXPECT_TRUE(r.has_color(engine::Rect2(c.x - 3, c.y - 3, 6, 6), Color::hex("fff3c4"), 0.06));
  EXPECT_LE(w.end().x, size.x);
}

INSTANTIATE_TEST_SUITE_P(Orientations, GachaRender,
                         ::testing::Values(Vec2(1600, 720), Vec2(720, 1600)), [](const auto& info) {
                           // Test names must be unique and free of punctuation; the widths 1600
                           // and 720 are enough to tell the two apart.
                           return std::to_string(static_cast<int>(info.param.x));
                         });

}  // namespace
