#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/rng.hpp"
#include "engine/net/enet_host.hpp"
#include "engine/net/http_client.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/arena/sim/arena_sim.hpp"
#include "src/server/arena_server_db.hpp"
#include "src/server/cosmetics_catalog.hpp"
#include "src/server/hello_backoff.hpp"
#include "src/server/ranked.hpp"
#include "src/server/server_clock.hpp"
#include "src/server/server_options.hpp"

namespace tumblo::server {

/// Members per party.
inline constexpr size_t MAX_PARTY = 4;
/// Life of a join code, seconds (wall clock).
inline constexpr double CODE_TTL = 600.0;
/// Life of a party invite, seconds (wall clock).
inline constexpr double INVITE_TTL = 120.0;
/// How long a disconnected member keeps its party place, seconds (monotonic).
inline constexpr double RECONNECT_GRACE = 60.0;
/// Longest queue wait where bots cannot fill, seconds.
inline constexpr double QUEUE_TIMEOUT = 120.0;
/// Token-bucket refill per second; the bucket holds at most twice this.
inline constexpr double RATE_PER_SEC = 12.0;
/// Searches per account per minute.
inline constexpr size_t SEARCH_PER_MIN = 20;
/// Seconds between expiry sweeps (monotonic).
inline constexpr double SWEEP_PERIOD = 10.0;
/// Seconds within which a stored report blocks another from the same reporter on the same target.
inline constexpr double REPORT_WINDOW = 86400.0;
/// Shortest time between two grouped database writes, seconds (monotonic). Changes and reports
/// of one interval share one write; reports are answered when it has happened.
inline constexpr double SAVE_INTERVAL = 0.5;
/// Connections the server accepts at once.
inline constexpr size_t MAX_CLIENTS = 64;
/// Unfinished transport handshakes a plain server holds at once, of all addresses: forged source
/// addresses cannot take the slots of connections that finished theirs.
inline constexpr size_t MAX_HANDSHAKES = 24;
/// Unfinished transport handshakes of one address on a plain server.
inline constexpr size_t HANDSHAKES_PER_ADDRESS = 3;
/// Milliseconds a plain server waits for a transport handshake to finish before it frees the slot.
inline constexpr uint32_t HANDSHAKE_DEADLINE_MS = 3000;
/// Seconds from match_found to the first step.
inline constexpr double MATCH_START_IN = 6.0;
/// Ruleset of every match.
inline constexpr const char* RULESET = "v129-sim-1";
/// Input packets per account per one-second window of a room.
inline constexpr int INPUTS_PER_WINDOW = 45;
/// Seconds without an accepted input after which a present human's runner stands still.
inline constexpr double INPUT_NEUTRAL_AFTER = 0.35;
/// Seconds an away human's runner waits before a bot takes it over.
inline constexpr double AWAY_BOT_AFTER = 5.0;
/// Largest step accumulator of a room, seconds.
inline constexpr double ROOM_ACC_CAP = 0.25;
/// Most simulation steps of one room per frame.
inline constexpr int ROOM_STEPS_PER_FRAME = 4;
/// Seconds between tries of storing a finished match that could not be stored.
inline constexpr double PERSIST_RETRY = 2.0;
/// Seconds a refused connection stays open so that its error arrives before the close.
inline constexpr double CLOSE_AFTER_REFUSAL = 0.5;
/// Seconds within which each kind of per-address refusal is logged once per address.
inline constexpr double REFUSAL_LOG_PERIOD = 60.0;
/// Seconds between erasure polls.
inline constexpr double ERASURE_PERIOD = 15.0;
/// Shortest wait before the next outbox delivery, seconds (doubled after each failure).
inline constexpr double OUTBOX_RETRY = 0.5;
/// Longest wait between outbox deliveries after failures, seconds.
inline constexpr double OUTBOX_RETRY_MAX = 60.0;
/// Definite refusals (4xx) after which an outbox row is set aside (kept, no longer sent).
inline constexpr int OUTBOX_REFUSALS_MAX = 3;
/// Bot names by bot number.
inline constexpr const char* BOT_NAMES[] = {"Bimo", "Cici", "Dodo", "Eno",
                                            "Fifi", "Gogo", "Hana", "Ipin"};
/// Letters of public account ids and join codes (no I, O, 0, 1).
inline constexpr const char* ID_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

/// Per-account cooldown of a social request type, seconds; 0 when the type has none.
double social_cooldown(std::string_view type);

/// A live party (memory only).
struct Party {
  /// "P" and 8 lower-case hex digits.
  std::string id;
  /// Leader's account id; always a member.
  std::string leader;
  /// One to four account ids in joining order.
  std::vector<std::string> members;
  /// Account id to readiness.
  std::map<std::string, bool> ready;
  /// Raised by one at every push.
  int64_t rev = 0;
  /// "idle", "queue" or "match".
  std::string state = "idle";
  /// Listed among public rooms.
  bool is_public = false;
  /// Creation order among live parties (public rooms list in this order).
  uint64_t order = 0;
};

/// A party waiting in the queue (memory only).
struct QueueEntry {
  std::string party_id;  ///< The queued party.
  double since = 0;      ///< Wall-clock Unix seconds when it joined.
};

/// A running match (memory only).
struct ServerRoom {
  std::string id;                                        ///< Match id.
  std::unique_ptr<sim::ArenaSim> sim;                    ///< The simulation.
  std::vector<std::string> humans;                       ///< Human account ids in roster order.
  std::map<std::string, int> acc_idx;                    ///< Human account to roster index.
  double start_at = 0;                                   ///< Monotonic time of the first step.
  double acc = 0;                                        ///< Step accumulator, seconds.
  std::map<std::string, double> away;                    ///< Account to monotonic time it left.
  std::map<std::string, int64_t> last_seq;               ///< Last accepted input sequence number.
  std::map<std::string, double> last_input_at;           ///< Monotonic time of the last input.
  std::map<std::string, int> in_count;                   ///< Packets in the current window.
  double in_win = 0;                                     ///< Seconds elapsed in the window.
  std::map<std::string, int> meaningful_inputs;          ///< Steps with a meaningful input.
  std::map<std::string, int64_t> meaningful_input_tick;  ///< Step of the last counted one.
  std::set<std::string> ranked_expired;                  ///< Came back too late to be rated.
  double persist_retry_at = 0;                           ///< No storing try before this.
  bool settling = false;                                 ///< Its result's write is in hand.
  bool ranked = false;                                   ///< Created under a ranked rule.
};

/// The verified profile of a studio account.
struct QevProfile {
  std::string id;                                    ///< Studio user id (UUID).
  std::string public_uid;                            ///< Ten-digit public uid.
  engine::Json appearance = engine::Json::object();  ///< `skin` and `outfit`.
};

/// The dedicated arena server: transport, dispatch, database, sign-in, social graph and parties.
/// Driven by poll(), one service-loop iteration per call; both clocks are injected.
class ArenaServer {
 public:
  /// Handler of one message type: connection, signed-in account, message.
  using Handler = std::function<void(uint64_t, const std::string&, const engine::Json&)>;
  /// Receiver of console lines (already prefixed with "[server] ").
  using LogFn = std::function<void(const std::string&)>;
  /// Exit code of every refused start-up.
  static constexpr int EXIT_FAILURE_CODE = 1;

