// Signed-out requests, legal documents, e-mail verification, account information and the Play
// Games link.
#include "engine/core/scene_tree.hpp"
#include "src/account/qev_account.hpp"

namespace tumblo {
namespace {

// The two kinds a document set must hold. known_kind compares against both entries by index, so a
// third kind added here would not be recognised there.
constexpr const char* DOC_KINDS[] = {"terms", "privacy"};
constexpr const char* KIND_KEYS[] = {"kind", "document_type", "type"};

// Gives a text for a value of unknown type: a string comes back unquoted, null becomes empty, and
// a number such as 3 becomes its JSON text "3".
std::string text_form(const engine::Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return engine::dump_json(v);
}

bool known_kind(const std::string& k) {
  return k == DOC_KINDS[0] || k == DOC_KINDS[1];
}

}  // namespace

bool QevAccount::_has_docs(const engine::Json& docs) {
  return docs.is_object() && docs.contains("terms") && docs.contains("privacy");
}

// Both flags are fixed to true, so the caller must have checked the user's consent first, as
// accept_current_legal does.
engine::Json QevAccount::_legal_fields(const engine::Json& docs) const {
  return {{"terms_version", engine::str_of(engine::obj_of(docs, "terms"), "version")},
          {"privacy_version", engine::str_of(engine::obj_of(docs, "privacy"), "version")},
          {"accept_terms", true},
          {"acknowledge_privacy", true}};
}

engine::Task QevAccount::_unauthenticated_account_request(bool& ok, std::string path,
                                                          engine::Json payload, int expected) {
  ok = false;
  if (_busy || !is_configured() || !_access.empty()) co_return;
  // A signed-out player may still have a stored session or a pending operation; a state other than
  // "empty" keeps these requests from running beside it.
  if (engine::str_of(_load_record(), "state") != "empty") co_return;
  // Held across the await, because other methods can run while this one is suspended and test
  // _busy before they start.
  _busy = true;
  ServiceReply r;
  co_await _request_json(r, path, "POST", std::move(payload));
  _busy = false;
  ok = r.status == expected;
}

engine::Future<bool> QevAccount::request_password_reset(std::string email) {
  return _launch<bool>([this, email](bool& ok) {
    return _unauthenticated_account_request(ok, "/v1/auth/password/forgot",
                                            engine::Json{{"email", strip_spaces(email)}}, 202);
  });
}

engine::Future<bool> QevAccount::confirm_password_reset(std::string proof, std::string password) {
  const std::string p = strip_spaces(proof);
  if (!valid_token(engine::Json(p))) return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, p, password](bool& ok) {
    return _unauthenticated_account_request(
        ok, "/v1/auth/password/reset", engine::Json{{"proof", p}, {"password", password}}, 200);
  });
}

// Resolves to an object with both "terms" and "privacy", each holding a version and a url, or to
// an empty object on refusal or failure.
engine::Future<engine::Json> QevAccount::registration_documents() {
  if (_busy || !is_configured())
    return engine::Future<engine::Json>::resolved(engine::Json::object());
  return _launch<engine::Json>([this](engine::Json& out) -> engine::Task {
    // The coroutine is an inner lambda without captures: self and docs are parameters and so live
    // in the coroutine frame. Captures would live in the lambda object, which may be gone when the
    // task resumes.
    return [](QevAccount* self, engine::Json& docs) -> engine::Task {
      docs = engine::Json::object();
      self->_busy = true;
      ServiceReply r;
      co_await self->_request_json(r, "/v1/legal/documents", "GET");
      self->_busy = false;
      if (r.status != 200) co_return;
      const engine::Json listed = r.body.value("documents", engine::Json());
      std::vector<std::pair<std::string, engine::Json>> entries;
      // Two reply shapes are read into one list. Array items get an empty kind, to be looked up
      // through KIND_KEYS; object members take their kind from the member name.
      if (listed.is_array()) {
        for (const auto& d : listed) entries.emplace_back("", d);
      } else if (listed.is_object()) {
        for (const char* k : DOC_KINDS) {
          auto it = listed.find(k);
          if (it != listed.end() && it->is_object()) entries.emplace_back(k, *it);
        }
      }
      // The closing slash makes the prefix test stop at the end of the origin; without it a longer
      // host name that begins with the same text would pass.
      const std::string origin = self->_config.legal_origin + "/";
      engine::Json found = engine::Json::object();
      for (const auto& [given_kind, d] : entries) {
        if (!d.is_object()) continue;
        std::string kind = given_kind;
        if (kind.empty()) {
          for (const char* key : KIND_KEYS) {
            if (d.contains(key)) {
              kind = text_form(d[key]);
              break;
            }
          }
        }
        if (!known_kind(kind)) continue;
        const std::string version = text_form(d.value("version", engine::Json()));
        const std::string url = text_form(d.value("url", engine::Json()));
        // Entries of unknown kind are skipped above, but a bad entry of a known kind ends the read
        // with docs still empty. A list of terms, privacy and terms again yields nothing, since
        // the second terms finds its kind already in found.
        if (version.empty() || !self->_config.legal_origin_usable() || !url.starts_with(origin) ||
            found.contains(kind))
          co_return;
        found[kind] = {{"version", version}, {"url", url}};
      }
      if (found.contains("terms") && found.contains("privacy"))
        docs = {{"terms", found["terms"]}, {"privacy", found["privacy"]}};
    }(this, out);
  });
}

