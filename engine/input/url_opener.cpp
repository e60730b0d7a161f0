/*
 * Vets a web address and passes it to a helper program run as a child process. Opening first
 * collects children that have ended, then checks the address, spawns the helper and stores its
 * pid. Both reaping and waiting work from that pid list; the destructor just reaps, so helpers
 * still running outlive the object.
 */
#include "engine/input/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace engine {

bool is_openable_url(std::string_view url) {
  auto starts_with_ci = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  size_t rest = 0;
  if (starts_with_ci("https://")) {
    rest = 8;
  } else if (starts_with_ci("http://")) {
    rest = 7;
  } else {
    return false;
  }
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  // A host must follow the scheme.
  std::string_view tail = url.substr(rest);
  size_t host_end = tail.find_first_of("/?#");
  std::string_view host = tail.substr(0, host_end);
  if (size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

UrlOpener::UrlOpener(std::string program) : _program(std::move(program)) {}

UrlOpener::~UrlOpener() {
  reap();
}

bool UrlOpener::open(std::string_view url) {
  reap();
  if (!is_openable_url(url)) {
    _error = "refused address";
    return false;
  }
  std::string prog = _program;
  std::string arg(url);
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    // posix_spawnp returns its error number, so the text comes from rc and not from errno.
    _error = std::string("cannot start ") + prog + ": " + std::strerror(rc);
    return false;
  }
  _children.push_back(pid);
  _opened.emplace_back(url);
  _error.clear();
  return true;
}

void UrlOpener::reap() {
  std::erase_if(_children, [](int pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A result of 0 means still running and keeps the pid; ECHILD means there is no such child
    // left to wait for.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

void UrlOpener::wait_all() {
  for (int pid : _children) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  _children.clear();
}

}  // namespace engine
