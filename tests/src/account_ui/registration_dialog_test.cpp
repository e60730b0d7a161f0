// The registration dialog in its seven modes against the account double: what each mode shows,
// the documents gate, the consent boxes, the kept e-mail of the Google login request, the guest
// creation's end state, and the document links opened through a stand-in browser program.

#include "src/ui/account/registration_dialog.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/src/account_ui/account_dialog_rig.hpp"

namespace {

using engine::Json;
using tumblo::QevAccountDialog;
using tumblo::RegistrationDialog;
using tumblo::test::AccountDialogRig;

// Used both for the document addresses handed out by documents() and for the list of opened
// addresses expected later, so the two can't drift apart.
const char* ORIGIN = "https://legal.example.test";

// The body of the documents request: one entry of each kind the dialog asks consent for. The
// versions t-3 and p-2 come back in the texts of the two read buttons.
Json documents() {
  return {{"documents",
           {{{"kind", "terms"}, {"version", "t-3"}, {"url", std::string(ORIGIN) + "/terms"}},
            {{"kind", "privacy"}, {"version", "p-2"}, {"url", std::string(ORIGIN) + "/privacy"}}}}};
}

// The account dialog with a browser stand-in that only records, and the registration dialog of
// `mode` opened from it.
struct RegistrationRig : AccountDialogRig {
  // Owned here and lent out: reopen() passes the raw pointer through the links and open() passes a
  // reference, so it has to be set before the first dialog opens.
  std::unique_ptr<engine::UrlOpener> urls;
  // Not owned. Set by reopen() only when it opens a new dialog, so after a flow that closes the
  // account dialog it must not be used until reopen() has run.
  QevAccountDialog* account_dialog = nullptr;

  explicit RegistrationRig(bool with_documents = true) {
    const std::string script = dir.file("browser.sh");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is made executable and given to the opener.
    std::ofstream(script) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    urls = std::make_unique<engine::UrlOpener>(script);
    if (with_documents) svc.can("GET /v1/legal/documents", 200, documents(), true);
    to_lobby();
    go("settings", {{"tab", "account"}});
    reopen();
  }
  // Opens the account dialog again when a flow closed it.
  void reopen() {
    frames(0.1);
    // An account dialog that is still open is kept, and account_dialog goes on pointing at it.
    if (dialog()) return;
    tumblo::AccountDialogLinks links;
    links.urls = urls.get();
    account_dialog = QevAccountDialog::open(*router().current(), *account, links);
    frames(0.1);
  }
  ~RegistrationRig() {
    // The destructor body runs before the base's members go, so the rig's directory with the
    // script is still there while the started programs are waited for.
    if (urls) urls->wait_all();
  }
  RegistrationDialog* open(std::string_view mode) {
    auto* d = RegistrationDialog::open(*account_dialog, *account, mode, *urls);
    EXPECT_NE(d, nullptr);
    pump_until([&] { return status(d) != "Memuat dokumen resmi..." && !account->busy(); });
    frames(0.1);
    return d;
  }
  static std::string status(engine::Node* d) {
    auto* l = d ? d->find_as<engine::Label>("Status") : nullptr;
    return l ? l->text() : "<none>";
  }
  static engine::Button* btn(engine::Node* d, std::string_view n) {
    return d->find_as<engine::Button>(n);
  }
  static engine::LineEdit* field(engine::Node* d, std::string_view n) {
    return d->find_as<engine::LineEdit>(n);
  }
  // Sets both boxes on each call, so agree(d, false, true) after agree(d, true, false) swaps them
  // instead of adding a second tick.
  static void agree(engine::Node* d, bool terms = true, bool privacy = true) {
    btn(d, "TermsBox")->set_pressed(terms);
    btn(d, "PrivacyBox")->set_pressed(privacy);
  }
};

TEST(RegistrationDialogModes, TitleFieldsButtonsAndConfirmLabel) {
  struct Case {
    const char* mode;
    const char* title;
    bool email, username, token, password, request;
    const char* confirm;
  };
  // The bools follow the member order: email, username, token, password, request button. The first
  // row and google_to_qev differ in the user name alone, while the Google, legal and guest
  // creation rows hide all five.
  const Case cases[] = {
      {"", "Daftar Qev Account", true, true, true, true, true, "Selesaikan registrasi"},
      {"guest_link", "Lindungi akun Guest", true, false, true, true, true, "Hubungkan akun Guest"},
      {"google_login", "Masuk dengan Google", false, false, false, false, false,
       "Lanjutkan dengan Google"},
      {"google_link", "Hubungkan akun Google", false, false, false, false, false,
       "Hubungkan Google"},
      {"legal_update", "Perbarui persetujuan dokumen", false, false, false, false, false,
       "Simpan persetujuan"},
      {"google_to_qev", "Tambahkan login Qev", true, false, true, true, true,
       "Hubungkan email dan password Qev"},
      {"guest_create", "Buat akun Guest", false, false, false, false, false, "Buat akun Guest"},
  };
  // One rig serves all the modes, so each pass has to leave an open account dialog behind for the
  // next one.
  RegistrationRig r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    RegistrationDialog* d = r.open(c.mode);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->find_as<engine::Label>("Title")->text(), c.title);
    EXPECT_EQ(r.field(d, "Email")->visible(), c.email);
    EXPECT_EQ(r.field(d, "Username")->visible(), c.username);
    EXPECT_EQ(r.field(d, "Token")->visible(), c.token);
    // Both secret fields exist in each mode, even where they are hidden, so masking is checked
    // without looking at the row.
    EXPECT_TRUE(r.field(d, "Token")->secret());
    EXPECT_TRUE(r.field(d, "Password")->secret());
    // Signed out, Google link shows the current password only for a signed-in non-guest.
    EXPECT_EQ(r.field(d, "Password")->visible(), c.password || std::string(c.mode) == "google_link");
    EXPECT_EQ(r.btn(d, "RequestButton")->visible(), c.request);
    EXPECT_EQ(r.btn(d, "ConfirmButton")->text(), c.confirm);
    EXPECT_EQ(r.status(d), "Baca dokumen resmi sebelum mendaftar.");
    // Confirm is enabled although no box is ticked yet: missing consent is reported when the
    // button is pressed, not by disabling it.
    EXPECT_FALSE(r.btn(d, "ConfirmButton")->disabled());
    if (std::string(c.mode).empty()) {
      EXPECT_TRUE(r.dialog_shot("registration_1280"));
    }
    d->close();
    // Lets the close take effect before the account dialog is looked up.
    r.frames(0.1);
    // Closing the Google link dialogs (signed out) also closes the account dialog.
    EXPECT_EQ(r.dialog() == nullptr,
              std::string(c.mode) == "google_link" || std::string(c.mode) == "google_to_qev");
    r.reopen();
  }
}