engine::Future<bool> QevAccount::request_registration(std::string email, bool consent) {
  // _storage_blocked is tested here because _unauthenticated_account_request does not look at it;
  // the password reset calls go ahead without that test.
  if (!consent || _storage_blocked) return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, email, consent](bool& ok) {
    return _unauthenticated_account_request(
        ok, "/v1/auth/register/request",
        engine::Json{{"email", strip_spaces(email)}, {"consent", consent}}, 202);
  });
}

engine::Future<bool> QevAccount::confirm_registration(std::string proof, std::string username,
                                                      std::string password, engine::Json docs,
                                                      bool terms, bool privacy) {
  const std::string p = strip_spaces(proof);
  // These guards must come before the body is built, which reads docs["terms"] and docs["privacy"]
  // and relies on both being there.
  if (_storage_blocked || !terms || !privacy || !valid_token(engine::Json(p)) || !_has_docs(docs))
    return engine::Future<bool>::resolved(false);
  engine::Json body = {{"proof", p},
                       {"username", strip_spaces(username)},
                       {"password", password},
                       {"consent", terms && privacy},
                       {"terms_version", engine::str_of(docs["terms"], "version")},
                       {"privacy_version", engine::str_of(docs["privacy"], "version")},
                       {"accept_terms", terms},
                       {"acknowledge_privacy", privacy}};
  return _launch<bool>([this, body](bool& ok) {
    return _unauthenticated_account_request(ok, "/v1/auth/register/confirm", body, 201);
  });
}

engine::Future<bool> QevAccount::accept_current_legal(engine::Json docs, bool terms, bool privacy) {
  if (_busy || _storage_blocked || !is_online() || !terms || !privacy || !_has_docs(docs))
    return engine::Future<bool>::resolved(false);
  const engine::Json body = _legal_fields(docs);
  return _launch<bool>([this, body](bool& ok) -> engine::Task {
    return [](QevAccount* self, bool& result, engine::Json payload) -> engine::Task {
      self->_busy = true;
      ServiceReply r;
      co_await self->_request_json(r, "/v1/account/legal/accept", "POST", payload, self->_access);
      self->_busy = false;
      result = r.status == 200;
    }(this, ok, body);
  });
}

// --- e-mail verification and account information ---

engine::Task QevAccount::_email_verification_request(bool& ok, std::string path,
                                                     engine::Json payload, int expected) {
  ok = false;
  if (_busy || _storage_blocked || !is_online()) co_return;
  // Comparing with a JSON true means that a missing or non-boolean is_guest counts as not a guest.
  if (_profile.value("is_guest", engine::Json()) == engine::Json(true)) co_return;
  if (!_profile.contains("email") || _profile["email"].is_null()) co_return;
  _busy = true;
  ServiceReply r;
  co_await _request_json(r, path, "POST", std::move(payload), _access);
  _busy = false;
  ok = r.status == expected;
}

engine::Future<bool> QevAccount::request_email_verification() {
  return _launch<bool>([this](bool& ok) {
    return _email_verification_request(ok, "/v1/auth/email/verify/request", engine::Json::object(),
                                       202);
  });
}

