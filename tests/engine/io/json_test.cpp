/*
 * Exercises JSON parsing, dumping, file access and the typed getters, all of which answer failure
 * with nothing, false or a default instead of an exception. Parsing is held to a nesting limit and
 * file reading to a size bound, each tested on both sides of its edge. The remaining parse tests
 * use the JSON library's own parser as the reference, so accepted text must give the same tree,
 * first for chosen snippets and then for the data files.
 */
#include "engine/io/json.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/engine/io/temp_dir.hpp"

using engine::Json;

TEST(JsonParse, AnswersNothingInsteadOfThrowing) {
  // Besides cut-off text, this covers a trailing comma, a second value after the first, a byte
  // that is not UTF-8, and a number too large for a double.
  const char* bad[] = {"", "{", "{\"a\":1", "[1,]", "nul", "{} {}", "\xff", "{\"a\":1e999}"};
  for (const char* t : bad) EXPECT_FALSE(engine::parse_json(t).has_value()) << t;
  auto v = engine::parse_json(" {\"b\": 1, \"a\": 2.5, \"c\": [true, null]} ");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->begin().key(), "b");  // order kept
  EXPECT_TRUE((*v)["b"].is_number_integer());
  EXPECT_TRUE((*v)["a"].is_number_float());
  EXPECT_EQ(engine::parse_json("[]"), Json::array());
}

TEST(JsonDump, CompactPrettyAndInvalidUtf8) {
  Json v = {{"z", 1}, {"a", {1, 2}}};
  EXPECT_EQ(engine::dump_json(v), "{\"z\":1,\"a\":[1,2]}");
  EXPECT_NE(engine::dump_json(v, 2).find("\n  \"z\": 1"), std::string::npos);
  // The byte FF cannot occur in UTF-8. It comes out as U+FFFD, whose bytes are EF BF BD, where the
  // library's default dump would throw.
  Json bad = std::string("ok\xff");
  EXPECT_EQ(engine::dump_json(bad), "\"ok\xEF\xBF\xBD\"");
}

