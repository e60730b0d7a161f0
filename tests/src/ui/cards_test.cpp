/*
 * Checks item cards, world cards, the reward popup and the page backdrop, partly through their
 * accessors and partly through rendered pixels. Widgets are filled by setup or show_reward; those
 * that must be drawn or found hang under the viewport of a UiRender, whose tree also moves time
 * forward. Tests that sample pixels render first, then take the sample positions from the widgets'
 * global rectangles or fixed points, and they skip when there is no GL device. Thumbnails come
 * from a fake service that records requests and delivers a picture only when the test emits its
 * signal.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/canvas/cpu_particles2d.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/label.hpp"
#include "src/data/data_db.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/components/gloss_badge.hpp"
#include "src/ui/components/item_card.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/reward_popup.hpp"
#include "src/ui/components/thumb_source.hpp"
#include "src/ui/page_backdrop.hpp"
#include "src/ui/ui_icon.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

// A thumbnail service that knows nothing at first; tests make pictures arrive.
class FakeThumbs : public engine::Node, public tumblo::ThumbSource {
 public:
  FakeThumbs() : engine::Node("Thumbs") {}
  // Always answers "not yet", so a card can get its picture only through the ready signal.
  std::shared_ptr<engine::Texture> get_thumb(int64_t id) override {
    asked.push_back(id);
    return nullptr;
  }
  engine::Signal<int64_t, std::shared_ptr<engine::Texture>>& thumb_ready() override {
    return ready;
  }
  std::vector<int64_t> asked;
  engine::Signal<int64_t, std::shared_ptr<engine::Texture>> ready;
};

// Each call makes a new texture, so tests can tell pictures apart by pointer.
std::shared_ptr<engine::Texture> solid(Color c) {
  return engine::Texture::from_image(engine::Image(8, 8, c));
}

TEST(ItemCardStatus, TheFirstStatusThatAppliesIsShown) {
  struct Case {
    Json data;
    const char* status;
  };
  // The rows fix the precedence: equipped beats owned, owned beats a price, and unbuyable beats a
  // price and shows its lock_text. A price of 0 is still a price, unlike a missing one, which
  // reads as locked. 1250 is shown with a dot between the thousands.
  const Case cases[] = {
      {{{"equipped", true}, {"owned", true}}, "DIPAKAI"},
      {{{"owned", true}, {"price", 100}}, "DIMILIKI"},
      {{{"price", 0}}, "0"},
      {{{"price", 1250}, {"currency", "diamond"}}, "1.250"},
      {Json::object(), "TERKUNCI"},
      {{{"price", 10}, {"unbuyable", true}, {"lock_text", "EVENT"}}, "EVENT"},
  };
  tumblo::test::UiRender r(200, 200);
  for (const Case& c : cases) {
    auto card = std::make_unique<tumblo::ItemCard>();
    card->setup(c.data);
    EXPECT_EQ(card->status(), c.status) << c.data.dump();
    // The minimum size must hold for every row, even for empty data.
    EXPECT_GE(card->custom_minimum_size().x, 168);
    EXPECT_GE(card->custom_minimum_size().y, 230);
  }
}

TEST(ItemCardPicture, PortraitFirstThenTheThumbnailOfItsOwnSkin) {
  tumblo::test::UiRender r(300, 300);
  // The card is never handed this service and has to find it in the tree, so it is added before
  // setup runs.
  auto* thumbs = r.tree.root()->make_child<FakeThumbs>();
  auto* card = r.vp->add_child(std::make_unique<tumblo::ItemCard>());
  card->setup({{"skin_id", 30}, {"portrait", "assets/startup/mascot_30.png"}, {"tint", "ff0000"}});
  ASSERT_NE(card->picture(), nullptr);
  // Exactly one request, for the card's own skin, even though a portrait is already given.
  EXPECT_EQ(thumbs->asked, std::vector<int64_t>({30}));
  EXPECT_EQ(card->picture()->self_modulate.g, 0.0);  // tinted until the thumbnail arrives
  auto other = solid(Color(0, 1, 0)), mine = solid(Color(0, 0, 1));
  // The signal goes to every listener, whatever the skin, so a card must compare the id and ignore
  // a picture meant for skin 31.
  thumbs->ready.emit(31, other);
  EXPECT_NE(card->picture()->texture(), other);
  thumbs->ready.emit(30, mine);
  EXPECT_EQ(card->picture()->texture(), mine);
  EXPECT_EQ(card->picture()->self_modulate, Color(1, 1, 1, 1));
}

TEST(ItemCardPicture, WithoutPicturesTheIconIsDrawn) {
  tumblo::test::UiRender r(300, 300);
  auto card = std::make_unique<tumblo::ItemCard>();
  card->setup({{"icon", "crown"}, {"rarity", "epic"}});
  ASSERT_NE(card->icon(), nullptr);
  EXPECT_EQ(card->icon()->kind, "crown");
  EXPECT_EQ(card->picture(), nullptr);
  EXPECT_NE(card->find("RarityBadge"), nullptr);
}

TEST(ItemCardRender, ShopRowOfCards) {
  tumblo::test::UiRender r(760, 300);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* row = r.vp->make_child<engine::HBoxContainer>("Row");
  // Four cards of at least 168 and three gaps of 12 need 708, which fits the width of 720.
  row->set_rect(engine::Rect2(20, 30, 720, 240));
  row->add_theme_constant_override("separation", 12);
  // The rows cover different looks: equipped, for sale, too expensive, and an icon with a colour
  // but no price.
  const Json cards[] = {
      {{"portrait", "assets/startup/mascot_24.png"},
       {"name", "Dizo"},
       {"rarity", "legend"},
       {"equipped", true},
       {"owned", true}},
      {{"portrait", "assets/startup/mascot_30.png"},
       {"name", "Momo Manis"},
       {"rarity", "rare"},
       {"price", 1200}},
      {{"icon", "crown"},
       {"name", "Mahkota"},
       {"price", 90000},
       {"currency", "diamond"},
       {"affordable", false}},
      {{"icon", "shirt"}, {"name", "Kaos"}, {"color", "ff9a3c"}},
  };
  std::vector<tumblo::ItemCard*> made;
  for (const Json& c : cards) {
    auto* card = row->add_child(std::make_unique<tumblo::ItemCard>());
    card->setup(c);
    made.push_back(card);
  }
  made[1]->set_selected(true);
  ASSERT_TRUE(r.render("item_cards"));
  // The second card wears the green "tabon" skin, the first the cream card.
  const engine::Rect2 sel = made[1]->global_rect();
  // Searches a strip 12 wide and 20 high that starts 6 pixels inside the left edge, beside the
  // card's content.
  EXPECT_TRUE(r.has_color(static_cast<int>(sel.position.x + 6), static_cast<int>(sel.center().y),
                          12, 20, Color::hex("5fb83d"), 0.12));
  const engine::Rect2 first = made[0]->global_rect();
  EXPECT_GT(r.coverage(static_cast<int>(first.position.x), static_cast<int>(first.position.y),
                       static_cast<int>(first.size.x), static_cast<int>(first.size.y),
                       Color::hex("8fd3f4")),
            0.8);
}

TEST(WorldCardSetup, LockedAndOpenWorlds) {
  // Declared before the tree so that it is destroyed after it: the game state still has its save
  // folder while the tree is torn down.
  engine::testing::TempDir dir;
  tumblo::test::UiRender r(400, 300);
  // The game state and the data have to be in the tree before a world card is set up. The save
  // path points into the temporary folder, so the test starts from an empty save and leaves a real
  // one alone.
  r.tree.root()->add_child(std::make_unique<tumblo::GameState>(
      engine::Args({"--save-path=" + dir.file("p.json")}), r.tree.clock()));
  r.tree.root()->add_child(std::make_unique<tumblo::DataDB>());
  auto open = std::make_unique<tumblo::WorldCard>();
  open->setup(0, true);
  EXPECT_TRUE(open->unlocked());
  // No star is earned in a new save, so the first number is 0. A locked world shows a word in
  // place of the count.
  EXPECT_EQ(open->stars_text(), "0/18");
  auto locked = std::make_unique<tumblo::WorldCard>();
  locked->setup(4, false);
  EXPECT_FALSE(locked->unlocked());
  EXPECT_EQ(locked->stars_text(), "Terkunci");
  EXPECT_NEAR(locked->preview()->self_modulate.r, 0.55, 1e-9);
  EXPECT_EQ(tumblo::title_case("MOONLIT RUINS"), "Moonlit Ruins");
  EXPECT_EQ(tumblo::title_case("THE TROLL KINGDOM"), "The Troll Kingdom");
}

TEST(RewardPopupLines, CurrencyRowsAndBadges) {
  tumblo::test::UiRender r(900, 600);
  auto* p = tumblo::RewardPopup::show_reward(r.vp, "Hadiah!",
                                             Json::parse(R"([["coin", 400], ["cat", "Skin"]])"));
  ASSERT_NE(p, nullptr);
  // Stops the test here if a row is missing, because the lines below index both children.
  ASSERT_EQ(p->lines_row()->child_count(), 2);
  EXPECT_EQ(p->lines_row()->get_child(0)->find_as<engine::Label>("Amount")->text(), "400");
  auto* badge = p->lines_row()->get_child(1)->find_as<tumblo::GlossBadge>("GlossBadge");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->kind, "cat");
  EXPECT_EQ(p->button()->label_text, "Mantap!");
}

TEST(RewardPopupClose, TheButtonClosesOnceAndBackEmitsNothing) {
  tumblo::test::UiRender r(900, 600);
  auto* p = tumblo::RewardPopup::show_reward(r.vp, "Hadiah!", Json::parse(R"([["diamond", 5]])"));
  int closed = 0;
  p->closed.connect([&] { ++closed; });
  r.tree.advance(0.4);
  p->button()->pressed.emit();
  // The second press comes before any frame has passed, while the popup is still closing, and must
  // not emit closed again.
  p->button()->pressed.emit();
  r.tree.advance(0.4);
  EXPECT_EQ(closed, 1);
  // By now the popup has left the tree, so it is looked up by name and p is not used any more.
  EXPECT_EQ(r.vp->find("RewardPopup"), nullptr);

  // An empty list of lines is accepted and still gives a popup.
  auto* q = tumblo::RewardPopup::show_reward(r.vp, "Lagi!", Json::array());
  int closed2 = 0;
  q->closed.connect([&] { ++closed2; });
  // Deletes the popup at once, so q must not be used afterwards. The signal reports a close by the
  // button, not the removal of the node.
  q->free_now();  // what the back press does through close_top_dialog
  EXPECT_EQ(closed2, 0);
}

TEST(RewardPopupRender, RaysLinesAndButton) {
  tumblo::test::UiRender r(900, 600);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* p = tumblo::RewardPopup::show_reward(r.vp, "Hadiah Harian!",
                                             Json::parse(R"([["coin", 400], ["gift", "Peti"]])"),
                                             "Datang lagi besok untuk hadiah berikutnya!");
  ASSERT_TRUE(r.render("reward_popup", 0.6));
  const engine::Rect2 rays = p->rays()->global_rect();
  // The bright disc behind the lines and the green button.
  EXPECT_TRUE(r.has_color(static_cast<int>(rays.center().x) - 60,
                          static_cast<int>(rays.center().y) - 10, 120, 20, Color(1.0, 0.97, 0.85),
                          0.12));
  const engine::Rect2 b = p->button()->global_rect();
  // Samples the left end of the button at half height, starting 10 pixels in, to stay off its edge
  // and away from the centred label.
  EXPECT_TRUE(r.has_color(static_cast<int>(b.position.x + 10), static_cast<int>(b.center().y), 30,
                          6, Color::hex("5fb83d"), 0.15));
}

// Confetti pieces show different colours of the ramp in one frame, not one colour at a time.
TEST(RewardPopupRender, ConfettiPiecesTakeDifferentColoursInOneFrame) {
  tumblo::test::UiRender r(900, 600);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* p = tumblo::RewardPopup::show_reward(r.vp, "Hadiah Harian!", Json::parse(R"([["coin", 50]])"));
  ASSERT_TRUE(r.render("reward_popup_confetti", 0.45));
  auto* confetti = p->find_as<engine::CPUParticles2D>("Confetti");
  ASSERT_NE(confetti, nullptr);
  // Random mode gives each piece its own place on the ramp. With a colour that follows age, pieces
  // born together would all look alike.
  EXPECT_EQ(confetti->color_ramp_mode, engine::CPUParticles2D::RampMode::Random);
  const std::array<Color, 4> stops = {Color::hex("ffc93c"), Color::hex("ff6fae"),
                                      Color::hex("8fd3f4"), Color::hex("a8e07a")};
  // Sum of the three channel differences, from 0 to 3; alpha is left out.
  auto dist = [](const Color& a, const Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  // Each piece whose centre pixel shows its own colour counts for the ramp stop nearest to it.
  std::array<int, 4> near_stop{};
  int matched = 0;
  for (const auto& piece : confetti->particles()) {
    if (!piece.alive) continue;
    // Particle positions are relative to the emitter. The sum is used directly as a pixel, which
    // holds while the popup and the emitter's parents sit at the viewport's origin without
    // scaling.
    const Vec2 at = confetti->position + piece.position;
    // Pieces may fly out of the 900 x 600 picture, where there is no pixel to read.
    if (at.x < 0 || at.y < 0 || at.x >= 900 || at.y >= 600) continue;
    const Color want = confetti->particle_color(piece);
    // A piece that is hidden by another, or blended with what lies behind it, does not show its
    // own colour and is not counted.
    if (dist(r.at(static_cast<int>(at.x), static_cast<int>(at.y)), want) > 0.12) continue;
    ++matched;
    size_t best = 0;
    for (size_t i = 1; i < stops.size(); ++i)
      if (dist(want, stops[i]) < dist(want, stops[best])) best = i;
    ++near_stop[best];
  }
  // Guards the check below: with few matched pieces the spread over the stops would say little.
  EXPECT_GE(matched, 20);
  // Every one of the four stops needs at least 2 pieces; a burst in a single colour would leave
  // the others at 0.
  for (size_t i = 0; i < stops.size(); ++i) EXPECT_GE(near_stop[i], 2) << "stop " << i;
}

TEST(PageBackdropFlowers, LieBelowTheFrontHillAndNeverDivideByZero) {
  struct Case {
    double w, h;
    bool some;
  };
  // 800 x 80 is too flat to hold a flower, and a zero width or height must give an empty list
  // rather than NaN positions.
  const Case cases[] = {{1280, 720, true}, {360, 640, true}, {800, 214, true},
                        {800, 80, false},  {0, 720, false},  {800, 0, false}};
  for (const Case& c : cases) {
    const auto flowers = tumblo::PageBackdrop::flower_positions(c.w, c.h);
    EXPECT_EQ(!flowers.empty(), c.some) << c.w << "x" << c.h;
    for (const auto& f : flowers) {
      EXPECT_TRUE(std::isfinite(f.pos.x) && std::isfinite(f.pos.y));
      // Flowers keep at least 10 below the hill line at their own x; the 1e-9 only allows for
      // rounding.
      EXPECT_GE(f.pos.y, tumblo::PageBackdrop::front_surface(f.pos.x, c.w, c.h) + 10 - 1e-9);
      EXPECT_LE(f.pos.y, c.h);
    }
  }
  // Pins the exact number for one size, so a change to the spacing or to the hill shape shows up
  // here.
  EXPECT_EQ(tumblo::PageBackdrop::flower_positions(1280, 720).size(), 70u);
}

TEST(PageBackdropRender, SkyHillsFlowersAndPaws) {
  tumblo::test::UiRender r(640, 400);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* b = r.vp->make_child<tumblo::PageBackdrop>();
  b->set_rect(engine::Rect2(0, 0, 640, 400));
  ASSERT_TRUE(r.render("page_backdrop"));
  const Color top = r.at(320, 1);
  EXPECT_NEAR(top.b, Color::hex("8fd3f4").b, 0.1);
  double rs = 0, gs = 0, bs = 0;
  // Sums 160 samples along one row, so a single flower or paw print cannot decide which channel
  // wins.
  for (int x = 0; x < 640; x += 4) {
    const Color c = r.at(x, 340);
    rs += c.r;
    gs += c.g;
    bs += c.b;
  }
  EXPECT_GT(gs, rs);  // green hills across the lower part
  EXPECT_GT(gs, bs);
  // Small and empty backdrops draw without trouble.
  b->set_rect(engine::Rect2(0, 0, 640, 150));
  ASSERT_TRUE(r.render("page_backdrop_short"));
  b->set_rect(engine::Rect2(0, 0, 0, 150));
  ASSERT_TRUE(r.render("page_backdrop_empty"));
}

}  // namespace
