// The account information dialog and the deletion dialog: their texts and views as tables, and
// both dialogs opened from the account dialog against the account double (with pictures).

#include "src/ui/account/account_management_dialog.hpp"

#include <gtest/gtest.h>

#include "engine/ui/popup.hpp"
#include "src/ui/account/account_management_model.hpp"
#include "tests/src/account_ui/account_dialog_rig.hpp"

namespace {

using engine::Json;
using engine::Vec2;
using tumblo::AccountDeletionDialog;
using tumblo::DeletionView;
using tumblo::ManageQevAccountDialog;
using tumblo::QevAccountDialog;
using tumblo::test::AccountDialogRig;

// Each row pairs a profile and a snapshot with the exact text expected, line breaks included.
TEST(AccountManagementRules, InformationText) {
  const Json profile = {{"public_uid", "4820193746"}, {"username", "rina"}, {"is_guest", false},
                        {"email", "rina@example.test"}, {"email_verified", true}};
  struct Case {
    const char* what;
    Json profile, snapshot;
    const char* text;
  };
  // Permission to unlink Google needs a real boolean: the text "true" reads as "Tidak". The
  // documents line has three forms, for complete true, complete false and no such flag. The guest
  // row also shows that a missing username leaves its line blank and a missing e-mail flag reads
  // as "Belum".
  const Case cases[] = {
      {"registered, documents complete", profile,
       {{"methods", {{"can_unlink_google", true}}}, {"legal", {{"complete", true}}}},
       "UID: 4820193746\nUsername: rina\nJenis akun: Terdaftar\nEmail terverifikasi: Ya\n"
       "Pelepasan Google diizinkan: Ya\nPersetujuan dokumen: Lengkap"},
      {"documents outdated, unlink given as text", profile,
       {{"methods", {{"can_unlink_google", "true"}}}, {"legal", {{"complete", false}}}},
       "UID: 4820193746\nUsername: rina\nJenis akun: Terdaftar\nEmail terverifikasi: Ya\n"
       "Pelepasan Google diizinkan: Tidak\nPersetujuan dokumen: Perlu diperbarui"},
      {"guest without a legal flag", {{"public_uid", "1000000001"}, {"is_guest", true}},
       {{"methods", {{"is_guest", true}}}, {"legal", {{"version", 3}}}},
       "UID: 1000000001\nUsername: \nJenis akun: Guest\nEmail terverifikasi: Belum\n"
       "Pelepasan Google diizinkan: Tidak\nStatus dokumen diterima dari server."},
  };
  for (const Case& c : cases) EXPECT_EQ(tumblo::account_management_text(c.profile, c.snapshot), c.text) << c.what;
  // Verification is offered for an unverified e-mail of a registered user. The same profile with
  // is_guest set gets no offer, and neither does one whose email is null.
  EXPECT_FALSE(tumblo::management_offers_verification(profile));
  Json unverified = profile;
  unverified["email_verified"] = false;
  EXPECT_TRUE(tumblo::management_offers_verification(unverified));
  unverified["is_guest"] = true;
  EXPECT_FALSE(tumblo::management_offers_verification(unverified));
  EXPECT_FALSE(tumblo::management_offers_verification({{"email", nullptr}}));
}

TEST(AccountManagementRules, DeletionViews) {
  const Json processing = {{"request_id", "R-1"}, {"status", "processing"}};
  const Json completed = {{"request_id", "R-1"}, {"status", "completed"}};
  struct Case {
    const char* what;
    Json receipt;
    // The first two flags go into DeletionView::of() with the receipt; the four below are the
    // controls expected from it.
    bool pending, methods;
    bool form, check, resume, ack;
    const char* text;
  };
  // The form needs both a method and no pending deletion, which is why the processing row has none
  // although methods is true. Resuming is offered while a deletion is pending without a receipt,
  // and acknowledging once the receipt says completed. Checking the status is possible in all
  // three pending rows.
  const Case cases[] = {
      {"opening, nothing pending", Json::object(), false, true, true, false, false, false,
       "Penghapusan akan menghilangkan akses ke UID dan data akun di server."},
      {"opening without methods", Json::object(), false, false, false, false, false, false,
       "Penghapusan akan menghilangkan akses ke UID dan data akun di server."},
      {"pending, no receipt", Json::object(), true, false, false, true, true, false,
       "Status belum dapat dikonfirmasi. Coba periksa lagi."},
      {"pending, processing", processing, true, true, false, true, false, false,
       "Permintaan diterima dan sedang diproses.\nID permintaan: R-1"},
      {"completed", completed, true, false, false, true, false, true,
       "Penghapusan selesai.\nID permintaan: R-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DeletionView v = DeletionView::of(c.receipt, c.pending, c.methods);
    EXPECT_EQ(v.form, c.form);
    EXPECT_EQ(v.check_status, c.check);
    EXPECT_EQ(v.resume, c.resume);
    EXPECT_EQ(v.acknowledge, c.ack);
    EXPECT_EQ(v.text, c.text);
  }
  EXPECT_EQ(tumblo::deletion_method_label("guest"), "Sesi Guest");
  EXPECT_EQ(tumblo::deletion_method_label("qev"), "Password Qev Account");
  EXPECT_EQ(tumblo::deletion_method_label("google"), "Verifikasi Google");
}

// Finds a named child, a button unless another type is given. A null parent gives null, so a
// lookup below a dialog that did not open fails an expectation instead of crashing.
template <class T = engine::Button>
T* in(engine::Node* n, std::string_view name) {
  return n ? n->find_as<T>(name) : nullptr;
}
std::string status(engine::Node* d) {
  auto* l = in<engine::Label>(d, "Status");
  return l ? l->text() : "<none>";
}
bool shown(engine::Node* d, std::string_view name) {
  auto* c = in<engine::Control>(d, name);
  // Visibility takes the ancestors into account, so a control inside a hidden form counts as not
  // shown. A control that does not exist gives false as well.
  return c && c->is_visible_in_tree();
}

struct ManagementRig : AccountDialogRig {
  using AccountDialogRig::AccountDialogRig;
  QevAccountDialog* signed_in_dialog() {
    sign_in();
    return open_dialog();
  }
  // Presses the information button and returns the dialog, or null when the snapshot failed.
  ManageQevAccountDialog* open_management(QevAccountDialog* d) {
    press(in(d, "AccountInfo"));
    // Either result ends the wait: the dialog on success, the alert on failure. Waiting for the
    // dialog alone would run a failed load to the frame limit.
    pump_until([&] { return in<ManageQevAccountDialog>(d, ManageQevAccountDialog::NODE_NAME) ||
                            !alert_text().empty(); });
    frames(0.3);
    return in<ManageQevAccountDialog>(d, ManageQevAccountDialog::NODE_NAME);
  }
  // Sets the replies to the two requests behind the snapshot, so it has to be called before the
  // information button is pressed. The documents count as complete unless a test says otherwise.
  void methods(const Json& m, const Json& legal = {{"complete", true}}) {
    svc.can("GET /v1/account/methods", 200, Json{{"methods", m}});
    svc.can("GET /v1/account/legal/status", 200, legal);
  }
  /// A pending deletion whose confirmation answer was lost.
  void make_pending() {
    svc.can("POST /v1/account/deletion/confirm", 500, Json::object());
    // While the confirmation fails with 500, the service also denies knowing the request, so the
    // account cannot learn whether it was accepted and keeps it pending. The flag is turned back
    // on afterwards so that later status checks find the request. The user must be signed in
    // already.
    svc.deletion_known = false;
    EXPECT_TRUE(await(account->request_account_deletion("qev", "pw", true)).empty());
    svc.deletion_known = true;
    EXPECT_TRUE(account->has_pending_deletion());
  }
};

TEST(AccountManagementDialog, FailedSnapshotShowsTheAlert) {
  ManagementRig r;
  QevAccountDialog* d = r.signed_in_dialog();
  ASSERT_NE(d, nullptr);
  // One failed request of the snapshot is enough to get the alert in place of the dialog.
  r.svc.can("GET /v1/account/methods", 500, Json::object());
  EXPECT_EQ(r.open_management(d), nullptr);
  EXPECT_EQ(r.alert_text(), ManageQevAccountDialog::TEXT_LOAD_FAILED);
}

TEST(AccountManagementDialog, ShowsTheAccountAndUnlinksGoogleOnlyWhenConfirmed) {
  // Both orientations run the whole sequence, each on a rig of its own, so no state passes from
  // one to the other.
  for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
    ManagementRig r(size);
    QevAccountDialog* d = r.signed_in_dialog();
    ASSERT_NE(d, nullptr);
    r.methods({{"qev_password", true}, {"qev_email_verified", true}, {"can_unlink_google", true}});
    ManageQevAccountDialog* m = r.open_management(d);
    ASSERT_NE(m, nullptr);
    // "UID: " has 5 characters, the uid 10 and the line break 1, which makes the 16 compared here.
    EXPECT_EQ(status(m).substr(0, 16), "UID: 4820193746\n");
    EXPECT_NE(status(m).find("Pelepasan Google diizinkan: Ya"), std::string::npos);
    EXPECT_EQ(in(m, "SendVerification"), nullptr);  // verified already
    EXPECT_TRUE(in<engine::LineEdit>(m, "UnlinkPassword")->secret());
    EXPECT_TRUE(shown(m, "DeleteAccount"));
    ASSERT_TRUE(r.dialog_shot("management_" + std::to_string(int(size.x))));
    const engine::Rect2 rect = m->global_rect();
    // The dialog must fit the width of the screen, which matters most at 720.
    EXPECT_GE(rect.position.x, 0);
    EXPECT_LE(rect.end().x, size.x);
    // A second press while it is open opens nothing more.
    r.methods({{"can_unlink_google", true}});
    AccountDialogRig::press(in(d, "AccountInfo"));
    // The count is taken once the second press has run its course; counted earlier, a duplicate
    // that was still loading would be missed.
    r.pump_until([&] { return !r.account->busy(); });
    r.frames(0.2);
    int count = 0;
    // Each comparison adds 0 or 1, so the sum is the number of open dialogs with this name.
    for (const auto& c : d->children()) count += c->name() == ManageQevAccountDialog::NODE_NAME;
    EXPECT_EQ(count, 1);
    // Unchecked: nothing is sent.
    const size_t sent = r.svc.requests().size();
    r.type(in<engine::LineEdit>(m, "UnlinkPassword"), "pw");
    AccountDialogRig::press(in(m, "UnlinkGoogle"));
    EXPECT_EQ(status(m), "Konfirmasi pelepasan Google diperlukan.");
    // The check for consent comes before the request, so the number of requests stays as it was
    // even with a password typed in.
    EXPECT_EQ(r.svc.requests().size(), sent);
    // Checked: the password leaves the field as the request starts; a refusal enables again.
    in<engine::CheckButton>(m, "UnlinkConsent")->set_pressed(true);
    r.svc.can("POST /v1/account/unlink/google", 401, Json::object());
    AccountDialogRig::press(in(m, "UnlinkGoogle"));
    // No frame runs between the press and this line, so the field has to be emptied by the press
    // itself and not by the reply.
    EXPECT_EQ(in<engine::LineEdit>(m, "UnlinkPassword")->text(), "");
    EXPECT_TRUE(in(m, "UnlinkGoogle")->disabled());
    // The button coming back marks the end of the request, so the status text is read after this
    // wait.
    ASSERT_TRUE(r.pump_until([&] { return !in(m, "UnlinkGoogle")->disabled(); }));
    EXPECT_EQ(status(m), "Pelepasan atau pemulihan sesi belum berhasil.");
  }
}

TEST(AccountManagementDialog, UnverifiedEmailGetsTheVerificationControls) {
  ManagementRig r;
  auto u = r.add_user();
  {
    // The double is already serving, and its user table is guarded by this mutex. The flag has to
    // change before the login below, which fetches the account's data.
    std::lock_guard<std::mutex> l(r.svc.mu);
    r.svc.users[u.id].email_verified = false;
  }
  ASSERT_TRUE(r.await(r.account->login_qev(u.email, u.password)));
  QevAccountDialog* d = r.open_dialog();
  // Neither qev_email_verified nor can_unlink_google is set, which is what hides the delete button
  // and leaves out the unlink controls below.
  r.methods({{"qev_password", true}});
  ManageQevAccountDialog* m = r.open_management(d);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(shown(m, "DeleteAccount"));  // an unverified e-mail login offers no method
  EXPECT_EQ(in(m, "UnlinkGoogle"), nullptr);
  ASSERT_NE(in(m, "SendVerification"), nullptr);
  EXPECT_TRUE(in<engine::LineEdit>(m, "VerificationProof")->secret());
  r.svc.can("POST /v1/auth/email/verify/request", 500, Json::object());
  AccountDialogRig::press(in(m, "SendVerification"));
  // Sending and confirming share one busy state: a press on either has to block the other until
  // the reply is in.
  EXPECT_TRUE(in(m, "ConfirmVerification")->disabled());
  ASSERT_TRUE(r.pump_until([&] { return !in(m, "SendVerification")->disabled(); }));
  EXPECT_EQ(status(m), "Permintaan belum berhasil.");
  r.type(in<engine::LineEdit>(m, "VerificationProof"), std::string(43, 'v'));
  AccountDialogRig::press(in(m, "ConfirmVerification"));
  // Like the unlink password, the proof leaves its field as the request starts.
  EXPECT_EQ(in<engine::LineEdit>(m, "VerificationProof")->text(), "");
  // No reply was set for this request; the double itself turns the made-up proof down.
  ASSERT_TRUE(r.pump_until([&] { return !in(m, "ConfirmVerification")->disabled(); }));
  EXPECT_EQ(status(m), "Verifikasi belum berhasil.");
  ASSERT_TRUE(r.dialog_shot("management_unverified_1280"));
}

TEST(AccountDeletionDialogScreen, GuestSeesOnlyTheGuestMethod) {
  ManagementRig r({720, 1280});
  QevAccountDialog* d = r.signed_in_dialog();
  ASSERT_NE(d, nullptr);
  // The user signed in here is a registered one; the guest flag in the snapshot is what decides
  // the methods offered.
  r.methods({{"is_guest", true}});
  ManageQevAccountDialog* m = r.open_management(d);
  ASSERT_NE(m, nullptr);
  AccountDialogRig::press(in(m, "DeleteAccount"));
  r.frames(0.3);
  // Opened from the information dialog, the deletion dialog becomes its child, so it is looked up
  // below `m`.
  auto* del = in<AccountDeletionDialog>(m, AccountDeletionDialog::NODE_NAME);
  ASSERT_NE(del, nullptr);
  auto* method = in<engine::OptionButton>(del, "Method");
  ASSERT_EQ(method->item_count(), 1);
  EXPECT_EQ(method->item_text(0), "Sesi Guest");
  // A guest proves the account by its session, so there is no password to ask for.
  EXPECT_FALSE(shown(del, "Password"));
  // The consent box has not been checked yet.
  EXPECT_TRUE(in(del, "Submit")->disabled());
  EXPECT_FALSE(shown(del, "CheckStatus"));
  EXPECT_FALSE(shown(del, "Acknowledge"));
  EXPECT_EQ(status(del), "Penghapusan akan menghilangkan akses ke UID dan data akun di server.");
  ASSERT_TRUE(r.dialog_shot("deletion_guest_720"));
  const engine::Rect2 rect = del->global_rect();
  EXPECT_GE(rect.position.x, 0);
  EXPECT_LE(rect.end().x, 720);
}

TEST(AccountDeletionDialogScreen, WrongPasswordLeavesNothingPendingAndTheBoxUnchecked) {
  ManagementRig r;
  QevAccountDialog* d = r.signed_in_dialog();
  ASSERT_NE(d, nullptr);
  // Opened directly with a list of methods, which skips the information dialog and its snapshot.
  auto* del = AccountDeletionDialog::open(*d, *r.account, {"qev", "google"});
  ASSERT_NE(del, nullptr);
  r.frames(0.2);
  auto* method = in<engine::OptionButton>(del, "Method");
  EXPECT_EQ(method->item_text(0), "Password Qev Account");
  EXPECT_EQ(method->item_text(1), "Verifikasi Google");
  auto* password = in<engine::LineEdit>(del, "Password");
  EXPECT_TRUE(shown(del, "Password"));
  EXPECT_TRUE(password->secret());
  // Choosing another method clears and hides the password.
  r.type(password, "typed");
  method->select(1);
  // The test emits the signal itself to stand for a user's choice; the dialog's reaction hangs on
  // it.
  method->item_selected.emit(1);
  EXPECT_EQ(password->text(), "");
  EXPECT_FALSE(shown(del, "Password"));
  method->select(0);
  method->item_selected.emit(0);
  // Typed again because the change of method emptied the field.
  r.type(password, "wrong password");
  auto* consent = in<engine::CheckButton>(del, "Consent");
  consent->set_pressed(true);
  EXPECT_FALSE(in(del, "Submit")->disabled());
  // A 401 is a clear refusal, so nothing may stay pending. The 500 in make_pending() leaves the
  // result open and does the opposite.
  r.svc.can("POST /v1/account/deletion/confirm", 401, Json{{"error", {{"code", "unauthorized"}}}});
  AccountDialogRig::press(in(del, "Submit"));
  EXPECT_EQ(password->text(), "");
  EXPECT_TRUE(in(del, "Submit")->disabled());
  // The account can be idle before the dialog has dealt with the refusal, so the wait also covers
  // the box being unchecked.
  ASSERT_TRUE(r.pump_until([&] { return !r.account->busy() && consent->is_pressed() == false; }));
  r.frames(0.1);
  EXPECT_FALSE(r.account->has_pending_deletion());
  EXPECT_EQ(status(del), "Permintaan belum diterima. Periksa kredensial dan coba lagi.");
  EXPECT_FALSE(consent->is_pressed());
  EXPECT_TRUE(in(del, "Submit")->disabled());  // until the box is checked again
  EXPECT_TRUE(shown(del, "Form"));
  // The field must be usable again after the request, or the user could not correct the password.
  EXPECT_TRUE(password->editable);
  // The wrong password was sent once and never shown anywhere.
  const auto confirms = r.svc.requests_to("/v1/account/deletion/confirm");
  ASSERT_EQ(confirms.size(), 1u);
  // The request body holds the password, which proves that emptying the field at the press did not
  // lose it.
  EXPECT_NE(confirms[0].body.find("wrong password"), std::string::npos);
  EXPECT_EQ(status(del).find("wrong"), std::string::npos);
  ASSERT_TRUE(r.dialog_shot("deletion_refused_1280"));
}

TEST(AccountDeletionDialogScreen, PendingDeletionWithoutMethodsThenAcknowledgedClosesTheParent) {
  for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
    ManagementRig r(size);
    r.sign_in();
    // The deletion has to be pending before the account dialog opens, because the dialog is
    // expected to offer its status button straight away.
    r.make_pending();
    QevAccountDialog* d = r.open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(shown(d, "DeletionStatus"));
    AccountDialogRig::press(in(d, "DeletionStatus"));
    r.frames(0.3);
    // This time the deletion dialog hangs directly below the account dialog, as no information
    // dialog is involved.
    auto* del = in<AccountDeletionDialog>(d, AccountDeletionDialog::NODE_NAME);
    ASSERT_NE(del, nullptr);
    // A pending deletion leaves no form to fill in; the user can check the status or try to resume
    // the session.
    EXPECT_FALSE(shown(del, "Form"));
    EXPECT_TRUE(shown(del, "CheckStatus"));
    EXPECT_TRUE(shown(del, "Resume"));
    EXPECT_FALSE(shown(del, "Acknowledge"));
    EXPECT_EQ(status(del), "Status belum dapat dikonfirmasi. Coba periksa lagi.");
    ASSERT_TRUE(r.dialog_shot("deletion_pending_" + std::to_string(int(size.x))));
    // The service reports it done.
    r.svc.deletion_status = "completed";
    AccountDialogRig::press(in(del, "CheckStatus"));
    EXPECT_TRUE(in(del, "CheckStatus")->disabled());
    // The acknowledge button appears when the receipt says completed, so it serves as the sign
    // that the check is over.
    ASSERT_TRUE(r.pump_until([&] { return shown(del, "Acknowledge"); }));
    EXPECT_EQ(status(del),
              "Penghapusan selesai.\nID permintaan: 3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    // With a completed receipt there is no session left to resume.
    EXPECT_FALSE(shown(del, "Resume"));
    ASSERT_TRUE(r.dialog_shot("deletion_completed_" + std::to_string(int(size.x))));
    AccountDialogRig::press(in(del, "Acknowledge"));
    // Acknowledging closes the account dialog too, not just the deletion dialog inside it.
    ASSERT_TRUE(r.pump_until([&] { return r.dialog() == nullptr; }));
    EXPECT_FALSE(r.account->has_pending_deletion());
  }
}

TEST(AccountDeletionDialogScreen, ResumeFailureThenSuccess) {
  ManagementRig r;
  r.sign_in();
  r.make_pending();
  QevAccountDialog* d = r.open_dialog();
  // No methods are passed: with a deletion pending the form stays hidden, so none are needed.
  auto* del = AccountDeletionDialog::open(*d, *r.account, {});
  ASSERT_NE(del, nullptr);
  r.frames(0.2);
  // The service still knows the request: the session cannot come back.
  AccountDialogRig::press(in(del, "Resume"));
  // Resuming and checking block each other while either request runs.
  EXPECT_TRUE(in(del, "Resume")->disabled());
  EXPECT_TRUE(in(del, "CheckStatus")->disabled());
  // The failure keeps the dialog open and hands both buttons back, so the user can check the
  // status or try again.
  ASSERT_TRUE(r.pump_until([&] { return !in(del, "Resume")->disabled(); }));
  EXPECT_EQ(status(del), "Sesi belum dapat dipulihkan. Periksa kembali status permintaan.");
  EXPECT_FALSE(in(del, "CheckStatus")->disabled());
  // It never accepted it: the session comes back and the dialog goes.
  r.svc.deletion_known = false;
  AccountDialogRig::press(in(del, "Resume"));
  ASSERT_TRUE(r.pump_until([&] { return !in<AccountDeletionDialog>(d, AccountDeletionDialog::NODE_NAME); }));
  EXPECT_FALSE(r.account->has_pending_deletion());
  // After a successful resume the account dialog stays, unlike after an acknowledged deletion.
  EXPECT_EQ(r.dialog(), d);
}

TEST(AccountDeletionDialogScreen, ClosingDuringTheRequestChangesNothing) {
  ManagementRig r;
  r.sign_in();
  r.make_pending();
  QevAccountDialog* d = r.open_dialog();
  auto* del = AccountDeletionDialog::open(*d, *r.account, {});
  r.frames(0.2);
  tumblo::testing::AccountDouble::Canned held;
  // The double keeps this reply back until release(), which leaves time to close the dialog while
  // the request is under way.
  held.hold = true;
  // In an open dialog this receipt would lead to the acknowledge button, so acting on it after the
  // close would be a visible change.
  held.body = Json{{"request_id", "R-9"}, {"status", "completed"}}.dump();
  r.svc.can("POST /v1/account/deletion/status", held);
  AccountDialogRig::press(in(del, "CheckStatus"));
  // Waits until the service holds the request; otherwise the dialog might close before anything
  // was sent.
  ASSERT_TRUE(r.pump_until([&] { return r.svc.held_count() == 1; }));
  AccountDialogRig::press(in(del, "CloseButton"));
  r.frames(0.1);
  EXPECT_EQ(in<AccountDeletionDialog>(d, AccountDeletionDialog::NODE_NAME), nullptr);
  r.svc.release();
  r.pump_until([&] { return !r.account->busy(); });
  // The extra frames give the late reply time to do its work, so an effect on the closed dialog or
  // its parent would show before the last check.
  r.frames(0.2);
  EXPECT_EQ(r.dialog(), d);
}

}  // namespace
