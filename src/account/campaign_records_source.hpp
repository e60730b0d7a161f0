#pragma once

#include "engine/io/json.hpp"

namespace tumblo {

/// What the cloud sync needs of the campaign: its records as the cloud sees them and the merge of
/// the cloud's copy.
class CampaignRecordsSource {
 public:
  virtual ~CampaignRecordsSource() = default;
  /// Level key to {"stars", "best"} for every level with a record (a pure read).
  virtual engine::Json cloud_records() const = 0;
  /// Merges a cloud copy; false when it is refused or the write fails.
  virtual bool merge_cloud_records(const engine::Json& records) = 0;
};

/// Stands in for the campaign until it exists: no records, and every merge refused.
class NoCampaignRecords final : public CampaignRecordsSource {
 public:
  /// An empty object.
  engine::Json cloud_records() const override { return engine::Json::object(); }
  /// Always false: there is nothing to merge into.
  bool merge_cloud_records(const engine::Json&) override { return false; }
};

}  // namespace tumblo
