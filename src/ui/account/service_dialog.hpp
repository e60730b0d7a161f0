#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/weak_ref.hpp"
#include "engine/io/json.hpp"
#include "src/account/pending_operation_journal.hpp"
#include "src/ui/account/account_dialog.hpp"
#include "src/ui/account/live_service_model.hpp"

namespace tumblo {

class QevAccount;

/// Base of the dialogs that change server-side game state: the owner taken at opening, the
/// journal of its one unanswered command and the busy flag of its one request at a time.
class ServiceDialog : public AccountDialog {
 public:
  /// The signed-in account's public UID taken at opening.
  const std::string& owner() const { return _owner; }
  /// The dialog's journal.
  PendingOperationJournal& journal() { return *_journal; }
  /// True while a load or a command runs.
  bool busy() const { return _busy; }
  /// True while a command is pending.
  bool has_pending() const { return _journal->has_pending(); }
  /// The pending command (an empty object when none).
  const engine::Json& pending() const { return _journal->pending(); }

 protected:
  /// A dialog named `name` titled `title` for `account`, its journal under `prefix`.
  ServiceDialog(std::string name, std::string title, QevAccount& account, std::string prefix,
                std::vector<std::string> required_keys = {}, bool needs_outcome = false);
  /// The account service, or null when it is gone.
  QevAccount* account() const { return _account.get(); }
  /// Sets the busy flag and calls busy_changed.
  void set_busy(bool on);
  /// Called when busy or pending changes (the dialog redraws its buttons).
  virtual void busy_changed() {}
  /// Writes `command` with a new `operation` to the journal: false, with nothing written, while
  /// busy or pending, or when the id or the write fails.
  bool begin_command(engine::Json command);
  /// Sends the pending command through `send`; `done` runs with the result when the dialog is
  /// still open afterwards (busy is cleared before).
  void submit_pending(PendingOperationJournal::Send send,
                      std::function<void(const PendingOperationJournal::SubmitResult&)> done);
  /// An account request carrying a command for `owner`.
  using AccountSend = std::function<engine::Future<ServiceReply>(
      QevAccount& account, const std::string& owner, const engine::Json& command)>;
  /// submit_pending through `send` on the account, held weakly: a gone account answers an empty
  /// reply. Nothing happens when the account is already gone.
  void submit_to_account(AccountSend send,
                         std::function<void(const PendingOperationJournal::SubmitResult&)> done);
  /// The skin catalogue's names.
  SkinNamer skin_namer() const;

 private:
  engine::WeakRef<QevAccount> _account;
  std::string _owner;
  std::unique_ptr<PendingOperationJournal> _journal;
  bool _busy = false;
};

/// A confirmation window named `name` under `parent`: `text`, a button `ok_text` that frees it
/// and runs `on_ok`, and "Tutup" that only frees it. Null when one of that name is open.
AccountDialog* open_confirmation(AccountDialog& parent, std::string_view name,
                                 std::string_view title, std::string_view text,
                                 std::string_view ok_text, std::function<void()> on_ok);

}  // namespace tumblo
