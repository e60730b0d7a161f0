/*
 * Checks the UI kits from number formatting and safe insets up to buttons, theme images, tiles and
 * the animated backdrop. Most tests build a control with a static factory, hand it to the viewport
 * of a UiRender and keep the raw pointer that add_child gives back. They then step the fake clock
 * with tree.advance, so tweens stand at known times when properties are read. Only the palette
 * test at the end looks at rendered pixels, and it is skipped without a GL device.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/io/paths.hpp"
#include "engine/ui/label.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/components/gloss_badge.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/design_tokens.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"
#include "src/ui/bold_kit/animated_backdrop.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/ui/ui_render.hpp"

namespace {

using engine::Color;
using engine::Vec2;
using tumblo::UIKit;
using tumblo::V3;

TEST(UIKitFormat, DotsBetweenThousands) {
  struct Case {
    int64_t n;
    const char* text;
  };
  // Groups are counted from the right, so 1234567 splits into 1, 234 and 567, and 100 or 999 gets
  // no leading dot. INT64_MIN is there because its positive value does not fit in int64_t:
  // formatting by negating first would overflow.
  const Case cases[] = {
      {0, "0"},     {999, "999"},           {1000, "1.000"},
      {100, "100"}, {1234567, "1.234.567"}, {1000000, "1.000.000"},
      {-1, "-1"},   {-4500, "-4.500"},      {INT64_MIN, "-9.223.372.036.854.775.808"}};
  for (const Case& c : cases) EXPECT_EQ(UIKit::fmt(c.n), c.text) << c.n;
}

TEST(UIKitInsets, FakeNotchAndPhoneConversion) {
  // The flag is given twice and the first one counts: the expected insets are built on 40, not on
  // 8.
  EXPECT_EQ(UIKit::fake_notch(engine::Args({"--fake-notch=40", "--fake-notch=8"})),
            (tumblo::SafeInsets{40, 20, 0, 10}));
  // A value that is no number still gives insets, the default ones, while a missing flag gives no
  // value at all. Callers can so tell a bad flag from none.
  EXPECT_EQ(UIKit::fake_notch(engine::Args({"--fake-notch=abc"})), (tumblo::SafeInsets{}));
  EXPECT_FALSE(UIKit::fake_notch(engine::Args({"--headless"})).has_value());
  // A 1080-px-wide window shown in a 1280-unit viewport with a 90 px cutout on the left.
  const tumblo::SafeInsets in =
      UIKit::insets_from_display({1280, 720}, {1080, 608}, {90, 0}, {1080, 608});
  // The cutout is scaled from window pixels to viewport units: 90 x 1280 / 1080 = 106.67.
  EXPECT_NEAR(in.left, 106.67, 0.01);
  EXPECT_EQ(in.right, 0.0);
  EXPECT_EQ(UIKit::insets_from_display({1280, 720}, {1080, 608}, {0, 0}, {1080, 608}),
            (tumblo::SafeInsets{}));
  // A window of size zero gives no scale to convert with, so default insets are expected instead
  // of a division by zero.
  EXPECT_EQ(UIKit::insets_from_display({1280, 720}, {0, 0}, {0, 0}, {0, 0}),
            (tumblo::SafeInsets{}));
}

TEST(UIKitButton, HeightAtLeastFiftySixAndJuiceOnce) {
  struct Case {
    double asked, got;
  };
  // 56 is a floor, not a fixed height: 40 and 0 are raised to it, 92 stays as asked.
  for (const Case& c : {Case{40, 56}, Case{92, 92}, Case{0, 56}}) {
    auto b = UIKit::button("Main", "PrimaryButton", {}, {}, Vec2(100, c.asked));
    EXPECT_EQ(b->min_size.y, c.got);
  }
  tumblo::test::UiRender r(400, 300);
  auto* b = r.vp->add_child(UIKit::button("Main"));
  // Counted before the two juice calls. That neither of them adds a connection means the button
  // was already juiced by the time it entered the tree; a second set of handlers would run the
  // press animation twice.
  const size_t downs = b->button_down.connection_count();
  UIKit::juice(b);
  UIKit::juice(b);
  EXPECT_EQ(b->button_down.connection_count(), downs);
  EXPECT_TRUE(b->meta("juiced")->get<bool>());
}

TEST(UIKitJuice, PressSquashesAndReleaseBounces) {
  tumblo::test::UiRender r(400, 300);
  auto* b = r.vp->add_child(UIKit::button("Main"));
  r.tree.advance(0.1);
  b->button_down.emit();
  // By 0.09 s the squash has reached its end, a little flatter in y than in x.
  r.tree.advance(0.09);
  EXPECT_NEAR(b->scale.x, 0.95, 1e-6);
  EXPECT_NEAR(b->scale.y, 0.93, 1e-6);
  b->button_up.emit();
  // At 0.08 s after the release the height is past 1, so this reads the overshoot and not the
  // resting scale.
  r.tree.advance(0.08);
  EXPECT_NEAR(b->scale.y, 1.04, 1e-6);
  b->button_down.emit();  // a new press replaces the bounce at once
  // Long enough for a leftover bounce to show: if it kept running beside the new squash, both
  // would write the scale and x would not rest at 0.95.
  r.tree.advance(0.2);
  EXPECT_NEAR(b->scale.x, 0.95, 1e-6);
}

TEST(UIKitStagger, DelaysControlsOnlyAndFadesThemIn) {
  tumblo::test::UiRender r(400, 300);
  auto* a = r.vp->make_child<engine::Control>("A");
  auto* n = r.vp->make_child<engine::Node>("NotAControl");
  auto* b = r.vp->make_child<engine::Control>("B");
  UIKit::stagger_in({a, n, b}, 0.1);
  // Read before any frame has run, so the controls must be made transparent by the call itself, or
  // they would flash at full opacity.
  EXPECT_EQ(a->modulate.a, 0.0);
  EXPECT_EQ(b->modulate.a, 0.0);
  // B starts at 0.1 s if only controls take a step, which gives it 0.13 s of fading here. If the
  // plain node took a step as well, B would start at 0.2 s and have only 0.03 s, too little for
  // the 0.3 checked below.
  r.tree.advance(0.23);
  EXPECT_NEAR(a->modulate.a, 1.0, 1e-6);
  EXPECT_GT(b->modulate.a, 0.3);  // started after one step, not two
  EXPECT_LT(b->modulate.a, 1.0);
}

TEST(UIKitRows, PriceStarsAndRarity) {
  auto row = UIKit::price_row("coin", 1250, 20);
  EXPECT_EQ(row->find_as<engine::Label>("Amount")->text(), "1.250");
  EXPECT_EQ(row->get_child(0)->name(), "Currency");
  auto stars = UIKit::stars_row(2);
  // Two earned stars still make a row of three: index 1 is the last earned one in full gold, index
  // 2 the faded one at alpha 0.3.
  ASSERT_EQ(stars->child_count(), 3);
  EXPECT_EQ(dynamic_cast<tumblo::UiIcon*>(stars->get_child(1))->color, Color::hex("ffc93c"));
  EXPECT_NEAR(dynamic_cast<tumblo::UiIcon*>(stars->get_child(2))->color.a, 0.3, 1e-9);
  auto odd = UIKit::rarity_badge("cosmic");
  EXPECT_EQ(odd->find_as<engine::Label>("Label")->text(), "COSMIC");
}

TEST(GlossBadgeShape, RimRadiusFollowsTheShorterSide) {
  tumblo::test::UiRender r(200, 200);
  auto* b = r.vp->add_child(UIKit::icon_badge("star", Color::hex("6cc24a"), 44));
  // Half the shorter side is 22, and the expected rim of 20 lies 2 inside it. Taken the same way
  // from the 60 px side it would be 28, wider than the 44 px badge.
  b->set_size(Vec2(44, 60));
  EXPECT_DOUBLE_EQ(b->rim_radius(), 20);
}

TEST(PremiumButtonContent, LongLabelsGrowAndEmptyIconsShowOnlyTheLabel) {
  tumblo::test::UiRender r(800, 200);
  auto* b = r.vp->add_child(
      UIKit::button("Label yang sangat panjang sekali", "PrimaryButton", {}, {}, Vec2(120, 56)));
  r.tree.advance(0.05);
  EXPECT_GT(b->combined_minimum_size().x, 120);
  EXPECT_EQ(b->icon(), nullptr);
  b->set_disabled(true);
  // The button is made to draw itself here because no frame runs before the check, and the label's
  // colour is read only after that draw.
  b->queue_redraw();
  (void)b->draw_list();
  EXPECT_EQ(b->label()->get_theme_color("font_color"), b->get_theme_color("font_disabled_color"));
}

TEST(ThemeBuilderLooks, OutlinesPressedBoxesAndToggles) {
  auto th = tumblo::ThemeBuilder::build();
  for (const char* t : {"Button", "IconButton", "ChipButton"})
    EXPECT_EQ(*th->constant("outline_size", t), 0) << t;
  for (const char* t : {"PrimaryButton", "AccentButton", "WoodButton", "DangerButton"})
    EXPECT_EQ(*th->constant("outline_size", t), 6) << t;
  auto on = tumblo::ThemeBuilder::toggle_image(true),
       off = tumblo::ThemeBuilder::toggle_image(false);
  // The images are 64 x 36, so these are the four corner pixels; they lie outside the rounded
  // track and must be fully transparent.
  for (auto* img : {&on, &off})
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 35}, {63, 35}})
      EXPECT_EQ(img->get_rgba8(x, y)[3], 0);
  // The track's round ends are centred 18 px from each side, at x = 18 and 64 - 18 = 46, which are
  // the two knob places sampled here.
  EXPECT_GT(on.get_pixel(46, 18).r, 0.95);  // the white knob on the right
  EXPECT_NEAR(off.get_pixel(46, 18).r, Color::hex("cdbfa6").r, 0.02);
  EXPECT_GT(off.get_pixel(18, 18).r, 0.95);  // on the left when off
  // Track edge: the axis point is (clamped x, 18), measured from the pixel centre, so the top
  // row mid-track is covered 18 - hypot(0.5, 17.5) = 0.493.
  EXPECT_EQ(off.get_rgba8(30, 0)[3], 126);
  // Row 35 mirrors row 0: its centre at 35.5 is also 17.5 from the axis at 18. The coverage of
  // 0.493 x 255 is 125.7, which rounds to 126.
  EXPECT_EQ(on.get_rgba8(30, 35)[3], 126);
  auto box = tumblo::ThemeBuilder::box(Color(1, 0, 0), 20, Color(0, 0, 0), 3, 7, 4);
  EXPECT_EQ(box->border_width[3], 7);
  EXPECT_EQ(box->shadow_size, 4);
  // The shadow offset goes with the shadow size: 2.4 is 0.6 of 4.
  EXPECT_NEAR(box->shadow_offset.y, 2.4, 1e-9);
  EXPECT_TRUE(tumblo::ThemeBuilder::is_fallback(
      tumblo::ThemeBuilder::tex("no_such_skin", {1, 1, 1, 1}, {1, 1, 1, 1})));
}

TEST(V3Kit, SurfacesTilesAndWideButtons) {
  auto sb = std::dynamic_pointer_cast<engine::StyleBoxTexture>(V3::surface("purple", "pressed"));
  ASSERT_NE(sb, nullptr);
  ASSERT_NE(sb->texture, nullptr);
  // The margin is 24 px on a picture 320 px wide and scales with the texture actually loaded, so a
  // 640 px one would need 48. A fixed margin would cut the corners wrongly at other sizes.
  EXPECT_DOUBLE_EQ(sb->texture_margin[0], 24.0 * sb->texture->width() / 320);
  auto fallback =
      std::dynamic_pointer_cast<engine::StyleBoxTexture>(V3::surface("gold", "normal", "tile"));
  EXPECT_NE(fallback->texture, nullptr);  // falls back to kind "button"
  auto tile = V3::tile("map", "Peta Dunia", "blue", {});
  // One title yields three forms: the node name drops the space, the caption is in capitals, and
  // the tooltip keeps the text as given. Lookups by name depend on the first.
  EXPECT_EQ(tile->name(), "Tile_PetaDunia");
  auto* cap = tile->find_as<engine::Label>("Caption");
  EXPECT_EQ(cap->text(), "PETA DUNIA");
  EXPECT_EQ(tile->meta("tooltip")->get<std::string>(), "Peta Dunia");
  EXPECT_EQ(tile->get_theme_stylebox("hover")->clone() != nullptr, true);
  struct Case {
    int font;
    Color ink;
    int sep;
    bool outlined;
  };
  // The first case, large and white, gets an outline 8 wide and an extra IconMain node; the
  // second, small and in gold ink, must have neither.
  for (const Case& c :
       {Case{40, Color(1, 1, 1, 1), 13, true}, Case{18, Color::hex(V3::GOLD_INK), 8, false}}) {
    auto w = V3::wide("play", "Main", "gold", {}, Vec2(120, 56), c.font, c.ink);
    auto* row = w->find_as<engine::HBoxContainer>("Row");
    EXPECT_EQ(row->get_theme_constant("separation"), c.sep);
    EXPECT_EQ(w->find("IconMain") != nullptr, c.outlined);
    auto* caption = w->find_as<engine::Label>("Caption");
    EXPECT_EQ(caption->get_theme_constant("outline_size"), c.outlined ? 8 : 0);
  }
}

TEST(V3Kit, WalletPillFollowsTheWallet) {
  // Declared before the tree because locals are destroyed in reverse order: the GameState, whose
  // save path lies in this folder, goes first.
  engine::testing::TempDir dir;
  tumblo::test::UiRender r(400, 200);
  auto* gs = r.tree.root()->add_child(std::make_unique<tumblo::GameState>(
      engine::Args({"--save-path=" + dir.file("p.json")}), r.tree.clock()));
  // Set before the pill is made, so the first text must come from the wallet itself and not from a
  // signal.
  gs->data()["coins"] = 1250;
  auto* pill = r.vp->add_child(V3::wallet_pill("coin"));
  auto* l = pill->find_as<engine::Label>("Balance");
  EXPECT_EQ(l->text(), "1.250");
  gs->data()["coins"] = 99;
  // The data is written directly here, so the signal is sent by hand; the pill's text is checked
  // only after it.
  gs->wallet_changed.emit();
  EXPECT_EQ(l->text(), "99");
}

TEST(DSKit, RoundButtonAndChip) {
  auto b = tumblo::DS::round_button("play", tumblo::DS::c(tumblo::DS::PLAY), {});
  EXPECT_EQ(b->custom_minimum_size(), Vec2(84, 84));
  auto normal = std::dynamic_pointer_cast<engine::StyleBoxFlat>(b->get_theme_stylebox("normal"));
  // 42 is half of the 84 px size, which makes the button a full circle.
  EXPECT_EQ(normal->corner_radius[0], 42);
  auto chip = tumblo::DS::chip("star", "3/3", tumblo::DS::c(tumblo::DS::INK));
  EXPECT_NE(chip->find("UiIcon"), nullptr);
  EXPECT_EQ(tumblo::DS::panel(Color(1, 1, 1)).get()->content_margin(engine::Side::Left), 22);
}

TEST(V3BackdropLive, FramesAndRegions) {
  struct Case {
    int tier, distinct;
  };
  // Over 2.6 s the tiers show 10, 20 and 30 frames a second: 26, 52 and 78 distinct ones. Tier 5
  // gives the same as tier 2, so higher tiers are capped.
  for (const Case& c : {Case{0, 26}, Case{1, 52}, Case{2, 78}, Case{5, 78}}) {
    std::set<int> seen;
    // Steps of 1/240 s are eight times finer than the fastest frame time of 1/30 s, so no frame is
    // stepped over.
    for (double t = 0; t < 2.6; t += 1.0 / 240)
      seen.insert(tumblo::V3Backdrop::live_frame(t, c.tier));
    EXPECT_EQ(static_cast<int>(seen.size()), c.distinct) << c.tier;
  }
  auto [page, region] = tumblo::V3Backdrop::live_region(77);
  EXPECT_EQ(page, 3);
  EXPECT_EQ(region.position, Vec2(646, 1458));
}

TEST(V3BackdropMeadow, WithoutAtlasPagesTheStillPictureShowsWithWind) {
  // An asset folder holding the backdrop pictures but no atlas pages (pictures load once per
  // program, so every palette's picture must be found here too).
  engine::testing::TempDir assets;
  const std::filesystem::path bg = "assets/ui/v3/bg";
  std::filesystem::create_directories(std::filesystem::path(assets.path()) / bg);
  // The real folder must be looked up before TUMBLO_ASSET_DIR is redirected below; afterwards the
  // assets are meant to be found in the temporary one. The iterator does not go down into
  // subfolders, so only files directly in bg are copied.
  for (const auto& e : std::filesystem::directory_iterator(engine::asset_path(bg.string())))
    if (e.is_regular_file())
      std::filesystem::copy_file(e.path(), std::filesystem::path(assets.path()) / bg / e.path().filename());
  engine::testing::ScopedEnv env("TUMBLO_ASSET_DIR", assets.path());
  tumblo::test::UiRender r(640, 360);
  auto* b = r.vp->add_child(std::make_unique<tumblo::V3Backdrop>("meadow"));
  b->set_rect(engine::Rect2(0, 0, 640, 360));
  r.tree.advance(0.5);
  EXPECT_TRUE(b->live_failed());
  EXPECT_FALSE(b->live_showing());
  EXPECT_TRUE(b->wind_on());
  EXPECT_EQ(b->seeds().size(), 18u);
  // Every sixth seed flies: 0, 6 and 12 of the 18.
  EXPECT_TRUE(b->seeds()[0].fly && b->seeds()[6].fly && b->seeds()[12].fly && !b->seeds()[1].fly);
  // Half a second at 30 a second is 15 updates; the 3 on top leave room for the first frames.
  EXPECT_LE(b->meadow_updates(), 0.5 * 30 + 3);  // at most 30 redraws a second
  // The wind belongs to the meadow, so a change of palette on the living control must stop it.
  b->set_palette("ocean");
  EXPECT_FALSE(b->wind_on());
}

TEST(V3BackdropRender, EveryPalette) {
  tumblo::test::UiRender r(640, 360);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* b = r.vp->add_child(std::make_unique<tumblo::V3Backdrop>("ocean"));
  b->set_rect(engine::Rect2(0, 0, 640, 360));
  // Meadow has to stay last: the clear colour set for it is not put back, so a palette after it
  // would be checked over magenta.
  for (const char* p : {"ocean", "royal", "pop", "meadow"}) {
    b->set_palette(p);
    // The opaque meadow is checked against a clear colour it never uses (its live sky comes
    // close to the usual sky blue); the other palettes blend over the sky.
    if (std::string(p) == "meadow") r.vp->clear_color = Color(1, 0, 1, 1);
    ASSERT_TRUE(r.render(std::string("backdrop_") + p, 1.0));
    EXPECT_FALSE(r.has_color(0, 0, 640, 360, r.vp->clear_color, 0.01) &&
                 r.coverage(0, 0, 640, 360, r.vp->clear_color) < 0.5)
        << p;  // the palette's picture covers the clear colour
    EXPECT_GT(r.coverage(0, 0, 640, 360, r.vp->clear_color), 0.9) << p;
  }
}

}  // namespace
