#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_event.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/bridges/portrait_stage.hpp"
#include "src/ui/menu_stage.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace {

using engine::Json;
using engine::Vec2;
using tumblo::MenuStage;
using tumblo::MenuStageSettings;
using tumblo::PortraitStage;

struct StageRig {
  engine::testing::TempDir dir;
  tumblo::test::UiRender r{600, 400};
  tumblo::GameState* gs = nullptr;
  explicit StageRig(bool with_game = true) {
    if (with_game)
      gs = r.tree.root()->add_child(std::make_unique<tumblo::GameState>(
          engine::Args({"--save-path=" + dir.file("p.json")}), r.tree.clock()));
  }
  MenuStage* add(const MenuStageSettings& s, Vec2 size = {600, 400}) {
    MenuStage* st = r.vp->add_child(tumblo::make_menu_stage(&r.tree, s));
    st->set_size(size);
    return st;
  }
  bool click(Vec2 down, Vec2 up) {
    engine::MouseButtonEvent e;
    e.button = engine::MouseButton::Left;
    e.pressed = true;
    e.position = down;
    r.vp->gui_input_event(e);
    e.pressed = false;
    e.position = up;
    return r.vp->gui_input_event(e);
  }
};

TEST(MenuStageFallback, WithoutAHostThePortraitStandsIn) {
  StageRig rig;
  EXPECT_NE(dynamic_cast<PortraitStage*>(tumblo::make_menu_stage(nullptr, {}).get()), nullptr);
  MenuStage* s = rig.add({}, {});
  EXPECT_NE(dynamic_cast<PortraitStage*>(s), nullptr);
  EXPECT_EQ(s->name(), "Stage");
  EXPECT_TRUE(s->has_hero());
  auto named = tumblo::make_menu_stage(&rig.r.tree, {}, "Hero");
  EXPECT_EQ(named->name(), "Hero");
  EXPECT_FALSE(named->has_hero());  // not in the tree yet
}

TEST(MenuStageSkin, FirstSkinIsTheEquippedOneUnlessGiven) {
  struct Case {
    const char* what;
    bool with_game;
    int initial;
    Json outfit;
    bool show_before;
    int skin;
    Json shown_outfit;
  };
  const Json hat = {{"hat", "crown"}};
  const Case cases[] = {
      {"equipped with saved outfit", true, -1, Json::object(), false, 30, hat},
      {"no game: the default hero", false, -1, Json::object(), false, 24, Json::object()},
      {"given skin, no outfit", true, 24, Json::object(), false, 24, Json::object()},
      {"given skin and outfit", true, 25, hat, false, 25, hat},
      {"shown before entering", true, -1, Json::object(), true, 41, Json::object()},
  };
  for (const Case& c : cases) {
    StageRig rig(c.with_game);
    if (rig.gs) {
      rig.gs->data()["skin"] = 30;
      rig.gs->data()["outfit"] = hat;
    }
    MenuStageSettings s;
    s.initial_skin = c.initial;
    s.initial_outfit = c.outfit;
    std::unique_ptr<MenuStage> st = tumblo::make_menu_stage(&rig.r.tree, s);
    if (c.show_before) st->show_skin(41, Json::object());
    MenuStage* in = rig.r.vp->add_child(std::move(st));
    EXPECT_EQ(in->skin(), c.skin) << c.what;
    EXPECT_EQ(in->outfit(), c.shown_outfit) << c.what;
  }
}

TEST(MenuStageFallback, AutoWaveFollowsTheSetAndTheOverride) {
  struct Case {
    const char* variant;
    int override_;
    bool waves;
  };
  const Case cases[] = {{"village", -1, true},
                        {"podium_v3", -1, false},
                        {"studio", -1, false},
                        {"podium_v3", 1, true},
                        {"village", 0, false}};
  for (const Case& c : cases) {
    MenuStageSettings s;
    s.variant = c.variant;
    s.auto_wave_override = c.override_;
    PortraitStage p(s);
    EXPECT_EQ(p.auto_wave(), c.waves) << c.variant << " " << c.override_;
  }
  StageRig rig;
  MenuStageSettings s;
  s.auto_wave_override = 1;
  MenuStage* st = rig.add(s);
  rig.r.tree.advance(4.1);
  EXPECT_GT(st->cheer_left(), 1.0);
}

TEST(MenuStageFallback, TapsCheersAndHiding) {
  StageRig rig;
  MenuStage* s = rig.add({});
  int taps = 0;
  s->hero_tapped.connect(s, [&taps] { ++taps; });
  const Vec2 hero = s->hero_rect().center();
  EXPECT_TRUE(rig.click(hero, hero + Vec2(5, 0)));
  EXPECT_EQ(taps, 1);
  EXPECT_GT(dynamic_cast<PortraitStage*>(s)->tap_left(), 0);
  rig.click(hero, hero);  // the reaction still runs
  EXPECT_EQ(taps, 1);
  rig.r.tree.advance(PortraitStage::TAP_REACTION + 0.05);
  rig.click(hero, hero + Vec2(PortraitStage::TAP_SLOP + 6, 0));  // a drag, not a tap
  rig.click(Vec2(5, 5), Vec2(5, 5));                             // beside the hero
  EXPECT_EQ(taps, 0 + 1);
  EXPECT_TRUE(s->tap());
  EXPECT_FALSE(s->tap());
  s->cheer(1.4);
  EXPECT_DOUBLE_EQ(s->cheer_left(), 1.4);
  EXPECT_EQ(s->cheers(), 1);
  rig.r.tree.advance(PortraitStage::TAP_REACTION + 0.05);
  s->set_hero_visible(false);
  EXPECT_FALSE(s->hero_visible());
  EXPECT_FALSE(s->tap());
  rig.click(hero, hero);
  EXPECT_EQ(taps, 1);
  s->set_hero_visible(true);
  rig.click(hero, hero);
  EXPECT_EQ(taps, 2);
  s->preview_item("trail:polaris");
  EXPECT_EQ(s->previewed(), "trail:polaris");
}

TEST(MenuStageFallback, HiddenHeroDrawsOnlyTheFloor) {
  StageRig rig;
  MenuStageSettings s;
  s.initial_skin = 24;
  MenuStage* st = rig.add(s);
  ASSERT_TRUE(rig.r.render("menu_stage_portrait"));
  const engine::Rect2 h = st->hero_rect();
  const engine::Color sky = engine::Color::hex("8fd3f4");
  const auto inner = [&] {
    return rig.r.coverage(int(h.position.x + h.size.x * 0.25), int(h.position.y + h.size.y * 0.2),
                          int(h.size.x * 0.5), int(h.size.y * 0.5), sky);
  };
  EXPECT_GT(inner(), 0.3);
  st->set_hero_visible(false);
  ASSERT_TRUE(rig.r.render("menu_stage_portrait_hidden"));
  EXPECT_LT(inner(), 0.02);
}

}  // namespace
