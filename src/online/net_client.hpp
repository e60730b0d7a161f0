#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/io/json.hpp"
#include "engine/net/enet_host.hpp"
#include "src/shell/arena_link.hpp"
#include "src/shell/social_source.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

class QevAccount;

/// The global arena network client ("Net" under the root): one connection to the arena server,
/// plain or over DTLS, the sign-in with `hello`, the arena tokens per server in a user-only file,
/// the server's latest social, party, queue, match and result state, and a signal for every
/// change. Main thread only; it holds no game logic.
class NetClient : public engine::Node, public SocialSource, public ArenaLink {
 public:
  /// Name of the service node under the root.
  static constexpr std::string_view NODE_NAME = SocialSource::NODE_NAME;
  /// The token file's name in the user data folder.
  static constexpr const char* TOKEN_FILE = "net_account.json";
  /// Default server host.
  static constexpr const char* DEFAULT_HOST = "127.0.0.1";
  /// Default server port.
  static constexpr int DEFAULT_PORT = 7350;
  /// Seconds from a connect (or the secure link's set-up) until `welcome` must have come.
  static constexpr double CONNECT_DEADLINE_S = 12.0;
  /// Seconds the secure handshake may take.
  static constexpr double SECURE_HANDSHAKE_S = 10.0;
  /// Largest message read from the server, bytes (a full social snapshot exceeds the server's
  /// own read limit).
  static constexpr size_t MAX_INCOMING = size_t{1} << 20;
  /// Most incoming friend requests kept of a `social` message (the oldest first, as the server
  /// holds them).
  static constexpr size_t MAX_FRIEND_REQUESTS = 50;
  /// Most recent players kept of a `social` message (the newest first).
  static constexpr size_t MAX_RECENT_PLAYERS = 12;
  /// Most public rooms passed on of a `public_rooms` message.
  static constexpr size_t MAX_PUBLIC_ROOMS = 8;
  /// Largest token file read at start, bytes; a file that would be longer is never written.
  static constexpr size_t MAX_TOKEN_FILE_BYTES = 256 * 1024;
  /// Toast of a match the server dropped on restart.
  static constexpr const char* TEXT_MATCH_CANCELLED =
      "Pertandingan dibatalkan setelah server dimulai ulang.";
  /// last_error when the account was signed in on another device.
  static constexpr const char* TEXT_KICKED = "Akun dipakai di perangkat lain";
  /// last_error when no welcome came in time.
  static constexpr const char* TEXT_TIMEOUT = "Percobaan koneksi Arena habis waktu.";
  /// last_error of a failed plain connect.
  static constexpr const char* TEXT_UNREACHABLE = "Server tidak dapat dihubungi";
  /// last_error when the server dropped a plain connection.
  static constexpr const char* TEXT_DROPPED = "Terputus dari server";
  /// last_error of a failed secure handshake.
  static constexpr const char* TEXT_UNVERIFIED =
      "Sertifikat atau koneksi Arena belum dapat diverifikasi.";
  /// last_error of a secure connect without an account credential.
  static constexpr const char* TEXT_SIGN_IN_FIRST =
      "Masuk ke QEV Account sebelum terhubung ke Arena.";
  /// last_error when the secure transport cannot be opened.
  static constexpr const char* TEXT_NO_TRANSPORT = "Transport Arena tidak dapat dibuka.";
  /// last_error when the secure link cannot be registered.
  static constexpr const char* TEXT_REGISTER_FAILED = "Registrasi peer DTLS gagal.";
  /// last_error when the credential is gone by the time `hello` is due.
  static constexpr const char* TEXT_SESSION_NEEDED = "Sesi QEV Account diperlukan.";

  /// A client whose token file is `token_path` (default: the user data folder's). `roots_file`
  /// names the trusted roots of the secure path ("" for the system's store; tests give a CA).
  explicit NetClient(std::string token_path = "", std::string roots_file = "");
  ~NetClient() override;

  /// The client in `tree`, or null.
  static NetClient* get(const engine::SceneTree& tree);

