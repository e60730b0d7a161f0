#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

/// `n` bytes from the system's cryptographic random source; nothing when it cannot deliver.
std::optional<std::string> random_bytes(size_t n);

}  // namespace engine
