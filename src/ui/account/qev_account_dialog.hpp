#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/weak_ref.hpp"
#include "engine/input/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "src/ui/account/account_dialog.hpp"
#include "src/ui/account/qev_account_dialog_model.hpp"

namespace tumblo {

class QevAccount;

/// Where the account dialog's links to the other account dialogs lead; each is called with the
/// account dialog as the parent. An unset link does nothing.
struct AccountDialogLinks {
  /// Opener of document links; null: the dialog's own system-browser opener.
  engine::UrlOpener* urls = nullptr;
  /// Opens the registration dialog in a mode ("" for the default mode); unset: the
  /// registration dialog under the account dialog.
  std::function<void(engine::Node& parent, const std::string& mode)> registration;
  /// Opens the account management dialog; unset: the management dialog under the account dialog.
  std::function<void(engine::Node& parent)> management;
  /// Opens the deletion dialog with no methods; unset: that dialog under the account dialog.
  std::function<void(engine::Node& parent)> deletion_status;
};

/// The account dialog "QevAccountDialog": sign-in, guest, restore, renew, logout and the links to
/// every other account dialog, kept current by the service's state_changed.
class QevAccountDialog : public AccountDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "QevAccountDialog";
  /// Size it pops up at.
  static constexpr engine::Vec2 POPUP_SIZE{580, 480};

  /// Builds and pops up the dialog under `parent` for `account`; null when one is open there.
  static QevAccountDialog* open(engine::Node& parent, QevAccount& account,
                                AccountDialogLinks links = {});
  /// A dialog for `account` (built when it enters the tree).
  QevAccountDialog(QevAccount& account, AccountDialogLinks links);
  void enter_tree() override;

  /// Reads the service and applies the status text and the enabling rules.
  void refresh_ui();
  /// Runs "login", "guest", "restore", "refresh" or "logout".
  void run_action(const std::string& action);

 private:
  void _build();
  engine::Button* _add_button(engine::VBoxContainer* column, std::string_view name,
                              std::string_view text, std::function<void()> cb);
  void _confirm_sync();

  engine::WeakRef<QevAccount> _account;
  AccountDialogLinks _links;
  std::unique_ptr<engine::UrlOpener> _own_urls;
  bool _built = false;
  bool _running = false;
  engine::Label* _status = nullptr;
  engine::LineEdit* _identifier = nullptr;
  engine::LineEdit* _password = nullptr;
  engine::Button* _login = nullptr;
  engine::Button* _guest = nullptr;
  engine::Button* _restore = nullptr;
  engine::Button* _refresh = nullptr;
  engine::Button* _logout = nullptr;
  engine::Button* _forgot = nullptr;
  engine::Button* _register = nullptr;
  engine::Button* _guest_link = nullptr;
  engine::Button* _google_login = nullptr;
  engine::Button* _google_link = nullptr;
  engine::Button* _info = nullptr;
  engine::Button* _legal = nullptr;
  engine::Button* _google_to_qev = nullptr;
  engine::Button* _deletion = nullptr;
  engine::Button* _sync = nullptr;
  engine::Button* _play_games = nullptr;
};

/// The password recovery dialog "PasswordRecovery": asks for a reset e-mail and sets a new
/// password with the proof from it.
class PasswordRecoveryDialog : public AccountDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "PasswordRecovery";
  /// Size it pops up at.
  static constexpr engine::Vec2 POPUP_SIZE{560, 400};

  /// Builds and pops up the dialog under `parent`; null when one is open there.
  static PasswordRecoveryDialog* open(engine::Node& parent, QevAccount& account);
  /// A dialog for `account` (built when it enters the tree).
  explicit PasswordRecoveryDialog(QevAccount& account);
  void enter_tree() override;
  /// Sends the reset request for the e-mail field.
  void send_request();
  /// Sends the proof and the new password.
  void reset_password();

 private:
  void _busy(bool on);
  engine::WeakRef<QevAccount> _account;
  bool _built = false;
  engine::Label* _status = nullptr;
  engine::LineEdit* _email = nullptr;
  engine::LineEdit* _proof = nullptr;
  engine::LineEdit* _new_password = nullptr;
  engine::Button* _send = nullptr;
  engine::Button* _reset = nullptr;
};

}  // namespace tumblo
