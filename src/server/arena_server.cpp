/*
 * Runs the game server: accounts and sign-in, message dispatch, saving, and the frame that drives
 * parties, matchmaking and rooms. start loads the database and opens the port; poll is then called
 * repeatedly, turns transport events into handler calls, advances the timed work, and finally
 * starts a save and sends what is queued. A connection is unsigned until _hello binds it to an
 * account through _sessions and _peer_of_acc, which mirror each other and must change together.
 * Changes are made in memory and marked by _save_soon, and answers that promise durability wait
 * for the writer's callback. stop performs the last write.
 */
#include "src/server/arena_server.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/random_bytes.hpp"
#include "engine/io/sha256.hpp"
#include "engine/math/string_hash.hpp"
#include "src/arena/config/arena_config.hpp"

namespace tumblo::server {

using engine::Json;
namespace proto = tumblo::protocol;

namespace {

std::string hex_of(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned bytes keep the shift result within 0 to 15; a negative char would index before the
  // digits. The byte 0xAF becomes "af".
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Cosmetics of the pass that only a verified appearance may set.
const std::map<std::string, std::string> POLARIS_OUTFIT = {{"trail", "polaris"},
                                                           {"profile_frame", "starlight"},
                                                           {"victory_animation", "supernova"},
                                                           {"elimination_effect", "starfall"}};
constexpr const char* OUTFIT_SLOTS[] = {"hat",   "body",     "head",  "glasses",
                                        "wings", "backpack", "trail", "jump_fx"};

// Receive limits of the server host: enough to answer an oversized packet with too_large, small
// enough that no client makes the server buffer megabytes.
constexpr size_t SERVER_MAX_PACKET = 64 * 1024;
constexpr size_t SERVER_MAX_WAITING = 256 * 1024;

}  // namespace

// Seconds an account must wait between two requests of the same type; 0 means no wait. _on_packet
// starts the wait before it calls the handler, so a request the handler turns down uses it up as
// well.
double social_cooldown(std::string_view type) {
  if (type == "friend_req") return 1.5;
  if (type == "party_invite") return 2.0;
  if (type == "report") return 8.0;
  return 0.0;
}

ArenaServer::ArenaServer(ServerOptions options, ServerClock& clock, CosmeticsCatalog catalog,
                         LogFn log)
    : _opt(std::move(options)),
      _clock(clock),
      _catalog(std::move(catalog)),
      _log_fn(std::move(log)) {
  // Only fills in a default path and builds the tables here; nothing is loaded and no port is
  // opened before start.
  if (_opt.db_path.empty()) _opt.db_path = engine::user_path("server_db.json");
  _db = std::make_unique<ArenaServerDb>(_opt.db_path, [this](const std::string& s) { _log(s); });
  _maps = std::make_unique<sim::ArenaCatalog>(
      _opt.arena_dir.empty() ? sim::ArenaCatalog::packaged().dir() : _opt.arena_dir);
  // The trophy table is the local arena's packaged scoring table.
  _trophies = arena::ArenaData::cfg().trophies;
  _install_handlers();
  _install_match_handlers();
}

ArenaServer::~ArenaServer() {
  // A server that has no open host, because start failed or never ran, writes nothing on the way
  // out.
  if (_host && !_stopped) stop();
  // Callbacks of writes still in hand would reach a server that is gone.
  _db->finish_writes();
}

int ArenaServer::stop() {
  if (_stopped) return 0;
  // Waits for a write already running, forces one with the latest changes, then waits again so
  // that last_write_failed speaks of the final write. Dropping the last wait would read the result
  // too early.
  _db->finish_writes();
  _flush_db(true);
  _db->finish_writes();
  _stopped = true;
  if (_db->last_write_failed()) {
    _log("database " + _opt.db_path + " gagal disimpan saat server berhenti; perubahan terakhir hilang");
    return EXIT_FAILURE_CODE;
  }
  return 0;
}

void ArenaServer::_log(const std::string& text) const {
  std::string line = "[server] " + text;
  if (_log_fn)
    _log_fn(line);
  else
    std::cout << line << std::endl;
}

// Brings the server up in a fixed order and returns 0 or EXIT_FAILURE_CODE. The stored state is
// loaded and interrupted matches are cancelled before the port opens, so no client meets
// half-restored data. The environment is read after the first listen and decides whether the
// transport is replaced by DTLS.
int ArenaServer::start(const std::function<const char*(const char*)>& getenv_fn) {
  // Step 2: the server's generator from the system's entropy.
  uint64_t seed = 0;
  if (auto bytes = engine::random_bytes(8))
    for (unsigned char c : *bytes) seed = (seed << 8) | c;
  // This generator makes the public ids; sign-in tokens take their bytes from engine::random_bytes
  // directly.
  _rng.seed(seed);

  std::string dir = engine::parent_path(_opt.db_path);
  if (!dir.empty()) engine::make_dirs(dir);
  if (!_db->load(_clock.wall())) {
    _log("database rusak tidak bisa dipindahkan; server tidak dimulai");
    return EXIT_FAILURE_CODE;
  }
  if (!_db->cancel_interrupted_matches()) {
    _log("Status pertandingan terputus gagal disimpan.");
    return EXIT_FAILURE_CODE;
  }
  _restore_parties();
  // Keeps a copy of the party checkpoint as it stands after the restore; _flushed falls back to it
  // when a write fails.
  _saved_checkpoint = _db->table("party_checkpoint");

  int err = 0;
  // One address holds at most its unsigned and its signed-in share, handshakes included, so that
  // connections that never finish theirs cannot take every slot.
  const size_t per_address = std::min<size_t>(
      MAX_CLIENTS,
      static_cast<size_t>(_opt.max_unsigned_per_address + _opt.max_signed_per_address));
  engine::EnetLimits limits{SERVER_MAX_PACKET, SERVER_MAX_WAITING, per_address};
  // Unfinished handshakes get a small share of the slots and a short life: requests that are
  // never finished (from forged addresses, say) keep nobody else out for long.
  engine::EnetLimits plain = limits;
  plain.max_handshakes = MAX_HANDSHAKES;
  plain.max_handshakes_per_address = HANDSHAKES_PER_ADDRESS;
  plain.handshake_deadline_ms = HANDSHAKE_DEADLINE_MS;
  _host = engine::EnetHost::listen(_opt.bind_address, _opt.port, MAX_CLIENTS, plain, &err);
  if (!_host) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "GAGAL membuka port %d (err %d)", _opt.port, err);
    _log(buf);
    return EXIT_FAILURE_CODE;
  }

