/*
 * Base behaviour for dialogs that send commands to the account service through a journal.
 * begin_command() records one command, and submit_pending() or submit_to_account() sends whatever
 * is pending, so a submit without a recorded command does nothing. The busy flag and the pending
 * entry together keep a second command from starting before the first is settled.
 */
#include "src/ui/account/service_dialog.hpp"

#include <utility>

#include "engine/core/task.hpp"
#include "src/account/qev_account.hpp"
#include "src/data/data_db.hpp"
#include "src/ui/account/account_widgets.hpp"

namespace tumblo {

// `_owner` is read once, here, and goes to both the journal and every submit_to_account() call; a
// later profile change does not alter it.
ServiceDialog::ServiceDialog(std::string name, std::string title, QevAccount& account,
                             std::string prefix, std::vector<std::string> required_keys,
                             bool needs_outcome)
    : AccountDialog(std::move(name), std::move(title)),
      _account(&account),
      _owner(engine::str_of(account.get_profile(), "public_uid")) {
  _journal = std::make_unique<PendingOperationJournal>(account.config().folder(), std::move(prefix),
                                                       _owner, std::move(required_keys),
                                                       needs_outcome);
  _journal->load();
}

void ServiceDialog::set_busy(bool on) {
  _busy = on;
  busy_changed();
}

bool ServiceDialog::begin_command(engine::Json command) {
  if (_busy || _journal->has_pending()) return false;
  const std::string op = new_operation_id();
  if (op.empty()) return false;
  // The id is added before the command is recorded, so it belongs to the journal entry and not to
  // a single sending attempt.
  command["operation"] = op;
  return _journal->begin_action(command);
}

void ServiceDialog::submit_pending(
    PendingOperationJournal::Send send,
    std::function<void(const PendingOperationJournal::SubmitResult&)> done) {
  if (_busy || !_journal->has_pending()) return;
  // Set before the coroutine starts, so a second submit is turned away at once.
  set_busy(true);
  start([](ServiceDialog* self, PendingOperationJournal::Send send,
           std::function<void(const PendingOperationJournal::SubmitResult&)> done) -> engine::Task {
    const engine::WeakRef<ServiceDialog> ref(self);
    PendingOperationJournal::SubmitResult result;
    co_await self->_journal->submit(std::move(send), result);
    if (!ref || !ref->alive()) co_return;
    // Cleared before `done` runs, so that callback may begin or submit the next command.
    self->set_busy(false);
    if (done) done(result);
  }(this, std::move(send), std::move(done)));
}

void ServiceDialog::submit_to_account(
    AccountSend send, std::function<void(const PendingOperationJournal::SubmitResult&)> done) {
  QevAccount* acc = account();
  if (!acc) return;
  // Holds the account weakly, because the send may happen after it is gone. In that case a default
  // reply resolves at once and the waiting coroutine can still finish.
  submit_pending(
      [acc_ref = engine::WeakRef<QevAccount>(acc), who = _owner,
       send = std::move(send)](const engine::Json& command) {
        QevAccount* a = acc_ref.get();
        return a ? send(*a, who, command)
                 : engine::Future<ServiceReply>::resolved(ServiceReply{});
      },
      std::move(done));
}

SkinNamer ServiceDialog::skin_namer() const {
  // Looked up once, when the namer is made. Outside the tree there is no database, and the namer
  // returns "" for every skin.
  const DataDB* db = tree() ? DataDB::get(*tree()) : nullptr;
  return [db](int64_t skin) { return db ? engine::str_of(db->skin(skin), "name") : std::string(); };
}

AccountDialog* open_confirmation(AccountDialog& parent, std::string_view name,
                                 std::string_view title, std::string_view text,
                                 std::string_view ok_text, std::function<void()> on_ok) {
  // A confirmation of the same name already open under the parent wins, and the new `on_ok` is
  // dropped.
  if (parent.get_node(name)) return nullptr;
  auto* c = parent.add_child(std::make_unique<AccountDialog>(std::string(name), std::string(title)));
  c->body()->add_child(account_ui::status_label("Text", text));
  c->body()->set_custom_minimum_size(engine::Vec2(300, 0));
  // The confirmation is closed before `on_ok` runs, so the callback does not have to close it
  // itself.
  account_ui::add_button(c->body(), "Confirm", ok_text, [c, on_ok = std::move(on_ok)] {
    c->close();
    if (on_ok) on_ok();
  });
  c->popup_fitted(engine::Vec2(440, 0));
  return c;
}

}  // namespace tumblo
