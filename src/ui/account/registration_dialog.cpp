/*
 * Runs the account flows that need consent to the legal documents. Entering the tree builds the
 * controls with the document and action buttons disabled, and loading the documents enables them.
 * send_request() and confirm() then check documents, button state and consent, disable both action
 * buttons and start a coroutine that calls the service method for the mode's key. The outcome goes
 * to the status label and, for a confirmation, into `_succeeded`, which decides on leaving the
 * tree whether the parent dialog closes too.
 */
#include "src/ui/account/registration_dialog.hpp"

#include <utility>

#include "engine/core/task.hpp"
#include "src/account/qev_account.hpp"
#include "src/ui/account/qev_account_dialog.hpp"
#include "src/ui/settings_screen.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

constexpr double CONTROL_HEIGHT = 48;
constexpr const char* TEXT_LOADING = "Memuat dokumen resmi...";
constexpr const char* TEXT_GUEST_LINK_INTRO = "Hubungkan email tanpa mengganti UID Guest.";
constexpr const char* TEXT_NO_DOCUMENTS =
    "Dokumen resmi belum tersedia. Registrasi dinonaktifkan.";
constexpr const char* TEXT_READ_DOCUMENTS = "Baca dokumen resmi sebelum mendaftar.";
constexpr const char* TEXT_NEED_CONSENT = "Persetujuan dan pengakuan dokumen diperlukan.";
constexpr const char* TEXT_CONFIRM_CONSENT = "Baca dan konfirmasi kedua dokumen terlebih dahulu.";
constexpr const char* TEXT_REQUEST_SENT = "Jika memenuhi syarat, instruksi dikirim ke email.";

// Trims both ends and keeps inner blanks; text of blanks only gives "". For "  a b " the first
// kept index is 2 and the last 4, so substr(2, 3) returns "a b".
std::string stripped(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Fields a mode does not use are created hidden rather than left out, so confirm() can read and
// clear every field without null checks.
engine::LineEdit* field(engine::VBoxContainer* col, std::string_view name,
                        std::string_view placeholder, bool secret, bool shown) {
  auto* f = col->make_child<engine::LineEdit>(std::string(name));
  f->set_placeholder(std::string(placeholder));
  f->set_secret(secret);
  f->set_custom_minimum_size(Vec2(0, CONTROL_HEIGHT));
  f->set_visible(shown);
  return f;
}

engine::Button* button(engine::VBoxContainer* col, std::string_view name, std::string_view text,
                       std::function<void()> cb) {
  auto* b = col->make_child<engine::Button>(std::string(text), std::string(name));
  SettingsScreen::_style_settings_button(b);
  b->set_custom_minimum_size(Vec2(0, CONTROL_HEIGHT));
  UIKit::juice(b);
  b->pressed.connect(b, std::move(cb));
  return b;
}

engine::Button* check(engine::VBoxContainer* col, std::string_view name, std::string_view text) {
  auto* b = col->make_child<engine::CheckButton>(std::string(text), std::string(name));
  b->set_custom_minimum_size(Vec2(0, 40));
  b->add_theme_color_override("font_color", Color::hex("315378"));
  return b;
}

}  // namespace

RegistrationDialog* RegistrationDialog::open(engine::Node& parent, QevAccount& account,
                                             std::string_view mode, engine::UrlOpener& urls) {
  // The fixed node name doubles as the guard that allows one such dialog per parent.
  if (parent.get_node(NODE_NAME)) return nullptr;
  auto* d = parent.add_child(std::make_unique<RegistrationDialog>(account, mode, urls));
  d->popup_fitted(POPUP_SIZE);
  return d;
}

// `_mode` refers to an entry of the constant mode table and cannot dangle. `_urls` is a plain
// reference, so the opener must outlive the dialog.
RegistrationDialog::RegistrationDialog(QevAccount& account, std::string_view mode,
                                       engine::UrlOpener& urls)
    : AccountDialog(std::string(NODE_NAME), std::string(registration_mode(mode).title)),
      _account(&account),
      _mode(registration_mode(mode)),
      _urls(urls) {}

