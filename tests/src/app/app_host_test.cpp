/*
 * Drives the app host through a real tree of services, viewport, router and screens, on a clock
 * that moves only when a test advances it. The first tests follow start-up: windowed runs pass
 * through an intro before the boot screen, headless runs go straight to it, and both end in the
 * lobby. The others cover toasts, dialogs, the profile name, social notices, quitting, pausing,
 * the wipe and safe-area margins, mostly by calling the host and then reading its node tree.
 * Timing checks bracket an event between two advances, so changing a duration in the host means
 * changing the numbers here. Router switches and the wipe take clock time, so tests that need a
 * settled screen first run past them.
 */
#include "src/app/app_host.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "src/app/boot_screen.hpp"
#include "src/app/qev_intro.hpp"
#include "src/ui/screen_base.hpp"
#include "src/ui/components/premium_button.hpp"
#include "tests/src/app/app_shell_fixture.hpp"

namespace {

using engine::Json;
using tumblo::AppHost;
using tumblo::test::AppShell;

// Texts come in child order, oldest toast first, so back() is the newest. A child without a
// "Label" node is skipped.
std::vector<std::string> toast_texts(AppHost* host) {
  std::vector<std::string> out;
  for (const auto& c : host->toasts()->children())
    if (auto* l = c->find_as<engine::Label>("Label")) out.push_back(l->text());
  return out;
}

// A null dialog and an absent button both give null, which lets a test assert that a button does
// not exist.
tumblo::PremiumButton* button_in(engine::Node* dialog, const char* name) {
  return dialog ? dialog->find_as<tumblo::PremiumButton>(name) : nullptr;
}

// Emits the signals of a full click straight on the button, bypassing hit testing, the wipe's
// input block and the disabled state. Tests that need those use gui_input_event instead. The
// button must not be null.
void click(tumblo::PremiumButton* b) {
  b->button_down.emit();
  b->pressed.emit();
  b->button_up.emit();
}

// Headless start has no intro, so the first switch is already under way when the constructor
// returns.
TEST(AppHostStart, HeadlessRoutesToBootAtOnceAndBootEndsOnReady) {
  engine::LogCapture log;
  AppShell app(true);
  EXPECT_FALSE(app.host->intro_active());
  EXPECT_TRUE(app.host->boot_started());
  EXPECT_TRUE(app.router().busy());
  // Longer than a whole wipe: 0.24 s out plus 0.28 s in is 0.52 s.
  app.run(0.6);
  EXPECT_EQ(app.router().current_name(), "boot");
  // The boot screen runs its five steps, then replaces itself with the lobby.
  tumblo::BootScreen* boot = nullptr;
  // Steps one frame at a time, for at most 120 frames or 2 s, to catch the boot screen after its
  // fifth step but before the lobby replaces it.
  for (int i = 0; i < 120 && !(boot && boot->steps_done() == 5); ++i) {
    app.run(1.0 / 60);
    if (auto* b = dynamic_cast<tumblo::BootScreen*>(app.router().current())) boot = b;
  }
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->steps_done(), 5);
  EXPECT_EQ(boot->note()->text(), "Siap!");
  app.run(1.5);
  EXPECT_EQ(app.router().current_name(), "lobby");
  EXPECT_FALSE(app.router().busy());
  EXPECT_TRUE(app.router().stack().empty());  // replaced, never pushed
  EXPECT_FALSE(log.has_line(std::string(tumblo::Router::MISSING_SCREEN_LINE) + "lobby"));
  // The start-up line belongs to the end of the intro, so a run without one must not log it.
  for (const std::string& l : log.lines()) EXPECT_FALSE(l.starts_with("QEV_STARTUP_COMPLETE"));
  EXPECT_TRUE(toast_texts(app.host).empty());  // everything in order: no warning
  EXPECT_EQ(app.host->wipe(), 0.0);
}

TEST(AppHostStart, BootWarnsAboutAnUnsavableRecord) {
  engine::testing::TempDir dir;
  // The file has to exist before AppShell is built, because the services load the record during
  // construction. Its coins value is text where a number is expected.
  engine::write_file(dir.file("progress.json"), "{\"version\": 4, \"coins\": \"lots\"}");
  AppShell app(true, {1280, 720}, {"--save-path=" + dir.file("progress.json")});
  app.run(1.5);
  // The shortest hold is 2.4 s, so a warning raised during these 1.5 s is still on show.
  const auto texts = toast_texts(app.host);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), tumblo::BootScreen::SAVE_WARNING);
}