  if (getenv_fn)
    _opt.read_env(getenv_fn);
  else
    _opt.read_env([](const char* k) { return std::getenv(k); });
  if (_opt.secure()) {
    // Secure mode: the transport moves onto DTLS on the same port, with the key and certificate
    // of the environment.
    uint16_t bound = _host->port();
    _host.reset();
    std::string why;
    // An invalid verify address skips the listen, so _host stays null and the refusal below
    // handles both cases.
    if (_opt.verify_url_valid())
      _host = engine::EnetHost::listen_secure(_opt.bind_address, bound, MAX_CLIENTS,
                                              {_opt.dtls_key, _opt.dtls_cert, per_address}, limits,
                                              &err, &why);
    if (!_host) {
      if (!why.empty()) _log("DTLS: " + why);
      _log("Konfigurasi DTLS Arena belum valid.");
      return EXIT_FAILURE_CODE;
    }
    _http = std::make_unique<engine::HttpClient>();
  }
  // A configured rule file is a hard requirement: if it is unreadable, or secure mode is off, the
  // server refuses to start instead of running without ranked play.
  if (!_opt.ranked_rule_file.empty()) {
    auto text = engine::read_file(_opt.ranked_rule_file);
    if (text) _ranked = RankedRule::parse(engine::parse_json(*text).value_or(Json()));
    if (!_opt.secure() || !_ranked) {
      _ranked.reset();
      _log("Konfigurasi Ranked membutuhkan QEV/DTLS dan aturan valid.");
      _host.reset();
      return EXIT_FAILURE_CODE;
    }
  }

  _next_sweep = _clock.mono() + SWEEP_PERIOD;
  char buf[512];
  std::snprintf(buf, sizeof(buf), "SERVER SIAP port=%d proto=%d fill_wait=%.0fs db=%s", port(),
                proto::PROTO, _opt.fill_wait, _opt.db_path.c_str());
  _log(buf);
  return 0;
}

// Returns 0 while no host is open.
uint16_t ArenaServer::port() const {
  return _host ? _host->port() : 0;
}

void ArenaServer::flush() {
  if (_host) _host->flush();
}

// Replaces an existing handler of the same type, built-in ones included. A handler for "in" also
// takes over the inputs that would otherwise go to _room_input.
void ArenaServer::set_handler(const std::string& type, Handler handler) {
  _handlers[type] = std::move(handler);
}

// One frame of the server. Incoming events are handled before the deadlines, so a hello that
// arrived in this frame still counts in time. Matchmaking runs before the rooms, and saving comes
// after all game work, so this frame's changes can join the write. The last flush sends the
// answers produced on the way.
void ArenaServer::poll(uint32_t timeout_ms) {
  if (!_host) return;
  _db->pump();
  if (_http) _http->poll();
  _events.clear();
  _host->poll(_events, timeout_ms);
  for (const auto& address : _host->take_refused())
    _log_refusal(address, "transport",
                 "koneksi dari " + address + " ditolak: batas koneksi per alamat tercapai");
  if (const size_t n = _host->take_handshake_refusals())
    _log_refusal("*", "handshakes",
                 std::to_string(n) + " permintaan koneksi ditolak: terlalu banyak jabat tangan " +
                     "yang belum selesai");
  for (auto& ev : _events) {
    switch (ev.kind) {
      case engine::NetEventKind::Connect:
        _on_connect(ev.conn);
        break;
      case engine::NetEventKind::Disconnect:
        _on_disconnect(ev.conn);
        break;
      case engine::NetEventKind::Receive:
        _on_packet(ev.conn, ev.channel, ev.data);
        break;
    }
  }
  _expire_unsigned();
  _close_refused();
  _tick_parties();
  if (_clock.mono() >= _next_sweep) {
    _next_sweep = _clock.mono() + SWEEP_PERIOD;
    _sweep();
  }
  const double now = _clock.mono();
  // The first frame has no predecessor and gets 0 seconds; a clock that steps back also gives 0
  // instead of a negative step.
  const double dt = _last_frame < 0 ? 0.0 : std::max(0.0, now - _last_frame);
  _last_frame = now;
  _tick_matchmaking();
  _tick_rooms(dt);
  _flush_activity();
  _poll_erasure();
  for (auto& step : frame_steps)
    if (step) step();
  _flush_db(false);
  _db->pump();
  _host->flush();
}

