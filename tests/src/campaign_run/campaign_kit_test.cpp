// Campaign runs and the campaign map drawn from the worlds' texture kits, and the procedural art
// that takes over when a kit is refused. Renders at 1280 × 720 go to test-output/campaign_run.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/label.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/campaign/world_theme.hpp"
#include "src/campaign_run/hazard.hpp"
#include "src/campaign_run/tile.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/race/level_objective.hpp"
#include "src/world_art/kit_backdrop.hpp"
#include "src/world_art/kit_dressing.hpp"
#include "src/world_art/kit_fx.hpp"
#include "src/world_art/world_style.hpp"
#include "tests/src/campaign_run/campaign_run_fixture.hpp"
#include "tests/src/campaign_run/kit_assets.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

// Textured rectangles are the sign of kit art here: a list made of plain shapes counts 0, so
// callers compare the result with zero rather than with an exact number.
int pictures(const engine::DrawList& dl) {
  int n = 0;
  for (const auto& cmd : dl.commands()) n += cmd.op == engine::DrawOp::TextureRect ? 1 : 0;
  return n;
}

// Walks depth first with the parent before its children, and tests `n` itself too. A null root
// gives an empty list. The pointers are borrowed from the tree and hold only while their nodes
// live.
template <class T>
std::vector<T*> all_of(engine::Node* n) {
  std::vector<T*> out;
  std::function<void(engine::Node*)> walk = [&](engine::Node* at) {
    if (auto* t = dynamic_cast<T*>(at)) out.push_back(t);
    for (const auto& c : at->children()) walk(c.get());
  };
  if (n) walk(n);
  return out;
}

// Looks at direct children only. The result is null both when no child has the name and when the
// first one that has it is not a CanvasLayer.
engine::CanvasLayer* foreground_layer(CampaignRace& race) {
  for (const auto& c : race.children())
    if (c->name() == "KitForeground") return dynamic_cast<engine::CanvasLayer*>(c.get());
  return nullptr;
}

// An off-screen campaign shell with the helpers for comparing frames. `last` holds the newest
// shot, so a frame needed later must be copied before the next call to shot().
struct KitShot : OffscreenCampaign {
  Vec2 screen(Vec2 world) const {
    // The size must match the 1280 × 720 renders, or the world positions would land on the wrong
    // pixels of the shot.
    return race->world_camera->world_to_screen(world, Vec2(1280, 720));
  }
  // Plays level `number` for a moment, running right.
  void run_level(int number) {
    // Levels open in sequence, so reaching level 45 means clearing the 44 before it.
    clear_levels(campaign(), number - 1);
    play(number);
    // Returns quietly when the run did not open; callers assert on `race` before using it.
    if (!race) return;
    start();
    race->controls = [] {
      RunControls c;
      c.axis = 1;
      return c;
    };
    steps(40);
  }
  // Mean colour difference of two frames (0..1).
  static double difference(const engine::Image& a, const engine::Image& b) {
    // Frames of unequal size count as wholly different, so a caller that expects a difference
    // should check the sizes first.
    if (a.width != b.width || a.height != b.height) return 1;
    double sum = 0;
    int n = 0;
    // Every fourth pixel in both directions is enough for a mean: a 1280 × 720 frame gives 320 ×
    // 180 = 57,600 samples. Alpha is left out.
    for (int y = 0; y < a.height; y += 4)
      for (int x = 0; x < a.width; x += 4) {
        const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
        sum += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b)) / 3;
        ++n;
      }
    // Two empty images have no samples; they count as equal instead of dividing by zero.
    return n ? sum / n : 0;
  }
  // Pixels in the box of half size `half` around `c` that differ between two frames.
  static int changed(const engine::Image& a, const engine::Image& b, Vec2 c, int half) {
    int n = 0;
    // Both ends are included, so a half size of 14 covers 29 × 29 = 841 pixels, less those that
    // fall outside the frame.
    for (int y = static_cast<int>(c.y) - half; y <= static_cast<int>(c.y) + half; ++y)
      for (int x = static_cast<int>(c.x) - half; x <= static_cast<int>(c.x) + half; ++x) {
        if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
        const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
        // The threshold applies to the sum over the three channels, about 0.05 per channel, so
        // slight shading noise is not counted.
        n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.15 ? 1 : 0;
      }
    return n;
  }
};

