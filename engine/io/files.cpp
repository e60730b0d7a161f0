/*
 * File and folder operations that report failure through their results, built on POSIX calls where
 * durability matters and std::filesystem elsewhere. The atomic writers fill a temporary sibling,
 * flush and close it, then rename it over the target and flush the folder; that order keeps the
 * name from pointing at data not yet on disk. Two process-wide states serve tests: countdowns that
 * make a chosen operation fail, and a list of recorded steps. The operations consult both as they
 * go, so moving a call here changes what tests see.
 */
#include "engine/io/files.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/io/paths.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Per kind: how many operations may still pass before the armed one fails; -1 when disarmed.
struct FaultState {
  // Indexed by the value of IoOp, so a new kind of operation needs another entry here.
  std::array<int, 6> countdown{-1, -1, -1, -1, -1, -1};
};

FaultState& faults() {
  static FaultState state;
  return state;
}

int slot(IoOp op) {
  return static_cast<int>(op);
}

}  // namespace

void IoFaults::fail_next(IoOp op, int skip) {
  // A negative skip is raised to 0, because a negative countdown means disarmed.
  faults().countdown[slot(op)] = std::max(skip, 0);
}

void IoFaults::clear() {
  faults().countdown.fill(-1);
}

bool IoFaults::armed(IoOp op) {
  return faults().countdown[slot(op)] >= 0;
}

// With a skip of 2 the countdown goes 2, 1, 0 over two passing calls; the third call fails and
// disarms the slot, so later ones pass again.
bool IoFaults::take(IoOp op) {
  int& n = faults().countdown[slot(op)];
  if (n < 0) return false;
  if (n == 0) {
    n = -1;
    return true;
  }
  --n;
  return false;
}

namespace {

struct TraceState {
  bool on = false;
  std::vector<IoEvent> events;
};

TraceState& trace() {
  static TraceState state;
  return state;
}

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : _fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (_fd >= 0) ::close(_fd);
  }
  int get() const { return _fd; }
  // Closes now; false when the system reported an error (a late write error shows up here).
  bool close() {
    const int fd = _fd;
    // Forgotten before the close, so the destructor cannot close the same number again after the
    // system has given it to another file.
    _fd = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int _fd;
};

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write() may accept fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// EINVAL: the file system cannot sync this kind of object, so there is nothing to wait for.
bool sync_fd(int fd) {
  // Callers record the step before coming here, so an injected sync failure still shows up in the
  // trace.
  if (IoFaults::take(IoOp::Sync)) return false;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL;
  }
  return true;
}

bool sync_file(int fd, const std::string& path) {
  IoTrace::record(IoStep::SyncFile, path);
  return sync_fd(fd);
}

bool close_traced(Fd& fd, const std::string& path) {
  IoTrace::record(IoStep::Close, path);
  return fd.close();
}

}  // namespace

bool sync_dir(const std::string& dir) {
  // open() refuses an empty name, and parent_path gives "" for a bare file name.
  const std::string name = dir.empty() ? std::string(".") : dir;
  IoTrace::record(IoStep::SyncDir, name);
  Fd fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  return sync_fd(fd.get());
}

void IoTrace::start() {
  trace().events.clear();
  trace().on = true;
}

std::vector<IoEvent> IoTrace::stop() {
  trace().on = false;
  return std::exchange(trace().events, {});
}

void IoTrace::record(IoStep step, std::string_view path, std::string_view to) {
  if (trace().on) trace().events.push_back({step, std::string(path), std::string(to)});
}

