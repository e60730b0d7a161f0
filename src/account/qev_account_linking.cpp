// Identity changes (guest link, Google link, e-mail for Google accounts, unlink), Google sign-in
// and the re-authentication of the same identity.
#include "engine/core/scene_tree.hpp"
#include "src/account/qev_account.hpp"

namespace tumblo {
namespace {

using Op = SecureSessionStore::Op;

constexpr const char* MSG_STORE_FAILED = "Penyimpanan sesi gagal.";
constexpr const char* MSG_LINK_UNCONFIRMED = "Status pengaitan belum terkonfirmasi.";
constexpr const char* MSG_GOOGLE_CANCELLED = "Pengaitan Google dibatalkan.";
constexpr const char* MSG_GOOGLE_LINKED = "Google terhubung. Masuk kembali ke akun yang sama.";
constexpr const char* MSG_GOOGLE_FAILED = "Google Sign-In belum berhasil.";
constexpr const char* MSG_QEV_LINK_UNCONFIRMED =
    "Pengaitan belum terkonfirmasi. Pulihkan identitas yang sama.";
constexpr const char* MSG_METHODS_UNREADABLE = "Metode login belum dapat diperiksa.";
constexpr const char* MSG_NEEDS_ALTERNATIVE =
    "Akun memerlukan metode login alternatif terverifikasi.";
constexpr const char* MSG_UNLINK_UNCONFIRMED =
    "Pelepasan Google belum terkonfirmasi. Pulihkan akun yang sama.";
constexpr const char* MSG_RELOGIN_NEEDED = "Masuk kembali ke akun yang sama diperlukan.";
constexpr const char* MSG_UID_UNVERIFIED = "UID akun tidak dapat diverifikasi.";
constexpr const char* MSG_GOOGLE_RECOVERY_FAILED = "Pemulihan Google belum berhasil.";
constexpr const char* MSG_GOOGLE_MISMATCH = "Identitas Google tidak cocok.";
// Both limits are inclusive and count bytes, not letters: in UTF-8 a password of 14 plain letters
// and one "é" has 16.
constexpr size_t PASSWORD_MIN = 15;
constexpr size_t PASSWORD_MAX = 128;

bool password_length_ok(const std::string& p) {
  return p.size() >= PASSWORD_MIN && p.size() <= PASSWORD_MAX;
}

// A missing or non-boolean is_guest counts as no guest. google_qev_link_available() is stricter
// and wants an explicit false.
bool is_guest(const engine::Json& profile) {
  return profile.value("is_guest", engine::Json()) == engine::Json(true);
}

std::string state_of(const engine::Json& record) {
  return engine::str_of(record, "state");
}

}  // namespace

// Because this is false while _busy is set, the three availability checks below also refuse during
// a running operation.
bool QevAccount::_google_native_available() const {
  return is_configured() && !_busy && _config.google_client_usable() && _google != nullptr;
}

// Offered when signed out, in two states. With "refresh_pending" the sign-in recovers the same
// identity, even while storage is blocked. With "empty" it is a fresh sign-in and needs unblocked
// storage. A "ready" record gives false.
bool QevAccount::google_sign_in_available() const {
  if (!_google_native_available() || is_online()) return false;
  const std::string st = state_of(_load_record());
  return st == "refresh_pending" || (st == "empty" && !_storage_blocked);
}

bool QevAccount::google_link_available() const {
  if (!_google_native_available() || !is_online() || _storage_blocked) return false;
  if (state_of(_load_record()) != "ready") return false;
  // A guest can link Google without an e-mail address, while other accounts need email_verified to
  // be exactly true.
  return is_guest(_profile) ||
         _profile.value("email_verified", engine::Json()) == engine::Json(true);
}

bool QevAccount::google_qev_link_available() const {
  if (!_google_native_available() || !is_online() || _storage_blocked) return false;
  if (_profile.value("is_guest", engine::Json()) != engine::Json(false)) return false;
  // Meant for accounts without an address: the key may be missing or null, but an existing string,
  // even an empty one, gives false.
  if (_profile.contains("email") && !_profile["email"].is_null()) return false;
  return state_of(_load_record()) == "ready";
}

// Leaves token empty on each failure: no Google object or signal, no connection, a timeout, a
// status other than "ok" or an empty token. Callers test just for emptiness.
engine::Task QevAccount::_native_google_token(std::string& token, std::string nonce) {
  token.clear();
  if (!_google || !_google->has_result_signal()) co_return;
  struct Answer {
    bool fired = false;
    std::string status, token;
  };
  // The handler shares ownership of the answer, so a late signal never writes into a coroutine
  // frame that has been destroyed.
  auto answer = std::make_shared<Answer>();
  // Connecting comes before sign_in, because a result emitted during that very call would
  // otherwise be missed.
  engine::ScopedConnection conn = _google->google_result.connect(
      this,
      [answer](std::string status, std::string t) {
        answer->fired = true;
        answer->status = std::move(status);
        answer->token = std::move(t);
      },
      engine::CONNECT_ONE_SHOT);
  if (!conn.connected()) co_return;
  _google->sign_in(_config.google_web_client_id, nonce);
  const int64_t start_ms = tree()->clock().ticks_msec();
  const auto limit_ms = static_cast<int64_t>(_config.google_wait_s * 1000.0);
  // Polls once per frame and compares clock times. With google_wait_s at 2.5 the limit is 2500 ms,
  // and the wait ends on the first frame at or past it.
  while (!answer->fired && tree()->clock().ticks_msec() - start_ms < limit_ms)
    co_await tree()->next_frame();
  // Disconnected before the cancel below, so a result caused by cancelling cannot reach the
  // handler.
  conn.disconnect();
  if (!answer->fired) {
    _google->cancel_sign_in();
    co_return;
  }
  if (answer->status == "ok" && !answer->token.empty()) token = answer->token;
}

// Asks the service for a challenge and has Google sign in with its nonce. creds ends up either
// empty or with all three fields, so callers need one empty() test. It touches neither _busy nor
// the session.
engine::Task QevAccount::_google_credentials(engine::Json& creds, std::string path,
                                             engine::Json body, std::string access) {
  creds = engine::Json::object();
  ServiceReply r;
  co_await _request_json(r, path, "POST", std::move(body), access);
  if (r.status != 201) co_return;
  const engine::Json nonce = r.body.value("nonce", engine::Json());
  const engine::Json secret = r.body.value("challenge_secret", engine::Json());
  // Both values are checked before the Google prompt opens, so a malformed challenge does not
  // bother the player.
  if (!valid_token(nonce) || !valid_token(secret)) co_return;
  std::string token;
  co_await _native_google_token(token, nonce.get<std::string>());
  if (token.empty()) co_return;
  creds = {{"id_token", token}, {"nonce", nonce}, {"challenge_secret", secret}};
}

// Shared core of linking and unlinking. On failure it has already called _finish with a message,
// so callers just return. On success it has not: the session is cleared, storage is blocked, and
// the caller must finish the operation itself or through _reauthenticate_pending_identity.
engine::Task QevAccount::_identity_change(bool& ok, std::string path, engine::Json payload,
                                          std::string access, bool needs_linked,
                                          std::string failure_message) {
  ok = false;
  // The store is told first, and if it refuses, the request is not sent. Otherwise the service
  // could change the identity while the stored record still looked usable.
  if (!_store_has(Op::BeginRefresh) || !_store->begin_refresh()) {
    payload = engine::Json::object();
    _storage_blocked = true;
    _clear_session();
    _finish(false, MSG_STORE_FAILED);
    co_return;
  }
  ServiceReply r;
  co_await _request_json(r, path, "POST", payload, access);
  payload = engine::Json::object();
  // The old session is dropped whatever the answer says, since a lost or failed reply does not
  // prove that the service changed nothing. Storage stays blocked until a new session is accepted.
  _clear_session();
  _storage_blocked = true;
  // With needs_linked set, a 200 must also carry the status "linked". Unlinking passes false and
  // accepts the 200 alone.
  if (r.status != 200 || (needs_linked && engine::str_of(r.body, "status") != "linked")) {
    _finish(false, failure_message);
    co_return;
  }
  ok = true;
}

// Logs in with e-mail and password and lets _accept_session compare the reply against the earlier
// record. It does not set _busy itself, so callers must have done so, and it calls _finish on each
// path.
engine::Task QevAccount::_reauthenticate_pending_identity(bool& ok, std::string email,
                                                          std::string password,
                                                          engine::Json previous) {
  ok = false;
  ServiceReply r;
  engine::Json login = {{"identifier", strip_spaces(email)}, {"password", password}};
  co_await _request_json(r, "/v1/auth/login", "POST", login);
  login = engine::Json::object();
  if (r.status != 200) {
    // A failed login leaves storage blocked and the session empty. recover_pending_identity() can
    // try again while the record is in "refresh_pending".
    _storage_blocked = true;
    _clear_session();
    _finish(false, MSG_RELOGIN_NEEDED);
    co_return;
  }
  bool accepted = false;
  co_await _accept_session(accepted, r.body, previous, nullptr, false);
  if (!accepted) {
    _storage_blocked = true;
    _clear_session();
    _finish(false, MSG_UID_UNVERIFIED);
    co_return;
  }
  // The block is lifted after _accept_session has taken the new session, not on the 200 alone.
  _storage_blocked = false;
  ok = _finish(true);
}

engine::Future<bool> QevAccount::recover_pending_identity(std::string identifier,
                                                          std::string password) {
  // Recovery is for a signed-out player. While a session is active the future resolves to false
  // and the record is not read.
  if (_busy || !is_configured() || is_online()) return engine::Future<bool>::resolved(false);
  engine::Json record = _load_record();
  if (state_of(record) != "refresh_pending") return engine::Future<bool>::resolved(false);
  // Set here, before the launch, because _reauthenticate_pending_identity expects a running
  // operation.
  _busy = true;
  return _launch<bool>([this, identifier, password, record](bool& ok) {
    return _reauthenticate_pending_identity(ok, identifier, password, record);
  });
}

// This step just asks the service to start the link. The identity does not change, so the session
// stays and a 202 is the success status.
engine::Future<bool> QevAccount::request_guest_link(std::string email, bool consent) {
  if (!consent || _storage_blocked || !is_online() || !is_guest(_profile) || _busy)
    return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, email, consent](bool& ok) -> engine::Task {
    return [](QevAccount* self, bool& result, engine::Json body) -> engine::Task {
      result = false;
      if (!self->_begin()) co_return;
      ServiceReply r;
      co_await self->_request_json(r, "/v1/auth/guest/link/request", "POST", body, self->_access);
      result = self->_finish(r.status == 202);
    }(this, ok, engine::Json{{"email", strip_spaces(email)}, {"consent", consent}});
  });
}

