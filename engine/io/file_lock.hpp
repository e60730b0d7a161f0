#pragma once

#include <string>

namespace engine {

/// An advisory lock on a lock file, held until the object is destroyed. It keeps a second process
/// (or a second holder in the same process) from taking the same file; the lock dies with the
/// process, so a crash never leaves it stuck. The lock file itself is never removed.
class FileLock {
 public:
  /// What acquire achieved.
  enum class Status {
    Held,         ///< This object holds the lock.
    Busy,         ///< Someone else holds it.
    Unavailable,  ///< The lock file could not be opened or locked for another reason.
  };

  /// Creates `path` when missing and tries to lock it at once (never waits).
  static FileLock acquire(const std::string& path);

  /// Takes over the lock of `other`, which holds nothing afterwards.
  FileLock(FileLock&& other) noexcept;
  /// Releases this lock, then takes over the lock of `other`.
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  /// Releases the lock.
  ~FileLock();

  /// The outcome of acquire.
  Status status() const { return _status; }
  /// True while this object holds the lock.
  bool held() const { return _status == Status::Held; }
  /// Releases the lock now (nothing when it is not held).
  void release();

 private:
  FileLock(int fd, Status status) : _fd(fd), _status(status) {}
  int _fd = -1;
  Status _status = Status::Unavailable;
};

}  // namespace engine
