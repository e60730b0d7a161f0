// The run HUD: top bar texts, toasts, float texts, the three panels and their buttons, and
// off-screen renders of the panels at 1280 × 720 under test-output/race.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/services/settings.hpp"
#include "src/ui/ui_icon.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

// The first node named `name` below `root`, depth first.
engine::Node* find(engine::Node* root, const std::string& name) {
  // A null root gives null back, so a search below a panel that isn't open ends as a missing node
  // and a failed check, not a crash.
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (const auto& c : root->children())
    if (engine::Node* hit = find(c.get(), name)) return hit;
  return nullptr;
}

// Emits the button's signal directly, with no hit test or pointer event, so it proves what the
// button does and not that it can be reached. The ASSERT leaves only this helper; the calling test
// runs on after a missing button.
void press(engine::Node* root, const std::string& name) {
  auto* b = dynamic_cast<engine::BaseButton*>(find(root, name));
  ASSERT_NE(b, nullptr) << name;
  b->pressed.emit();
}

std::string label_text(engine::Node* root, const std::string& name) {
  auto* l = dynamic_cast<engine::Label*>(find(root, name));
  return l ? l->text() : "<none>";
}

TEST(RaceHudBar, TitlesByRunType) {
  struct Case {
    Json params;
    std::string prefix;
  } cases[] = {
      {Json{{"level", 0}}, "LV 1 • "},
      {Json{{"level", 1000}}, "STAGE 1 • "},
      {Json{{"level", 1005}, {"daily", true}}, "TANTANGAN HARIAN • "},
  };
  for (const Case& k : cases) {
    RaceShell shell(k.params);
    ASSERT_NE(shell.race, nullptr);
    RaceHud* hud = shell.race->hud;
    std::string name = engine::str_of(shell.race->current, "name");
    EXPECT_EQ(hud->title_text(), k.prefix + name) << k.params.dump();
    EXPECT_EQ(label_text(hud->root(), "Title"), k.prefix + name);
    // The objective line stays empty during the countdown, the clock at zero.
    EXPECT_EQ(hud->objective_text(), "");
    EXPECT_EQ(label_text(hud->root(), "Time"), "00:00");
    shell.start();
    shell.steps(2);
    EXPECT_FALSE(hud->objective_text().empty()) << k.params.dump();
    EXPECT_EQ(label_text(hud->root(), "Objective"), hud->objective_text());
  }
}

TEST(RaceHudBar, ClockStarsHeartsAndCoins) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  RaceHud* hud = g->hud;
  shell.steps(2);
  EXPECT_EQ(hud->objective_text(), "Capai garis finis!");
  g->elapsed = 125.7;
  // The clock drops the fraction: 125.7 s plus one short step is still 125 whole seconds, 2 × 60 +
  // 5, so "02:05". Rounding would give "02:06".
  shell.steps(1);
  EXPECT_EQ(label_text(hud->root(), "Time"), "02:05");
  shell.game().data()["coins"] = 1234567;
  g->stars = 2;
  g->lives = 1;
  // The coins, stars and lives above are written straight into the data, so the HUD is told to
  // read them again before the labels and icons are checked.
  hud->refresh();
  EXPECT_EQ(label_text(hud->root(), "Coins"), "1.234.567");
  // Two gold stars, one heart lit.
  int gold = 0, hearts = 0;
  std::vector<UiIcon*> icons;
  // A std::function and not a plain auto lambda, because the walk calls itself by name.
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (auto* i = dynamic_cast<UiIcon*>(n)) icons.push_back(i);
    for (const auto& c : n->children()) walk(c.get());
  };
  walk(find(hud->root(), "Stats"));
  for (UiIcon* i : icons) {
    // Stars and hearts are both UiIcon nodes under "Stats", so only their colour tells them apart.
    // The comparison is exact: an unlit icon in another shade counts for neither.
    if (i->color == Color::hex("ffc93c")) ++gold;
    if (i->color == Color::hex("ff6b6b")) ++hearts;
  }
  EXPECT_EQ(gold, 2);
  EXPECT_EQ(hearts, 1);
  // The objective line follows the boss while it guards the finish.
  g->boss_defeated = false;
  // The objective gets 20 steps to change where the clock above had one, so this check doesn't
  // demand that the line follows on the very next step.
  shell.steps(20);
  EXPECT_EQ(hud->objective_text(), "Kalahkan Raja Troll!");
}

