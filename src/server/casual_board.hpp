#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo::server {

/// The casual leaderboard's order of every account that has played: most wins first, then
/// fewest matches, then account id as text. Kept up to date one account at a time, so that the
/// first rows cost as much at 200,000 accounts as at 20.
class CasualBoard {
 public:
  /// One ranked account.
  struct Row {
    int64_t wins = 0;    ///< Matches won.
    int64_t played = 0;  ///< Matches played (above 0).
    std::string id;      ///< Account id.
    /// Board order: better rows first.
    bool operator<(const Row& o) const;
  };

  /// Forgets every account.
  void clear();
  /// Puts account `id` where its record `rec` (null when the account is gone) ranks it, or
  /// takes it off the board when it has not played.
  void update(const std::string& id, const engine::Json* rec);
  /// The best rows in order, leaving out those `skip` names, until `n` are found.
  std::vector<const Row*> top(size_t n, const std::function<bool(const std::string&)>& skip) const;
  /// Number of accounts on the board.
  size_t size() const { return _order.size(); }

 private:
  std::set<Row> _order;
  std::unordered_map<std::string, std::pair<int64_t, int64_t>> _at;
};

}  // namespace tumblo::server
