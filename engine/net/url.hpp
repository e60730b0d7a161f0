#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The parts of an absolute URL ("scheme://userinfo@host:port/path?query#fragment").
struct Url {
  /// Scheme in lower case ("http", "https").
  std::string scheme;
  /// True when the authority carries user information (an "@" before the host).
  bool has_userinfo = false;
  /// User information as written, without its "@".
  std::string userinfo;
  /// Host in lower case; an IPv6 literal without its brackets.
  std::string host;
  /// Port number; -1 when the URL names none.
  int port = -1;
  /// Everything after the authority: path, query and fragment ("" when none).
  std::string rest;
};

/// Parses an absolute URL with an authority; nullopt when it is malformed: no "scheme://", blanks,
/// control characters or backslashes in it, an empty or badly bracketed host, a port that is not
/// 1 to 5 decimal digits of at most 65535.
std::optional<Url> parse_url(std::string_view text);

/// True when `host` (as parse_url gives it) is "localhost", a dotted IPv4 address in 127.0.0.0/8
/// or the IPv6 address ::1. Any other spelling (short or octal forms, names that only begin with
/// a loopback address) is not.
bool is_loopback_host(std::string_view host);

}  // namespace engine
