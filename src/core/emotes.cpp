/*
 * Finds emotes and sounds by a linear scan of two constant tables.
 */
#include "src/core/emotes.hpp"

namespace tumblo {

namespace {

template <size_t N>
const EmoteEntry* find_row(const std::array<EmoteEntry, N>& table, std::string_view id) {
  for (const auto& row : table) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace

EmoteEntry Emotes::info(std::string_view id) {
  if (const auto* row = find_row(EMOTES, id)) return *row;
  if (const auto* row = find_row(SOUNDS, id)) return *row;
  // An unknown id comes back as a free row labelled with itself, so price 0 does not prove it
  // exists; is_known does.
  return EmoteEntry{std::string(id), std::string(id), 0, 0};
}

bool Emotes::is_sound_id(std::string_view id) {
  return find_row(SOUNDS, id) != nullptr;
}

bool Emotes::is_known(std::string_view id) {
  return find_row(EMOTES, id) != nullptr || find_row(SOUNDS, id) != nullptr;
}

}  // namespace tumblo
