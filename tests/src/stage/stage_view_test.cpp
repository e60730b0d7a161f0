// The stage view and the hero stage: camera presets, first skin, waving, render quality,
// lighting profiles, fog, pointer handling, previews, and offscreen renders of the sets.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "src/shell/app_host_api.hpp"
#include "src/stage/stage_view.hpp"
#include "tests/src/services/settings_test_support.hpp"
#include "tests/src/stage/stage_render.hpp"
#include "tests/src/ui/stage_host.hpp"

namespace tumblo {
namespace {

using engine::Json;

struct ViewWorld : testing::SettingsWorld {
  // One generator with a fixed seed serves all views of a world, so random choices repeat from run
  // to run but depend on the order in which views are made.
  engine::Rng rng{3};
  ViewWorld() : testing::SettingsWorld(false, [](testing::FakeDisplay& d) { d.hz = 144; }) {}
  // setup runs before the view enters the tree, because the variant, the first skin and the wave
  // override are taken up at that moment. The size is set afterwards, so each view also goes
  // through a resize. The tree owns the view.
  StageView* view(const std::function<void(StageView&)>& setup = nullptr, engine::Vec2 size = {400, 600}) {
    auto v = std::make_unique<StageView>();
    v->rng = &rng;
    v->initial_skin = 24;
    if (setup) setup(*v);
    StageView* raw = tree.root()->add_child(std::move(v));
    raw->set_size(size);
    return raw;
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) tree.advance(1.0 / 60, 1.0 / 60);
  }
};

engine::InputEvent touch(int index, bool pressed, engine::Vec2 at, bool canceled = false) {
  engine::TouchEvent t;
  t.index = index;
  t.pressed = pressed;
  t.position = at;
  t.canceled = canceled;
  return t;
}
// rel is the movement since the pointer's previous event, at the new position.
engine::InputEvent drag(int index, engine::Vec2 at, engine::Vec2 rel) {
  engine::DragEvent d;
  d.index = index;
  d.position = at;
  d.relative = rel;
  return d;
}

TEST(StageView, PartyFieldOfView) {
  // The values fit a constant horizontal view, taken from 31° at aspect 0.65 and held between 31°
  // and 45°. For 0.5: tan(15.5°) * 0.65 / 0.5 is about 0.36, whose arc tangent doubled is 39.7°.
  // Below about 0.435 the upper limit holds, above 0.65 the lower.
  const std::pair<double, double> cases[] = {{0.5, 39.7}, {0.3, 45}, {1.0, 31}, {0.65, 31}, {0.435, 45}};
  for (const auto& [aspect, fov] : cases) EXPECT_NEAR(StageView::party_fov(aspect), fov, 0.1) << aspect;
  ViewWorld w;
  StageView* v = w.view([](StageView& s) { s.camera_preset = "party"; }, {300, 600});
  EXPECT_NEAR(v->stage()->camera->fov, 39.7, 0.1);
  // A resize refits the camera at once, with no frame in between: 300 / 1000 is aspect 0.3 and
  // hits the upper limit of 45.
  v->set_size({300, 1000});
  EXPECT_NEAR(v->stage()->camera->fov, 45, 1e-9);
  v->set_size({600, 600});
  EXPECT_NEAR(v->stage()->camera->fov, 31, 1e-9);
}

TEST(StageView, CameraPresets) {
  ViewWorld w;
  for (const auto& p : HeroStage::CAMERA_PRESETS) {
    StageView* v = w.view([&](StageView& s) { s.camera_preset = std::string(p.name); }, {800, 600});
    const auto& cam = *v->stage()->camera;
    EXPECT_NEAR((cam.global_position() - p.at).length(), 0, 1e-9) << p.name;
    // A camera looks along its negative Z axis, so the third basis column is turned round.
    const engine::Vec3 fwd = -cam.global_transform().basis.column(2);
    // The dot product of two unit vectors is 1 only when they point the same way.
    EXPECT_NEAR(fwd.dot((p.look - p.at).normalized()), 1, 1e-9) << p.name;
    // The party preset takes its field of view from the aspect and not from the table, so it is
    // left out here and covered by PartyFieldOfView.
    if (p.name != "party") {
      EXPECT_DOUBLE_EQ(cam.fov, p.fov);
    }
    EXPECT_EQ(cam.projection, engine::Projection::Perspective);
  }
  // An unknown preset name is no error; the camera falls back to a fixed place.
  StageView* odd = w.view([](StageView& s) { s.camera_preset = "nowhere"; });
  EXPECT_NEAR((odd->stage()->camera->global_position() - engine::Vec3(0, 2.7, 12)).length(), 0, 1e-9);
}

// The hero's drawn box: inside the picture, centred on the figure, as tall whatever the width
// (the height is kept), smaller with headroom above, taller with a tall hat, empty when hidden.
TEST(StageView, HeroBoxFramesTheDrawnFigure) {
  ViewWorld w;
  StageView* v = w.view({}, {400, 600});
  w.frames();
  const engine::Rect2 box = v->hero_box();
  ASSERT_GT(box.size.x, 20);
  EXPECT_GT(box.size.y, 600.0 / 4);
  EXPECT_GE(box.position.x, 0);
  EXPECT_GE(box.position.y, 0);
  EXPECT_LE(box.end().x, 400);
  EXPECT_LE(box.end().y, 600);
  EXPECT_NEAR(box.center().x, 200, 40);
  StageView* wide = w.view({}, {800, 600});
  w.frames();
  const engine::Rect2 wide_box = wide->hero_box();
  // The field of view is vertical, so doubling the width shows more to the sides and leaves the
  // figure's size alone. One pixel is allowed for rounding.
  EXPECT_NEAR(wide_box.size.y, box.size.y, 1.0);
  EXPECT_NEAR(wide_box.center().x, 400, 40);
  StageView* roomy = w.view([](StageView& s) { s.headroom = 0.3; }, {400, 600});
  w.frames();
  EXPECT_GT(roomy->hero_box().position.y, box.position.y + 20) << "the figure moves down";
  EXPECT_LT(roomy->hero_box().size.y, box.size.y);
  v->show_skin(24, Json{{"hat", "wizard"}});
  w.frames();
  // Screen y grows downwards, so a smaller top edge means that the box reaches higher.
  EXPECT_LT(v->hero_box().position.y, box.position.y - 5) << "the hat rises above the head";
  v->set_hero_visible(false);
  EXPECT_EQ(v->hero_box(), engine::Rect2());
  // A view that was never added to a tree has no stage and must answer with an empty box instead
  // of reaching for the hero.
  StageView loose;
  EXPECT_EQ(loose.hero_box(), engine::Rect2()) << "no stage before entering the tree";
}

TEST(StageView, FirstSkinAndWaving) {
  ViewWorld w;
  // The outfit has to be in the save before the view is made, since the hero is dressed as the
  // view enters the tree.
  w.gs->data()["outfit"] = Json{{"hat", "crown"}};
  const int64_t active = w.gs->active_skin();
  // -1 stands for the player's active skin together with the saved outfit. An explicit skin such
  // as 24 below comes without any outfit, even though a crown is saved.
  StageView* equipped = w.view([](StageView& s) { s.initial_skin = -1; });
  EXPECT_EQ(equipped->hero()->skin_id, active);
  EXPECT_EQ(equipped->hero()->outfit()["hat"], "crown");
  StageView* plain = w.view([](StageView& s) { s.initial_skin = 24; });
  EXPECT_EQ(plain->hero()->skin_id, 24);
  EXPECT_TRUE(plain->hero()->outfit().empty());
  struct Case {
    const char* variant;
    // -1 leaves the choice to the variant, 0 forces waving off and 1 forces it on. Without an
    // override the village waves, while podium_v3 and studio do not.
    int override_;
    bool waves;
  } cases[] = {{"village", -1, true}, {"podium_v3", -1, false}, {"studio", -1, false},
               {"podium_v3", 1, true}, {"village", 0, false}};
  for (const Case& c : cases) {
    StageView* v = w.view([&](StageView& s) {
      s.variant = c.variant;
      s.auto_wave_override = c.override_;
    });
    EXPECT_EQ(v->hero()->auto_wave, c.waves) << c.variant << " " << c.override_;
    // The override is set to the opposite of the current state, so a view that still read it after
    // entering the tree would flip and fail below.
    v->auto_wave_override = c.waves ? 0 : 1;  // too late: nothing changes
    w.frames();
    EXPECT_EQ(v->hero()->auto_wave, c.waves);
  }
  // Before entering the tree.
  StageView loose;
  EXPECT_EQ(loose.hero(), nullptr);
  // Without a stage there is no hero to dress, and the call must simply return.
  loose.show_skin(30, Json::object());
}

TEST(StageView, PodiumV3RaisesTheHeroAndNarrowsTheShadow) {
  ViewWorld w;
  StageView* v = w.view([](StageView& s) { s.variant = "podium_v3"; });
  EXPECT_NEAR(v->hero()->position.y, 0.56, 1e-12);
  // The shadow lies 0.01 above the hero's base at 0.56, so the two surfaces do not share one
  // height. In the village it lies at 0.255 although the hero's own y is 0.
  EXPECT_NEAR(v->stage()->hero_shadow->position.y, 0.57, 1e-12);
  EXPECT_NEAR(v->stage()->shadow_base_scale().x, 0.78, 1e-12);
  StageView* village = w.view();
  EXPECT_EQ(village->hero()->position.y, 0);
  EXPECT_NEAR(village->stage()->hero_shadow->position.y, 0.255, 1e-12);
  EXPECT_NEAR(village->stage()->shadow_base_scale().x, 1.0, 1e-12);
}

TEST(StageView, QualityLightingAndFogFollowTheSettings) {
  ViewWorld w;
  // Set before the views exist, so this covers the values taken up on entering the tree. The later
  // changes cover the live updates, which reach the lights and the viewport without a frame in
  // between.
  w.settings->set_graphics("graphics_quality", "extreme_plus");
  StageView* v = w.view();
  StageView* studio = w.view([](StageView& s) { s.variant = "studio"; });
  HeroStage* st = v->stage();
  EXPECT_NEAR(st->rim->energy, 0.86, 1e-12);
  EXPECT_NEAR(st->sun->energy, 0.96, 1e-12);
  EXPECT_NEAR(st->env_node->environment.ambient_energy, 0.48, 1e-12);
  EXPECT_NEAR(st->hero_shadow->scale.x, 1.08, 1e-12);
  EXPECT_EQ(v->stretch_shrink, 1);
  EXPECT_EQ(v->viewport()->msaa, engine::Msaa::X4);
  EXPECT_TRUE(st->env_node->environment.fog_enabled);
  // The studio has no fog even at a quality that turns it on in the village, so the variant can
  // overrule the setting.
  EXPECT_FALSE(studio->stage()->env_node->environment.fog_enabled);
  EXPECT_FALSE(st->sun->shadow_enabled);
  w.settings->set_graphics("graphics_quality", "high");
  EXPECT_NEAR(st->rim->energy, 0.7, 1e-12);
  EXPECT_NEAR(st->hero_shadow->scale.x, 1.0, 1e-12);
  EXPECT_EQ(v->viewport()->msaa, engine::Msaa::X2);
  w.settings->set_graphics("graphics_quality", "low");
  // A shrink of 2 halves the rendered width and height, so a quarter of the pixels are drawn.
  EXPECT_EQ(v->stretch_shrink, 2);
  EXPECT_EQ(v->viewport()->msaa, engine::Msaa::Off);
  EXPECT_FALSE(st->env_node->environment.fog_enabled);
  // The props queue their rebuild for the end of a frame, unlike the lights and the viewport, so
  // one frame passes before the set is checked.
  w.frames();
  EXPECT_EQ(st->props->detail(), 0);
  w.settings->set_graphics("graphics_quality", "medium");
  EXPECT_EQ(v->stretch_shrink, 1);
  // Each stage has its own environment copy.
  st->env_node->environment.ambient_energy = 0.123;
  // With a shared environment the value written through the first stage would show up in the
  // studio as well.
  EXPECT_NE(studio->stage()->env_node->environment.ambient_energy, 0.123);
}

TEST(StageView, TransparentViewsClearToAlphaZero) {
  ViewWorld w;
  StageView* v = w.view([](StageView& s) { s.transparent = true; });
  EXPECT_TRUE(v->viewport()->transparent_bg);
  // The viewport flag alone is not enough: the environment's background is what the picture is
  // cleared to, so its alpha must be 0 too.
  EXPECT_EQ(v->stage()->env_node->environment.background.a, 0);
  StageView* o = w.view();
  EXPECT_EQ(o->stage()->env_node->environment.background.a, 1);
}

TEST(StageView, PointerCases) {
  ViewWorld w;
  // 400 × 600: the zone runs from x 144 to 256 and y 132 to 528.
  const engine::Vec2 in(200, 300), out(20, 20);
  // Hide is no pointer event. It hides the hero in the middle of a press, which has to end the
  // press without a tap.
  struct Step {
    enum Kind { Press, Move, Release, Cancel, Hide } kind;
    int index;
    engine::Vec2 at;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // A tap needs press and release of the same first finger inside the zone, with little movement
    // between: 10 pixels still count as a tap, while 20 make it a drag. A second finger, a cancel
    // or a hidden hero gives none.
    int taps;
    bool turned;
  } cases[] = {
      {"tap", {{Step::Press, 0, in}, {Step::Move, 0, in + engine::Vec2(10, 0)}, {Step::Release, 0, in}}, 1, false},
      {"drag", {{Step::Press, 0, in}, {Step::Move, 0, in + engine::Vec2(20, 0)}, {Step::Release, 0, in}}, 0, true},
      {"outside press", {{Step::Press, 0, out}, {Step::Release, 0, in}}, 0, false},
      {"release outside", {{Step::Press, 0, in}, {Step::Release, 0, out}}, 0, false},
      {"second finger", {{Step::Press, 0, in}, {Step::Press, 1, in}, {Step::Release, 1, in}}, 0, false},
      {"cancel", {{Step::Press, 0, in}, {Step::Cancel, 0, in}, {Step::Release, 0, in}}, 0, false},
      {"hidden", {{Step::Press, 0, in}, {Step::Hide, 0, in}, {Step::Release, 0, in}}, 0, false},
  };
  for (const Case& c : cases) {
    // A new view for each case, so no held pointer, turned hero or running reaction carries over.
    StageView* v = w.view([](StageView& s) { s.allow_rotate = true; });
    int taps = 0;
    v->hero_tapped.connect([&] { ++taps; });
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Press: v->gui_input(touch(s.index, true, s.at)); break;
        case Step::Release: v->gui_input(touch(s.index, false, s.at)); break;
        case Step::Cancel: v->gui_input(touch(s.index, false, s.at, true)); break;
        // The relative movement is measured from the press point, which is right only because each
        // case has at most one move.
        case Step::Move: v->gui_input(drag(s.index, s.at, s.at - in)); break;
        case Step::Hide: v->set_hero_visible(false); break;
      }
    }
    EXPECT_EQ(taps, c.taps) << c.name;
    EXPECT_EQ(v->hero()->yaw_target() != 0, c.turned) << c.name;
    if (c.turned) {
      // The whole 20 pixels turn the hero, 0.24 radians at 0.012 per pixel; the distance needed to
      // become a drag is not taken off.
      EXPECT_NEAR(v->hero()->yaw_target(), 20 * 0.012, 1e-12);
    }
    // The second finger case ends with finger 1, which leaves the first finger held, so it is not
    // asked to have stopped tracking.
    if (c.steps.back().kind == Step::Release && c.steps.back().index == 0) {
      EXPECT_FALSE(v->tracking()) << c.name;
    }
  }
  // Without rotation a drag neither turns nor taps; a tap during a reaction emits nothing.
  StageView* v = w.view();
  int taps = 0;
  v->hero_tapped.connect([&] { ++taps; });
  v->gui_input(touch(0, true, in));
  v->gui_input(drag(0, in + engine::Vec2(30, 0), {30, 0}));
  v->gui_input(touch(0, false, in));
  EXPECT_EQ(v->hero()->yaw_target(), 0);
  EXPECT_EQ(taps, 0);
  // No frame passes between the two taps, so the second one falls into the reaction started by the
  // first and the count stays at 1.
  for (int i = 0; i < 2; ++i) {
    v->gui_input(touch(0, true, in));
    v->gui_input(touch(0, false, in));
  }
  EXPECT_EQ(taps, 1);
  // The mouse is a pointer of its own; a visibility change drops it.
  engine::MouseButtonEvent press;
  press.button = engine::MouseButton::Left;
  press.pressed = true;
  press.position = in;
  v->gui_input(press);
  EXPECT_TRUE(v->tracking());
  // Hiding the whole view must let go of the button as well, because the release may never arrive.
  v->set_visible(false);
  EXPECT_FALSE(v->tracking());
}

