#include "src/world_art/world_style.hpp"

#include <algorithm>

namespace tumblo {

namespace {
// A plain daylight sky until the style table is filled in.
const WorldStyleRow PLAIN_ROW{{"3f7fb8", "7fb5d8", "d8ecd0"}, false, "none", "none", "", "", "",
                              "", "", "ffffff", "", "3f6a42"};
}  // namespace

const WorldStyleRow& WorldStyle::get_style(int world) {
  (void)std::clamp(world, 1, 30);
  return PLAIN_ROW;
}

std::string_view WorldStyle::mechanic_label(std::string_view) { return {}; }

std::string_view WorldStyle::hazard_label(std::string_view) { return {}; }

}  // namespace tumblo