// What a run built with its kit holds, and what one built without holds.
void expect_kit_pieces(CampaignRace& race, bool with_kit, const std::string& what) {
  // Each check compares presence with `with_kit`, so the same list proves that all pieces are
  // there with a kit and that none is left over without one. A run with half of its pieces fails
  // either way.
  EXPECT_EQ(race.kit != nullptr, with_kit) << what;
  EXPECT_EQ(dynamic_cast<KitBackdrop*>(race.landscape) != nullptr, with_kit) << what;
  EXPECT_EQ(dynamic_cast<WorldBackdrop*>(race.landscape) != nullptr, !with_kit) << what;
  EXPECT_EQ(race.kit_foreground != nullptr, with_kit) << what;
  EXPECT_EQ(foreground_layer(race) != nullptr, with_kit) << what;
  EXPECT_EQ(race.dressing != nullptr, with_kit) << what;
  EXPECT_EQ(race.kit_fx != nullptr, with_kit) << what;
  // Platforms and coins are pictures with a kit, drawn shapes without.
  int tile_pictures = 0, coin_pictures = 0;
  for (Tile* t : race.tiles) tile_pictures += pictures(t->draw_list());
  // Collected coins are passed over. The run must still hold an uncollected coin when this is
  // called, or the kit case would count no pictures.
  for (CollectibleScene* c : all_of<CollectibleScene>(race.world))
    if (!c->collected) coin_pictures += pictures(c->draw_list());
  EXPECT_EQ(tile_pictures > 0, with_kit) << what;
  EXPECT_EQ(coin_pictures > 0, with_kit) << what;
  // The finish gate and the checkpoint flags of the run screen itself.
  EXPECT_EQ(pictures(race.draw_list()) > 0, with_kit) << what;
}

TEST(CampaignKit, RunsDrawTheirWorldsKit) {
  struct Case {
    int number;
    int world;
  };
  // Worlds hold ten levels, so the world is (number − 1) / 10 + 1: level 45 gives 44 / 10 + 1 = 5
  // and level 296 gives 295 / 10 + 1 = 30.
  const Case cases[] = {{1, 1}, {45, 5}, {296, 30}};
  for (const Case& c : cases) {
    // Declared outside the inner block because the kit run is torn down before the second run
    // starts, while its frame is still needed for the final comparison.
    engine::Image kit_frame;
    Vec2 coin_at(-1, -1);
    {
      KitShot r;
      if (!r.device) GTEST_SKIP() << "no GL context";
      r.run_level(c.number);
      ASSERT_NE(r.race, nullptr) << c.number;
      ASSERT_NE(r.race->kit, nullptr) << c.number;
      EXPECT_EQ(r.race->kit->world(), c.world);
      expect_kit_pieces(*r.race, true, r.race->campaign_id);
      auto* fg = foreground_layer(*r.race);
      ASSERT_NE(fg, nullptr);
      EXPECT_EQ(fg->layer, 4);
      auto* back = dynamic_cast<KitBackdrop*>(r.race->landscape);
      ASSERT_NE(back, nullptr);
      // The stage is the level's place within its world: level 45 gives 1 + 44 % 10 = 5, level 296
      // gives 1 + 295 % 10 = 6.
      const int stage = 1 + (c.number - 1) % 10;
      EXPECT_EQ(back->stage(), stage);
      EXPECT_FALSE(back->foreground());
      EXPECT_TRUE(r.race->kit_foreground->foreground());
      // Backdrop and run must agree on the level's width and the camera's zoom.
      EXPECT_DOUBLE_EQ(back->level_width, engine::num_of(r.race->current, "width"));
      EXPECT_DOUBLE_EQ(back->zoom, r.race->world_camera->zoom.x);
      EXPECT_EQ(r.race->dressing->z_index, -1);
      EXPECT_EQ(r.race->kit_fx->z_index, 11);
      ASSERT_TRUE(r.shot("kit_run_" + r.race->campaign_id));
      // Copied now, because the shot with the hidden coin replaces `last`.
      kit_frame = r.last;
      // A coin in view shows: hiding it changes the pixels where it stands.
      for (CollectibleScene* coin : all_of<CollectibleScene>(r.race->world)) {
        const Vec2 at = r.screen(coin->position);
        // The margin of 60 pixels keeps the whole comparison box, 14 pixels to each side, inside
        // the frame.
        if (coin->collected || at.x < 60 || at.x > 1220 || at.y < 60 || at.y > 660) continue;
        coin->set_visible(false);
        ASSERT_TRUE(r.shot("kit_run_" + r.race->campaign_id + "_coin_hidden"));
        // More than 40 of the 841 pixels must change.
        EXPECT_GT(KitShot::changed(kit_frame, r.last, at, 14), 40) << c.number;
        coin_at = at;
        break;
      }
      // `coin_at` starts at −1 and is set only after a coin passed the comparison, so this catches
      // a loop that found nothing to test.
      EXPECT_GE(coin_at.x, 0) << "no coin in view in " << c.number;
      // Effects of a coin go to the kit's bursts as well as the stamps.
      const size_t before = r.race->kit_fx->bits().size();
      r.race->pickup("coin", 0, r.race->player->position);
      EXPECT_GT(r.race->kit_fx->bits().size(), before) << c.number;
    }
    // The same level with its kit refused is drawn procedurally and looks different.
    KitAssets none;
    // `none` is constructed before this shell and destroyed after it, so it covers the whole life
    // of the run, including the moment the kit would be picked up.
    KitShot r;
    r.run_level(c.number);
    ASSERT_NE(r.race, nullptr);
    expect_kit_pieces(*r.race, false, r.race->campaign_id + " without a kit");
    ASSERT_TRUE(r.shot("procedural_run_" + r.race->campaign_id));
    EXPECT_GT(KitShot::difference(kit_frame, r.last), 0.05) << c.number;
  }
}

