// Account deletion: request, receipt status with acknowledgement, and the recovery of a deletion
// the service never accepted.
#include "src/account/qev_account.hpp"

namespace tumblo {
namespace {

using Op = SecureSessionStore::Op;

constexpr const char* MSG_NO_RECOVERY_OP =
    "Penyimpanan aman tidak mendukung pemulihan penghapusan.";
constexpr const char* MSG_RECOVERY_NOT_STORED = "Pemulihan penghapusan belum tersimpan.";
constexpr const char* MSG_DELETION_UNSETTLED = "Permintaan penghapusan belum terselesaikan.";
constexpr const char* MSG_RECOVERY_UNVERIFIED = "Pemulihan penghapusan belum terverifikasi.";
constexpr const char* MSG_IDENTITY_MISMATCH = "Identitas akun tidak cocok.";

// Status and code must both match: 429 with "rate_limited" is a definite refusal, 429 with another
// code is not.
struct RejectedPair {
  int status;
  const char* code;
};
constexpr RejectedPair REJECTED_CONFIRMATIONS[] = {
    {400, "invalid_request"}, {401, "unauthorized"}, {429, "rate_limited"}};

// True when the confirmation answer is one of the definite refusals.
bool rejected_confirmation(const ServiceReply& r) {
  const engine::Json error = r.body.value("error", engine::Json());
  // The status alone proves nothing here. Without an error object the confirmation counts as
  // unsettled, and the deletion stays pending.
  if (!error.is_object()) return false;
  for (const auto& pair : REJECTED_CONFIRMATIONS)
    if (r.status == pair.status && engine::str_of(error, "code") == pair.code) return true;
  return false;
}

bool valid_receipt(const engine::Json& body) {
  if (!body.is_object() || !valid_uuid(body.value("request_id", engine::Json()))) return false;
  const std::string status = engine::str_of(body, "status");
  return status == "pending" || status == "completed";
}

// The service must echo the method that was asked for, so a challenge issued for "guest" is not
// used with a "qev" credential.
bool valid_challenge_answer(const ServiceReply& r, const std::string& method) {
  return r.status == 201 && engine::str_of(r.body, "method") == method &&
         valid_token(r.body.value("challenge", engine::Json()));
}

}  // namespace

// The answer comes from the stored record and not from the session, which is already cleared while
// a deletion is pending.
bool QevAccount::has_pending_deletion() const {
  return is_configured() && engine::str_of(_load_record(), "state") == "deletion_pending";
}

std::vector<std::string> QevAccount::deletion_methods(const engine::Json& methods) const {
  // The comparison is with JSON true itself, so a missing key, null, 1 or "true" all count as no.
  // The lambda is first called after the is_object check, since value() throws on other types.
  auto yes = [&](const char* k) { return methods.value(k, engine::Json()) == engine::Json(true); };
  std::vector<std::string> out;
  if (!methods.is_object()) return out;
  if (yes("is_guest")) out.push_back("guest");
  if (yes("qev_password") && yes("qev_email_verified")) out.push_back("qev");
  // _google_native_available() is false while _busy is set, so "google" drops out of the list
  // during a running operation.
  if (yes("google_linked") && _google_native_available()) out.push_back("google");
  return out;
}

// An empty object is the answer for refused preconditions, a failed challenge, a cancelled Google
// prompt and a rejected confirmation alike. Callers recognise a receipt by its fields.
engine::Future<engine::Json> QevAccount::request_account_deletion(std::string method,
                                                                  std::string password,
                                                                  bool consent) {
  const bool known = method == "guest" || method == "qev" || method == "google";
  if (_busy || _storage_blocked || !is_online() || !consent || !known ||
      (method == "qev" && password.empty()) ||
      (method == "google" && !_google_native_available()) || !_store_has(Op::BeginDeletion))
    return engine::Future<engine::Json>::resolved(engine::Json::object());
  return _launch<engine::Json>([this, method, password](engine::Json& out) -> engine::Task {
    // The coroutine is a lambda without captures that takes its values as parameters. Parameters
    // are kept in the coroutine frame, while captures live in the lambda object, which may be gone
    // when the coroutine resumes after a wait.
    return [](QevAccount* self, engine::Json& receipt, std::string m,
              std::string pass) -> engine::Task {
      receipt = engine::Json::object();
      self->_busy = true;
      // One copy of the token serves the challenge, the stored record and the confirmation, so a
      // change of _access during a wait cannot mix two sessions.
      const std::string access = self->_access;
      ServiceReply r;
      const engine::Json ask = {{"method", m}};
      co_await self->_request_json(r, "/v1/account/deletion/challenge", "POST", ask, access);
      if (!valid_challenge_answer(r, m)) {
        self->_busy = false;
        co_return;
      }
      const std::string challenge = r.body["challenge"].get<std::string>();
      std::string credential;
      // The credential depends on the method: the password for "qev", a Google token bound to the
      // challenge as its nonce for "google", and an empty string for "guest".
      if (m == "qev") credential = pass;
      if (m == "google") {
        co_await self->_native_google_token(credential, challenge);
        if (credential.empty()) {
          self->_busy = false;
          co_return;
        }
      }
      // The pending deletion is stored before the confirmation is sent. If the answer is lost or
      // the program ends in between, the record still holds the challenge needed to ask for the
      // status. If storing fails, nothing has been confirmed and the session goes on.
      if (!self->_store->begin_deletion(engine::str_of(self->_profile, "id"),
                                        engine::str_of(self->_profile, "public_uid"), access,
                                        challenge, m)) {
        self->_busy = false;
        co_return;
      }
      engine::Json confirm = {
          {"method", m}, {"challenge", challenge}, {"consent", true}, {"credential", credential}};
      co_await self->_request_json(r, "/v1/account/deletion/confirm", "POST", confirm, access);
      confirm = engine::Json::object();
      credential.clear();
      // A definite refusal takes the pending record back and keeps the session. If the record
      // cannot be cancelled, the code goes on as for an unsettled deletion, so memory and store do
      // not disagree.
      if (rejected_confirmation(r) && self->_store_has(Op::CancelRejectedDeletion) &&
          self->_store->cancel_rejected_deletion(challenge)) {
        self->_busy = false;
        co_return;
      }
      // The deletion is now accepted or its outcome is open, and the session ends in both cases.
      // _finish has to come before the status query below, which returns at once while _busy is
      // set.
      self->_clear_session();
      self->_finish(true);
      if (r.status == 202 && valid_receipt(r.body)) {
        receipt = r.body;
        co_return;
      }
      // Without a usable receipt in the confirmation answer, the status is asked once, without
      // acknowledging it. The receipt stays empty if that fails too.
      co_await self->_account_deletion_status(receipt, false);
    }(this, out, method, password);
  });
}

engine::Future<engine::Json> QevAccount::account_deletion_status(bool acknowledge) {
  return _launch<engine::Json>([this, acknowledge](engine::Json& out) {
    return _account_deletion_status(out, acknowledge);
  });
}

// The result stays an empty object when another operation runs, no deletion is pending or the
// answer is no valid receipt. No message is set for these cases.
engine::Task QevAccount::_account_deletion_status(engine::Json& out, bool acknowledge) {
  out = engine::Json::object();
  if (_busy || !is_configured()) co_return;
  _busy = true;
  const engine::Json record = _load_record();
  bool acknowledged = false;
  if (engine::str_of(record, "state") == "deletion_pending") {
    ServiceReply r;
    const engine::Json ask = {{"challenge", engine::str_of(record, "challenge")}};
    // The bearer comes from the stored record, because _access no longer holds this session once
    // the deletion has been requested.
    co_await _request_json(r, "/v1/account/deletion/status", "POST", ask,
                           engine::str_of(record, "receipt_bearer"));
    if (r.status == 200 && valid_receipt(r.body)) {
      out = r.body;
      // Acknowledging a receipt that is still "pending" changes nothing: the record must survive
      // until the service reports "completed".
      if (acknowledge && engine::str_of(out, "status") == "completed") {
        acknowledged = _store_has(Op::ClearSession) && _store->clear_session();
        // This key exists just when a completed deletion was to be acknowledged. False means the
        // stored session could not be cleared, so the record remains and the call can be repeated.
        out["acknowledged"] = acknowledged;
        if (acknowledged) {
          const std::string uid = engine::str_of(record, "uid");
          // The UID becomes part of outbox file names, so a malformed one from the record must not
          // reach the removal.
          if (valid_public_uid(engine::Json(uid))) _outbox.remove_all(uid);
          _storage_blocked = false;
        }
      }
    }
  }
  _busy = false;
  if (acknowledged) _set_state("offline");
}

// Brings back the session of a deletion the service does not know. The steps are: status must be
// 401, tokens are rotated if the old one is refused, the profile must match the record, a fresh
// challenge must succeed, and then store and memory are updated.
engine::Future<bool> QevAccount::resume_after_unconfirmed_deletion() {
  if (_busy || !is_configured()) return engine::Future<bool>::resolved(false);
  engine::Json record = _load_record();
  if (engine::str_of(record, "state") != "deletion_pending")
    return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, record](bool& ok) -> engine::Task {
    return [](QevAccount* self, bool& result, engine::Json rec) -> engine::Task {
      result = false;
      self->_busy = true;
      const std::string challenge = engine::str_of(rec, "challenge");
      const std::string method = engine::str_of(rec, "method");
      std::string access = engine::str_of(rec, "receipt_bearer");
      std::string refresh = engine::str_of(rec, "refresh_token");
      std::string secret = engine::str_of(rec, "operation_secret");
      ServiceReply r;
      const engine::Json status_ask = {{"challenge", challenge}};
      const engine::Json challenge_ask = {{"method", method}};
      co_await self->_request_json(r, "/v1/account/deletion/status", "POST", status_ask, access);
      // Going on requires a 401 for the receipt bearer. Another answer may mean that the deletion
      // exists, so the pending record is left as it is.
      if (r.status != 401) {
        self->_busy = false;
        co_return;
      }
      ServiceReply last;
      // A stored secret shows that an earlier run had already begun the recovery. The trial
      // challenge is then skipped and the rotation repeated with the same secret.
      if (secret.empty()) {
        co_await self->_request_json(last, "/v1/account/deletion/challenge", "POST", challenge_ask,
                                     access);
        // A 201 here means the old token still works: secret stays empty and no rotation follows.
        // A 401 starts the rotation, and a status such as 500 ends the attempt.
        if (last.status == 401) {
          if (!self->_store_has(Op::BeginDeletionRecovery)) {
            self->_finish(false, MSG_NO_RECOVERY_OP);
            co_return;
          }
          secret = new_operation_id();
          // The secret is stored before the rotation request goes out. If the new tokens get lost
          // on the way, the next run can repeat the request with this same secret.
          if (secret.empty() || !self->_store->begin_deletion_recovery(challenge, secret)) {
            self->_finish(false, MSG_RECOVERY_NOT_STORED);
            co_return;
          }
        } else if (last.status != 201) {
          self->_finish(false, MSG_DELETION_UNSETTLED);
          co_return;
        }
      }
      if (!secret.empty()) {
        ServiceReply rot;
        const engine::Json rotate = {{"_operation_secret", secret}, {"refresh_token", refresh}};
        co_await self->_request_json(rot, "/v1/auth/refresh/recoverable", "POST", rotate);
        const engine::Json a = rot.body.value("access_token", engine::Json());
        const engine::Json f = rot.body.value("refresh_token", engine::Json());
        if (rot.status != 200 || engine::str_of(rot.body, "token_type") != "Bearer" ||
            !valid_token(a) || !valid_token(f)) {
          self->_finish(false, MSG_RECOVERY_UNVERIFIED);
          co_return;
        }
        access = a.get<std::string>();
        refresh = f.get<std::string>();
      }
      engine::Json profile;
      co_await self->_read_profile(profile, access);
      // Both ids must equal those in the record, otherwise tokens of one account would be saved
      // under the identity of another.
      if (profile.empty() || engine::str_of(profile, "id") != engine::str_of(rec, "id") ||
          engine::str_of(profile, "public_uid") != engine::str_of(rec, "uid")) {
        self->_finish(false, MSG_IDENTITY_MISMATCH);
        co_return;
      }
      // After a rotation the challenge is asked with the new token. Without one, last still holds
      // the 201 answer from the trial above.
      if (!secret.empty())
        co_await self->_request_json(last, "/v1/account/deletion/challenge", "POST", challenge_ask,
                                     access);
      if (!valid_challenge_answer(last, method)) {
        self->_finish(false, MSG_DELETION_UNSETTLED);
        co_return;
      }
      // Without a rotation the stored tokens are still current and cancelling the deletion is
      // enough. After one, the store must also take over the new access and refresh tokens.
      const bool saved = secret.empty() ? (self->_store_has(Op::CancelRejectedDeletion) &&
                                           self->_store->cancel_rejected_deletion(challenge))
                                        : (self->_store_has(Op::FinishDeletionRecovery) &&
                                           self->_store->finish_deletion_recovery(
                                               challenge, secret, engine::str_of(rec, "id"),
                                               engine::str_of(rec, "uid"), access, refresh));
      if (!saved) {
        self->_finish(false, MSG_RECOVERY_NOT_STORED);
        co_return;
      }
      // The members change after the store has succeeded, so a failed save leaves no session in
      // memory that the store does not know.
      self->_access = access;
      self->_refresh = refresh;
      self->_profile = profile;
      self->_storage_blocked = false;
      result = self->_finish(true);
    }(this, ok, record);
  });
}

}  // namespace tumblo
