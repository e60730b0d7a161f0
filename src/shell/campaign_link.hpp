#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/json.hpp"

namespace tumblo {

/// What the menus read of the campaign service: stars, cleared levels, the next level and the
/// level records. The campaign service ("Campaign" under the root) implements it; MemoryCampaign
/// is the screens' offline fallback when no campaign service is in the tree (as in tests).
class CampaignLink {
 public:
  /// Name of the campaign service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Campaign";
  /// Number of campaign levels.
  static constexpr int TOTAL = 300;
  /// Levels per world.
  static constexpr int PER_WORLD = 10;
  virtual ~CampaignLink() = default;
  /// Sum of the recorded stars.
  virtual int total_stars() const = 0;
  /// Number of level records (levels cleared).
  virtual int record_count() const = 0;
  /// The highest level number that may be played (1 … TOTAL).
  virtual int unlocked() const = 0;
  /// The level record of a level number ("name", ...), or an empty object.
  virtual engine::Json level(int number) const = 0;
  /// "W%02d-L%02d" of a level number 1 … TOTAL.
  static std::string key(int number) {
    char buf[16];
    const int n = number < 1 ? 1 : (number > TOTAL ? TOTAL : number);
    std::snprintf(buf, sizeof buf, "W%02d-L%02d", (n - 1) / PER_WORLD + 1, (n - 1) % PER_WORLD + 1);
    return buf;
  }
  /// The campaign service of `tree`, when it exists and offers this.
  static CampaignLink* get(const engine::SceneTree& tree) {
    return dynamic_cast<CampaignLink*>(tree.root()->get_node(NODE_NAME));
  }
};

/// Campaign records kept in memory: level number → stars. The next level follows the cleared
/// run of levels from 1; level records carry no names.
class MemoryCampaign final : public CampaignLink {
 public:
  /// Sum of the stars.
  int total_stars() const override {
    int s = 0;
    for (const auto& [n, stars] : records) s += stars;
    return s;
  }
  /// Number of records.
  int record_count() const override { return static_cast<int>(records.size()); }
  /// The first level without a record, TOTAL when all are cleared.
  int unlocked() const override {
    int n = 1;
    while (n < TOTAL && records.count(n)) ++n;
    return n;
  }
  /// {"key": key(number)}.
  engine::Json level(int number) const override { return {{"key", key(number)}}; }
  /// Recorded stars per level number.
  std::map<int, int> records;
};

}  // namespace tumblo