engine::Future<bool> QevAccount::confirm_guest_link(std::string email, std::string proof,
                                                    std::string password, engine::Json docs,
                                                    bool terms, bool privacy) {
  // The proof is stripped once, and this same text is both checked and sent, so spaces around a
  // pasted value do no harm.
  const std::string p = strip_spaces(proof);
  // The record must be "ready" before an identity change. One left in "refresh_pending" by an
  // earlier change has to be recovered first.
  if (_storage_blocked || !is_online() || !is_guest(_profile) || !terms || !privacy ||
      !valid_token(engine::Json(p)) || !password_length_ok(password) || !_has_docs(docs) ||
      state_of(_load_record()) != "ready" || _busy)
    return engine::Future<bool>::resolved(false);
  engine::Json payload = {{"proof", p},
                          {"password", password},
                          {"consent", terms && privacy},
                          {"terms_version", engine::str_of(docs["terms"], "version")},
                          {"privacy_version", engine::str_of(docs["privacy"], "version")},
                          {"accept_terms", terms},
                          {"acknowledge_privacy", privacy}};
  return _launch<bool>([this, email, password, payload](bool& ok) -> engine::Task {
    return [](QevAccount* self, bool& result, std::string mail, std::string pass,
              engine::Json body) -> engine::Task {
      result = false;
      // Read before _identity_change, which calls begin_refresh on the store. The later login
      // needs the record as it was before the change.
      engine::Json previous = self->_load_record();
      if (!self->_begin()) co_return;
      bool changed = false;
      co_await self->_identity_change(changed, "/v1/auth/guest/link/confirm", std::move(body),
                                      self->_access, true, MSG_LINK_UNCONFIRMED);
      if (!changed) co_return;
      // Signs in with the e-mail and password that were just linked, so success here also shows
      // that the new login works for the same account.
      co_await self->_reauthenticate_pending_identity(result, mail, pass, previous);
    }(this, ok, email, password, payload);
  });
}