engine::Future<bool> QevAccount::confirm_email_verification(std::string proof) {
  const std::string p = strip_spaces(proof);
  if (!valid_token(engine::Json(p))) return engine::Future<bool>::resolved(false);
  return _launch<bool>([this, p](bool& ok) {
    return _email_verification_request(ok, "/v1/auth/email/verify/confirm",
                                       engine::Json{{"proof", p}}, 200);
  });
}

engine::Future<engine::Json> QevAccount::account_management_snapshot() {
  if (_busy || _storage_blocked || !is_online())
    return engine::Future<engine::Json>::resolved(engine::Json::object());
  return _launch<engine::Json>([this](engine::Json& out) -> engine::Task {
    return [](QevAccount* self, engine::Json& snap) -> engine::Task {
      snap = engine::Json::object();
      self->_busy = true;
      ServiceReply methods, legal;
      co_await self->_request_json(methods, "/v1/account/methods", "GET", engine::Json::object(),
                                   self->_access);
      co_await self->_request_json(legal, "/v1/account/legal/status", "GET", engine::Json::object(),
                                   self->_access);
      self->_busy = false;
      // Both replies must be 200. If methods gives 200 and legal gives 500, snap stays empty
      // rather than half filled.
      if (methods.status != 200 || legal.status != 200) co_return;
      snap = {{"methods", engine::obj_of(methods.body, "methods")}, {"legal", legal.body}};
    }(this, out);
  });
}

// --- Play Games ---

bool QevAccount::play_games_available() const {
  return is_online() && !_config.pgs_client_id.empty() && _play_games &&
         _play_games->has_code_request();
}

// Starts one link attempt, which ends in one of two ways: a code arrives and _on_play_games_code
// handles it, or _play_games_timer gives up. A non-empty _play_games_attempt marks an attempt in
// progress and refuses a second.
void QevAccount::link_play_games() {
  if (!play_games_available() || !_play_games_attempt.empty()) return;
  if (!_play_games_connection.connected()) {
    _play_games_connection = _play_games->play_games_code.connect(
        this,
        [this](std::string attempt, std::string code) {
          start(_on_play_games_code(std::move(attempt), std::move(code)));
        },
        engine::CONNECT_DEFERRED);
  }
  const std::string attempt = new_operation_id();
  if (attempt.empty()) return;
  // The attempt and the token are stored before the code is requested, so that an answer can be
  // matched to them. The token shows later whether the same session is still signed in.
  _play_games_attempt = attempt;
  _play_games_access = _access;
  _play_games->request_play_games_code(_config.pgs_client_id, attempt);
  start(_play_games_timer(attempt));
}

engine::Task QevAccount::_play_games_timer(std::string attempt) {
  // Copied before the wait, because by the time it ends the field may have been cleared or set by
  // a newer attempt.
  const std::string access = _play_games_access;
  co_await tree()->wait(_config.play_games_wait_s, engine::WaitMode::Real);
  // No match means that the attempt is finished, replaced or already posted. With id "a1", a
  // received code turns the field into "a1#posted", so this timer leaves it alone.
  if (_play_games_attempt != attempt) co_return;
  _play_games_attempt.clear();
  _play_games_access.clear();
  if (!access.empty() && access == _access) play_games_link_finished.emit("unavailable");
}

engine::Task QevAccount::_on_play_games_code(std::string attempt, std::string code) {
  // Drops codes for an older attempt and a second code for the same one, because the first has
  // already added the suffix.
  if (attempt.empty() || attempt != _play_games_attempt) co_return;
  const std::string access = _play_games_access;
  // Once a code has come only the answer to it reports: the timer stands aside.
  _play_games_attempt = attempt + "#posted";
  std::string outcome = "unavailable";
  // An empty code or a changed token skips the request but still falls through to the clean-up
  // below, so that a later link is not refused.
  if (!code.empty() && !access.empty() && access == _access) {
    ServiceReply r;
    const engine::Json body = {{"code", code}};
    co_await _request_json(r, "/v1/game/play-games/link", "POST", body, access);
    // The body decides here and not the status; when it has no outcome field the default stays.
    auto it = r.body.find("outcome");
    if (it != r.body.end()) outcome = text_form(*it);
  }
  if (_play_games_attempt != attempt + "#posted") co_return;
  // Cleared before the signal, so that a listener may start a new link at once.
  _play_games_attempt.clear();
  _play_games_access.clear();
  if (!access.empty() && access == _access) play_games_link_finished.emit(outcome);
}

}  // namespace tumblo