// Ways a generated kit can be broken; each one is refused.
struct Breakage {
  const char* what;
  // Receives both the copied files and the parsed manifest. Edits to the manifest stay in memory
  // until the test writes it back, while edits to pictures reach the disk at once.
  std::function<void(KitAssets&, Json&)> apply;
};

const std::vector<Breakage>& breakages() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const std::vector<Breakage> list = {
      {"no tops", [](KitAssets&, Json& m) { m.erase("tops"); }},
      {"no coin", [](KitAssets&, Json& m) { m.erase("coin"); }},
      {"no finish", [](KitAssets&, Json& m) { m.erase("finish"); }},
      {"no bg", [](KitAssets&, Json& m) { m.erase("bg"); }},
      {"no seal", [](KitAssets&, Json& m) { m.erase("seal"); }},
      {"no checkpoint", [](KitAssets&, Json& m) { m.erase("checkpoint"); }},
      {"empty surface frames", [](KitAssets&, Json& m) { m["surface"]["frames"] = Json::array(); }},
      {"empty moving frames", [](KitAssets&, Json& m) { m["moving"]["frames"] = Json::array(); }},
      {"empty hazard frames", [](KitAssets&, Json& m) { m["hazard"]["frames"] = Json::array(); }},
      {"coin picture not a PNG",
       [](KitAssets& a, Json&) {
         // The paths name world 1, so these entries work only on a copy of that world.
         engine::write_file(a.root(1) + "/items/coin.png", "not a picture");
       }},
      {"top picture missing",
       [](KitAssets& a, Json&) { std::filesystem::remove(a.root(1) + "/tiles/top1.png"); }},
      {"finish picture empty",
       [](KitAssets& a, Json&) {
         engine::write_file(a.root(1) + "/interactives/finish.png", "");
       }},
  };
  return list;
}

TEST(CampaignKit, RefusedKitsFallBackToTheProceduralArt) {
  {
    // The untouched copy is accepted: the breakages below are what refuses it.
    KitAssets assets;
    // Without this check a copy that was refused for some other reason would make all the
    // breakages below appear to work.
    ASSERT_TRUE(assets.copy_world(1));
    CampaignShell r;
    r.play(1);
    ASSERT_NE(r.race, nullptr);
    expect_kit_pieces(*r.race, true, "intact copy");
  }
  for (const Breakage& b : breakages()) {
    // A fresh copy for each entry keeps one breakage from adding to the next, so a refusal can be
    // traced to `b.what`.
    KitAssets assets;
    ASSERT_TRUE(assets.copy_world(1));
    Json m = assets.manifest(1);
    ASSERT_TRUE(m.is_object());
    b.apply(assets, m);
    // Must come before for_world and before the run is built, since both are meant to meet the
    // broken kit. Entries that damage a picture write the manifest back unchanged.
    assets.write_manifest(1, m);
    EXPECT_EQ(WorldKit::for_world(1), nullptr) << b.what;
    CampaignShell r;
    r.play(1);
    ASSERT_NE(r.race, nullptr) << b.what;
    // Playing for 20 steps shows that the fallback run is not merely built but keeps going without
    // its kit pieces.
    r.start();
    r.steps(20);
    expect_kit_pieces(*r.race, false, b.what);
    // Fails only if hazards and tiles are both empty; a level with just one of them passes.
    EXPECT_FALSE(r.race->hazards.empty() && r.race->tiles.empty()) << b.what;
    EXPECT_TRUE(r.race->playing) << b.what;
  }
}