  /// A server with `options`, reading time from `clock` (which must outlive it), validating
  /// cosmetics against `catalog`; console lines go to `log` (stdout when empty).
  ArenaServer(ServerOptions options, ServerClock& clock, CosmeticsCatalog catalog, LogFn log = {});
  ~ArenaServer();
  ArenaServer(const ArenaServer&) = delete;
  ArenaServer& operator=(const ArenaServer&) = delete;

  /// Runs the start-up steps; 0 when serving, else the process exit code. `getenv` reads the
  /// environment (std::getenv when empty).
  int start(const std::function<const char*(const char*)>& getenv = {});
  /// One iteration of the service loop; waits up to `timeout_ms` for the first network event.
  void poll(uint32_t timeout_ms = 0);
  /// Sends every queued packet now.
  void flush();
  /// Writes pending changes now and waits for every write; false when the last write failed.
  bool save_now();
  /// The final save at shutdown: waits for the writes in hand and writes what is pending; 0, or
  /// EXIT_FAILURE_CODE (logged) when the changes could not be written. The server stays usable
  /// for nothing but destruction afterwards.
  int stop();
  /// Bound UDP port (after start).
  uint16_t port() const;
  /// The options in force.
  const ServerOptions& options() const { return _opt; }
  /// The database.
  ArenaServerDb& db() { return *_db; }
  /// Registers (or replaces) the handler of a message type; the dispatch checks run first.
  void set_handler(const std::string& type, Handler handler);

