/*
 * Reads and writes the JSON messages exchanged with arena clients. Incoming bytes go through
 * parse_packet, which settles size, syntax and envelope, and the field readers then take values
 * from the message without throwing on a missing key or a wrong type. Replies are built as objects
 * by error, ok and PlayerCard::to_json, and encode turns them into text.
 */
#include "src/arena/protocol/arena_protocol.hpp"

#include <array>
#include <utility>

namespace tumblo::protocol {
namespace {

// The array size must match the number of names: one too many does not compile, while one too few
// leaves an empty entry that would make is_client_type accept an empty type.
constexpr std::array<std::string_view, 35> CLIENT_TYPES = {"hello",
                                                           "profile",
                                                           "appearance_refresh",
                                                           "search",
                                                           "friend_req",
                                                           "friend_accept",
                                                           "friend_decline",
                                                           "friend_cancel",
                                                           "friend_remove",
                                                           "block",
                                                           "unblock",
                                                           "report",
                                                           "player_profile",
                                                           "party_invite",
                                                           "party_accept",
                                                           "party_reject",
                                                           "party_cancel_invite",
                                                           "party_code",
                                                           "party_join_code",
                                                           "party_leave",
                                                           "party_kick",
                                                           "party_transfer",
                                                           "party_visibility",
                                                           "public_rooms",
                                                           "public_join",
                                                           "party_ready",
                                                           "queue_start",
                                                           "queue_cancel",
                                                           "rematch",
                                                           "match_done",
                                                           "match_cancel_ack",
                                                           "spectator_chaos",
                                                           "last_match_result",
                                                           "arena_leaderboard",
                                                           "in"};

}  // namespace

Packet parse_packet(std::string_view bytes) {
  Packet p;
  // The length is tested before parsing, so an oversized packet costs no parse work; exactly
  // MAX_PACKET bytes still pass.
  if (bytes.size() > MAX_PACKET) {
    p.status = PacketStatus::TooLarge;
    return p;
  }
  // Through parse_json: a peer's deeply nested message must not crash the copy that follows.
  auto parsed = engine::parse_json(bytes);
  // The status is left at its BadJson default on this return and the next, so Ok is set only once
  // the object and its t key are both confirmed.
  if (!parsed) {
    p.msg = nullptr;
    return p;
  }
  p.msg = std::move(*parsed);
  if (!p.msg.is_object() || !p.msg.contains("t")) return p;
  p.status = PacketStatus::Ok;
  // A t that is not a string still gives Ok: the number 5 becomes type "5" and null becomes an
  // empty type, neither of which is in CLIENT_TYPES.
  p.type = text_field(p.msg, "t");
  return p;
}

std::string text_field(const engine::Json& msg, std::string_view key) {
  if (!msg.is_object()) return "";
  auto it = msg.find(key);
  if (it == msg.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  // Numbers, booleans, arrays and objects come back as compact JSON, so true reads as "true". The
  // replace handler keeps invalid UTF-8 inside a nested text from throwing.
  return it->dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

int64_t whole_field(const engine::Json& msg, std::string_view key, int64_t def) {
  if (!msg.is_object()) return def;
  auto it = msg.find(key);
  // Text is not converted: "7" in quotes gives def, just as a missing key does.
  if (it == msg.end() || !it->is_number()) return def;
  return engine::to_int(*it, def);
}

bool has_bool(const engine::Json& msg, std::string_view key) {
  if (!msg.is_object()) return false;
  auto it = msg.find(key);
  return it != msg.end() && it->is_boolean();
}

bool is_client_type(std::string_view type) {
  for (auto t : CLIENT_TYPES)
    if (t == type) return true;
  return false;
}

// Accepting and declining a friend share one req name; other types are returned unchanged,
// including ones that is_client_type would refuse.
std::string req_for(std::string_view type) {
  if (type == "friend_accept" || type == "friend_decline") return "friend_answer";
  return std::string(type);
}

engine::Json error(std::string_view req, std::string_view code) {
  engine::Json m = engine::Json::object();
  m["t"] = "error";
  m["req"] = req;
  m["code"] = code;
  return m;
}

engine::Json ok(std::string_view req, bool dup) {
  engine::Json m = engine::Json::object();
  m["t"] = "ok";
  m["req"] = req;
  // The dup key is left out when false, so a reader has to treat its absence as false.
  if (dup) m["dup"] = true;
  return m;
}

std::string encode(const engine::Json& msg) {
  return msg.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

engine::Json PlayerCard::to_json() const {
  engine::Json c = engine::Json::object();
  c["id"] = id;
  c["name"] = name;
  c["level"] = level;
  c["skin"] = skin;
  c["public_uid"] = public_uid;
  c["outfit"] = outfit.is_object() ? outfit : engine::Json::object();
  // The defaults go into a copy, so the card's own stats stay as they were. Stats of {"wins":3}
  // are sent with wins 3 and played 0, and other keys such as trophies pass through untouched.
  engine::Json s = stats.is_object() ? stats : engine::Json::object();
  if (!s.contains("played")) s["played"] = 0;
  if (!s.contains("wins")) s["wins"] = 0;
  c["stats"] = std::move(s);
  return c;
}

}  // namespace tumblo::protocol