TEST(RegistrationDialogModes, DocumentButtonsShowVersionsAndOpenTheirAddresses) {
  RegistrationRig r;
  RegistrationDialog* d = r.open("");
  EXPECT_EQ(r.btn(d, "TermsButton")->text(), "Baca Terms of Service — t-3");
  EXPECT_EQ(r.btn(d, "PrivacyButton")->text(), "Baca Privacy Policy — p-2");
  AccountDialogRig::press(r.btn(d, "TermsButton"));
  AccountDialogRig::press(r.btn(d, "PrivacyButton"));
  // Compares the whole list, so each press must open exactly one address, unchanged and in the
  // order of the presses.
  EXPECT_EQ(r.urls->opened(), (std::vector<std::string>{std::string(ORIGIN) + "/terms",
                                                        std::string(ORIGIN) + "/privacy"}));
}

TEST(RegistrationDialogModes, NoDocumentsDisablesEveryFlow) {
  RegistrationRig r(false);
  // Registered after the constructor has opened the account dialog but before the registration
  // dialog opens and asks for the documents.
  r.svc.can("GET /v1/legal/documents", 503, Json::object(), true);
  RegistrationDialog* d = r.open("");
  EXPECT_EQ(r.status(d), "Dokumen resmi belum tersedia. Registrasi dinonaktifkan.");
  for (const char* n : {"TermsButton", "PrivacyButton", "RequestButton", "ConfirmButton"})
    EXPECT_TRUE(r.btn(d, n)->disabled()) << n;
  // Counted after open(), so the document request itself is not part of the comparison.
  const size_t sent = r.svc.requests().size();
  r.agree(d);
  // Called directly because the buttons are disabled: the methods themselves must refuse too. The
  // boxes are ticked first, so missing consent is not what stops them.
  d->send_request();
  d->confirm();
  // Gives a request that was started by mistake time to reach the account double before the count
  // is compared.
  r.frames(0.1);
  EXPECT_EQ(r.svc.requests().size(), sent);
  EXPECT_TRUE(r.dialog_shot("registration_no_documents_1280"));
}

TEST(RegistrationDialogModes, OneBoxUncheckedSendsNothing) {
  RegistrationRig r;
  RegistrationDialog* d = r.open("");
  const size_t sent = r.svc.requests().size();
  r.agree(d, true, false);
  r.type(r.field(d, "Email"), "rina@example.test");
  AccountDialogRig::press(r.btn(d, "RequestButton"));
  EXPECT_EQ(r.status(d), "Persetujuan dan pengakuan dokumen diperlukan.");
  // The opposite half of the consent, now tried on Confirm. Requesting and confirming each have
  // their own refusal text, and neither may send anything.
  r.agree(d, false, true);
  r.type(r.field(d, "Password"), "a long enough password");
  AccountDialogRig::press(r.btn(d, "ConfirmButton"));
  EXPECT_EQ(r.status(d), "Baca dan konfirmasi kedua dokumen terlebih dahulu.");
  r.frames(0.1);
  EXPECT_EQ(r.svc.requests().size(), sent);
}

