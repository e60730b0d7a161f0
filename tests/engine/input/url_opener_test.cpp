/*
 * Checks both halves of opening a web address: is_openable_url() judges the text, and UrlOpener
 * starts a program with the address as its argument. The spawn test uses a small script as the
 * browser and reads back what it received.
 */
#include "engine/input/url_opener.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace engine {
namespace {

TEST(UrlOpenerCheck, OnlyWebAddressesAreAccepted) {
  struct Case {
    const char* url;
    bool ok;
  };
  // An accepted row has an http or https scheme in either case, a host, and no space or line
  // break. ":80" is a port without a host.
  const Case cases[] = {
      {"https://example.com/legal/terms", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/a?b=c#d", true},
      {"https://user@example.com/", true},
      {"https://", false},
      {"https:///path", false},
      {"https://:80/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"--help", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_openable_url(c.url), c.ok) << c.url;
}

TEST(UrlOpenerSpawn, AddressArrivesAsOneArgumentWithoutAShell) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(TUMBLO_TEST_OUTPUT_DIR) / "url_opener";
  fs::create_directories(dir);
  fs::path script = dir / "fake-browser";
  fs::path record = dir / "args.txt";
  // A record left by an earlier run could otherwise satisfy the check below.
  fs::remove(record);
  {
    std::ofstream f(script);
    f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);

  UrlOpener opener(script.string());
  // Shell metacharacters stay literal: no shell ever sees them.
  const std::string url = "https://example.com/a;touch${IFS}x&b=$(id)|c'\"";
  ASSERT_TRUE(opener.open(url)) << opener.last_error();
  // The program runs on its own after open() returns; without waiting, the record could be missing
  // or half written.
  opener.wait_all();
  std::ifstream in(record);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(dir / "x"));
  ASSERT_EQ(opener.opened().size(), 1u);

  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  // A refused address is not listed as opened.
  EXPECT_EQ(opener.opened().size(), 1u);

  UrlOpener missing((dir / "no-such-program").string());
  EXPECT_FALSE(missing.open("https://example.com"));
  EXPECT_FALSE(missing.last_error().empty());
}

}  // namespace
}  // namespace engine
