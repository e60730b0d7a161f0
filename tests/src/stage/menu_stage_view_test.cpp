// The menus' 3D stage: its settings reach the live stage view, and its operations reach the hero.

#include <gtest/gtest.h>

#include "engine/input/input_event.hpp"
#include "src/stage/menu_stage_view.hpp"
#include "tests/src/services/settings_test_support.hpp"

namespace tumblo {
namespace {

using engine::Json;
using engine::Vec2;

// Puts a MenuStageView into a settings test world and checks what arrives at the StageView and
// HeroActor beneath it. Settings are handed to the constructor, while the hero exists only once
// the view has entered the tree. Each test therefore separates what is asked before `add` from
// what is asked after it. `add` moves ownership to the tree root and returns a raw pointer that
// stays usable as long as the tree keeps the child. It also sizes the view and flushes the layout,
// so the rectangles and the camera's aspect can be read at once.
struct MenuWorld : testing::SettingsWorld {
  MenuWorld() : testing::SettingsWorld(false) {}
  MenuStageView* add(std::unique_ptr<MenuStageView> s, Vec2 size = {400, 600}) {
    MenuStageView* raw = tree.root()->add_child(std::move(s));
    raw->set_size(size);
    raw->flush_layout();
    return raw;
  }
  // Steps the tree n times by 1/60 s, so 240 frames stand for 4 s.
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) tree.advance(1.0 / 60, 1.0 / 60);
  }
};

// One finger, index 0. A tap is a call with true followed by one with false at the same point.
engine::InputEvent touch(bool pressed, Vec2 at) {
  engine::TouchEvent t;
  t.index = 0;
  t.pressed = pressed;
  t.position = at;
  return t;
}

TEST(MenuStageView, SettingsReachTheStageView) {
  MenuWorld w;
  MenuStageSettings s;
  s.variant = "podium_v3";
  s.transparent = true;
  s.camera_preset = "party";
  s.allow_rotate = true;
  s.tap_zone = engine::Rect2(0.15, 0.05, 0.7, 0.85);
  s.auto_wave_override = 0;
  s.initial_hero_visible = false;
  s.initial_skin = 36;
  s.initial_outfit = {{"hat", "crown"}};
  auto made = std::make_unique<MenuStageView>(s, "Podium");
  // Outside the tree there is no hero yet, and the queries must still answer: no cheer time left,
  // and a tap is refused.
  EXPECT_FALSE(made->has_hero());
  EXPECT_EQ(made->cheer_left(), 0);
  EXPECT_FALSE(made->tap());
  // The size makes the expected numbers easy to derive. The aspect is 300 / 600 = 0.5, and the tap
  // zone becomes 0.15 * 300 = 45, 0.05 * 600 = 30, 0.7 * 300 = 210 and 0.85 * 600 = 510.
  MenuStageView* st = w.add(std::move(made), {300, 600});
  EXPECT_EQ(st->name(), "Podium");
  const StageView& v = *st->view();
  EXPECT_EQ(v.variant, "podium_v3");
  EXPECT_TRUE(v.transparent);
  EXPECT_TRUE(v.viewport()->transparent_bg);
  EXPECT_EQ(v.camera_preset, "party");
  EXPECT_NEAR(v.stage()->camera->fov, StageView::party_fov(0.5), 1e-9);
  EXPECT_TRUE(v.allow_rotate);
  EXPECT_EQ(v.tap_zone, s.tap_zone);
  ASSERT_TRUE(st->has_hero());
  EXPECT_EQ(v.hero()->skin_id, 36);
  EXPECT_EQ(v.hero()->outfit(), s.initial_outfit);
  EXPECT_FALSE(v.hero()->auto_wave);
  EXPECT_FALSE(v.hero()->visible);
  EXPECT_FALSE(st->hero_visible());
  // The hero's area is the tap zone in px.
  EXPECT_EQ(st->hero_rect(), engine::Rect2(45, 30, 210, 510));
  // A hidden hero covers nothing; shown, its figure is the view's drawn box.
  EXPECT_EQ(st->figure_rect(), engine::Rect2());
  st->set_hero_visible(true);
  w.frames();
  EXPECT_GT(st->figure_rect().size.y, 100);
  EXPECT_EQ(st->figure_rect(), v.hero_box());
}

