/*
 * Keeps the player's arena record as JSON and stores it through a temporary file and a ".bak"
 * copy. ArenaProgress reads and bounds values inside the record, while ArenaProgressFile moves it
 * between disk and memory. Loading tries the main file, then the backup, then a fresh record, and
 * remembers which one won, because save_result uses that source to decide whether the backup may
 * be overwritten.
 */
#include "src/arena/config/arena_progress.hpp"

#include <algorithm>

#include "engine/io/files.hpp"

namespace tumblo::arena {
namespace {

using engine::Json;

// Unreadable, unparsable and unusable files all give nothing, which lets load() fall through to
// its next source. Counters are bounded only after usable() has confirmed an object.
std::optional<Json> read_record(const std::string& path) {
  auto text = engine::read_file(path, engine::MAX_GAME_FILE_BYTES);
  if (!text) return std::nullopt;
  auto j = engine::parse_json(*text);
  if (!j || !ArenaProgress::usable(*j)) return std::nullopt;
  ArenaProgress::hold_counters(*j);
  return j;
}

void set_counter(Json& rec, std::string_view key, int64_t v) { rec[std::string(key)] = v; }

// A whole number held to 0 … MAX_COUNT (an unsigned one beyond the signed range included).
int64_t held(const Json& v) {
  // Unsigned values are compared as unsigned first: 2^63 read as signed would turn negative and
  // clamp to 0 instead of MAX_COUNT.
  if (v.is_number_unsigned())
    return static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), ArenaProgress::MAX_COUNT));
  return std::clamp<int64_t>(v.get<int64_t>(), 0, ArenaProgress::MAX_COUNT);
}

}  // namespace

Json ArenaProgress::fresh() {
  return Json{{"version", 1}, {"matches", 0},         {"wins", 0},
              {"podiums", 0}, {"trophies", 0},        {"best", Json::object()}};
}

int64_t ArenaProgress::counter(std::string_view key) const {
  auto it = record.find(key);
  if (it == record.end() || !(it->is_number_integer() || it->is_number_unsigned())) return 0;
  return held(*it);
}

int64_t ArenaProgress::add_count(int64_t count, int64_t add) {
  int64_t sum = 0;
  // The count is clamped before adding, so a stored negative acts as 0. For example, 999999999999
  // + 5 fits in 64 bits and the final clamp brings it down to 1000000000000.
  if (__builtin_add_overflow(std::clamp<int64_t>(count, 0, MAX_COUNT), add, &sum))
    sum = add > 0 ? MAX_COUNT : 0;
  return std::clamp<int64_t>(sum, 0, MAX_COUNT);
}

void ArenaProgress::hold_counters(Json& rec) {
  for (std::string_view key : COUNTER_KEYS) {
    auto it = rec.find(key);
    // Absent counters are not created here; counter() reads them as 0.
    if (it != rec.end() && it->is_number_integer()) *it = held(*it);
  }
}

std::optional<int64_t> ArenaProgress::best(std::string_view arena_id) const {
  auto b = record.find("best");
  if (b == record.end() || !b->is_object()) return std::nullopt;
  auto it = b->find(arena_id);
  if (it == b->end() || !(it->is_number_integer() || it->is_number_unsigned()))
    return std::nullopt;
  if (it->is_number_unsigned())
    return static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX));
  return it->get<int64_t>();
}

bool ArenaProgress::usable(const Json& rec) {
  if (!rec.is_object()) return false;
  auto v = rec.find("version");
  auto b = rec.find("best");
  return v != rec.end() && v->is_number() && engine::to_num(*v) == 1.0 && b != rec.end() &&
         b->is_object();
}

void ArenaProgressFile::set_path(std::string path) {
  _path = std::move(path);
  // Clearing the flag makes the next save_result read the new path first, so the old file's counts
  // are not carried over.
  _loaded = false;
  _progress = {};
  _source = ProgressSource::Fresh;
}

const ArenaProgress& ArenaProgressFile::load() {
  // Set even when neither file could be read: a fresh record counts as loaded, and later saves do
  // not read again.
  _loaded = true;
  if (auto main = read_record(_path)) {
    _progress.record = std::move(*main);
    _source = ProgressSource::Main;
  } else if (auto bak = read_record(_path + ".bak")) {
    _progress.record = std::move(*bak);
    _source = ProgressSource::Backup;
  } else {
    _progress = {};
    _source = ProgressSource::Fresh;
  }
  return _progress;
}

bool ArenaProgressFile::save_result(std::string_view arena_id, int64_t place, int64_t trophies) {
  // Without this, a save before any load would replace the stored counts with ones starting from
  // zero.
  if (!_loaded) load();
  // All changes go to a copy, so each early return below leaves the record in memory as it was.
  ArenaProgress next = _progress;
  Json& rec = next.record;
  set_counter(rec, "matches", ArenaProgress::add_count(next.counter("matches"), 1));
  if (place == 1) set_counter(rec, "wins", ArenaProgress::add_count(next.counter("wins"), 1));
  if (place >= 1 && place <= 3) {
    set_counter(rec, "podiums", ArenaProgress::add_count(next.counter("podiums"), 1));
    set_counter(rec, "trophies", ArenaProgress::add_count(next.counter("trophies"), trophies));
  }
  // 99 applies when the arena has no best yet. A first finish at 4 stores 4; a best of 2 followed
  // by a 5 stays 2.
  const int64_t best = std::min<int64_t>(next.best(arena_id).value_or(99), place);
  rec["best"][std::string(arena_id)] = best;

  // The new text is written beside the target, so a failed write leaves the main file alone.
  const std::string tmp = _path + ".tmp";
  if (!engine::write_file(tmp, engine::dump_json(rec))) {
    engine::remove_file(tmp);
    return false;
  }
  // A record read from ".bak" means the main file is broken: keep the only good copy. Only a main
  // file that still reads as a record is backed up, so a broken or oversized one never replaces
  // ".bak".
  if (_source != ProgressSource::Backup && read_record(_path))
    engine::copy_file(_path, _path + ".bak");
  if (!engine::rename_file(tmp, _path)) {
    engine::remove_file(tmp);
    return false;
  }
  _progress = std::move(next);
  // The main file is now good, so the next save may back it up even if this record came from
  // ".bak".
  _source = ProgressSource::Main;
  return true;
}

}  // namespace tumblo::arena
