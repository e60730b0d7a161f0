/*
 * Joins the lock line, the goal text and the seal line into one hint, leaving out the parts that
 * do not apply.
 */
#include "src/campaign/level_hint.hpp"

#include <array>

namespace tumblo {

namespace {

constexpr std::array<const char*, 10> WORDS = {"satu", "dua",   "tiga",    "empat",    "lima",
                                               "enam", "tujuh", "delapan", "sembilan", "sepuluh"};
constexpr const char* LOCKED = "Terkunci — selesaikan level sebelumnya untuk membuka. ";

}  // namespace

std::string number_word(int n) {
  // 3 gives "tiga"; 0, negatives and numbers above 10 come out as digits.
  return n >= 1 && n <= 10 ? WORDS[static_cast<size_t>(n - 1)] : std::to_string(n);
}

std::string level_detail_hint(const engine::Json& level, bool available) {
  std::string text = available ? "" : LOCKED;
  text += engine::str_of(level, "teaching_goal");
  const int runes =
      static_cast<int>(engine::int_of(engine::obj_of(level, "goal"), "runes_required"));
  // The leading spaces part this line from the goal text.
  if (runes > 0) text += "  Aktifkan " + number_word(runes) + " segel sebelum finis.";
  return text;
}

}  // namespace tumblo
