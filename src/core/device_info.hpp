#pragma once

#include <string>

#include "engine/io/json.hpp"

namespace tumblo {

/// What the graphics rules know of the device, described once when Settings starts.
struct DeviceInfo {
  std::string platform;      ///< Operating-system name ("Linux", "Android", ...).
  bool mobile = false;       ///< True on a mobile platform.
  int cores = 1;             ///< Logical processor count.
  std::string gpu;           ///< Graphics adapter name ("" when unknown).
  std::string vendor;        ///< Graphics adapter vendor.
  std::string graphics_api;  ///< Graphics API version text.
  std::string display;       ///< Display server name ("headless" without a display).

  /// The record form: {"platform", "mobile", "cores", "gpu", "vendor", "graphics_api", "display"}.
  engine::Json to_json() const;
};

}  // namespace tumblo
