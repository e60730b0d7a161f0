// The snapshot record and its wire text. write_snapshot writes the same text as dumping the
// records, without building them, because the server sends one per step to every client. Both
// take their rows and fields from the same lists below.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "src/arena/sim/arena_sim.hpp"

namespace tumblo::sim {

using engine::Json;

namespace {

// Wire names of the hazard kinds, pictures and events, in the order of their enumerations.
constexpr std::array<std::string_view, 10> KIND_NAMES = {
    "shrink", "warn_band", "rect",        "circle", "kill_y",
    "kill_x", "warn_rect", "warn_circle", "spring", "wind"};
constexpr std::array<std::string_view, 11> ART_NAMES = {
    "", "shrink", "sweep", "swing", "rise", "wave", "geyser", "drop", "car", "bee", "ghost"};
constexpr std::array<std::string_view, 8> EVENT_NAMES = {
    "plat_gone", "elim", "kick", "crown", "finish", "goal", "spectator_gust", "spectator_item"};
static_assert(KIND_NAMES.size() == static_cast<size_t>(HazardKind::Wind) + 1);
static_assert(ART_NAMES.size() == static_cast<size_t>(HazardArt::Ghost) + 1);
static_assert(EVENT_NAMES.size() == static_cast<size_t>(EventKind::SpectatorItem) + 1);

template <size_t N, class E>
std::string_view name_of(const std::array<std::string_view, N>& names, E e) {
  const auto i = static_cast<size_t>(e);
  return i < N ? names[i] : std::string_view();
}

// The whole number of tenths (hundredths) nearest to a value, halves upward; the text writer's
// fast form holds only within ±FAST_LIMIT.
double tenths(double v) {
  return std::floor(v / 0.1 + 0.5);
}
double hundredths(double v) {
  return std::floor(v / 0.01 + 0.5);
}
constexpr double FAST_LIMIT = 1e13;
// Rounded to the nearest multiple of 0.01 (1), halves upward; dividing by 100 (not multiplying by
// 0.01) gives the shortest text for the rounded value.
double r001(double v) {
  return hundredths(v) / 100.0;
}
int64_t r1(double v) {
  const double f = std::floor(v + 0.5);
  return std::isfinite(f) ? static_cast<int64_t>(std::clamp(f, -1e15, 1e15)) : 0;
}

// A value sent rounded to the nearest multiple of 0.1, halves upward.
struct Tenth {
  double v;
};

int64_t runner_flags(const SimRunner& r) {
  return (r.alive ? 1 : 0) | (r.finished ? 2 : 0) | (r.respawning() ? 4 : 0) |
         (r.shield_t > 0 ? 8 : 0) | (r.stun > 0 ? 16 : 0) | (r.bot ? 32 : 0);
}

int64_t platform_flags(const PlatformState& p) {
  return (p.gone ? 1 : 0) | (p.touch >= 0 ? 2 : 0);
}

// The rows of the snapshot's arrays: each passes its values in order to `f`.
template <class F>
decltype(auto) runner_row(const SimRunner& r, F&& f) {
  return f(Tenth{r.x}, Tenth{r.y}, r1(r.vx), r1(r.vy), runner_flags(r), int64_t{r.face},
           Tenth{r.score});
}
template <class F>
decltype(auto) platform_row(const PlatformState& q, F&& f) {
  return f(Tenth{q.def.x}, Tenth{q.def.y}, platform_flags(q));
}
template <class F>
decltype(auto) peel_row(const Peel& q, F&& f) {
  return f(q.x, q.y);
}
template <class F>
decltype(auto) ball_row(const SimBall& b, F&& f) {
  return f(Tenth{b.x}, Tenth{b.y});
}
template <class F>
decltype(auto) score_row(const std::array<int, 2>& s, F&& f) {
  return f(int64_t{s[0]}, int64_t{s[1]});
}
template <class F>
decltype(auto) crown_row(const SimCrown& c, F&& f) {
  return f(Tenth{c.x}, Tenth{c.y}, int64_t{c.holder});
}

// The geometry fields of a box (top left and size) and of a circle (centre and radius).
template <class F>
void box_fields(const HazardObject& o, F&& f) {
  f("x", o.x);
  f("y", o.y);
  f("w", o.w);
  f("h", o.h);
}
template <class F>
void circle_fields(const HazardObject& o, F&& f) {
  f("x", o.x);
  f("y", o.y);
  f("r", o.r);
}

// Writes the fields of one hazard object in their record order through `f(key, value)`.
template <class F>
void hazard_fields(const HazardObject& o, F&& f) {
  f("k", name_of(KIND_NAMES, o.k));
  const std::string_view art = name_of(ART_NAMES, o.art);
  switch (o.k) {
    case HazardKind::Shrink:
      f("x0", o.x0);
      f("x1", o.x1);
      f("art", art);
      break;
    case HazardKind::WarnBand:
      f("y0", o.y0);
      f("y1", o.y1);
      f("dir", int64_t{o.dir});
      break;
    case HazardKind::Rect:
      box_fields(o, f);
      f("knock", o.knock);
      f("art", art);
      if (o.has_dir) f("dir", int64_t{o.dir});
      if (o.up) f("up", true);
      break;
    case HazardKind::Circle:
      circle_fields(o, f);
      f("knock", o.knock);
      f("art", art);
      if (o.has_pivot) {
        f("px", o.px);
        f("py", o.py);
      }
      break;
    case HazardKind::KillY:
      f("y", o.y);
      f("art", art);
      break;
    case HazardKind::KillX:
      f("x", o.x);
      f("art", art);
      break;
    case HazardKind::WarnRect:
      box_fields(o, f);
      break;
    case HazardKind::WarnCircle:
      circle_fields(o, f);
      break;
    case HazardKind::Spring:
      f("x", o.x);
      f("y", o.y);
      f("w", o.w);
      f("vy", o.vy);
      break;
    case HazardKind::Wind:
      f("dir", int64_t{o.dir});
      f("accel", o.accel);
      break;
  }
}

// Writes the fields of one event in their record order through `f(key, value)`.
template <class F>
void event_fields(const ArenaEvent& ev, const std::vector<SimRunner>& players, F&& f) {
  f("e", name_of(EVENT_NAMES, ev.e));
  switch (ev.e) {
    case EventKind::PlatGone:
      break;
    case EventKind::Elim:
    case EventKind::Kick:
    case EventKind::Crown:
      f("id", std::string_view(players[ev.runner].id));
      break;
    case EventKind::Finish:
      f("id", std::string_view(players[ev.runner].id));
      f("place", int64_t{ev.place});
      break;
    case EventKind::Goal:
      f("team", int64_t{ev.team});
      break;
    case EventKind::SpectatorGust:
    case EventKind::SpectatorItem:
      f("id", std::string_view(players[ev.runner].id));
      f("item", ArenaSim::SPECTATOR_ITEMS[ev.item].key);
      break;
  }
}

// A row or field value as the record holds it.
Json record_value(std::string_view v) {
  return std::string(v);
}
Json record_value(Tenth v) {
  // Dividing by 10 (not multiplying by 0.1) gives the shortest text for the rounded value.
  return tenths(v.v) / 10.0;
}
template <class V>
Json record_value(V v) {
  return v;
}

// A record array of a row's values.
constexpr auto RECORD_ROW = [](auto... v) { return Json::array({record_value(v)...}); };

// A record object of the fields that `fields(f)` passes.
template <class Fields>
Json record_object(Fields&& fields) {
  Json row = Json::object();
  fields([&row](const char* k, auto v) { row[k] = record_value(v); });
  return row;
}

// Minimal JSON text writer whose output equals nlohmann's dump() of the same values.
class TextOut {
 public:
  explicit TextOut(std::string& s) : _s(s) {}
  void raw(std::string_view v) { _s.append(v); }
  void ch(char c) { _s.push_back(c); }
  void value(double v) {
    if (!std::isfinite(v)) {
      raw("null");
      return;
    }
    std::array<char, 64> buf{};
    char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), v);
    _s.append(buf.data(), static_cast<size_t>(end - buf.data()));
  }
  void value(int64_t v) {
    std::array<char, 24> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    _s.append(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  }
  void value(Tenth v) { fixed(tenths(v.v), 1); }
  void value(bool b) { raw(b ? "true" : "false"); }
  void value(std::string_view v) {
    _s.push_back('"');
    for (unsigned char c : v) {
      switch (c) {
        case '"':
          raw("\\\"");
          break;
        case '\\':
          raw("\\\\");
          break;
        case '\b':
          raw("\\b");
          break;
        case '\f':
          raw("\\f");
          break;
        case '\n':
          raw("\\n");
          break;
        case '\r':
          raw("\\r");
          break;
        case '\t':
          raw("\\t");
          break;
        default:
          if (c < 0x20) {
            static constexpr char HEX[] = "0123456789abcdef";
            raw("\\u00");
            _s.push_back(HEX[c >> 4]);
            _s.push_back(HEX[c & 15]);
          } else {
            _s.push_back(static_cast<char>(c));
          }
      }
    }
    _s.push_back('"');
  }
  // n / 10^places as the shortest text that reads back as that value, which is what dump()
  // writes for it: the digits with the trailing zeros of the fraction dropped, at least ".0".
  void fixed(double n, int places) {
    if (!(std::abs(n) < FAST_LIMIT)) {
      value(n / (places == 1 ? 10.0 : 100.0));
      return;
    }
    int64_t v = static_cast<int64_t>(n);
    if (v < 0) {
      _s.push_back('-');
      v = -v;
    }
    const int64_t scale = places == 1 ? 10 : 100;
    value(v / scale);
    int64_t frac = v % scale;
    _s.push_back('.');
    _s.push_back(static_cast<char>('0' + (places == 2 ? frac / 10 : frac)));
    if (places == 2 && frac % 10 != 0) _s.push_back(static_cast<char>('0' + frac % 10));
  }
  void key(std::string_view k) {
    value(k);
    _s.push_back(':');
  }
  // An array of the values, in order.
  template <class... V>
  void row(const V&... v) {
    ch('[');
    bool first = true;
    ((first ? void(first = false) : ch(','), value(v)), ...);
    ch(']');
  }
  // `"key":[row,row,...]` of every item of `items`, each written by `each(item, *this)`.
  template <class Items, class Each>
  void rows(std::string_view key_text, const Items& items, Each&& each) {
    raw(key_text);
    ch('[');
    bool first = true;
    for (const auto& item : items) {
      if (!first) ch(',');
      first = false;
      each(item);
    }
    ch(']');
  }
  // An object of the fields that `fields(f)` passes.
  template <class Fields>
  void object(Fields&& fields) {
    ch('{');
    bool first = true;
    fields([&](const char* k, auto v) {
      if (!first) ch(',');
      first = false;
      key(k);
      value(v);
    });
    ch('}');
  }

 private:
  std::string& _s;
};

}  // namespace

