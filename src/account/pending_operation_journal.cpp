/*
 * Keeps one server command both on disk and in memory until an answer settles it. A command enters
 * through load or begin_action and leaves through submit. The file changes first and _pending
 * follows only on success, so memory does not run ahead of what a restart would find. While _busy
 * is set, begin_action and submit both turn the caller away.
 */
#include "src/account/pending_operation_journal.hpp"

#include <algorithm>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/sha256.hpp"

namespace tumblo {
namespace {

constexpr int ANSWERED_STATUSES[] = {200, 409};
constexpr int REFUSED_STATUSES[] = {400, 404, 410, 422};

}  // namespace

// _path is built from _folder and _owner, so those two must stay declared before it in the class:
// members are initialised in declaration order.
PendingOperationJournal::PendingOperationJournal(std::string folder, std::string prefix,
                                                 std::string owner_uid,
                                                 std::vector<std::string> required_keys,
                                                 bool needs_outcome)
    : _folder(std::move(folder)),
      _owner(std::move(owner_uid)),
      _path(engine::join_path(_folder, file_name(prefix, _owner))),
      _required(std::move(required_keys)),
      _needs_outcome(needs_outcome) {}

std::string PendingOperationJournal::file_name(const std::string& prefix,
                                               const std::string& owner_uid) {
  // The hash gives a name of fixed length in hex digits, whatever characters the UID holds.
  return prefix + engine::sha256_hex(owner_uid) + ".json";
}

bool PendingOperationJournal::load() {
  // Cleared first, so a failed load leaves nothing pending, even if a command was held before.
  _pending = engine::Json::object();
  auto text = engine::read_file(_path, engine::MAX_GAME_FILE_BYTES);
  if (!text) return false;
  auto parsed = engine::parse_json(*text);
  if (!parsed || !parsed->is_object() || parsed->empty()) return false;
  for (const auto& k : _required)
    if (!parsed->contains(k)) return false;
  _pending = std::move(*parsed);
  return true;
}

bool PendingOperationJournal::begin_action(const engine::Json& command) {
  if (_busy || has_pending() || !command.is_object() || command.empty()) return false;
  // Writing beside the target and renaming keeps a half-written command from ever standing at
  // _path.
  const std::string tmp = _path + ".tmp";
  if (!engine::write_file(tmp, engine::dump_json(command)) || !engine::rename_file(tmp, _path)) {
    engine::remove_file(tmp);
    return false;
  }
  _pending = command;
  return true;
}

// Looks at the status alone; with _needs_outcome set, submit can still keep a command after a 200
// that passes here.
bool PendingOperationJournal::settles(int status) {
  return std::ranges::find(ANSWERED_STATUSES, status) != std::end(ANSWERED_STATUSES) ||
         refuses(status);
}

bool PendingOperationJournal::refuses(int status) {
  return std::ranges::find(REFUSED_STATUSES, status) != std::end(REFUSED_STATUSES);
}

engine::Task PendingOperationJournal::submit(Send send, SubmitResult& out) {
  out = SubmitResult{};
  if (_busy || !has_pending()) co_return;
  _busy = true;
  // The copy lives in the coroutine frame, so the command handed to send stays valid and unchanged
  // until the reply arrives.
  const engine::Json command = _pending;
  out.reply = co_await send(command);
  _busy = false;
  const int status = out.reply.status;
  const bool answered =
      (status == 200 || status == 409) && (!_needs_outcome || out.reply.body.contains("outcome"));
  // Status 0 or 500 ends here, and so does a 200 without "outcome" when _needs_outcome is set: the
  // command stays for another submit.
  if (!answered && !refuses(status)) {
    out.outcome = Outcome::Kept;
    co_return;
  }
  out.outcome = answered ? Outcome::Answered : Outcome::Refused;
  // If the file cannot be deleted, _pending stays too, and the next submit sends the same command
  // again.
  out.cleared = engine::remove_file(_path);
  if (out.cleared) _pending = engine::Json::object();
}

}  // namespace tumblo
