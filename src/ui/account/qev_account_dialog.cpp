/*
 * Builds the account dialog and the password recovery dialog as columns of fields and buttons
 * whose callbacks either open another dialog or start a coroutine task on the QevAccount. In the
 * account dialog, refresh_ui derives the widget states from the account's current facts; it runs
 * after the build, on state_changed and around the actions of run_action. The _running flag keeps
 * it from re-enabling those actions while one is waiting. Tasks hold a weak reference to their
 * dialog and test it after the wait, before they touch a widget.
 */
#include "src/ui/account/qev_account_dialog.hpp"

#include <utility>

#include "engine/core/task.hpp"
#include "src/account/qev_account.hpp"
#include "src/ui/account/account_management_dialog.hpp"
#include "src/ui/account/registration_dialog.hpp"
#include "src/ui/settings_screen.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

/// Least height of the dialog's buttons (px).
constexpr double BUTTON_HEIGHT = 48;

// Trims spaces, tabs and line ends from both ends and keeps inner ones. For " ana \n", b is 1 and
// e is 3, so substr(1, 3) gives "ana".
std::string stripped(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Blank or empty input has no first character to keep; without this return, substr would be
  // called with npos and throw.
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The label is returned unattached, so the caller must add it to a parent and keep the raw pointer
// from add_child if it wants to change the text later.
std::unique_ptr<engine::Label> status_label(std::string_view name, std::string_view text) {
  auto l = UIKit::label(text, "", 17, Color::hex("315378"));
  l->set_name(std::string(name));
  l->set_autowrap_mode(engine::AutowrapMode::Word);
  l->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  return l;
}

// The column owns the new field; the returned pointer is only a handle for reading and updating
// it. The minimum width of 0 leaves the width to EXPAND_FILL.
engine::LineEdit* add_field(engine::VBoxContainer* column, std::string_view name,
                            std::string_view placeholder, bool secret) {
  auto* f = column->make_child<engine::LineEdit>(std::string(name));
  f->set_placeholder(std::string(placeholder));
  f->set_secret(secret);
  f->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  f->set_custom_minimum_size(Vec2(0, BUTTON_HEIGHT));
  return f;
}

engine::Button* add_button(engine::VBoxContainer* column, std::string_view name,
                           std::string_view text, std::function<void()> cb) {
  auto* b = column->make_child<engine::Button>(std::string(text), std::string(name));
  SettingsScreen::_style_settings_button(b);
  // Set after the styling call, so this minimum height holds whatever the style chose.
  b->set_custom_minimum_size(Vec2(0, BUTTON_HEIGHT));
  b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  UIKit::juice(b);
  b->pressed.connect(b, std::move(cb));
  return b;
}

}  // namespace

// --- account dialog ---

QevAccountDialog* QevAccountDialog::open(engine::Node& parent, QevAccount& account,
                                         AccountDialogLinks links) {
  // The fixed node name doubles as the "already open" test, so a second call under the same parent
  // adds nothing and returns null.
  if (parent.get_node(NODE_NAME)) return nullptr;
  auto* d = parent.add_child(std::make_unique<QevAccountDialog>(account, std::move(links)));
  d->popup_fitted(POPUP_SIZE);
  return d;
}

QevAccountDialog::QevAccountDialog(QevAccount& account, AccountDialogLinks links)
    : AccountDialog(std::string(NODE_NAME), "QEV Account"),
      _account(&account),
      _links(std::move(links)) {
  // Missing links get defaults here. The opener must outlive the call, since the registration link
  // dereferences _links.urls only when a button is pressed; _own_urls keeps it alive for that.
  if (!_links.urls) {
    _own_urls = std::make_unique<engine::UrlOpener>();
    _links.urls = _own_urls.get();
  }
  if (!_links.registration)
    _links.registration = [this](engine::Node& parent, const std::string& mode) {
      // The account is looked up at the time of the press, so a link used after the account is
      // gone does nothing.
      if (QevAccount* acc = _account.get()) RegistrationDialog::open(parent, *acc, mode, *_links.urls);
    };
  if (!_links.management)
    _links.management = [this](engine::Node& parent) {
      if (QevAccount* acc = _account.get()) ManageQevAccountDialog::show(parent, *acc);
    };
  if (!_links.deletion_status)
    _links.deletion_status = [this](engine::Node& parent) {
      if (QevAccount* acc = _account.get()) AccountDeletionDialog::open(parent, *acc, {});
    };
}

