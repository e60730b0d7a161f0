/*
 * Feeds tables of text to engine::parse_url and engine::is_loopback_host and compares the answers
 * with expected values written beside each input. The tables share no state, and their checks
 * print the input so that a failing row can be found.
 */
#include "engine/net/url.hpp"

#include <gtest/gtest.h>

namespace {

TEST(UrlParse, SplitsSchemeUserinfoHostPortAndRest) {
  struct Case {
    const char* text;
    const char* scheme;
    bool userinfo;
    const char* host;
    int port;
    const char* rest;
  } cases[] = {
      {"http://127.0.0.1:8080", "http", false, "127.0.0.1", 8080, ""},
      {"HTTP://LocalHost/v1/me?x=1#f", "http", false, "localhost", -1, "/v1/me?x=1#f"},
      {"https://u:p@api.example.test:443/", "https", true, "api.example.test", 443, "/"},
      {"http://127.0.0.1:1@other-host:18091", "http", true, "other-host", 18091, ""},
      {"http://[::1]:9/a", "http", false, "::1", 9, "/a"},
      {"http://a@b@c.test", "http", true, "c.test", -1, ""},
      {"http://127.0.0.1#@other.test/v1", "http", false, "127.0.0.1", -1, "#@other.test/v1"},
  };
  for (const auto& c : cases) {
    auto u = engine::parse_url(c.text);
    ASSERT_TRUE(u) << c.text;
    EXPECT_EQ(u->scheme, c.scheme) << c.text;
    EXPECT_EQ(u->has_userinfo, c.userinfo) << c.text;
    EXPECT_EQ(u->host, c.host) << c.text;
    EXPECT_EQ(u->port, c.port) << c.text;
    EXPECT_EQ(u->rest, c.rest) << c.text;
  }
  EXPECT_EQ(engine::parse_url("http://u:p@h.test")->userinfo, "u:p");
}

// A port must be plain digits no greater than 65535, so an empty port, a sign or a trailing letter
// refuses the whole text.
TEST(UrlParse, RefusesMalformedAuthorities) {
  const char* bad[] = {
      "",
      "127.0.0.1:8080",
      "://127.0.0.1",
      "1http://127.0.0.1",
      "http://",
      "http://:8080",
      "http://user@",
      "http://127.0.0.1:",
      "http://127.0.0.1:65536",
      "http://127.0.0.1:123456",
      "http://127.0.0.1:80x",
      "http://127.0.0.1:+80",
      "http://127.0.0.1:-1",
      "http://127.0.0.1 :80",
      "http://127.0.0.1\\@other.test",
      "http://127.0.0.1\t.other.test",
      "http://[::1",
      "http://[]:80",
      "http://[::1]x",
      "http://::1]:80",
  };
  for (const char* t : bad) EXPECT_FALSE(engine::parse_url(t)) << t;
}

// The whole host has to match: any 127.x.y.z in four plain decimal parts passes, while short,
// octal, hex and IPv4-mapped spellings do not.
TEST(UrlParse, LoopbackHostsAreOnlyTheRealOnes) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {
      {"localhost", true},
      {"LOCALHOST", true},
      {"127.0.0.1", true},
      {"127.255.3.4", true},
      {"::1", true},
      {"0:0:0:0:0:0:0:1", true},
      {"localhost.", false},
      {"localhost.evil.test", false},
      {"127.0.0.1.evil.test", false},
      {"127.0.0.1evil", false},
      {"127.1", false},
      {"0177.0.0.1", false},
      {"0x7f.0.0.1", false},
      {"128.0.0.1", false},
      {"::2", false},
      {"::ffff:127.0.0.1", false},
      {"", false},
      {"evil-localhost", false},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::is_loopback_host(c.host), c.loopback) << c.host;
}

}  // namespace
