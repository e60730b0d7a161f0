#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace engine::testing {

/// Forty gigabytes: more than any machine that runs the tests could read into memory.
inline constexpr int64_t HUGE_FILE_BYTES = int64_t{40} << 30;

/// Makes `path` a sparse file of `bytes` zero bytes (ftruncate: no disk space is used); true on
/// success.
inline bool make_sparse_file(const std::string& path, int64_t bytes = HUGE_FILE_BYTES) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace engine::testing
