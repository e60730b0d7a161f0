/*
 * Turns the live service's JSON into the Indonesian texts of the dialog and decides when a claim
 * or exchange button is enabled. The functions keep no state and touch no widgets, so a result
 * depends on the arguments alone. Small readers at the top replace missing or wrongly typed fields
 * with an empty or zero value, and the text builders are layered on them: history lines use draw
 * titles, mission and exchange captions use award_text().
 */
#include "src/ui/account/live_service_model.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "src/ui/account/server_time.hpp"

namespace tumblo {
namespace {

// Accepts any JSON value: what is not an object reads as an empty text.
std::string text_of(const engine::Json& obj, std::string_view key) {
  return obj.is_object() ? engine::str_of(obj, key) : std::string();
}

engine::Json list_of(const engine::Json& obj, std::string_view key) {
  if (!obj.is_object()) return engine::Json::array();
  auto it = obj.find(std::string(key));
  return it != obj.end() && it->is_array() ? *it : engine::Json::array();
}

// Missing, non-numeric and non-finite values read as 0, so "nan" or "inf" cannot reach a
// percentage.
double number_of(const engine::Json& obj, std::string_view key) {
  if (!obj.is_object()) return 0;
  auto it = obj.find(std::string(key));
  return it != obj.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<double>()
                                                                                  : 0.0;
}

// The result is cut at 511 bytes, the buffer less its terminator. Strings have to be passed as C
// strings or with a length, since the arguments go straight to snprintf.
std::string fmt(const char* f, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, args...);
  return buf;
}

// Field names with their units. The order here is the order in which award_text() lists them.
constexpr std::pair<std::string_view, std::string_view> AWARD_PARTS[] = {
    {"coins", "Koin"}, {"diamonds", "Diamond"}, {"event_currency", "Mata uang event"},
    {"tickets", "Tiket"}};

// Server outcome codes with their status texts; outcome_text() covers codes that are not listed.
constexpr std::pair<std::string_view, std::string_view> OUTCOMES[] = {
    {"drawn", "Undian selesai."},
    {"claimed", "Hadiah diklaim."},
    {"already_claimed", "Hadiah sudah diklaim."},
    {"insufficient_balance", "Saldo atau tiket tidak cukup."},
    {"exchanged", "Penukaran selesai."},
    {"already_owned", "Item sudah dimiliki."},
};

}  // namespace