void RegistrationDialog::enter_tree() {
  AccountDialog::enter_tree();
  // Entering the tree again must not build a second set of controls or connect the closing handler
  // twice.
  if (_built) return;
  _built = true;
  engine::VBoxContainer* col = account_dialog_content(*this);
  add_account_banner(*col);
  auto status = UIKit::label(_mode.key == "guest_link" ? TEXT_GUEST_LINK_INTRO : TEXT_LOADING, "",
                             17, Color::hex("315378"));
  status->set_name("Status");
  status->set_autowrap_mode(engine::AutowrapMode::Word);
  _status = col->add_child(std::move(status));
  // The mode table hides the password for "google_link", but an account not marked as guest has to
  // give its current one, so the field is shown by exception. A profile without "is_guest" counts
  // as not guest here.
  const bool google_link_password = _mode.key == "google_link" && _account &&
                                    _account->get_profile().value("is_guest", engine::Json()) !=
                                        engine::Json(true);
  _email = field(col, "Email", "Email", false, _mode.email);
  _username = field(col, "Username", "Username", false, _mode.username);
  _token = field(col, "Token", "Token verifikasi email", true, _mode.token);
  _password = field(col, "Password",
                    google_link_password ? "Password Qev Account saat ini" : "Password", true,
                    _mode.password || google_link_password);
  // `_docs` is read at the click, not while building, when it is still empty.
  _terms = button(col, "TermsButton", "Baca Terms of Service", [this] {
    _urls.open(engine::str_of(_docs.value("terms", engine::Json::object()), "url"));
  });
  _privacy = button(col, "PrivacyButton", "Baca Privacy Policy", [this] {
    _urls.open(engine::str_of(_docs.value("privacy", engine::Json::object()), "url"));
  });
  _terms_box = check(col, "TermsBox", "Saya menyetujui Terms of Service");
  _privacy_box = check(col, "PrivacyBox", "Saya telah membaca Privacy Policy");
  _request = button(col, "RequestButton", "Kirim verifikasi email", [this] { send_request(); });
  _request->set_visible(_mode.request);
  _confirm = button(col, "ConfirmButton", _mode.confirm, [this] { confirm(); });
  // Stays this way until the documents arrive. If they never do, no flow can be started from this
  // dialog.
  for (engine::Button* b : {_terms, _privacy, _request, _confirm}) b->set_disabled(true);
  tree_exiting.connect(this, [this] { _closed(); });
  start(_load_documents());
}

engine::Task RegistrationDialog::_load_documents() {
  // Taken before the first suspension. After a co_await the dialog may be gone, so `ref` has to be
  // tested before any member is touched, alive() included.
  const engine::WeakRef<RegistrationDialog> ref(this);
  QevAccount* acc = _account.get();
  if (!acc) co_return;
  engine::Json docs = co_await acc->registration_documents();
  if (!ref || !alive()) co_return;
  // An empty object is treated like a failed load: the buttons stay disabled, and since loading
  // starts only when the dialog is built, a new dialog is needed to try again.
  if (!docs.is_object() || docs.empty()) {
    _status->set_text(TEXT_NO_DOCUMENTS);
    co_return;
  }
  _docs = std::move(docs);
  auto version = [&](const char* kind) {
    return engine::str_of(_docs.value(kind, engine::Json::object()), "version");
  };
  _terms->set_text(document_caption("Baca Terms of Service", version("terms")));
  _privacy->set_text(document_caption("Baca Privacy Policy", version("privacy")));
  for (engine::Button* b : {_terms, _privacy, _request, _confirm}) b->set_disabled(false);
  _status->set_text(TEXT_READ_DOCUMENTS);
}

bool RegistrationDialog::_consented() const {
  return _terms_box->is_pressed() && _privacy_box->is_pressed();
}

void RegistrationDialog::_enable(bool request, bool confirm) {
  _request->set_disabled(!request);
  _confirm->set_disabled(!confirm);
}

void RegistrationDialog::send_request() {
  // The disabled test also covers calls that do not come from a click. Both action buttons are
  // disabled together while a coroutine runs, so a request and a confirmation cannot overlap.
  if (_docs.empty() || _request->disabled()) return;
  if (!_consented()) {
    _status->set_text(TEXT_NEED_CONSENT);
    return;
  }
  QevAccount* acc = _account.get();
  if (!acc) return;
  _enable(false, false);
  // The lambda captures nothing and takes its data as parameters, because parameters are copied
  // into the coroutine frame. Captures would live in the temporary lambda, which is destroyed
  // while the coroutine is still suspended.
  start([](RegistrationDialog* self, QevAccount* acc, std::string email) -> engine::Task {
    const engine::WeakRef<RegistrationDialog> ref(self);
    bool ok = false;
    if (self->_mode.key == "google_to_qev") {
      // Forgets the earlier pair before asking again, so a failed request leaves no nonce that
      // confirm() could still use.
      self->_kept_email.clear();
      self->_kept_nonce.clear();
      const std::string nonce = co_await acc->request_google_qev_link(email, true);
      if (!ref || !self->alive()) co_return;
      ok = !nonce.empty();
      if (ok) {
        // E-mail and nonce are stored as a pair: confirm() accepts the nonce only for the address
        // it was requested for.
        self->_kept_email = email;
        self->_kept_nonce = nonce;
      }
    } else if (self->_mode.key == "guest_link") {
      ok = co_await acc->request_guest_link(email, true);
    } else {
      ok = co_await acc->request_registration(email, true);
    }
    if (!ref || !self->alive()) co_return;
    self->_status->set_text(ok ? TEXT_REQUEST_SENT : TEXT_REQUEST_FAILED);
    reveal_in_scroll(*self->_status);
    // Enabled after a failure as well as a success, so the request can be repeated or the received
    // token entered.
    self->_enable(true, true);
  }(this, acc, stripped(_email->text())));
}