void ArenaServer::_save_soon() {
  _dirty = true;
}

// Blocks until the current state has been written and returns whether the last write succeeded.
bool ArenaServer::save_now() {
  _db->finish_writes();
  _flush_db(true);
  _db->finish_writes();
  return !_db->last_write_failed();
}

// Starts a background save when something has changed. Without force it waits for SAVE_INTERVAL
// and for a running write to end; the work stays marked until then, so nothing is lost by
// returning early.
bool ArenaServer::_flush_db(bool force) {
  if (!_dirty && _pending_reports.empty()) return true;
  double now = _clock.mono();
  // Changes made while a write is in hand wait for the next one, which then holds them all.
  if (!force && (now - _last_save < SAVE_INTERVAL || _db->writing())) return true;
  _last_save = now;
  // The waiting reports move into this write and the dirty mark is cleared before it starts. A
  // change or report that arrives while the write runs therefore belongs to the next one and is
  // not mistaken for saved.
  std::vector<PendingReport> reports = std::move(_pending_reports);
  _pending_reports.clear();
  _dirty = false;
  Json checkpoint = _db->view("party_checkpoint");
  // Counts writes that carry unconfirmed reports; the callback lowers the count again whatever the
  // result.
  if (!reports.empty()) ++_outbox_holds;
  _db->save_async([this, reports, checkpoint](bool ok) {
    if (!reports.empty()) --_outbox_holds;
    _flushed(ok, reports, checkpoint);
  });
  return true;
}

void ArenaServer::_flushed(bool ok, const std::vector<PendingReport>& reports,
                           const Json& checkpoint) {
  if (ok) {
    _saved_checkpoint = checkpoint;
    // The reporter hears "ok" only now, when the report is known to be in the file.
    for (const auto& r : reports) _send(r.peer, protocol::ok("report"));
    return;
  }
  // The party checkpoint goes back to what the file holds, unless a later one replaced it since;
  // other changes stay in memory and reach the file with the next successful write. Reports are
  // withdrawn and refused.
  _dirty = true;
  if (_db->view("party_checkpoint") == checkpoint)
    _db->table("party_checkpoint") = _saved_checkpoint;
  for (const auto& r : reports) {
    Json& rows = _db->table("reports");
    // Walks from the newest row to the oldest and removes one match, so an equal earlier report
    // stays. With three rows the index takes the values 2, 1 and 0; testing before the decrement
    // keeps the unsigned index from wrapping.
    for (size_t i = rows.size(); i-- > 0;) {
      const Json& row = rows[i];
      if (engine::str_of(row, "from") == r.from && engine::str_of(row, "target") == r.target &&
          engine::num_of(row, "at") == r.at) {
        rows.erase(i);
        break;
      }
    }
    if (!r.outbox_key.empty()) _db->erase("activity_outbox", r.outbox_key);
    _err(r.peer, "report", "storage_unavailable");
  }
}

// Peer 0 stands for "no connection", which is what _peer_of returns for an absent account.
// Messages to a peer that is gone are dropped silently, so callers need not check first.
void ArenaServer::_send(uint64_t peer, const Json& msg) {
  if (peer == 0 || !_host) return;
  const auto* p = _host->peer(peer);
  if (!p || !p->connected()) return;
  _host->send(peer, engine::CHANNEL_RELIABLE, proto::encode(msg));
}

void ArenaServer::_send_acc(const std::string& account, const Json& msg) {
  uint64_t peer = _peer_of(account);
  if (peer) _send(peer, msg);
}

void ArenaServer::_err(uint64_t peer, const std::string& req, const std::string& code) {
  _send(peer, proto::error(req, code));
}

uint64_t ArenaServer::_peer_of(const std::string& account) const {
  auto it = _peer_of_acc.find(account);
  return it == _peer_of_acc.end() ? 0 : it->second;
}

std::string ArenaServer::_session(uint64_t peer) const {
  auto it = _sessions.find(peer);
  return it == _sessions.end() ? std::string() : it->second;
}

void ArenaServer::_set_status(const std::string& account, const std::string& status) {
  // A status is stored only for an account with a connection; _on_disconnect removes it again.
  if (_peer_of(account) != 0) _status[account] = status;
}

// An account counts as playing if this server's rooms hold it or if the optional in_running_room
// hook says so.
bool ArenaServer::_in_running_room(const std::string& account) const {
  if (_room_of_acc.count(account)) return true;
  return in_running_room ? in_running_room(account) : false;
}

// Trims blanks at both ends, then drops control characters, angle brackets, double quotes and
// backslashes. "  <Budi>  " becomes "Budi", and a name with nothing left becomes "Pemain". The
// length limit is applied to code points, so shortening cannot cut a UTF-8 character in half.
std::string ArenaServer::_clean_name(const std::string& raw) {
  std::u32string cps = engine::utf8_to_u32(raw);
  auto blank = [](char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f';
  };
  size_t a = 0, b = cps.size();
  while (a < b && blank(cps[a])) ++a;
  while (b > a && blank(cps[b - 1])) --b;
  std::u32string kept;
  for (size_t i = a; i < b; ++i) {
    char32_t c = cps[i];
    if (c < 32 || c == 127 || c == U'<' || c == U'>' || c == U'"' || c == U'\\') continue;
    kept.push_back(c);
  }
  if (kept.empty()) return "Pemain";
  if (kept.size() > proto::NAME_MAX_LEN) kept.resize(proto::NAME_MAX_LEN);
  return engine::u32_to_utf8(kept);
}

