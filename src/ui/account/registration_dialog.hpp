#pragma once

#include <string>
#include <string_view>

#include "engine/core/weak_ref.hpp"
#include "engine/input/url_opener.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "src/ui/account/account_dialog.hpp"
#include "src/ui/account/registration_modes.hpp"

namespace tumblo {

class QevAccount;

/// The registration dialog "QevRegistration": consent to the legal documents, then one of the
/// seven account flows of its mode (registration, guest protection, guest creation, Google
/// sign-in and link, an e-mail login for a Google account, updated documents).
class RegistrationDialog : public AccountDialog {
 public:
  /// Fixed node name.
  static constexpr std::string_view NODE_NAME = "QevRegistration";
  /// Size it pops up at.
  static constexpr engine::Vec2 POPUP_SIZE{580, 440};

  /// Builds and pops up the dialog in `mode` under `parent`; document links open through
  /// `urls`. Null when one is open there.
  static RegistrationDialog* open(engine::Node& parent, QevAccount& account, std::string_view mode,
                                  engine::UrlOpener& urls);
  /// A dialog in `mode` (built when it enters the tree).
  RegistrationDialog(QevAccount& account, std::string_view mode, engine::UrlOpener& urls);
  void enter_tree() override;
  /// The mode shown.
  const RegistrationMode& mode() const { return _mode; }
  /// Sends the e-mail verification request of the mode.
  void send_request();
  /// Confirms the mode's flow.
  void confirm();

 private:
  engine::Task _load_documents();
  void _enable(bool request, bool confirm);
  bool _consented() const;
  void _closed();

  engine::WeakRef<QevAccount> _account;
  const RegistrationMode& _mode;
  engine::UrlOpener& _urls;
  bool _built = false;
  bool _succeeded = false;
  engine::Json _docs;
  std::string _kept_email, _kept_nonce;
  engine::Label* _status = nullptr;
  engine::LineEdit* _email = nullptr;
  engine::LineEdit* _username = nullptr;
  engine::LineEdit* _token = nullptr;
  engine::LineEdit* _password = nullptr;
  engine::Button* _terms = nullptr;
  engine::Button* _privacy = nullptr;
  engine::Button* _terms_box = nullptr;
  engine::Button* _privacy_box = nullptr;
  engine::Button* _request = nullptr;
  engine::Button* _confirm = nullptr;
};

}  // namespace tumblo
