#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/future.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/io/json.hpp"
#include "engine/net/http_client.hpp"
#include "src/account/account_config.hpp"
#include "src/account/account_types.hpp"
#include "src/account/campaign_records_source.hpp"
#include "src/account/replay_outbox.hpp"
#include "src/account/secure_session_store.hpp"
#include "src/account/sign_in_bridges.hpp"
#include "src/shell/account_source.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// The global account service: the session with the studio's account service (sign-in, guest,
/// restore, rotation, logout), identity changes, deletion, cloud sync, the replay outbox and the
/// game-service gateways. It does nothing at start and stays "offline" until asked. Flows are
/// coroutines on the main thread; `_busy` admits one flow at a time. Secrets live only in memory
/// and in the secure store; nothing here logs them.
class QevAccount : public engine::Node, public AccountSource {
 public:
  /// Name of the service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "QevAccount";

  /// Status line of an unconfigured service.
  static constexpr const char* TEXT_OFFLINE_MODE =
      "Mode Offline — QEV Account belum dikonfigurasi.";
  /// Status line while online.
  static constexpr const char* TEXT_ONLINE = "Terhubung ke QEV Account.";
  /// Status line while a flow runs.
  static constexpr const char* TEXT_CONNECTING = "Menghubungkan...";
  /// Status line prefix of a failure (followed by last_error).
  static constexpr const char* TEXT_FAILED = "Gagal terhubung: ";
  /// Status line when signed out.
  static constexpr const char* TEXT_SIGNED_OUT = "Belum masuk.";

  /// A service with `config`, the secure store and the two sign-in bridges (each may be absent:
  /// desktop builds have none).
  explicit QevAccount(AccountConfig config, std::unique_ptr<SecureSessionStore> store = nullptr,
                      std::unique_ptr<GoogleSignInBridge> google = nullptr,
                      std::unique_ptr<PlayGamesBridge> play_games = nullptr);
  ~QevAccount() override;

  /// The service in `tree`, or null.
  static QevAccount* get(const engine::SceneTree& tree);

  // --- state (configuration, status, availability) ---
  /// The account state: "offline", "connecting", "online" or "error".
  const std::string& state() const { return _state; }
  /// The Indonesian message of the last flow that ended through _finish.
  const std::string& last_error() const { return _last_error; }
  /// The status line.
  std::string status_text() const override;
  /// True when the base address is usable.
  bool is_configured() const;
  /// State "online" with an access token and a profile in memory.
  bool is_online() const;
  /// is_online() and no flow running: the gate of the online features.
  bool wallet_server_available() const override;
  /// Same test as wallet_server_available (the campaign sync button).
  bool cloud_save_available() const;
  /// A copy of the signed-in profile; empty when signed out.
  engine::Json get_profile() const { return _profile; }
  /// The access token for the authenticated arena at `host`, or "".
  std::string arena_credential(std::string_view host) const;
  /// Host of the authenticated arena.
  std::string authenticated_arena_host() const { return _config.arena_host; }
  /// Port of the authenticated arena.
  int authenticated_arena_port() const { return _config.arena_port; }
  /// The configuration in use.
  const AccountConfig& config() const { return _config; }
  /// True while a flow runs.
  bool busy() const { return _busy; }
  /// True while the store and the service may disagree about the session.
  bool storage_blocked() const { return _storage_blocked; }
  /// True while a replay upload pass runs.
  bool campaign_uploading() const { return _campaign_uploading; }
  /// Makes the cloud sync read and merge into `campaign` (not owned) instead of the tree's
  /// campaign service; null returns to the service.
  void set_campaign(CampaignRecordsSource* campaign) { _campaign = campaign; }
  /// The campaign the cloud sync uses: the one set, else the "Campaign" service of the tree;
  /// null without either (the sync then sends no records and refuses the answer).
  CampaignRecordsSource* campaign();
  /// The client that carries every request (polled every frame).
  engine::HttpClient& http() { return _http; }

  /// Emitted on every state assignment, with the state.
  engine::Signal<std::string> state_changed;
  /// The final outcome of one replay run: (run_id, outcome text).
  engine::Signal<std::string, std::string> campaign_replay_finished;
  /// The outcome of one Play Games link attempt.
  engine::Signal<std::string> play_games_link_finished;

  // --- session flows ---
  /// Password sign-in (or the re-authentication of a "refresh_pending" identity).
  engine::Future<bool> login_qev(std::string identifier, std::string password);
  /// Creates, verifies and stores a guest account after consent to `docs`.
  engine::Future<bool> create_guest(engine::Json docs, bool terms, bool privacy);
  /// Verifies and holds the stored or pending session.
  engine::Future<bool> restore_session();
  /// Rotates the held session's tokens.
  engine::Future<bool> refresh_session();
  /// Ends the session on the service and clears the store.
  engine::Future<bool> logout();