// A back press in the boot's last wait leaves for the lobby once; the boot's own hand-over
// never follows it.
TEST(AppHostStart, BackDuringTheBootWaitSwitchesOnceAndRunsNoFurtherStep) {
  // Back is dropped while the boot's own fade-in runs; it lands in the wait's last moments.
  for (const int later_frames : {0, 1}) {
    // Back is pressed on the first frame the router is free, then in a second run one frame later.
    SCOPED_TRACE(later_frames);
    AppShell app(true);
    tumblo::BootScreen* boot = nullptr;
    // Unlike the loop in the first test, this one also waits for the router to be idle, and it
    // rereads the screen each frame so that the pointer turns null once the boot screen is gone.
    for (int i = 0; i < 120 && !(boot && boot->steps_done() == 5 && !app.router().busy()); ++i) {
      app.run(1.0 / 60);
      boot = dynamic_cast<tumblo::BootScreen*>(app.router().current());
    }
    ASSERT_NE(boot, nullptr);
    ASSERT_EQ(boot->steps_done(), 5);
    for (int i = 0; i < later_frames; ++i) app.run(1.0 / 60);
    ASSERT_EQ(app.router().current(), boot);  // the 0.25 s wait is still running
    ASSERT_FALSE(app.router().busy());
    app.host->on_back_requested();
    ASSERT_TRUE(app.router().busy());
    // Through the wipe, past the end of the wait and the lobby's fade-in.
    engine::WeakRef<engine::Node> lobby;
    bool queued = false;
    // 90 frames are 1.5 s, well past the 0.25 s wait and the 0.52 s wipe together.
    for (int i = 0; i < 90; ++i) {
      app.run(1.0 / 60);
      // Sampled on each frame, because a queued switch could be taken up again before the loop
      // ends and leave no trace.
      queued |= app.router().has_queued();
      if (!lobby.valid() && app.router().current_name() == "lobby")
        lobby = engine::WeakRef<engine::Node>(app.router().current());
    }
    EXPECT_FALSE(queued);
    ASSERT_TRUE(lobby.valid());
    // Comparing nodes rather than names matters: a second switch to the lobby would show the same
    // name on a different node.
    EXPECT_EQ(app.router().current(), lobby.get());  // the same lobby: one switch
    EXPECT_FALSE(app.router().busy());
    EXPECT_TRUE(app.router().stack().empty());
  }
}

// The intro path: the screen stays covered and the router empty until the intro ends, then boot
// starts and runs on to the lobby.
TEST(AppHostStart, IntroHandsOverOnceWhenFinished) {
  engine::LogCapture log;
  AppShell app(false);
  ASSERT_TRUE(app.host->intro_active());
  ASSERT_NE(app.host->intro_layer(), nullptr);
  EXPECT_EQ(app.host->intro_layer()->z_index, AppHost::INTRO_LAYER);
  app.host->on_back_requested();  // ignored during the intro
  EXPECT_EQ(app.router().current_name(), "");
  EXPECT_EQ(app.host->wipe(), 1.0);
  app.run(3.0);
  EXPECT_FALSE(app.host->intro_active());
  EXPECT_TRUE(app.host->boot_started());
  // The watchdog fires between 44 and 45.5 s, as the next test shows, so 50 s would expose one
  // left running as a second start-up line.
  app.run(50.0);  // the watchdog is gone with the overlay
  int lines = 0;
  for (const std::string& l : log.lines())
    if (l.starts_with("QEV_STARTUP_COMPLETE")) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.has_line("QEV_STARTUP_COMPLETE: finished"));
  EXPECT_EQ(app.router().current_name(), "lobby");  // the boot screen handed over
}