TEST(RegistrationDialogModes, RegistrationRequestThenFailedConfirmClearsSecrets) {
  RegistrationRig r;
  RegistrationDialog* d = r.open("");
  r.agree(d);
  r.svc.can("POST /v1/auth/register/request", 202, Json::object());
  r.type(r.field(d, "Email"), " rina@example.test ");
  AccountDialogRig::press(r.btn(d, "RequestButton"));
  // The two buttons lock each other out: Confirm stays disabled while the e-mail request runs, and
  // the request button coming back marks its end.
  EXPECT_TRUE(r.btn(d, "ConfirmButton")->disabled());
  ASSERT_TRUE(r.pump_until([&] { return !r.btn(d, "RequestButton")->disabled(); }));
  EXPECT_TRUE(r.status(d) == "Jika memenuhi syarat, instruksi dikirim ke email." ||
              r.status(d) == "Permintaan belum berhasil.");
  r.type(r.field(d, "Token"), "bad");
  r.type(r.field(d, "Password"), "a long enough password");
  AccountDialogRig::press(r.btn(d, "ConfirmButton"));
  // Read before waiting for the answer: token and password are wiped when the confirmation starts,
  // whatever its outcome.
  EXPECT_EQ(r.field(d, "Token")->text(), "");
  EXPECT_EQ(r.field(d, "Password")->text(), "");
  ASSERT_TRUE(r.pump_until([&] { return !r.btn(d, "ConfirmButton")->disabled(); }));
  EXPECT_EQ(r.status(d), "Registrasi belum berhasil. Periksa token dan dokumen terbaru.");
}

TEST(RegistrationDialogModes, GoogleToQevWithAChangedEmailFailsWithoutACall) {
  RegistrationRig r;
  RegistrationDialog* d = r.open("google_to_qev");
  r.agree(d);
  // No nonce kept: the confirmation fails before anything is sent.
  r.type(r.field(d, "Email"), "rina@example.test");
  const size_t sent = r.svc.requests().size();
  r.type(r.field(d, "Token"), std::string(43, 't'));
  r.type(r.field(d, "Password"), "a long enough password");
  // Consent, e-mail, token and password are all filled in, but the request button was never
  // pressed in this dialog.
  AccountDialogRig::press(r.btn(d, "ConfirmButton"));
  ASSERT_TRUE(r.pump_until([&] { return !r.btn(d, "ConfirmButton")->disabled(); }));
  EXPECT_EQ(r.status(d), "Pengaitan belum berhasil. Periksa verifikasi email dan sesi akun.");
  EXPECT_EQ(r.svc.requests().size(), sent);
}

TEST(RegistrationDialogModes, GuestCreateKeepsConfirmDisabledAfterSuccess) {
  RegistrationRig r;
  AccountDialogRig::press(r.account_dialog->find_as<engine::Button>("Guest"));
  auto* d = r.account_dialog->find_as<RegistrationDialog>(RegistrationDialog::NODE_NAME);
  r.frames(0.1);
  // Looked up again after the frames have run; this is the pointer the rest of the test uses.
  d = r.account_dialog->find_as<RegistrationDialog>(RegistrationDialog::NODE_NAME);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->mode().key, "guest_create");
  // The dialog was opened by the account dialog's own button and not through open(), so the wait
  // for the documents happens here. Confirm is disabled until they have arrived.
  ASSERT_TRUE(r.pump_until([&] { return !r.btn(d, "ConfirmButton")->disabled(); }));
  r.agree(d);
  AccountDialogRig::press(r.btn(d, "ConfirmButton"));
  // Waits on the account and not on the button as the other tests do, because Confirm never
  // becomes enabled again after a success.
  ASSERT_TRUE(r.pump_until([&] { return r.account->is_online() && !r.account->busy(); }));
  r.frames(0.1);
  EXPECT_EQ(r.status(d),
            "Akun Guest dibuat. Hubungkan login Qev atau Google agar akun bisa dipulihkan.");
  EXPECT_TRUE(r.btn(d, "ConfirmButton")->disabled());
  // The account dialog behind follows the new session.
  EXPECT_FALSE(r.account_dialog->find_as<engine::Button>("GuestLink")->disabled());
  EXPECT_TRUE(r.dialog_shot("registration_guest_created_1280"));
}

TEST(RegistrationDialogModes, ClosingLeavesTheAccountDialogOpen) {
  RegistrationRig r;
  RegistrationDialog* d = r.open("legal_update");
  AccountDialogRig::press(r.btn(d, "CloseButton"));
  // The dialog is looked up only after some frames, when the closed node has left the tree.
  r.frames(0.1);
  EXPECT_EQ(r.account_dialog->find_as<RegistrationDialog>(RegistrationDialog::NODE_NAME), nullptr);
  EXPECT_NE(r.dialog(), nullptr);
}

}  // namespace
