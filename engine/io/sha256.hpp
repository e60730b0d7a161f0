#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// SHA-256 of `bytes` as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);
/// SHA-256 of the file at `path` as 64 lower-case hex digits; nothing when it cannot be read.
std::optional<std::string> sha256_file_hex(const std::string& path);

}  // namespace engine
