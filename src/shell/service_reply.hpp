#pragma once

#include "engine/io/json.hpp"

namespace tumblo {

/// The answer of every account-service call: the HTTP status (0 when nothing was sent, the call
/// was not allowed, the transport failed or the owner changed) and the JSON object body.
struct ServiceReply {
  /// HTTP status, or 0.
  int status = 0;
  /// The answer's JSON object; empty when the answer was no object or there was none.
  engine::Json body = engine::Json::object();
};

}  // namespace tumblo
