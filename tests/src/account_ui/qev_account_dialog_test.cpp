// The account dialog and the password recovery dialog: the enabling rules as a table, the dialog
// on the settings screen against the account double in each account state (with pictures), the
// action runner's status lines and field clearing, closing while a reply is held, and the frame.

#include "src/ui/account/qev_account_dialog.hpp"

#include <gtest/gtest.h>

#include "engine/ui/containers.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/input/swipe_scroll.hpp"
#include "tests/src/account_ui/account_dialog_rig.hpp"

namespace {

using engine::Vec2;
using tumblo::AccountDialog;
using tumblo::AccountDialogControls;
using tumblo::AccountDialogFacts;
using tumblo::PasswordRecoveryDialog;
using tumblo::QevAccount;
using tumblo::QevAccountDialog;
using tumblo::test::AccountDialogRig;

// Sets just the four sign-in flags; everything else keeps the default of AccountDialogFacts, so a
// test that needs a text, a UID or a Google flag sets it on the returned value. The arguments are
// four bare bools, so their order matters: configured, online, guest, pending deletion.
AccountDialogFacts facts(bool configured, bool online, bool guest, bool pending) {
  AccountDialogFacts f;
  f.configured = configured;
  f.online = online;
  f.guest = guest;
  f.pending_deletion = pending;
  return f;
}

// Works on the plain rule function, with no rig or dialog. Controls are checked in groups that
// must switch together, so a row names four expected group values instead of one per control.
TEST(AccountDialogRules, EnablingTable) {
  struct Case {
    const char* state;
    AccountDialogFacts in;
    bool signed_out, signed_in, guest_link, deletion;
  };
  // Same facts as the "signed out" row plus google_sign_in, so a difference between the two rows
  // can come only from that flag.
  AccountDialogFacts google = facts(true, false, false, false);
  google.google_sign_in = true;
  // Pending deletion outranks the other flags: its second row is also online and a guest, yet
  // expects signed_in and guest_link off and leaves only the deletion control showing.
  const Case cases[] = {
      {"unconfigured", facts(false, false, false, false), false, false, false, false},
      {"pending deletion", facts(true, false, false, true), false, false, false, true},
      {"pending deletion online", facts(true, true, true, true), false, false, false, true},
      {"signed out", facts(true, false, false, false), true, false, false, false},
      {"online guest", facts(true, true, true, false), false, true, true, false},
      {"online e-mail", facts(true, true, false, false), false, true, false, false},
      {"google available", google, true, false, false, false},
  };
  for (const Case& c : cases) {
    // The expectations below are shared by all rows, so the trace puts the row's name into a
    // failure message.
    SCOPED_TRACE(c.state);
    const AccountDialogControls got = AccountDialogControls::for_facts(c.in);
    // These six controls follow signed_out as one block: all on for "signed out", all off for
    // "online guest". A new sign-in control that obeys the same rule belongs in this list.
    for (bool v : {got.login, got.guest, got.restore, got.fields, got.forgot,
                   got.register_account})
      EXPECT_EQ(v, c.signed_out);
    for (bool v : {got.refresh, got.logout, got.info, got.legal_update}) EXPECT_EQ(v, c.signed_in);
    EXPECT_EQ(got.guest_link, c.guest_link);
    EXPECT_EQ(got.deletion_shown, c.deletion);
    // Expected straight from the input instead of a table column, since this control mirrors the
    // fact passed in.
    EXPECT_EQ(got.google_login, c.in.google_sign_in);
    EXPECT_FALSE(got.google_link);
    EXPECT_FALSE(got.play_games_shown);
  }
  // The service's own predicates decide the Google, sync and Play Games controls.
  AccountDialogFacts all = facts(false, false, false, false);
  // The four flags are raised while configured and online stay false. Their controls must still
  // come on, which shows that they don't depend on the sign-in flags, while login stays off.
  all.google_link = all.google_qev_link = all.cloud_save = all.play_games = true;
  const AccountDialogControls c = AccountDialogControls::for_facts(all);
  EXPECT_TRUE(c.google_link && c.google_to_qev && c.sync_campaign && c.play_games_shown);
  EXPECT_FALSE(c.login);
}

TEST(AccountDialogRules, StatusAndOutcomeTexts) {
  // The unconfigured case keeps the account's status text and adds a second line; the online case
  // below adds the UID there instead.
  AccountDialogFacts f = facts(false, false, false, false);
  f.status_text = QevAccount::TEXT_OFFLINE_MODE;
  EXPECT_EQ(tumblo::account_dialog_status(f),
            std::string(QevAccount::TEXT_OFFLINE_MODE) +
                "\nLayanan online belum diaktifkan pada build ini.");
  f = facts(true, true, false, false);
  f.status_text = QevAccount::TEXT_ONLINE;
  f.public_uid = "4820193746";
  EXPECT_EQ(tumblo::account_dialog_status(f), "Terhubung ke QEV Account.\nUID: 4820193746");
  // An empty error gets the general failure sentence, while a given one is passed through
  // unchanged.
  EXPECT_EQ(tumblo::account_failure_line(""), "Permintaan belum berhasil.");
  EXPECT_EQ(tumblo::account_failure_line("Sandi salah."), "Sandi salah.");
  struct Case {
    const char* outcome;
    const char* text;
  };
  // An outcome that is neither "linked" nor "conflict" gets the retry text: the blank one reads
  // the same as "failed".
  for (const Case& c : {Case{"linked", "Play Games terhubung ke akun Qev ini."},
                        Case{"conflict", "Play Games atau akun Qev sudah memiliki tautan lain."},
                        Case{"failed", "Play Games belum terhubung. Coba lagi."},
                        Case{"", "Play Games belum terhubung. Coba lagi."}})
    EXPECT_EQ(tumblo::play_games_link_text(c.outcome), c.text);
}

// A null dialog gives a null button. Callers use the result at once, so they assert the dialog
// first and pass names that exist in its tree.
engine::Button* btn(QevAccountDialog* d, std::string_view name) {
  return d ? d->find_as<engine::Button>(name) : nullptr;
}
// Takes a plain node, so that it serves both the account dialog and the recovery dialog nested in
// it.
engine::LineEdit* field(engine::Node* d, std::string_view name) {
  return d ? d->find_as<engine::LineEdit>(name) : nullptr;
}
// Returns a marker that matches no expected text when the label is absent, so the comparison fails
// with a readable message instead of a crash.
std::string status(engine::Node* d) {
  auto* l = d ? d->find_as<engine::Label>("Status") : nullptr;
  return l ? l->text() : "<none>";
}

TEST(QevAccountDialogScreen, UnconfiguredShowsTheOfflineTextsAndDisablesEverything) {
  // Landscape and portrait each get a new rig, so nothing carries over from one size to the other.
  for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
    AccountDialogRig r(size, false);
    QevAccountDialog* d = r.open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status(d), std::string(QevAccount::TEXT_OFFLINE_MODE) +
                             "\nLayanan online belum diaktifkan pada build ini.");
    for (const char* n : {"Login", "Guest", "Restore", "Refresh", "Logout", "ForgotPassword",
                          "Register", "AccountInfo", "SyncCampaign"})
      EXPECT_TRUE(btn(d, n)->disabled()) << n;
    EXPECT_FALSE(field(d, "Identifier")->editable);
    EXPECT_FALSE(btn(d, "DeletionStatus")->visible());
    EXPECT_FALSE(btn(d, "PlayGamesLink")->visible());
    // An action is refused before it touches anything.
    d->run_action("login");
    // The action was called directly, past its disabled button, so the refusal has to come from
    // the runner itself. No request may have reached the account double.
    EXPECT_EQ(r.svc.requests().size(), 0u);
    ASSERT_TRUE(r.dialog_shot("account_unconfigured_" + std::to_string(int(size.x))));
    // The dialog stands inside the screen in its frame colour, 580 wide where that fits.
    const engine::Rect2 rect = d->global_rect();
    // Both sizes expect at least 579: min(1264, 580) and min(704, 580) are both 580, less 1 for
    // rounding. The screen's own width would become the limit only below 596.
    EXPECT_GE(rect.size.x, std::min(size.x - 16, 580.0) - 1);
    EXPECT_GE(rect.position.x, 0);
    EXPECT_LE(rect.end().x, size.x);
    // The negative grow shrinks the rectangle by 30 on each side, so the colour is looked for
    // inside the dialog and not at its border.
    EXPECT_TRUE(r.has_color(rect.grow(-30), engine::Color::hex("e1f1ff")));
  }
}

