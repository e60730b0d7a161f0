#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Standard Base64 (alphabet "+/", "=" padding) of `bytes`.
std::string base64_encode(std::string_view bytes);
/// Decodes standard Base64 (padding optional); nothing on a character outside the alphabet,
/// misplaced padding or an impossible length.
std::optional<std::string> base64_decode(std::string_view text);
/// URL-safe Base64 (alphabet "-_") of `bytes`, without padding (32 bytes give 43 characters).
std::string base64url_encode(std::string_view bytes);
/// Decodes URL-safe Base64 without padding; nothing on any character outside "A-Za-z0-9-_" or an
/// impossible length.
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace engine
