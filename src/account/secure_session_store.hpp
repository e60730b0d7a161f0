#pragma once

#include <optional>
#include <string>

namespace tumblo {

/// The secure session store plug-in as the account client sees it. It keeps the session record
/// between program runs; the client never writes the record itself, it asks for each change.
/// Every operation but load_session answers whether it took effect. Desktop builds have no store.
class SecureSessionStore {
 public:
  /// The store's operations, for has().
  enum class Op {
    LoadSession,
    StageSession,
    RejectUnverifiedSession,
    SaveSession,
    BeginGuestOperation,
    BeginRotationOperation,
    AbandonRejectedOperation,
    BeginLogout,
    ClearSession,
    BeginRefresh,
    BeginDeletion,
    CancelRejectedDeletion,
    BeginDeletionRecovery,
    FinishDeletionRecovery,
  };

  virtual ~SecureSessionStore() = default;
  /// True when the store offers `op`; a missing operation counts as a failed call.
  virtual bool has(Op op) const = 0;

  /// The stored record as JSON text; nothing when the answer is not text.
  virtual std::optional<std::string> load_session() = 0;
  /// Record "unverified" with these values (id and uid may be empty).
  virtual bool stage_session(const std::string& id, const std::string& uid,
                             const std::string& access, const std::string& refresh) = 0;
  /// Gives up the staged session holding this access token.
  virtual bool reject_unverified_session(const std::string& access) = 0;
  /// Record "ready" with this identity and refresh token.
  virtual bool save_session(const std::string& id, const std::string& uid,
                            const std::string& refresh) = 0;
  /// Record "guest_pending" with this secret and these legal versions.
  virtual bool begin_guest_operation(const std::string& secret, const std::string& terms_version,
                                     const std::string& privacy_version) = 0;
  /// Record "rotation_pending" with this secret and the session it renews.
  virtual bool begin_rotation_operation(const std::string& secret) = 0;
  /// Gives up the pending operation with this secret.
  virtual bool abandon_rejected_operation(const std::string& secret) = 0;
  /// Allows a logout to be sent.
  virtual bool begin_logout() = 0;
  /// Record "empty".
  virtual bool clear_session() = 0;
  /// Record "refresh_pending" with the current identity.
  virtual bool begin_refresh() = 0;
  /// Record "deletion_pending"; the access token becomes the receipt bearer.
  virtual bool begin_deletion(const std::string& id, const std::string& uid,
                              const std::string& access, const std::string& challenge,
                              const std::string& method) = 0;
  /// Back to "ready" with the session held before the deletion request.
  virtual bool cancel_rejected_deletion(const std::string& challenge) = 0;
  /// The pending deletion carries this recovery secret.
  virtual bool begin_deletion_recovery(const std::string& challenge, const std::string& secret) = 0;
  /// Record "ready" with the recovered session.
  virtual bool finish_deletion_recovery(const std::string& challenge, const std::string& secret,
                                        const std::string& id, const std::string& uid,
                                        const std::string& access, const std::string& refresh) = 0;
};

}  // namespace tumblo
