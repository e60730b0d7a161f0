#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// 32-bit djb2 over the Unicode code points of UTF-8 text (h = h × 33 + c, starting at 5381).
uint32_t string_hash(std::string_view utf8);

/// Decodes UTF-8 into code points; malformed bytes decode as U+FFFD.
std::u32string utf8_to_u32(std::string_view utf8);
/// Encodes code points as UTF-8.
std::string u32_to_utf8(std::u32string_view cps);

}  // namespace engine