TEST(StageView, Previews) {
  ViewWorld w;
  StageView* v = w.view({}, {500, 800});
  // A skin item opens no preview overlay, so the pointer stays null.
  v->preview_polaris_item("skin:24");
  EXPECT_EQ(v->preview(), nullptr);
  v->preview_polaris_item("trail:polaris");
  ASSERT_NE(v->preview(), nullptr);
  EXPECT_EQ(v->hero()->wave_left(), 0);
  PolarisPreview* first = v->preview();
  // Taken with the first preview in place, to show below that a second one replaces it instead of
  // stacking up.
  const int children_before = v->child_count();
  // A wavy row under the hero.
  for (int i = 0; i < 12; ++i) {
    const engine::Vec2 p = first->sparkle_at(i);
    // The twelve sparkles are 20 pixels apart and centred on the view: index 0 is at 250 - 110 =
    // 140 and index 11 at 360.
    EXPECT_NEAR(p.x, 250 + (i - 5.5) * 120 / 6.0, 1e-9);
    // One sine wave spans twelve sparkles, with 9 pixels of swing around y 656.
    EXPECT_NEAR(p.y, 416 + 240 + 9 * std::sin(i * std::numbers::pi / 6), 1e-9);
  }
  // The new preview takes the place of the old one, so first is not used past this point.
  v->preview_polaris_item("victory_animation:supernova");
  ASSERT_NE(v->preview(), nullptr);
  EXPECT_EQ(v->preview()->item(), "victory_animation:supernova");
  EXPECT_EQ(v->child_count(), children_before);
  EXPECT_NEAR(v->hero()->wave_left(), 1.6, 1e-12);
  EXPECT_EQ(v->preview()->colour().to_hex(), engine::Color::hex("ffd875").to_hex());
  // The twelve sparkles stand 30° apart, and since y grows downwards a quarter turn points down.
  const engine::Vec2 p3 = v->preview()->sparkle_at(3);  // 90°: bottom of the ellipse
  EXPECT_NEAR(p3.x, 250, 1e-9);
  EXPECT_NEAR(p3.y, 416 + 240, 1e-9);
  int children = v->child_count();
  EXPECT_NEAR(v->preview()->opacity(), 0, 1e-12);
  // Half opacity after 0.21 s puts the full fade at about 0.42 s. The steps of 0.01 s keep the
  // error within the tolerance.
  w.tree.advance(0.21, 0.01);
  EXPECT_NEAR(v->preview()->opacity(), 0.5, 0.03);
  w.tree.advance(1.0, 0.01);
  EXPECT_EQ(v->preview()->opacity(), 1);
  // By now 2.51 s have passed in total. The preview has removed itself from the view, and
  // preview() is back to null with nobody having closed it.
  w.tree.advance(1.3, 0.01);
  EXPECT_EQ(v->preview(), nullptr);
  EXPECT_EQ(v->child_count(), children - 1);
  v->preview_polaris_item("profile_frame:starlight");
  EXPECT_EQ(v->preview()->colour().to_hex(), engine::Color::hex("b39aff").to_hex());
}

