/*
 * Runs one link to the arena server, plain or over DTLS, and turns each incoming JSON message into
 * stored state plus a signal. A connect picks host, port and kind of link, and process() then
 * polls the transport each frame. When the link comes up a hello goes out, and the server's
 * welcome makes the state "online". Events, deadlines and the session refresh share one attempt
 * counter, raised at each close, so that work begun for an old link stops itself. Tokens are kept
 * per "host:port" and written to disk at each welcome.
 */
#include "src/online/net_client.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/arena/protocol/arena_protocol.hpp"

namespace tumblo {

using engine::Json;

namespace {

// Starting value of social(), giving readers the four lists before the first message. A later
// message replaces the whole object, so a key missing there is missing from social() too.
Json empty_social() {
  return {{"friends", Json::array()},
          {"incoming", Json::array()},
          {"outgoing", Json::array()},
          {"invites", Json::array()}};
}

std::string host_port(const std::string& host, int port) {
  return host + ":" + std::to_string(port);
}

// The server's arena sign-in token: 64 lower-case hexadecimal characters.
constexpr size_t TOKEN_LEN = 64;
// Longest arena account id kept in the token file ("AR-" ids and "QEV-" ids are far shorter).
constexpr size_t MAX_STORED_ID = 64;

// The length must match exactly and upper-case digits are refused: 64 times "a" passes, 64 times
// "A" does not.
bool server_token(std::string_view t) {
  return t.size() == TOKEN_LEN && std::all_of(t.begin(), t.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

NetClient::NetClient(std::string token_path, std::string roots_file)
    : _token_path(token_path.empty() ? engine::user_path(TOKEN_FILE) : std::move(token_path)),
      _roots_file(std::move(roots_file)),
      _social(empty_social()) {
  set_name(std::string(NODE_NAME));
  // Loading here means host(), port() and token_for() already answer from the file before the node
  // enters a tree.
  _load_tokens();
}

NetClient::~NetClient() = default;

NetClient* NetClient::get(const engine::SceneTree& tree) {
  return tree.root() ? tree.root()->get_node_as<NetClient>(NODE_NAME) : nullptr;
}

QevAccount* NetClient::_account() const { return link_of<QevAccount>(*this); }

double NetClient::_now() const {
  // Microseconds to seconds: 2500000 ticks give 2.5. Outside a tree the time reads 0.
  return tree() ? static_cast<double>(tree()->clock().ticks_usec()) / 1e6 : 0.0;
}

// Follows the current host and port, so these must be set before a token is looked up or stored.
std::string NetClient::_key() const { return host_port(_host, _port); }

bool NetClient::is_leader() const {
  // The check for an empty account id keeps a blank leader from matching before the first welcome.
  return _party.is_object() && !_party.empty() && !_account_id.empty() &&
         engine::str_of(_party, "leader") == _account_id;
}

std::string NetClient::token_for(const std::string& key) const {
  // Uses find instead of the index operator, so that asking for an unknown server adds no blank
  // entry that would later be saved.
  auto it = _tokens.find(key);
  return it == _tokens.end() ? std::string() : it->second.token;
}

void NetClient::ready() {
  // Watches for sign-out, taken as an empty profile. It ends a secure link, which rests on the
  // account's credential, and leaves a plain one alone. The account is looked up again inside the
  // handler, not held from here.
  if (QevAccount* acc = _account())
    _account_watch = acc->state_changed.connect(this, [this](const std::string&) {
      QevAccount* a = _account();
      if (_secure && a && a->get_profile().empty()) disconnect_net();
    });
}

// --- token file ---

void NetClient::_load_tokens() {
  auto file = engine::read_json(_token_path, MAX_TOKEN_FILE_BYTES);
  if (!file || !file->is_object()) return;
  const Json& f = *file;
  // Host and port are read before the tokens because the last step files the top-level token under
  // _key(), which is built from them.
  if (f.contains("host") && f["host"].is_string() && !f["host"].get<std::string>().empty())
    _host = f["host"].get<std::string>();
  if (f.contains("port") && engine::is_number(f["port"])) {
    // Checked as a 64-bit value before narrowing. A stored 70000 is ignored and the default stays;
    // cast to uint16_t at connect time it would become 4464.
    const int64_t p = engine::to_int(f["port"]);
    if (p > 0 && p <= 65535) _port = static_cast<int>(p);
  }
  if (f.contains("tokens") && f["tokens"].is_object())
    for (auto it = f["tokens"].begin(); it != f["tokens"].end(); ++it)
      if (it->is_object() && (*it).contains("token") && (*it)["token"].is_string())
        _tokens[it.key()] = {(*it)["token"].get<std::string>(), engine::str_of(*it, "id")};
  // A file from before per-server tokens: its token belongs to its own host and port.
  if (f.contains("token") && f["token"].is_string() && !f["token"].get<std::string>().empty() &&
      !_tokens.count(_key()))
    _tokens[_key()] = {f["token"].get<std::string>(), engine::str_of(f, "id")};
}

bool NetClient::_save_tokens() {
  // The current server's token is written at the top level as well as in the map. On loading, the
  // map's entry wins over that copy.
  const Stored mine = _tokens.count(_key()) ? _tokens.at(_key()) : Stored{};
  Json tokens = Json::object();
  for (const auto& [key, s] : _tokens) tokens[key] = {{"token", s.token}, {"id", s.id}};
  // An overlong id is left out of the file, while _account_id keeps it in full for this run.
  const std::string id = _account_id.size() <= MAX_STORED_ID ? _account_id : "";
  const Json file = Json{{"token", mine.token}, {"host", _host},   {"port", _port},
                         {"id", id},            {"tokens", tokens}};
  const std::string text = engine::dump_json(file);
  // A file the loader would refuse loses every stored token at the next start: keep the old one.
  if (text.size() > MAX_TOKEN_FILE_BYTES) return false;
  engine::make_dirs(engine::parent_path(_token_path));
  return engine::write_file_atomic_private(_token_path, text);
}

// --- state ---

void NetClient::_set_state(const std::string& s) {
  // Stored before the signal, so handlers that read state() see the new value. A handler may
  // itself connect or disconnect, so callers finish their own changes first.
  _state = s;
  state_changed.emit(s);
}

// The reason is stored before the state changes, so a state_changed handler can already read
// last_error().
void NetClient::_fail(const std::string& why, const std::string& s) {
  _last_error = why;
  _set_state(s);
}

// --- connection ---

void NetClient::connect_to(const std::string& h, int p) {
  QevAccount* acc = _account();
  const std::string auth_host = acc ? acc->authenticated_arena_host() : "";
  // Without a host argument the account's host and port are taken, or the last ones if the account
  // names none. A positive p overrides the port in each case, and p = 0 keeps it.
  if (h.empty() && !auth_host.empty()) {
    _host = auth_host;
    _port = acc->authenticated_arena_port();
  } else if (!h.empty()) {
    _host = h;
  }
  if (p > 0) _port = p;
  // Clears the old link, its party and its queue state before anything new is opened. Listeners of
  // a client that was online hear "offline" and then "connecting".
  disconnect_net();
  // Allows one session refresh per call of connect_to. The retry goes through _connect_secure,
  // which does not reset this, so a server that keeps refusing cannot cause a loop.
  _refresh_used = false;
  // The account's host is reached over DTLS even when the caller named it explicitly; other hosts
  // get the plain link. A non-empty auth_host also implies that acc is not null.
  if (!auth_host.empty() && _host == auth_host) {
    if (acc->arena_credential(_host).empty()) {
      _fail(TEXT_SIGN_IN_FIRST);
      return;
    }
    _connect_secure();
    return;
  }
  engine::EnetLimits limits;
  limits.max_packet = MAX_INCOMING;
  limits.max_waiting = MAX_INCOMING;
  _transport = engine::EnetHost::client(1, limits);
  if (_transport) _conn = _transport->connect(_host, static_cast<uint16_t>(_port));
  if (!_transport || _conn == 0) {
    _transport.reset();
    char text[64];
    std::snprintf(text, sizeof text, "Tidak bisa membuat koneksi (%d)", errno);
    _fail(text);
    return;
  }
  // For a plain link this one limit of 12 seconds covers both reaching the server and its welcome.
  // It is set before the signal, whose handlers may already act on the connection.
  _deadline_on = true;
  _deadline = _now() + CONNECT_DEADLINE_S;
  _set_state("connecting");
}

// Closes nothing itself: callers must have run disconnect_net() first, as connect_to and the
// refresh path do.
void NetClient::_connect_secure() {
  engine::EnetLimits limits;
  limits.max_packet = MAX_INCOMING;
  limits.max_waiting = MAX_INCOMING;
  _transport = engine::EnetHost::client_secure({_roots_file, _host}, 1, limits);
  if (_transport) _conn = _transport->connect(_host, static_cast<uint16_t>(_port));
  if (!_transport || _conn == 0) {
    _transport.reset();
    _conn = 0;
    _fail(TEXT_NO_TRANSPORT);
    return;
  }
  // The handshake has its own limit of 10 seconds. The welcome deadline of 12 seconds starts when
  // the link is up, so a secure connect can take about 22 seconds before it times out.
  _handshaking = true;
  _handshake_end = _now() + SECURE_HANDSHAKE_S;
  _set_state("connecting");
}

void NetClient::_close_transport() {
  // Marks everything begun for the old link as stale, including a _poll loop still running and a
  // _recover still waiting.
  ++_attempt;
  _secure = false;
  _handshaking = false;
  _deadline_on = false;
  if (_transport) {
    // A peer is told of the close if the link had come up, and the flush must come before the
    // reset destroys the transport.
    if (_conn && _linked) _transport->disconnect_now(_conn);
    _transport->flush();
  }
  _transport.reset();
  _conn = 0;
  _linked = false;
}

// Keeps _last_error and sends no party or queue signal. On failure paths it runs before _fail; the
// other way round, "offline" would replace "error".
void NetClient::disconnect_net() {
  _close_transport();
  _party = Json::object();
  _queue_state = "idle";
  if (_state != "offline") _set_state("offline");
}

void NetClient::_on_link_up() {
  _linked = true;
  if (_handshaking) {
    // process() polls before it tests the handshake limit, so a link that comes up in the last
    // frame still counts.
    _handshaking = false;
    // The link becomes the arena connection only as a connected peer behind a DTLS session.
    if (!_register_secure_link()) {
      disconnect_net();
      _fail(TEXT_REGISTER_FAILED);
      return;
    }
    _secure = true;
    _deadline_on = true;
    _deadline = _now() + CONNECT_DEADLINE_S;
  }
  _send_hello();
}

bool NetClient::_register_secure_link() const {
  if (register_link_fails) return false;
  const engine::EnetPeer* peer = _transport ? _transport->peer(_conn) : nullptr;
  const engine::DtlsRelay* dtls = _transport ? _transport->dtls() : nullptr;
  // Needs a connected peer and a DTLS relay that knows a remote address for that peer's port; if
  // one is lacking, the link is refused.
  return peer && peer->connected() && dtls && !dtls->remote_address(peer->port()).empty();
}

void NetClient::_send_hello() {
  Json hello = {{"t", "hello"},         {"v", protocol::PROTO},   {"token", token_for(_key())},
                {"name", _profile_name}, {"skin", _profile_skin}, {"level", _profile_level},
                {"outfit", _profile_outfit}};
  if (_secure) {
    // The credential is read again because it may have gone since connect_to checked it, for
    // example during the handshake.
    QevAccount* acc = _account();
    const std::string access = acc ? acc->arena_credential(_host) : "";
    if (access.empty()) {
      disconnect_net();
      _fail(TEXT_SESSION_NEEDED);
      return;
    }
    hello["qev_access"] = access;
  }
  send(hello);
}

void NetClient::process(double) {
  // Polling comes first, so a welcome that arrives in the same frame as the deadline wins over the
  // timeout.
  if (_transport) _poll();
  if (_handshaking && _now() >= _handshake_end) {
    disconnect_net();
    _fail(TEXT_UNVERIFIED);
    return;
  }
  if (_state == "connecting" && _deadline_on && _now() >= _deadline) {
    disconnect_net();
    _fail(TEXT_TIMEOUT);
  }
}

void NetClient::_poll() {
  std::vector<engine::NetEvent> events;
  _transport->poll(events, 0);
  // Compared by attempt and not by connection number, since a handler may reconnect in mid-loop
  // and the remaining events belong to the old link.
  const uint64_t attempt = _attempt;
  for (auto& e : events) {
    if (attempt != _attempt || !_transport) return;  // a handler disconnected or reconnected
    if (e.conn != _conn) continue;
    switch (e.kind) {
      case engine::NetEventKind::Connect:
        _on_link_up();
        break;
      case engine::NetEventKind::Disconnect: {
        // Both flags are copied before the clean-up clears them. Clearing _linked first also keeps
        // _close_transport from sending a disconnect to a peer that has already gone.
        const bool was_linked = _linked;
        const bool was_handshaking = _handshaking;
        _linked = false;
        if (was_handshaking) {
          disconnect_net();
          _fail(TEXT_UNVERIFIED);
        } else if (!was_linked) {
          disconnect_net();
          _fail(TEXT_UNREACHABLE);
        } else {
          // A drop by the server: the party and queue state stay until the next connect.
          _last_error = TEXT_DROPPED;
          _close_transport();
          if (_state != "offline") _set_state("offline");
        }
        return;
      }
      case engine::NetEventKind::Receive:
        handle_packet(e.data);
        break;
    }
  }
}

void NetClient::send(const Json& msg) {
  // Messages are dropped without a connection, not queued. The state is not checked, because hello
  // itself is sent while still "connecting".
  if (!_transport || !_conn) return;
  if (_transport->send(_conn, engine::CHANNEL_RELIABLE, protocol::encode(msg))) _transport->flush();
}

void NetClient::send_input(const std::string& mid, const Json& input) {
  if (!_transport || !_conn) return;
  // Works on a copy, and the three keys set below replace equal ones in the input. A value that is
  // not an object is sent as an input with just those keys.
  Json in = input.is_object() ? input : Json::object();
  in["t"] = "in";
  in["mid"] = mid;
  // Starts at 1 and is never reset, not by a new match nor by a reconnect. A failed send still
  // uses up its number, so gaps can occur.
  in["seq"] = ++_seq;
  if (_transport->send(_conn, engine::CHANNEL_UNRELIABLE, protocol::encode(in)))
    _transport->flush();
}

void NetClient::_req(const char* t, const char* key, const std::string& value) {
  // For example, friend_request("AR-1") sends t "friend_req" with "to" set to "AR-1".
  send({{"t", t}, {key, value}});
}

void NetClient::report_player(const std::string& id, const std::string& reason) {
  send({{"t", "report"}, {"id", id}, {"reason", reason}});
}

void NetClient::spectator_item(const std::string& mid, const std::string& target,
                               const std::string& item) {
  send({{"t", "spectator_chaos"}, {"mid", mid}, {"target", target}, {"item", item}});
}

void NetClient::update_profile(const std::string& name, int skin, int level, const Json& outfit) {
  // Stored even when offline, so the next hello carries the newest profile.
  _profile_name = name;
  _profile_skin = skin;
  _profile_level = level;
  _profile_outfit = outfit.is_object() ? outfit : Json::object();
  if (is_online())
    send({{"t", "profile"},
          {"name", _profile_name},
          {"skin", _profile_skin},
          {"level", _profile_level},
          {"outfit", _profile_outfit}});
}

void NetClient::refresh_verified_appearance() {
  if (!uses_account_cosmetics()) return;
  QevAccount* acc = _account();
  const std::string access = acc ? acc->arena_credential(_host) : "";
  if (!access.empty()) send({{"t", "appearance_refresh"}, {"qev_access", access}});
}

// --- incoming ---

void NetClient::handle_packet(std::string_view bytes) {
  // The size is checked here too because this method is public and can be called without the
  // transport's limit. Packets that are too large, malformed or not objects are dropped without a
  // signal.
  if (bytes.size() > MAX_INCOMING) return;
  auto msg = engine::parse_json(bytes);
  if (!msg || !msg->is_object()) return;
  _on_message(*msg);
}

// Stored state is updated before the matching signal goes out, so handlers can read the getters.
// An unknown "t" is ignored.
void NetClient::_on_message(const Json& msg) {
  const std::string t = engine::str_of(msg, "t");
  auto array_or_empty = [&](const char* key) {
    return msg.contains(key) && msg[key].is_array() ? msg[key] : Json::array();
  };
  if (t == "welcome") {
    _account_id = protocol::text_field(msg, "id");
    _ranked_server = msg.contains("ranked") && msg["ranked"].is_boolean() && msg["ranked"].get<bool>();
    // Missing means true, but a present value must be the boolean true: 1 or "yes" turns bots off.
    // The ranked flag above is false unless it is exactly true.
    _allows_bots = !(msg.contains("allows_bots") &&
                     !(msg["allows_bots"].is_boolean() && msg["allows_bots"].get<bool>()));
    Stored& mine = _tokens[_key()];
    // Only a token of the server's form is kept; anything else keeps the stored one.
    const std::string token = protocol::text_field(msg, "token");
    if (server_token(token)) mine.token = token;
    mine.id = _account_id.size() <= MAX_STORED_ID ? _account_id : "";
    _save_tokens();
    _deadline_on = false;
    _set_state("online");
    welcomed.emit(_account_id);
  } else if (t == "social") {
    // Kept whole apart from the two cuts below. Of 60 incoming requests the first 50 stay and the
    // last 10 are erased.
    _social = msg;
    // The server keeps no more than these; a longer list is cut, not shown.
    for (const auto& [key, most] :
         {std::pair{"incoming", MAX_FRIEND_REQUESTS}, std::pair{"recent", MAX_RECENT_PLAYERS}})
      if (auto it = _social.find(key); it != _social.end() && it->is_array() && it->size() > most)
        it->erase(it->begin() + static_cast<std::ptrdiff_t>(most), it->end());
    _social_changed.emit();
  } else if (t == "party") {
    _party = msg;
    party_changed.emit();
  } else if (t == "search_result") {
    search_result.emit(msg);
  } else if (t == "player_profile") {
    player_profile_received.emit(msg.contains("profile") ? msg["profile"] : Json::object());
  } else if (t == "ok") {
    action_completed.emit(protocol::text_field(msg, "req"));
  } else if (t == "public_rooms") {
    Json rooms = array_or_empty("rooms");
    if (rooms.size() > MAX_PUBLIC_ROOMS)
      rooms.erase(rooms.begin() + static_cast<std::ptrdiff_t>(MAX_PUBLIC_ROOMS), rooms.end());
    public_rooms_received.emit(rooms);
  } else if (t == "party_code") {
    party_code.emit(protocol::text_field(msg, "code"));
  } else if (t == "queue") {
    _queue_state = protocol::text_field(msg, "state");
    queue_changed.emit(_queue_state);
  } else if (t == "match_found" || t == "match_resume") {
    _last_match = msg;
    // Announced through match_found alone; queue_changed is not sent for this step.
    _queue_state = "found";
    match_found.emit(msg);
  } else if (t == "snap") {
    snapshot.emit(msg);
  } else if (t == "arena_leaderboard" || t == "ranked_board") {
    arena_leaderboard_received.emit(array_or_empty("entries"));
  } else if (t == "match_receipt") {
    match_receipt_received.emit(msg);
  } else if (t == "match_cancelled") {
    const std::string mid = protocol::text_field(msg, "mid");
    if (mid.empty()) return;
    // A cancelled match other than the last one leaves the queue state alone, but is still
    // signalled and acknowledged below.
    if (mid == engine::str_of(_last_match, "match_id")) {
      _last_match = Json::object();
      _queue_state = "idle";
      queue_changed.emit(_queue_state);
    }
    match_cancelled.emit(mid);
    if (tree())
      if (auto* router = tree()->root()->get_node_as<Router>(Router::NODE_NAME))
        router->toast(TEXT_MATCH_CANCELLED);
    send({{"t", "match_cancel_ack"}, {"mid", mid}});
  } else if (t == "match_result") {
    _queue_state = "idle";
    _last_result = msg;
    match_result.emit(msg);
  } else if (t == "error") {
    const std::string req = protocol::text_field(msg, "req");
    const std::string code = protocol::text_field(msg, "code");
    _last_error = code;
    // A refused secure hello may still be cured by a session refresh, so the error signal is held
    // back until that is decided.
    if (req == "hello" && _secure) {
      _secure_hello_error(code);
      return;
    }
    error.emit(req, code);
  } else if (t == "kicked") {
    _last_error = TEXT_KICKED;
    // Ends as "offline" and not "error"; the text set above survives because disconnect_net() does
    // not touch it.
    disconnect_net();
  } else if (t == "kicked_from_party") {
    error.emit("party", "kicked_from_party");
  }
}

void NetClient::_secure_hello_error(const std::string& code) {
  QevAccount* acc = _account();
  const bool recover = code == "qev_required" && !_refresh_used;
  // The user's id is noted before the disconnect, whose signals may run other code, so that
  // _recover can tell whether the same user is still signed in.
  const std::string uid = acc ? engine::str_of(acc->get_profile(), "public_uid") : "";
  disconnect_net();
  if (recover && !uid.empty()) {
    _refresh_used = true;
    // No deadline is running after the disconnect, so process() does not time out the refresh.
    _set_state("connecting");
    // _attempt must be read after disconnect_net() raised it; an earlier value would make _recover
    // give up at once.
    start(_recover(_attempt, uid));
    return;
  }
  _fail(code);
  error.emit("hello", code);
}

// Takes its arguments by value because the caller's locals are gone when the coroutine resumes.
engine::Task NetClient::_recover(uint64_t attempt, std::string uid) {
  QevAccount* acc = _account();
  bool ok = false;
  if (acc) ok = co_await acc->refresh_session();
  // A connect or disconnect during the wait has taken over, so this run ends without touching
  // state or signals.
  if (attempt != _attempt) co_return;
  acc = _account();
  // The account is looked up afresh after the wait, and its id must be unchanged, so the retry
  // never signs in a different user.
  if (ok && acc && engine::str_of(acc->get_profile(), "public_uid") == uid) {
    _connect_secure();
    co_return;
  }
  // Sets the state without _fail, so that _last_error keeps the server's code for the signal
  // below.
  _set_state("error");
  error.emit("hello", _last_error);
}

}  // namespace tumblo
