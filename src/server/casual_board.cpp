/*
 * Ranks accounts in an ordered set and remembers, per id, the wins and matches each row was filed
 * under, so an update can find the old row and replace it.
 */
#include "src/server/casual_board.hpp"

#include <tuple>

namespace tumblo::server {

using engine::Json;

bool CasualBoard::Row::operator<(const Row& o) const {
  // Wins are swapped across the tie so that more of them sort first: 5 wins in 9 matches precede 3
  // in 4.
  return std::tie(o.wins, played, id) < std::tie(wins, o.played, o.id);
}

void CasualBoard::clear() {
  _order.clear();
  _at.clear();
}

void CasualBoard::update(const std::string& id, const Json* rec) {
  int64_t played = 0, wins = 0;
  if (rec && rec->is_object()) {
    auto st = rec->find("match_stats");
    if (st != rec->end() && st->is_object()) {
      played = engine::int_of(*st, "played");
      wins = engine::int_of(*st, "wins");
    }
  }
  auto it = _at.find(id);
  if (it != _at.end()) {
    if (played > 0 && it->second == std::make_pair(wins, played)) return;
    // The set finds a row by all three fields, so the old counts are needed until this erase is
    // done.
    _order.erase(Row{it->second.first, it->second.second, id});
    _at.erase(it);
  }
  if (played <= 0) return;
  _order.insert(Row{wins, played, id});
  _at.emplace(id, std::make_pair(wins, played));
}

std::vector<const CasualBoard::Row*> CasualBoard::top(
    size_t n, const std::function<bool(const std::string&)>& skip) const {
  std::vector<const Row*> out;
  for (auto it = _order.begin(); it != _order.end() && out.size() < n; ++it)
    if (!skip || !skip(it->id)) out.push_back(&*it);
  return out;
}

}  // namespace tumblo::server