Json ArenaSim::snapshot() const {
  Json s = Json::object();
  s["t"] = "snap";
  s["tick"] = _tick;
  s["time"] = r001(_t);
  Json p = Json::array();
  for (const SimRunner& r : _players) p.push_back(runner_row(r, RECORD_ROW));
  s["p"] = std::move(p);
  Json pl = Json::array();
  for (const PlatformState& q : _platforms) pl.push_back(platform_row(q, RECORD_ROW));
  s["pl"] = std::move(pl);
  Json hz = Json::array();
  for (const HazardObject& o : _hz)
    hz.push_back(record_object([&o](auto&& f) { hazard_fields(o, f); }));
  s["hz"] = std::move(hz);
  Json peels = Json::array();
  for (const Peel& q : _peels) peels.push_back(peel_row(q, RECORD_ROW));
  s["peels"] = std::move(peels);
  if (_arena.mode == ArenaMode::TeamBall) {
    s["ball"] = ball_row(_ball, RECORD_ROW);
    s["score"] = score_row(_score, RECORD_ROW);
  }
  if (_arena.mode == ArenaMode::CrownHold) s["crown"] = crown_row(_crown, RECORD_ROW);
  return s;
}

Json ArenaSim::events_json() const {
  Json out = Json::array();
  for (const ArenaEvent& ev : _events)
    out.push_back(record_object([&](auto&& f) { event_fields(ev, _players, f); }));
  return out;
}

