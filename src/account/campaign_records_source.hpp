#pragma once

#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// What the cloud sync needs of the campaign: its records as the cloud sees them and the merge of
/// the cloud's copy.
class CampaignRecordsSource {
 public:
  /// Name of the campaign service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Campaign";
  virtual ~CampaignRecordsSource() = default;
  /// Level key to {"stars", "best"} for every level with a record (a pure read).
  virtual engine::Json cloud_records() const = 0;
  /// Merges a cloud copy; false when it is refused or the write fails.
  virtual bool merge_cloud_records(const engine::Json& records) = 0;
};

}  // namespace tumblo