TEST(RaceHudToast, PlankTimerAndFloats) {
  RaceShell shell;
  RaceHud* hud = shell.race->hud;
  // Counted first, since the run may have shown toasts of its own by now; the check is on the
  // difference.
  int before = hud->toast_count();
  hud->show_toast("");
  EXPECT_EQ(hud->toast_count(), before);  // nothing for an empty message
  shell.start();
  shell.steps(5);
  hud->show_toast("Halo pelari", 1.0);
  auto* plank = dynamic_cast<engine::Control*>(find(hud->root(), "Toast"));
  ASSERT_NE(plank, nullptr);
  EXPECT_TRUE(plank->visible());
  EXPECT_NEAR(plank->position().y, 96, 0.5);
  // Left edge plus half the width is the plank's middle, and 640 is half of the 1280 px screen.
  EXPECT_NEAR(plank->position().x + plank->size().x / 2, 640, 1);
  EXPECT_GE(plank->size().x, 520);
  // A toast shown while paused waits for the run to resume.
  shell.race->pause_game();
  shell.steps(20);
  // No step runs between showing the toast and pausing, so its full second must still be there,
  // exactly, after 20 paused steps.
  EXPECT_DOUBLE_EQ(hud->toast_left(), 1.0);
  shell.race->resume_game();
  // At 60 steps a second, 60 steps use up the 1.0 s; the 61st covers a remainder left by adding up
  // fractions.
  shell.steps(61);
  EXPECT_EQ(hud->toast_left(), 0.0);
  // The timer reaching zero and the plank disappearing are checked apart, with 20 more steps
  // allowed for the plank to go.
  shell.steps(20);
  EXPECT_FALSE(plank->visible());
  // A long toast wraps inside the plank.
  std::string long_text;
  // 20 × 13 characters make 260, too many for one line. The width limit of 1244 px and the height
  // above 60 px together show that the text wrapped and didn't just stretch the plank.
  for (int i = 0; i < 20; ++i) long_text += "kata panjang ";
  hud->show_toast(long_text);
  EXPECT_LT(plank->size().x, 1280 - 36);
  EXPECT_GT(plank->size().y, 60);
  // Float texts rise and go away.
  shell.race->stomp(shell.race->player->global_position());
  EXPECT_EQ(hud->float_count(), 1);
  shell.steps(90);
  EXPECT_EQ(hud->float_count(), 0);
}

TEST(RaceHudPanel, PauseSwitchesAndButtons) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  RaceHud* hud = g->hud;
  g->pause_game();
  ASSERT_EQ(hud->panel(), "pause");
  EXPECT_FALSE(hud->pads_visible());
  engine::Node* panel = hud->panel_node();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(label_text(panel, "Title"), "JEDA");
  EXPECT_EQ(label_text(panel, "Subtitle"), "Progres koin & checkpoint tetap aman.");
  auto* vib = dynamic_cast<engine::BaseButton*>(find(panel, "Switch_vibration"));
  ASSERT_NE(vib, nullptr);
  EXPECT_TRUE(vib->is_pressed());
  vib->set_pressed(false);
  // The fallback passed here is true, so a switch that failed to store its value would read true
  // and fail the check.
  EXPECT_EQ(Settings::get(shell.tree)->get_value("vibration", true), Json(false));
  // Panel buttons are found by "Button_" plus the caption, spaces included, as in "Button_Coba
  // Lagi". Changing a caption therefore breaks these lookups.
  for (const char* b : {"Button_Keluar", "Button_Ulangi", "Button_Lanjut"})
    EXPECT_NE(find(panel, b), nullptr) << b;
  press(panel, "Button_Lanjut");
  EXPECT_FALSE(g->paused);
  EXPECT_EQ(hud->panel(), "");
  EXPECT_TRUE(hud->pads_visible());
  // The top bar's pause button pauses.
  press(hud->root(), "PauseButton");
  EXPECT_TRUE(g->paused);
}