void QevAccountDialog::enter_tree() {
  AccountDialog::enter_tree();
  // Entering the tree a second time must not add a second set of widgets or connect the signal
  // again.
  if (_built) return;
  _built = true;
  _build();
  // Connected only after _build, because refresh_ui writes through the widget pointers that _build
  // fills in.
  if (QevAccount* acc = _account.get())
    acc->state_changed.connect(this, [this](const std::string&) { refresh_ui(); });
  refresh_ui();
}

engine::Button* QevAccountDialog::_add_button(engine::VBoxContainer* column, std::string_view name,
                                              std::string_view text, std::function<void()> cb) {
  return add_button(column, name, text, std::move(cb));
}

void QevAccountDialog::_build() {
  engine::VBoxContainer* col = account_dialog_content(*this);
  add_account_banner(*col);
  _status = col->add_child(status_label("Status", ""));
  _identifier = add_field(col, "Identifier", "Username atau email", false);
  _password = add_field(col, "Password", "Password", true);
  _login = _add_button(col, "Login", "Masuk Qev Account", [this] { run_action("login"); });
  _guest = _add_button(col, "Guest", "Buat akun Guest", [this] { run_action("guest"); });
  _restore =
      _add_button(col, "Restore", "Pulihkan sesi tersimpan", [this] { run_action("restore"); });
  _refresh = _add_button(col, "Refresh", "Perbarui sesi", [this] { run_action("refresh"); });
  _logout = _add_button(col, "Logout", "Logout", [this] { run_action("logout"); });
  _forgot = _add_button(col, "ForgotPassword", "Lupa password?", [this] {
    if (QevAccount* acc = _account.get()) PasswordRecoveryDialog::open(*this, *acc);
  });
  // Makes a press callback for one registration mode. The inner lambda copies mode because it runs
  // long after this call has returned; an empty mode is the plain registration button.
  auto registration = [this](std::string mode) {
    return [this, mode] {
      if (_links.registration) _links.registration(*this, mode);
    };
  };
  _register = _add_button(col, "Register", "Daftar Qev Account", registration(""));
  _guest_link = _add_button(col, "GuestLink", "Lindungi akun Guest", registration("guest_link"));
  _google_login =
      _add_button(col, "GoogleLogin", "Masuk dengan Google", registration("google_login"));
  _google_login->set_meta("tooltip", "Memerlukan konfigurasi resmi Google dan Qev.");
  _google_link =
      _add_button(col, "GoogleLink", "Hubungkan akun Google", registration("google_link"));
  _info = _add_button(col, "AccountInfo", "Informasi akun", [this] {
    if (_links.management) _links.management(*this);
  });
  _legal =
      _add_button(col, "LegalUpdate", "Perbarui persetujuan dokumen", registration("legal_update"));
  _google_to_qev =
      _add_button(col, "GoogleToQev", "Tambahkan login Qev", registration("google_to_qev"));
  _deletion = _add_button(col, "DeletionStatus", "Status penghapusan akun", [this] {
    if (_links.deletion_status) _links.deletion_status(*this);
  });
  _sync = _add_button(col, "SyncCampaign", "Sinkronkan Campaign", [this] { _confirm_sync(); });
  _play_games = _add_button(col, "PlayGamesLink", "Hubungkan Play Games ke akun Qev ini", [this] {
    if (QevAccount* acc = _account.get()) acc->link_play_games();
  });
  // The outcome of link_play_games is shown through this signal, not through a return value. The
  // text lasts until the next idle refresh_ui rewrites the status.
  if (QevAccount* acc = _account.get())
    acc->play_games_link_finished.connect(_play_games, [this](const std::string& outcome) {
      _status->set_text(play_games_link_text(outcome));
    });
}

