#pragma once

#include <string>
#include <string_view>

#include "engine/io/json.hpp"
#include "src/shell/service_reply.hpp"

namespace tumblo {

/// True for exactly 43 characters of A-Z, a-z, 0-9, "-" and "_" (a token, proof or secret).
bool valid_token(const engine::Json& value);
/// True for text of 8-4-4-4-12 hexadecimal digits (either case) joined by "-".
bool valid_uuid(const engine::Json& value);
/// True for text of exactly ten digits 0-9.
bool valid_public_uid(const engine::Json& value);
/// True for 1 to 128 characters of A-Z, a-z, 0-9, "-" and "_" (a run id used in a file name).
bool valid_run_id(std::string_view value);
/// A new operation id: 32 cryptographic random bytes as unpadded URL-safe Base64 (43
/// characters); "" when the system has no random source.
std::string new_operation_id();
/// `text` without white space at both ends.
std::string strip_spaces(std::string_view text);

}  // namespace tumblo