TEST(MenuStageView, FirstSkinFollowsTheRequestMadeBeforeEnteringTheTree) {
  struct Case {
    const char* what;
    // -1 names no skin, so the equipped one is used, which the loop sets to 30.
    int initial;
    bool show_before;
    bool hide_before;
    int skin;
    bool visible;
  };
  const Case cases[] = {
      {"equipped", -1, false, false, 30, true},
      {"given", 25, false, false, 25, true},
      {"shown before", -1, true, false, 41, true},
      {"hidden before", 24, false, true, 24, false},
  };
  for (const Case& c : cases) {
    MenuWorld w;
    w.gs->data()["skin"] = 30;
    MenuStageSettings s;
    s.initial_skin = c.initial;
    auto made = std::make_unique<MenuStageView>(s);
    // With no initial skin given, the early request for 41 must win over the equipped 30 when the
    // hero is built.
    if (c.show_before) made->show_skin(41, Json::object());
    if (c.hide_before) made->set_hero_visible(false);
    MenuStageView* st = w.add(std::move(made));
    ASSERT_NE(st->view()->hero(), nullptr) << c.what;
    EXPECT_EQ(st->view()->hero()->skin_id, c.skin) << c.what;
    EXPECT_EQ(st->skin(), c.skin) << c.what;
    EXPECT_EQ(st->view()->hero()->visible, c.visible) << c.what;
  }
}

TEST(MenuStageView, OperationsReachTheHero) {
  MenuWorld w;
  MenuStageSettings s;
  s.initial_skin = 24;
  // Turns the hero's own waving off, so the wave time read below comes from `cheer` alone.
  s.auto_wave_override = 0;
  MenuStageView* st = w.add(std::make_unique<MenuStageView>(s));
  HeroActor* hero = st->view()->hero();
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(hero->cat, nullptr);
  st->cheer(1.4);
  EXPECT_DOUBLE_EQ(hero->wave_left(), 1.4);
  EXPECT_DOUBLE_EQ(st->cheer_left(), 1.4);
  EXPECT_EQ(st->cheers(), 1);
  st->show_skin(25, {{"hat", "crown"}});
  // Fetched again, so the checks do not rely on `show_skin` keeping the same actor.
  hero = st->view()->hero();
  EXPECT_EQ(hero->skin_id, 25);
  EXPECT_EQ(hero->outfit(), (Json{{"hat", "crown"}}));
  // A tap on the view reaches the stage's signal; the reaction then refuses a second start.
  int taps = 0;
  st->hero_tapped.connect(st, [&taps] { ++taps; });
  const Vec2 in = st->hero_rect().center();
  st->view()->gui_input(touch(true, in));
  st->view()->gui_input(touch(false, in));
  // Press and release count as one tap. The reaction it started is still running, which is why the
  // direct `tap` that follows returns false.
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(st->tap());
  // Hidden, the hero neither taps nor shows.
  st->set_hero_visible(false);
  EXPECT_FALSE(hero->visible);
  EXPECT_FALSE(st->tap());
  st->view()->gui_input(touch(true, in));
  st->view()->gui_input(touch(false, in));
  EXPECT_EQ(taps, 1);
  st->set_hero_visible(true);
  w.frames(240);  // the first reaction is over
  EXPECT_TRUE(st->tap());
  // Only the four drawn previews play.
  st->preview_item("skin:24");
  // A skin is remembered as the previewed item but gets no preview object, unlike the trail below.
  EXPECT_EQ(st->view()->preview(), nullptr);
  EXPECT_EQ(st->previewed(), "skin:24");
  st->preview_item("trail:polaris");
  ASSERT_NE(st->view()->preview(), nullptr);
  EXPECT_EQ(st->view()->preview()->item(), "trail:polaris");
}

}  // namespace
}  // namespace tumblo
