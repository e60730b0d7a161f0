#pragma once

#include <cstdint>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// Unix seconds of an ISO time from the account service: fractional seconds are dropped, a final
/// "Z" or no zone reads as UTC, a numeric offset ("+07:00", "-0530") is applied. Text that does
/// not parse gives 0 (counts as ended).
int64_t iso_to_unix(std::string_view iso);

/// An amount of a service record: a whole number (an integral JSON number), else 0.
int64_t whole_amount(const engine::Json& value);
/// whole_amount of `obj[key]` (0 when `obj` is no object or lacks the key).
int64_t whole_of(const engine::Json& obj, std::string_view key);

/// The server's clock as a dialog keeps it: the snapshot's `server_time` (ms) and the local
/// seconds at which it arrived; now is that time plus the local seconds elapsed since.
struct ServerClock {
  double server_seconds = 0;  ///< `server_time` / 1000
  double local_at = 0;        ///< local seconds at arrival
  /// Server seconds at local time `local_now`.
  double now(double local_now) const { return server_seconds + (local_now - local_at); }
};

}  // namespace tumblo
