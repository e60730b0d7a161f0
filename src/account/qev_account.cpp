/*
 * Carries the account service's state, its request path and the game-service gateways. A gateway
 * call passes the checks in _gateway, becomes a future through _launch, and then runs through
 * _owned_request and _request_json to the HTTP client, which process polls. _begin and _finish
 * bracket a flow and move _busy and _state together; the gateways call neither, so their replies
 * leave the account state alone. A ServiceReply with status 0 stands for a call that was not sent
 * or whose answer was dropped.
 */
#include "src/account/qev_account.hpp"

#include "engine/core/scene_tree.hpp"

namespace tumblo {
namespace {

constexpr const char* PATH_REPLAY = "/v1/game/campaign/replay";
constexpr const char* PATH_LOGOUT = "/v1/auth/logout";
constexpr const char* PATH_STAR_PASS = "/v1/game/star-pass";
constexpr const char* RECOVERABLE_SUFFIX = "/recoverable";
constexpr const char* SECRET_KEY = "_operation_secret";

}  // namespace

// The outbox folder and the retry period are read from _config, not from the moved-from parameter,
// so _config must stay declared before both members.
QevAccount::QevAccount(AccountConfig config, std::unique_ptr<SecureSessionStore> store,
                       std::unique_ptr<GoogleSignInBridge> google,
                       std::unique_ptr<PlayGamesBridge> play_games)
    : engine::Node(std::string(NODE_NAME)),
      _config(std::move(config)),
      _store(std::move(store)),
      _google(std::move(google)),
      _play_games(std::move(play_games)),
      _outbox(_config.folder()),
      _campaign_retry_seconds(_config.upload_retry_s) {
  // Replies keep arriving while the game is paused.
  process_mode = engine::ProcessMode::Always;
}

QevAccount::~QevAccount() {
  // Runs before the members are destroyed, so whatever a cancelled request sets off still finds
  // them alive.
  _http.cancel_all();
}

QevAccount* QevAccount::get(const engine::SceneTree& tree) {
  return tree.root() ? tree.root()->get_node_as<QevAccount>(NODE_NAME) : nullptr;
}

// Turns a flow that writes its result through a reference into a future. `initial` is the result
// the caller gets if the flow ends without writing one.
template <class T>
engine::Future<T> QevAccount::_launch(Body<T> body, T initial) {
  engine::Completion<T> done;
  engine::Future<T> f = done.future();
  start(_drive<T>(done, std::move(body), std::move(initial)));
  return f;
}

template <class T>
engine::Task QevAccount::_drive(engine::Completion<T> done, Body<T> body, T initial) {
  // The result and `body` both live in this coroutine's frame, so the reference given to the flow
  // and the values its lambda captured stay valid across each suspension. The future resolves only
  // after the flow has ended.
  T out = std::move(initial);
  co_await body(out);
  done.resolve(std::move(out));
}

// The template bodies are defined in this source file, so other source files can link only against
// the result types instantiated here; a new type needs its own line.
template engine::Future<bool> QevAccount::_launch<bool>(Body<bool>, bool);
template engine::Future<std::string> QevAccount::_launch<std::string>(Body<std::string>,
                                                                      std::string);
template engine::Future<engine::Json> QevAccount::_launch<engine::Json>(Body<engine::Json>,
                                                                        engine::Json);
template engine::Future<ServiceReply> QevAccount::_launch<ServiceReply>(Body<ServiceReply>,
                                                                        ServiceReply);

// --- state ---

bool QevAccount::is_configured() const {
  return _config.is_configured();
}

bool QevAccount::is_online() const {
  // All three parts are needed: _finish sets "online" from the token alone, so the state can say
  // "online" while the profile is still empty.
  return _state == "online" && !_access.empty() && !_profile.empty();
}

bool QevAccount::wallet_server_available() const {
  return is_online() && !_busy;
}

bool QevAccount::cloud_save_available() const {
  return wallet_server_available();
}

std::string QevAccount::status_text() const {
  if (!is_configured()) return TEXT_OFFLINE_MODE;
  if (_state == "online") return TEXT_ONLINE;
  if (_state == "connecting") return TEXT_CONNECTING;
  if (_state == "error") return std::string(TEXT_FAILED) + _last_error;
  return TEXT_SIGNED_OUT;
}

std::string QevAccount::arena_credential(std::string_view host) const {
  // The token is given out only for an exact match with the configured host. The test for an empty
  // arena_host comes first, so that an empty `host` cannot match an unset one.
  if (_config.arena_host.empty() || host != _config.arena_host || !is_online()) return "";
  return _access;
}

std::string QevAccount::_uid() const {
  return engine::str_of(_profile, "public_uid");
}

// A false return has changed nothing, so a caller that gets false must not call _finish: that
// would clear the _busy of the flow still running.
bool QevAccount::_begin() {
  if (_busy || !is_configured()) return false;
  // Set before _set_state emits, so a listener that tries to start another flow at that moment is
  // turned away.
  _busy = true;
  _last_error.clear();
  _set_state("connecting");
  return true;
}

// The token decides the state more than `ok` does. A failure with a token still held goes back to
// "online" and keeps its message in _last_error; a failure without one gives "error"; success
// without one, as after a logout, gives "offline".
bool QevAccount::_finish(bool ok, const std::string& message) {
  // Cleared before _set_state, so listeners told of "online" already find the online features
  // available.
  _busy = false;
  _last_error = message;
  if (ok || !_access.empty())
    _set_state(_access.empty() ? "offline" : "online");
  else
    _set_state("error");
  return ok;
}

void QevAccount::_set_state(const std::string& value) {
  _state = value;
  // Runs on each assignment of "online", not just on a change, so a failed flow that keeps its
  // token also schedules a pass.
  if (value == "online") _schedule_upload_pass();
  state_changed.emit(_state);
}

// Clears memory only: the secure store and _state are left to the caller. With the profile gone,
// _uid() no longer matches the owner of a request under way, so _owned_request drops its reply.
void QevAccount::_clear_session() {
  _play_games_attempt.clear();
  _play_games_access.clear();
  _access.clear();
  _refresh.clear();
  _profile = engine::Json::object();
}

void QevAccount::_forget_unverified_session() {
  _unverified_session = engine::Json::object();
  _unverified_profile = engine::Json::object();
}

bool QevAccount::_store_has(SecureSessionStore::Op op) const {
  return _store && _store->has(op);
}

engine::Json QevAccount::_load_record() const {
  const engine::Json error = {{"state", "error"}};
  if (!_store_has(SecureSessionStore::Op::LoadSession)) return error;
  auto text = _store->load_session();
  if (!text) return error;
  auto parsed = engine::parse_json(*text);
  if (!parsed || !parsed->is_object()) return error;
  return std::move(*parsed);
}

void QevAccount::process(double dt) {
  // Polled before the availability test, because the replies of a sign-in arrive while the service
  // is still busy and not online.
  _http.poll();
  // The countdown stands still while offline or busy: with a 30 s period and 10 s offline in
  // between, the next pass starts after about 40 s.
  if (!wallet_server_available()) return;
  _campaign_retry_seconds -= dt;
  if (_campaign_retry_seconds <= 0.0) {
    // Reset before the pass starts; otherwise the next available frame would start another one.
    _campaign_retry_seconds = _config.upload_retry_s;
    start(_resume_campaign_uploads());
  }
}

// --- transport ---

engine::HttpRequest QevAccount::_build_request(const std::string& path, const std::string& method,
                                               const engine::Json& payload,
                                               const std::string& bearer) const {
  engine::HttpRequest rq;
  rq.method = method;
  rq.url = _config.endpoint + path;
  // The long time-out needs the exact replay path, while the larger reply limit goes by prefix and
  // so also covers "/v1/game/star-pass/action" and "/v1/game/star-pass/history".
  rq.timeout_s = path == PATH_REPLAY ? _config.replay_timeout_s : _config.request_timeout_s;
  rq.max_reply = path.starts_with(PATH_STAR_PASS) ? AccountConfig::MAX_STAR_PASS_BYTES
                                                  : AccountConfig::MAX_RESPONSE_BYTES;
  rq.ca_file = _config.ca_file;
  rq.allow_plain_http = _config.plain_loopback();
  rq.headers.push_back("Accept: application/json");
  // A payload that is not an object is sent as {}.
  engine::Json body = payload.is_object() ? payload : engine::Json::object();
  std::string secret;
  // The secret is lifted out before the body is serialised below; a later erase would leave it in
  // the JSON as well as in the header.
  if (path.ends_with(RECOVERABLE_SUFFIX) && body.contains(SECRET_KEY)) {
    secret = engine::str_of(body, SECRET_KEY);
    body.erase(SECRET_KEY);
  }
  if (method != "GET" && path != PATH_LOGOUT) {
    rq.headers.push_back("Content-Type: application/json");
    rq.body = engine::dump_json(body);
  }
  if (!bearer.empty()) rq.headers.push_back("Authorization: Bearer " + bearer);
  if (!secret.empty()) rq.headers.push_back("QEV-Operation-Secret: " + secret);
  return rq;
}

// The text and payload are taken by value because the coroutine outlives the caller's expression;
// `out` is a reference and must live until the task ends.
engine::Task QevAccount::_request_json(ServiceReply& out, std::string path, std::string method,
                                       engine::Json payload, std::string bearer) {
  out = ServiceReply{};
  if (!is_configured()) co_return;
  const engine::HttpRequest rq = _build_request(path, method, payload, bearer);
  engine::HttpReply reply = co_await _http.request(rq);
  // A redirect is a completed exchange for the client but never an answer here.
  if (!reply.completed() || (reply.status >= 300 && reply.status < 400)) co_return;
  // The status is kept even if the body is not a JSON object: a 502 with an HTML page gives status
  // 502 and a default body.
  out.status = reply.status;
  auto parsed = engine::parse_json(reply.body);
  if (parsed && parsed->is_object()) out.body = std::move(*parsed);
}

engine::Task QevAccount::_read_profile(engine::Json& profile, std::string access, int* status) {
  profile = engine::Json::object();
  ServiceReply r;
  co_await _request_json(r, "/v1/me", "GET", engine::Json::object(), access);
  // Written before the checks below, so a caller can tell a 401 from a 200 whose user was
  // malformed; both leave `profile` empty.
  if (status) *status = r.status;
  if (r.status != 200) co_return;
  auto user = r.body.find("user");
  if (user == r.body.end() || !user->is_object()) co_return;
  // A missing key yields a null value, which the validators refuse because it is not a string.
  if (!valid_uuid(user->value("id", engine::Json())) ||
      !valid_public_uid(user->value("public_uid", engine::Json())))
    co_return;
  profile = *user;
}

engine::Task QevAccount::_owned_request(ServiceReply& out, std::string owner, std::string path,
                                        std::string method, engine::Json payload) {
  out = ServiceReply{};
  co_await _request_json(out, path, method, std::move(payload), _access);
  // The account can change while the request is under way, so the owner is compared again after
  // the wait. A mismatch hides the reply but does not undo what the service has done.
  if (_uid() != owner) out = ServiceReply{};
}

engine::Future<ServiceReply> QevAccount::_gateway(std::string owner, bool owner_given,
                                                  std::string path, std::string method,
                                                  engine::Json payload) {
  // An empty UID is refused separately, as an empty `owner` would otherwise equal it. Refusal
  // gives an already resolved future, so callers await both cases alike.
  if (!wallet_server_available() || (owner_given && owner != _uid()) || _uid().empty())
    return engine::Future<ServiceReply>::resolved(ServiceReply{});
  // Fixes the account at call time, so _owned_request has an owner to compare with later.
  if (!owner_given) owner = _uid();
  return _launch<ServiceReply>([this, owner, path, method, payload](ServiceReply& out) {
    return _owned_request(out, owner, path, method, payload);
  });
}

// --- gateways ---

engine::Future<ServiceReply> QevAccount::live_service_request(std::string owner_uid,
                                                              engine::Json command) {
  if (!command.is_object() || command.empty())
    return _gateway(std::move(owner_uid), true, "/v1/game/live", "GET", engine::Json::object());
  return _gateway(std::move(owner_uid), true, "/v1/game/live/action", "POST", std::move(command));
}

engine::Future<ServiceReply> QevAccount::online_economy_snapshot() {
  // With `owner_given` false the empty owner is ignored and the account signed in now is used.
  return _gateway("", false, "/v1/game/economy", "GET", engine::Json::object());
}

engine::Future<ServiceReply> QevAccount::online_economy_history(std::string owner_uid,
                                                                std::string cursor) {
  return _gateway(std::move(owner_uid), true, "/v1/game/economy/history", "POST",
                  engine::Json{{"cursor", cursor}});
}

engine::Future<ServiceReply> QevAccount::send_economy_action(std::string owner_uid,
                                                             engine::Json command) {
  return _gateway(std::move(owner_uid), true, "/v1/game/economy/action", "POST",
                  std::move(command));
}

engine::Future<ServiceReply> QevAccount::star_pass_request(std::string owner_uid,
                                                           std::string season,
                                                           engine::Json command) {
  // The command is tested first: if both a command and a season are given, the season is not sent.
  if (command.is_object() && !command.empty())
    return _gateway(std::move(owner_uid), true, "/v1/game/star-pass/action", "POST",
                    std::move(command));
  if (!season.empty())
    return _gateway(std::move(owner_uid), true, "/v1/game/star-pass/history", "POST",
                    engine::Json{{"season", season}});
  return _gateway(std::move(owner_uid), true, "/v1/game/star-pass", "GET", engine::Json::object());
}

engine::Future<ServiceReply> QevAccount::online_arena_leaderboard() {
  return _gateway("", false, "/v1/game/arena/leaderboard", "GET", engine::Json::object());
}

}  // namespace tumblo
