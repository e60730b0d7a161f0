#include "src/account/replay_outbox.hpp"

#include <map>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"

namespace tumblo {
namespace {

constexpr std::string_view FINAL_SUFFIX = ".json";
constexpr std::string_view TMP_SUFFIX = ".json.tmp";

// The run id of an outbox file name of `prefix`, or "" when the name is no outbox file.
std::string run_of(const std::string& name, const std::string& prefix, bool& is_tmp) {
  if (!name.starts_with(prefix)) return "";
  std::string_view rest = std::string_view(name).substr(prefix.size());
  is_tmp = rest.ends_with(TMP_SUFFIX);
  if (is_tmp) return std::string(rest.substr(0, rest.size() - TMP_SUFFIX.size()));
  if (rest.ends_with(FINAL_SUFFIX))
    return std::string(rest.substr(0, rest.size() - FINAL_SUFFIX.size()));
  return "";
}

// The parsed entry of one file, or null when it must not be sent.
engine::Json read_entry(const std::string& path) {
  auto text = engine::read_file(path, ReplayOutbox::MAX_FILE_BYTES);
  if (!text) return nullptr;
  auto parsed = engine::parse_json(*text);
  if (!parsed || !parsed->is_object()) return nullptr;
  auto run = parsed->find("run_id");
  auto trace = parsed->find("trace");
  if (run == parsed->end() || !run->is_string() || trace == parsed->end() || !trace->is_string())
    return nullptr;
  return std::move(*parsed);
}

}  // namespace

std::string ReplayOutbox::file_name(const std::string& uid, const std::string& run_id) {
  std::string base = std::string(FILE_PREFIX) + uid + "-";
  return run_id.empty() ? base : base + run_id + std::string(FINAL_SUFFIX);
}

bool ReplayOutbox::write(const std::string& uid, const std::string& run_id,
                         const std::string& trace) const {
  const std::string path = engine::join_path(_folder, file_name(uid, run_id));
  const std::string tmp = path + ".tmp";
  const engine::Json body = {{"run_id", run_id}, {"trace", trace}};
  if (engine::write_file(tmp, engine::dump_json(body)) && engine::rename_file(tmp, path))
    return true;
  // A ".tmp" left behind would pass the upload filter and be reported a second time.
  engine::remove_file(tmp);
  return false;
}

std::vector<ReplayOutbox::Entry> ReplayOutbox::entries(const std::string& uid) const {
  const std::string prefix = file_name(uid);
  std::vector<Entry> out;
  std::map<std::string, size_t> by_run;
  for (const std::string& name : engine::list_dir(_folder)) {
    bool is_tmp = false;
    std::string run = run_of(name, prefix, is_tmp);
    if (run.empty()) continue;
    const std::string path = engine::join_path(_folder, name);
    // A file that cannot be sent is never part of an upload, so it is never deleted with one.
    engine::Json body = read_entry(path);
    if (body.is_null()) continue;
    auto it = by_run.find(run);
    if (it != by_run.end()) {
      out[it->second].paths.push_back(path);
      continue;
    }
    by_run.emplace(run, out.size());
    out.push_back(Entry{run, std::move(body), {path}});
  }
  return out;
}

bool ReplayOutbox::remove(const Entry& entry) const {
  bool ok = true;
  for (const auto& p : entry.paths) ok = engine::remove_file(p) && ok;
  return ok;
}

bool ReplayOutbox::remove_all(const std::string& uid) const {
  const std::string prefix = file_name(uid);
  bool ok = true;
  for (const std::string& name : engine::list_dir(_folder))
    if (name.starts_with(prefix)) ok = engine::remove_file(engine::join_path(_folder, name)) && ok;
  return ok;
}

}  // namespace tumblo
