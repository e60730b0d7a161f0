#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tumblo::server {

/// Settings of the arena server, fixed at start-up.
struct ServerOptions {
  /// Listening UDP port ("--port=").
  uint16_t port = 7350;
  /// Bind address; "" for all interfaces.
  std::string bind_address;
  /// Database file ("--db="); "" for "server_db.json" in the user data folder.
  std::string db_path;
  /// Seconds a queue that bots may fill waits for more humans ("--fill-wait=").
  double fill_wait = 15.0;
  /// Matches are never filled with bots ("--human-only").
  bool human_only = false;
  /// Arena id every match is played on while eligible ("--force-map="); "" for none.
  std::string force_map;
  /// Connections of one address that may wait unsigned at once ("--max-unsigned-per-address=").
  int max_unsigned_per_address = 8;
  /// Connections of one address that may be signed in at once ("--max-signed-per-address=").
  int max_signed_per_address = 8;
  /// Accounts one address may create per minute ("--accounts-per-minute=").
  int accounts_per_minute = 10;
  /// Seconds a connection may stay without a valid hello before it is closed.
  double hello_deadline = 10.0;

  /// Folder of the online arena maps (the one holding "v129" and the registry); "" for the
  /// packaged "data/arena".
  std::string arena_dir;
  /// Trusted roots (PEM file) for the account service's certificate; "" for the system store.
  std::string service_ca_file;

  /// QEV_ARENA_VERIFY_URL, trimmed; "" keeps the server in plain mode.
  std::string verify_url;
  /// QEV_ARENA_DTLS_KEY: path of the server's private key (PEM).
  std::string dtls_key;
  /// QEV_ARENA_DTLS_CERT: path of the server's certificate (PEM).
  std::string dtls_cert;
  /// QEV_ARENA_ACTIVITY_SECRET, trimmed. Never logged.
  std::string activity_secret;
  /// QEV_ARENA_MODERATION_SYNC is exactly "1".
  bool moderation_sync = false;
  /// QEV_ARENA_REWARD_SYNC is exactly "1" (effective only with the secret and the address).
  bool reward_sync_flag = false;
  /// QEV_RANKED_RULE_FILE, trimmed; "" for none.
  std::string ranked_rule_file;

  /// Reads the command-line options (recognised by prefix, a later repeat wins; others ignored).
  void read_args(const std::vector<std::string>& args);
  /// Reads the environment variables through `getenv` (null when unset).
  void read_env(const std::function<const char*(const char*)>& getenv);
  /// True when a verification address is configured (secure mode).
  bool secure() const { return !verify_url.empty(); }
  /// True when the verification address begins with "https://" and ends with "/v1/me".
  bool verify_url_valid() const;
  /// Reward sync is on: the flag, the activity secret and the verification address are all set.
  bool reward_sync() const { return reward_sync_flag && !activity_secret.empty() && secure(); }
  /// Bots may fill matches: not "--human-only" and no ranked rule.
  bool allow_match_bots() const { return !human_only && ranked_rule_file.empty(); }
};

/// `s` without blanks at both ends.
std::string trim_blanks(const std::string& s);

}  // namespace tumblo::server
