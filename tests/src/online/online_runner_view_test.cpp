// The online runner view: poses, visibility, squash, hit flash, tags, outfits, graphics changes
// and the disc without a display.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene3d/sub_viewport.hpp"
#include "src/online/net_client.hpp"
#include "src/online/online_runner_view.hpp"
#include "src/stage/cat_view.hpp"
#include "tests/src/services/settings_test_support.hpp"

namespace tumblo::testing {
namespace {

using engine::Json;

// A snapshot row at a fixed place: x, y, the two speeds, the flags and the facing. Among the flags
// the tests below use 1 for in play, 4 for hidden, 16 for hit and 32 for a bot.
Json row(double vx, double vy, int flags, int facing = 1) {
  return Json::array({100, 200, vx, vy, flags, facing, 0});
}

// Pins the limits between poses. A sideways speed of 30 is still idle and 31 is a run; a downward
// speed of 40 counts as standing, 60 still shows the jump and 100 the fall. The last two cases set
// the priority: a hit (17 is 1 + 16) beats running, and a win beats both running and falling.
TEST(OnlineRunnerView, PoseFollowsTheRow) {
  struct Case {
    double vx, vy;
    int flags;
    bool won;
    const char* pose;
  } cases[] = {{0, 60, 1, false, "jump"},     {0, 100, 1, false, "fall"},
               {0, -500, 1, false, "jump"},   {31, 0, 1, false, "run"},
               {30, 0, 1, false, "idle"},     {0, 40, 1, false, "idle"},
               {200, 0, 17, false, "tumble"}, {200, 300, 1, true, "win"}};
  for (const Case& c : cases) {
    // A new view per case, so no pose is carried over from the row before.
    OnlineRunnerView v;
    v.won = c.won;
    v.apply(row(c.vx, c.vy, c.flags));
    EXPECT_EQ(v.pose(), c.pose) << c.vx << "," << c.vy;
  }
}

// The rows go to one view in order, because squash and flash depend on what came before. Falling
// at 300 and then standing still is a landing and sets the squash to 0.25, while two resting rows
// in a row set nothing.
TEST(OnlineRunnerView, VisibilitySquashAndHitFlash) {
  OnlineRunnerView v;
  struct Step {
    Json row;
    bool visible;
    double squash, flash;
  } steps[] = {
      {row(0, 0, 1), true, 0, 0},
      {row(0, 0, 1), true, 0, 0},
      {row(0, 300, 1), true, 0, 0},
      {row(0, 0, 1), true, 0.25, 0},
      {row(0, 0, 1 | 4), false, 0.25, 0},
      {row(0, 0, 1 | 16), true, 0.25, 0.35},
      {row(0, 0, 1 | 16), true, 0.25, 0.35},
      {row(0, 0, 0), false, 0.25, 0.35},
  };
  // No frame runs between the rows, so apply alone changes these values. Hiding the runner or
  // taking it out leaves squash and flash as they were.
  for (size_t i = 0; i < std::size(steps); ++i) {
    v.apply(steps[i].row);
    EXPECT_EQ(v.visible(), steps[i].visible) << i;
    EXPECT_DOUBLE_EQ(v.squash(), steps[i].squash) << i;
    EXPECT_DOUBLE_EQ(v.hit_flash(), steps[i].flash) << i;
  }
  EXPECT_EQ(v.facing, 1);
  v.apply(row(-200, 0, 1, -1));
  EXPECT_EQ(v.facing, -1);
}

// A runner counts as a bot if either the roster or flag 32 says so. The own runner's "KAMU" and
// its colour win over both, as the fourth case shows with both set.
TEST(OnlineRunnerView, TagTextAndColour) {
  struct Case {
    bool local, bot;
    int team, flags;
    const char* text;
    const char* colour;
  } cases[] = {
      {false, true, -1, 1, "Bimo · AI", ""},  {false, false, -1, 1 | 32, "Bimo · AI", ""},
      {false, false, -1, 1, "Bimo", ""},      {true, true, -1, 1 | 32, "KAMU", "ff9a3c"},
      {false, false, 0, 1, "Bimo", "3d7fd6"}, {false, false, 1, 1, "Bimo", "ef7a2c"},
  };
  for (const Case& c : cases) {
    OnlineRunnerView v;
    v.setup(24, "Bimo", c.local, c.bot, c.team);
    v.apply(row(0, 0, c.flags));
    EXPECT_EQ(v.tag_text(), c.text);
    if (*c.colour) {
      EXPECT_EQ(v.tag_color().to_hex(), engine::Color::hex(c.colour).to_hex());
    }
  }
  OnlineRunnerView none;
  none.setup(24, "X", false, false, -1);
  // Another player without a team gets a slightly see-through tag.
  EXPECT_NEAR(none.tag_color().a, 0.72, 1e-9);
}

// There are no settings in this tree, so no 3D view is made and the render count stays at zero
// while time passes.
TEST(OnlineRunnerView, WithoutSettingsOrDisplayTheDiscStandsIn) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* v = tree.root()->make_child<OnlineRunnerView>();
  EXPECT_EQ(v->hero_view(), nullptr);
  EXPECT_EQ(v->z_index, OnlineRunnerView::Z_OTHER);
  auto made = std::make_unique<OnlineRunnerView>();
  // Setup comes before the node joins the tree, so the own runner is already known as local when
  // its drawing order is looked at. The first view never had a setup and gets the order of the
  // others.
  made->setup(24, "", true, false, -1);
  OnlineRunnerView* local = tree.root()->add_child(std::move(made));
  EXPECT_EQ(local->z_index, OnlineRunnerView::Z_LOCAL);
  tree.advance(0.5, 1.0 / 60);
  EXPECT_EQ(v->renders(), 0);
}

struct ViewWorld {
  SettingsWorld w{false};
  engine::NullViewport3DBackend null;
  // Sets the view up before adding it, so skin and outfit are known when it enters the tree. The
  // tree owns the view, and the returned pointer is only borrowed.
  OnlineRunnerView* make(bool local, const Json& outfit = Json::object(), int skin = 24) {
    auto v = std::make_unique<OnlineRunnerView>();
    v->setup(skin, "Rumi", local, false, -1, outfit);
    return w.tree.root()->add_child(std::move(v));
  }
};

TEST(OnlineRunnerView, SizesCadenceOutfitAndGraphicsChanges) {
  ViewWorld vw;
  vw.w.settings->set_graphics("graphics_quality", "high");
  // The device wears a crown and the roster says cap, so the outfit checks below can tell which
  // source each runner used.
  vw.w.gs->data()["outfit"] = {{"hat", "crown"}};
  const Json roster_outfit = {{"hat", "cap"}, {"trail", "polaris"}};
  OnlineRunnerView* own = vw.make(true, roster_outfit);
  OnlineRunnerView* other = vw.make(false, roster_outfit, 30);
  ASSERT_NE(own->hero_view(), nullptr);
  EXPECT_EQ(own->render_px(), vw.w.settings->player_render_size());
  EXPECT_EQ(other->render_px(), OnlineRunnerView::REMOTE_PX);
  EXPECT_EQ(own->worn_outfit(), (Json{{"hat", "crown"}}))
      << "the device's outfit on the plain arena";
  EXPECT_EQ(other->worn_outfit(), roster_outfit);
  EXPECT_EQ(own->hero_view()->msaa, engine::Msaa::Off);
  EXPECT_LE(other->cadence(), 45);
  EXPECT_NE(own->picture()->material, nullptr) << "outline on at high";

  // Renders follow the cadence and stop while hidden.
  other->apply(row(0, 0, 1));
  const int before = other->renders();
  vw.w.tree.advance(1.0, 1.0 / 60);
  const int in_a_second = other->renders() - before;
  // A window of one second may begin anywhere between two renders, so the count can be one off the
  // cadence either way.
  EXPECT_GE(in_a_second, other->cadence() - 1);
  EXPECT_LE(in_a_second, other->cadence() + 1);
  other->apply(row(0, 0, 1 | 4));
  const int hidden = other->renders();
  vw.w.tree.advance(1.0, 1.0 / 60);
  EXPECT_EQ(other->renders(), hidden);

  // A preset change resizes and retimes, never rebuilding the model.
  const AnimalModel* model = own->hero_view()->cat;
  const engine::Vec2 scale = own->picture()->scale;
  // Size on screen is the picture's width in pixels times its scale. When the preset changes the
  // width, the scale has to make up for it: half the pixels need twice the scale.
  const double on_screen = own->hero_view()->width() * scale.x;
  vw.w.settings->set_graphics("graphics_quality", "low");
  EXPECT_EQ(other->render_px(), OnlineRunnerView::REMOTE_PX_LOW);
  EXPECT_EQ(other->hero_view()->width(), OnlineRunnerView::REMOTE_PX_LOW);
  EXPECT_EQ(own->render_px(), vw.w.settings->player_render_size());
  EXPECT_EQ(own->hero_view()->width(), own->render_px());
  EXPECT_EQ(own->hero_view()->cat, model);
  EXPECT_NEAR(own->hero_view()->width() * own->picture()->scale.x, on_screen, 1e-6)
      << "the same size on screen";
  vw.w.settings->set_graphics("graphics_outline", "off");
  EXPECT_EQ(own->picture()->material, nullptr);
}

// The authenticated arena: the server's verified cosmetics apply to the own runner too.
class SecureNet : public NetClient {
 public:
  using NetClient::NetClient;
  bool uses_account_cosmetics() const override { return true; }
};

TEST(OnlineRunnerView, OnTheAuthenticatedArenaTheOwnRunnerWearsTheRostersOutfit) {
  ViewWorld vw;
  engine::testing::TempDir dir;
  // The client joins the tree before the runner is made, so it is already there when the runner
  // settles which outfit to wear.
  vw.w.tree.root()->add_child(std::make_unique<SecureNet>(dir.file("net_account.json")));
  vw.w.gs->data()["outfit"] = {{"hat", "crown"}};
  const Json verified = {{"hat", "cap"}, {"profile_frame", "starlight"}};
  OnlineRunnerView* own = vw.make(true, verified);
  // The device's crown loses here, the reverse of the plain arena, and the roster's outfit arrives
  // whole, including the profile frame.
  EXPECT_EQ(own->worn_outfit(), verified);
}

TEST(OnlineRunnerView, ALongNameIsShortenedToTheTagsWidth) {
  OnlineRunnerView v;
  v.setup(24, "Muhammad Rizky W", false, false, -1, Json::object());
  const engine::Rect2 full = v.tag_rect();
  // The name has to be wider than the limit used below, or the shortening would never be put to
  // work.
  ASSERT_GT(full.size.x, 120);
  EXPECT_EQ(v.shown_tag_text(), "Muhammad Rizky W") << "no limit: the whole name";
  v.tag_max_width = 120;
  const std::string shown = v.shown_tag_text();
  EXPECT_LE(v.tag_rect().size.x, 120.0);
  // The ellipsis takes three bytes in UTF-8, so the last three bytes of the string are that one
  // character.
  EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
  // rfind with position 0 can match only at the start, so a result of 0 means the kept text is the
  // beginning of the name.
  EXPECT_EQ(std::string("Muhammad Rizky W").rfind(shown.substr(0, shown.size() - 3), 0), 0u);
  EXPECT_NEAR(v.tag_rect().center().x, 0, 1e-9) << "centred over the feet";
  // Raising the limit brings the full name back, so the shortening must not overwrite the stored
  // name.
  v.tag_max_width = 1000;
  EXPECT_EQ(v.shown_tag_text(), "Muhammad Rizky W");
}

}  // namespace
}  // namespace tumblo::testing
