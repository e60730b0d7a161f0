#include <string>

#include <gtest/gtest.h>

#include "engine/io/json.hpp"
#include "src/arena/protocol/arena_protocol.hpp"

namespace proto = tumblo::protocol;

// A peer's message nested deeper than any JSON the game reads is refused like one that is no JSON
// (copying the parsed value would recurse over its depth).
TEST(ArenaProtocolNesting, DeepMessagesAreBadJson) {
  auto nested = [](int depth) {
    return R"({"t":"in","p":)" + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + "}";
  };
  const int max = engine::MAX_JSON_DEPTH;
  const proto::Packet ok = proto::parse_packet(nested(max - 1));
  EXPECT_EQ(ok.status, proto::PacketStatus::Ok);
  EXPECT_EQ(ok.type, "in");
  const proto::Packet deep = proto::parse_packet(nested(max));
  EXPECT_EQ(deep.status, proto::PacketStatus::BadJson);
  EXPECT_TRUE(deep.msg.is_null());
  EXPECT_EQ(proto::parse_packet(nested(2000)).status, proto::PacketStatus::BadJson);
}