TEST(QevAccountDialogScreen, SecondAkunPressDoesNothing) {
  AccountDialogRig r;
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  auto* row = r.find<engine::Control>("Row_QEV Account");
  // The dialog is already open here, and the row's button is pressed directly once more.
  AccountDialogRig::press(row->find_as<engine::BaseButton>("PremiumButton"));
  r.frames(0.1);
  int count = 0;
  // Counts by node name over all children of the screen, because a lookup by name could return one
  // match and hide a second. Each comparison adds 0 or 1.
  for (const auto& c : r.router().current()->children())
    count += c->name() == QevAccountDialog::NODE_NAME;
  EXPECT_EQ(count, 1);
  // The same pointer shows that the open dialog was kept, not replaced by a new one.
  EXPECT_EQ(r.dialog(), d);
}

TEST(QevAccountDialogScreen, SignInRenewAndSignOutByTypingAndClicks) {
  AccountDialogRig r;
  const auto user = r.add_user();
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(status(d), QevAccount::TEXT_SIGNED_OUT);
  EXPECT_FALSE(btn(d, "Login")->disabled());
  EXPECT_TRUE(btn(d, "Logout")->disabled());
  EXPECT_TRUE(field(d, "Password")->secret());
  ASSERT_TRUE(r.dialog_shot("account_signed_out_1280"));

  // The blanks round the address are deliberate: the request checked further down must carry the
  // address without them.
  r.type(field(d, "Identifier"), "  " + user.email + " ");
  r.type(field(d, "Password"), user.password);
  AccountDialogRig::press(btn(d, "Login"));
  // The request has started: the password is gone, the actions wait.
  EXPECT_EQ(field(d, "Password")->text(), "");
  // No frame has run since the press, so these checks see what the press itself set. The lock must
  // be in place at once, or a second press could start another request.
  EXPECT_EQ(status(d), "Memproses permintaan...");
  EXPECT_TRUE(btn(d, "Login")->disabled());
  EXPECT_FALSE(field(d, "Identifier")->editable);
  // Waits until the account is online and no longer busy, then runs a few more frames so the
  // dialog can take up the new state before its controls are read.
  ASSERT_TRUE(r.pump_until([&] { return r.account->is_online() && !r.account->busy(); }));
  r.frames(0.1);
  const auto logins = r.svc.requests_to("/v1/auth/login");
  // Fatal on purpose, because the next line indexes the first request.
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(engine::str_of(logins[0].json(), "identifier"), user.email);
  EXPECT_EQ(status(d), "Terhubung ke QEV Account.\nUID: " + user.uid);
  EXPECT_TRUE(btn(d, "Login")->disabled());
  EXPECT_FALSE(btn(d, "Refresh")->disabled());
  EXPECT_FALSE(btn(d, "Logout")->disabled());
  EXPECT_FALSE(btn(d, "AccountInfo")->disabled());
  // Protecting an account is for guests only, so it stays off for this e-mail sign-in although the
  // other online actions are on.
  EXPECT_TRUE(btn(d, "GuestLink")->disabled());
  ASSERT_TRUE(r.dialog_shot("account_online_email_1280"));

  AccountDialogRig::press(btn(d, "Refresh"));
  // Tests for a prefix, since the UID line follows it. The progress text starts differently, so
  // the wait ends only once the dialog has written its result.
  ASSERT_TRUE(r.pump_until([&] { return status(d).rfind("Terhubung", 0) == 0; }));
  EXPECT_EQ(field(d, "Password")->text(), "");
  AccountDialogRig::press(btn(d, "Logout"));
  ASSERT_TRUE(r.pump_until([&] { return !r.account->is_online() && !r.account->busy(); }));
  r.frames(0.1);
  EXPECT_EQ(status(d), QevAccount::TEXT_SIGNED_OUT);
  EXPECT_FALSE(btn(d, "Login")->disabled());
  EXPECT_TRUE(field(d, "Identifier")->editable);
}

