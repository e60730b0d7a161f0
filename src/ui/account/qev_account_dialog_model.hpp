#pragma once

#include <string>

namespace tumblo {

class QevAccount;

/// What the account dialog reads of the account service.
struct AccountDialogFacts {
  bool configured = false;          ///< The service is configured on this build.
  bool online = false;              ///< Signed in online.
  bool guest = false;               ///< The profile is a guest.
  bool pending_deletion = false;    ///< An account deletion waits.
  bool google_sign_in = false;      ///< Google sign-in is available.
  bool google_link = false;         ///< Google can be linked to this account.
  bool google_qev_link = false;     ///< A QEV login can be added to the Google account.
  bool cloud_save = false;          ///< Campaign cloud sync is available.
  bool play_games = false;          ///< Play Games linking is offered.
  std::string status_text;          ///< The service's status line.
  std::string public_uid;           ///< The profile's public UID.

  /// The facts of `account` now.
  static AccountDialogFacts of(const QevAccount& account);
};

/// Which of the account dialog's controls can be used.
struct AccountDialogControls {
  bool login = false;            ///< "Masuk Qev Account".
  bool guest = false;            ///< "Buat akun Guest".
  bool restore = false;          ///< "Pulihkan sesi tersimpan".
  bool refresh = false;          ///< "Perbarui sesi".
  bool logout = false;           ///< "Logout".
  bool fields = false;           ///< Identifier and password fields editable.
  bool forgot = false;           ///< "Lupa password?".
  bool register_account = false; ///< "Daftar Qev Account".
  bool guest_link = false;       ///< "Lindungi akun Guest".
  bool google_login = false;     ///< "Masuk dengan Google".
  bool google_link = false;      ///< "Hubungkan akun Google".
  bool info = false;             ///< "Informasi akun".
  bool legal_update = false;     ///< "Perbarui persetujuan dokumen".
  bool google_to_qev = false;    ///< "Tambahkan login Qev".
  bool sync_campaign = false;    ///< "Sinkronkan Campaign".
  bool play_games_shown = false; ///< "Hubungkan Play Games ke akun Qev ini" is shown.
  bool deletion_shown = false;   ///< "Status penghapusan akun" is shown.

  /// The enabling rules for `facts`.
  static AccountDialogControls for_facts(const AccountDialogFacts& facts);
  /// Field-wise equality.
  bool operator==(const AccountDialogControls&) const = default;
};

/// Line added to the status when the service is not configured.
inline constexpr const char* TEXT_SERVICE_DISABLED =
    "Layanan online belum diaktifkan pada build ini.";
/// Status while an action runs.
inline constexpr const char* TEXT_PROCESSING = "Memproses permintaan...";
/// Failure line when the service gives no error text.
inline constexpr const char* TEXT_REQUEST_FAILED = "Permintaan belum berhasil.";

/// The status label: the service's status, the UID line when online, the disabled line when
/// not configured.
std::string account_dialog_status(const AccountDialogFacts& facts);

/// The failure line after an action: `last_error`, or TEXT_REQUEST_FAILED when it is empty.
std::string account_failure_line(const std::string& last_error);

/// The status line for a Play Games link outcome ("linked", "conflict" or anything else).
std::string play_games_link_text(const std::string& outcome);

}  // namespace tumblo
