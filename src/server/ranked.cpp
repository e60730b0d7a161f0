/*
 * Checks the rule of a ranked season and works out the rating changes of a match.
 * RankedRule::parse accepts a rule that is complete and in range or gives nothing, and tier ranks
 * a rating against the thresholds it read. RankedRating::deltas compares the players pair by pair.
 * Both JSON readers pass their numbers through whole, and nothing here keeps state, so storing the
 * results is up to the caller.
 */
#include "src/server/ranked.hpp"

#include <cmath>

namespace tumblo::server {
namespace {

using engine::Json;

// Goes by value, not by JSON type: 5.0 passes as 5, 5.5 does not. The range test before the cast
// keeps the conversion defined, and out is written only on success.
bool whole(const Json& v, double lo, double hi, int64_t& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
  out = static_cast<int64_t>(d);
  return true;
}

bool season_ok(const std::string& s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

std::optional<RankedRule> RankedRule::parse(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  RankedRule r;
  auto season = j.find("season");
  if (season == j.end() || !season->is_string() || !season_ok(season->get<std::string>()))
    return std::nullopt;
  r.season = season->get<std::string>();
  struct Field {
    const char* key;
    int64_t* out;
  } fields[] = {{"initial", &r.initial},
                {"scale", &r.scale},
                {"factor", &r.factor},
                {"spread", &r.spread},
                {"placement", &r.placement},
                {"minimum_inputs", &r.minimum_inputs},
                {"repeat_seconds", &r.repeat_seconds}};
  for (const auto& f : fields) {
    auto it = j.find(f.key);
    if (it == j.end() || !whole(*it, 1, 100000, *f.out)) return std::nullopt;
  }
  auto tiers = j.find("tiers");
  if (tiers == j.end() || !tiers->is_array() || tiers->empty()) return std::nullopt;
  for (const auto& t : *tiers) {
    int64_t v = 0;
    if (!whole(t, 0, 1000000, v)) return std::nullopt;
    // Equal or falling thresholds void the whole rule: 1000, 1200, 1200 fails at the third.
    if (!r.tiers.empty() && v <= r.tiers.back()) return std::nullopt;
    r.tiers.push_back(v);
  }
  r.record = j;
  return r;
}

int64_t RankedRule::tier(int64_t rating) const {
  int64_t n = 0;
  for (int64_t t : tiers) n += t <= rating ? 1 : 0;
  return n;
}

std::map<std::string, int64_t> RankedRating::deltas(const Json& roster, const Json& places,
                                                    double scale, double factor) {
  std::map<std::string, int64_t> out;
  if (!roster.is_object() || !places.is_object()) return out;
  size_t n = roster.size();
  if (n < 2 || n > 8 || places.size() != n) return out;
  if (!std::isfinite(scale) || !std::isfinite(factor) || scale <= 0 || factor <= 0) return out;
  std::map<std::string, std::pair<double, int64_t>> players;  // sorted as text
  for (auto it = roster.begin(); it != roster.end(); ++it) {
    const std::string& id = it.key();
    if (id.empty() || id.rfind("AI-", 0) == 0) return {};
    auto p = places.find(id);
    int64_t rating = 0, place = 0;
    if (p == places.end() || !whole(*it, -1e15, 1e15, rating) ||
        !whole(*p, 1, static_cast<double>(n), place))
      return {};
    players[id] = {static_cast<double>(rating), place};
  }
  for (const auto& [id, v] : players) out[id] = 0;
  for (auto a = players.begin(); a != players.end(); ++a) {
    for (auto b = std::next(a); b != players.end(); ++b) {
      // With factor 32, scale 400 and two players, a 1200 winner against 1000 had an expected
      // score of 0.76, so c = round(32 * 0.24) = 8. Dividing by n - 1 keeps a player's total
      // change at about factor or less, however many opponents there are.
      double expected = 1.0 / (1.0 + std::pow(10.0, (b->second.first - a->second.first) / scale));
      double actual = a->second.second < b->second.second   ? 1.0
                      : a->second.second > b->second.second ? 0.0
                                                            : 0.5;
      // std::round rounds halves away from zero.
      auto c = static_cast<int64_t>(
          std::round(factor * (actual - expected) / static_cast<double>(n - 1)));
      // The same rounded value is added and taken away, so rounding cannot disturb the zero sum.
      out[a->first] += c;
      out[b->first] -= c;
    }
  }
  return out;
}

}  // namespace tumblo::server