TEST(CampaignKit, RefusedKitRunRendersProcedurally) {
  KitAssets assets;
  ASSERT_TRUE(assets.copy_world(1));
  Json m = assets.manifest(1);
  m["surface"]["frames"] = Json::array();
  assets.write_manifest(1, m);
  KitShot r;
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.run_level(1);
  ASSERT_NE(r.race, nullptr);
  expect_kit_pieces(*r.race, false, "empty surface frames");
  ASSERT_TRUE(r.shot("refused_kit_run_W01-L01"));
  // The procedural tile's lightened accent top line and the backdrop's base-coloured sky.
  const WorldTheme& th = *r.race->theme_world;
  // Reads `r.last` through a reference, so it tests whichever shot was taken most recently.
  auto has = [&](Vec2 c, int half, const Color& want, double tol) {
    return color_near(r.last, c, half, want, tol);
  };
  const Tile* under = nullptr;
  for (const Tile* t : r.race->tiles) {
    const Vec2 at = r.screen(t->position);
    // Keeps the first tile whose position is well inside the frame, so the sampled points are
    // likely to be visible.
    if (!under && at.x > 40 && at.x < 1240 && at.y > 100 && at.y < 700) under = t;
  }
  ASSERT_NE(under, nullptr);
  bool top_line = false;
  // Five points along the platform are tried and one match is enough, because the player or an
  // object may cover some of them. A span of 200 is sampled at −60, −30, 0, 30 and 60 from the
  // tile's position, 2 units down.
  for (double share : {-0.3, -0.15, 0.0, 0.15, 0.3})
    top_line = top_line || has(r.screen(under->position + Vec2(share * under->span, 2)), 3,
                               th.accent.lightened(0.17), 0.08);
  EXPECT_TRUE(top_line);
  const Color sky = Color::hex(WorldStyle::get_style(1).sky[0]);
  bool top = false;
  // Samples up to eleven points near the top edge, from x = 560 to 760, and stops at the first
  // match, so something drawn over part of the sky does not fail the test.
  for (int x = 560; x < 780 && !top; x += 20) top = has(Vec2(x, 3), 2, sky, 0.1);
  EXPECT_TRUE(top);
}

TEST(CampaignKit, MapWorldPageShowsTheKitBackdrop) {
  for (bool with_kit : {true, false}) {
    // The optional lets a single loop body run with and without the override. It is filled before
    // the shell is built and, being declared first, is destroyed after it.
    std::optional<KitAssets> none;
    if (!with_kit) none.emplace();
    KitShot r;
    if (!r.device) GTEST_SKIP() << "no GL context";
    // Fifty cleared levels at three stars each finish worlds 1 to 5, so the page opened below is
    // an unlocked one.
    clear_levels(r.campaign(), 50, 3);
    r.show("campaign_map", Json::object());
    r.steps(8);
    CampaignMapScreen* m = r.map();
    ASSERT_NE(m, nullptr);
    m->open_world(5);
    for (int i = 0; i < 40; ++i) {
      // Layout runs before every frame so the page has real sizes while it is drawn; 40 frames
      // give the change of page about two thirds of a second.
      r.gui->update_layout();
      r.run(1.0 / 60);
    }
    r.gui->update_layout();
    engine::Node* bg = m->get_node("Background");
    ASSERT_NE(bg, nullptr);
    // The counts are exact: a second backdrop left behind under Background fails just as a missing
    // one does.
    auto kits = all_of<KitBackdrop>(bg);
    auto worlds = all_of<WorldBackdrop>(bg);
    EXPECT_EQ(kits.size(), with_kit ? 1u : 0u);
    EXPECT_EQ(worlds.size(), with_kit ? 0u : 1u);
    if (with_kit && !kits.empty()) {
      EXPECT_EQ(kits[0]->stage(), 1);
      EXPECT_EQ(kits[0]->kit()->world(), 5);
      EXPECT_FALSE(kits[0]->foreground());
    }
    ASSERT_TRUE(r.shot(with_kit ? "map_world05_kit" : "map_world05_procedural"));
  }
}

