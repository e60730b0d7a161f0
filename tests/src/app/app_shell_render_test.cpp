// Off-screen renders of the shell: the intro, the boot screen mid-load and a confirm dialog,
// written under test-output/app for a person to look at and checked for what must be visible.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/sub_viewport_renderer.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/app/boot_screen.hpp"
#include "src/app/qev_intro.hpp"
#include "src/ui/screen_base.hpp"
#include "src/services/realtime_fps_counter.hpp"
#include "tests/src/app/app_shell_fixture.hpp"

namespace {

using engine::Color;

struct ShellRender : tumblo::test::AppShell {
  std::unique_ptr<engine::GlRenderDevice> device;
  std::unique_ptr<engine::SubViewportRenderer> step3d;
  engine::Image last;

  explicit ShellRender(bool headless, engine::Vec2 size = {960, 540}) : AppShell(headless, size) {
    device = engine::GlRenderDevice::create_offscreen(static_cast<int>(size.x),
                                                      static_cast<int>(size.y));
    // The windowed program's 3D step: on the device's context, into the shown textures.
    if (device) step3d = std::make_unique<engine::SubViewportRenderer>(*device);
  }
  // GPU objects of the scene go while the context still exists.
  ~ShellRender() {
    if (device) device->make_current();
    gui->free_now();
  }
  void frames(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      tree.advance(1.0 / 60);
      // The windowed draw hook: the 3D step, then the page (laid out as it draws).
      if (step3d) step3d->render(tree);
      gui->update_layout();
    }
  }
  bool shot(const std::string& name) {
    gui->render(*device);
    last = gui->read_back(*device);
    const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "app";
    std::filesystem::create_directories(dir);
    return engine::save_png((dir / (name + ".png")).string(), last);
  }
  // The 960 × 540 window shows the 1280 × 720 layout at 0.75 px per unit: positions below are
  // in units and sampled at the pixel they land on.
  Color at(double x, double y) const {
    const double k = gui->content_scale();
    return last.get_pixel(static_cast<int>(x * k), static_cast<int>(y * k));
  }
  double coverage(int x0, int y0, int w, int h, const Color& bg, double tol = 0.1) const {
    const double k = gui->content_scale();
    const int px0 = static_cast<int>(x0 * k), py0 = static_cast<int>(y0 * k);
    const int pw = static_cast<int>(w * k), ph = static_cast<int>(h * k);
    int hit = 0, all = 0;
    for (int y = py0; y < py0 + ph; ++y)
      for (int x = px0; x < px0 + pw; ++x) {
        const Color c = last.get_pixel(x, y);
        ++all;
        if (std::abs(c.r - bg.r) > tol || std::abs(c.g - bg.g) > tol || std::abs(c.b - bg.b) > tol)
          ++hit;
      }
    return all ? static_cast<double>(hit) / all : 0;
  }
};

