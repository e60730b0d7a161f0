// The kit: hash, frames, loading and refusal, the platform answers and block slots, and the
// coin, seal, checkpoint, finish and hazard painters on a small fixture kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"
#include "kit_fixture.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {
namespace {

using engine::DrawCommand;
using engine::DrawList;
using engine::DrawOp;

// Builds a tile from the few fields these tests vary; the rest keep the defaults of `KitTile`, and
// a test that cares about `order` sets it afterwards.
KitTile tile_of(double span, std::string kind = "", bool gone = false, double motion = 0,
                double crumble = 0) {
  KitTile t;
  t.span = span;
  t.kind = std::move(kind);
  t.gone = gone;
  t.motion = motion;
  t.crumble_ratio = crumble;
  return t;
}

// Keeps only the picture commands, in drawing order, so index 0 is the picture drawn first and
// `back()` the one drawn last. Plain shapes such as bars and discs are left out of the counts.
std::vector<DrawCommand> textured(const DrawList& dl) {
  std::vector<DrawCommand> out;
  for (const DrawCommand& c : dl.commands())
    if (c.op == DrawOp::TextureRect) out.push_back(c);
  return out;
}

TEST(WorldKitHash, PinnedVectorsIncludingTheWrappingProduct) {
  EXPECT_EQ(WorldKit::_h(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(WorldKit::_h(1, 0), 393.0 / 10007.0);
  EXPECT_DOUBLE_EQ(WorldKit::_h(2, 7), 899.0 / 10007.0);
  // This vector catches a hash that merely scales with its first argument: 386 * 393 = 151698
  // leaves 1593 modulo 10007, but the pinned numerator is 181.
  EXPECT_DOUBLE_EQ(WorldKit::_h(386, 0), 181.0 / 10007.0);
  for (int a = 0; a < 200; ++a)
    for (int b = 0; b < 5; ++b) {
      const double h = WorldKit::_h(a, b);
      // Zero is allowed and one is not, so a value can be compared with a probability threshold
      // directly.
      EXPECT_GE(h, 0.0);
      EXPECT_LT(h, 1.0);
    }
}

TEST(WorldKit, PathsAndEnabledWithoutAManifest) {
  EXPECT_EQ(WorldKit::path_for(1), "assets/worlds/world01/kit.json");
  EXPECT_EQ(WorldKit::path_for(30), "assets/worlds/world30/kit.json");
  test::KitFixture fx;
  EXPECT_TRUE(WorldKit::enabled(3));
  // World 4 is in range but has no manifest here, while 0 and 31 lie outside the thirty worlds;
  // each gives the same plain false.
  EXPECT_FALSE(WorldKit::enabled(4));
  EXPECT_FALSE(WorldKit::enabled(0));
  EXPECT_FALSE(WorldKit::enabled(31));
  EXPECT_EQ(WorldKit::for_world(4), nullptr);
}

TEST(WorldKit, FramePicksByClockAndEmptyListGivesNothing) {
  test::KitFixture fx;
  auto kit = fx.kit();
  ASSERT_TRUE(kit);
  const std::vector<std::string> three = {"assets/worlds/world03/fx/a.png",
                                          "assets/worlds/world03/fx/b.png",
                                          "assets/worlds/world03/fx/c.png"};
  EXPECT_EQ(kit->frame(three, 0.99), kit->tx(three[1]));
  EXPECT_EQ(kit->frame(three, 0.0), kit->tx(three[0]));
  // A clock just below zero picks the last frame, so the index has to wrap from below. The plain
  // C++ `%` keeps the sign of a negative dividend and would not do that by itself.
  EXPECT_EQ(kit->frame(three, -0.1), kit->tx(three[2]));
  // With no frames there is nothing to take a remainder by, so the empty list has to be answered
  // before any index is worked out.
  EXPECT_EQ(kit->frame({}, 1.0), nullptr);
  EXPECT_EQ(kit->tx(""), nullptr);
  EXPECT_EQ(kit->tx("assets/worlds/world03/none.png"), nullptr);
  // `t` takes a name relative to the world's folder, without the extension, and reaches the same
  // texture as the full path.
  EXPECT_EQ(kit->t("tiles/top1"), kit->tx("assets/worlds/world03/tiles/top1.png"));
}

TEST(WorldKit, CacheOfOneReparsesAndKeepsHandedOutKits) {
  test::KitFixture fx;
  fx.write_manifest(fx.manifest, 4);
  auto a = WorldKit::for_world(3);
  EXPECT_EQ(WorldKit::for_world(3), a);
  // Loading world 4 pushes world 3 out of the single cache slot, so the next request for world 3
  // has to parse again.
  auto b = WorldKit::for_world(4);
  ASSERT_TRUE(b);
  auto c = WorldKit::for_world(3);
  // The first kit is still held here, so its address can't be reused and differing pointers do
  // prove a second parse.
  EXPECT_NE(a, c);
  EXPECT_EQ(a->world(), 3);
  DrawList dl;
  // A kit that has left the cache must still draw for whoever holds it.
  EXPECT_EQ(a->draw_platform(dl, tile_of(100)), 1);
}

// Each case breaks one entry of a good manifest and expects its dotted path back, with list
// positions as numbers: a second top whose picture fails is `tops.1.tex`. The refusal is checked
// both directly and through the file.
TEST(WorldKit, RefusedManifestsNameTheirKey) {
  test::KitFixture fx;
  struct Case {
    const char* what;
    std::function<void(engine::Json&)> edit;
    const char* key;
  };
  const Case cases[] = {
      {"no tops", [](engine::Json& m) { m.erase("tops"); }, "tops"},
      {"empty tops", [](engine::Json& m) { m["tops"] = engine::Json::array(); }, "tops"},
      {"top without surface", [](engine::Json& m) { m["tops"][0].erase("surface"); }, "tops.0.surface"},
      {"no bare", [](engine::Json& m) { m.erase("bare"); }, "bare"},
      {"no coin", [](engine::Json& m) { m.erase("coin"); }, "coin"},
      {"no seal", [](engine::Json& m) { m.erase("seal"); }, "seal"},
      {"no finish", [](engine::Json& m) { m.erase("finish"); }, "finish"},
      {"no checkpoint", [](engine::Json& m) { m.erase("checkpoint"); }, "checkpoint"},
      {"checkpoint without active", [](engine::Json& m) { m["checkpoint"].erase("active"); },
       "checkpoint.active"},
      {"no bg", [](engine::Json& m) { m.erase("bg"); }, "bg"},
      {"bg without fg", [](engine::Json& m) { m["bg"].erase("fg"); }, "bg.fg"},
      {"empty surface frames", [](engine::Json& m) { m["surface"]["frames"] = engine::Json::array(); },
       "surface.frames"},
      {"empty hazard frames", [](engine::Json& m) { m["hazard"]["frames"] = engine::Json::array(); },
       "hazard.frames"},
      {"moving without surface row", [](engine::Json& m) { m["moving"].erase("surface"); },
       "moving.surface"},
      {"coin that does not load", [](engine::Json& m) { m["coin"] = "assets/worlds/world03/x.png"; },
       "coin"},
      {"top that does not load",
       [](engine::Json& m) { m["tops"][1]["tex"] = "assets/worlds/world03/x.png"; }, "tops.1.tex"},
      {"sky that does not load", [](engine::Json& m) { m["bg"]["sky"] = "nowhere.png"; }, "bg.sky"},
      {"prop without size", [](engine::Json& m) { m["props"][0].erase("size"); }, "props.0.size"},
      {"fx not a list", [](engine::Json& m) { m["fx"] = 3; }, "fx"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the edits from piling up; otherwise an earlier break could
    // be reported instead of the one under test.
    engine::Json m = fx.manifest;
    c.edit(m);
    std::string key;
    EXPECT_EQ(WorldKit::from_manifest(3, m, &key), nullptr) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
    fx.write_manifest(m);
    // `enabled` stays true for a manifest that will be refused, so callers still have to check
    // `for_world` for null.
    EXPECT_TRUE(WorldKit::enabled(3)) << c.what;
    EXPECT_EQ(WorldKit::for_world(3), nullptr) << c.what;
  }
  fx.write_manifest(engine::Json::array());
  EXPECT_EQ(WorldKit::for_world(3), nullptr);
}

TEST(WorldKit, ARefusedKitIsLoggedOnceUntilTheCacheIsCleared) {
  test::KitFixture fx;
  engine::Json no_coin = fx.manifest;
  no_coin.erase("coin");
  fx.write_manifest(no_coin);
  fx.write_manifest(engine::Json::array(), 4);
  fx.write_manifest(fx.manifest, 5);
  // Counts exact matches of a whole line, so the wording of the refusal message is pinned too.
  const auto lines = [](const engine::LogCapture& log, const std::string& line) {
    return std::count(log.errors().begin(), log.errors().end(), line);
  };
  {
    engine::LogCapture log;
    // Kits handed out in between (world 5) do not bring a refusal back.
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(WorldKit::for_world(3), nullptr);
      EXPECT_EQ(WorldKit::for_world(4), nullptr);
      EXPECT_TRUE(WorldKit::for_world(5));
    }
    EXPECT_EQ(lines(log, "world kit 3 refused: coin"), 1);
    EXPECT_EQ(lines(log, "world kit 4 refused: manifest"), 1);
    // The total rules out further messages: the fifteen calls leave just the two refusals.
    EXPECT_EQ(log.errors().size(), 2u);
  }
  {
    // Clearing the cache forgets the refusal: a mended manifest loads, a broken one is logged anew.
    engine::LogCapture log;
    // Writing a manifest through the fixture also clears the cache: nothing else happens between
    // the two blocks, yet world 3 now loads and world 4, still broken, is logged again.
    fx.write_manifest(fx.manifest);
    EXPECT_TRUE(WorldKit::for_world(3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WorldKit::for_world(4), nullptr);
    EXPECT_EQ(lines(log, "world kit 4 refused: manifest"), 1);
    EXPECT_EQ(log.errors().size(), 1u);
  }
}

TEST(WorldKit, OptionalPicturesThatFailFallBackToDrawnForms) {
  test::KitFixture fx;
  engine::Json m = fx.manifest;
  // A failing optional picture costs only its own entry, not the kit. For `switch` the whole entry
  // goes even though just its `on` picture is missing, so painters can test for the key alone.
  m["hazard_warning"] = "assets/worlds/world03/missing.png";
  m["switch"]["on"] = "assets/worlds/world03/missing.png";
  auto kit = WorldKit::from_manifest(3, m);
  ASSERT_TRUE(kit);
  EXPECT_FALSE(kit->data().contains("hazard_warning"));
  EXPECT_FALSE(kit->data().contains("switch"));
  DrawList dl;
  KitHazard hz{"jet", 0.0, {0, -40}, false, true, 12};
  EXPECT_TRUE(kit->draw_hazard(dl, hz));
  // Without the sign: the faded hazard picture and the exclamation disc.
  EXPECT_EQ(textured(dl).size(), 1u);
}

// Compares the answer of `draw_platform` for the same tile with and without the surface, moving
// and crumble entries. Portal and switch tiles answer 2 either way, whereas ice, crumble and sink
// answer 1 only while those entries exist. A new tile kind needs a row here for both manifests.
TEST(WorldKitPlatform, AnswersByTileAndManifest) {
  test::KitFixture fx;
  engine::Json bare = fx.manifest;
  bare.erase("surface");
  bare.erase("moving");
  bare.erase("crumble");
  auto full = fx.kit();
  auto plain = WorldKit::from_manifest(3, bare);
  ASSERT_TRUE(full && plain);
  struct Case {
    const char* what;
    KitTile tile;
    int with_full, with_plain;
  };
  const Case cases[] = {
      {"plain", tile_of(150), 1, 1},
      {"portal", tile_of(150, "portal"), 2, 2},
      {"switch", tile_of(150, "switch"), 2, 2},
      {"ice", tile_of(150, "ice"), 1, 2},
      {"crumble", tile_of(150, "crumble"), 1, 2},
      {"sink", tile_of(150, "sink", false, 0, 0.5), 1, 2},
      {"gone cloudstep", tile_of(150, "cloudstep", true), 1, 1},
      {"plain moving", tile_of(150, "", false, 40), 1, 1},
  };
  for (const Case& c : cases) {
    DrawList a, b;
    EXPECT_EQ(full->draw_platform(a, c.tile), c.with_full) << c.what;
    EXPECT_EQ(plain->draw_platform(b, c.tile), c.with_plain) << c.what;
  }
}

TEST(WorldKitPlatform, BlockSlotsAndTheWalkableLine) {
  test::KitFixture fx;
  auto kit = fx.kit();
  ASSERT_TRUE(kit);
  const auto top1 = kit->tx("assets/worlds/world03/tiles/top1.png");
  const auto top3 = kit->tx("assets/worlds/world03/tiles/top3.png");
  {
    DrawList dl;
    kit->draw_platform(dl, tile_of(54));
    auto t = textured(dl);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0].texture, top1);
    EXPECT_EQ(t[1].texture, top1);
    // A span of 54 splits into two slots of 27. The first picture is 0.5 wider and so overlaps its
    // neighbour, while the last one keeps its exact width.
    EXPECT_NEAR(t[0].rect.size.x, 27.5, 0.01);
    EXPECT_NEAR(t[1].rect.size.x, 27, 0.01);
    // The picture is raised by 22 scaled rows, which puts its row 22 at y 0, the walkable line.
    EXPECT_NEAR(t[0].rect.position.y, -22 * WorldKit::K, 0.01);
  }
  {
    DrawList dl;
    kit->draw_platform(dl, tile_of(100));
    auto t = textured(dl);
    ASSERT_GE(t.size(), 1u);
    EXPECT_EQ(t[0].texture, top1);
    // A single picture is widened by 1.2 in total and stays centred: 101.2 / 2 = 50.6 to the left
    // of the middle.
    EXPECT_NEAR(t[0].rect.size.x, 101.2, 0.01);
    EXPECT_NEAR(t[0].rect.position.x, -50.6, 0.01);
  }
  // Finds the first tile order whose hash falls under 0.45, the case in which a span of 216 gets
  // the wide top. The multiplier, second argument and threshold must match the kit's own choice,
  // or the `top3` check below tests the wrong branch.
  int order = 0;
  while (WorldKit::_h(order * 31, 7) >= 0.45) ++order;
  {
    DrawList dl;
    KitTile tile = tile_of(216);
    tile.order = order;
    kit->draw_platform(dl, tile);
    auto t = textured(dl);
    ASSERT_GE(t.size(), 1u);
    EXPECT_EQ(t[0].texture, top3);
    EXPECT_NEAR(t[0].rect.size.x, 217.2, 0.01);
  }
  // The same tile draws the same list every time.
  DrawList a, b;
  KitTile tile = tile_of(400);
  // The order feeds the hash that picks the tops, so a fixed order must give the same layout on
  // each draw and a platform won't flicker between frames.
  tile.order = 7;
  kit->draw_platform(a, tile);
  kit->draw_platform(b, tile);
  ASSERT_EQ(a.commands().size(), b.commands().size());
  for (size_t i = 0; i < a.commands().size(); ++i) EXPECT_EQ(a.commands()[i].rect, b.commands()[i].rect);
}

TEST(WorldKitPieces, FinishSizing) {
  // Proportions are kept while the tighter limit wins. A 100x200 picture shrinks by 0.8 to a
  // height of 160; a 200x100 one shrinks by 0.69 to a width of 138.
  EXPECT_EQ(WorldKit::finish_size({100, 200}), engine::Vec2(80, 160));
  EXPECT_EQ(WorldKit::finish_size({200, 100}), engine::Vec2(138, 69));
}

// The two picture sources don't stand in for each other: `spike` needs the spikes entry and the
// other patterns need the hazard entry. `draw_hazard` returns false when its source is absent,
// even if the other is there.
TEST(WorldKitPieces, HazardFallbackMatrix) {
  test::KitFixture fx;
  engine::Json no_spikes = fx.manifest, no_hazard = fx.manifest;
  no_spikes.erase("spikes");
  no_hazard.erase("hazard");
  auto a = WorldKit::from_manifest(3, no_spikes), b = WorldKit::from_manifest(3, no_hazard);
  ASSERT_TRUE(a && b);
  struct Case {
    const char* pattern;
    bool a_draws, b_draws;
  };
  const Case cases[] = {{"spike", false, true}, {"roll", true, false}, {"jet", true, false},
                        {"pendulum", true, false}, {"wind", true, false}};
  for (const Case& c : cases) {
    DrawList d1, d2;
    KitHazard hz{c.pattern, 0.5, {10, -30}, true, false, 14};
    EXPECT_EQ(a->draw_hazard(d1, hz), c.a_draws) << c.pattern;
    EXPECT_EQ(b->draw_hazard(d2, hz), c.b_draws) << c.pattern;
  }
  // A warning hazard with its sign shows only the sign and the ground ring.
  DrawList dl;
  EXPECT_TRUE(fx.kit()->draw_hazard(dl, KitHazard{"jet", 0.3, {0, -40}, false, true, 12}));
  auto t = textured(dl);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].texture, fx.kit()->tx("assets/worlds/world03/hazards/warning.png"));
  // The sign is centred on the hazard's x and its middle lies 3 above the hazard's y: -58 + 15 =
  // -43 against -40.
  EXPECT_EQ(t[0].rect, engine::Rect2(-15, -58, 30, 30));
}

