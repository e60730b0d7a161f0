#include "engine/io/json.hpp"

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/engine/io/temp_dir.hpp"

using engine::Json;

TEST(JsonParse, AnswersNothingInsteadOfThrowing) {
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
  EXPECT_TRUE((*back)["playtime"].is_number_float());

  engine::write_file(dir.file("trunc.json"), "{\"a\":");
  EXPECT_FALSE(engine::read_json(dir.file("trunc.json")).has_value());
  EXPECT_FALSE(engine::read_json(dir.file("missing.json")).has_value());
  engine::ScopedIoFaults guard;
  engine::IoFaults::fail_next(engine::IoOp::Write);
  EXPECT_FALSE(engine::write_json(dir.file("r.json"), Json::object()));
  EXPECT_EQ(engine::read_json(dir.file("r.json")), v);
}

TEST(JsonHelpers, KindsAndDefaults) {
  Json o = {{"w", 3.9}, {"n", -2}, {"s", "x"}, {"b", true}, {"o", {{"k", 1}}}, {"a", {1}}};
  EXPECT_EQ(engine::int_of(o, "w"), 3);
  EXPECT_EQ(engine::int_of(o, "s", 7), 7);
  EXPECT_DOUBLE_EQ(engine::num_of(o, "n"), -2.0);
  EXPECT_EQ(engine::str_of(o, "w", "d"), "d");
  EXPECT_TRUE(engine::bool_of(o, "b"));
  EXPECT_EQ(engine::obj_of(o, "a"), Json::object());
  EXPECT_EQ(engine::arr_of(o, "a"), Json::array({1}));
}
