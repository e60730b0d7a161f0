/*
 * Runs the account window and the deletion window opened from it, turning button presses into
 * asynchronous account calls and their results into status text. show() loads a snapshot first and
 * builds the window from it; the deletion window instead derives its visible controls from the
 * latest receipt and the account's pending state. The handlers share one pattern: lock the
 * controls, take and clear any secret, await the account, check that the dialog is still alive,
 * then report and unlock where a retry makes sense. Controls exist only after enter_tree() has
 * built them.
 */
#include "src/ui/account/account_management_dialog.hpp"

#include <memory>
#include <utility>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/task.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/router.hpp"
#include "src/ui/account/account_management_model.hpp"
#include "src/ui/account/account_widgets.hpp"

namespace tumblo {

using engine::Vec2;
using namespace account_ui;

namespace {

/// Widest a control of the dialog's column may be (the scroll area's least width).
double col_width(const engine::CanvasItem& d) {
  const Vec2 view = d.viewport() ? d.viewport()->visible_size() : Vec2(1280, 720);
  // Leaves 12 px of the scroll area's least width unused: 500 becomes 488 in a 1280 px wide view.
  return account_scroll_minimum(view).x - 12;
}

}  // namespace

// --- account information ---

void ManageQevAccountDialog::show(engine::Node& parent, QevAccount& account) {
  // The lambda captures nothing and takes its pointers as parameters, which are copied into the
  // coroutine frame. Captures would live in the temporary lambda object and dangle after the first
  // suspension.
  parent.start([](engine::Node* parent, QevAccount* acc) -> engine::Task {
    const engine::WeakRef<engine::Node> ref(parent);
    const engine::WeakRef<QevAccount> acc_ref(acc);
    engine::Json snapshot = co_await acc->account_management_snapshot();
    // Parent and account may both have gone during the await, so neither raw pointer is used
    // before this check.
    if (!ref || !acc_ref || parent->is_queued_for_deletion()) co_return;
    // An empty snapshot means the load failed. The alert needs a tree, a router and its app;
    // without one of them the request ends silently.
    if (snapshot.empty()) {
      if (engine::SceneTree* t = parent->tree())
        if (Router* r = Router::get(*t); r && r->app())
          r->app()->alert("Qev Account", TEXT_LOAD_FAILED);
      co_return;
    }
    // Checked after the await, because two quick requests can both be loading: the first to finish
    // adds the dialog and the other stops here.
    if (parent->get_node(NODE_NAME)) co_return;
    auto* d = parent->add_child(
        std::make_unique<ManageQevAccountDialog>(*acc, std::move(snapshot)));
    // Comes after add_child(), so that the fit has the built content and a viewport to measure.
    d->popup_fitted(POPUP_SIZE);
  }(&parent, &account));
}

ManageQevAccountDialog::ManageQevAccountDialog(QevAccount& account, engine::Json snapshot)
    : AccountDialog(std::string(NODE_NAME), "Kelola Qev Account"),
      _account(&account),
      _snapshot(std::move(snapshot)),
      _profile(account.get_profile()) {}

void ManageQevAccountDialog::enter_tree() {
  AccountDialog::enter_tree();
  // Entering the tree again must not build a second set of controls. Building waits for the tree
  // because the column and caption widths are taken from the viewport.
  if (_built) return;
  _built = true;
  _build();
}

void ManageQevAccountDialog::_build() {
  engine::VBoxContainer* col = account_dialog_content(*this);
  add_account_banner(*col);
  _status = col->add_child(status_label("Status", account_management_text(_profile, _snapshot)));
  // Optional group: its three controls are created together or not at all, which is why the
  // handlers test one button before touching the others.
  if (management_offers_verification(_profile)) {
    _send_verification = add_button(col, "SendVerification", "Kirim verifikasi email",
                                    [this] { request_verification(); });
    _verification_proof = add_field(col, "VerificationProof", "Token verifikasi email", true);
    _confirm_verification =
        add_button(col, "ConfirmVerification", "Konfirmasi email", [this] { confirm_verification(); });
  }
  if (management_offers_unlink(_snapshot)) {
    _unlink_password = add_field(col, "UnlinkPassword", "Password Qev Account", true);
    _unlink_consent = add_check(col, "UnlinkConsent", "Saya ingin melepaskan login Google");
    _unlink = add_button(col, "UnlinkGoogle", "Lepaskan Google", [this] { unlink_google(); });
  }
  QevAccount* acc = _account.get();
  if (acc) {
    std::vector<std::string> methods =
        acc->deletion_methods(engine::obj_of(_snapshot, "methods"));
    if (!methods.empty())
      add_button(col, "DeleteAccount", "Hapus akun", [this, methods] {
        // The account is looked up at the press, not captured, as it may be gone by then. The new
        // dialog becomes a child of this one and is freed with it.
        if (QevAccount* a = _account.get()) AccountDeletionDialog::open(*this, *a, methods);
      });
  }
  fit_captions(*col, col_width(*this));
}

void ManageQevAccountDialog::request_verification() {
  QevAccount* acc = _account.get();
  if (!acc || !_send_verification) return;
  _send_verification->set_disabled(true);
  // Both buttons are locked so that a request and a confirmation cannot be started side by side
  // from this dialog.
  _confirm_verification->set_disabled(true);
  start([](ManageQevAccountDialog* self, QevAccount* acc) -> engine::Task {
    const engine::WeakRef<ManageQevAccountDialog> ref(self);
    const bool ok = co_await acc->request_email_verification();
    // The weak reference alone is not enough: a closed dialog still exists until its queued
    // deletion, and alive() rules that state out too.
    if (!ref || !ref->alive()) co_return;
    self->_status->set_text(ok ? "Permintaan verifikasi diterima." : "Permintaan belum berhasil.");
    self->_send_verification->set_disabled(false);
    self->_confirm_verification->set_disabled(false);
  }(this, acc));
}

void ManageQevAccountDialog::confirm_verification() {
  QevAccount* acc = _account.get();
  if (!acc || !_confirm_verification) return;
  _send_verification->set_disabled(true);
  _confirm_verification->set_disabled(true);
  std::string proof = _verification_proof->text();
  // Emptied before the call, so the token does not stay on screen; after a failure it has to be
  // entered again.
  _verification_proof->set_text("");
  start([](ManageQevAccountDialog* self, QevAccount* acc, std::string proof) -> engine::Task {
    const engine::WeakRef<ManageQevAccountDialog> ref(self);
    const bool ok = co_await acc->confirm_email_verification(std::move(proof));
    if (!ref || !ref->alive()) co_return;
    self->_status->set_text(ok ? "Email berhasil diverifikasi. Perbarui sesi untuk memuat profil "
                                 "terbaru."
                               : "Verifikasi belum berhasil.");
    // A verified address needs neither button again.
    self->_send_verification->set_disabled(ok);
    self->_confirm_verification->set_disabled(ok);
  }(this, acc, std::move(proof)));
}

void ManageQevAccountDialog::unlink_google() {
  QevAccount* acc = _account.get();
  if (!acc || !_unlink) return;
  // Tested before anything is locked or cleared, so a missing tick costs the player no typed
  // password. It also backs the literal true passed to the account below.
  if (!_unlink_consent->is_pressed()) {
    _status->set_text("Konfirmasi pelepasan Google diperlukan.");
    return;
  }
  _unlink->set_disabled(true);
  std::string password = _unlink_password->text();
  _unlink_password->set_text("");
  start([](ManageQevAccountDialog* self, QevAccount* acc, std::string password) -> engine::Task {
    const engine::WeakRef<ManageQevAccountDialog> ref(self);
    const bool ok = co_await acc->unlink_google(std::move(password), true);
    if (!ref || !ref->alive()) co_return;
    self->_status->set_text(ok ? "Google dilepas dan UID tetap sama."
                               : "Pelepasan atau pemulihan sesi belum berhasil.");
    // After success the button stays locked, since the snapshot that offered unlinking is not
    // loaded again here.
    if (!ok) self->_unlink->set_disabled(false);
  }(this, acc, std::move(password)));
}

// --- deletion ---

AccountDeletionDialog* AccountDeletionDialog::open(engine::Node& parent, QevAccount& account,
                                                   std::vector<std::string> methods) {
  if (parent.get_node(NODE_NAME)) return nullptr;
  auto* d = parent.add_child(std::make_unique<AccountDeletionDialog>(account, std::move(methods)));
  d->popup_fitted(POPUP_SIZE);
  return d;
}

AccountDeletionDialog::AccountDeletionDialog(QevAccount& account, std::vector<std::string> methods)
    : AccountDialog(std::string(NODE_NAME), "Penghapusan Qev Account"),
      _account(&account),
      _methods(std::move(methods)) {}

void AccountDeletionDialog::enter_tree() {
  AccountDialog::enter_tree();
  if (_built) return;
  _built = true;
  _build();
  // An empty receipt sets the first view, so a deletion already pending when the dialog opens is
  // taken into account. Needs the controls from _build().
  show_receipt(engine::Json::object());
}

void AccountDeletionDialog::_build() {
  engine::VBoxContainer* col = account_dialog_content(*this);
  add_account_banner(*col);
  _status = col->add_child(status_label("Status", ""));
  _form = col->make_child<engine::VBoxContainer>("Form");
  _form->add_theme_constant_override("separation", AccountDialog::COLUMN_GAP);
  _method = _form->make_child<engine::OptionButton>("Method");
  _method->set_custom_minimum_size(Vec2(0, CONTROL_HEIGHT));
  for (const std::string& m : _methods) {
    _method->add_item(std::string(deletion_method_label(m)));
    // The item shows a label, while its metadata keeps the raw method key that chosen_method()
    // reads back and submit() sends.
    _method->set_item_metadata(_method->item_count() - 1, m);
  }
  if (!_methods.empty()) _method->select(0);
  _method->item_selected.connect(_method, [this](int) { _method_changed(); });
  _password = add_field(_form, "Password", "Password Qev Account", true);
  _consent = add_check(_form, "Consent", "Saya menyetujui penghapusan akun ini.");
  // _submit is created only on the next line; the handler reads the member when the box is
  // toggled, by which time it is set.
  _consent->toggled.connect(_consent, [this](bool on) { _submit->set_disabled(!on); });
  _submit = add_button(_form, "Submit", "Kirim permintaan penghapusan", [this] { submit(); });
  _submit->set_disabled(true);
  _check = add_button(col, "CheckStatus", "Periksa status", [this] { check_status(); });
  _resume = add_button(col, "Resume", "Pulihkan sesi jika permintaan belum diterima",
                       [this] { resume(); });
  _acknowledge = add_button(col, "Acknowledge", "Selesai dan hapus bukti dari perangkat",
                            [this] { acknowledge(); });
  _acknowledge->set_visible(false);
  // Brings the password field in line with the preselected method, because the item_selected
  // handler was connected after that selection.
  _method_changed();
  fit_captions(*col, col_width(*this));
}

std::string AccountDeletionDialog::chosen_method() const {
  const engine::Json key = _method ? _method->item_metadata(_method->selected()) : engine::Json();
  // An empty result means no usable choice, and submit() then returns without sending.
  return key.is_string() ? key.get<std::string>() : std::string();
}

void AccountDeletionDialog::_method_changed() {
  // A password typed for one method must not be sent along with another, so a change clears it.
  // The field shows only for "qev".
  _password->set_text("");
  _password->set_visible(chosen_method() == "qev");
}

void AccountDeletionDialog::show_receipt(const engine::Json& receipt) {
  QevAccount* acc = _account.get();
  // Pending comes from the account, not from the receipt; an account that is gone counts as not
  // pending.
  const bool pending = acc && acc->has_pending_deletion();
  const DeletionView v = DeletionView::of(receipt, pending, !_methods.empty());
  _form->set_visible(v.form);
  _check->set_visible(v.check_status);
  _resume->set_visible(v.resume);
  _acknowledge->set_visible(v.acknowledge);
  // Replaces whatever the status line said, so a caller with a message of its own sets it after
  // this method.
  _status->set_text(v.text);
}

void AccountDeletionDialog::submit() {
  QevAccount* acc = _account.get();
  const std::string method = chosen_method();
  if (!acc || method.empty() || !_consent->is_pressed()) return;
  // The whole form is locked while the request runs and stays locked once a deletion is pending.
  _method->set_disabled(true);
  _password->editable = false;
  _consent->set_disabled(true);
  _submit->set_disabled(true);
  std::string password = _password->text();
  _password->set_text("");
  start([](AccountDeletionDialog* self, QevAccount* acc, std::string method,
           std::string password) -> engine::Task {
    const engine::WeakRef<AccountDeletionDialog> ref(self);
    const engine::Json receipt =
        co_await acc->request_account_deletion(std::move(method), std::move(password), true);
    password.clear();
    // The account is checked again as well, because its pending state is read just below.
    if (!ref || !ref->alive() || !self->_account) co_return;
    self->show_receipt(receipt);
    // The pending state decides whether the request was taken; the receipt only feeds the view.
    if (!self->_account->has_pending_deletion()) {
      self->_status->set_text("Permintaan belum diterima. Periksa kredensial dan coba lagi.");
      // Consent must be given anew for a retry. The tick is removed without a signal, so the
      // toggled handler does not run and the submit button is locked explicitly below.
      self->_consent->set_pressed_no_signal(false);
      self->_method->set_disabled(false);
      self->_password->editable = true;
      self->_consent->set_disabled(false);
      self->_submit->set_disabled(true);
    }
    // The status line sits at the top of the column, above the form, and may be scrolled out of
    // sight after a press on the submit button.
    reveal_in_scroll(*self->_status);
  }(this, acc, method, std::move(password)));
}

void AccountDeletionDialog::check_status() {
  QevAccount* acc = _account.get();
  if (!acc) return;
  _check->set_disabled(true);
  start([](AccountDeletionDialog* self, QevAccount* acc) -> engine::Task {
    const engine::WeakRef<AccountDeletionDialog> ref(self);
    // With false this only asks for the status; acknowledge() makes the same call with true.
    const engine::Json receipt = co_await acc->account_deletion_status(false);
    if (!ref || !ref->alive()) co_return;
    self->_check->set_disabled(false);
    self->show_receipt(receipt);
  }(this, acc));
}

void AccountDeletionDialog::_lower_buttons(bool disabled) {
  _check->set_disabled(disabled);
  _resume->set_disabled(disabled);
}

void AccountDeletionDialog::resume() {
  QevAccount* acc = _account.get();
  if (!acc) return;
  // Locks the status check too, so that it cannot start while the session is being restored.
  _lower_buttons(true);
  start([](AccountDeletionDialog* self, QevAccount* acc) -> engine::Task {
    const engine::WeakRef<AccountDeletionDialog> ref(self);
    const bool ok = co_await acc->resume_after_unconfirmed_deletion();
    if (!ref || !ref->alive()) co_return;
    if (ok) {
      // Closes only this dialog; the one that opened it stays.
      self->close();
      co_return;
    }
    self->_status->set_text("Sesi belum dapat dipulihkan. Periksa kembali status permintaan.");
    self->_lower_buttons(false);
  }(this, acc));
}

void AccountDeletionDialog::acknowledge() {
  QevAccount* acc = _account.get();
  if (!acc) return;
  _acknowledge->set_disabled(true);
  start([](AccountDeletionDialog* self, QevAccount* acc) -> engine::Task {
    const engine::WeakRef<AccountDeletionDialog> ref(self);
    const engine::Json receipt = co_await acc->account_deletion_status(true);
    if (!ref || !ref->alive()) co_return;
    // Only a boolean true counts. A missing key yields the null default, which leads to the retry
    // message below.
    if (receipt.value("acknowledged", engine::Json()) == engine::Json(true)) {
      // The parent dialog goes, and this one with it.
      if (auto* parent = dynamic_cast<AccountDialog*>(self->parent()))
        parent->close();
      else
        self->close();
      co_return;
    }
    self->_status->set_text("Bukti belum dapat dibersihkan. Coba lagi.");
    self->_acknowledge->set_disabled(false);
  }(this, acc));
}

}  // namespace tumblo
