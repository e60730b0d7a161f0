#include "engine/io/files.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/io/paths.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Per kind: how many operations may still pass before the armed one fails; -1 when disarmed.
struct FaultState {
  std::array<int, 3> countdown{-1, -1, -1};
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
  faults().countdown[slot(op)] = std::max(skip, 0);
}

void IoFaults::clear() {
  faults().countdown.fill(-1);
}

bool IoFaults::armed(IoOp op) {
  return faults().countdown[slot(op)] >= 0;
}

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

std::optional<std::string> read_file(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string out;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size > 0) {
    out.resize(static_cast<size_t>(size));
    in.seekg(0, std::ios::beg);
    in.read(out.data(), size);
    if (in.gcount() != size) return std::nullopt;
  } else {
    // Size unknown (a pipe or a special file): read to the end.
    in.clear();
    in.seekg(0, std::ios::beg);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (in.bad()) return std::nullopt;
  return out;
}

bool write_file(const std::string& path, std::string_view bytes) {
  if (IoFaults::take(IoOp::Write)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  bool failed = out.fail();
  out.close();
  return !failed && !out.fail();
}

bool write_file_atomic(const std::string& path, std::string_view bytes) {
  const std::string tmp = path + ".tmp";
  if (!write_file(tmp, bytes)) return false;
  return rename_file(tmp, path);
}

bool copy_file(const std::string& from, const std::string& to) {
  if (IoFaults::take(IoOp::Copy)) return false;
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) return false;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

bool rename_file(const std::string& from, const std::string& to) {
  if (IoFaults::take(IoOp::Rename)) return false;
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

bool remove_file(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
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
  return fs::is_directory(path, ec);
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(path, ec), end;
  for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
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

}  // namespace engine
