#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/future.hpp"
#include "engine/core/task.hpp"
#include "engine/io/json.hpp"
#include "src/account/account_types.hpp"

namespace tumblo {

/// The one unanswered server command of a dialog kind and account, kept in a file until the
/// service answers it, so a retry after a lost answer or a restart resends the same `operation`.
class PendingOperationJournal {
 public:
  /// File prefix of the live service dialog.
  static constexpr const char* LIVE_PREFIX = "qev-live-";
  /// File prefix of the server wallet dialog.
  static constexpr const char* ECONOMY_PREFIX = "qev-economy-";
  /// File prefix of the season pass dialog.
  static constexpr const char* STAR_PASS_PREFIX = "qev-star-pass-";

  /// How a submit ended.
  enum class Outcome {
    NotStarted,  ///< busy, or nothing pending: nothing was sent
    Kept,        ///< no usable answer: the command stays pending for a retry
    Answered,    ///< 200 or 409: settled
    Refused,     ///< a definite refusal (400, 404, 410, 422): settled
  };
  /// The result of a submit.
  struct SubmitResult {
    /// How it ended.
    Outcome outcome = Outcome::NotStarted;
    /// The reply as received (status 0 when nothing was sent).
    ServiceReply reply;
    /// False when the command was settled but its file could not be deleted (it stays pending).
    bool cleared = false;
  };
  /// Sends a command through the dialog's gateway.
  using Send = std::function<engine::Future<ServiceReply>(const engine::Json& command)>;

  /// The journal of `owner_uid` under `prefix` in `folder`; `required_keys` must all be present in
  /// a stored command for it to be taken (the server wallet asks for "operation", "action" and
  /// "item"); `needs_outcome` makes a 200 or 409 count only when the body has `outcome`.
  PendingOperationJournal(std::string folder, std::string prefix, std::string owner_uid,
                          std::vector<std::string> required_keys = {}, bool needs_outcome = false);

  /// The file name: prefix, SHA-256 of the owner UID in hex, ".json".
  static std::string file_name(const std::string& prefix, const std::string& owner_uid);
  /// The journal's full path.
  const std::string& path() const { return _path; }
  /// The owner's public UID.
  const std::string& owner() const { return _owner; }

  /// Reads the file: an object with the required keys becomes the pending command. True when a
  /// command is pending afterwards.
  bool load();
  /// The pending command (an empty object when none).
  const engine::Json& pending() const { return _pending; }
  /// True while a command is pending.
  bool has_pending() const { return !_pending.empty(); }
  /// True while a submit waits for its answer.
  bool busy() const { return _busy; }

  /// Writes `command` (which carries its own `operation`) to the journal and makes it pending.
  /// False, with nothing written, while busy or pending; false when the write or rename fails.
  bool begin_action(const engine::Json& command);
  /// Sends the pending command unchanged and settles it by the answer (awaited).
  engine::Task submit(Send send, SubmitResult& out);
  /// True when `status` settles a command (200, 409, or one of the definite refusals).
  static bool settles(int status);
  /// True when `status` is a definite refusal (400, 404, 410, 422).
  static bool refuses(int status);

 private:
  std::string _folder;
  std::string _owner;
  std::string _path;
  std::vector<std::string> _required;
  bool _needs_outcome = false;
  engine::Json _pending = engine::Json::object();
  bool _busy = false;
};

}  // namespace tumblo
