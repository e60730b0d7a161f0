/*
 * Decides which servers and client ids the account client uses, and whether each value has a
 * usable form. for_platform starts from the build settings and sends them through with_staging
 * only for an Android debug build. The predicates test the stored strings when asked and change
 * nothing, so a malformed value stays in the struct until a caller asks about it.
 */
#include "src/account/account_config.hpp"

#include "engine/io/paths.hpp"
#include "engine/net/url.hpp"

namespace tumblo {
namespace {

constexpr std::string_view GOOGLE_CLIENT_SUFFIX = ".apps.googleusercontent.com";

}  // namespace

// Each key present replaces its base value and each absent one leaves it, so an object with only
// "environment" and "arena_port" changes the port and keeps the build's endpoint.
AccountConfig AccountConfig::with_staging(AccountConfig base, const engine::Json& staging) {
  if (!staging.is_object() || engine::str_of(staging, "environment") != "staging") return base;
  if (staging.contains("account_origin")) base.endpoint = engine::str_of(staging, "account_origin");
  if (staging.contains("arena_host")) base.arena_host = engine::str_of(staging, "arena_host");
  if (staging.contains("arena_port"))
    base.arena_port = static_cast<int>(engine::int_of(staging, "arena_port", DEFAULT_ARENA_PORT));
  if (staging.contains("google_web_client_id"))
    base.google_web_client_id = engine::str_of(staging, "google_web_client_id");
  if (staging.contains("pgs_client_id"))
    base.pgs_client_id = engine::str_of(staging, "pgs_client_id");
  if (staging.contains("legal_origin")) base.legal_origin = engine::str_of(staging, "legal_origin");
  return base;
}

AccountConfig AccountConfig::for_platform(bool android, bool debug_build,
                                          const std::string& staging_path) {
  AccountConfig c = build_settings();
  if (!android || !debug_build) return c;
  auto staging = engine::read_json(staging_path);
  // A staging file that cannot be read or parsed leaves the build settings as they are.
  return staging ? with_staging(std::move(c), *staging) : c;
}

bool AccountConfig::plain_loopback() const {
  // Parsed, never matched by prefix: "http://127.0.0.1:1@host" names the host after the "@".
  auto url = engine::parse_url(endpoint);
  // Request paths are appended straight to the endpoint, so a "?" or "#" in it would turn "/v1/me"
  // into part of a query or fragment.
  return url && url->scheme == "http" && !url->has_userinfo &&
         engine::is_loopback_host(url->host) && url->port != 0 &&
         url->rest.find_first_of("?#") == std::string::npos;
}

bool AccountConfig::is_configured() const {
  constexpr std::string_view HTTPS = "https://";
  if (endpoint.starts_with(HTTPS))
    return endpoint.size() > HTTPS.size() && endpoint[HTTPS.size()] != '/';
  return plain_loopback();
}

bool AccountConfig::google_client_usable() const {
  // The strict size comparison refuses the bare suffix, which has no id in front of it.
  return google_web_client_id.size() > GOOGLE_CLIENT_SUFFIX.size() &&
         google_web_client_id.ends_with(GOOGLE_CLIENT_SUFFIX);
}

bool AccountConfig::legal_origin_usable() const {
  constexpr std::string_view HTTPS = "https://";
  if (!legal_origin.starts_with(HTTPS)) return false;
  // A bare origin: a host (and port) with no path, so that "<origin>/" starts every address.
  const std::string_view host = std::string_view(legal_origin).substr(HTTPS.size());
  return !host.empty() && host.find_first_of("/?#@\\ ") == std::string_view::npos;
}

std::string AccountConfig::folder() const {
  return data_folder.empty() ? engine::user_dir() : data_folder;
}

}  // namespace tumblo