// Safe to call at any time after construction: it returns early when the account is gone or the
// widgets are not built yet.
void QevAccountDialog::refresh_ui() {
  QevAccount* acc = _account.get();
  if (!acc || !_built) return;
  const AccountDialogFacts facts = AccountDialogFacts::of(*acc);
  const AccountDialogControls c = AccountDialogControls::for_facts(facts);
  _deletion->set_visible(c.deletion_shown);
  // While an action runs its own status stays and the actions wait for its end.
  const bool idle = !_running;
  if (idle) _status->set_text(account_dialog_status(facts));
  // An action needs both conditions. With an action running, idle is false, so the button is
  // disabled even if c.login is true.
  _login->set_disabled(!(idle && c.login));
  _guest->set_disabled(!(idle && c.guest));
  _restore->set_disabled(!(idle && c.restore));
  _refresh->set_disabled(!(idle && c.refresh));
  _logout->set_disabled(!(idle && c.logout));
  _identifier->editable = idle && c.fields;
  _password->editable = idle && c.fields;
  // From here on the controls follow the account facts alone and do not depend on _running.
  _forgot->set_disabled(!c.forgot);
  _register->set_disabled(!c.register_account);
  _guest_link->set_disabled(!c.guest_link);
  _google_login->set_disabled(!c.google_login);
  _google_link->set_disabled(!c.google_link);
  _info->set_disabled(!c.info);
  _legal->set_disabled(!c.legal_update);
  _google_to_qev->set_disabled(!c.google_to_qev);
  _sync->set_disabled(!c.sync_campaign);
  _play_games->set_visible(c.play_games_shown);
}

// Runs one of "login", "guest", "restore", "refresh" or "logout". An unconfigured account returns
// before anything changes, so the typed password then stays in its field.
void QevAccountDialog::run_action(const std::string& action) {
  QevAccount* acc = _account.get();
  if (!acc || !acc->is_configured()) return;
  for (engine::Button* b : {_login, _guest, _restore, _refresh, _logout}) b->set_disabled(true);
  _identifier->editable = false;
  _password->editable = false;
  // The identifier is trimmed, while the password is taken exactly as typed. Its field is emptied
  // before any wait, so a failed login needs the password typed again.
  std::string identifier = stripped(_identifier->text());
  std::string password = _password->text();
  _password->set_text("");
  _status->set_text(TEXT_PROCESSING);
  if (action == "guest") {
    // _running is still false here, so this call undoes the disabling above and replaces the
    // processing text before the registration dialog takes over.
    refresh_ui();
    if (_links.registration) _links.registration(*this, "guest_create");
    return;
  }
  // Set before the task starts, so that a state_changed arriving during the wait keeps the
  // processing text and the disabled buttons.
  _running = true;
  // The task belongs to the dialog: it is dropped at its wait when the dialog is freed.
  start([](QevAccountDialog* self, QevAccount* acc, std::string action, std::string identifier,
           std::string password) -> engine::Task {
    // The inputs come in as parameters because those are copied into the coroutine frame; captures
    // would live in the temporary lambda and dangle after the first suspension.
    const engine::WeakRef<QevAccountDialog> ref(self);
    bool ok = false;
    if (action == "login")
      ok = co_await acc->login_qev(std::move(identifier), std::move(password));
    else if (action == "restore")
      ok = co_await acc->restore_session();
    else if (action == "refresh")
      ok = co_await acc->refresh_session();
    else if (action == "logout")
      ok = co_await acc->logout();
    password.clear();
    // The weak reference is tested first, since reading self->_account is valid only while the
    // dialog lives. The account may also have gone during the wait.
    if (!ref || !ref->alive() || !self->_account) co_return;
    self->_running = false;
    // _running must be cleared before this call, or the buttons would stay disabled. The failure
    // line is appended afterwards because the refresh rewrites the status.
    self->refresh_ui();
    if (!ok)
      self->_status->set_text(self->_status->text() + "\n" +
                              account_failure_line(self->_account->last_error()));
  }(this, acc, action, std::move(identifier), std::move(password)));
}