std::optional<std::string> read_file(const std::string& path, size_t max_bytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  // Asking the open descriptor, not the path, ensures the size and type belong to the file that is
  // read, even if the name is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  std::string out;
  if (S_ISREG(st.st_mode)) {
    // The size is checked before anything is allocated, so a huge file costs no memory.
    if (static_cast<uint64_t>(st.st_size) > max_bytes) return std::nullopt;
    out.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    while (have < out.size()) {
      const ssize_t n = ::read(fd.get(), out.data() + have, out.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;  // the file shrank while it was read
      have += static_cast<size_t>(n);
    }
    out.resize(have);
  }
  // Regular files pass through here too: the first read normally returns 0, but it picks up bytes
  // added since fstat and files that report size 0 yet have content. By now out.size() is at most
  // max_bytes, so the subtraction below cannot wrap.
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    // A file that grew while it was read, or one of unknown size (a pipe), is held to the bound.
    if (static_cast<size_t>(n) > max_bytes - out.size()) return std::nullopt;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool write_file(const std::string& path, std::string_view bytes) {
  if (IoFaults::take(IoOp::Write)) return false;
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  IoTrace::record(IoStep::Open, path);
  IoTrace::record(IoStep::Write, path);
  bool ok = write_all(fd.get(), bytes);
  ok = ok && sync_file(fd.get(), path);
  // Closing stands first so that it runs and is traced even when the write or sync has failed.
  return close_traced(fd, path) && ok;
}

std::string temp_path_for(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  char suffix[64];
  // The pid separates processes and the counter separates calls within one. The clock part adds up
  // to five hex digits, which helps when a pid is used again. is_temp_name_for parses this layout,
  // so the two must change together.
  std::snprintf(suffix, sizeof suffix, ".tmp.%ld.%llu.%lx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(++counter),
                static_cast<unsigned long>(now.tv_nsec) & 0xfffffUL);
  return path + suffix;
}

bool is_temp_name_for(std::string_view name, std::string_view base) {
  const auto digits = [](std::string_view s, bool hex) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [hex](char c) {
      const auto u = static_cast<unsigned char>(c);
      return hex ? std::isxdigit(u) != 0 : std::isdigit(u) != 0;
    });
  };
  constexpr std::string_view TMP = ".tmp.";
  // "<=" demands at least one character after the marker.
  if (name.size() <= base.size() + TMP.size() || name.substr(0, base.size()) != base ||
      name.substr(base.size(), TMP.size()) != TMP)
    return false;
  std::string_view rest = name.substr(base.size() + TMP.size());
  const size_t a = rest.find('.');
  if (a == std::string_view::npos) return false;
  const size_t b = rest.find('.', a + 1);
  if (b == std::string_view::npos) return false;
  // For base "a" and name "a.tmp.12.3.ff" the rest is "12.3.ff" with dots at 2 and 4, giving "12",
  // "3" and "ff". A further dot would end up in the last piece and fail the hex test.
  return digits(rest.substr(0, a), false) && digits(rest.substr(a + 1, b - a - 1), false) &&
         digits(rest.substr(b + 1), true);
}

bool write_file_atomic(const std::string& path, std::string_view bytes) {
  const std::string tmp = temp_path_for(path);
  // The temporary file lies in the same folder as the target, so the rename normally stays within
  // one file system and swaps the name in one step.
  if (!write_file(tmp, bytes) || !rename_file(tmp, path)) {
    remove_file(tmp);
    return false;
  }
  return true;
}

bool write_file_atomic_private(const std::string& path, std::string_view bytes) {
  const std::string tmp = temp_path_for(path);
  bool ok = false;
  // This path does not go through write_file, so it has to count the Write itself.
  if (!IoFaults::take(IoOp::Write)) {
    // O_EXCL: a file or link planted at the temporary name is never written through.
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() >= 0) {
      IoTrace::record(IoStep::Open, tmp);
      struct stat st {};
      // The umask can only narrow the mode; fchmod settles it before the first byte.
      ok = ::fchmod(fd.get(), 0600) == 0 && ::fstat(fd.get(), &st) == 0 &&
           (st.st_mode & 0777) == 0600;
      if (ok) {
        IoTrace::record(IoStep::Write, tmp);
        ok = write_all(fd.get(), bytes) && sync_file(fd.get(), tmp);
      }
      // The size is read back after the sync, so a file whose length differs from the input is not
      // renamed into place.
      ok = ok && ::fstat(fd.get(), &st) == 0 && static_cast<uint64_t>(st.st_size) == bytes.size();
      ok = close_traced(fd, tmp) && ok;
    }
  }
  if (!ok || !rename_file(tmp, path)) {
    remove_file(tmp);
    return false;
  }
  return true;
}