TEST(WorldKitPieces, PadBarsWithoutSwitch) {
  test::KitFixture fx;
  engine::Json m = fx.manifest;
  m.erase("switch");
  auto kit = WorldKit::from_manifest(3, m);
  ASSERT_TRUE(kit);
  struct Case {
    double charge;
    double width, y;
  };
  // Half charge gives 52 * 0.5 = 26. Zero charge still shows a tenth of the full bar, 5.2, and the
  // bar sits 1.5 lower at half charge than when empty.
  for (const Case& c : {Case{0.5, 26, -10.5}, Case{0.0, 5.2, -12}}) {
    DrawList dl;
    kit->draw_seal(dl, {0, 0}, "pad", false, c.charge, 0, 0);
    bool found = false;
    for (const auto& cmd : dl.commands())
      if (cmd.op == DrawOp::Rect && std::abs(cmd.rect.position.x + 26) < 1e-6) {
        found = true;
        EXPECT_NEAR(cmd.rect.size.x, c.width, 1e-6) << c.charge;
        EXPECT_NEAR(cmd.rect.position.y, c.y, 1e-6) << c.charge;
      }
    // Without this check a bar that was never drawn would pass, since the expectations in the loop
    // would not run.
    EXPECT_TRUE(found) << c.charge;
  }
}

