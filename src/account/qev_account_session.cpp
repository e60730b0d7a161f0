// Sign-in, guest creation, restore, token rotation and logout.
#include "src/account/qev_account.hpp"

namespace tumblo {
namespace {

using Op = SecureSessionStore::Op;

constexpr const char* MSG_STORED_SESSION =
    "Sesi tersimpan harus dipulihkan atau penyimpanan tidak tersedia.";
constexpr const char* MSG_SIGN_IN_FAILED = "Permintaan masuk gagal.";
constexpr const char* MSG_NOT_VERIFIED = "Sesi akun tidak dapat diverifikasi.";
constexpr const char* MSG_GUEST_NOT_STORED = "Permintaan Guest belum tersimpan.";
constexpr const char* MSG_PENDING_INVALID = "Permintaan tersimpan tidak valid.";
constexpr const char* MSG_UNCONFIRMED =
    "Sesi belum terkonfirmasi. Gunakan Pulihkan sesi untuk memeriksa hasil.";
constexpr const char* MSG_IDENTITY_UNVERIFIED = "Identitas sesi belum terverifikasi.";
constexpr const char* MSG_VERIFY_FAILED = "Verifikasi sesi belum berhasil.";
constexpr const char* MSG_USER_ACTION = "Pemulihan sesi memerlukan tindakan pengguna.";
constexpr const char* MSG_STORED_INVALID = "Sesi tersimpan tidak valid.";
constexpr const char* MSG_RETRY_RESTORE =
    "Sesi tersimpan belum dapat diverifikasi. Coba pulihkan kembali.";
constexpr const char* MSG_ROTATION_NOT_STORED = "Permintaan pemulihan belum tersimpan.";
constexpr const char* MSG_GUEST_LOGOUT = "Hubungkan akun Guest ke QEV atau Google sebelum logout.";
constexpr const char* MSG_RESTORE_FIRST = "Pulihkan sesi sebelum logout.";
constexpr const char* MSG_LOGOUT_UNSAFE = "Logout tidak dapat dimulai dengan aman.";
constexpr const char* MSG_LOGOUT_UNCONFIRMED = "Logout server belum terkonfirmasi.";
constexpr const char* MSG_CLEAR_FAILED = "Pembersihan penyimpanan gagal.";

std::string state_of(const engine::Json& record) {
  return engine::str_of(record, "state");
}

}  // namespace

// Turns a token reply into the live session in a fixed order: stage the tokens, read the profile
// with them, compare it with the expected identity, save, and then set the fields.
// verify_guest_first moves the profile read ahead of staging. ok becomes true after a complete run
// and stays false otherwise.
engine::Task QevAccount::_accept_session(bool& ok, engine::Json body, engine::Json expected,
                                         int* verification, bool verify_guest_first) {
  ok = false;
  const engine::Json access_j = body.value("access_token", engine::Json());
  const engine::Json refresh_j = body.value("refresh_token", engine::Json());
  if (engine::str_of(body, "token_type") != "Bearer" || !valid_token(access_j) ||
      !valid_token(refresh_j) || access_j == refresh_j)
    co_return;
  const std::string access = access_j.get<std::string>();
  const std::string refresh = refresh_j.get<std::string>();
  std::string expected_id = engine::str_of(expected, "id");
  // expected is either a profile, which uses "public_uid", or a stored record, which uses "uid".
  std::string expected_uid = expected.contains("public_uid")
                                 ? engine::str_of(expected, "public_uid")
                                 : engine::str_of(expected, "uid");
  engine::Json profile = engine::Json::object();
  bool read = false;
  // A new guest has no identity to compare with, so it is read from the server first and then
  // staged along with the tokens.
  if (verify_guest_first) {
    co_await _read_profile(profile, access, verification);
    if (profile.empty() || profile.value("is_guest", engine::Json()) != engine::Json(true))
      co_return;
    expected_id = engine::str_of(profile, "id");
    expected_uid = engine::str_of(profile, "public_uid");
    read = true;
  }
  // Kept in memory until the session is accepted or its identity is refuted, so that
  // _restore_session can pick up the same tokens after a failed profile read.
  _unverified_session = {
      {"token_type", "Bearer"}, {"access_token", access}, {"refresh_token", refresh}};
  _unverified_profile = expected_id.empty()
                            ? engine::Json::object()
                            : engine::Json{{"id", expected_id}, {"public_uid", expected_uid}};
  if (!_store_has(Op::StageSession) ||
      !_store->stage_session(expected_id, expected_uid, access, refresh))
    co_return;
  if (!read) {
    co_await _read_profile(profile, access, verification);
    if (profile.empty()) co_return;
  }
  // An empty expected_id, as on a plain sign-in, accepts whichever account the tokens belong to.
  // Otherwise a mismatch discards the tokens in the store and in memory, so a restore does not try
  // them again.
  if (!expected_id.empty() && (engine::str_of(profile, "id") != expected_id ||
                               engine::str_of(profile, "public_uid") != expected_uid)) {
    if (_store_has(Op::RejectUnverifiedSession)) _store->reject_unverified_session(access);
    _forget_unverified_session();
    co_return;
  }
  // Saving comes before the fields are set: a session that could not be stored does not go live,
  // and further sign-ins are blocked.
  if (!_store_has(Op::SaveSession) ||
      !_store->save_session(engine::str_of(profile, "id"), engine::str_of(profile, "public_uid"),
                            refresh)) {
    _storage_blocked = true;
    co_return;
  }
  _access = access;
  _refresh = refresh;
  _profile = profile;
  _forget_unverified_session();
  ok = true;
}

engine::Task QevAccount::_sign_in(bool& ok, std::string path, engine::Json payload,
                                  int expected_status) {
  ok = false;
  if (_busy || !_access.empty()) co_return;
  if (_storage_blocked || state_of(_load_record()) != "empty") {
    _finish(false, MSG_STORED_SESSION);
    co_return;
  }
  if (!_begin()) co_return;
  ServiceReply r;
  co_await _request_json(r, path, "POST", std::move(payload));
  if (r.status != expected_status) {
    _clear_session();
    _finish(false, MSG_SIGN_IN_FAILED);
    co_return;
  }
  bool accepted = false;
  co_await _accept_session(accepted, r.body, engine::Json::object(), nullptr, false);
  if (!accepted) {
    // The server has issued tokens that could not be confirmed, so new sign-ins are blocked.
    // _restore_session can still try unverified tokens in that condition, as it tests the flag
    // after that branch.
    _storage_blocked = true;
    _clear_session();
    _finish(false, MSG_NOT_VERIFIED);
    co_return;
  }
  ok = _finish(true);
}

engine::Future<bool> QevAccount::login_qev(std::string identifier, std::string password) {
  return _launch<bool>(
      [this, identifier, password](bool& ok) { return _login_qev(ok, identifier, password); });
}

engine::Task QevAccount::_login_qev(bool& ok, std::string identifier, std::string password) {
  ok = false;
  // A record in "refresh_pending" is recovered with the credentials just typed instead of a normal
  // login, which _sign_in would refuse because the record is not empty.
  if (!_busy && !is_online() && state_of(_load_record()) == "refresh_pending") {
    ok = co_await recover_pending_identity(identifier, password);
    co_return;
  }
  if (strip_spaces(identifier).empty() || password.empty()) co_return;
  const engine::Json body = {{"identifier", identifier}, {"password", password}};
  co_await _sign_in(ok, "/v1/auth/login", body, 200);
}

engine::Future<bool> QevAccount::create_guest(engine::Json docs, bool terms, bool privacy) {
  return _launch<bool>(
      [this, docs, terms, privacy](bool& ok) { return _create_guest(ok, docs, terms, privacy); });
}

engine::Task QevAccount::_create_guest(bool& ok, engine::Json docs, bool terms, bool privacy) {
  ok = false;
  if (!terms || !privacy || !_has_docs(docs)) co_return;
  if (_busy || _storage_blocked || state_of(_load_record()) != "empty") co_return;
  if (!_begin()) co_return;
  const std::string secret = new_operation_id();
  const std::string terms_version = engine::str_of(docs["terms"], "version");
  const std::string privacy_version = engine::str_of(docs["privacy"], "version");
  // The secret is stored before the server is asked. If the reply is lost, the record still holds
  // it and a restore can repeat the request with the same secret.
  if (secret.empty() || !_store_has(Op::BeginGuestOperation) ||
      !_store->begin_guest_operation(secret, terms_version, privacy_version)) {
    _finish(false, MSG_GUEST_NOT_STORED);
    co_return;
  }
  // The record is read again because _resume_session_operation takes its secret and versions from
  // there, so what is sent is what was stored.
  co_await _resume_session_operation(ok, _load_record());
}

// Sends the stored guest or rotation request and accepts its result. The caller must have called
// _begin; a record that is not "guest_pending" is treated as a rotation.
engine::Task QevAccount::_resume_session_operation(bool& ok, engine::Json record) {
  ok = false;
  const bool guest = state_of(record) == "guest_pending";
  const engine::Json secret_j = record.value("operation_secret", engine::Json());
  if (!valid_token(secret_j)) {
    _finish(false, MSG_PENDING_INVALID);
    co_return;
  }
  const std::string secret = secret_j.get<std::string>();
  engine::Json payload = {{"_operation_secret", secret}};
  std::string path;
  int expected = 0;
  if (guest) {
    payload["terms_version"] = engine::str_of(record, "terms_version");
    payload["privacy_version"] = engine::str_of(record, "privacy_version");
    payload["accept_terms"] = true;
    payload["acknowledge_privacy"] = true;
    path = "/v1/auth/guest/recoverable";
    expected = 201;
  } else {
    payload["refresh_token"] = engine::str_of(record, "refresh_token");
    path = "/v1/auth/refresh/recoverable";
    expected = 200;
  }
  ServiceReply r;
  co_await _request_json(r, path, "POST", payload);
  _clear_session();
  if (r.status != expected) {
    // These replies settle that the operation was refused, so its record can be given up. A guest
    // request answered with 409 is abandoned, while one answered with 500 keeps its record and
    // secret for another try.
    const bool definite = guest ? (r.status == 400 || r.status == 409) : r.status == 401;
    if (definite && _store_has(Op::AbandonRejectedOperation))
      _store->abandon_rejected_operation(secret);
    _finish(false, MSG_UNCONFIRMED);
    co_return;
  }
  bool accepted = false;
  // A new guest has no earlier identity to compare, so the profile supplies it; a rotation must
  // come back as the account in the record.
  if (guest)
    co_await _accept_session(accepted, r.body, engine::Json::object(), nullptr, true);
  else
    co_await _accept_session(accepted, r.body, record, nullptr, false);
  // Set both ways: success also lifts an earlier block.
  _storage_blocked = !accepted;
  ok = accepted ? _finish(true) : _finish(false, MSG_IDENTITY_UNVERIFIED);
}

engine::Future<bool> QevAccount::restore_session() {
  return _launch<bool>([this](bool& ok) { return _restore_session(ok); });
}

// Works from the stored record in this order: finish a pending operation, retry unverified tokens,
// then open a ready session.
engine::Task QevAccount::_restore_session(bool& ok) {
  ok = false;
  if (_busy || !_access.empty()) co_return;
  engine::Json record = _load_record();
  const std::string st = state_of(record);
  if (st == "unverified") {
    _unverified_session = {{"token_type", "Bearer"},
                           {"access_token", record.value("access_token", engine::Json(""))},
                           {"refresh_token", record.value("refresh_token", engine::Json(""))}};
    if (!engine::str_of(record, "id").empty())
      _unverified_profile = {{"id", engine::str_of(record, "id")},
                             {"public_uid", engine::str_of(record, "uid")}};
  }
  if (st == "guest_pending" || st == "rotation_pending") {
    if (!_begin()) co_return;
    co_await _resume_session_operation(ok, record);
    co_return;
  }
  // Also reached with tokens left in memory by an earlier failed try, even when the record is not
  // "unverified".
  if (!_unverified_session.empty()) {
    if (!_begin()) co_return;
    int status = 0;
    bool accepted = false;
    co_await _accept_session(accepted, _unverified_session, _unverified_profile, &status, false);
    // A 401 on the profile read means that the access token is no longer accepted, while the
    // refresh token may still work. With a known id and uid to check the result against, a
    // rotation is tried under the _begin taken above.
    if (!accepted && status == 401 && st == "unverified" && !engine::str_of(record, "id").empty() &&
        !engine::str_of(record, "uid").empty()) {
      const std::string secret = new_operation_id();
      if (!secret.empty() && _store_has(Op::BeginRotationOperation) &&
          _store->begin_rotation_operation(secret)) {
        _forget_unverified_session();
        co_await _resume_session_operation(ok, _load_record());
        co_return;
      }
    }
    _storage_blocked = !accepted;
    ok = accepted ? _finish(true) : _finish(false, MSG_VERIFY_FAILED);
    co_return;
  }
  // Placed after the two branches above, since a success there is what lifts the block.
  if (_storage_blocked) co_return;
  if (st == "empty" || st == "deletion_pending") co_return;
  if (st != "ready") {
    _storage_blocked = true;
    _finish(false, MSG_USER_ACTION);
    co_return;
  }
  const engine::Json refresh_j = record.value("refresh_token", engine::Json());
  if (!valid_token(refresh_j)) {
    _storage_blocked = true;
    _finish(false, MSG_STORED_INVALID);
    co_return;
  }
  const engine::Json access_j = record.value("access_token", engine::Json());
  if (valid_token(access_j)) {
    if (!_begin()) co_return;
    engine::Json profile;
    int status = 0;
    co_await _read_profile(profile, access_j.get<std::string>(), &status);
    if (!profile.empty() && engine::str_of(profile, "id") == engine::str_of(record, "id") &&
        engine::str_of(profile, "public_uid") == engine::str_of(record, "uid")) {
      _access = access_j.get<std::string>();
      _refresh = refresh_j.get<std::string>();
      _profile = profile;
      ok = _finish(true);
      co_return;
    }
    // Rotation follows a 401 alone. A failure with another status, such as 500, ends here without
    // blocking the storage, so the player can try again.
    if (status != 401) {
      _finish(false, MSG_RETRY_RESTORE);
      co_return;
    }
    // _rotate_session calls _begin for itself, so the claim taken for the profile read has to be
    // released first.
    _busy = false;
  }
  const engine::Json previous = {{"id", engine::str_of(record, "id")},
                                 {"public_uid", engine::str_of(record, "uid")}};
  co_await _rotate_session(ok, refresh_j.get<std::string>(), previous);
}

engine::Future<bool> QevAccount::refresh_session() {
  if (_refresh.empty() || _profile.empty()) return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, token = _refresh, previous = _profile](bool& ok) {
    return _rotate_session(ok, token, previous);
  });
}