// Two paths share the Google prompt. A "refresh_pending" record is recovered and the account must
// match it, while an empty record leads to an ordinary sign-in through _sign_in.
engine::Future<bool> QevAccount::login_google(engine::Json docs, bool terms, bool privacy) {
  if (!google_sign_in_available() || !terms || !privacy || !_has_docs(docs))
    return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, docs](bool& ok) -> engine::Task {
    return [](QevAccount* self, bool& result, engine::Json documents) -> engine::Task {
      result = false;
      engine::Json record = self->_load_record();
      // The path is chosen before the first wait and kept, together with the record that
      // _accept_session receives later.
      const bool pending = state_of(record) == "refresh_pending";
      self->_busy = true;
      engine::Json creds;
      co_await self->_google_credentials(creds, "/v1/auth/google/challenge", engine::Json::object(),
                                         "");
      if (creds.empty()) {
        self->_finish(false, MSG_GOOGLE_FAILED);
        co_return;
      }
      creds.update(self->_legal_fields(documents));
      if (pending) {
        ServiceReply r;
        co_await self->_request_json(r, "/v1/auth/google/login", "POST", creds);
        creds = engine::Json::object();
        // A refused login changes neither the session nor the block, so the same recovery can be
        // started again.
        if (r.status != 200) {
          self->_finish(false, MSG_GOOGLE_RECOVERY_FAILED);
          co_return;
        }
        bool accepted = false;
        co_await self->_accept_session(accepted, r.body, record, nullptr, false);
        if (!accepted) {
          // The service accepted the Google login, but the session was not accepted against the
          // record. Storage is blocked so that the pending identity is not replaced by another
          // one.
          self->_storage_blocked = true;
          self->_clear_session();
          self->_finish(false, MSG_GOOGLE_MISMATCH);
          co_return;
        }
        self->_storage_blocked = false;
        result = self->_finish(true);
        co_return;
      }
      // Lowered by hand because _sign_in takes over from here. No wait stands between the two
      // lines in which another operation could begin.
      self->_busy = false;
      co_await self->_sign_in(result, "/v1/auth/google/login", creds, 200);
      creds = engine::Json::object();
    }(this, ok, docs);
  });
}