TEST(WorldKitPieces, CheckpointDimsAOnePictureCheckpointUntilTaken) {
  test::KitFixture fx;
  auto kit = fx.kit();
  for (bool used : {false, true}) {
    DrawList dl;
    kit->draw_checkpoint(dl, {0, 0}, used, 1.0, true);
    auto t = textured(dl);
    // The checkpoint's own picture is expected last, so the motes have to be drawn before it;
    // drawing them afterwards would make this read a mote's colour.
    const auto& pic = t.back();
    EXPECT_NEAR(pic.color.r, used ? 1.0 : 0.62, 1e-6);
    // Taken: three rising motes from "fx" element 2.
    EXPECT_EQ(t.size(), used ? 4u : 1u);
  }
}

TEST(WorldKitPieces, CoinTwinklesWithTwoFxAndFinishMoteNeedsFour) {
  test::KitFixture fx;
  engine::Json m = fx.manifest;
  // Cutting the list to two effects leaves enough for the coin's twinkle but not for the finish
  // mote. A painter has to check the list's length before it takes an element by position.
  m["fx"] = engine::Json::array({m["fx"][0], m["fx"][1]});
  auto kit = WorldKit::from_manifest(3, m);
  DrawList coin;
  kit->draw_coin(coin, 0.0, 0);  // g = 0: twinkling
  // One picture is the coin and the other its twinkle.
  EXPECT_EQ(textured(coin).size(), 2u);
  DrawList finish;
  kit->draw_finish(finish, {0, 0}, true, 0.5, true);
  EXPECT_EQ(textured(finish).size(), 1u);
  DrawList full;
  // The same call with the fixture's full list adds the mote, so the difference of one picture
  // comes from the effects list alone.
  fx.kit()->draw_finish(full, {0, 0}, true, 0.5, true);
  EXPECT_EQ(textured(full).size(), 2u);
}

}  // namespace
}  // namespace tumblo
