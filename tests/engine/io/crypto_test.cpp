/*
 * Checks the SHA-256, Base64 and random-byte helpers against fixed vectors and against each other.
 * Malformed text and unreadable files give an empty optional, not a partial result.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/base64.hpp"
#include "engine/io/files.hpp"
#include "engine/io/random_bytes.hpp"
#include "engine/io/sha256.hpp"
#include "tests/engine/io/temp_dir.hpp"

TEST(Sha256, KnownDigestsOfStringsAndFiles) {
  EXPECT_EQ(engine::sha256_hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(engine::sha256_hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  engine::testing::TempDir dir;
  // Larger than one read chunk, so the streaming path is exercised.
  std::string big(200000, 'q');
  engine::write_file(dir.file("big"), big);
  EXPECT_EQ(engine::sha256_file_hex(dir.file("big")), engine::sha256_hex(big));
  engine::write_file(dir.file("abc"), "abc");
  EXPECT_EQ(engine::sha256_file_hex(dir.file("abc")), engine::sha256_hex("abc"));
  EXPECT_FALSE(engine::sha256_file_hex(dir.file("missing")).has_value());
  EXPECT_FALSE(engine::sha256_file_hex(dir.path()).has_value());
}

TEST(Base64, StandardAndUrlSafeVectors) {
  // The last row is made of the 6-bit values 62, 63, 62 and 63, the two on which the standard and
  // URL-safe alphabets differ.
  struct Case {
    std::string bytes, standard, url;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {std::string("\xfb\xff\xbf", 3), "+/+/", "-_-_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::base64_encode(c.bytes), c.standard);
    EXPECT_EQ(engine::base64url_encode(c.bytes), c.url);
    EXPECT_EQ(engine::base64_decode(c.standard), c.bytes) << c.standard;
    EXPECT_EQ(engine::base64url_decode(c.url), c.bytes) << c.url;
  }
  EXPECT_EQ(engine::base64_decode("Zg"), "f");  // padding is optional
}

TEST(Base64, RejectsMalformedText) {
  // "Zh==" has the right shape, but h is 33 (100001) and its low four bits fall outside the
  // decoded byte. Accepting it would give "f" a second spelling beside "Zg==". "Zg=" shows that
  // padding may be absent but not incomplete.
  const char* bad_standard[] = {"Z", "Zg=", "Z===", "Zg==Zg==", "Zm9v!", "-_-_", "Zh==", "Zm9=A"};
  for (const char* t : bad_standard) EXPECT_FALSE(engine::base64_decode(t).has_value()) << t;
  // The URL-safe decoder takes no padding at all, so "Zg==" fails here.
  const char* bad_url[] = {"Z", "Zg==", "+/+/", "Zm 9", "Zh"};
  for (const char* t : bad_url) EXPECT_FALSE(engine::base64url_decode(t).has_value()) << t;
}

TEST(RandomBytes, LengthsAndOperationIdShape) {
  // Zero bytes is a success with an empty string, not a missing value.
  EXPECT_EQ(engine::random_bytes(0), std::string());
  auto a = engine::random_bytes(32);
  auto b = engine::random_bytes(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
  std::string id = engine::base64url_encode(*a);
  // 32 bytes are 256 bits; at 6 bits a character that takes 43 characters, unpadded.
  EXPECT_EQ(id.size(), 43u);
  EXPECT_EQ(
      id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);
}
