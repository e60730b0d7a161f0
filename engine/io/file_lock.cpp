/*
 * Ties an exclusive flock on a file to the lifetime of an object. Acquiring opens and locks
 * without waiting, and a status other than Held comes with descriptor -1. Moving hands the
 * descriptor on and resets the source, so one lock is not closed by two objects.
 */
#include "engine/io/file_lock.hpp"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

FileLock FileLock::acquire(const std::string& path) {
  // Close-on-exec: a child process must not inherit (and so prolong) the lock.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return FileLock(-1, Status::Unavailable);
  int rc = 0;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) return FileLock(fd, Status::Held);
  // Read errno before close(), which may overwrite it.
  const Status status = errno == EWOULDBLOCK ? Status::Busy : Status::Unavailable;
  ::close(fd);
  return FileLock(-1, status);
}

FileLock::FileLock(FileLock&& other) noexcept
    : _fd(std::exchange(other._fd, -1)),
      _status(std::exchange(other._status, Status::Unavailable)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    _fd = std::exchange(other._fd, -1);
    _status = std::exchange(other._status, Status::Unavailable);
  }
  return *this;
}

FileLock::~FileLock() {
  release();
}

void FileLock::release() {
  if (_fd >= 0) ::close(_fd);  // closing the descriptor drops the flock
  _fd = -1;
  // Busy survives, so a failed acquire can still be told apart.
  if (_status == Status::Held) _status = Status::Unavailable;
}

}  // namespace engine