// A host that only announces pauses.
class PauseHost : public test::StageHost {
 public:
  // The view is never handed this host, so it can be found only through the group.
  PauseHost() { add_to_group(std::string(GROUP)); }
};

TEST(StageView, AppPauseDropsThePointerAndSetRebuildsKeepTheHeroShadow) {
  ViewWorld w;
  // The host is made first, so that it is already in the tree when the view enters and can connect
  // to its signals.
  auto* host = w.tree.root()->make_child<PauseHost>();
  StageView* v = w.view();
  int taps = 0;
  v->hero_tapped.connect([&] { ++taps; });
  v->gui_input(touch(0, true, {200, 300}));
  ASSERT_TRUE(v->tracking());
  host->app_paused.emit();
  EXPECT_FALSE(v->tracking());
  // The pause ended the press, so this late release belongs to nothing and must not count as a
  // tap.
  v->gui_input(touch(0, false, {200, 300}));
  EXPECT_EQ(taps, 0);
  // The set rebuilds on its own; the hero's shadow belongs to the stage and stays.
  engine::MeshInstance3D* shadow = v->stage()->hero_shadow;
  // A new seed queues a rebuild that throws out the set's own props. The frame below carries it
  // out, after which the shadow must still be the same node under the same parent.
  v->stage()->props->set_layout_seed(77);
  w.frames();
  EXPECT_EQ(v->stage()->hero_shadow, shadow);
  EXPECT_EQ(shadow->parent(), v->stage());
  EXPECT_TRUE(shadow->visible);
}