engine::Future<bool> QevAccount::link_google(std::string password, engine::Json docs, bool terms,
                                             bool privacy) {
  if (!google_link_available() || !terms || !privacy || !_has_docs(docs))
    return engine::Future<bool>::resolved(false);
  const bool guest = is_guest(_profile);
  // A guest has no password to give. Other accounts must supply theirs, and it is sent with the
  // confirmation below.
  if (!guest && password.empty()) return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, password, docs, guest](bool& ok) -> engine::Task {
    return [](QevAccount* self, bool& result, std::string pass, engine::Json documents,
              bool for_guest) -> engine::Task {
      result = false;
      // The prefix serves both requests: a guest uses /v1/auth/google/link/challenge and then
      // /v1/auth/google/link/confirm.
      const std::string prefix = for_guest ? "/v1/auth/google/link" : "/v1/auth/qev/link/google";
      const std::string access = self->_access;
      if (!self->_begin()) co_return;
      engine::Json payload;
      const engine::Json consent_body = {{"consent", true}};
      co_await self->_google_credentials(payload, prefix + "/challenge", consent_body, access);
      // Nothing has been confirmed yet, so a cancelled or failed prompt ends the operation without
      // clearing the session.
      if (payload.empty()) {
        self->_finish(false, MSG_GOOGLE_CANCELLED);
        co_return;
      }
      payload.update(self->_legal_fields(documents));
      payload["consent"] = true;
      if (!for_guest) payload["password"] = pass;
      bool changed = false;
      co_await self->_identity_change(changed, prefix + "/confirm", std::move(payload), access,
                                      true, MSG_LINK_UNCONFIRMED);
      if (!changed) co_return;
      // There is no new login here, unlike in the other changes. The session is gone and storage
      // is still blocked, and the message asks the player to sign in again.
      // google_sign_in_available() allows that for a "refresh_pending" record despite the block.
      result = self->_finish(true, MSG_GOOGLE_LINKED);
    }(this, ok, password, docs, guest);
  });
}

// First of two steps. The returned nonce must be kept by the caller and handed to
// confirm_google_qev_link(). An empty string stands for each kind of failure.
engine::Future<std::string> QevAccount::request_google_qev_link(std::string email, bool consent) {
  if (!google_qev_link_available() || !consent)
    return engine::Future<std::string>::resolved(std::string());
  return _launch<std::string>([this, email, consent](std::string& out) -> engine::Task {
    return [](QevAccount* self, std::string& nonce, engine::Json body) -> engine::Task {
      nonce.clear();
      self->_busy = true;
      ServiceReply r;
      co_await self->_request_json(r, "/v1/auth/google/link/qev/request", "POST", body,
                                   self->_access);
      // _busy is lowered directly, without _finish, so a failure sets no message here and shows in
      // the empty nonce alone.
      self->_busy = false;
      const engine::Json n = r.body.value("nonce", engine::Json());
      if (r.status == 202 && valid_token(n)) nonce = n.get<std::string>();
    }(this, out, engine::Json{{"email", strip_spaces(email)}, {"consent", consent}});
  });
}