engine::Task QevAccount::_rotate_session(bool& ok, std::string token, engine::Json previous) {
  ok = false;
  if (_storage_blocked || !_begin()) co_return;
  engine::Json record = _load_record();
  const std::string secret = new_operation_id();
  // The record must still hold this token and account, otherwise a stale copy would be rotated.
  // begin_rotation_operation stands last, so short-circuiting keeps it from running when an
  // earlier test fails.
  if (!_store || engine::str_of(record, "refresh_token") != token ||
      engine::str_of(record, "id") != engine::str_of(previous, "id") ||
      !_store_has(Op::BeginRotationOperation) || secret.empty() ||
      !_store->begin_rotation_operation(secret)) {
    _finish(false, MSG_ROTATION_NOT_STORED);
    co_return;
  }
  co_await _resume_session_operation(ok, _load_record());
}

engine::Future<bool> QevAccount::logout() {
  return _launch<bool>([this](bool& ok) { return _logout(ok); });
}

engine::Task QevAccount::_logout(bool& ok) {
  ok = false;
  if (_busy || _storage_blocked) co_return;
  if (_profile.value("is_guest", engine::Json()) == engine::Json(true)) {
    _finish(false, MSG_GUEST_LOGOUT);
    co_return;
  }
  if (_access.empty()) {
    if (state_of(_load_record()) != "empty") {
      _finish(false, MSG_RESTORE_FIRST);
      co_return;
    }
    _clear_session();
    ok = _finish(true);
    co_return;
  }
  if (!_begin()) co_return;
  // The logout is recorded in the store before the request, so an interrupted one leaves a trace
  // there. If it cannot be recorded, no request is sent.
  if (!_store_has(Op::BeginLogout) || !_store->begin_logout()) {
    _storage_blocked = true;
    _clear_session();
    _finish(false, MSG_LOGOUT_UNSAFE);
    co_return;
  }
  ServiceReply r;
  co_await _request_json(r, "/v1/auth/logout", "POST", engine::Json::object(), _access);
  // Comes after the request, which still needs _access, and before the reply is judged: the local
  // session is dropped even when the server does not confirm.
  _clear_session();
  if (r.status != 200 || engine::str_of(r.body, "status") != "logged_out") {
    _storage_blocked = true;
    _finish(false, MSG_LOGOUT_UNCONFIRMED);
    co_return;
  }
  // The store is cleared last, once the server has confirmed; an unconfirmed logout skips this
  // step and blocks new sign-ins.
  if (!_store_has(Op::ClearSession) || !_store->clear_session()) {
    _storage_blocked = true;
    _finish(false, MSG_CLEAR_FAILED);
    co_return;
  }
  ok = _finish(true);
}

}  // namespace tumblo
