// The menu stage: which stage make_menu_stage builds (the tree's maker, else the headless one),
// the skin it shows first, and what the stage passes on to whatever draws the hero.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/services/game_state.hpp"
#include "src/ui/headless_menu_stage.hpp"
#include "src/ui/menu_stage.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/ui/stage_host.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace {

using engine::Json;
using engine::Vec2;
using tumblo::HeadlessMenuStage;
using tumblo::MenuStage;
using tumblo::MenuStageSettings;

// A drawn stage that records what reaches it; its hero reacts to one tap until `reacting` clears.
class RecordingStage : public MenuStage {
 public:
  using MenuStage::MenuStage;
  // The log is compared as a whole, so the order of calls matters as much as their content.
  std::vector<std::string> calls;
  bool reacting = false;
  // True only while the stage is in the tree, as for a hero that exists only there.
  bool has_hero() const override { return inside_tree(); }
  double cheer_left() const override { return 0; }
  engine::Rect2 hero_rect() const override { return engine::Rect2(0, 0, 10, 10); }

 protected:
  void apply_skin(int skin, const Json& outfit) override {
    // The outfit is written as compact JSON, for example skin 30 {"hat":"crown"}.
    calls.push_back("skin " + std::to_string(skin) + " " + outfit.dump());
  }
  // The duration is dropped, so cheer(1.4) and cheer() leave the same entry.
  void apply_cheer(double) override { calls.push_back("cheer"); }
  bool apply_tap() override {
    // Logged before the refusal, so a refused tap that got this far can be told from one that
    // never reached the stage.
    calls.push_back("tap");
    if (reacting) return false;
    reacting = true;
    return true;
  }
  void apply_hero_visible(bool v) override { calls.push_back(v ? "show" : "hide"); }
  void apply_preview(const std::string& item) override { calls.push_back("preview " + item); }
};

// A tree with an optional GameState and an optional host. The tree owns both; gs and host are
// plain pointers into it and stay null when not asked for. The folder comes first so that it
// outlives the tree.
struct StageRig {
  engine::testing::TempDir dir;
  tumblo::test::UiRender r{600, 400};
  tumblo::GameState* gs = nullptr;
  tumblo::test::StageHost* host = nullptr;
  // with_host: a router whose host makes RecordingStages (maker) or declines to (no maker).
  explicit StageRig(bool with_game = true, bool with_host = false, bool maker = true) {
    if (with_game)
      gs = r.tree.root()->add_child(std::make_unique<tumblo::GameState>(
          engine::Args({"--save-path=" + dir.file("p.json")}), r.tree.clock()));
    if (with_host) {
      // Left empty when maker is false: the host then answers null, and make_menu_stage has to
      // fall back to the headless stage.
      tumblo::test::StageHost::Make make;
      if (maker)
        make = [](const MenuStageSettings& s, const std::string& name) {
          return std::unique_ptr<MenuStage>(std::make_unique<RecordingStage>(s, name));
        };
      host = tumblo::test::StageHost::install(r.tree, std::move(make));
    }
  }
  MenuStage* add(const MenuStageSettings& s, Vec2 size = {600, 400}) {
    MenuStage* st = r.vp->add_child(tumblo::make_menu_stage(&r.tree, s));
    // Set by hand, since the hero rectangle of a headless stage depends on the stage's size.
    st->set_size(size);
    return st;
  }
};

TEST(MenuStageMaking, TheTreesMakerElseTheHeadlessStage) {
  struct Case {
    const char* what;
    bool tree, host, maker;
    bool recording;
  };
  // Each row adds one thing to the row before, so a failing row points at the step that broke.
  const Case cases[] = {
      {"no tree", false, false, false, false},
      {"a tree without a host", true, false, false, false},
      {"a host that makes no stage", true, true, false, false},
      {"a host that makes the drawn stage", true, true, true, true},
  };
  for (const Case& c : cases) {
    StageRig rig(true, c.host, c.maker);
    MenuStageSettings s;
    s.variant = "podium_v3";
    // The rig always has a tree; the first case passes null instead, so nothing can be looked up
    // through it.
    auto made = tumblo::make_menu_stage(c.tree ? &rig.r.tree : nullptr, s, "Hero");
    ASSERT_NE(made, nullptr) << c.what;
    EXPECT_EQ(made->name(), "Hero") << c.what;
    EXPECT_EQ(made->settings().variant, "podium_v3") << c.what;
    EXPECT_EQ(dynamic_cast<RecordingStage*>(made.get()) != nullptr, c.recording) << c.what;
    EXPECT_EQ(dynamic_cast<HeadlessMenuStage*>(made.get()) != nullptr, !c.recording) << c.what;
    if (rig.host) {
      // A host that declines is still asked, and exactly once; the fallback must not ask again.
      EXPECT_EQ(rig.host->asked, c.tree ? 1 : 0) << c.what;
    }
  }
  EXPECT_EQ(tumblo::make_menu_stage(nullptr, {})->name(), "Stage");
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
  // An initial skin of -1 means none is given. The game's save holds skin 30 with a hat, so 24 in
  // the third row proves that a given skin wins, and its empty outfit that the saved hat is not
  // put on it.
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
      // Written before the stage enters the tree, because the first skin is settled on entry.
      rig.gs->data()["skin"] = 30;
      rig.gs->data()["outfit"] = hat;
    }
    MenuStageSettings s;
    s.initial_skin = c.initial;
    s.initial_outfit = c.outfit;
    std::unique_ptr<MenuStage> st = tumblo::make_menu_stage(&rig.r.tree, s);
    // A skin shown before entry must survive it: 41 stays and the equipped 30 does not replace it.
    if (c.show_before) st->show_skin(41, Json::object());
    MenuStage* in = rig.r.vp->add_child(std::move(st));
    EXPECT_EQ(in->skin(), c.skin) << c.what;
    EXPECT_EQ(in->outfit(), c.shown_outfit) << c.what;
  }
}