TEST(QevAccountDialogScreen, FailedLoginAddsTheErrorLine) {
  AccountDialogRig r({720, 1280});
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  // A fixed reply decides the outcome, so no user has to be registered with the double.
  r.svc.can("POST /v1/auth/login", 401, engine::Json::object());
  r.type(field(d, "Identifier"), "nobody@example.test");
  r.type(field(d, "Password"), "wrong password");
  AccountDialogRig::press(btn(d, "Login"));
  // The account's busy flag doesn't tell whether the dialog has written its result line, so the
  // wait also looks for the progress text to go.
  ASSERT_TRUE(r.pump_until([&] { return !r.account->busy() && status(d) != "Memproses permintaan..."; }));
  r.frames(0.1);
  const std::string err = r.account->last_error();
  // Rebuilds the expected two lines from the account's own state: its status text, then its last
  // error, or the general sentence if that error is empty.
  EXPECT_EQ(status(d), r.account->status_text() + "\n" +
                           (err.empty() ? std::string("Permintaan belum berhasil.") : err));
  EXPECT_EQ(field(d, "Password")->text(), "");
  // A failed try unlocks the form again, but the password was cleared when the request started and
  // has to be typed anew.
  EXPECT_FALSE(btn(d, "Login")->disabled());
  ASSERT_TRUE(r.dialog_shot("account_failed_login_720"));
}