std::string ArenaServer::_new_public_id() {
  for (;;) {
    std::string id = "AR-";
    // Six picks out of 32 characters give about 1.07 billion ids; the loop draws again whenever an
    // id is already taken.
    for (int i = 0; i < 6; ++i) id.push_back(ID_ALPHABET[_rng.randi() % 32]);
    if (!_db->has_account(id)) return id;
  }
}

// Gives two hex digits per byte, so 32 bytes make the 64 characters that _hello expects of a
// token. The result is empty when no random bytes are available, and a caller creating a token
// must check for that.
std::string ArenaServer::_random_token_hex(size_t bytes) {
  auto r = engine::random_bytes(bytes);
  return r ? hex_of(*r) : std::string();
}

// ---- transport events and dispatch ----

void ArenaServer::_on_connect(uint64_t peer) {
  const auto* p = _host->peer(peer);
  std::string address = p ? p->address() : "";
  if (p && p->over_share()) {
    // Admitted by the transport only to hear why: its hello is answered with the refusal.
    _over_share.insert(peer);
    return;
  }
  // Counts the unsigned connections of this address before adding the new one: with a limit of 4,
  // the fifth is reset. Connections waiting for the writer have left _unsigned and are not
  // counted.
  int waiting = 0;
  for (const auto& [id, u] : _unsigned) waiting += u.address == address ? 1 : 0;
  if (waiting >= _opt.max_unsigned_per_address) {
    _log_refusal(address, "unsigned",
                 "peer " + std::to_string(peer) +
                     " ditolak: terlalu banyak koneksi belum masuk dari " + address);
    _reset_peer(peer);
    return;
  }
  // The stored time starts the hello deadline that _expire_unsigned checks.
  _unsigned[peer] = {_clock.mono(), address};
  _log("peer " + std::to_string(peer) + " terhubung");
}

void ArenaServer::_reset_peer(uint64_t peer) {
  // A reset frees the slot at once; a polite close would wait for a client that may never answer.
  _host->disconnect_now(peer);
  // Clears the peer's entries in the same call. Those include _unsigned and _closing, so a caller
  // must not be iterating over either table here.
  _on_disconnect(peer);
}

void ArenaServer::_log_refusal(const std::string& address, const std::string& kind,
                               const std::string& text) {
  const double now = _clock.mono();
  // Logs a kind of refusal at most once per REFUSAL_LOG_PERIOD for each address. Suppressed lines
  // leave the stored time alone, so a steady stream still produces one line per period instead of
  // going quiet.
  auto [it, fresh] = _refusals_logged.try_emplace(kind + ":" + address, now);
  if (!fresh && now - it->second < REFUSAL_LOG_PERIOD) return;
  it->second = now;
  _log(text);
}

void ArenaServer::_expire_unsigned() {
  double now = _clock.mono();
  // Collected first because _reset_peer removes entries from the table being walked. Peers whose
  // account check is still running are spared.
  std::vector<uint64_t> late;
  for (const auto& [peer, u] : _unsigned)
    if (now - u.since >= _opt.hello_deadline && !_verifying.count(peer)) late.push_back(peer);
  for (uint64_t peer : late) {
    _log("peer " + std::to_string(peer) + " ditutup: tidak ada hello");
    _reset_peer(peer);
  }
}