TEST(MenuStageOperations, ReachTheDrawnStageAndAHiddenHeroRefusesTaps) {
  StageRig rig(true, true, true);
  rig.gs->data()["skin"] = 30;
  rig.gs->data()["outfit"] = Json{{"hat", "crown"}};
  auto* s = dynamic_cast<RecordingStage*>(rig.add({}));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->has_hero());
  // The equipped skin and outfit on entry.
  EXPECT_EQ(s->calls, (std::vector<std::string>{R"(skin 30 {"hat":"crown"})"}));
  // Drops the entry call, so the list compared at the end starts with the taps.
  s->calls.clear();
  EXPECT_TRUE(s->tap());
  EXPECT_FALSE(s->tap());  // the reaction still runs
  s->cheer(1.4);
  s->cheer();
  EXPECT_EQ(s->cheers(), 2);
  s->set_hero_visible(false);
  EXPECT_FALSE(s->hero_visible());
  // Cleared so that the refusal of the next tap can come only from the hidden hero and not from a
  // running reaction.
  s->reacting = false;
  EXPECT_FALSE(s->tap());  // hidden: the drawn hero is not asked
  s->set_hero_visible(true);
  EXPECT_TRUE(s->tap());
  s->show_skin(25, Json{{"hat", "crown"}});
  // An array is valid JSON but not an object, so it reaches the stage as {}.
  s->show_skin(26, Json::array());  // not an outfit: none
  EXPECT_EQ(s->outfit(), Json::object());
  s->preview_item("trail:polaris");
  EXPECT_EQ(s->previewed(), "trail:polaris");
  // The first two taps are the accepted one and the one refused during the reaction. No tap stands
  // between hide and show, since the hidden hero was not asked; the third follows the show.
  EXPECT_EQ(s->calls, (std::vector<std::string>{"tap", "tap", "cheer", "cheer", "hide", "show",
                                                "tap", R"(skin 25 {"hat":"crown"})", "skin 26 {}",
                                                "preview trail:polaris"}));
}

TEST(MenuStageHeadless, RemembersWhatItWasAskedButHasNoHero) {
  StageRig rig;
  MenuStageSettings s;
  s.tap_zone = engine::Rect2(0.25, 0.5, 0.5, 0.25);
  MenuStage* st = rig.add(s, {400, 200});
  ASSERT_NE(dynamic_cast<HeadlessMenuStage*>(st), nullptr);
  EXPECT_FALSE(st->has_hero());
  // The tap zone is in fractions of the stage: on 400 x 200, 0.25 and 0.5 give the corner (100,
  // 100), 0.5 and 0.25 the size 200 x 50.
  EXPECT_EQ(st->hero_rect(), engine::Rect2(100, 100, 200, 50));
  EXPECT_FALSE(st->tap());
  st->cheer(1.4);
  // Cheers are counted even without a hero, but no cheering time runs.
  EXPECT_EQ(st->cheers(), 1);
  EXPECT_EQ(st->cheer_left(), 0);
  st->show_skin(36, Json{{"hat", "crown"}});
  EXPECT_EQ(st->skin(), 36);
  EXPECT_EQ(st->outfit(), (Json{{"hat", "crown"}}));
  st->set_hero_visible(false);
  EXPECT_FALSE(st->hero_visible());
  st->preview_item("trail:polaris");
  EXPECT_EQ(st->previewed(), "trail:polaris");
  // It draws nothing: the viewport's sky shows through everywhere.
  ASSERT_TRUE(rig.r.render("menu_stage_headless"));
  // The colour must equal the clear colour UiRender sets. Of 240000 pixels fewer than 240 may
  // differ.
  EXPECT_LT(rig.r.coverage(0, 0, 600, 400, engine::Color::hex("8fd3f4")), 0.001);
}

}  // namespace
