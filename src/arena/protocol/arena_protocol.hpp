#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo::protocol {

/// Protocol version sent as `v` in hello and answered as `proto` in welcome.
inline constexpr int PROTO = 1;
/// Longest packet the server reads, bytes; longer ones draw "?" / too_large.
inline constexpr size_t MAX_PACKET = 4096;
/// Runners of one match: every roster, result and name list the server sends has at most this
/// many rows.
inline constexpr size_t MATCH_SIZE = 8;
/// Longest display name the server keeps, characters (code points).
inline constexpr size_t NAME_MAX_LEN = 16;
/// `req` of envelope errors raised before the message type is known.
inline constexpr const char* REQ_UNKNOWN = "?";

/// Outcome of reading one packet's envelope.
enum class PacketStatus {
  Ok,        ///< a JSON object with a `t` key
  TooLarge,  ///< longer than MAX_PACKET (not parsed)
  BadJson,   ///< not JSON, not an object, or no `t` key
};

/// One packet after its envelope was read.
struct Packet {
  /// Whether the envelope held.
  PacketStatus status = PacketStatus::BadJson;
  /// The message (an object when status is Ok; otherwise whatever parsed, or null).
  engine::Json msg;
  /// The message type: `t` as text ("" unless status is Ok).
  std::string type;
};

/// Reads the envelope of `bytes`: size first, then JSON, then the `t` key.
Packet parse_packet(std::string_view bytes);

/// A text field with the protocol's leniency: missing or null is "", a text is itself, any other
/// value is read as its JSON text form.
std::string text_field(const engine::Json& msg, std::string_view key);
/// A whole-number field: numbers are truncated, anything else gives `def`.
int64_t whole_field(const engine::Json& msg, std::string_view key, int64_t def);
/// True when `msg[key]` is present and a JSON boolean.
bool has_bool(const engine::Json& msg, std::string_view key);

/// True when `type` is a message the client may send.
bool is_client_type(std::string_view type);
/// The `req` that errors of handler `type` carry ("friend_answer" for friend_accept/decline).
std::string req_for(std::string_view type);

/// The error form: {"t":"error","req":req,"code":code}.
engine::Json error(std::string_view req, std::string_view code);
/// The acknowledgement form: {"t":"ok","req":req} with `dup` true when asked.
engine::Json ok(std::string_view req, bool dup = false);

/// JSON text of a message as it goes on the wire (invalid UTF-8 replaced, never throws).
std::string encode(const engine::Json& msg);

/// The public card of an arena account, the base of every player row the server sends.
struct PlayerCard {
  /// Arena account id ("AR-…" or "QEV-…").
  std::string id;
  /// Display name, "?" when the account no longer exists.
  std::string name = "?";
  /// Player level 1 to 999.
  int64_t level = 1;
  /// Skin id.
  int64_t skin = 24;
  /// Ten-digit public uid of the bound studio account, "" when unbound.
  std::string public_uid;
  /// Slot name to item id.
  engine::Json outfit = engine::Json::object();
  /// `played`, `wins` and, once settled, `trophies`.
  engine::Json stats = engine::Json::object();

  /// The card as a JSON object in the protocol's key order.
  engine::Json to_json() const;
};

}  // namespace tumblo::protocol
