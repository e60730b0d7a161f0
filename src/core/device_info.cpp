/*
 * Turns the device description into a JSON object whose keys match its field names.
 */
#include "src/core/device_info.hpp"

namespace tumblo {

engine::Json DeviceInfo::to_json() const {
  return {{"platform", platform}, {"mobile", mobile}, {"cores", cores},
          {"gpu", gpu},           {"vendor", vendor}, {"graphics_api", graphics_api},
          {"display", display}};
}

}  // namespace tumblo