TEST(QevAccountDialogScreen, OnlineGuestMayProtectTheAccount) {
  AccountDialogRig r;
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  // A guest made by the service (the registration dialog normally asks for this).
  ASSERT_TRUE(r.await(r.account->create_guest(
      {{"terms", {{"version", "t-3"}, {"url", "https://legal.example.test/terms"}}},
       {"privacy", {{"version", "p-2"}, {"url", "https://legal.example.test/privacy"}}}},
      true, true)));
  // The guest was created on the account directly, not through the dialog's action runner, so the
  // open dialog has to notice the change by itself within these frames.
  r.frames(0.1);
  ASSERT_TRUE(r.account->is_online());
  EXPECT_FALSE(btn(d, "GuestLink")->disabled());
  EXPECT_TRUE(btn(d, "Login")->disabled());
  // Looks only for the label of the UID line, as the test doesn't know the number given to the new
  // guest.
  EXPECT_NE(status(d).find("UID: "), std::string::npos);
  ASSERT_TRUE(r.dialog_shot("account_online_guest_1280"));
}

TEST(QevAccountDialogScreen, PendingDeletionShowsOnlyItsStatusButton) {
  AccountDialogRig r;
  // The state goes into the store before the dialog opens, so the dialog has to show it from the
  // start.
  r.store->put({{"state", "deletion_pending"}});
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(btn(d, "DeletionStatus")->visible());
  for (const char* n : {"Login", "Guest", "Restore", "Refresh", "Logout"})
    EXPECT_TRUE(btn(d, n)->disabled()) << n;
  ASSERT_TRUE(r.dialog_shot("account_pending_deletion_1280"));
}

TEST(QevAccountDialogScreen, GuestOpensTheRegistrationLinkWithoutARequest) {
  AccountDialogRig r;
  // Goes to the settings screen step by step instead of using open_dialog, because the dialog must
  // be opened with this test's own links.
  r.to_lobby();
  r.go("settings", {{"tab", "account"}});
  std::vector<std::string> modes;
  tumblo::AccountDialogLinks links;
  // Stands in for the registration dialog and records each mode it is asked for. The parent must
  // be the account dialog itself, so that whatever is opened there belongs to it.
  links.registration = [&](engine::Node& parent, const std::string& mode) {
    EXPECT_EQ(parent.name(), QevAccountDialog::NODE_NAME);
    modes.push_back(mode);
  };
  QevAccountDialog* d = QevAccountDialog::open(*r.router().current(), *r.account, links);
  ASSERT_NE(d, nullptr);
  r.frames(0.1);
  AccountDialogRig::press(btn(d, "Guest"));
  AccountDialogRig::press(btn(d, "Register"));
  // Comparing the whole list checks the modes, their order and that each press called the link
  // exactly once.
  EXPECT_EQ(modes, (std::vector<std::string>{"guest_create", ""}));
  EXPECT_EQ(r.svc.requests().size(), 0u);
}