  // Operations shared by the server's modules.
  /// Sends `msg` reliably on channel 0 if `peer` is a live connection.
  void _send(uint64_t peer, const engine::Json& msg);
  /// Sends `msg` to the account's connection, if it is online.
  void _send_acc(const std::string& account, const engine::Json& msg);
  /// Sends the error form with `req` and `code`.
  void _err(uint64_t peer, const std::string& req, const std::string& code);
  /// One console line: "[server] " and `text`.
  void _log(const std::string& text) const;
  /// A display name from any text: trimmed, unsafe characters removed, "Pemain" when empty, at
  /// most protocol::NAME_MAX_LEN characters.
  static std::string _clean_name(const std::string& raw);
  /// A fresh "AR-" account id that no account has.
  std::string _new_public_id();
  /// The account's connection, 0 when offline.
  uint64_t _peer_of(const std::string& account) const;
  /// The account of a signed-in connection, "" otherwise.
  std::string _session(uint64_t peer) const;
  /// Sets an online account's status ("lobby" or "match"); ignored for offline accounts.
  void _set_status(const std::string& account, const std::string& status);
  /// True when the account is in a running match room (match rooms answer; false until then).
  bool _in_running_room(const std::string& account) const;
  /// Hook answering whether an account is in a running match room.
  std::function<bool(const std::string&)> in_running_room;
  /// Hook told when a signed-in account in a running room drops (the room keeps its runner).
  std::function<void(const std::string&)> on_room_disconnect;
  /// Hook that removes a party from the queue (the queue's own bookkeeping).
  std::function<void(const std::string&)> on_queue_remove;
  /// Hook run at the end of every successful hello (match resume and the like).
  std::function<void(uint64_t, const std::string&)> on_signed_in;
  /// Steps of the service loop after the party timers (matchmaking, rooms, outbox, erasure poll),
  /// run in order once per poll.
  std::vector<std::function<void()>> frame_steps;

  // Presence, cards and social (presence.cpp, social.cpp).
  /// "offline", "match", "party" or "lobby".
  std::string _presence(const std::string& account) const;
  /// The PlayerCard of an account ("?" name when it does not exist).
  engine::Json _public(const std::string& account);
  /// True when either account blocks the other.
  bool _blocked_either(const std::string& a, const std::string& b);
  /// Sends the account its SocialSnapshot if it is online and exists.
  void _push_social(const std::string& account);
  /// Sends social to every online account that has `account` as a friend or recent player.
  void _notify_friends(const std::string& account);
  /// The SocialSnapshot message of an account.
  engine::Json _social_snapshot(const std::string& account);

  // Parties (party.cpp).
  /// The live party of an account, or null.
  Party* _party_of(const std::string& account);
  /// A live party by id, or null.
  Party* _party(const std::string& id);
  /// Sends the account's party, creating a solo party first when it has none.
  void _ensure_party(const std::string& account);
  /// Checkpoints, raises rev and sends PartyState to every member.
  void _push_party(const std::string& party_id);
  /// The account leaves its party; an online account gets a new solo party unless `no_solo`.
  void _party_leave(const std::string& account, bool no_solo = false);
  /// Whether the account leads its party.
  bool _is_party_leader(const std::string& account);
  /// Cancels the party's queue with `reason` when it is queued.
  void _queue_cancel(const std::string& account, const std::string& reason = "cancelled");
  /// Stores the checkpoint of every live party with more than one member when it changed.
  void _checkpoint_parties();
  /// Recreates the stored parties at start; members get the reconnect deadline.
  void _restore_parties();
  /// The PartyState message of a party.
  engine::Json _party_state(const Party& p);