TEST(ShellRender, BootMidLoadShowsFamilyBarAndNote) {
  ShellRender r(true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  tumblo::BootScreen* boot = nullptr;
  for (int i = 0; i < 120 && !(boot && boot->steps_done() >= 2); ++i) {
    r.frames(1.0 / 60);
    boot = dynamic_cast<tumblo::BootScreen*>(r.router().current());
  }
  ASSERT_NE(boot, nullptr);
  r.host->set_wipe(0);  // the picture shows the screen, not the opening wipe
  ASSERT_TRUE(r.shot("boot_mid_load"));
  EXPECT_LT(boot->steps_done(), 5);
  // The sky at the top, the family picture with its colours, the gold bar partly filled.
  EXPECT_NEAR(r.at(640, 4).b, Color::hex("8fd3f4").b, 0.08);
  const engine::Rect2 fam = boot->family()->global_rect();
  EXPECT_GT(r.coverage(static_cast<int>(fam.position.x), static_cast<int>(fam.position.y),
                       static_cast<int>(fam.size.x), static_cast<int>(fam.size.y), r.at(640, 4)),
            0.2);
  const engine::Rect2 bar = boot->bar()->global_rect();
  const Color left = r.at(static_cast<int>(bar.position.x + 6), static_cast<int>(bar.center().y));
  EXPECT_NEAR(left.r, Color::hex("ffc93c").r, 0.08);
  EXPECT_NEAR(left.g, Color::hex("ffc93c").g, 0.1);
  EXPECT_FALSE(boot->note()->text().empty());
}

TEST(ShellRender, ConfirmDialogOverTheScreen) {
  ShellRender r(true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.frames(2.0);
  r.host->confirm("Keluar dari game?", "Progres kamu sudah tersimpan otomatis.", "Keluar", nullptr,
                  "Main lagi", "DangerButton");
  r.frames(0.5);
  ASSERT_TRUE(r.shot("confirm_dialog"));
  engine::Node* d = r.host->dialogs()->get_child(-1);
  auto* panel = d->find_as<engine::Control>("Panel");
  const engine::Rect2 p = panel->global_rect();
  EXPECT_NEAR(p.size.x, 560, 1);
  // The cream panel in its middle, the dimmed screen outside it.
  const Color mid = r.at(static_cast<int>(p.center().x), static_cast<int>(p.position.y + 50));
  EXPECT_GT(mid.r, 0.9);
  EXPECT_GT(mid.g, 0.85);
  const Color dimmed = r.at(10, 10);
  EXPECT_LT(dimmed.b, Color::hex("8fd3f4").b - 0.2);
  // The red Keluar button.
  auto* ok = d->find_as<engine::Control>("Ok");
  const engine::Rect2 o = ok->global_rect();
  const Color red = r.at(static_cast<int>(o.position.x + 16), static_cast<int>(o.center().y));
  EXPECT_GT(red.r, 0.8);
  EXPECT_LT(red.g, 0.6);
}

// The player-name dialog shows the name in the middle of its field.
TEST(ShellRender, NameDialogCentresTheName) {
  ShellRender r(true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.frames(2.0);
  r.host->edit_profile_name();
  auto* field = r.host->dialogs()->get_child(-1)->find_as<engine::LineEdit>("NameField");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->horizontal_alignment(), engine::HAlign::Center);
  field->set_text("Budi");
  field->release_focus();  // no caret or selection beside the letters
  r.frames(0.5);
  ASSERT_TRUE(r.shot("name_dialog"));
  // The dark letters inside the white field, inset past its border.
  const engine::Rect2 f = field->global_rect();
  int lo = 1 << 30, hi = -1;
  for (int y = static_cast<int>(f.position.y) + 6; y < static_cast<int>(f.end().y) - 6; ++y)
    for (int x = static_cast<int>(f.position.x) + 6; x < static_cast<int>(f.end().x) - 6; ++x) {
      const Color c = r.at(x, y);
      if (c.r + c.g + c.b < 1.2) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
  ASSERT_GE(hi, lo) << "no letters drawn";
  EXPECT_GT(hi - lo, 20);  // a word, not a stray pixel
  EXPECT_NEAR((lo + hi) / 2.0, f.center().x, 4.0);
}

TEST(ShellRender, IntroShowsTheLogoOverTheDarkBackdrop) {
  ShellRender r(false);
  if (!r.device) GTEST_SKIP() << "no GL context";
  auto* intro = r.host->intro_layer()->find_as<tumblo::QevIntro>("QevIntro");
  ASSERT_NE(intro, nullptr);
  r.frames(1.9);
  ASSERT_TRUE(r.shot("intro"));
  const Color corner = r.at(4, 4);
  EXPECT_LT(corner.r + corner.g + corner.b, 0.3);  // the dark backdrop
  ASSERT_NE(intro->film_viewport(), nullptr);
  EXPECT_GT(intro->film_viewport()->render_count(), 0u);
  // The 3D picture is drawn straight into the texture the film shows, never copied.
  const std::shared_ptr<engine::Texture>& film = intro->film_viewport()->texture();
  EXPECT_TRUE(film->is_render_target());
  auto* film_rect = intro->find_as<engine::TextureRect>("Film");
  ASSERT_NE(film_rect, nullptr);
  EXPECT_EQ(film_rect->texture(), film);
  const engine::Image picture = intro->film_viewport()->get_image();
  int lit = 0;
  for (int y = 0; y < picture.height; y += 4)
    for (int x = 0; x < picture.width; x += 4) lit += picture.get_rgba8(x, y)[3] > 0 ? 1 : 0;
  EXPECT_GT(lit, 0);
  EXPECT_GT(r.coverage(280, 120, 400, 300, corner, 0.15), 0.05);  // the logo in the middle
  EXPECT_GT(intro->layer_opacity("Mark"), 0.9);
}

// A plain light screen standing in for the lobby.
class PlainScreen : public tumblo::ScreenBase {
 public:
  PlainScreen() : ScreenBase("Plain") {
    auto* fill = make_child<engine::ColorRect>(Color(0.9, 0.9, 0.9), "Fill");
    fill->set_anchors_preset(engine::LayoutPreset::FullRect);
  }
};

TEST(ShellRender, FrameCounterShowsOverTheScreenWhenEnabled) {
  ShellRender r(true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  // Boot hands over to the lobby when it has loaded.
  r.router().register_scene("lobby", [] { return std::make_unique<PlainScreen>(); });
  for (int i = 0; i < 20 && r.router().current_name() != "lobby"; ++i) r.frames(0.5);
  r.frames(0.5);
  ASSERT_EQ(r.router().current_name(), "lobby");
  r.host->set_wipe(0);
  tumblo::Settings& settings = *tumblo::Settings::get(r.tree);
  const int cx = 640, cy = (tumblo::RealtimeFPSCounter::PANEL_TOP +
                            tumblo::RealtimeFPSCounter::PANEL_BOTTOM) /
                           2;
  ASSERT_TRUE(r.shot("fps_counter_off"));
  const Color off = r.at(cx - 90, cy);
  EXPECT_GT(off.r, 0.8);  // the screen

  settings.set_fps_counter_enabled(true);
  r.frames(1.0);
  ASSERT_TRUE(r.shot("fps_counter_on"));
  tumblo::RealtimeFPSCounter* counter = settings.fps_counter();
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(counter->visible);
  EXPECT_NE(counter->text.find("FPS"), std::string::npos);
  const engine::Rect2 panel = counter->panel()->global_rect();
  EXPECT_DOUBLE_EQ(panel.position.x, 640 - 100);
  EXPECT_DOUBLE_EQ(panel.size.x, 200);
  // The dark panel over the light screen, with its text.
  const Color fill = r.at(cx - 90, cy);
  EXPECT_NEAR(fill.r, tumblo::RealtimeFPSCounter::fill().r, 0.15);
  EXPECT_LT(fill.b + fill.g + fill.r, 1.2);
  EXPECT_GT(
      r.coverage(static_cast<int>(panel.position.x) + 20, static_cast<int>(panel.position.y) + 8,
                 160, static_cast<int>(panel.size.y) - 16, fill, 0.2),
      0.02);
  // Clicks pass through it to the screen.
  EXPECT_NE(r.gui->control_at(engine::Vec2(cx, cy) * r.gui->content_scale()), counter->panel());

  settings.set_fps_counter_enabled(false);
  r.frames(0.2);
  ASSERT_TRUE(r.shot("fps_counter_off_again"));
  EXPECT_GT(r.at(cx - 90, cy).r, 0.8);
}

}  // namespace