TEST(JsonFiles, WriteThenReadAndFailures) {
  engine::testing::TempDir dir;
  Json v = {{"version", 4}, {"playtime", 0.0}};
  ASSERT_TRUE(engine::write_json(dir.file("r.json"), v));
  auto back = engine::read_json(dir.file("r.json"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, v);
  // The zero must be written with its decimal part; a plain 0 would read back as an integer.
  EXPECT_TRUE((*back)["playtime"].is_number_float());

  engine::write_file(dir.file("trunc.json"), "{\"a\":");
  EXPECT_FALSE(engine::read_json(dir.file("trunc.json")).has_value());
  EXPECT_FALSE(engine::read_json(dir.file("missing.json")).has_value());
  engine::ScopedIoFaults guard;
  // With the next write made to fail, the earlier file must survive whole: it still reads as v,
  // not as the empty object or a cut-off text.
  engine::IoFaults::fail_next(engine::IoOp::Write);
  EXPECT_FALSE(engine::write_json(dir.file("r.json"), Json::object()));
  EXPECT_EQ(engine::read_json(dir.file("r.json")), v);
}

TEST(JsonHelpers, KindsAndDefaults) {
  Json o = {{"w", 3.9}, {"n", -2}, {"s", "x"}, {"b", true}, {"o", {{"k", 1}}}, {"a", {1}}};
  // A float is cut towards zero, so 3.9 gives 3. A value of another kind is not converted: the
  // string gives the default 7, and the array asked for as an object gives an empty object.
  EXPECT_EQ(engine::int_of(o, "w"), 3);
  EXPECT_EQ(engine::int_of(o, "s", 7), 7);
  EXPECT_DOUBLE_EQ(engine::num_of(o, "n"), -2.0);
  EXPECT_EQ(engine::str_of(o, "w", "d"), "d");
  EXPECT_TRUE(engine::bool_of(o, "b"));
  EXPECT_EQ(engine::obj_of(o, "a"), Json::object());
  EXPECT_EQ(engine::arr_of(o, "a"), Json::array({1}));
}

namespace {

// Puts `inner` inside `depth` arrays: depth 2 with "1" gives [[1]].
std::string nested_arrays(int depth, std::string_view inner = "") {
  return std::string(static_cast<size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<size_t>(depth), ']');
}

}  // namespace

// Copying and writing a parsed value recurse over its depth: a deeper text is no JSON to us.
TEST(JsonParse, NestingDeeperThanTheLimitIsRefused) {
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  };
  const int max = engine::MAX_JSON_DEPTH;
  // In the last two rows the string ends right after an escaped backslash, so the brackets behind
  // it count. A scanner that took that quote as escaped would miss them. The outer array is one
  // level itself: max - 1 arrays inside it reach the limit exactly, and max go one past it.
  const Case cases[] = {
      {"arrays at the limit", nested_arrays(max), true},
      {"arrays one deeper", nested_arrays(max + 1), false},
      {"objects one deeper",
       [&] {
         std::string t;
         // Counting from 0 to max inclusive opens max + 1 objects.
         for (int i = 0; i <= max; ++i) t += "{\"k\":";
         t += "1";
         for (int i = 0; i <= max; ++i) t += "}";
         return t;
       }(),
       false},
      {"60,000 arrays under one key of a record",
       "{\"coins\":5,\"extra\":" + nested_arrays(60'000) + "}", false},
      {"brackets inside strings do not count",
       "{\"a\":\"" + std::string(1000, '[') + "\",\"b\":[\"\\\"[[[\"]}", true},
      {"escaped backslash before the closing quote", "[\"x\\\\\"," + nested_arrays(max - 1) + "]",
       true},
      {"escaped backslash, one deeper", "[\"x\\\\\"," + nested_arrays(max) + "]", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::parse_json(c.text).has_value(), c.parses) << c.name;
  }
  // Siblings do not add up: many containers side by side at a small depth are fine.
  std::string wide = "[";
  // Each element adds two levels to the outer array, so the depth stays at 3 although 20,001
  // arrays are opened.
  for (int i = 0; i < 10'000; ++i) wide += (i ? ",[[1]]" : "[[1]]");
  wide += "]";
  EXPECT_TRUE(engine::parse_json(wide).has_value());
}

TEST(JsonFiles, ReadJsonHoldsGameFilesToTheSizeBound) {
  engine::testing::TempDir dir;
  const std::string path = dir.file("big.json");
  // A valid JSON text just over the bound: a string padded with spaces.
  std::string text = "[\"x\"]" + std::string(engine::MAX_GAME_FILE_BYTES - 4, ' ');
  // The text before the padding is 5 bytes, so the whole is 5 + MAX_GAME_FILE_BYTES - 4, one byte
  // over.
  ASSERT_TRUE(engine::write_file(path, text));
  EXPECT_FALSE(engine::read_json(path).has_value());
  EXPECT_TRUE(engine::read_json(path, engine::UNBOUNDED_READ).has_value());
  // One space less makes the file exactly as long as the bound, which is still allowed.
  text.pop_back();
  ASSERT_TRUE(engine::write_file(path, text));
  EXPECT_TRUE(engine::read_json(path).has_value());
}

// The tree is the one the library's own parser builds: kinds, values, key order, repeated keys.
TEST(JsonParse, SameTreeAsTheLibraryParser) {
  // 300 entries share 200 names, so k0 to k99 appear twice, the second time with the values 200 to
  // 299.
  std::string many = "{";
  for (int i = 0; i < 300; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i % 200) + "\":" +
                                        std::to_string(i);
  many += "}";
  // The long integers are the largest unsigned and the smallest signed 64-bit values, then one
  // that fits neither and has to become a float.
  const std::string texts[] = {
      "0",
      "-12",
      "18446744073709551615",
      "-9223372036854775808",
      "99999999999999999999",
      "1.5e3",
      "-0.0",
      "\"a\\u00e9\\ud83d\\ude00\\n\"",
      "true",
      "null",
      "{}",
      "[]",
      "[[],{},[{}],{\"a\":[]}]",
      R"({"z":1,"a":{"y":[1,2.0,"3"],"b":null},"m":{"x":{}}})",
      R"({"a":1,"b":2,"a":3})",
      R"({"a":{"x":1},"a":{"y":2},"b":[],"a":[1]})",
      many,
      " \n\t{ \"sp\" : [ 1 , 2 ] } \r\n",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.substr(0, 60));
    const Json want = Json::parse(t);
    const std::optional<Json> got = engine::parse_json(t);
    ASSERT_TRUE(got.has_value());
    // Equality treats the integer 1 and the float 1.0 as the same, so the dumped text and the kind
    // are compared as well.
    EXPECT_EQ(*got, want);
    EXPECT_EQ(got->dump(), want.dump());
    EXPECT_EQ(got->type(), want.type());
  }
  // The game's own data files, as the library reads them.
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(TUMBLO_FIXTURE_DIR "/../../data")) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    const std::string text = engine::read_file(e.path().string()).value();
    // With exceptions off, text the library rejects comes back as discarded, and there is no
    // reference tree to compare with.
    const Json want = Json::parse(text, nullptr, false);
    if (want.is_discarded()) continue;
    SCOPED_TRACE(e.path().string());
    const std::optional<Json> got = engine::parse_json(text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->dump(), want.dump());
    ++files;
  }
  // Without this, a folder holding no usable JSON would let the test pass with nothing compared.
  EXPECT_GT(files, 0);
}