TEST(QevAccountDialogScreen, ClosingWhileTheReplyIsHeldChangesNothing) {
  AccountDialogRig r;
  const auto user = r.add_user();
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  tumblo::testing::AccountDouble::Canned held;
  // A held reply stays with the double until release is called, which leaves time to close the
  // dialog in mid-request. The 401 is used even though the typed password is the user's own.
  held.hold = true;
  held.status = 401;
  r.svc.can("POST /v1/auth/login", held);
  r.type(field(d, "Identifier"), user.email);
  r.type(field(d, "Password"), user.password);
  AccountDialogRig::press(btn(d, "Login"));
  // Closing must wait until the double holds the reply; otherwise the dialog might go before the
  // request had arrived.
  ASSERT_TRUE(r.pump_until([&] { return r.svc.held_count() == 1; }));
  AccountDialogRig::press(btn(d, "CloseButton"));
  r.frames(0.1);
  EXPECT_EQ(r.dialog(), nullptr);
  // The reply now arrives with its dialog gone, so the completion must not touch the dialog's
  // nodes. The account still has to finish and clear its busy flag.
  r.svc.release();
  ASSERT_TRUE(r.pump_until([&] { return !r.account->busy(); }));
  r.frames(0.2);
  EXPECT_EQ(r.dialog(), nullptr);
  EXPECT_FALSE(r.account->is_online());
  // It opens again afresh.
  auto* row = r.find<engine::Control>("Row_QEV Account");
  AccountDialogRig::press(row->find_as<engine::BaseButton>("PremiumButton"));
  r.frames(0.1);
  ASSERT_NE(r.dialog(), nullptr);
  EXPECT_EQ(field(r.dialog(), "Password")->text(), "");
}

TEST(PasswordRecovery, RequestAndResetClearTheSecretsAndShowTheOutcome) {
  AccountDialogRig r;
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  AccountDialogRig::press(btn(d, "ForgotPassword"));
  // The second press comes before any frame has run, and the count below must still find a single
  // recovery dialog.
  AccountDialogRig::press(btn(d, "ForgotPassword"));
  r.frames(0.1);
  auto* p = d->find_as<PasswordRecoveryDialog>(PasswordRecoveryDialog::NODE_NAME);
  ASSERT_NE(p, nullptr);
  int count = 0;
  for (const auto& c : d->children()) count += c->name() == PasswordRecoveryDialog::NODE_NAME;
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(field(p, "Proof")->secret());
  EXPECT_TRUE(field(p, "NewPassword")->secret());
  ASSERT_TRUE(r.dialog_shot("password_recovery_1280"));

  struct Case {
    int status;
    const char* text;
  };
  for (const Case& c : {Case{202, "Jika akun memenuhi syarat, instruksi akan dikirim ke email."},
                        Case{500, "Permintaan belum berhasil."}}) {
    // Each round sets its own reply before pressing, so the same dialog goes through success and
    // failure in turn.
    r.svc.can("POST /v1/auth/password/forgot", c.status, engine::Json::object());
    r.type(field(p, "Email"), "rina@example.test");
    AccountDialogRig::press(p->find_as<engine::Button>("SendRequest"));
    EXPECT_EQ(status(p), "Memproses...");
    // The two actions share one lock: while the request for instructions runs, the reset button is
    // off as well.
    EXPECT_TRUE(p->find_as<engine::Button>("ResetPassword")->disabled());
    ASSERT_TRUE(r.pump_until([&] { return status(p) != "Memproses..."; }));
    EXPECT_EQ(status(p), c.text);
    EXPECT_FALSE(p->find_as<engine::Button>("SendRequest")->disabled());
    // Gives the next round a blank field. The reset loop needs no such step, because the dialog
    // empties its secret fields itself.
    field(p, "Email")->set_text("");
  }
  for (const Case& c : {Case{200, "Password berhasil direset. Silakan masuk kembali."},
                        Case{400, "Reset belum berhasil. Periksa token dan password baru."}}) {
    r.svc.can("POST /v1/auth/password/reset", c.status, engine::Json::object());
    r.type(field(p, "Proof"), std::string(43, 'p'));
    r.type(field(p, "NewPassword"), "new secret words");
    AccountDialogRig::press(p->find_as<engine::Button>("ResetPassword"));
    // Checked right after the press and before the reply, so the proof and the new password are
    // gone whether the reset succeeds or fails. That is why both are typed again in each round.
    EXPECT_EQ(field(p, "Proof")->text(), "");
    EXPECT_EQ(field(p, "NewPassword")->text(), "");
    ASSERT_TRUE(r.pump_until([&] { return status(p) != "Memproses..."; }));
    EXPECT_EQ(status(p), c.text);
  }
}

