// Secure mode: the account check against the account service, binding, appearance refresh and
// the back-off of failed checks.
#include <algorithm>

#include "engine/io/sha256.hpp"
#include "src/server/arena_server.hpp"

namespace tumblo::server {

using engine::Json;
namespace proto = tumblo::protocol;

namespace {

// Accepts exactly 43 characters from the base64url alphabet without padding. As no blank or line
// break can pass, the token can be joined into the Authorization header as it is.
bool access_token_ok(const std::string& t) {
  if (t.size() != 43) return false;
  return std::all_of(t.begin(), t.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

// Walks the five hex groups with one running position. The dashes must stand at offsets 8, 13, 18
// and 23, and the final comparison refuses trailing text, so only 36-character strings pass. Hex
// digits of either case are accepted.
bool uuid_ok(const std::string& s) {
  static const size_t groups[] = {8, 4, 4, 4, 12};
  size_t pos = 0;
  for (size_t g = 0; g < 5; ++g) {
    for (size_t i = 0; i < groups[g]; ++i, ++pos)
      if (pos >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[pos]))) return false;
    if (g < 4 && (pos >= s.size() || s[pos++] != '-')) return false;
  }
  return pos == s.size();
}

bool ten_digits(const std::string& s) {
  return s.size() == 10 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Delivers the profile through `done`, or nullopt for every kind of failure, so a caller cannot
// tell an unreachable service from a refused token. With a malformed token or no HTTP client,
// `done` runs before this method returns; callers must have their state ready before the call.
void ArenaServer::_verified_qev_profile(const std::string& token,
                                        std::function<void(std::optional<QevProfile>)> done) {
  if (!access_token_ok(token) || !_http) return done(std::nullopt);
  engine::HttpRequest rq;
  rq.url = _opt.verify_url;
  rq.headers = {"Authorization: Bearer " + token, "QEV-Arena-Loadout: 1"};
  rq.timeout_s = 5.0;
  rq.max_reply = 8192;
  rq.ca_file = _opt.service_ca_file;
  _http->start(rq, [done = std::move(done)](const engine::HttpReply& rep) {
    if (!rep.completed() || rep.status != 200) return done(std::nullopt);
    Json body = engine::parse_json(rep.body).value_or(Json());
    if (!body.is_object() || !body.contains("user") || !body["user"].is_object())
      return done(std::nullopt);
    const Json& user = body["user"];
    QevProfile p;
    p.public_uid = proto::text_field(user, "public_uid");
    p.id = proto::text_field(user, "id");
    // Both ids are checked for shape before use, because public_uid becomes a key of "qev_index"
    // and part of a new account id.
    if (!ten_digits(p.public_uid) || !uuid_ok(p.id)) return done(std::nullopt);
    // A missing or malformed appearance does not fail the check: the profile then carries skin 24
    // and an empty outfit.
    if (body.contains("appearance") && body["appearance"].is_object())
      p.appearance = body["appearance"];
    else
      p.appearance = Json{{"skin", 24}, {"outfit", Json::object()}};
    done(p);
  });
}

// Picks the account a checked profile may sign in to; "" means a conflict. An existing index entry
// decides first, then an unbound account named by the token, then a new id. For uid "0123456789"
// with no entry and no token account, the result is "QEV-0123456789", unless an account of that id
// already exists.
std::string ArenaServer::_resolve_qev_binding(const QevProfile& prof,
                                              const std::string& token_acc) {
  const Json* bound = _db->find("qev_index", prof.public_uid);
  if (bound && bound->is_string()) {
    std::string m = bound->get<std::string>();
    if (!token_acc.empty() && token_acc != m) return "";
    // The index and the record must agree in both directions. An entry whose account is gone or
    // carries other ids is a conflict and is not rebound.
    const Json* rec = _db->account(m);
    if (!rec || engine::str_of(*rec, "qev_uid") != prof.public_uid ||
        engine::str_of(*rec, "qev_id") != prof.id)
      return "";
    return m;
  }
  if (!token_acc.empty()) {
    const Json* rec = _db->account(token_acc);
    // No index entry exists for this uid here, so a token account that already has a "qev_uid"
    // cannot be taken over by this profile.
    return rec && !rec->contains("qev_uid") ? token_acc : "";
  }
  std::string fresh = "QEV-" + prof.public_uid;
  return _db->has_account(fresh) ? "" : fresh;
}

// A connection that is already gone counts as held, so no check is started for it.
bool ArenaServer::_hello_backed_off(uint64_t peer) {
  const auto* ep = _host->peer(peer);
  return !ep || _hello_backoff.held(peer, ep->address(), _clock.mono());
}

void ArenaServer::_hello_failed(uint64_t peer) {
  const auto* ep = _host->peer(peer);
  if (ep) _hello_backoff.failed(peer, ep->address(), _clock.mono());
}

void ArenaServer::_secure_hello(uint64_t peer, const Json& msg, const std::string& token_acc) {
  if (_hello_backed_off(peer)) {
    // Every check costs a call to the identity service: failed ones are not repeated at once.
    _err(peer, "hello", "rate_limited");
    return;
  }
  // Marked before the check starts, because the callback can run inside the call below. Inserting
  // afterwards would leave the mark set after _finish_secure_hello had erased it.
  _verifying.insert(peer);
  _verified_qev_profile(proto::text_field(msg, "qev_access"),
                        [this, peer, msg, token_acc](std::optional<QevProfile> prof) {
                          _finish_secure_hello(peer, msg, token_acc, prof);
                        });
}

void ArenaServer::_finish_secure_hello(uint64_t peer, const Json& msg, const std::string& token_acc,
                                       const std::optional<QevProfile>& prof) {
  // Erased ahead of every early return, so no outcome leaves the connection marked as being
  // verified.
  _verifying.erase(peer);
  // Connection ids are never reused: a connection that is gone stays gone.
  const auto* ep = _host ? _host->peer(peer) : nullptr;
  if (!ep) return;
  // The unsigned time starts again here, so the seconds spent waiting for the service are not
  // counted in it.
  if (auto u = _unsigned.find(peer); u != _unsigned.end()) u->second.since = _clock.mono();
  // The connection gained a session while the check ran, so this result is dropped without an
  // answer.
  if (!_session(peer).empty()) return;
  if (!prof) {
    _hello_failed(peer);
    _err(peer, "hello", "qev_required");
    return;
  }
  // The back-off counts failed checks only. A binding conflict found below comes after a
  // successful check and does not add to it.
  _hello_backoff.succeeded(peer, ep->address());
  // A token account that no longer exists counts as none, which lets the binding fall through to
  // the index or a new id.
  std::string token_account = _db->has_account(token_acc) ? token_acc : "";
  std::string acc = _resolve_qev_binding(*prof, token_account);
  if (acc.empty()) {
    _err(peer, "hello", "qev_binding_conflict");
    return;
  }
  // Other connections of the address may have signed in during the check.
  if (_address_full(peer, acc)) return _refuse_address_full(peer);
  // Only what the binding changes is recorded: a failed write puts exactly that back.
  _db->track_changes();
  std::string new_token;
  if (!_db->has_account(acc)) {
    new_token = _random_token_hex(32);
    // No table has been touched since track_changes(), so this path has nothing to put back.
    if (new_token.empty()) {
      _db->keep_changes();
      _log("sumber acak tidak tersedia; hello ditolak");
      return;
    }
    Json rec = Json::object();
    rec["id"] = acc;
    rec["name"] = msg.contains("name") ? _clean_name(proto::text_field(msg, "name")) : "Pemain";
    rec["created"] = _clock.wall();
    rec["status"] = "active";
    // The table gets only the SHA-256 of the token. The plain token lives on in the callback below
    // and is passed on once the write has succeeded.
    _db->add_account(acc, std::move(rec), engine::sha256_hex(new_token));
  }
  // The old row is recorded before the two ids are written through the raw pointer, as a later
  // roll-back has to restore the state before them.
  _db->remember("accounts", acc);
  Json* rec = _db->account(acc);
  (*rec)["qev_uid"] = prof->public_uid;
  (*rec)["qev_id"] = prof->id;
  // Written together with the record's ids, since _resolve_qev_binding refuses an account when the
  // two sides differ.
  _db->put("qev_index", prof->public_uid, acc);
  auto journal = std::make_shared<ArenaServerDb::Journal>(_db->take_changes());
  // The welcome waits for the writer; a second hello meanwhile is ignored.
  _wait_for_writer(peer);
  _db->save_async([this, peer, acc, msg, new_token, journal, prof = *prof](bool ok) {
    _writer_answered(peer, ok);
    if (!ok) {
      // Undoes the new account, the ids and the index entry together, so a retry starts from the
      // state before this hello.
      _db->roll_back(std::move(*journal));
      _err(peer, "hello", "qev_binding_unavailable");
      return;
    }
    const auto* p = _host ? _host->peer(peer) : nullptr;
    // The binding stays stored even if the connection has gone meanwhile; a later hello with the
    // same profile finds it through the index.
    if (!p || !_session(peer).empty()) return;
    // Skin and outfit from the service replace whatever the client sent in its hello; the other
    // fields of the message are passed on unchanged.
    Json m = msg;
    m["skin"] = prof.appearance.contains("skin") ? prof.appearance["skin"] : Json(24);
    m["outfit"] = prof.appearance.contains("outfit") && prof.appearance["outfit"].is_object()
                      ? prof.appearance["outfit"]
                      : Json::object();
    _complete_hello(peer, acc, m, new_token, true);
  });
}

void ArenaServer::_refresh_account_appearance(uint64_t peer, const std::string& acc,
                                              const Json& msg) {
  // Does nothing in plain mode, while a check of this connection is running or during back-off,
  // and sends no error: the player is already signed in and keeps the stored appearance.
  if (!_opt.secure() || _verifying.count(peer) || _hello_backed_off(peer)) return;
  const Json* rec = _db->account(acc);
  if (!rec || !rec->contains("qev_uid")) return;
  _verifying.insert(peer);
  _verified_qev_profile(proto::text_field(msg, "qev_access"),
                        [this, peer, acc](std::optional<QevProfile> prof) {
                          _verifying.erase(peer);
                          // The connection may have closed or changed account during the check,
                          // and a late result must not touch another account.
                          if (_session(peer) != acc) return;
                          if (!prof) {
                            _hello_failed(peer);
                            return;
                          }
                          const Json* r = _db->account(acc);
                          // The token may belong to a different profile than the one bound to this
                          // account. Both ids must match before its appearance is applied.
                          if (!r || engine::str_of(*r, "qev_id") != prof->id ||
                              engine::str_of(*r, "qev_uid") != prof->public_uid)
                            return;
                          Json m = Json::object();
                          m["skin"] = prof->appearance.value("skin", Json(24));
                          m["outfit"] = prof->appearance.value("outfit", Json::object());
                          _profile(acc, m, true);
                          _save_soon();
                        });
}

}  // namespace tumblo::server
