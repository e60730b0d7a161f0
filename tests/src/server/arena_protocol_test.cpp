/*
 * Checks the arena wire codec by itself and then behind a running server. Tables pin how raw bytes
 * become a status, a type and leniently read fields, and the exact text of built replies. A
 * mutator turns real messages into damaged ones; the codec test feeds them straight to the parser
 * and the field readers, and the server test sends them, with fixed awkward packets, from one
 * signed-in client and one that has not signed in. After that flood the server must still answer a
 * normal request and save a well-formed database.
 */
#include "src/arena/protocol/arena_protocol.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math/rng.hpp"
#include "tests/src/server/server_harness.hpp"

namespace tumblo::server::testing {
namespace {

namespace proto = tumblo::protocol;

TEST(ArenaProtocolEnvelope, ReadsSizeJsonAndType) {
  struct Case {
    std::string bytes;
    proto::PacketStatus status;
    const char* type;
  };
  // The fixed parts take 16 bytes, 14 before the padding and 2 after it, so 4080 letters make
  // exactly 4096, the largest size accepted.
  std::string exact = R"({"t":"x","p":")" + std::string(4096 - 16, 'a') + "\"}";
  ASSERT_EQ(exact.size(), 4096u);
  // The extra space keeps the JSON valid, so only its size of 4097 can refuse it. A null "t" is
  // accepted with an empty type, while an object without "t" counts as bad JSON.
  const Case cases[] = {
      {exact, proto::PacketStatus::Ok, "x"},
      {exact + " ", proto::PacketStatus::TooLarge, ""},
      {"", proto::PacketStatus::BadJson, ""},
      {"{\"t\":\"hello\"", proto::PacketStatus::BadJson, ""},
      {"[]", proto::PacketStatus::BadJson, ""},
      {"{\"type\":\"hello\"}", proto::PacketStatus::BadJson, ""},
      {"{\"t\":null}", proto::PacketStatus::Ok, ""},
      {"{\"t\":1.5}", proto::PacketStatus::Ok, "1.5"},
      {"{\"t\":true}", proto::PacketStatus::Ok, "true"},
      {"{\"t\":\"bad\xff\"}", proto::PacketStatus::BadJson, ""},
  };
  for (const auto& c : cases) {
    auto p = proto::parse_packet(c.bytes);
    EXPECT_EQ(p.status, c.status) << c.bytes.substr(0, 30);
    EXPECT_EQ(p.type, c.type) << c.bytes.substr(0, 30);
  }
}

TEST(ArenaProtocolFields, LenientTextAndWholeNumbers) {
  Json m = {{"s", "abc"}, {"n", 12}, {"r", 2.75}, {"b", true}, {"z", nullptr}, {"o", {{"k", 1}}}};
  EXPECT_EQ(proto::text_field(m, "s"), "abc");
  EXPECT_EQ(proto::text_field(m, "n"), "12");
  EXPECT_EQ(proto::text_field(m, "b"), "true");
  EXPECT_EQ(proto::text_field(m, "z"), "");
  EXPECT_EQ(proto::text_field(m, "missing"), "");
  EXPECT_EQ(proto::text_field(m, "o"), "{\"k\":1}");
  // The fraction is cut off, 2.75 to 2, and a value that is not a number gives the fallback, here
  // 7 for "abc".
  EXPECT_EQ(proto::whole_field(m, "r", 0), 2);
  EXPECT_EQ(proto::whole_field(m, "s", 7), 7);
  EXPECT_TRUE(proto::has_bool(m, "b"));
  EXPECT_FALSE(proto::has_bool(m, "n"));
  EXPECT_EQ(proto::req_for("friend_accept"), "friend_answer");
  EXPECT_EQ(proto::req_for("friend_decline"), "friend_answer");
  EXPECT_EQ(proto::req_for("search"), "search");
  EXPECT_TRUE(proto::is_client_type("in"));
  EXPECT_FALSE(proto::is_client_type("welcome"));
  // Comparing the dumped text also pins the key order: "t" comes first, which an alphabetical
  // order would not give.
  EXPECT_EQ(proto::error("?", "bad_json").dump(), R"({"t":"error","req":"?","code":"bad_json"})");
  EXPECT_EQ(proto::ok("queue_start", true).dump(), R"({"t":"ok","req":"queue_start","dup":true})");
  proto::PlayerCard c;
  c.id = "AR-AAAAAA";
  EXPECT_EQ(
      c.to_json().dump(),
      R"({"id":"AR-AAAAAA","name":"?","level":1,"skin":24,"public_uid":"","outfit":{},"stats":{"played":0,"wins":0}})");
}

// Mutations of real messages: byte flips, cuts, insertions and splices, with a fixed seed.
std::string mutate(engine::Rng& rng, const std::vector<std::string>& seeds) {
  std::string s = seeds[rng.randi() % seeds.size()];
  int edits = 1 + static_cast<int>(rng.randi() % 4);
  for (int e = 0; e < edits; ++e) {
    // An earlier cut or erase may have emptied the string, and the modulo by its size below would
    // then divide by zero.
    if (s.empty()) s = "{";
    // The position is below the size, so it is a valid index for the flip and a valid start for
    // the erase.
    size_t at = rng.randi() % s.size();
    switch (rng.randi() % 5) {
      case 0:
        s[at] = static_cast<char>(rng.randi() & 0xff);
        break;
      case 1:
        s.resize(at);
        break;
      case 2:
        // The literal holds 12 characters, the backslash counting as one, which is why the modulo
        // is 12.
        s.insert(at, 1, "{}[]\",:0-e\\u"[rng.randi() % 12]);
        break;
      case 3:
        s.insert(at, seeds[rng.randi() % seeds.size()]);
        break;
      default:
        // Asks for 1 to 8 characters; std::string::erase stops at the end when fewer are left.
        s.erase(at, 1 + rng.randi() % 8);
        break;
    }
  }
  return s;
}

const std::vector<std::string> SEEDS = {
    R"({"t":"hello","v":1,"token":"","name":"Ani","skin":24,"level":3,"outfit":{"hat":"cap"}})",
    R"({"t":"friend_req","to":"AR-ABCDEF"})",
    R"({"t":"party_join_code","code":"ABC234"})",
    R"({"t":"report","id":"AR-ABCDEF","reason":"spam"})",
    R"({"t":"in","mid":"m1","seq":5,"ax":-0.5,"jump":true})",
    R"({"t":"party_visibility","public":true})",
    R"({"t":"profile","name":"\u00d1o\u00f1o","outfit":{"trail":"polaris"}})",
};

TEST(ArenaProtocolFuzz, MutatedPacketsNeverBreakTheCodec) {
#if defined(NDEBUG)
  const int rounds = 2000000;
#else
  const int rounds = 100000;  // sanitizer and debug builds are about ten times slower
#endif
  engine::Rng rng(20240601);
  size_t ok = 0;
  for (int i = 0; i < rounds; ++i) {
    std::string bytes = mutate(rng, SEEDS);
    auto p = proto::parse_packet(bytes);
    if (p.status != proto::PacketStatus::Ok) continue;
    // The results below are thrown away: the point is that the readers return for whatever parses.
    // The final check on the count proves that they were reached at all.
    ++ok;
    for (const char* k : {"t", "to", "id", "name", "code", "token", "outfit"})
      proto::text_field(p.msg, k);
    proto::whole_field(p.msg, "v", 0);
    proto::encode(p.msg);
  }
  EXPECT_GT(ok, 0u);
}

TEST(ArenaServerBadInput, RandomAndHostilePacketsAreAnsweredOrDropped) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& signed_in = h.connect();
  ASSERT_FALSE(signed_in.hello("Ani").is_null());
  Client& stranger = h.connect();
  engine::Rng rng(99);
  // The 4097 and 60000 byte packets are over the size limit, while 4096 brackets are just within
  // it, so their nesting reaches the parser.
  const std::vector<std::string> hostile = {
      std::string(4097, 'a'),
      std::string(60000, '['),
      std::string(4096, '['),
      R"({"t":"friend_req","to":{"x":[1,2,3]}})",
      R"({"t":"party_kick","id":12})",
      R"({"t":"search","id":null})",
      R"({"t":"profile","name":["a"],"skin":"x","level":"y","outfit":[]})",
      R"({"t":"profile","skin":1e300,"level":-1e300})",
      R"({"t":"party_ready","ready":1})",
      R"({"t":"public_join","id":"P00000000"})",
      R"({"t":"block","id":"AR-ZZZZZZ"})",
      R"({"t":"hello","v":1,"token":"\u0000\u0000","name":"\ud83d\ude00\u0001"})",
  };
  for (int wave = 0; wave < 30; ++wave) {
    for (const auto& b : hostile) {
      signed_in.raw(b);
      stranger.raw(b);
    }
    for (int i = 0; i < 40; ++i) {
      std::string junk = mutate(rng, SEEDS);
      // The second argument alternates between 0 and 1, so mutated packets go out with both
      // values.
      signed_in.raw(junk, static_cast<uint8_t>(i % 2));
      std::string bytes(rng.randi() % 64, '\0');
      for (auto& c : bytes) c = static_cast<char>(rng.randi() & 0xff);
      stranger.raw(bytes);
    }
    h.clock.advance(2.5);
    h.settle(2);
  }
  h.settle();
  // The server still answers and its database file is a valid object of the known tables.
  h.clock.advance(3);
  Json r = signed_in.request({{"t", "public_rooms"}}, "public_rooms");
  EXPECT_EQ(r["t"], "public_rooms");
  ASSERT_TRUE(h.server->db().save());
  Json file = h.file_json();
  ASSERT_TRUE(file.is_object());
  // An equal count means that no key from the junk became a table of its own.
  EXPECT_EQ(file.size(), ArenaServerDb::TABLES.size());
  for (const auto& e : signed_in.all("error")) EXPECT_FALSE(engine::str_of(e, "code").empty());
}

}  // namespace
}  // namespace tumblo::server::testing
