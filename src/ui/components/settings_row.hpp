#pragma once

#include <memory>
#include <string_view>

#include "engine/ui/containers.hpp"

namespace tumblo {

/// One titled row of the settings screen: the title and an optional description beside a
/// control, or above it at full width when stacked.
class SettingsRow : public engine::PanelContainer {
 public:
  /// An empty row.
  SettingsRow();
  /// Builds the row around `control` and answers itself.
  SettingsRow* setup(std::string_view title, std::string_view desc,
                     std::unique_ptr<engine::Control> control, bool stacked = false);
};

}  // namespace tumblo
