#pragma once

#include <string>

#include "engine/io/json.hpp"

namespace tumblo {

/// Indonesian number word for 1-10 ("satu", "dua", …); the digits beyond.
std::string number_word(int n);
/// The hint of a level card: the teaching goal, then the seal line when the level has seals,
/// with the lock line first when the level is not available.
std::string level_detail_hint(const engine::Json& level, bool available);

}  // namespace tumblo