  // --- campaign ---
  /// Merges the campaign records with the account's cloud copy.
  engine::Future<bool> sync_campaign();
  /// Opens a verified run for `uid` at campaign level key `level`; the run id, or "".
  engine::Future<std::string> begin_campaign_replay(std::string uid, std::string level);
  /// Stores a finished run's trace in the outbox; the outcome comes by campaign_replay_finished.
  void submit_campaign_replay(const std::string& uid, const std::string& run_id,
                              const std::string& trace);

  // --- game-service gateways (owner-checked; never change the account state) ---
  /// GET /v1/game/live with an empty command, else POST the command to /v1/game/live/action.
  engine::Future<ServiceReply> live_service_request(std::string owner_uid,
                                                    engine::Json command = engine::Json::object());
  /// GET /v1/game/economy for the account signed in now.
  engine::Future<ServiceReply> online_economy_snapshot();
  /// POST /v1/game/economy/history with the cursor.
  engine::Future<ServiceReply> online_economy_history(std::string owner_uid, std::string cursor);
  /// POST /v1/game/economy/action with the command.
  engine::Future<ServiceReply> send_economy_action(std::string owner_uid, engine::Json command);
  /// The season pass: an action when a command is given, else a season's history, else the
  /// current snapshot.
  engine::Future<ServiceReply> star_pass_request(std::string owner_uid, std::string season = "",
                                                 engine::Json command = engine::Json::object());
  /// GET /v1/game/arena/leaderboard for the account signed in now.
  engine::Future<ServiceReply> online_arena_leaderboard() override;

  // --- signed-out requests and legal documents ---
  /// Asks for a password reset mail.
  engine::Future<bool> request_password_reset(std::string email);
  /// Sets a new password with the mailed proof.
  engine::Future<bool> confirm_password_reset(std::string proof, std::string password);
  /// The current terms and privacy documents, or an empty object.
  engine::Future<engine::Json> registration_documents();
  /// Asks for a registration mail.
  engine::Future<bool> request_registration(std::string email, bool consent);
  /// Confirms a registration with the mailed proof.
  engine::Future<bool> confirm_registration(std::string proof, std::string username,
                                            std::string password, engine::Json docs, bool terms,
                                            bool privacy);
  /// Records the signed-in account's consent to the current documents.
  engine::Future<bool> accept_current_legal(engine::Json docs, bool terms, bool privacy);

  // --- e-mail verification, account information, Play Games ---
  /// Asks for a verification mail.
  engine::Future<bool> request_email_verification();
  /// Confirms the e-mail address with the mailed proof.
  engine::Future<bool> confirm_email_verification(std::string proof);
  /// {"methods", "legal"} of the signed-in account, or an empty object.
  engine::Future<engine::Json> account_management_snapshot();
  /// Online, a Play Games client id, and the bridge with its code request.
  bool play_games_available() const;
  /// Starts one Play Games link attempt; the outcome comes by play_games_link_finished.
  void link_play_games();

  // --- linking and Google ---
  /// The Google sign-in can run now.
  bool google_sign_in_available() const;
  /// Google can be linked to the signed-in account now.
  bool google_link_available() const;
  /// An e-mail login can be added to the signed-in Google-only account now.
  bool google_qev_link_available() const;
  /// Asks for the mail that protects a guest with e-mail and password.
  engine::Future<bool> request_guest_link(std::string email, bool consent);
  /// Protects the guest with e-mail and password, then signs in again as the same account.
  engine::Future<bool> confirm_guest_link(std::string email, std::string proof,
                                          std::string password, engine::Json docs, bool terms,
                                          bool privacy);
  /// Signs in again as the identity of a "refresh_pending" record.
  engine::Future<bool> recover_pending_identity(std::string identifier, std::string password);
  /// Google sign-in (the pending form for a "refresh_pending" record).
  engine::Future<bool> login_google(engine::Json docs, bool terms, bool privacy);
  /// Links Google to the signed-in account (which is then signed out).
  engine::Future<bool> link_google(std::string password, engine::Json docs, bool terms,
                                   bool privacy);
  /// Asks for the mail that adds an e-mail login to a Google-only account; the nonce, or "".
  engine::Future<std::string> request_google_qev_link(std::string email, bool consent);
  /// Adds the e-mail login, then signs in again with it as the same account.
  engine::Future<bool> confirm_google_qev_link(std::string email, std::string nonce,
                                               std::string proof, std::string password,
                                               engine::Json docs, bool terms, bool privacy);
  /// Unlinks Google, then signs in again by e-mail as the same account.
  engine::Future<bool> unlink_google(std::string password, bool consent);

  // --- deletion ---
  /// Configured and the record is "deletion_pending".
  bool has_pending_deletion() const;
  /// The deletion methods the account offers, in order ("guest", "qev", "google").
  std::vector<std::string> deletion_methods(const engine::Json& methods) const;
  /// Requests the deletion; the receipt, or an empty object.
  engine::Future<engine::Json> request_account_deletion(std::string method, std::string password,
                                                        bool consent);
  /// The pending deletion's receipt; acknowledging a completed one clears the device.
  engine::Future<engine::Json> account_deletion_status(bool acknowledge = false);
  /// Brings back an account whose deletion the service never accepted.
  engine::Future<bool> resume_after_unconfirmed_deletion();

