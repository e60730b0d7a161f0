/*
 * Checks the string hash against fixed values, and the UTF-8 conversion in both directions.
 */
#include "engine/math/string_hash.hpp"

#include <gtest/gtest.h>

using engine::string_hash;

// Each step is hash * 33 + code point, in 32 bits. The last row: 5381 * 33 + 0xE9 = 177806, then
// 177806 * 33 + 0x2603 = 5877329.
TEST(StringHashGolden, Djb2OverCodePoints) {
  struct Case {
    const char* text;
    uint32_t want;
  } cases[] = {
      {"", 5381u},
      {"daily:2026-12-31", 4088114557u},
      {"42:3", 2088398744u},
      {"\xC3\xA9\xE2\x98\x83", 5877329u},  // two code points, not five bytes
  };
  for (const auto& c : cases) EXPECT_EQ(string_hash(c.text), c.want) << c.text;
}

TEST(Utf8Codec, RoundTripsAndReplacesMalformedBytes) {
  std::string s = "Tumblo \xF0\x9F\x90\xB1 caf\xC3\xA9";
  EXPECT_EQ(engine::u32_to_utf8(engine::utf8_to_u32(s)), s);
  // The literal is split because b is a hex digit and would join the escape.
  auto bad = engine::utf8_to_u32("a\xFF" "b\xC3");
  ASSERT_EQ(bad.size(), 4u);
  EXPECT_EQ(bad[1], U'\uFFFD');
  EXPECT_EQ(bad[3], U'\uFFFD');
}