  // Sign-in and erasure.
  /// The profile update of hello, profile and appearance_refresh; the party is told of the
  /// change unless `push_party` is false (a sign-in sends it after the welcome).
  void _profile(const std::string& account, const engine::Json& msg, bool verified,
                bool push_party = true);
  /// Removes an account bound to `uid` everywhere; false when skipped or the write failed.
  bool _erase_local_account(const std::string& uid);

  // Queue, matchmaking, rooms and results (matchmaking.cpp, rooms.cpp, results.cpp).
  /// Queue handler (also reached through rematch, answering under "queue_start").
  void _queue_start(uint64_t peer, const std::string& acc);
  /// One matchmaking pass (at most one match per call).
  void _tick_matchmaking();
  /// Takes a queue entry out with `reason`: through its leader's cancel, or directly when the
  /// party is gone.
  void _cancel_entry(const std::string& party_id, const std::string& reason);
  /// The eligible map pool: gate-passed maps, else the registry's, keeping maps that load.
  std::vector<std::string> _eligible_maps();
  /// Opens the room of a recorded match.
  void _open_room(const std::string& match_id, const engine::Json& info);
  /// Accepts or drops one input message of a signed-in account (counted in its window already
  /// when `counted`).
  void _room_input(const std::string& acc, const engine::Json& msg, bool counted);
  /// Steps every room by `dt` seconds of frame time.
  void _tick_rooms(double dt);
  /// Finishes a room whose simulation is over: settles, tells the players, removes it.
  void _finish_room(const std::string& match_id);
  /// Settles a match result and requests its write; `done` gets the outcome and the result as
  /// settled (after a failed write everything the settlement changed is back as it was).
  void _settle_match(const std::string& match_id, engine::Json result,
                     const std::vector<std::string>& humans,
                     std::function<void(bool, engine::Json)> done);
  /// _settle_match() that waits for the write; false (database unchanged) when it failed.
  bool _commit_match_result(const std::string& match_id, engine::Json& result,
                            const std::vector<std::string>& humans);
  /// Applies the ranked rating to a result (ranked matches of eight humans).
  void _apply_ranked_result(const std::string& match_id, engine::Json& result,
                            const std::vector<std::string>& humans);
  /// Whether two accounts may meet in a ranked match at wall time `now`.
  bool _ranked_eligible_opponents(const std::string& a, const std::string& b, double now);
  /// Returns a player to its party after a match.
  void _match_done(const std::string& acc, const std::string& match_id);
  /// Delivers the oldest due outbox row (one in flight at most).
  void _flush_activity();
  /// Runs the erasure poll when due.
  void _poll_erasure();
  /// The running room of an account, or null.
  ServerRoom* _room_of(const std::string& acc);
  /// Number of running rooms (tests).
  size_t room_count() const { return _rooms.size(); }
  /// Parties in the queue (tests).
  size_t queue_size() const { return _queue.size(); }
  /// A running room by match id, or null (tests).
  ServerRoom* room(const std::string& match_id);
  /// The ranked rule in force, or null on a casual server.
  const RankedRule* ranked_rule() const { return _ranked ? &*_ranked : nullptr; }
  /// Outbox rows set aside after definite refusals (tests).
  const std::set<std::string>& outbox_set_aside() const { return _outbox_aside; }
  /// Seconds the outbox waits after its last delivery (tests).
  double outbox_delay() const { return _outbox_delay; }

  /// Number of live parties (tests).
  size_t party_count() const { return _parties.size(); }
  /// Number of connections that have not signed in (tests).
  size_t unsigned_count() const { return _unsigned.size(); }
  /// Number of live transport connections, signed in or not (tests).
  size_t connection_count() const { return _host ? _host->connected_count() : 0; }
  /// The back-off of failed account checks (tests).
  const HelloBackoff& hello_backoff() const { return _hello_backoff; }