// The map's world cards take their picture from the preview bake, which draws the world's kit
// backdrop (the app shell's display is headless and skips bakes, so the bake runs on its own
// tree here): a kit world's card differs from the same card with the kit refused.
engine::Image bake_card(int world) {
  engine::SceneTree tree;
  // Time moves only through advance(), so the bake does not depend on the speed of the machine.
  tree.use_fake_clock();
  auto* vp = tree.root()->make_child<engine::GuiViewport>("Gui");
  vp->set_size(Vec2(960, 540));
  auto device = engine::GlRenderDevice::create_offscreen(960, 540);
  // No GL gives an empty image, whose width of 0 the test takes as its signal to skip.
  if (!device) return {};
  auto* host = vp->make_child<engine::Control>("Host");
  std::shared_ptr<engine::Texture> got;
  bool done = false;
  // The coroutine takes its inputs as parameters, which are copied into its frame and survive
  // suspension. The two output pointers refer to locals of bake_card, so these must stay alive
  // while the task is being driven.
  struct Run {
    static engine::Task go(engine::Control* h, int w, std::shared_ptr<engine::Texture>* out,
                           bool* fin) {
      *out = co_await WorldBackdrop::bake_preview(*h, w, Vec2(960, 540));
      *fin = true;
    }
  };
  host->start(Run::go(host, world, &got, &done));
  // The bake is awaited across frames, so the tree is advanced and rendered in turn until it
  // reports back, for 20 rounds at most.
  for (int i = 0; i < 20 && !done; ++i) {
    tree.advance(1.0 / 60);
    vp->render(*device);
  }
  // Stops the next bake of the same world from being answered with this picture. `got` shares
  // ownership of the texture, so it can still be read afterwards.
  WorldBackdrop::clear_cache();
  return got ? got->image() : engine::Image();
}

TEST(CampaignKit, MapCardsBakeTheKitArt) {
  // Drops pictures that earlier tests in the same process may have cached.
  WorldBackdrop::clear_cache();
  for (int world : {1, 5, 30}) {
    const engine::Image kit_card = bake_card(world);
    if (kit_card.width == 0) GTEST_SKIP() << "no off-screen GL";
    engine::Image plain;
    {
      // Lives only for this block, so the next world in the loop is baked with its kit again.
      KitAssets none;
      plain = bake_card(world);
    }
    // Checked before the comparison because difference() returns 1 for unequal sizes, which would
    // let an empty second picture pass.
    ASSERT_EQ(plain.width, 960);
    EXPECT_GT(KitShot::difference(kit_card, plain), 0.04) << world;
    const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "campaign_run";
    std::filesystem::create_directories(dir);
    engine::save_png((dir / ("card_kit_w" + std::to_string(world) + ".png")).string(), kit_card);
    engine::save_png((dir / ("card_procedural_w" + std::to_string(world) + ".png")).string(),
                     plain);
  }
}

TEST(CampaignKit, MapChipsShowIndonesianLabels) {
  CampaignShell r;
  r.show("campaign_map", Json::object());
  r.steps(4);
  CampaignMapScreen* m = r.map();
  ASSERT_NE(m, nullptr);
  const auto& worlds = r.campaign().worlds();
  ASSERT_EQ(m->world_cards().size(), worlds.size());
  int checked = 0;
  for (size_t i = 0; i < worlds.size(); ++i) {
    std::vector<std::string> texts;
    // The walk covers the whole card, then collects the labels below its "Chips" node, so a
    // matching text elsewhere on the card does not count.
    for (engine::Node* n : all_of<engine::Node>(m->world_cards()[i]))
      if (n->name() == "Chips")
        for (auto* l : all_of<engine::Label>(n)) texts.push_back(l->text());
    const std::string ml(WorldStyle::mechanic_label(worlds[i].primary_mechanic));
    const std::string hl(WorldStyle::hazard_label(worlds[i].primary_hazard));
    // An empty label has to stop the test here, since an empty string could match a blank label in
    // the search below.
    ASSERT_FALSE(ml.empty()) << worlds[i].primary_mechanic;
    ASSERT_FALSE(hl.empty()) << worlds[i].primary_hazard;
    EXPECT_NE(std::find(texts.begin(), texts.end(), ml), texts.end()) << i + 1;
    EXPECT_NE(std::find(texts.begin(), texts.end(), hl), texts.end()) << i + 1;
    // The raw mechanic name from the catalogue must not reach the player, even next to the
    // translated one.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), worlds[i].primary_mechanic), texts.end());
    ++checked;
  }
  EXPECT_EQ(checked, 30);
  // The world page's subtitle names the mechanic in Indonesian too.
  m->open_world(7);
  r.steps(4);
  bool found = false;
  // The list is zero-based, so world 7 is entry 6.
  const std::string ml(WorldStyle::mechanic_label(worlds[6].primary_mechanic));
  // Searches for a part of the text, as the subtitle may hold more than the mechanic.
  for (auto* l : all_of<engine::Label>(m))
    found = found || l->text().find(ml) != std::string::npos;
  EXPECT_TRUE(found) << ml;
}

}  // namespace
}  // namespace tumblo::test