void QevAccountDialog::_confirm_sync() {
  // Pressing the sync button again while the confirmation is open does nothing.
  if (get_node("SyncCampaignConfirm")) return;
  auto* confirm = add_child(
      std::make_unique<AccountDialog>("SyncCampaignConfirm", "Sinkronkan Campaign"));
  confirm->body()->add_child(status_label(
      "Text",
      "Gabungkan progres Campaign perangkat ini dengan akun Qev aktif? Bintang terbaik dan rekor "
      "tercepat akan disimpan."));
  confirm->body()->set_custom_minimum_size(Vec2(420, 0));
  add_button(confirm->body(), "ConfirmSync", "Sinkronkan", [this, confirm] {
    confirm->close();
    // The task is started on the account dialog, not on the confirmation, so closing the
    // confirmation does not end it. It leaves _running alone and writes its result to the account
    // dialog's status.
    start([](QevAccountDialog* self) -> engine::Task {
      const engine::WeakRef<QevAccountDialog> ref(self);
      QevAccount* acc = self->_account.get();
      if (!acc) co_return;
      const bool ok = co_await acc->sync_campaign();
      if (!ref || !ref->alive() || !self->_account) co_return;
      self->_status->set_text(ok ? std::string("Campaign tersinkron.")
                                 : self->_account->last_error());
    }(this));
  });
  confirm->popup_fitted(Vec2(460, 0));
}

// --- password recovery ---

PasswordRecoveryDialog* PasswordRecoveryDialog::open(engine::Node& parent, QevAccount& account) {
  if (parent.get_node(NODE_NAME)) return nullptr;
  auto* d = parent.add_child(std::make_unique<PasswordRecoveryDialog>(account));
  d->popup_fitted(POPUP_SIZE);
  return d;
}

PasswordRecoveryDialog::PasswordRecoveryDialog(QevAccount& account)
    : AccountDialog(std::string(NODE_NAME), "Pemulihan Qev Account"), _account(&account) {}

void PasswordRecoveryDialog::enter_tree() {
  AccountDialog::enter_tree();
  if (_built) return;
  _built = true;
  auto* col = body()->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 12);
  col->set_custom_minimum_size(Vec2(480, 0));
  _status = col->add_child(status_label("Status", "Gunakan email akun yang sudah terverifikasi."));
  _email = add_field(col, "Email", "Alamat email", false);
  _proof = add_field(col, "Proof", "Token pemulihan dari email", true);
  _new_password = add_field(col, "NewPassword", "Password baru", true);
  _send = add_button(col, "SendRequest", "Kirim permintaan pemulihan", [this] { send_request(); });
  _reset = add_button(col, "ResetPassword", "Reset password", [this] { reset_password(); });
}

// Turning busy off leaves the status text alone, so the tasks below can write their result first
// and then re-enable the buttons.
void PasswordRecoveryDialog::_busy(bool on) {
  _send->set_disabled(on);
  _reset->set_disabled(on);
  if (on) _status->set_text("Memproses...");
}

void PasswordRecoveryDialog::send_request() {
  QevAccount* acc = _account.get();
  if (!acc) return;
  _busy(true);
  start([](PasswordRecoveryDialog* self, QevAccount* acc, std::string email) -> engine::Task {
    const engine::WeakRef<PasswordRecoveryDialog> ref(self);
    const bool ok = co_await acc->request_password_reset(std::move(email));
    // Only the dialog is tested here, because nothing after the wait uses the account.
    if (!ref || !ref->alive()) co_return;
    // The success text is conditional: it says instructions are sent if the account qualifies, and
    // does not confirm that the address has an account.
    self->_status->set_text(ok ? "Jika akun memenuhi syarat, instruksi akan dikirim ke email."
                               : "Permintaan belum berhasil.");
    self->_busy(false);
  }(this, acc, stripped(_email->text())));
}

void PasswordRecoveryDialog::reset_password() {
  QevAccount* acc = _account.get();
  if (!acc) return;
  _busy(true);
  std::string proof = _proof->text();
  std::string password = _new_password->text();
  // Both secrets leave their fields before the request starts, so after a failed reset the token
  // and the new password must be entered again.
  _proof->set_text("");
  _new_password->set_text("");
  start([](PasswordRecoveryDialog* self, QevAccount* acc, std::string proof,
           std::string password) -> engine::Task {
    const engine::WeakRef<PasswordRecoveryDialog> ref(self);
    const bool ok = co_await acc->confirm_password_reset(std::move(proof), std::move(password));
    if (!ref || !ref->alive()) co_return;
    self->_status->set_text(ok ? "Password berhasil direset. Silakan masuk kembali."
                               : "Reset belum berhasil. Periksa token dan password baru.");
    self->_busy(false);
  }(this, acc, std::move(proof), std::move(password)));
}

}  // namespace tumblo