// --- renders ---

struct StageRender : ::testing::Test {
  void SetUp() override {
    // The skip leaves SetUp early with backend and w still null. The test body is then not run,
    // but TearDown is.
    if (!test::gl()) GTEST_SKIP() << "no GL: " << engine::OffscreenGlContext::last_error();
    backend = std::make_unique<engine::GlViewport3DBackend>();
    ASSERT_TRUE(backend->ok());
    w = std::make_unique<ViewWorld>();
  }
  void TearDown() override {
    // gl() also makes the context current again, which the backend needs to release its GL
    // objects. The world goes first, so the views are gone before the backend that drew them.
    if (test::gl()) {
      w.reset();
      backend.reset();
    }
  }
  engine::Image render(StageView* v) {
    // The render has to be asked for before the pass runs, otherwise get_image() could return an
    // earlier picture.
    v->viewport()->request_render();
    engine::render_sub_viewports(w->tree, *backend);
    return v->viewport()->get_image();
  }
  std::unique_ptr<engine::GlViewport3DBackend> backend;
  std::unique_ptr<ViewWorld> w;
};

// Pixel of a world point through a stage camera.
engine::Vec2 project(const engine::Camera3D& cam, engine::Vec3 p, int width, int height) {
  // Into camera space, where points in front of the camera have a negative z. The point must lie
  // in front, since the division below has no guard.
  const engine::Vec3 c = cam.global_transform().affine_inverse().xform(p);
  // Focal length in pixels. The full vertical angle is in degrees, so pi / 360 both halves it and
  // turns it into radians. For 45° and a height of 600 this is 300 / tan(22.5°), about 724.
  const double f = (height / 2.0) / std::tan(cam.fov * std::numbers::pi / 360);
  // y is subtracted because image rows run downwards while camera y points up.
  return {width / 2.0 + c.x / -c.z * f, height / 2.0 - c.y / -c.z * f};
}

