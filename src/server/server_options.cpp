/*
 * Fills the server settings from the command line and the environment and checks the form of the
 * verification address. Command-line values that do not parse or fall outside their range are
 * skipped, so the previous value, at first the default, stays in force. Environment values are all
 * assigned on every read, and an unset variable becomes an empty string or false.
 */
#include "src/server/server_options.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tumblo::server {
namespace {

bool starts_with(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// The whole text must be one number: "80x", "+80" and "" all fail. On failure `out` must not be
// used, since a partly parsed value may already be in it.
bool parse_int(std::string_view s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// For " a " both positions are 1, which gives a length of 1; text made only of blanks returns "".
std::string trim_blanks(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  size_t a = s.find_first_not_of(ws);
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

void ServerOptions::read_args(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    std::string_view a = arg;
    long long n = 0;
    if (starts_with(a, "--port=")) {
      if (parse_int(a.substr(7), n) && n >= 0 && n <= 65535) port = static_cast<uint16_t>(n);
    } else if (starts_with(a, "--db=")) {
      db_path = std::string(a.substr(5));
    } else if (starts_with(a, "--fill-wait=")) {
      char* end = nullptr;
      std::string v(a.substr(12));
      double d = std::strtod(v.c_str(), &end);
      // Requires that strtod used up the whole text, and refuses negative, infinite and NaN waits.
      // The empty check is needed because strtod also stops at the terminator for "".
      if (end && *end == '\0' && !v.empty() && std::isfinite(d) && d >= 0) fill_wait = d;
    } else if (a == "--human-only") {
      human_only = true;
    } else if (starts_with(a, "--force-map=")) {
      force_map = std::string(a.substr(12));
    } else if (starts_with(a, "--max-unsigned-per-address=")) {
      if (parse_int(a.substr(27), n) && n >= 1 && n <= 64)
        max_unsigned_per_address = static_cast<int>(n);
    } else if (starts_with(a, "--max-signed-per-address=")) {
      if (parse_int(a.substr(25), n) && n >= 1 && n <= 64)
        max_signed_per_address = static_cast<int>(n);
    } else if (starts_with(a, "--accounts-per-minute=")) {
      if (parse_int(a.substr(22), n) && n >= 1 && n <= 100000)
        accounts_per_minute = static_cast<int>(n);
    }
  }
}

void ServerOptions::read_env(const std::function<const char*(const char*)>& getenv) {
  auto get = [&](const char* k) {
    const char* v = getenv(k);
    return v ? std::string(v) : std::string();
  };
  verify_url = trim_blanks(get("QEV_ARENA_VERIFY_URL"));
  dtls_key = get("QEV_ARENA_DTLS_KEY");
  dtls_cert = get("QEV_ARENA_DTLS_CERT");
  activity_secret = trim_blanks(get("QEV_ARENA_ACTIVITY_SECRET"));
  moderation_sync = get("QEV_ARENA_MODERATION_SYNC") == "1";
  reward_sync_flag = get("QEV_ARENA_REWARD_SYNC") == "1";
  ranked_rule_file = trim_blanks(get("QEV_RANKED_RULE_FILE"));
}

bool ServerOptions::verify_url_valid() const {
  std::string_view u = verify_url;
  constexpr std::string_view tail = "/v1/me";
  return starts_with(u, "https://") && u.size() > 8 + tail.size() &&
         u.substr(u.size() - tail.size()) == tail;
}

}  // namespace tumblo::server
