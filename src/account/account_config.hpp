#pragma once

#include <string>

#include "engine/io/json.hpp"

namespace tumblo {

/// Deployment settings of the account client. The build settings (the CMake cache variables
/// TUMBLO_QEV_ENDPOINT, TUMBLO_QEV_ARENA_HOST, TUMBLO_QEV_GOOGLE_WEB_CLIENT_ID and
/// TUMBLO_QEV_LEGAL_ORIGIN) are empty by default, so the client runs unconfigured (offline)
/// unless a deployment sets them or an Android debug build finds the staging file.
struct AccountConfig {
  /// Packaged staging file, read only by Android debug builds.
  static constexpr const char* STAGING_FILE = "data/qev-staging-public.json";
  /// Default port of the authenticated arena.
  static constexpr int DEFAULT_ARENA_PORT = 7350;
  /// Reply body limit of ordinary calls, bytes.
  static constexpr size_t MAX_RESPONSE_BYTES = 65536;
  /// Reply body limit of the season-pass calls, bytes.
  static constexpr size_t MAX_STAR_PASS_BYTES = 131072;

  /// Base address (scheme, host, port) of the account service; "" when unconfigured.
  std::string endpoint;
  /// Host of the arena server that admits only signed-in accounts.
  std::string arena_host;
  /// Port of that arena server.
  int arena_port = DEFAULT_ARENA_PORT;
  /// Google OAuth web client id.
  std::string google_web_client_id;
  /// Play Games client id; without it Play Games linking is unavailable.
  std::string pgs_client_id;
  /// The operator's web-site origin every legal-document address begins with ("https://host");
  /// without a usable one every document answer is refused.
  std::string legal_origin;
  /// Time-out of an ordinary request, seconds.
  double request_timeout_s = 15.0;
  /// Time-out of a replay upload, seconds.
  double replay_timeout_s = 130.0;
  /// Longest wait for the Google sign-in sheet, seconds of tree time.
  double google_wait_s = 125.0;
  /// Longest wait for a Play Games code, seconds of tree time.
  double play_games_wait_s = 90.0;
  /// Period of the background replay upload pass, seconds of availability.
  double upload_retry_s = 30.0;
  /// Extra trusted roots (PEM) for the transport; "" for the system store.
  std::string ca_file;
  /// Folder of the replay outbox and the journals; "" for the user data folder.
  std::string data_folder;

  /// The build settings: service address, arena host, Google client id and legal-document
  /// origin as the build was configured (each empty by default).
  static AccountConfig build_settings();
  /// The build settings with the staging file applied when `android` and `debug_build` both
  /// hold and the file at `staging_path` parses to an object whose `environment` is "staging".
  static AccountConfig for_platform(bool android, bool debug_build,
                                    const std::string& staging_path);
  /// The build settings with the keys of an already parsed staging object applied (same gate on
  /// `environment`).
  static AccountConfig with_staging(AccountConfig base, const engine::Json& staging);

  /// True when the base address is usable: https, or http on a loopback address.
  bool is_configured() const;
  /// True when the base address parses as plain http to a loopback host ("localhost",
  /// 127.0.0.0/8, [::1]) without user information, query or fragment and with no port 0.
  bool plain_loopback() const;
  /// True when the legal origin is "https://" and a host with no path, query or user part.
  bool legal_origin_usable() const;
  /// True when the Google client id is not empty and ends with ".apps.googleusercontent.com".
  bool google_client_usable() const;
  /// The folder that holds the outbox and journals.
  std::string folder() const;
};

}  // namespace tumblo