  // --- fields ---
  /// "offline", "connecting", "online" or "error".
  const std::string& state() const { return _state; }
  /// Host of the current or last connection.
  const std::string& host() const { return _host; }
  /// Its port.
  int port() const { return _port; }
  /// Arena account id of the last welcome.
  const std::string& account_id() const { return _account_id; }
  /// The last `social` message, kept whole.
  const engine::Json& social() const override { return _social; }
  /// The last `party` message; empty after every disconnect.
  const engine::Json& party() const { return _party; }
  /// "idle", "searching", "found" or a queue state of the server.
  const std::string& queue_state() const { return _queue_state; }
  /// Sets the queue state without a signal (the party screen drops a stale "found").
  void reset_queue_state(const std::string& s) { _queue_state = s; }
  /// The last `match_found` or `match_resume`.
  const engine::Json& last_match() const { return _last_match; }
  /// The last `match_result`.
  const engine::Json& last_result() const { return _last_result; }
  /// The last error: a client text or a server error code.
  const std::string& last_error() const { return _last_error; }
  /// From welcome: the server lets bots fill matches.
  bool allows_bots() const { return _allows_bots; }
  /// From welcome: the server runs ranked play.
  bool ranked_server() const override { return _ranked_server; }
  /// Profile name sent in hello and profile.
  const std::string& profile_name() const { return _profile_name; }
  /// Profile skin.
  int profile_skin() const { return _profile_skin; }
  /// Profile level.
  int profile_level() const { return _profile_level; }
  /// Profile outfit (slot to item id).
  const engine::Json& profile_outfit() const { return _profile_outfit; }

  // --- signals, in order ---
  /// Every change of state (a repeated "error" or "connecting" too).
  engine::Signal<std::string> state_changed;
  /// After welcome, with the account id.
  engine::Signal<std::string> welcomed;
  /// A `social` message replaced social().
  engine::Signal<>& social_changed() override { return _social_changed; }
  /// A `party` message replaced party().
  engine::Signal<> party_changed;
  /// `search_result` arrived (the message).
  engine::Signal<engine::Json> search_result;
  /// `player_profile` arrived (its profile).
  engine::Signal<engine::Json> player_profile_received;
  /// `ok` arrived (its req).
  engine::Signal<std::string> action_completed;
  /// `public_rooms` arrived (its rooms, empty when missing).
  engine::Signal<engine::Json> public_rooms_received;
  /// `party_code` arrived (its code).
  engine::Signal<std::string> party_code;
  /// The queue state changed (the new state).
  engine::Signal<std::string> queue_changed;
  /// `match_found` or `match_resume` arrived (the match).
  engine::Signal<engine::Json> match_found;
  /// A server error (req, code), or a kick from the party.
  engine::Signal<std::string, std::string> error;
  /// `snap` arrived (the snapshot).
  engine::Signal<engine::Json> snapshot;
  /// `match_result` arrived.
  engine::Signal<engine::Json> match_result;
  /// `match_cancelled` arrived with a match id.
  engine::Signal<std::string> match_cancelled;
  /// `arena_leaderboard` or `ranked_board` arrived (its entries).
  engine::Signal<engine::Json> arena_leaderboard_received;
  /// `match_receipt` arrived (the message).
  engine::Signal<engine::Json> match_receipt_received;

  // --- queries ---
  /// State is "online".
  bool is_online() const override { return _state == "online"; }
  /// Online over the secure transport: the server's verified cosmetics apply.
  bool uses_account_cosmetics() const override { return _secure && is_online(); }
  /// In a party led by this account.
  bool is_leader() const;

  // --- connection ---
  /// Connects to `h` (or the authenticated host, or the last host) and a positive `p`.
  void connect_to(const std::string& h = "", int p = 0);
  /// Closes the connection.
  void disconnect_net();
  /// Stores the profile and sends `profile` when online.
  void update_profile(const std::string& name, int skin, int level,
                      const engine::Json& outfit = engine::Json::object());
  /// Asks the server to re-read the account's cosmetics (secure and online only).
  void refresh_verified_appearance();
  /// Sends `msg` reliably on channel 0; nothing without a transport.
  void send(const engine::Json& msg);
  /// Sends `input` as `in` of match `mid` with the next sequence number, on channel 1.
  void send_input(const std::string& mid, const engine::Json& input);
  /// Handles one packet from the server (the connection's receive path; tests feed it).
  void handle_packet(std::string_view bytes);