TEST(PasswordRecovery, ClosingWhileTheRequestRunsChangesNothing) {
  AccountDialogRig r;
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  AccountDialogRig::press(btn(d, "ForgotPassword"));
  r.frames(0.1);
  auto* p = d->find_as<PasswordRecoveryDialog>(PasswordRecoveryDialog::NODE_NAME);
  ASSERT_NE(p, nullptr);
  tumblo::testing::AccountDouble::Canned held;
  held.hold = true;
  held.status = 202;
  r.svc.can("POST /v1/auth/password/forgot", held);
  r.type(field(p, "Email"), "rina@example.test");
  AccountDialogRig::press(p->find_as<engine::Button>("SendRequest"));
  ASSERT_TRUE(r.pump_until([&] { return r.svc.held_count() == 1; }));
  // Looked up from the recovery dialog, because the account dialog has a button of the same name
  // and only the inner one is to close.
  AccountDialogRig::press(p->find_as<engine::Button>("CloseButton"));
  r.frames(0.1);
  EXPECT_EQ(d->find_as<PasswordRecoveryDialog>(PasswordRecoveryDialog::NODE_NAME), nullptr);
  // Taken after closing but before the reply is released, so a late write to the account dialog's
  // status line would show up as a difference.
  const std::string before = status(d);
  r.svc.release();
  ASSERT_TRUE(r.pump_until([&] { return !r.account->busy(); }));
  r.frames(0.2);
  EXPECT_EQ(status(d), before);
}

TEST(AccountDialogFrame, ScrollAreaMinimumBannerAndGaps) {
  struct Case {
    Vec2 viewport;
    Vec2 least;
  };
  // Lower bounds, not exact sizes: a 400x500 viewport must give at least 328x300, and 1920x1080 at
  // least 500x382. The tiny allowance covers floating-point rounding.
  for (const Case& c : {Case{{400, 500}, {328, 300}}, Case{{1920, 1080}, {500, 382}}}) {
    const Vec2 got = tumblo::account_scroll_minimum(c.viewport);
    EXPECT_GE(got.x, c.least.x - 1e-9);
    EXPECT_GE(got.y, c.least.y - 1e-9);
  }
  // Repeats the small case on a real dialog, to show that the layout keeps the 328x300 that the
  // function promises.
  AccountDialogRig r({400, 500}, false);
  QevAccountDialog* d = r.open_dialog();
  ASSERT_NE(d, nullptr);
  auto* scroll = d->find_as<tumblo::SwipeScroll>("Scroll");
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->axis, tumblo::SwipeScroll::Axis::VERTICAL);
  EXPECT_GE(scroll->size().x, 328 - 1e-6);
  EXPECT_GE(scroll->size().y, 300 - 1e-6);
  auto* column = scroll->find_as<engine::VBoxContainer>("Column");
  ASSERT_NE(column, nullptr);
  // Fatal, because taking the front of an empty list is undefined.
  ASSERT_FALSE(column->children().empty());
  EXPECT_EQ(column->children().front()->name(), "Banner");
  auto* banner = column->find_as<engine::TextureRect>("Banner");
  EXPECT_GE(banner->size().y, AccountDialog::BANNER_MIN_HEIGHT);
  EXPECT_NE(banner->texture(), nullptr);
  // 9 px between children; the content is never wider than the scroll area.
  auto* first = dynamic_cast<engine::Control*>(column->children()[0].get());
  auto* second = dynamic_cast<engine::Control*>(column->children()[1].get());
  // The gap is the second child's top minus the first child's bottom: a first child at 0 with
  // height 120 puts the second at 129. Half a pixel is allowed for rounding in the layout.
  EXPECT_NEAR(second->position().y - (first->position().y + first->size().y), 9, 0.5);
  EXPECT_LE(column->size().x, scroll->size().x + 0.5);
  ASSERT_TRUE(r.dialog_shot("account_frame_400x500"));
}

}  // namespace