TEST(RaceHudPanel, GameOverAndResultsByRunType) {
  {
    RaceShell shell(Json{{"level", 1000}});
    shell.start();
    RaceHud* hud = shell.race->hud;
    // Opened directly, without spending the lives, so the record line shows the untouched state:
    // level 1000 reads as stage 1 and the stored record is still 0.
    hud->show_game_over();
    engine::Node* panel = hud->panel_node();
    EXPECT_EQ(label_text(panel, "Title"), "NYAWA HABIS");
    EXPECT_EQ(label_text(panel, "Record"), "Kamu sampai stage 1. Rekor: stage 0.");
    EXPECT_NE(find(panel, "Button_Coba Lagi"), nullptr);
  }
  struct Case {
    Json params;
    Json result;
    std::string title;
    std::vector<std::string> buttons;
    std::string line;
  } cases[] = {
      {Json{{"level", 0}},
       Json{{"coins", 45}},
       "LEVEL SELESAI!",
       {"Button_Peta", "Button_Ulangi", "Button_Lanjut"},
       ""},
      {Json{{"level", 1000}},
       Json{{"coins", 30}},
       "STAGE BERES!",
       {"Button_Keluar", "Button_Stage Berikut"},
       ""},
      {Json{{"level", 1005}, {"daily", true}},
       Json{{"coins", 0}, {"repeat", true}},
       "STAGE BERES!",
       {"Button_Selesai"},
       "Hadiah Tantangan Harian sudah diambil hari ini."},
  };
  for (const Case& k : cases) {
    RaceShell shell(k.params);
    shell.start();
    RaceGame* g = shell.race;
    g->stars = 2;
    g->run_deaths = 4;
    // The panel draws on two sources: the coins and the repeat flag come in the result passed
    // here, the stars and deaths from the game, which is why those are set first.
    g->hud->show_result(k.result);
    engine::Node* panel = g->hud->panel_node();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(label_text(panel, "Title"), k.title);
    EXPECT_EQ(label_text(panel, "Value_Koin didapat"),
              "+" + std::to_string(k.result["coins"].get<int>()));
    EXPECT_EQ(label_text(panel, "Value_Jatuh / kena"), "4");
    // Best time and star row belong to level runs only; an endless run must not have the nodes at
    // all, so their presence is compared with the run type.
    EXPECT_EQ(find(panel, "Value_Waktu terbaik") != nullptr, !g->endless) << k.params.dump();
    for (const std::string& b : k.buttons) EXPECT_NE(find(panel, b), nullptr) << b;
    if (!k.line.empty()) {
      EXPECT_EQ(label_text(panel, "Line"), k.line);
    }
    EXPECT_EQ(find(panel, "Stars") != nullptr, !g->endless);
    // Stars light 0.35 s apart; endless runs still chime.
    size_t sounds = g->sounds.size();
    // 20 steps are 0.33 s, just short of the first star at 0.35 s. The 30 after them reach 0.83 s,
    // past the second at 0.70 s. The sound count is taken after the panel opens, so the two added
    // are the chimes.
    shell.steps(20);
    EXPECT_LE(g->hud->result_stars_lit(), 0);
    shell.steps(30);
    EXPECT_EQ(g->sounds.size(), sounds + 2);
    EXPECT_EQ(g->hud->result_stars_lit(), g->endless ? 0 : 2);
  }
}

TEST(RaceHudPanel, FirstClearResultShowsFortyFive) {
  RaceShell shell;
  shell.start();
  RaceGame* g = shell.race;
  g->elapsed = 42;
  g->complete_level();
  ASSERT_EQ(g->hud->panel(), "result");
  // The panel shows what complete_level() worked out, not a result made up by the test. 45 is also
  // the sum the level-zero playthrough expects on top of its pickups.
  EXPECT_EQ(label_text(g->hud->panel_node(), "Value_Koin didapat"), "+45");
  // The best time already includes this run.
  EXPECT_NE(label_text(g->hud->panel_node(), "Value_Waktu terbaik"), "-");
}

struct HudRender : OffscreenRace<RaceShell> {
  using OffscreenRace::OffscreenRace;
  // Weighs the stored channel values as they are, which is enough to compare one pixel before and
  // after. The contrast test needs linear light and uses relative_luminance() instead.
  double lum(int x, int y) const {
    Color p = last.get_pixel(x, y);
    return 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
  }
};

