/*
 * Parses the arena configuration and keeps one process-wide state behind the static ArenaData
 * calls: configuration, maps, session, random source, arguments and progress file. Configuration
 * and maps are read on demand, and values put in by the setters are pinned so that no file
 * replaces them. A session begins with new_session(), after which record_round() and standings()
 * work on it. Saved progress goes its own way: arguments are kept first, then load_progress()
 * applies the path and save_result() adds to the record.
 */
#include "src/arena/config/arena_config.hpp"

#include <memory>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/math/rng.hpp"

namespace tumblo::arena {
namespace {

using engine::Json;

// Entries that are not numbers are dropped and the later ones move up: [10, "x", 5] gives {10, 5},
// so 5 then belongs to the second place.
std::vector<int64_t> int_list(const Json& j) {
  std::vector<int64_t> out;
  if (!j.is_array()) return out;
  for (const auto& e : j)
    if (e.is_number()) out.push_back(engine::to_int(e));
  return out;
}

struct Current {
  std::unique_ptr<ArenaConfig> cfg;
  bool pinned = false;  // set by set_config: kept even when empty
  std::vector<LocalArenaDef> arenas;
  bool arenas_pinned = false;
  ArenaSession session;
  // The fixed seed makes the same series of draws give the same values in every run.
  engine::Rng rng{0x5eed};
  engine::Args args;
  ArenaProgressFile progress{engine::user_path(ArenaProgressFile::FILE_NAME)};
  std::string progress_path_arg;  // last "--arena-save=" applied
};

Current& current() {
  // Made at the first call, which is also when the default progress path is worked out.
  static Current c;
  return c;
}

}  // namespace

int64_t ArenaConfig::trophies_for_place(int64_t place) const {
  // The range is checked before the cast to an unsigned index. With trophies {5, 3, 1}, place 1
  // reads index 0 and gives 5, while places 0 and 4 give 0.
  if (place < 1 || place > static_cast<int64_t>(trophies.size())) return 0;
  return trophies[static_cast<size_t>(place - 1)];
}

int64_t ArenaConfig::points_for_index(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(tournament_points.size())) return 0;
  return tournament_points[static_cast<size_t>(index)];
}

ArenaConfig parse_arena_config(const Json& j) {
  ArenaConfig c;
  if (!j.is_object() || j.empty()) return c;
  // Set for any object with members, even if every section below is missing or of the wrong type.
  // Such sections are skipped without an error, and config_fault() tells whether a match can be
  // built from the rest.
  c.loaded = true;
  if (auto it = j.find("physics"); it != j.end() && it->is_object())
    for (auto p = it->begin(); p != it->end(); ++p)
      if (p->is_number()) c.physics[p.key()] = p->get<double>();
  if (auto it = j.find("abilities"); it != j.end() && it->is_object())
    for (auto a = it->begin(); a != it->end(); ++a)
      if (a->is_object()) c.abilities[a.key()] = AbilityDef{*a};
  if (auto it = j.find("bot_difficulty"); it != j.end() && it->is_object())
    for (auto b = it->begin(); b != it->end(); ++b) {
      if (!b->is_object()) continue;
      c.bot_difficulty[b.key()] = {engine::num_of(*b, "reaction"), engine::num_of(*b, "mistake"),
                                   engine::num_of(*b, "aggression"),
                                   engine::num_of(*b, "ability_chance")};
    }
  if (auto it = j.find("bot_names"); it != j.end() && it->is_array())
    for (const auto& n : *it)
      if (n.is_string()) c.bot_names.push_back(n.get<std::string>());
  // Taken without a range check here; config_fault() reports values outside 1-30.
  c.participants = static_cast<int>(engine::int_of(j, "participants", 0));
  if (auto it = j.find("scoring"); it != j.end() && it->is_object()) {
    c.tournament_points = int_list(it->value("tournament_points", Json()));
    c.trophies = int_list(it->value("trophies", Json()));
  }
  return c;
}

ArenaConfig load_arena_config(const std::string& path) {
  auto text = engine::read_file(path, engine::MAX_GAME_FILE_BYTES);
  if (!text) return {};
  return parse_arena_config(engine::parse_json(*text).value_or(Json()));
}

const ArenaConfig& ArenaData::cfg() {
  auto& c = current();
  // A record that came out empty is read again at the next call; a loaded one is kept.
  if (!c.cfg || (!c.cfg->loaded && !c.pinned))
    c.cfg = std::make_unique<ArenaConfig>(load_arena_config(engine::data_path(CONFIG_PATH)));
  return *c.cfg;
}

