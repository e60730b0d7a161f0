/*
 * Sends each line to the innermost LogCapture, to the console, or to both. g_capture is the top of
 * a stack of captures linked through _previous, and both print functions consult it before they
 * write.
 */
#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {
namespace {
// The innermost live capture; captures are created and destroyed on the main thread only.
LogCapture* g_capture = nullptr;

void write(std::FILE* f, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
  // Flushing after each line hands it to the system at once, so it does not sit in the buffer if
  // the program aborts.
  std::fflush(f);
}
}  // namespace

void print_line(std::string_view line) {
  if (g_capture) {
    g_capture->_lines.emplace_back(line);
    if (!g_capture->_echo) return;
  }
  write(stdout, line);
}

void print_error(std::string_view line) {
  if (g_capture) {
    g_capture->_errors.emplace_back(line);
    if (!g_capture->_echo) return;
  }
  write(stderr, line);
}

LogCapture::LogCapture(bool echo) : _echo(echo), _previous(g_capture) {
  g_capture = this;
}

LogCapture::~LogCapture() {
  // Restoring _previous relies on captures ending in the reverse order of their creation, as
  // nested scopes do.
  g_capture = _previous;
}

bool LogCapture::has_line(std::string_view line) const {
  for (const auto& l : _lines)
    if (l == line) return true;
  return false;
}

bool LogCapture::contains(std::string_view part) const {
  for (const auto& l : _lines)
    if (l.find(part) != std::string::npos) return true;
  for (const auto& l : _errors)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

void LogCapture::clear() {
  _lines.clear();
  _errors.clear();
}

}  // namespace engine