void RegistrationDialog::confirm() {
  if (_docs.empty() || _confirm->disabled()) return;
  if (!_consented()) {
    _status->set_text(TEXT_CONFIRM_CONSENT);
    return;
  }
  QevAccount* acc = _account.get();
  if (!acc) return;
  _enable(false, false);
  // The secrets move out of the fields before the flow starts, whatever its outcome, so another
  // try needs them typed again.
  std::string token = _token->text();
  std::string password = _password->text();
  _token->set_text("");
  _password->set_text("");
  start([](RegistrationDialog* self, QevAccount* acc, std::string token,
           std::string password) -> engine::Task {
    const engine::WeakRef<RegistrationDialog> ref(self);
    const std::string_view key = self->_mode.key;
    // A copy owned by the coroutine frame, which stays valid across the awaits even when the
    // dialog is destroyed meanwhile. `key` stays valid too, as it views the constant mode table.
    const engine::Json docs = self->_docs;
    const bool t = true, p = true;  // both boxes were checked above
    const std::string email = stripped(self->_email->text());
    bool ok = false;
    if (key == "google_to_qev") {
      // If the e-mail was edited after the request, or no nonce was received, the service is not
      // called; `ok` stays false and the mode's failure text appears.
      if (!self->_kept_nonce.empty() && email == self->_kept_email)
        ok = co_await acc->confirm_google_qev_link(self->_kept_email, self->_kept_nonce,
                                                   std::move(token), std::move(password), docs, t,
                                                   p);
    } else if (key == "legal_update") {
      ok = co_await acc->accept_current_legal(docs, t, p);
    } else if (key == "google_link") {
      // For a guest the password field is hidden, so what is passed here is normally an empty
      // string.
      ok = co_await acc->link_google(std::move(password), docs, t, p);
    } else if (key == "guest_create") {
      ok = co_await acc->create_guest(docs, t, p);
    } else if (key == "google_login") {
      ok = co_await acc->login_google(docs, t, p);
    } else if (key == "guest_link") {
      ok = co_await acc->confirm_guest_link(email, std::move(token), std::move(password), docs, t,
                                            p);
    } else {
      // Reached by the registration mode, whose key is "".
      ok = co_await acc->confirm_registration(std::move(token), stripped(self->_username->text()),
                                              std::move(password), docs, t, p);
    }
    // Flows such as "legal_update" never move the password on, so it is still held here; clear()
    // is also valid on a moved-from string.
    password.clear();
    if (!ref || !self->alive()) co_return;
    // Set only while the dialog is alive. If it closes before the answer arrives, _closed() has
    // already run with false.
    self->_succeeded = ok;
    if (ok)
      self->_status->set_text(std::string(self->_mode.success));
    else
      self->_status->set_text(self->_mode.failure.empty() ? acc->last_error()
                                                          : std::string(self->_mode.failure));
    reveal_in_scroll(*self->_status);
    // After a success the flow is done; after a failure it may be tried again.
    if (!ok) self->_enable(true, true);
  }(this, acc, std::move(token), std::move(password)));
}

void RegistrationDialog::_closed() {
  // Some flows end the account dialog's reason to stay open.
  auto* parent_dialog = dynamic_cast<AccountDialog*>(parent());
  // The parent may be any node, as open() accepts one; only a live account dialog can be closed
  // along.
  if (!parent_dialog || !parent_dialog->alive()) return;
  const std::string_view key = _mode.key;
  // An account object that no longer exists counts as offline.
  const bool online = _account && _account->is_online();
  // "google_login" closes the parent only after success, "google_link" does so even when
  // cancelled, and "google_to_qev" after success or when the session is no longer online. A failed
  // "google_to_qev" that is still online therefore leaves the parent open, as do the remaining
  // modes.
  const bool close_parent = (key == "google_login" && _succeeded) || key == "google_link" ||
                            (key == "google_to_qev" && (_succeeded || !online));
  if (close_parent) parent_dialog->close();
}

}  // namespace tumblo
