/*
 * Builds file paths under three roots. Each root is looked up again on every call, an environment
 * variable first and a fallback after it, and the path helpers append a relative name with
 * join_path. Nothing here touches the disk.
 */
#include "engine/io/paths.hpp"

#include <cstdlib>

namespace engine {

namespace {

// An unset variable and one set to nothing look the same to callers, so both move on to the
// fallback.
std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string join_path(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  // "a/" and "/b" give "a/b": leading slashes of `b` are dropped, so a rooted `b` is appended to
  // `a` instead of replacing it.
  if (out.back() != '/') out += '/';
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  out += b;
  return out;
}

std::string user_dir() {
  if (auto dir = env_or_empty("TUMBLO_USER_DIR"); !dir.empty()) return dir;
  if (auto xdg = env_or_empty("XDG_DATA_HOME"); !xdg.empty()) return join_path(xdg, "tumblo");
  auto home = env_or_empty("HOME");
  // With no home at all, the working folder is the only place left that is ours.
  if (home.empty()) return ".local/share/tumblo";
  return join_path(home, ".local/share/tumblo");
}

std::string data_dir() {
  if (auto dir = env_or_empty("TUMBLO_DATA_DIR"); !dir.empty()) return dir;
  return TUMBLO_SOURCE_DATA_DIR;
}

std::string asset_dir() {
  if (auto dir = env_or_empty("TUMBLO_ASSET_DIR"); !dir.empty()) return dir;
  return TUMBLO_BUILD_ASSET_DIR;
}

std::string user_path(std::string_view rel) {
  return join_path(user_dir(), rel);
}
std::string data_path(std::string_view rel) {
  return join_path(data_dir(), rel);
}
std::string asset_path(std::string_view rel) {
  return join_path(asset_dir(), rel);
}

}  // namespace engine
