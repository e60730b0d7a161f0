/*
 * Fills a string with OpenSSL random bytes, refusing counts above INT_MAX because RAND_bytes takes
 * its length as an int.
 */
#include "engine/io/random_bytes.hpp"

#include <climits>

#include <openssl/rand.h>

namespace engine {

std::optional<std::string> random_bytes(size_t n) {
  if (n > static_cast<size_t>(INT_MAX)) return std::nullopt;
  std::string out(n, '\0');
  if (n == 0) return out;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    return std::nullopt;
  }
  return out;
}

}  // namespace engine
