#include "src/core/graphics_options.hpp"

#include <algorithm>
#include <string>

namespace tumblo {

using engine::Json;

bool GraphicsOptions::allowed(std::string_view key, const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  for (const auto& opt : OPTIONS) {
    if (opt.key != key) continue;
    return std::find(opt.values.begin(), opt.values.end(), text) != opt.values.end();
  }
  return false;
}

std::string_view GraphicsOptions::default_of(std::string_view key) {
  for (const auto& d : DEFAULTS) {
    if (d.key == key) return d.value;
  }
  return {};
}

void GraphicsOptions::normalize(Json& settings) {
  if (!settings.is_object()) return;
  const Legacy* pair = &LEGACY[1];  // "balanced"
  const std::string perf = engine::str_of(settings, "performance", "balanced");
  for (const auto& l : LEGACY) {
    if (l.performance == perf) pair = &l;
  }
  for (const auto& opt : OPTIONS) {
    const std::string key(opt.key);
    const bool present = settings.contains(key);
    std::string_view fallback = default_of(opt.key);
    if (!present && opt.key == QUALITY) fallback = pair->quality;
    if (!present && opt.key == FPS) fallback = pair->fps;
    if (present && allowed(opt.key, settings[key])) continue;
    settings[key] = std::string(fallback);
  }
}

}  // namespace tumblo