bool copy_file(const std::string& from, const std::string& to) {
  if (IoFaults::take(IoOp::Copy)) return false;
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return false;
  struct stat src {};
  if (::fstat(in.get(), &src) != 0 || !S_ISREG(src.st_mode)) return false;
  // Opened without truncating: a target that is the source itself must not be emptied.
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (out.get() < 0) return false;
  IoTrace::record(IoStep::Open, to);
  struct stat dst {};
  if (::fstat(out.get(), &dst) != 0 || !S_ISREG(dst.st_mode)) return false;
  // Equal device and inode numbers mean one file under two names, for instance through a link.
  // This test must stay ahead of ftruncate, which would wipe the source.
  if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return false;
  if (::ftruncate(out.get(), 0) != 0) return false;
  IoTrace::record(IoStep::Write, to);
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!write_all(out.get(), std::string_view(buf, static_cast<size_t>(n)))) return false;
  }
  // Kept in a variable so the close still happens, and is recorded after the sync, when the sync
  // fails.
  const bool synced = sync_file(out.get(), to);
  return close_traced(out, to) && synced;
}

bool rename_file(const std::string& from, const std::string& to, bool sync_folders) {
  if (IoFaults::take(IoOp::Rename)) return false;
  std::error_code ec;
  // A folder in the way is never replaced (rename(2) would take an empty one).
  if (fs::is_directory(to, ec)) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  IoTrace::record(IoStep::Rename, from, to);
  if (!sync_folders) return true;
  const std::string to_dir = parent_path(to);
  const std::string from_dir = parent_path(from);
  bool ok = sync_dir(to_dir);
  // sync_dir is on the left of "&&" so the second folder is flushed even if the first flush
  // failed. Moving "a/x" to "b/x" flushes "b", then "a".
  if (from_dir != to_dir) ok = sync_dir(from_dir) && ok;
  return ok;
}

LinkResult link_file(const std::string& from, const std::string& to) {
  // Link is asked first; when it fires, the Copy countdown is left untouched.
  if (IoFaults::take(IoOp::Link)) return LinkResult::Unsupported;
  if (IoFaults::take(IoOp::Copy)) return LinkResult::Failed;
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return LinkResult::Failed;
  // Followed links: the new name gets the file itself, never a second symbolic link.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    switch (errno) {
      // These errors say that a link cannot be made here: not permitted, another file system, not
      // supported, or too many links already. Others, such as EEXIST for a name already taken,
      // count as Failed.
      case EPERM:
      case EXDEV:
      case EOPNOTSUPP:
      case EMLINK:
        return LinkResult::Unsupported;
      default:
        return LinkResult::Failed;
    }
  }
  IoTrace::record(IoStep::Link, from, to);
  return LinkResult::Linked;
}

bool remove_file(const std::string& path) {
  std::error_code ec;
  if (!IoFaults::take(IoOp::Remove)) fs::remove(path, ec);
  // The answer comes from looking again, so a path that was missing from the start gives true.
  // symlink_status does not follow links, so a dangling link still counts as something left.
  return !fs::exists(fs::symlink_status(path, ec));
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool is_dir(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool make_dirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // create_directories returns false for a folder that already exists, so the folder itself is
  // checked instead.
  return fs::is_directory(path, ec);
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(path, ec), end;
  for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
  // An error part way through drops the names gathered so far instead of passing off a partial
  // list as complete.
  if (ec) return {};
  std::sort(names.begin(), names.end());
  return names;
}

bool copy_dir(const std::string& from, const std::string& to) {
  if (!is_dir(from) || !make_dirs(to)) return false;
  std::error_code ec;
  fs::directory_iterator it(from, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    const std::string src = it->path().string();
    const std::string dst = join_path(to, it->path().filename().string());
    // is_directory follows links, so a link to a folder is copied as a real folder with its
    // contents. The first failure stops the copy and leaves what was already copied in place.
    bool ok = it->is_directory(ec) ? copy_dir(src, dst) : copy_file(src, dst);
    if (!ok) return false;
  }
  return !ec;
}

bool remove_dir(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !fs::exists(fs::symlink_status(path, ec));
}

std::string parent_path(const std::string& path) {
  return fs::path(path).parent_path().string();
}

std::string real_path(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  // weakly_canonical can leave a path relative when its first part does not exist, so it is made
  // absolute first.
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return path;
  const fs::path real = fs::weakly_canonical(absolute, ec);
  return ec ? path : real.string();
}

}  // namespace engine
