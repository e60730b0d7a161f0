#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// True for an address the system browser may be given: "http://" or "https://" (any case)
/// followed by a host, with no spaces or control characters.
bool is_openable_url(std::string_view url);

/// Opens web addresses in the system browser by starting a helper program (xdg-open on the
/// desktop) with the address as its single argument; no shell is involved.
class UrlOpener {
 public:
  /// An opener that starts `program` (looked up on PATH).
  explicit UrlOpener(std::string program = "xdg-open");
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  /// Starts the helper for `url`; false when the address is refused or the helper cannot start.
  bool open(std::string_view url);
  /// The addresses opened so far (accepted ones), oldest first.
  const std::vector<std::string>& opened() const { return _opened; }
  /// Collects helpers that have ended (called by open(); never blocks).
  void reap();
  /// Waits for every started helper to end (tests, shutdown).
  void wait_all();
  /// Why the last open() failed.
  const std::string& last_error() const { return _error; }

 private:
  std::string _program;
  std::vector<int> _children;
  std::vector<std::string> _opened;
  std::string _error;
};

}  // namespace engine