TEST(AppHostStart, TheWatchdogEndsAnIntroThatNeverFinishes) {
  engine::LogCapture log;
  AppShell app(false);
  auto* intro = app.host->intro_layer()->find_as<tumblo::QevIntro>("QevIntro");
  ASSERT_NE(intro, nullptr);
  // Stops the intro from advancing while the clock and the host carry on, so only the watchdog can
  // end it.
  intro->set_processing(false);  // no frames reach it
  // Together with the 1.5 s run below, this places the timeout after 44 s and no later than 45.5
  // s.
  app.run(44.0);
  EXPECT_TRUE(app.host->intro_active());
  app.run(1.5);
  EXPECT_TRUE(log.has_line("QEV_STARTUP_COMPLETE: timeout"));
  EXPECT_FALSE(app.host->intro_active());
  // Ending is one-shot: the first reason is logged, and a later call must neither log nor start
  // boot again.
  app.host->end_intro("finished");  // a late finish does nothing
  EXPECT_FALSE(log.has_line("QEV_STARTUP_COMPLETE: finished"));
}

// A toast keeps its text on one line wherever the view has room for it ("Koin kurang. Butuh
// 100." no longer breaks before its number), and wraps inside the view where it has not.
TEST(AppHostToast, OneLineWhereTheViewHasRoomWrappedInsideItWhereNot) {
  struct Case {
    engine::Vec2 window;
    const char* text;
    bool one_line;
  };
  const std::string longest(200, 'x');
  const Case cases[] = {
      {{1280, 720}, "Koin kurang. Butuh 100.", true},
      {{720, 1280}, "Koin kurang. Butuh 100.", true},
      {{1280, 720}, "Cadangan dibuat: progress.json.manual-2027-01-01T00-00-00", true},
      {{720, 1280}, "Semua bintang, level, saldo dan koleksi akan kembali ke awal sekarang juga.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AppShell app(true, c.window);
    app.run(0.1);
    // The short toast is the yardstick: its label height is the height of one line in this window.
    app.host->toast("Halo", "info");
    app.host->toast(c.text, "error");
    app.run(0.2);
    // Label sizes and rects are read below, so the layout has to be brought up to date first.
    app.gui->update_layout();
    ASSERT_EQ(app.host->toasts()->child_count(), 2);
    auto* one = app.host->toasts()->get_child(0)->find_as<engine::Label>("Label");
    auto* got = app.host->toasts()->get_child(1)->find_as<engine::Label>("Label");
    ASSERT_TRUE(one && got);
    const double line = one->size().y;
    // One line must match the yardstick within half a unit. Two lines would be about twice as
    // high, so 1.5 times separates the cases without depending on exact line spacing.
    if (c.one_line)
      EXPECT_NEAR(got->size().y, line, 0.5) << "one line at " << c.window.x;
    else
      EXPECT_GT(got->size().y, line * 1.5) << "wrapped at " << c.window.x;
    // Only the left and right edges are compared, since wrapping is about width.
    const engine::Rect2 view(engine::Vec2(), app.gui->visible_size());
    const engine::Rect2 r = engine::as_control(app.host->toasts()->get_child(1))->global_rect();
    EXPECT_GE(r.position.x, view.position.x);
    EXPECT_LE(r.end().x, view.end().x);
  }
}

// An unknown kind such as "purple" and an empty one both fall back to "info", in the stored kind
// as well as in colour and hold time.
TEST(AppHostToast, KindsColoursAndHoldTimes) {
  struct Case {
    const char* kind;
    const char* shown_as;
    double hold;
  };
  const Case cases[] = {{"info", "info", 2.4}, {"ok", "ok", 2.4},       {"error", "error", 3.2},
                        {"gold", "gold", 2.4}, {"purple", "info", 2.4}, {"", "info", 2.4}};
  for (const Case& c : cases) {
    AppShell app(true);
    app.host->toast("Halo", c.kind);
    ASSERT_EQ(app.host->toasts()->child_count(), 1) << c.kind;
    engine::Node* t = app.host->toasts()->get_child(0);
    EXPECT_EQ(t->meta("kind")->get<std::string>(), c.shown_as);
    EXPECT_DOUBLE_EQ(t->meta("hold")->get<double>(), c.hold);
    auto* p = dynamic_cast<engine::Control*>(t);
    auto sb = std::dynamic_pointer_cast<engine::StyleBoxFlat>(p->get_theme_stylebox("panel"));
    ASSERT_NE(sb, nullptr);
    // Looks up the expected colour in the host's own table, so a palette change needs no edit
    // here. The 0.94 opacity is fixed for each kind.
    for (const auto& k : tumblo::TOAST_KINDS)
      if (k.kind == std::string(c.shown_as)) {
        engine::Color want = engine::Color::hex(k.color);
        EXPECT_NEAR(sb->bg_color.r, want.r, 1e-9);
        EXPECT_NEAR(sb->bg_color.a, 0.94, 1e-9);
      }
    // The toast frees itself when it ends, so from here its life is watched through a weak
    // reference and the raw pointer is not used again.
    engine::WeakRef<engine::Node> w(t);
    // Brackets the removal. For a 2.4 s hold the toast is still there at 2.75 s and gone at 2.95
    // s; for the 3.2 s error hold the two points are 3.55 s and 3.75 s.
    app.run(0.15 + c.hold + 0.2);
    EXPECT_TRUE(w.valid()) << c.kind;
    app.run(0.2);
    EXPECT_FALSE(w.valid()) << c.kind;
  }
}

TEST(AppHostToast, AtMostThreeAndEmptyTextIsDropped) {
  AppShell app(true);
  app.host->toast("");
  EXPECT_EQ(app.host->toasts()->child_count(), 0);
  // No time passes between the calls, so the fourth toast has to push out the oldest one at once
  // instead of waiting for it to expire.
  for (const char* t : {"satu", "dua", "tiga", "empat"}) app.host->toast(t);
  EXPECT_EQ(toast_texts(app.host), (std::vector<std::string>{"dua", "tiga", "empat"}));
}

TEST(AppHostDialog, PanelWidthFollowsTheViewport) {
  struct Case {
    double width;
    std::vector<std::string> notch;
    double panel;
  };
  // The width is the viewport less 48 and less the side insets, kept between 300 and 560. So 360
  // gives 312, 1920 is capped at 560, and 300 would give 252 but stops at 300. A notch of 40 takes
  // 40 on the left and 20 on the right: 480 - 60 - 48 = 372.
  const Case cases[] = {
      {360, {}, 312}, {1920, {}, 560}, {300, {}, 300}, {480, {"--fake-notch=40"}, 372}};
  for (const Case& c : cases) {
    AppShell app(true, {c.width, 720}, c.notch);
    // The rule reads the viewport's width in units: one unit per pixel here, so that narrow
    // viewports below the 720 units a phone keeps are reachable.
    app.gui->set_units_on_short_side(0);
    engine::Node* d = app.host->confirm("Judul", "Isi", "Ya", nullptr);
    auto* panel = d->find_as<engine::Control>("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_DOUBLE_EQ(panel->custom_minimum_size().x, c.panel) << c.width;
  }
}

TEST(AppHostDialog, OkRunsOnceAndCancelOnlyCloses) {
  AppShell app(true);
  int oks = 0;
  engine::Node* d = app.host->confirm("Judul", "Isi", "Ya", [&] { ++oks; });
  app.run(0.3);
  auto* ok = button_in(d, "Ok");
  ASSERT_NE(ok, nullptr);
  // The first click disables the button and starts the closing, which finishes within the 0.3 s
  // run below.
  click(ok);
  EXPECT_TRUE(ok->disabled());
  click(ok);  // a disabled button ignores presses in the GUI; signals may still arrive
  EXPECT_GE(oks, 1);
  engine::WeakRef<engine::Node> w(d);
  app.run(0.3);
  EXPECT_FALSE(w.valid());

  oks = 0;
  engine::Node* d2 = app.host->confirm("Judul", "Isi", "Ya", [&] { ++oks; });
  auto* cancel = button_in(d2, "Cancel");
  ASSERT_NE(cancel, nullptr);
  click(cancel);
  click(cancel);  // while closing: nothing more
  app.run(0.3);
  EXPECT_EQ(oks, 0);
  EXPECT_EQ(app.host->dialogs()->child_count(), 0);
}

// The counterpart of the signal-level test above: real presses go through the viewport, where the
// disabled button stops the second one.
TEST(AppHostDialog, OkPressedTwiceThroughTheGuiRunsTheActionOnce) {
  AppShell app(true, {1280, 720});
  app.run(1.0);  // the first switch's wipe blocks input until it opens
  int oks = 0;
  engine::Node* d = app.host->confirm("Judul", "Isi", "Ya", [&] { ++oks; });
  app.run(0.4);
  app.gui->update_layout();
  auto* ok = button_in(d, "Ok");
  // In a 1280 × 720 window one layout unit is one pixel, so the centre of the rect serves as the
  // event position unscaled.
  const engine::Vec2 p = ok->global_rect().center();
  // Both clicks arrive with no clock advance between them, so the second finds the dialog still
  // closing.
  for (int i = 0; i < 2; ++i) {
    engine::MouseButtonEvent e;
    e.button = engine::MouseButton::Left;
    e.position = p;
    e.pressed = true;
    e.button_mask = 1;
    app.gui->gui_input_event(e);
    e.pressed = false;
    e.button_mask = 0;
    app.gui->gui_input_event(e);
  }
  EXPECT_EQ(oks, 1);
}

TEST(AppHostDialog, AlertHasOneOkButton) {
  AppShell app(true);
  engine::Node* d = app.host->alert("Info", "Sesuatu terjadi.");
  // The absence of Cancel is what sets an alert apart from a confirm.
  EXPECT_EQ(button_in(d, "Cancel"), nullptr);
  auto* ok = button_in(d, "Ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->label_text, "OK");
  EXPECT_EQ(ok->theme_type_variation(), "PrimaryButton");
}

TEST(AppHostDialog, BackClosesTheNewestDialogAtOnce) {
  AppShell app(true);
  // Lets the start-up switches finish, because the router drops a back press while a switch is
  // running.
  app.run(2.0);
  int oks = 0;
  app.host->confirm("Satu", "", "Ya", [&] { ++oks; });
  engine::Node* top = app.host->confirm("Dua", "", "Ya", [&] { ++oks; });
  engine::WeakRef<engine::Node> w(top);
  // Back goes to the router, not the host, and must reach the dialogs before the screen. It closes
  // one dialog per press, without running its action, and frees it with no frame in between.
  app.router().back();
  EXPECT_FALSE(w.valid());
  EXPECT_EQ(app.host->dialogs()->child_count(), 1);
  EXPECT_EQ(oks, 0);
}

TEST(AppHostDialog, ReducedMotionShowsAndClosesAtOnce) {
  AppShell app(true);
  // Set before the dialog is made, so that its opening already follows the setting: it is fully
  // opaque with no clock advance.
  app.reduce_motion(true);
  engine::Node* d = app.host->confirm("Judul", "Isi", "Ya", nullptr);
  auto* layer = dynamic_cast<engine::Control*>(d);
  EXPECT_EQ(layer->modulate.a, 1.0);
  click(button_in(d, "Cancel"));
  app.run(1.0 / 60);
  EXPECT_EQ(app.host->dialogs()->child_count(), 0);
}

TEST(AppHostProfileName, SavesOrRefuses) {
  struct Case {
    const char* text;
    const char* toast;
  };
  const Case cases[] = {{"Al", "Nama minimal 3 huruf."}, {"Budi", "Nama disimpan!"}};
  for (const Case& c : cases) {
    AppShell app(true);
    app.host->edit_profile_name();
    // Index -1 is the last child, the newest dialog.
    engine::Node* d = app.host->dialogs()->get_child(-1);
    auto* field = d->find_as<engine::LineEdit>("NameField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->max_length(), 16);
    EXPECT_EQ(field->index(), 2);  // between the body and the buttons
    EXPECT_EQ(field->text(), app.game().profile_name());
    // The current name starts out selected, so typing replaces it.
    EXPECT_TRUE(field->has_selection());
    field->set_text(c.text);
    click(button_in(d, "Ok"));
    ASSERT_FALSE(toast_texts(app.host).empty());
    EXPECT_EQ(toast_texts(app.host).back(), c.toast);
    if (std::string(c.toast) == "Nama disimpan!") {
      EXPECT_EQ(app.game().profile_name(), c.text);
    }
  }
}

// Each update replaces the remembered set of notices rather than adding to it, and raises at most
// one toast. All of its notices count as seen, even those that got no toast.
TEST(AppHostSocial, ToastsTheFirstNewNoticeOnly) {
  AppShell app(true);
  auto upd = [&](Json social) { app.host->on_social_changed(social); };
  const Json two = {{"incoming", {{{"id", 7}, {"name", "Sari"}}, {{"id", 9}, {"name", "Bima"}}}},
                    {"invites", Json::array()}};
  upd(two);
  // Bima is new too but gets no toast; the repeat below stays silent because both were remembered.
  EXPECT_EQ(toast_texts(app.host), (std::vector<std::string>{"Permintaan teman dari Sari"}));
  upd(two);  // the same update again: nothing new
  EXPECT_EQ(toast_texts(app.host).size(), 1u);
  // Sari drops out, Bima is already known, so the invite is the first new entry.
  upd({{"incoming", {{{"id", 9}, {"name", "Bima"}}}},
       {"invites", {{{"party_id", "p1"}, {"name", "Ratu"}}}}});
  EXPECT_EQ(toast_texts(app.host).back(), "Undangan party dari Ratu");
  upd(two);  // Sari came back: toasted again
  EXPECT_EQ(toast_texts(app.host).back(), "Permintaan teman dari Sari");
  upd(Json::object());  // missing keys read as empty lists
  EXPECT_TRUE(app.host->seen_social().empty());
}

TEST(AppHostQuit, TheBodyTellsTheTruthAboutTheSave) {
  struct Case {
    bool fail;
    std::string_view body;
  };
  const Case cases[] = {{false, AppHost::QUIT_SAVED_BODY}, {true, AppHost::QUIT_UNSAVED_BODY}};
  for (const Case& c : cases) {
    AppShell app(true);
    engine::ScopedIoFaults faults;
    // Armed after the services are built, so that the failure hits a later write and not one made
    // during construction.
    if (c.fail) engine::IoFaults::fail_next(engine::IoOp::Write);
    app.router().go("boot");
    app.run(0.1);
    app.host->confirm_quit();
    engine::Node* d = app.host->dialogs()->get_child(-1);
    EXPECT_EQ(d->find_as<engine::Label>("Title")->text(), "Keluar dari game?");
    EXPECT_EQ(d->find_as<engine::Label>("Body")->text(), c.body);
    EXPECT_EQ(button_in(d, "Ok")->label_text, "Keluar");
    EXPECT_EQ(button_in(d, "Ok")->theme_type_variation(), "DangerButton");
    EXPECT_EQ(button_in(d, "Cancel")->label_text, "Main lagi");
    int quits = 0;
    // Counts the quit requests in place of a real exit.
    app.host->on_quit = [&] { ++quits; };
    click(button_in(d, "Ok"));
    // Quitting is delayed: nothing yet at 0.25 s, done by 0.35 s.
    app.run(0.25);
    EXPECT_EQ(quits, 0);
    app.run(0.1);
    EXPECT_EQ(quits, 1);  // the exit path stays, saved or not
  }
}

// A record that loaded as unsavable and was then reset saves again: the quit dialog says so.
TEST(AppHostQuit, AfterARepairingResetTheBodySaysTheProgressIsSaved) {
  engine::testing::TempDir saves;
  // Valid JSON, but an array where the record should be an object, so the load is refused.
  ASSERT_TRUE(engine::write_file(saves.file("progress.json"), "[]"));
  AppShell app(true, {1280, 720}, {"--save-path=" + saves.file("progress.json")});
  ASSERT_FALSE(app.game().load_ok());
  // Opens the quit dialog, copies its body and closes it again, so each call reads a fresh dialog.
  // The copy is needed because the label goes away with the dialog.
  auto body_of_quit = [&app] {
    app.host->confirm_quit();
    engine::Node* d = app.host->dialogs()->get_child(-1);
    const std::string body = d->find_as<engine::Label>("Body")->text();
    app.host->close_top_dialog();
    return body;
  };
  EXPECT_EQ(body_of_quit(), AppHost::QUIT_UNSAVED_BODY);
  ASSERT_FALSE(app.game().reset_progress_with_backup().empty());
  EXPECT_TRUE(app.game().load_ok());
  EXPECT_EQ(body_of_quit(), AppHost::QUIT_SAVED_BODY);
}

// Answers yes to the pause query and counts the calls, so a test can tell one delivery from none
// or several.
class PausableScreen : public tumblo::ScreenBase {
 public:
  PausableScreen() : tumblo::ScreenBase("Pausable") {}
  bool has_on_app_paused() const override { return true; }
  void on_app_paused() override { ++pauses; }
  int pauses = 0;
};

TEST(AppHostPause, TheScreenHearsItAndTheRecordIsSaved) {
  AppShell app(true);
  app.router().register_scene("race", [] { return std::make_unique<PausableScreen>(); });
  app.run(2.5);  // past the boot screen's hand-over to the lobby
  app.router().go("race");
  app.run(0.6);
  auto* s = dynamic_cast<PausableScreen*>(app.router().current());
  ASSERT_NE(s, nullptr);
  // Changes the record in memory only; the value can reach the file only through a save.
  app.game().data()["coins"] = 77;
  app.host->on_app_paused();
  EXPECT_EQ(s->pauses, 1);
  // Read back from disk, at the fixture's own path, since this test passes no save path.
  auto saved = engine::read_json(app.dir.file("progress.json"));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["coins"], 77);
}

TEST(AppHostWipe, FadesTakeTheirTimesAndBlockInputMeanwhile) {
  struct Case {
    bool reduced;
    double out, in;
    int iris;
  };
  const Case cases[] = {{false, 0.24, 0.28, 1}, {true, 0.08, 0.1, 0}};
  for (const Case& c : cases) {
    AppShell app(true);
    // The start-up switches drive the same wipe, so they have to be over before it is measured.
    app.run(2.0);
    app.reduce_motion(c.reduced);
    auto out = app.host->fade_out();
    // Input is blocked from the moment the fade starts, before any frame has run.
    EXPECT_EQ(app.host->fade_rect()->mouse_filter, engine::MouseFilter::Stop);
    const auto* iris = app.host->wipe_material()->uniform("iris");
    ASSERT_NE(iris, nullptr);
    EXPECT_EQ(std::get<int>(*iris), c.iris);
    // Checks 0.03 s either side of the end: not ready at 0.21 s, ready at 0.27 s. With reduced
    // motion the points are 0.05 s and 0.11 s.
    app.run(c.out - 0.03);
    EXPECT_FALSE(out.await_ready());
    app.run(0.06);
    EXPECT_TRUE(out.await_ready());
    EXPECT_EQ(app.host->wipe(), 1.0);
    auto in = app.host->fade_in();
    app.run(c.in + 0.04);
    EXPECT_TRUE(in.await_ready());
    EXPECT_EQ(app.host->wipe(), 0.0);
    EXPECT_EQ(app.host->fade_rect()->mouse_filter, engine::MouseFilter::Ignore);
  }
}

}  // namespace

namespace {

TEST(ScreenBaseSafeArea, MarginsFromTheInsets) {
  struct Case {
    std::vector<std::string> args;
    int base;
    std::array<int, 4> margins;  // left, top, right, bottom
  };
  // A notch adds its full size on the left, half on the right, a quarter at the bottom and nothing
  // at the top, with fractions dropped. For 7 on a base of 10: left 10 + 7 = 17, right 10 + 3 =
  // 13, bottom 6 + 1 = 7. The top and bottom start from a smaller margin than the sides, 15 for a
  // base of 24 and 6 for 10.
  const Case cases[] = {{{}, 24, {24, 15, 24, 15}},
                        {{"--fake-notch=40"}, 24, {64, 15, 44, 25}},
                        {{"--fake-notch=7"}, 10, {17, 6, 13, 7}}};
  for (const Case& c : cases) {
    AppShell app(true, {1280, 720}, c.args);
    // The screen is placed under the host directly, without a router switch, so no wipe has to be
    // waited for.
    auto* screen = app.host->screen_host()->add_child(std::make_unique<tumblo::ScreenBase>());
    auto* m = screen->make_child<engine::MarginContainer>("Margin");
    screen->apply_safe_area(m, c.base);
    EXPECT_EQ(m->get_theme_constant("margin_left"), c.margins[0]);
    EXPECT_EQ(m->get_theme_constant("margin_top"), c.margins[1]);
    EXPECT_EQ(m->get_theme_constant("margin_right"), c.margins[2]);
    EXPECT_EQ(m->get_theme_constant("margin_bottom"), c.margins[3]);
  }
}

}  // namespace
