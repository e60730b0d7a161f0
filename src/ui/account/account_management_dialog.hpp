#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/weak_ref.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/popup.hpp"
#include "src/ui/account/account_dialog.hpp"

namespace tumblo {

class QevAccount;

/// The account information dialog "ManageQevAccount": who is signed in, e-mail verification,
/// unlinking Google and the way to deletion.
class ManageQevAccountDialog : public AccountDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "ManageQevAccount";
  /// Size it pops up at.
  static constexpr engine::Vec2 POPUP_SIZE{580, 420};
  /// Alert shown when the account information cannot be loaded.
  static constexpr std::string_view TEXT_LOAD_FAILED = "Informasi akun belum dapat dimuat.";

  /// Loads the account information, then opens the dialog under `parent` (the account dialog);
  /// a failed load shows the app's alert instead. Nothing when one is open there.
  static void show(engine::Node& parent, QevAccount& account);
  /// A dialog for `account` showing `snapshot` (built when it enters the tree).
  ManageQevAccountDialog(QevAccount& account, engine::Json snapshot);
  void enter_tree() override;

  /// Asks for a verification mail.
  void request_verification();
  /// Confirms the e-mail with the typed proof.
  void confirm_verification();
  /// Unlinks Google with the typed password once the box is checked.
  void unlink_google();

 private:
  void _build();
  engine::WeakRef<QevAccount> _account;
  engine::Json _snapshot;
  engine::Json _profile;
  bool _built = false;
  engine::Label* _status = nullptr;
  engine::Button* _send_verification = nullptr;
  engine::LineEdit* _verification_proof = nullptr;
  engine::Button* _confirm_verification = nullptr;
  engine::LineEdit* _unlink_password = nullptr;
  engine::CheckButton* _unlink_consent = nullptr;
  engine::Button* _unlink = nullptr;
};

/// The deletion dialog "AccountDeletion": requests a deletion with one of the offered methods,
/// shows its receipt and resolves a pending one.
class AccountDeletionDialog : public AccountDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "AccountDeletion";
  /// Size it pops up at.
  static constexpr engine::Vec2 POPUP_SIZE{540, 440};

  /// Builds and pops up the dialog under `parent` with `methods`; null when one is open there.
  static AccountDeletionDialog* open(engine::Node& parent, QevAccount& account,
                                     std::vector<std::string> methods);
  /// A dialog for `account` offering `methods` (built when it enters the tree).
  AccountDeletionDialog(QevAccount& account, std::vector<std::string> methods);
  void enter_tree() override;

  /// Shows `receipt` (empty: none) with the form and buttons it allows.
  void show_receipt(const engine::Json& receipt);
  /// Sends the deletion request with the chosen method.
  void submit();
  /// Reads the pending deletion's status.
  void check_status();
  /// Brings back an account whose deletion the service never accepted.
  void resume();
  /// Acknowledges a completed deletion and clears the device.
  void acknowledge();
  /// The chosen method key ("" when none).
  std::string chosen_method() const;

 private:
  void _build();
  void _method_changed();
  void _lower_buttons(bool disabled);
  engine::WeakRef<QevAccount> _account;
  std::vector<std::string> _methods;
  bool _built = false;
  engine::Label* _status = nullptr;
  engine::VBoxContainer* _form = nullptr;
  engine::OptionButton* _method = nullptr;
  engine::LineEdit* _password = nullptr;
  engine::CheckButton* _consent = nullptr;
  engine::Button* _submit = nullptr;
  engine::Button* _check = nullptr;
  engine::Button* _resume = nullptr;
  engine::Button* _acknowledge = nullptr;
};

}  // namespace tumblo
