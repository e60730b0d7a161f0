#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Writes `line` to stdout exactly as given, followed by a newline (the game's console lines).
void print_line(std::string_view line);
/// Writes `line` to stderr followed by a newline (diagnostics for developers).
void print_error(std::string_view line);

/// While alive, collects every print_line and print_error line (tests read them back).
/// Captures nest: the innermost one receives the lines.
class LogCapture {
 public:
  /// Starts capturing; with `echo` the lines are also written to the console.
  explicit LogCapture(bool echo = false);
  /// Stops capturing and restores the previous capture, if any.
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Lines written with print_line, in order.
  const std::vector<std::string>& lines() const { return _lines; }
  /// Lines written with print_error, in order.
  const std::vector<std::string>& errors() const { return _errors; }
  /// True when some print_line line equals `line` exactly.
  bool has_line(std::string_view line) const;
  /// True when some print_line or print_error line contains `part`.
  bool contains(std::string_view part) const;
  /// Forgets the captured lines.
  void clear();

 private:
  friend void print_line(std::string_view);
  friend void print_error(std::string_view);
  bool _echo;
  LogCapture* _previous;
  std::vector<std::string> _lines;
  std::vector<std::string> _errors;
};

}  // namespace engine
