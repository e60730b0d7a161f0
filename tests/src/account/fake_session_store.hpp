/*
 * Keeps one session record as a JSON object whose "state" field tells how far a sign-in, refresh,
 * rotation or deletion has got. The calls that change it first go through step(), which notes the
 * call and may refuse it; after that they replace the whole file through put(). A refused call
 * therefore leaves the record as it was. Later calls read the old record back and compare a token,
 * challenge or secret with it, so a begin call must come before its matching cancel or finish.
 */
#pragma once

// A secure session store for tests: the record lives in a file of the test folder (a new instance
// over the same file is a restart); any operation can be missing or fail; every call is recorded.
#include <set>
#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "src/account/secure_session_store.hpp"

namespace tumblo::testing {

class FakeSessionStore final : public SecureSessionStore {
 public:
  explicit FakeSessionStore(std::string path) : path(std::move(path)) {}

  std::string path;
  std::vector<std::string> calls;
  // This changes the answer of has() and nothing else: a caller that skips has() and calls a
  // missing operation still gets it carried out.
  std::set<Op> missing;
  std::set<Op> failing;
  bool load_not_text = false;

  engine::Json record() const {
    // A file that cannot be read, or holds something other than an object, counts as the empty
    // state, so callers can look up fields without checking first.
    auto r = engine::read_json(path);
    return r && r->is_object() ? *r : engine::Json{{"state", "empty"}};
  }
  void put(const engine::Json& r) { engine::write_json(path, r); }

  bool has(Op op) const override { return !missing.contains(op); }
  std::optional<std::string> load_session() override {
    calls.push_back("loadSession");
    if (load_not_text) return std::nullopt;
    // The text is handed over unparsed, so a test can put broken JSON in the file and the caller
    // meets it as it stands. An absent file gives the empty record, which differs from the nullopt
    // of load_not_text.
    auto text = engine::read_file(path);
    return text ? *text : std::string(R"({"state":"empty"})");
  }
  bool stage_session(const std::string& id, const std::string& uid, const std::string& a,
                     const std::string& r) override {
    if (!step("stageSession", Op::StageSession)) return false;
    engine::Json rec = {{"state", "unverified"},
                        {"id", id},
                        {"uid", uid},
                        {"access_token", a},
                        {"refresh_token", r}};
    put(rec);
    return true;
  }
  bool reject_unverified_session(const std::string& a) override {
    if (!step("rejectUnverifiedSession", Op::RejectUnverifiedSession)) return false;
    // True means that the call ran, not that something was cleared: a token other than the stored
    // one leaves the record alone.
    if (engine::str_of(record(), "access_token") == a) put({{"state", "empty"}});
    return true;
  }
  bool save_session(const std::string& id, const std::string& uid, const std::string& r) override {
    if (!step("saveSession", Op::SaveSession)) return false;
    engine::Json rec = {{"state", "ready"}, {"id", id}, {"uid", uid}, {"refresh_token", r}};
    const engine::Json old = record();
    // The staged access token survives only beside its own refresh token. After staging "A1" with
    // "R1", saving "R1" keeps "A1", while saving "R2" writes a record without an access token.
    if (engine::str_of(old, "refresh_token") == r && old.contains("access_token"))
      rec["access_token"] = old["access_token"];
    put(rec);
    return true;
  }
  bool begin_guest_operation(const std::string& s, const std::string& tv,
                             const std::string& pv) override {
    if (!step("beginGuestOperation", Op::BeginGuestOperation)) return false;
    put({{"state", "guest_pending"},
         {"operation_secret", s},
         {"terms_version", tv},
         {"privacy_version", pv}});
    return true;
  }
  bool begin_rotation_operation(const std::string& s) override {
    if (!step("beginRotationOperation", Op::BeginRotationOperation)) return false;
    // Read before put(), which replaces the whole file; the access token is not carried over.
    engine::Json old = record();
    put({{"state", "rotation_pending"},
         {"id", engine::str_of(old, "id")},
         {"uid", engine::str_of(old, "uid")},
         {"refresh_token", engine::str_of(old, "refresh_token")},
         {"operation_secret", s}});
    return true;
  }
  bool abandon_rejected_operation(const std::string& s) override {
    if (!step("abandonRejectedOperation", Op::AbandonRejectedOperation)) return false;
    if (engine::str_of(record(), "operation_secret") == s) put({{"state", "empty"}});
    return true;
  }
  // Records the call but leaves the file alone; clear_session() is what empties it.
  bool begin_logout() override { return step("beginLogout", Op::BeginLogout); }
  bool clear_session() override {
    if (!step("clearSession", Op::ClearSession)) return false;
    put({{"state", "empty"}});
    return true;
  }
  bool begin_refresh() override {
    if (!step("beginRefresh", Op::BeginRefresh)) return false;
    engine::Json old = record();
    // Neither token is kept, so a restart in this state finds the id and uid but nothing to
    // refresh with.
    put({{"state", "refresh_pending"},
         {"id", engine::str_of(old, "id")},
         {"uid", engine::str_of(old, "uid")}});
    return true;
  }
  bool begin_deletion(const std::string& id, const std::string& uid, const std::string& a,
                      const std::string& c, const std::string& m) override {
    if (!step("beginDeletion", Op::BeginDeletion)) return false;
    engine::Json old = record();
    // The complete old record is nested under "previous", which lets cancel_rejected_deletion()
    // put it back unchanged.
    put({{"state", "deletion_pending"},
         {"id", id},
         {"uid", uid},
         {"receipt_bearer", a},
         {"challenge", c},
         {"method", m},
         {"refresh_token", engine::str_of(old, "refresh_token")},
         {"previous", old}});
    return true;
  }
  bool cancel_rejected_deletion(const std::string& c) override {
    if (!step("cancelRejectedDeletion", Op::CancelRejectedDeletion)) return false;
    engine::Json old = record();
    // A foreign challenge is reported as false here, whereas reject_unverified_session() and
    // abandon_rejected_operation() return true on a mismatch.
    if (engine::str_of(old, "challenge") != c) return false;
    put(old["previous"]);
    return true;
  }
  bool begin_deletion_recovery(const std::string& c, const std::string& s) override {
    if (!step("beginDeletionRecovery", Op::BeginDeletionRecovery)) return false;
    engine::Json old = record();
    if (engine::str_of(old, "challenge") != c) return false;
    // Added to the existing record, so the state, the challenge and "previous" stay; a second call
    // replaces the first secret.
    old["operation_secret"] = s;
    put(old);
    return true;
  }
  bool finish_deletion_recovery(const std::string& c, const std::string& s, const std::string& id,
                                const std::string& uid, const std::string& a,
                                const std::string& r) override {
    if (!step("finishDeletionRecovery", Op::FinishDeletionRecovery)) return false;
    engine::Json old = record();
    // Both values must match, so begin_deletion_recovery() has to run first with the same secret.
    // The new record then drops the challenge, the receipt and "previous".
    if (engine::str_of(old, "challenge") != c || engine::str_of(old, "operation_secret") != s)
      return false;
    put({{"state", "ready"}, {"id", id}, {"uid", uid}, {"access_token", a}, {"refresh_token", r}});
    return true;
  }

 private:
  bool step(const char* name, Op op) {
    // Noted before the failure check, so refused calls appear in the list too.
    calls.push_back(name);
    return !failing.contains(op);
  }
};

}  // namespace tumblo::testing