TEST(RaceHudRender, ThePanels) {
  struct Case {
    std::string name;
    Json params;
  } cases[] = {{"hud_pause", Json{{"level", 0}}},
               {"hud_game_over", Json{{"level", 1000}}},
               {"hud_result", Json{{"level", 0}}}};
  for (const Case& k : cases) {
    HudRender r(k.params);
    // The skip returns from the whole test, so the remaining cases are not tried either.
    if (!r.device) GTEST_SKIP() << "no GL context";
    r.reduce_motion(true);
    r.start();
    r.steps(10);
    ASSERT_TRUE(r.shot(k.name + "_before"));
    // The same pixel is read again once the panel is open. The limit is relative because the
    // world's brightness there isn't fixed: 0.5 before must fall below 0.35.
    double ground = r.lum(400, 600);
    if (k.name == "hud_pause") r.race->pause_game();
    if (k.name == "hud_game_over") r.race->hud->show_game_over();
    if (k.name == "hud_result") {
      r.race->stars = 3;
      r.race->complete_level();
    }
    // 90 steps, 1.5 s, let the dim and the panel settle before the picture is taken.
    r.steps(90);
    ASSERT_TRUE(r.shot(k.name));
    // The dim darkens the world at the edge; the panel's cream fills the centre.
    EXPECT_LT(r.lum(400, 600), ground * 0.7) << k.name;
    // The screen's centre: strong red that also exceeds blue means a warm, light colour and not
    // the dimmed world.
    Color mid = r.last.get_pixel(640, 360);
    EXPECT_GT(mid.r, 0.8) << k.name;
    EXPECT_GT(mid.r, mid.b) << k.name;
    // The pads are hidden under the panel: the jump pad's green is gone.
    const auto& pad = r.race->hud->pads()[2];
    // Sampled three tenths of the width right of and below the centre, on the pad's face but clear
    // of its middle. Green must lead both other channels by over 0.1 to count as the pad.
    Color at_pad = r.last.get_pixel(static_cast<int>(pad.centre.x + pad.width * 0.3),
                                    static_cast<int>(pad.centre.y + pad.width * 0.3));
    EXPECT_FALSE(at_pad.g > at_pad.r + 0.1 && at_pad.g > at_pad.b + 0.1) << k.name;
  }
}

TEST(RaceHudRender, TopBarAndToken) {
  HudRender r(Json{{"level", 0}});
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.start();
  r.steps(10);
  r.race->hud->show_toast("Ambil semua koin!");
  r.steps(20);
  ASSERT_TRUE(r.shot("hud_top_bar"));
  // The heart red near the top right, the toast plank below the bar.
  bool heart = false;
  // The loops search the stats corner for ff6b6b, about (1.0, 0.42, 0.42). The flag sits in both
  // conditions because a break would leave only the inner loop.
  for (int y = 12; y < 90 && !heart; ++y)
    for (int x = 1000; x < 1262 && !heart; ++x) {
      Color p = r.last.get_pixel(x, y);
      heart =
          std::abs(p.r - 1.0) < 0.08 && std::abs(p.g - 0.42) < 0.08 && std::abs(p.b - 0.42) < 0.08;
    }
  EXPECT_TRUE(heart);
}

// Relative luminance of an sRGB colour, as contrast ratios are measured.
double relative_luminance(const Color& c) {
  // Undoes the sRGB curve, with a straight piece for the darkest values. A stored 0.5 is only
  // about 0.214 in linear light.
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  // The weights add up to 1, so white has luminance 1; the contrast formula below relies on that
  // for its 1.05.
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

TEST(RaceHudRender, ToastTextReadsOnThePlank) {
  HudRender r(Json{{"level", 0}});
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.start();
  r.steps(10);
  r.race->hud->show_toast("Lari ke kanan, lompati celah, kumpulkan koin!");
  r.steps(20);
  ASSERT_TRUE(r.shot("hud_toast"));
  auto* plank = dynamic_cast<engine::Control*>(find(r.race->hud->root(), "Toast"));
  ASSERT_NE(plank, nullptr);
  const engine::Rect2 box = plank->global_rect();
  // The boards inside the rim, away from the glyphs: every pixel that is not text.
  double board = 0;
  int boards = 0, glyphs = 0;
  for (int y = static_cast<int>(box.position.y + 12); y < static_cast<int>(box.end().y - 14); ++y)
    for (int x = static_cast<int>(box.position.x + 20); x < static_cast<int>(box.end().x - 20);
         ++x) {
      const Color p = r.last.get_pixel(x, y);
      // Only near-white pixels count as text. The softened glyph edges fall to the board's side
      // and brighten its average, which lowers the measured contrast and makes the check stricter.
      if (p.r > 0.93 && p.g > 0.93 && p.b > 0.93) {
        ++glyphs;
        continue;
      }
      board += relative_luminance(p);
      ++boards;
    }
  // Also guards the division by boards below.
  ASSERT_GT(boards, 0);
  EXPECT_GT(glyphs, 200);  // the white text is drawn
  // White text on the plank keeps a contrast of at least 4.5 : 1.
  const double contrast = 1.05 / (board / boards + 0.05);
  // Solved for the board, 4.5 allows an average luminance of at most 1.05 / 4.5 - 0.05, about
  // 0.183.
  EXPECT_GE(contrast, 4.5);
}

}  // namespace
}  // namespace tumblo::test