double ArenaData::phys(std::string_view name) {
  const auto& p = cfg().physics;
  auto it = p.find(name);
  return it == p.end() ? 0.0 : it->second;
}

AbilityDef ArenaData::ability(std::string_view name) {
  const auto& a = cfg().abilities;
  auto it = a.find(name);
  return it == a.end() ? AbilityDef{} : it->second;
}

// An unknown difficulty falls back to "normal", and to an all-zero profile if that is missing too.
BotProfile ArenaData::bot_profile(std::string_view difficulty) {
  const auto& b = cfg().bot_difficulty;
  auto it = b.find(difficulty);
  if (it != b.end()) return it->second;
  it = b.find("normal");
  return it == b.end() ? BotProfile{} : it->second;
}

void ArenaData::set_config(ArenaConfig cfg) {
  current().cfg = std::make_unique<ArenaConfig>(std::move(cfg));
  current().pinned = true;
}

// Names the first failing part in the order tested, so a record that never loaded reports
// "physics".
std::string config_fault(const ArenaConfig& c) {
  if (c.physics.empty()) return "physics";
  if (!c.bot_difficulty.count("normal")) return "bot_difficulty.normal";
  if (c.bot_names.empty()) return "bot_names";
  if (c.participants < 1 || c.participants > 30) return "participants";
  return "";
}

const std::vector<LocalArenaDef>& ArenaData::arenas() {
  auto& c = current();
  // The pin lets a list deliberately set to empty stay empty instead of being read from the file.
  if (c.arenas.empty() && !c.arenas_pinned) c.arenas = load_arena_maps(engine::data_path(ARENAS_PATH));
  return c.arenas;
}

LocalArenaDef ArenaData::arena(std::string_view id) {
  for (const auto& a : arenas())
    if (a.id == id) return a;
  return {};
}

void ArenaData::set_arenas(std::vector<LocalArenaDef> arenas) {
  current().arenas = std::move(arenas);
  current().arenas_pinned = true;
}

ArenaSession& ArenaData::session() { return current().session; }

void ArenaData::new_session(std::vector<std::string> playlist, std::string difficulty,
                            const PlayerLook& look) {
  ArenaSession s;
  s.playlist = std::move(playlist);
  s.difficulty = std::move(difficulty);
  s.roster = make_roster(cfg(), look, rng());
  // The session is replaced only once its roster is complete; fields not set above keep their
  // defaults. References from session() stay valid but now show the new session.
  current().session = std::move(s);
}

std::string ArenaData::current_arena_id() { return arena::current_arena_id(session()); }

void ArenaData::record_round(const std::vector<std::string>& placements) {
  arena::record_round(session(), cfg(), placements);
}

std::vector<std::string> ArenaData::standings() { return arena::standings(session()); }

SessionRosterEntry ArenaData::roster_entry(std::string_view id) {
  for (const auto& r : session().roster)
    if (r.id == id) return r;
  return {};
}

engine::Rng& ArenaData::rng() { return current().rng; }

void ArenaData::set_user_args(engine::Args args) { current().args = std::move(args); }

const engine::Args& ArenaData::user_args() { return current().args; }

bool ArenaData::autopilot() { return current().args.has_switch(AUTOPILOT_ARG); }

std::string ArenaData::progress_path_from_args(const engine::Args& args) {
  // The substr() drops the final "=" because last_value() is given the bare argument name,
  // "--arena-save".
  if (auto p = args.last_value(SAVE_ARG.substr(0, SAVE_ARG.size() - 1))) return *p;
  return engine::user_path(ArenaProgressFile::FILE_NAME);
}

const ArenaProgress& ArenaData::load_progress() {
  auto& c = current();
  // The path stays set for the rest of the process once an argument named it.
  if (auto p = c.args.last_value(SAVE_ARG.substr(0, SAVE_ARG.size() - 1)); p && *p != c.progress_path_arg) {
    c.progress_path_arg = *p;
    c.progress.set_path(*p);
  }
  return c.progress.load();
}

bool ArenaData::save_result(std::string_view arena_id, int64_t place) {
  auto& c = current();
  // The earlier record has to be read first, so that the result is added to it and the path
  // argument has been applied.
  if (!c.progress.loaded()) load_progress();
  // A place outside the trophy table is still passed on to be saved, with 0 trophies.
  return c.progress.save_result(arena_id, place, cfg().trophies_for_place(place));
}

// Returns what is in memory without reading the file; load_progress() has to come first for saved
// values.
const ArenaProgress& ArenaData::progress() { return current().progress.progress(); }

ArenaProgressFile& ArenaData::progress_file() { return current().progress; }

}  // namespace tumblo::arena