 private:
  struct Bucket {
    double tokens = 0;
    double at = 0;
  };
  struct Unsigned {
    double since = 0;
    std::string address;
  };
  struct Invite {
    std::string party_id;
    double exp = 0;
    std::string inviter;
  };
  struct Code {
    std::string party_id;
    double exp = 0;
  };

  struct PendingReport {
    uint64_t peer = 0;
    std::string from;
    std::string target;
    double at = 0;
    std::string outbox_key;
  };

  void _save_soon();
  bool _flush_db(bool force);
  void _flushed(bool ok, const std::vector<PendingReport>& reports, const engine::Json& checkpoint);
  void _room_settled(const std::string& match_id, bool ok, engine::Json result);
  void _wait_for_writer(uint64_t peer);
  void _writer_answered(uint64_t peer, bool ok);
  void _match_registered(const std::string& match_id, const engine::Json& info,
                         const std::vector<std::string>& parties,
                         const std::vector<std::string>& humans, bool ok);
  void _on_connect(uint64_t peer);
  void _on_disconnect(uint64_t peer);
  void _on_packet(uint64_t peer, uint8_t channel, const std::string& bytes);
  bool _rate_ok(uint64_t peer);
  void _install_handlers();
  void _expire_unsigned();
  void _close_refused();
  void _tick_parties();
  void _sweep();