  // --- requests ---
  /// Looks an account up.
  void search(const std::string& id) { _req("search", "id", id); }
  /// Sends a friend request.
  void friend_request(const std::string& id) { _req("friend_req", "to", id); }
  /// Accepts a friend request.
  void friend_accept(const std::string& id) { _req("friend_accept", "from", id); }
  /// Declines a friend request.
  void friend_decline(const std::string& id) { _req("friend_decline", "from", id); }
  /// Withdraws a friend request.
  void friend_cancel(const std::string& id) { _req("friend_cancel", "to", id); }
  /// Removes a friend.
  void friend_remove(const std::string& id) { _req("friend_remove", "id", id); }
  /// Asks for a player's profile.
  void request_player_profile(const std::string& id) { _req("player_profile", "id", id); }
  /// Blocks a player.
  void block(const std::string& id) { _req("block", "id", id); }
  /// Unblocks a player.
  void unblock(const std::string& id) { _req("unblock", "id", id); }
  /// Reports a player.
  void report_player(const std::string& id, const std::string& reason);
  /// Invites a player into the party.
  void invite(const std::string& id) { _req("party_invite", "to", id); }
  /// Accepts a party invitation.
  void accept_invite(const std::string& pid) { _req("party_accept", "party_id", pid); }
  /// Rejects a party invitation.
  void reject_invite(const std::string& pid) { _req("party_reject", "party_id", pid); }
  /// Withdraws an invitation.
  void cancel_invite(const std::string& id) { _req("party_cancel_invite", "to", id); }
  /// Asks for a join code.
  void make_code() { send({{"t", "party_code"}}); }
  /// Joins a party by code.
  void join_code(const std::string& code) { _req("party_join_code", "code", code); }
  /// Leaves the party.
  void leave_party() { send({{"t", "party_leave"}}); }
  /// Removes a member.
  void kick(const std::string& id) { _req("party_kick", "id", id); }
  /// Hands the lead over.
  void transfer_leader(const std::string& id) { _req("party_transfer", "id", id); }
  /// Lists the party publicly or not.
  void set_party_visibility(bool visible) { send({{"t", "party_visibility"}, {"public", visible}}); }
  /// Asks for the public rooms.
  void request_public_rooms() { send({{"t", "public_rooms"}}); }
  /// Joins a public room.
  void join_public_room(const std::string& id) { _req("public_join", "id", id); }
  /// Sets the own readiness.
  void set_ready(bool r) { send({{"t", "party_ready"}, {"ready", r}}); }
  /// Starts the queue.
  void queue_start() { send({{"t", "queue_start"}}); }
  /// Leaves the queue.
  void queue_cancel() { send({{"t", "queue_cancel"}}); }
  /// Asks for a rematch.
  void rematch(const std::string& mid) { _req("rematch", "mid", mid); }
  /// Uses a spectator item on a runner.
  void spectator_item(const std::string& mid, const std::string& target, const std::string& item);
  /// Asks for the arena leaderboard.
  void request_arena_leaderboard() override { send({{"t", "arena_leaderboard"}}); }
  /// arena_leaderboard_received, for the menus.
  engine::Signal<engine::Json>& leaderboard_signal() override { return arena_leaderboard_received; }
  /// state_changed, for the menus.
  engine::Signal<std::string>& state_signal() override { return state_changed; }
  /// Asks for the last result again.
  void request_last_result() { send({{"t", "last_match_result"}}); }

  /// Per frame: polls the connection, runs the secure handshake and the connect deadline.
  void process(double dt) override;
  /// Reads the token file and follows the account's sign-out.
  void ready() override;

  /// The token stored for `host_port` ("host:port"), "" when none (tests read it).
  std::string token_for(const std::string& host_port) const;

  /// Fault injection for tests: the next secure links cannot be registered.
  bool register_link_fails = false;

 private:
  struct Stored {
    std::string token;
    std::string id;
  };
  QevAccount* _account() const;
  double _now() const;
  std::string _key() const;
  void _req(const char* t, const char* key, const std::string& value);
  void _set_state(const std::string& s);
  void _fail(const std::string& why, const std::string& s = "error");
  void _load_tokens();
  bool _save_tokens();
  void _connect_secure();
  void _close_transport();
  void _on_link_up();
  bool _register_secure_link() const;
  void _send_hello();
  void _poll();
  void _on_message(const engine::Json& msg);
  void _secure_hello_error(const std::string& code);
  engine::Task _recover(uint64_t attempt, std::string uid);

  std::string _token_path;
  std::string _roots_file;
  std::string _state = "offline";
  std::string _host = DEFAULT_HOST;
  int _port = DEFAULT_PORT;
  std::string _account_id;
  engine::Json _social;
  engine::Json _party = engine::Json::object();
  std::string _queue_state = "idle";
  engine::Json _last_match = engine::Json::object();
  engine::Json _last_result = engine::Json::object();
  std::string _last_error;
  bool _allows_bots = true;
  bool _ranked_server = false;
  std::string _profile_name = "Pemain";
  int _profile_skin = 24;
  int _profile_level = 1;
  engine::Json _profile_outfit = engine::Json::object();
  engine::Signal<> _social_changed;

  std::map<std::string, Stored> _tokens;  // "host:port" -> token and id
  std::unique_ptr<engine::EnetHost> _transport;
  uint64_t _conn = 0;
  bool _linked = false;          // the connection completed its handshake
  bool _secure = false;          // the link runs over DTLS
  bool _handshaking = false;     // the secure link is being set up
  double _handshake_end = 0.0;
  bool _deadline_on = false;
  double _deadline = 0.0;
  uint64_t _attempt = 0;
  int64_t _seq = 0;
  bool _refresh_used = false;
  engine::ScopedConnection _account_watch;
};

}  // namespace tumblo