TEST_F(StageRender, VillageLobby) {
  w->settings->set_graphics("graphics_quality", "extreme_plus");
  StageView* v = w->view([](StageView& s) { s.initial_skin = 24; }, {1280, 720});
  w->frames(2);
  ASSERT_EQ(v->stage()->props->detail(), 2);
  ASSERT_EQ(v->stage()->props->visual_grade(), 4);
  // The pixel positions below assume the full size, so a shrunken viewport has to stop the test
  // here.
  ASSERT_EQ(v->viewport()->width(), 1280);
  const engine::Image shown = render(v);
  test::save(shown, "stage_village_lobby");
  // No frame passes between the two pictures, so clouds, flags and trees stand still and the
  // differing pixels come from hiding the hero.
  v->set_hero_visible(false);
  const engine::Image hidden = render(v);
  test::save(hidden, "stage_village_lobby_nohero");
  // The hero's pixels lie inside the tap zone.
  int inside = 0, outside = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      if (test::dist(shown.get_pixel(x, y), hidden.get_pixel(x, y)) > 0.15) {
        // In pixels x 461 to 819 and y 159 to 633, the same fractions that bound the tap zone in
        // PointerCases.
        const bool in = x >= 0.36 * 1280 && x <= 0.64 * 1280 && y >= 0.22 * 720 && y <= 0.88 * 720;
        (in ? inside : outside)++;
      }
  EXPECT_GT(inside, 4000);
  // A few differing pixels may fall outside, up to a twentieth of those inside.
  EXPECT_LT(outside, inside / 20);
  // Sky along the top, grass in the bottom corners.
  for (int x : {10, 640, 1270}) {
    const engine::Color c = shown.get_pixel(x, 4);
    EXPECT_GT(c.b, c.r) << x;
    EXPECT_GT(c.b, 0.6) << x;
  }
  for (int x : {8, 1271}) {
    const engine::Color c = shown.get_pixel(x, 712);
    EXPECT_GT(c.g, c.r) << x;
    EXPECT_GT(c.g, c.b) << x;
  }
  // The sign's dark label where the camera projects it.
  auto* label = v->stage()->props->sign_label;
  ASSERT_NE(label, nullptr);
  // The label's place is computed from the camera, so the check follows a moved sign or preset.
  // The window around it is 41 by 17 pixels.
  const engine::Vec2 at = project(*v->stage()->camera, label->global_position(), 1280, 720);
  int dark = 0;
  for (int y = int(at.y) - 8; y <= int(at.y) + 8; ++y)
    for (int x = int(at.x) - 20; x <= int(at.x) + 20; ++x) {
      const engine::Color c = shown.get_pixel(x, y);
      // The comparison is made on the weighted brightness sum, and the resulting bool adds 0 or 1.
      // Red above blue rules out neutral and bluish dark pixels.
      dark += 0.3 * c.r + 0.59 * c.g + 0.11 * c.b < 0.5 && c.r > c.b;  // brown ink, not board
    }
  EXPECT_GT(dark, 10) << at.x << " " << at.y;
}