// A token bucket for each connection. If RATE_PER_SEC were 20, a new peer would start with 20
// tokens, gain 10 in half a second, and never hold more than 40, which allows a short burst after
// a pause. Refused packets still update the time, and the fraction gained is kept.
bool ArenaServer::_rate_ok(uint64_t peer) {
  double now = _clock.mono();
  auto [it, fresh] = _buckets.try_emplace(peer, Bucket{RATE_PER_SEC, now});
  Bucket& b = it->second;
  if (!fresh) b.tokens = std::min(2 * RATE_PER_SEC, b.tokens + (now - b.at) * RATE_PER_SEC);
  b.at = now;
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

void ArenaServer::_on_packet(uint64_t peer, uint8_t channel, const std::string& bytes) {
  // A refused connection stays open briefly so that it can read its error; what it sends meanwhile
  // is ignored.
  if (_closing.count(peer)) return;
  std::string acc = _session(peer);
  if (channel == engine::CHANNEL_UNRELIABLE) {
    // Channel 1 carries only inputs: a connection outside a room has nothing to send there, and
    // inside one the room's per-account window is charged before any parsing, without a token.
    ServerRoom* r = acc.empty() ? nullptr : _room_of(acc);
    if (!r || bytes.size() > proto::MAX_PACKET) return;
    // The count rises before parsing, so malformed inputs use up the window too.
    if (++r->in_count[acc] > INPUTS_PER_WINDOW) return;
    proto::Packet pk = proto::parse_packet(bytes);
    if (pk.status != proto::PacketStatus::Ok || pk.type != "in") return;
    auto h = _handlers.find("in");
    if (h != _handlers.end())
      h->second(peer, acc, pk.msg);
    else
      _room_input(acc, pk.msg, true);
    return;
  }
  if (bytes.size() > proto::MAX_PACKET) {
    _err(peer, proto::REQ_UNKNOWN, "too_large");
    return;
  }
  proto::Packet pk = proto::parse_packet(bytes);
  if (pk.status == proto::PacketStatus::Ok && pk.type == "in" && !acc.empty()) {
    // Inputs belong on channel 1; one on the reliable channel takes a token and is dropped.
    if (!_rate_ok(peer)) _err(peer, proto::REQ_UNKNOWN, "rate_limited");
    return;
  }
  if (!_rate_ok(peer)) {
    _err(peer, proto::REQ_UNKNOWN, "rate_limited");
    return;
  }
  if (pk.status != proto::PacketStatus::Ok) {
    _err(peer, proto::REQ_UNKNOWN, "bad_json");
    return;
  }
  const std::string& type = pk.type;
  // Must come before the sign-in check, since hello is the one message an unsigned connection may
  // send.
  if (type == "hello") {
    _hello(peer, pk.msg);
    return;
  }
  if (acc.empty()) {
    _err(peer, type, "not_authenticated");
    return;
  }
  double cd = social_cooldown(type);
  if (cd > 0) {
    // The key joins account and type, so each type waits on its own and reconnecting does not
    // shorten the wait. A report taken at 100 s blocks the next until 108 s; attempts in between
    // are refused without extending it.
    std::string key = acc + ":" + type;
    double now = _clock.mono();
    auto it = _cooldowns.find(key);
    if (it != _cooldowns.end() && now < it->second) {
      _err(peer, type, "rate_limited");
      return;
    }
    _cooldowns[key] = now + cd;
  }
  auto h = _handlers.find(type);
  if (h != _handlers.end()) {
    h->second(peer, acc, pk.msg);
    return;
  }
  if (!proto::is_client_type(type)) _err(peer, type, "unknown_type");
  // Known types whose module is not installed are dropped without an answer.
}

// Removes the peer's connection entries, then stops if it had no account. _creating is left alone,
// because _writer_answered clears it when the write ends. The session goes before the friends are
// notified, so the account already counts as disconnected by then.
void ArenaServer::_on_disconnect(uint64_t peer) {
  _buckets.erase(peer);
  _unsigned.erase(peer);
  _closing.erase(peer);
  _over_share.erase(peer);
  _verifying.erase(peer);
  _hello_backoff.forget_peer(peer);
  auto it = _sessions.find(peer);
  if (it == _sessions.end()) return;
  std::string acc = it->second;
  _sessions.erase(it);
  _peer_of_acc.erase(acc);
  _status.erase(acc);
  _log("akun " + acc + " terputus");
  // A running room deals with the absence itself. Outside one, a party member gets RECONNECT_GRACE
  // to return, and the party's queue is cancelled because a member is missing.
  if (_in_running_room(acc)) {
    _room_disconnect(acc);
    if (on_room_disconnect) on_room_disconnect(acc);
  } else if (Party* p = _party_of(acc)) {
    _graces[acc] = _clock.mono() + RECONNECT_GRACE;
    std::string pid = p->id;
    _queue_cancel(acc);
    _push_party(pid);
  }
  _notify_friends(acc);
}

void ArenaServer::_install_handlers() {
  // Wraps a member function that takes peer, account and message; handlers that need other
  // arguments are written out below.
  auto simple = [this](auto fn) {
    return [this, fn](uint64_t peer, const std::string& acc, const Json& msg) {
      (this->*fn)(peer, acc, msg);
    };
  };
  _handlers["profile"] = [this](uint64_t, const std::string& acc, const Json& msg) {
    _profile(acc, msg, false);
  };
  _handlers["search"] = simple(&ArenaServer::_search);
  _handlers["friend_req"] = simple(&ArenaServer::_friend_req);
  _handlers["friend_accept"] = [this](uint64_t peer, const std::string& acc, const Json& msg) {
    _friend_answer(peer, acc, msg, true);
  };
  _handlers["friend_decline"] = [this](uint64_t peer, const std::string& acc, const Json& msg) {
    _friend_answer(peer, acc, msg, false);
  };
  _handlers["friend_cancel"] = simple(&ArenaServer::_friend_cancel);
  _handlers["friend_remove"] = [this](uint64_t, const std::string& acc, const Json& msg) {
    _friend_remove(acc, proto::text_field(msg, "id"));
  };
  _handlers["block"] = [this](uint64_t, const std::string& acc, const Json& msg) {
    _block(acc, msg);
  };
  _handlers["unblock"] = [this](uint64_t, const std::string& acc, const Json& msg) {
    _unblock(acc, msg);
  };
  _handlers["report"] = simple(&ArenaServer::_report);
  _handlers["player_profile"] = simple(&ArenaServer::_player_profile);
  _handlers["party_invite"] = simple(&ArenaServer::_party_invite);
  _handlers["party_accept"] = [this](uint64_t peer, const std::string& acc, const Json& msg) {
    _party_join(peer, acc, proto::text_field(msg, "party_id"), true);
  };
  _handlers["party_reject"] = simple(&ArenaServer::_party_reject);
  _handlers["party_cancel_invite"] = simple(&ArenaServer::_party_cancel_invite);
  _handlers["party_code"] = [this](uint64_t peer, const std::string& acc, const Json&) {
    _party_code(peer, acc);
  };
  _handlers["party_join_code"] = simple(&ArenaServer::_party_join_code);
  _handlers["party_leave"] = [this](uint64_t peer, const std::string& acc, const Json&) {
    // Leaving is refused during a running match, so the party stays together until it ends.
    if (_in_running_room(acc)) {
      _err(peer, "party_leave", "party_busy");
      return;
    }
    _party_leave(acc);
  };
  _handlers["party_kick"] = simple(&ArenaServer::_party_kick);
  _handlers["party_visibility"] = simple(&ArenaServer::_party_visibility);
  _handlers["public_rooms"] = [this](uint64_t peer, const std::string& acc, const Json&) {
    _public_rooms(peer, acc);
  };
  _handlers["public_join"] = simple(&ArenaServer::_public_join);
  _handlers["party_ready"] = [this](uint64_t peer, const std::string& acc, const Json& msg) {
    // A missing or non-boolean value is refused here, so _party_ready can rely on the field.
    if (!proto::has_bool(msg, "ready")) {
      _err(peer, "party_ready", "bad_ready");
      return;
    }
    _party_ready(acc, msg);
  };
  _handlers["party_transfer"] = simple(&ArenaServer::_party_transfer);
  _handlers["queue_cancel"] = [this](uint64_t peer, const std::string& acc, const Json&) {
    if (!_is_party_leader(acc)) {
      _err(peer, "queue_cancel", "not_leader");
      return;
    }
    _queue_cancel(acc, "cancelled");
  };
  // A client cannot report a result; it is told that the server decides the match.
  _handlers["match_done"] = [this](uint64_t peer, const std::string&, const Json&) {
    _err(peer, "match_done", "server_authoritative");
  };
  _handlers["match_cancel_ack"] = [this](uint64_t, const std::string& acc, const Json& msg) {
    // Confirms that the client has seen the cancellation notice that _complete_hello sends at
    // sign-in.
    _db->acknowledge_cancelled_match(acc, proto::text_field(msg, "mid"));
  };
}

// ---- sign-in ----

bool ArenaServer::_account_creation_ok(uint64_t peer) {
  const auto* p = _host ? _host->peer(peer) : nullptr;
  std::string address = p ? p->address() : "";
  double now = _clock.mono();
  auto& log = _creations[address];
  while (!log.empty() && now - log.front() >= 60.0) log.pop_front();
  if (log.size() >= static_cast<size_t>(_opt.accounts_per_minute)) return false;
  log.push_back(now);
  return true;
}

// Counts the other signed-in connections of this peer's address. The peer itself and the
// connection this sign-in would replace are left out, so a player at the limit can still reconnect
// to their own account.
bool ArenaServer::_address_full(uint64_t peer, const std::string& acc) const {
  const auto* p = _host ? _host->peer(peer) : nullptr;
  if (!p) return false;
  // A sign-in that takes an account over from a connection of the same address frees that one.
  const uint64_t replaced = acc.empty() ? 0 : _peer_of(acc);
  int signed_in = 0;
  for (const auto& [other, other_acc] : _sessions) {
    if (other == peer || other == replaced) continue;
    const auto* op = _host->peer(other);
    if (op && op->address() == p->address()) ++signed_in;
  }
  return signed_in >= _opt.max_signed_per_address;
}

void ArenaServer::_refuse_address_full(uint64_t peer) {
  const auto* p = _host->peer(peer);
  const std::string address = p ? p->address() : std::string("?");
  _log_refusal(
      address, "signed",
      "peer " + std::to_string(peer) + " ditolak: terlalu banyak akun masuk dari " + address);
  _refuse_hello(peer);
}

void ArenaServer::_refuse_hello(uint64_t peer) {
  _err(peer, "hello", "too_many_sessions");
  // Closed a little later: a close in the same datagram burst would drop the error unread.
  _closing[peer] = _clock.mono() + CLOSE_AFTER_REFUSAL;
}

void ArenaServer::_close_refused() {
  const double now = _clock.mono();
  // The due peers are gathered first, since _reset_peer erases them from _closing.
  std::vector<uint64_t> due;
  for (const auto& [peer, at] : _closing)
    if (now >= at) due.push_back(peer);
  for (uint64_t peer : due) _reset_peer(peer);
}

// Decides which account a connection gets. The cheap refusals come first; then the token is looked
// up, and secure mode hands over to _secure_hello. Otherwise a known token signs in at once, while
// an unknown or missing one creates an account and waits for the disk. A connection that already
// has a session is ignored.
void ArenaServer::_hello(uint64_t peer, const Json& msg) {
  if (!_session(peer).empty()) return;
  // Such a connection was let in only to be told no, so neither its version nor its token is
  // examined.
  if (_over_share.count(peer)) return _refuse_hello(peer);
  // A missing version reads as -1 and is refused like a wrong one.
  if (proto::whole_field(msg, "v", -1) != proto::PROTO) {
    _err(peer, "hello", "version_mismatch");
    return;
  }

  // A hello while this connection's new account is being written is ignored.
  if (_creating.count(peer)) return;
  std::string acc;
  std::string token = proto::text_field(msg, "token");
  // The index is keyed by digest, so the received token is hashed before the lookup. An index
  // entry that points to an account which no longer exists counts as unknown.
  if (engine::utf8_to_u32(token).size() == 64) {
    const Json* owner = _db->find("token_index", engine::sha256_hex(token));
    if (owner && owner->is_string() && _db->has_account(owner->get<std::string>()))
      acc = owner->get<std::string>();
  }
  if (_opt.secure()) {
    // A second hello while this connection's account check runs is ignored.
    if (_verifying.count(peer)) return;
    if (_address_full(peer, acc)) return _refuse_address_full(peer);
    _secure_hello(peer, msg, acc);
    return;
  }
  // An account bound to a qev_uid cannot sign in here with its token alone; it needs the secure
  // transport, as does a hello that carries qev_access.
  if (msg.contains("qev_access") || (!acc.empty() && _db->account(acc)->contains("qev_uid"))) {
    _err(peer, "hello", "qev_transport_required");
    return;
  }
  // Checked before the creation limit, so a full address does not use up its allowance of new
  // accounts.
  if (_address_full(peer, acc)) return _refuse_address_full(peer);
  std::string new_token;
  if (acc.empty()) {
    if (!_account_creation_ok(peer)) {
      _err(peer, "hello", "rate_limited");
      return;
    }
    new_token = _random_token_hex(32);
    if (new_token.empty()) {
      _log("sumber acak tidak tersedia; hello ditolak");
      return;
    }
    acc = _new_public_id();
    Json rec = Json::object();
    rec["id"] = acc;
    rec["name"] = msg.contains("name") ? _clean_name(proto::text_field(msg, "name")) : "Pemain";
    rec["created"] = _clock.wall();
    rec["status"] = "active";
    // Only the token's digest is kept: a stolen database file cannot sign anyone in.
    const std::string digest = engine::sha256_hex(new_token);
    _db->add_account(acc, std::move(rec), digest);
    // The token must be on disk before the client keeps it: a token the file does not know
    // would sign into a new, empty account after a restart. The welcome waits for the writer;
    // the connection has said hello, so the hello deadline no longer runs for it meanwhile.
    _wait_for_writer(peer);
    // Everything is captured by value, because the message and the local strings are gone by the
    // time the writer answers.
    _db->save_async([this, peer, acc, digest, msg, new_token](bool ok) {
      _writer_answered(peer, ok);
      if (!ok) {
        // Takes the account and its token digest back out of memory, so the failed hello leaves
        // nothing behind and the client may try again.
        _db->drop_account(acc, digest);
        _err(peer, "hello", "storage_unavailable");
        return;
      }
      // The connection may have closed or signed in while the write ran; the welcome then has no
      // valid receiver.
      const auto* p = _host ? _host->peer(peer) : nullptr;
      if (!p || !p->connected() || !_session(peer).empty()) return;
      _complete_hello(peer, acc, msg, new_token, false);
    });
    return;
  }
  // For an existing account new_token is empty, which the welcome passes on; the client already
  // holds its token.
  _complete_hello(peer, acc, msg, new_token, false);
}

// Marks the peer so that a repeated hello is ignored, and sets its unsigned entry aside so that
// the deadline does not close it during the write. _writer_answered must follow in either outcome.
void ArenaServer::_wait_for_writer(uint64_t peer) {
  _creating.insert(peer);
  if (auto u = _unsigned.find(peer); u != _unsigned.end()) {
    _unsigned_waiting[peer] = u->second;
    _unsigned.erase(u);
  }
}

void ArenaServer::_writer_answered(uint64_t peer, bool ok) {
  _creating.erase(peer);
  auto w = _unsigned_waiting.find(peer);
  if (w == _unsigned_waiting.end()) return;
  // Refused: the connection is unsigned again, its deadline starting afresh.
  const auto* p = _host ? _host->peer(peer) : nullptr;
  // After a success nothing is put back, because the sign-in follows directly. A peer that has
  // left gets no entry either.
  if (!ok && p && _session(peer).empty()) _unsigned[peer] = {_clock.mono(), w->second.address};
  _unsigned_waiting.erase(w);
}

// Binds the connection to the account and sends the first state. Both the direct sign-in and the
// one that waited for the writer end here. The order matters to the client: welcome first, then
// social data and party, then a cancelled match, and last the return to a running room.
void ArenaServer::_complete_hello(uint64_t peer, const std::string& acc, const Json& msg,
                                  const std::string& new_token, bool verified) {
  // The newest sign-in wins. The older connection is told why and loses its session but stays
  // open; both directions of the mapping are removed before the new pair is stored.
  if (uint64_t old = _peer_of(acc); old != 0 && old != peer) {
    Json k = Json::object();
    k["t"] = "kicked";
    k["reason"] = "login_elsewhere";
    _send(old, k);
    _sessions.erase(old);
    _peer_of_acc.erase(acc);
    // The old connection is unsigned again and falls under the hello deadline.
    const auto* op = _host->peer(old);
    _unsigned[old] = {_clock.mono(), op ? op->address() : ""};
  }
  _sessions[peer] = acc;
  _peer_of_acc[acc] = peer;
  _status[acc] = _in_running_room(acc) ? "match" : "lobby";
  _unsigned.erase(peer);
  // Ends the reconnect grace, so the party place is not given up after the player has returned.
  _graces.erase(acc);

  // Stores the profile without pushing the party, since a party message sent here would arrive
  // before the welcome.
  _profile(acc, msg, verified, false);
  _save_soon();

  // The welcome comes first; the party (with this sign-in's profile) follows it.
  Json w = Json::object();
  w["t"] = "welcome";
  w["id"] = acc;
  w["token"] = new_token;
  w["name"] = engine::str_of(*_db->account(acc), "name", "Pemain");
  w["proto"] = proto::PROTO;
  w["allows_bots"] = _opt.allow_match_bots();
  w["ranked"] = _ranked.has_value();
  _send(peer, w);

  _push_social(acc);
  _notify_friends(acc);
  _ensure_party(acc);

  // The notice is sent at each sign-in while the entry exists, so losing the connection before the
  // client confirms does not lose the message.
  if (const Json* cancelled = _db->find("cancelled_matches", acc);
      cancelled && cancelled->is_string()) {
    Json m = Json::object();
    m["t"] = "match_cancelled";
    m["mid"] = *cancelled;
    m["reason"] = "server_restart";
    _send(peer, m);
  }
  _room_resume(peer, acc);
  if (on_signed_in) on_signed_in(peer, acc);
}

// Takes over the valid parts of a client's profile and skips the rest without an error. Name and
// level are accepted from anyone signed in, while skin and outfit of an account bound to a qev_uid
// change only through a verified call.
void ArenaServer::_profile(const std::string& account, const Json& msg, bool verified,
                           bool push_party) {
  Json* rec = _db->account(account);
  if (!rec || !msg.is_object()) return;
  // The copy lets an unchanged profile pass without causing a write.
  const Json before = *rec;
  bool accept = !rec->contains("qev_uid") || verified;
  if (msg.contains("name")) (*rec)["name"] = _clean_name(proto::text_field(msg, "name"));
  if (accept && msg.contains("skin") && msg["skin"].is_number()) {
    int64_t skin = engine::to_int(msg["skin"], -1);
    // Skins 60 to 62 are accepted without the catalog only when verified.
    if (_catalog.knows_skin(skin) || (verified && skin >= 60 && skin <= 62)) (*rec)["skin"] = skin;
  }
  if (msg.contains("level") && msg["level"].is_number()) {
    // Clamped as a real first, so that numbers beyond any whole type still land on 1 or 999.
    double level = std::clamp(msg["level"].get<double>(), 1.0, 999.0);
    (*rec)["level"] = static_cast<int64_t>(level);
  }
  if (accept && msg.contains("outfit") && msg["outfit"].is_object()) {
    const Json& in = msg["outfit"];
    // The outfit is rebuilt from nothing, so a slot the client leaves out, or fills with an
    // unknown item, ends up empty instead of keeping its old item.
    Json out = Json::object();
    for (const char* slot : OUTFIT_SLOTS) {
      auto it = in.find(slot);
      if (it == in.end() || !it->is_string()) continue;
      const std::string& item = it->get_ref<const std::string&>();
      if (_catalog.knows_item(slot, item) ||
          (verified && POLARIS_OUTFIT.count(slot) && POLARIS_OUTFIT.at(slot) == item))
        out[slot] = item;
    }
    // Adds the pass items whose slots are not in OUTFIT_SLOTS, such as profile_frame, which the
    // loop above never visits.
    if (verified) {
      for (const auto& [slot, item] : POLARIS_OUTFIT) {
        auto it = in.find(slot);
        if (it != in.end() && it->is_string() && it->get<std::string>() == item) out[slot] = item;
      }
    }
    (*rec)["outfit"] = std::move(out);
  }
  if (*rec != before) _save_soon();
  if (!push_party) return;
  if (Party* p = _party_of(account)) _push_party(p->id);
}

// Removes the account bound to this uid and returns whether the erasure started. It refuses while
// the account is in a running room, which still depends on it, so the caller has to try again
// later.
bool ArenaServer::_erase_local_account(const std::string& uid) {
  const Json* bound = _db->peek("qev_index", uid);
  if (!bound || !bound->is_string()) return false;
  std::string acc = bound->get<std::string>();
  if (_in_running_room(acc) || !_db->has_account(acc)) return false;
  const bool started = _db->erase_account(
      uid, [this] { return "erased-" + _random_token_hex(8); },
      [this](bool ok) {
        // A failed write put the account back: the file gets it again with the next write.
        if (!ok) _save_soon();
      });
  if (!started) return false;
  // The erasure is one step: from the moment the account is gone nothing of it is served, so no
  // message of its connection can bring it back while the write runs.
  _invites.erase(acc);
  if (_party_of(acc))
    _party_leave(acc, true);
  else
    _party_of_acc.erase(acc);
  _graces.erase(acc);
  _search_log.erase(acc);
  // Cooldown keys have the form account:type. Including the colon in the prefix keeps an account
  // whose id merely starts the same from being touched.
  for (auto it = _cooldowns.begin(); it != _cooldowns.end();)
    it = it->first.rfind(acc + ":", 0) == 0 ? _cooldowns.erase(it) : std::next(it);
  if (uint64_t peer = _peer_of(acc)) {
    // The session is removed before the reset, so _on_disconnect finds no account and neither
    // opens a new grace period nor notifies friends about an account that is gone.
    _sessions.erase(peer);
    _peer_of_acc.erase(acc);
    _status.erase(acc);
    _reset_peer(peer);
  }
  return true;
}

}  // namespace tumblo::server