  // Handlers.
  void _hello(uint64_t peer, const engine::Json& msg);
  void _search(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _friend_req(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _friend_answer(uint64_t peer, const std::string& acc, const engine::Json& msg, bool accept);
  void _friend_cancel(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _friend_remove(const std::string& acc, const std::string& other);
  void _block(const std::string& acc, const engine::Json& msg);
  void _unblock(const std::string& acc, const engine::Json& msg);
  void _player_profile(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _report(uint64_t peer, const std::string& acc, const engine::Json& msg);
  bool _can_report(const std::string& acc, const std::string& target);
  void _make_friends(const std::string& a, const std::string& b);
  void _party_invite(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _party_join(uint64_t peer, const std::string& acc, const std::string& party_id,
                   bool by_invite);
  void _party_reject(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _party_cancel_invite(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _party_code(uint64_t peer, const std::string& acc);
  void _party_join_code(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _party_kick(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _party_visibility(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _party_ready(const std::string& acc, const engine::Json& msg);
  void _party_transfer(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _public_rooms(uint64_t peer, const std::string& acc);
  void _public_join(uint64_t peer, const std::string& acc, const engine::Json& msg);
  bool _listed_for(const Party& p, const std::string& asker);
  std::string _new_party_id();
  Party& _create_party(const std::string& leader);
  void _apply_ready_rule(Party& p);
  bool _has_invite(const std::string& invitee, const std::string& party_id, bool unexpired);
  void _remove_invite(const std::string& invitee, const std::string& party_id);
  bool _invite_live(const std::string& invitee, const Invite& invite, double now);
  void _drop_party_invites(const std::string& party_id);
  void _drop_invites_from(const std::string& inviter, const std::string& invitee);
  void _withdraw_invites_between(const std::string& a, const std::string& b);
  void _age_out_reports();
  void _install_match_handlers();
  void _rematch(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _spectator_chaos(uint64_t peer, const std::string& acc, const engine::Json& msg);
  void _send_last_receipt(uint64_t peer, const std::string& acc);
  void _leaderboard(uint64_t peer, const std::string& acc);
  void _ranked_board(uint64_t peer, const std::string& acc);
  void _room_disconnect(const std::string& acc);
  void _room_resume(uint64_t peer, const std::string& acc);
  void _remember_recent(const std::vector<std::string>& humans);
  void _queue_activity(const std::string& key, engine::Json row);
  void _prune_settled();
  engine::Json _bot_row(int n) const;
  std::string _internal_url(const std::string& path) const;
  void _secure_hello(uint64_t peer, const engine::Json& msg, const std::string& token_acc);
  void _finish_secure_hello(uint64_t peer, const engine::Json& msg, const std::string& token_acc,
                            const std::optional<QevProfile>& prof);
  void _complete_hello(uint64_t peer, const std::string& acc, const engine::Json& msg,
                       const std::string& new_token, bool verified);
  void _verified_qev_profile(const std::string& token,
                             std::function<void(std::optional<QevProfile>)> done);
  std::string _resolve_qev_binding(const QevProfile& prof, const std::string& token_acc);
  void _refresh_account_appearance(uint64_t peer, const std::string& acc, const engine::Json& msg);
  bool _hello_backed_off(uint64_t peer);
  void _hello_failed(uint64_t peer);
  std::string _random_token_hex(size_t bytes);
  bool _account_creation_ok(uint64_t peer);
  bool _address_full(uint64_t peer, const std::string& acc) const;
  void _refuse_address_full(uint64_t peer);
  void _refuse_hello(uint64_t peer);
  void _reset_peer(uint64_t peer);
  void _log_refusal(const std::string& address, const std::string& kind, const std::string& text);

  ServerOptions _opt;
  ServerClock& _clock;
  CosmeticsCatalog _catalog;
  LogFn _log_fn;
  std::unique_ptr<ArenaServerDb> _db;
  std::unique_ptr<engine::EnetHost> _host;
  engine::Rng _rng;
  std::unordered_map<std::string, Handler> _handlers;
  std::vector<engine::NetEvent> _events;

  std::unordered_map<uint64_t, std::string> _sessions;
  std::unordered_map<std::string, uint64_t> _peer_of_acc;
  std::unordered_map<std::string, std::string> _status;
  std::unordered_map<uint64_t, Bucket> _buckets;
  std::unordered_map<std::string, double> _cooldowns;
  std::set<uint64_t> _verifying;
  std::map<uint64_t, Unsigned> _unsigned;
  std::map<uint64_t, double> _closing;
  std::set<uint64_t> _over_share;
  std::unordered_map<std::string, double> _refusals_logged;
  std::unordered_map<std::string, std::deque<double>> _creations;
  std::unordered_map<std::string, std::deque<double>> _search_log;

  std::map<std::string, Party> _parties;
  std::unordered_map<std::string, std::string> _party_of_acc;
  std::map<std::string, std::vector<Invite>> _invites;
  std::map<std::string, Code> _codes;
  std::map<std::string, double> _graces;
  uint64_t _party_order = 0;
  double _next_sweep = 0;
  bool _reports_full_logged = false;
  bool _dirty = false;
  bool _stopped = false;
  double _last_save = -1e18;
  // Connections whose sign-in waits for the write that holds their account, and their unsigned
  // entries (out of the hello deadline meanwhile).
  std::set<uint64_t> _creating;
  std::map<uint64_t, Unsigned> _unsigned_waiting;
  // Writes in hand that hold outbox rows not yet on disk (no delivery meanwhile).
  int _outbox_holds = 0;
  // A new match's registration is being written.
  bool _registering = false;
  engine::Json _saved_checkpoint = engine::Json::object();
  std::vector<PendingReport> _pending_reports;

  // Queue, rooms and results.
  std::optional<RankedRule> _ranked;
  std::unique_ptr<sim::ArenaCatalog> _maps;
  std::vector<int64_t> _trophies;
  std::deque<QueueEntry> _queue;
  std::deque<std::string> _recent_maps;
  std::map<std::string, std::unique_ptr<ServerRoom>> _rooms;
  std::unordered_map<std::string, std::string> _room_of_acc;
  std::map<std::string, engine::Json> _match_infos;
  double _last_frame = -1;
  std::string _snap_buf;

  // Account service calls.
  std::unique_ptr<engine::HttpClient> _http;
  bool _outbox_in_flight = false;
  double _outbox_next = 0;
  double _outbox_delay = OUTBOX_RETRY;
  std::map<std::string, int> _outbox_refusals;
  std::set<std::string> _outbox_aside;
  bool _erasure_in_flight = false;
  double _erasure_next = 0;
  std::string _erasure_cursor;
  HelloBackoff _hello_backoff;
};

}  // namespace tumblo::server