engine::Future<bool> QevAccount::confirm_google_qev_link(std::string email, std::string nonce,
                                                         std::string proof, std::string password,
                                                         engine::Json docs, bool terms,
                                                         bool privacy) {
  const std::string p = strip_spaces(proof);
  // The nonce must be the one from the request step. Terms, documents, proof and password length
  // are all checked before the Google prompt opens.
  if (!google_qev_link_available() || !terms || !privacy || !valid_token(engine::Json(nonce)) ||
      !valid_token(engine::Json(p)) || !password_length_ok(password) || !_has_docs(docs) || _busy)
    return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, email, nonce, p, password, docs](bool& ok) -> engine::Task {
    return [](QevAccount* self, bool& result, std::string mail, std::string n, std::string prf,
              std::string pass, engine::Json documents) -> engine::Task {
      result = false;
      engine::Json previous = self->_load_record();
      const std::string access = self->_access;
      if (!self->_begin()) co_return;
      std::string token;
      // No new challenge is requested: Google signs in with the nonce of the earlier request,
      // which ties this token to the mailed proof.
      co_await self->_native_google_token(token, n);
      // Without a token the confirmation is not sent, so identity and session stay as they were.
      if (token.empty()) {
        self->_finish(false, MSG_GOOGLE_FAILED);
        co_return;
      }
      engine::Json payload = {
          {"id_token", token}, {"nonce", n}, {"proof", prf}, {"password", pass}, {"consent", true}};
      payload.update(self->_legal_fields(documents));
      token.clear();
      bool changed = false;
      co_await self->_identity_change(changed, "/v1/auth/google/link/qev/confirm",
                                      std::move(payload), access, true, MSG_QEV_LINK_UNCONFIRMED);
      if (!changed) co_return;
      // The account now has an e-mail login, and the session is renewed with it. If that login
      // fails, the change itself stands and the identity remains to be recovered.
      co_await self->_reauthenticate_pending_identity(result, mail, pass, previous);
    }(this, ok, email, nonce, p, password, docs);
  });
}

engine::Future<bool> QevAccount::unlink_google(std::string password, bool consent) {
  if (_busy || _storage_blocked || !is_online() || !consent || password.empty())
    return engine::Future<bool>::resolved(false);
  const engine::Json email = _profile.value("email", engine::Json());
  // An address is required because the login after unlinking uses e-mail and password. Without one
  // the player could not get back in once Google is gone.
  if (!email.is_string() || email.get<std::string>().empty() || state_of(_load_record()) != "ready")
    return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, password, consent](bool& ok) -> engine::Task {
    return [](QevAccount* self, bool& result, std::string pass, bool agreed) -> engine::Task {
      result = false;
      engine::Json previous = self->_load_record();
      // Copied before the change, because _identity_change clears the session, and the login
      // afterwards still needs the address.
      const std::string mail = engine::str_of(self->_profile, "email");
      const std::string access = self->_access;
      self->_busy = true;
      ServiceReply r;
      co_await self->_request_json(r, "/v1/account/methods", "GET", engine::Json::object(), access);
      if (r.status != 200) {
        self->_finish(false, MSG_METHODS_UNREADABLE);
        co_return;
      }
      // can_unlink_google must be exactly true, so a missing field refuses too. The check comes
      // before _identity_change, so a refusal costs the player no session.
      if (engine::obj_of(r.body, "methods").value("can_unlink_google", engine::Json()) !=
          engine::Json(true)) {
        self->_finish(false, MSG_NEEDS_ALTERNATIVE);
        co_return;
      }
      bool changed = false;
      engine::Json unlink = {{"password", pass}, {"consent", agreed}};
      // needs_linked is false, as an unlink answer is not expected to say "linked".
      co_await self->_identity_change(changed, "/v1/account/unlink/google", std::move(unlink),
                                      access, false, MSG_UNLINK_UNCONFIRMED);
      if (!changed) co_return;
      // The password that authorised the unlink also opens the new session, and it is checked
      // against the record read before the change.
      co_await self->_reauthenticate_pending_identity(result, mail, pass, previous);
    }(this, ok, password, consent);
  });
}

}  // namespace tumblo