TEST_F(StageRender, TransparentPartyPodium) {
  w->settings->set_graphics("graphics_quality", "ultra");
  StageView* v = w->view([](StageView& s) {
    s.variant = "podium_v3";
    s.camera_preset = "party";
    s.transparent = true;
    s.initial_skin = 29;
    s.auto_wave_override = 0;
  }, {300, 600});
  w->frames(2);
  const engine::Image a = render(v);
  test::save(a, "stage_party_podium");
  // Exactly 0, not just small: nothing of the set, the sky or the fog may reach the corners.
  for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 599}, {299, 599}}) EXPECT_EQ(a.get_pixel(x, y).a, 0);
  // Gold rim at the podium's front edge.
  const engine::Vec2 rim = project(*v->stage()->camera, {0, VillageProps::PODIUM_V3_TOP, VillageProps::PODIUM_V3_R}, 300, 600);
  // The tolerance is a sum over three channels and leaves room for the lighting. If the 7 by 7
  // window held no pixel of enough alpha, nearest() would return 1e9 and the check would fail.
  EXPECT_LT(test::nearest(a, int(rim.x), int(rim.y), 3, engine::Color::hex("f2c25a")), 0.45);
  // The bulbs change colour between frames.
  const engine::Vec2 bulb = project(*v->stage()->camera,
                                    {0, 0.62 * VillageProps::PODIUM_V3_TOP, VillageProps::PODIUM_V3_R + 0.025}, 300, 600);
  // Twelve frames are 0.2 s, which moves the bulb wave by 4 * 0.2 = 0.8 radians, enough for a
  // visible change.
  w->frames(12);
  const engine::Image b = render(v);
  int changed = 0;
  for (int y = int(bulb.y) - 3; y <= int(bulb.y) + 3; ++y)
    for (int x = int(bulb.x) - 3; x <= int(bulb.x) + 3; ++x)
      changed += test::dist(a.get_pixel(x, y), b.get_pixel(x, y)) > 0.05;
  // More than 3 of the 49 pixels must differ, so a single flickering edge pixel is not enough.
  EXPECT_GT(changed, 3);
}

TEST_F(StageRender, StudioBackdropIsPink) {
  StageView* v = w->view([](StageView& s) {
    s.variant = "studio";
    s.camera_preset = "showroom";
  }, {640, 480});
  w->frames(2);
  const engine::Image img = render(v);
  test::save(img, "stage_studio");
  // A point near the upper left corner, away from the hero in the middle, so that the backdrop
  // itself is measured.
  const engine::Color c = img.get_pixel(40, 60);
  EXPECT_GT(c.r, c.g + 0.05);
  EXPECT_GT(c.r, 0.8);
}

}  // namespace
}  // namespace tumblo