void ArenaSim::write_snapshot(std::string& out, std::string_view mid) const {
  out.clear();
  TextOut w(out);
  const auto row = [&w](const auto&... v) { w.row(v...); };
  w.raw("{\"t\":\"snap\",\"tick\":");
  w.value(static_cast<int64_t>(_tick));
  w.raw(",\"time\":");
  w.fixed(hundredths(_t), 2);
  w.rows(",\"p\":", _players, [&](const SimRunner& r) { runner_row(r, row); });
  w.rows(",\"pl\":", _platforms, [&](const PlatformState& q) { platform_row(q, row); });
  w.rows(",\"hz\":", _hz,
         [&](const HazardObject& o) { w.object([&o](auto&& f) { hazard_fields(o, f); }); });
  w.rows(",\"peels\":", _peels, [&](const Peel& q) { peel_row(q, row); });
  if (_arena.mode == ArenaMode::TeamBall) {
    w.raw(",\"ball\":");
    ball_row(_ball, row);
    w.raw(",\"score\":");
    score_row(_score, row);
  }
  if (_arena.mode == ArenaMode::CrownHold) {
    w.raw(",\"crown\":");
    crown_row(_crown, row);
  }
  if (!mid.empty()) {
    w.raw(",\"mid\":");
    w.value(mid);
  }
  if (!_events.empty()) {
    w.rows(",\"ev\":", _events, [&](const ArenaEvent& ev) {
      w.object([&](auto&& f) { event_fields(ev, _players, f); });
    });
  }
  w.ch('}');
}

}  // namespace tumblo::sim