// Takes digits alone after the prefix, one to nine of them, so the value is at most 999999999 and
// callers can cast it to int. "skin:42" gives 42; "skin:", "skin:4a" and "skin:-1" give -1.
int64_t skin_of_item(std::string_view item) {
  if (!item.starts_with("skin:") || item.size() == 5 || item.size() > 14) return -1;
  int64_t v = 0;
  for (char c : item.substr(5)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

namespace live {

// An award of 50 coins and "skin:7" reads "50 Koin · " and the skin's name. If the name comes back
// empty, the raw "skin:7" is shown instead. An empty `skin_name` is allowed; it is tested first
// because calling it would throw.
std::string award_text(const engine::Json& award, const SkinNamer& skin_name) {
  std::string out;
  auto add = [&](const std::string& part) {
    if (!out.empty()) out += " · ";
    out += part;
  };
  for (const auto& [key, label] : AWARD_PARTS)
    if (const int64_t n = whole_of(award, key); n > 0)
      add(std::to_string(n) + " " + std::string(label));
  const std::string item = text_of(award, "item");
  if (!item.empty()) {
    const int64_t skin = skin_of_item(item);
    std::string name = skin >= 0 && skin_name ? skin_name(skin) : std::string();
    add(name.empty() ? item : name);
  }
  return out;
}

// Rounds up, so the line reaches zero only when the end has really come: 0.2 seconds left still
// shows 1 second. 90061 seconds give "25h 01m 01s". Past the end it stays at zero.
std::string countdown(std::string_view prefix, double end, double now) {
  const double left = std::max(0.0, std::ceil(end - now));
  const int64_t s = static_cast<int64_t>(left);
  // A string_view need not end in a zero byte, so its length is passed along with the pointer.
  return fmt("%.*s  %lldh %02lldm %02llds", static_cast<int>(prefix.size()), prefix.data(),
             static_cast<long long>(s / 3600), static_cast<long long>(s / 60 % 60),
             static_cast<long long>(s % 60));
}

// A non-null "event" field wins over the cadence. A cadence other than "weekly", or none, reads as
// daily.
std::string mission_heading(const engine::Json& m) {
  const char* kind = m.is_object() && m.contains("event") && !m["event"].is_null() ? "Event"
                     : text_of(m, "cadence") == "weekly"                          ? "Mingguan"
                                                                                  : "Harian";
  return std::string(kind) + " · " + text_of(m, "title");
}

std::string mission_line(const engine::Json& m, const SkinNamer& skin_name) {
  return fmt("%lld / %lld  ·  %s", static_cast<long long>(whole_of(m, "progress")),
             static_cast<long long>(whole_of(m, "target")),
             award_text(engine::obj_of(m, "reward"), skin_name).c_str());
}

std::string claim_caption(const engine::Json& m) {
  return engine::bool_of(m, "claimed") ? "Sudah diklaim" : "Klaim";
}

// 4 of 5 keeps the button disabled, 5 of 5 enables it, and a claimed mission stays disabled
// whatever its progress.
bool claim_enabled(const engine::Json& m) {
  return !engine::bool_of(m, "claimed") && whole_of(m, "progress") >= whole_of(m, "target");
}

std::string exchange_caption(const engine::Json& p, const SkinNamer& skin_name) {
  return fmt("%s  ·  %lld mata uang event", award_text(engine::obj_of(p, "reward"), skin_name).c_str(),
             static_cast<long long>(whole_of(p, "cost")));
}

// A balance equal to the cost is enough.
bool exchange_enabled(const engine::Json& event, const engine::Json& p) {
  return whole_of(event, "balance") >= whole_of(p, "cost");
}

// Any currency other than tickets and coins is shown as Diamond, an unknown one included.
std::string_view currency_unit(std::string_view c) {
  if (c == "tickets") return "tiket";
  if (c == "coins") return "Koin";
  return "Diamond";
}

std::string banner_pity_line(const engine::Json& b) {
  return fmt("Pity %lld / %lld  ·  Tiket %lld", static_cast<long long>(whole_of(b, "progress")),
             static_cast<long long>(whole_of(b, "pity")),
             static_cast<long long>(whole_of(b, "tickets")));
}

// Adds up the prize chances per rarity. Two "epic" prizes at 0.05 and 0.03 give "Epic  8.00%". A
// vector with a linear search is used because a map would lose the pool's order.
std::vector<std::string> rarity_lines(const engine::Json& pool) {
  std::vector<std::pair<std::string, double>> sums;
  if (pool.is_array())
    for (const auto& prize : pool) {
      const std::string r = text_of(prize, "rarity");
      if (r.empty()) continue;
      auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == r; });
      if (it == sums.end()) it = sums.insert(sums.end(), {r, 0.0});
      it->second += number_of(prize, "probability");
    }
  std::vector<std::string> out;
  // Bound by value, so raising the first letter changes a copy. r[0] exists because empty rarities
  // were skipped above.
  for (auto [r, p] : sums) {
    r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
    out.push_back(fmt("%s  %0.2f%%", r.c_str(), p * 100));
  }
  return out;
}

// Both chances are fractions in the data and are multiplied by 100 here: 0.006 shows as 0.60%.
std::string prize_line(const engine::Json& p) {
  return fmt("%s  ·  %0.2f%% biasa  ·  %0.2f%% saat jaminan  ·  Duplikat: %lld Koin",
             text_of(p, "name").c_str(), number_of(p, "probability") * 100,
             number_of(p, "pity_probability") * 100,
             static_cast<long long>(whole_of(p, "duplicate_coins")));
}

// The multiple draw's price is the number of draws times the single cost: 10 draws at 5 coins read
// "10 undian · 50 Koin".
std::pair<std::string, std::string> draw_captions(const engine::Json& b) {
  const std::string unit(currency_unit(text_of(b, "currency")));
  const long long cost = whole_of(b, "cost"), multiple = whole_of(b, "multiple");
  return {fmt("1 undian · %lld %s", cost, unit.c_str()),
          fmt("%lld undian · %lld %s", multiple, multiple * cost, unit.c_str())};
}

// The coin amount is shown for duplicates alone, even if another draw carries one.
std::string draw_title(const engine::Json& d) {
  std::string t = text_of(d, "name");
  if (engine::bool_of(d, "duplicate"))
    t += fmt(" (+%lld Koin)", static_cast<long long>(whole_of(d, "coins")));
  return t;
}

std::string draw_titles(const engine::Json& draws) {
  std::string out;
  if (draws.is_array())
    for (const auto& d : draws) {
      if (!out.empty()) out += " · ";
      out += draw_title(d);
    }
  return out;
}

// Keeps what stands before the 'T' of the timestamp. Without a 'T', find() returns npos and the
// whole text is kept.
std::string history_line(const engine::Json& e) {
  const std::string at = text_of(e, "created_at");
  return at.substr(0, at.find('T')) + "  ·  " +
         draw_titles(list_of(engine::obj_of(e, "result"), "draws"));
}

// An outcome outside the table gets a general text asking the player to refresh.
std::string outcome_text(std::string_view outcome) {
  for (const auto& [k, t] : OUTCOMES)
    if (k == outcome) return std::string(t);
  return "Aksi tidak tersedia. Perbarui aktivitas QEV.";
}

std::string wallet_line(const engine::Json& snapshot) {
  const engine::Json w = engine::obj_of(snapshot, "wallet");
  return "Koin QEV " + std::to_string(whole_of(w, "coins")) + "  ·  Diamond QEV " +
         std::to_string(whole_of(w, "diamonds"));
}

}  // namespace live
}  // namespace tumblo