  /// Polls the transport and counts the periodic upload pass down.
  void process(double dt) override;

  // --- internals shared by the flows (public for the tests of their rules) ---
  /// Starts a flow: false when busy or unconfigured; else busy, no message, "connecting".
  bool _begin();
  /// Ends a flow with `ok` and `message`; the state follows the token in memory.
  bool _finish(bool ok, const std::string& message = "");
  /// Assigns the state, schedules an upload pass on "online", emits state_changed.
  void _set_state(const std::string& value);
  /// Reads the stored record; {"state": "error"} without a store or a readable record.
  engine::Json _load_record() const;
  /// The HTTP request of one call: time-out, reply limit, headers in order (Accept, then
  /// Content-Type and the JSON body for every method but GET and the logout, then the bearer,
  /// then the operation secret of a /recoverable call, which is left out of the body).
  engine::HttpRequest _build_request(const std::string& path, const std::string& method,
                                     const engine::Json& payload, const std::string& bearer) const;
  /// One request; status 0 when unconfigured, unsent or not a completed, non-redirect reply.
  engine::Task _request_json(ServiceReply& out, std::string path, std::string method,
                             engine::Json payload = engine::Json::object(),
                             std::string bearer = "");
  /// GET /v1/me with `access`; the validated profile, or empty. `status` gets the status.
  engine::Task _read_profile(engine::Json& profile, std::string access, int* status = nullptr);

 private:
  template <class T>
  using Body = std::function<engine::Task(T&)>;
  template <class T>
  engine::Future<T> _launch(Body<T> body, T initial = T{});
  template <class T>
  engine::Task _drive(engine::Completion<T> done, Body<T> body, T initial);

  bool _store_has(SecureSessionStore::Op op) const;
  void _clear_session();
  void _forget_unverified_session();
  std::string _uid() const;
  engine::Task _owned_request(ServiceReply& out, std::string owner, std::string path,
                              std::string method, engine::Json payload);
  engine::Future<ServiceReply> _gateway(std::string owner, bool owner_given, std::string path,
                                        std::string method, engine::Json payload);

  // session (Part of sign-in, guest, restore, rotation, logout)
  engine::Task _accept_session(bool& ok, engine::Json body, engine::Json expected,
                               int* verification, bool verify_guest_first);
  engine::Task _sign_in(bool& ok, std::string path, engine::Json payload, int expected_status);
  engine::Task _resume_session_operation(bool& ok, engine::Json record);
  engine::Task _rotate_session(bool& ok, std::string token, engine::Json previous);
  engine::Task _login_qev(bool& ok, std::string identifier, std::string password);
  engine::Task _create_guest(bool& ok, engine::Json docs, bool terms, bool privacy);
  engine::Task _restore_session(bool& ok);
  engine::Task _logout(bool& ok);

  // campaign
  engine::Task _sync_campaign(bool& ok);
  engine::Task _begin_campaign_replay(std::string& run, std::string uid, std::string level);
  engine::Task _resume_campaign_uploads();
  void _schedule_upload_pass();

  // signed-out requests, legal, e-mail verification, Play Games
  engine::Task _unauthenticated_account_request(bool& ok, std::string path, engine::Json payload,
                                                int expected);
  engine::Task _email_verification_request(bool& ok, std::string path, engine::Json payload,
                                           int expected);
  engine::Json _legal_fields(const engine::Json& docs) const;
  static bool _has_docs(const engine::Json& docs);
  engine::Task _play_games_timer(std::string attempt);
  engine::Task _on_play_games_code(std::string attempt, std::string code);

  // linking and Google
  bool _google_native_available() const;
  engine::Task _native_google_token(std::string& token, std::string nonce);
  engine::Task _google_credentials(engine::Json& creds, std::string path, engine::Json body,
                                   std::string access);
  engine::Task _identity_change(bool& ok, std::string path, engine::Json payload,
                                std::string access, bool needs_linked, std::string failure_message);
  engine::Task _reauthenticate_pending_identity(bool& ok, std::string email, std::string password,
                                                engine::Json previous);

  // deletion
  engine::Task _account_deletion_status(engine::Json& out, bool acknowledge);

  AccountConfig _config;
  std::unique_ptr<SecureSessionStore> _store;
  std::unique_ptr<GoogleSignInBridge> _google;
  std::unique_ptr<PlayGamesBridge> _play_games;
  CampaignRecordsSource* _campaign = nullptr;
  ReplayOutbox _outbox;
  engine::HttpClient _http;

  std::string _state = "offline";
  std::string _last_error;
  std::string _access;
  std::string _refresh;
  engine::Json _profile = engine::Json::object();
  bool _busy = false;
  bool _storage_blocked = false;
  engine::Json _unverified_session = engine::Json::object();
  engine::Json _unverified_profile = engine::Json::object();

  bool _campaign_uploading = false;
  bool _upload_scheduled = false;
  double _campaign_retry_seconds = 30.0;

  std::string _play_games_attempt;
  std::string _play_games_access;
  engine::ScopedConnection _play_games_connection;
};

}  // namespace tumblo
