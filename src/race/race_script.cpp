/*
 * Turns a recorded JSON input list into controls and plays them into a game, one entry for each
 * read. load feeds parse, drive installs a callback on the game, and that callback calls next,
 * which moves the shared position forward. runner_state_hash condenses the runner's motion and
 * flags into one number, so two playbacks can be compared.
 */
#include "src/race/race_script.hpp"

#include <algorithm>
#include <cstring>

#include "engine/io/files.hpp"
#include "src/race/ruvu_player.hpp"

namespace tumblo {

namespace {

constexpr uint64_t FNV_OFFSET = 1469598103934665603ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;

void mix(uint64_t& h, const void* data, size_t n) {
  const auto* b = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= b[i];
    h *= FNV_PRIME;
  }
}

}  // namespace

// One malformed entry rejects the whole list; an empty array gives a valid script without steps.
std::optional<RaceScript> RaceScript::parse(const engine::Json& steps) {
  if (!steps.is_array()) return std::nullopt;
  RaceScript s;
  s._steps.reserve(steps.size());
  for (const engine::Json& e : steps) {
    if (!e.is_array() || e.size() != 3 || !e[0].is_number() || !e[1].is_number() ||
        !e[2].is_number())
      return std::nullopt;
    RunControls c;
    // A recorded 50 becomes 0.5, and 150 is limited to 1.0.
    c.axis = std::clamp(e[0].get<double>() / 100.0, -1.0, 1.0);
    c.jump_held = e[1].get<double>() != 0;
    c.jump_pressed = e[2].get<double>() != 0;
    s._steps.push_back(c);
  }
  return s;
}

std::optional<RaceScript> RaceScript::load(const std::string& path) {
  std::optional<std::string> text = engine::read_file(path);
  if (!text) return std::nullopt;
  engine::Json j = engine::Json::parse(*text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return parse(j);
}

RunControls RaceScript::next() {
  if (_pos >= _steps.size()) {
    // The position keeps counting past the end, so position() still tells how many steps were
    // asked for.
    ++_pos;
    return RunControls{};
  }
  return _steps[_pos++];
}

void RaceScript::drive(RaceGame& game) {
  game.controls = [this] { return next(); };
}

uint64_t runner_state_hash(const RaceGame& game) {
  uint64_t h = FNV_OFFSET;
  if (!game.player) return h;
  const RuvuPlayer& p = *game.player;
  // The raw bytes are hashed, so even a tiny rounding difference changes the result.
  double values[4] = {p.global_position().x, p.global_position().y, p.velocity.x, p.velocity.y};
  mix(h, values, sizeof values);
  unsigned char flags[4] = {p.is_on_floor(), p.dying(), p.tumbling(), p.frozen};
  mix(h, flags, sizeof flags);
  return h;
}

}  // namespace tumblo
