/*
 * Splits an absolute URL into its parts and tells whether a host means the local machine.
 * parse_url cuts from the outside in: scheme, then authority and rest, then user information, then
 * host and port. Any malformed piece ends the parse with nullopt, so a caller never gets a
 * half-filled Url.
 */
#include "engine/net/url.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

char lower(char c) {
  // The cast matters because tolower is undefined for negative values, which bytes above 0x7f have
  // where char is signed.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool scheme_char(char c, bool first) {
  if (std::isalpha(static_cast<unsigned char>(c))) return true;
  return !first &&
         (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
}

}  // namespace

std::optional<Url> parse_url(std::string_view text) {
  // Libraries disagree on blanks, control characters and backslashes (some read "\" as "/"), so a
  // URL holding any of them has no single meaning and is refused.
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '\\') return std::nullopt;
  }
  size_t sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  for (size_t i = 0; i < sep; ++i)
    if (!scheme_char(text[i], i == 0)) return std::nullopt;
  Url url;
  url.scheme = lowered(text.substr(0, sep));
  std::string_view after = text.substr(sep + 3);
  size_t end = after.find_first_of("/?#");
  std::string_view authority = after.substr(0, end);
  url.rest = end == std::string_view::npos ? std::string() : std::string(after.substr(end));
  // The last "@" divides: "u@v@host" gives user information "u@v" and host "host".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    url.has_userinfo = true;
    url.userinfo = std::string(authority.substr(0, at));
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  bool has_port = false;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    // A close at index 1 means empty brackets, "[]".
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    host = authority.substr(1, close - 1);
    std::string_view tail = authority.substr(close + 1);
    if (!tail.empty()) {
      if (tail.front() != ':') return std::nullopt;
      has_port = true;
      port = tail.substr(1);
    }
  } else {
    // Splitting at the first colon refuses an IPv6 address without brackets: "::1" leaves an empty
    // host.
    size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      has_port = true;
      port = authority.substr(colon + 1);
    }
    if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  if (has_port) {
    // Five digits keep n at 99999 or less, so the sum cannot overflow before the range test.
    // "host:" is refused, while "00080" gives 80.
    if (port.empty() || port.size() > 5) return std::nullopt;
    int n = 0;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n > 65535) return std::nullopt;
    url.port = n;
  }
  url.host = lowered(host);
  return url;
}

bool is_loopback_host(std::string_view host) {
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string h(host);
  if (lowered(h) == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

}  // namespace engine
