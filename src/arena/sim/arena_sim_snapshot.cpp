// The snapshot record and its wire text. write_snapshot writes the same text as dumping the
// records, without building them, because the server sends one per step to every client.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

#include "src/arena/sim/arena_sim.hpp"

namespace tumblo::sim {

using engine::Json;

namespace {

// Rounded to the nearest multiple of 0.1, 0.01 or 1, halves upward; dividing by 10 (not
// multiplying by 0.1) gives the shortest text for the rounded value.
double r01(double v) {
  return std::floor(v / 0.1 + 0.5) / 10.0;
}
double r001(double v) {
  return std::floor(v / 0.01 + 0.5) / 100.0;
}
// The whole number of tenths (hundredths) that r01 (r001) divides; only within ±1e13.
double tenths(double v) {
  return std::floor(v / 0.1 + 0.5);
}
double hundredths(double v) {
  return std::floor(v / 0.01 + 0.5);
}
constexpr double FAST_LIMIT = 1e13;
int64_t r1(double v) {
  const double f = std::floor(v + 0.5);
  return std::isfinite(f) ? static_cast<int64_t>(std::clamp(f, -1e15, 1e15)) : 0;
}

std::string_view art_name(HazardArt a) {
  switch (a) {
    case HazardArt::None:
      return "";
    case HazardArt::Shrink:
      return "shrink";
    case HazardArt::Sweep:
      return "sweep";
    case HazardArt::Swing:
      return "swing";
    case HazardArt::Rise:
      return "rise";
    case HazardArt::Wave:
      return "wave";
    case HazardArt::Geyser:
      return "geyser";
    case HazardArt::Drop:
      return "drop";
    case HazardArt::Car:
      return "car";
    case HazardArt::Bee:
      return "bee";
    case HazardArt::Ghost:
      return "ghost";
  }
  return "";
}

std::string_view kind_name(HazardKind k) {
  switch (k) {
    case HazardKind::Shrink:
      return "shrink";
    case HazardKind::WarnBand:
      return "warn_band";
    case HazardKind::Rect:
      return "rect";
    case HazardKind::Circle:
      return "circle";
    case HazardKind::KillY:
      return "kill_y";
    case HazardKind::KillX:
      return "kill_x";
    case HazardKind::WarnRect:
      return "warn_rect";
    case HazardKind::WarnCircle:
      return "warn_circle";
    case HazardKind::Spring:
      return "spring";
    case HazardKind::Wind:
      return "wind";
  }
  return "";
}

std::string_view event_name(EventKind e) {
  switch (e) {
    case EventKind::PlatGone:
      return "plat_gone";
    case EventKind::Elim:
      return "elim";
    case EventKind::Kick:
      return "kick";
    case EventKind::Crown:
      return "crown";
    case EventKind::Finish:
      return "finish";
    case EventKind::Goal:
      return "goal";
    case EventKind::SpectatorGust:
      return "spectator_gust";
    case EventKind::SpectatorItem:
      return "spectator_item";
  }
  return "";
}

int runner_flags(const SimRunner& r) {
  return (r.alive ? 1 : 0) | (r.finished ? 2 : 0) | (r.respawning() ? 4 : 0) |
         (r.shield_t > 0 ? 8 : 0) | (r.stun > 0 ? 16 : 0) | (r.bot ? 32 : 0);
}

int platform_flags(const PlatformState& p) {
  return (p.gone ? 1 : 0) | (p.touch >= 0 ? 2 : 0);
}

// Writes the fields of one hazard object in their record order through `f(key, value)`.
template <class F>
void hazard_fields(const HazardObject& o, F&& f) {
  f("k", kind_name(o.k));
  switch (o.k) {
    case HazardKind::Shrink:
      f("x0", o.x0);
      f("x1", o.x1);
      f("art", art_name(o.art));
      break;
    case HazardKind::WarnBand:
      f("y0", o.y0);
      f("y1", o.y1);
      f("dir", static_cast<int64_t>(o.dir));
      break;
    case HazardKind::Rect:
      f("x", o.x);
      f("y", o.y);
      f("w", o.w);
      f("h", o.h);
      f("knock", o.knock);
      f("art", art_name(o.art));
      if (o.has_dir) f("dir", static_cast<int64_t>(o.dir));
      if (o.up) f("up", true);
      break;
    case HazardKind::Circle:
      f("x", o.x);
      f("y", o.y);
      f("r", o.r);
      f("knock", o.knock);
      f("art", art_name(o.art));
      if (o.has_pivot) {
        f("px", o.px);
        f("py", o.py);
      }
      break;
    case HazardKind::KillY:
      f("y", o.y);
      f("art", art_name(o.art));
      break;
    case HazardKind::KillX:
      f("x", o.x);
      f("art", art_name(o.art));
      break;
    case HazardKind::WarnRect:
      f("x", o.x);
      f("y", o.y);
      f("w", o.w);
      f("h", o.h);
      break;
    case HazardKind::WarnCircle:
      f("x", o.x);
      f("y", o.y);
      f("r", o.r);
      break;
    case HazardKind::Spring:
      f("x", o.x);
      f("y", o.y);
      f("w", o.w);
      f("vy", o.vy);
      break;
    case HazardKind::Wind:
      f("dir", static_cast<int64_t>(o.dir));
      f("accel", o.accel);
      break;
  }
}

// Minimal JSON text writer whose output equals nlohmann's dump() of the same values.
class TextOut {
 public:
  explicit TextOut(std::string& s) : _s(s) {}
  void raw(std::string_view v) { _s.append(v); }
  void ch(char c) { _s.push_back(c); }
  void num(double v) {
    if (!std::isfinite(v)) {
      raw("null");
      return;
    }
    std::array<char, 64> buf{};
    char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), v);
    _s.append(buf.data(), static_cast<size_t>(end - buf.data()));
  }
  void num(int64_t v) {
    std::array<char, 24> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    _s.append(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  }
  // n / 10^places as the shortest text that reads back as that value, which is what dump()
  // writes for it: the digits with the trailing zeros of the fraction dropped, at least ".0".
  void fixed(double n, int places) {
    if (!(std::abs(n) < FAST_LIMIT)) {
      num(n / (places == 1 ? 10.0 : 100.0));
      return;
    }
    int64_t v = static_cast<int64_t>(n);
    if (v < 0) {
      _s.push_back('-');
      v = -v;
    }
    const int64_t scale = places == 1 ? 10 : 100;
    num(v / scale);
    int64_t frac = v % scale;
    _s.push_back('.');
    if (places == 2) {
      if (frac % 10 == 0) {
        _s.push_back(static_cast<char>('0' + frac / 10));
      } else {
        _s.push_back(static_cast<char>('0' + frac / 10));
        _s.push_back(static_cast<char>('0' + frac % 10));
      }
    } else {
      _s.push_back(static_cast<char>('0' + frac));
    }
  }
  void tenth(double v) { fixed(tenths(v), 1); }
  void boolean(bool b) { raw(b ? "true" : "false"); }
  void str(std::string_view v) {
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
  void key(std::string_view k) {
    str(k);
    _s.push_back(':');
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
  for (const SimRunner& r : _players)
    p.push_back(Json::array(
        {r01(r.x), r01(r.y), r1(r.vx), r1(r.vy), runner_flags(r), r.face, r01(r.score)}));
  s["p"] = std::move(p);
  Json pl = Json::array();
  for (const PlatformState& q : _platforms)
    pl.push_back(Json::array({r01(q.def.x), r01(q.def.y), platform_flags(q)}));
  s["pl"] = std::move(pl);
  Json hz = Json::array();
  for (const HazardObject& o : _hz) {
    Json row = Json::object();
    hazard_fields(o, [&row](const char* k, auto v) {
      if constexpr (std::is_same_v<decltype(v), std::string_view>)
        row[k] = std::string(v);
      else
        row[k] = v;
    });
    hz.push_back(std::move(row));
  }
  s["hz"] = std::move(hz);
  Json peels = Json::array();
  for (const Peel& q : _peels) peels.push_back(Json::array({q.x, q.y}));
  s["peels"] = std::move(peels);
  if (_arena.mode == ArenaMode::TeamBall) {
    s["ball"] = Json::array({r01(_ball.x), r01(_ball.y)});
    s["score"] = Json::array({_score[0], _score[1]});
  }
  if (_arena.mode == ArenaMode::CrownHold)
    s["crown"] = Json::array({r01(_crown.x), r01(_crown.y), _crown.holder});
  return s;
}

Json ArenaSim::events_json() const {
  Json out = Json::array();
  for (const ArenaEvent& ev : _events) {
    Json e = Json::object();
    e["e"] = std::string(event_name(ev.e));
    switch (ev.e) {
      case EventKind::PlatGone:
        break;
      case EventKind::Elim:
      case EventKind::Kick:
      case EventKind::Crown:
        e["id"] = _players[ev.runner].id;
        break;
      case EventKind::Finish:
        e["id"] = _players[ev.runner].id;
        e["place"] = ev.place;
        break;
      case EventKind::Goal:
        e["team"] = ev.team;
        break;
      case EventKind::SpectatorGust:
      case EventKind::SpectatorItem:
        e["id"] = _players[ev.runner].id;
        e["item"] = std::string(SPECTATOR_ITEMS[ev.item].key);
        break;
    }
    out.push_back(std::move(e));
  }
  return out;
}

void ArenaSim::write_snapshot(std::string& out, std::string_view mid) const {
  out.clear();
  TextOut w(out);
  w.raw("{\"t\":\"snap\",\"tick\":");
  w.num(static_cast<int64_t>(_tick));
  w.raw(",\"time\":");
  w.fixed(hundredths(_t), 2);
  w.raw(",\"p\":[");
  for (size_t i = 0; i < _players.size(); ++i) {
    const SimRunner& r = _players[i];
    if (i) w.ch(',');
    w.ch('[');
    w.tenth(r.x);
    w.ch(',');
    w.tenth(r.y);
    w.ch(',');
    w.num(r1(r.vx));
    w.ch(',');
    w.num(r1(r.vy));
    w.ch(',');
    w.num(static_cast<int64_t>(runner_flags(r)));
    w.ch(',');
    w.num(static_cast<int64_t>(r.face));
    w.ch(',');
    w.tenth(r.score);
    w.ch(']');
  }
  w.raw("],\"pl\":[");
  for (size_t i = 0; i < _platforms.size(); ++i) {
    const PlatformState& q = _platforms[i];
    if (i) w.ch(',');
    w.ch('[');
    w.tenth(q.def.x);
    w.ch(',');
    w.tenth(q.def.y);
    w.ch(',');
    w.num(static_cast<int64_t>(platform_flags(q)));
    w.ch(']');
  }
  w.raw("],\"hz\":[");
  for (size_t i = 0; i < _hz.size(); ++i) {
    if (i) w.ch(',');
    w.ch('{');
    bool first = true;
    hazard_fields(_hz[i], [&](const char* k, auto v) {
      if (!first) w.ch(',');
      first = false;
      w.key(k);
      if constexpr (std::is_same_v<decltype(v), std::string_view>)
        w.str(v);
      else if constexpr (std::is_same_v<decltype(v), bool>)
        w.boolean(v);
      else
        w.num(v);
    });
    w.ch('}');
  }
  w.raw("],\"peels\":[");
  for (size_t i = 0; i < _peels.size(); ++i) {
    if (i) w.ch(',');
    w.ch('[');
    w.num(_peels[i].x);
    w.ch(',');
    w.num(_peels[i].y);
    w.ch(']');
  }
  w.ch(']');
  if (_arena.mode == ArenaMode::TeamBall) {
    w.raw(",\"ball\":[");
    w.tenth(_ball.x);
    w.ch(',');
    w.tenth(_ball.y);
    w.raw("],\"score\":[");
    w.num(static_cast<int64_t>(_score[0]));
    w.ch(',');
    w.num(static_cast<int64_t>(_score[1]));
    w.ch(']');
  }
  if (_arena.mode == ArenaMode::CrownHold) {
    w.raw(",\"crown\":[");
    w.tenth(_crown.x);
    w.ch(',');
    w.tenth(_crown.y);
    w.ch(',');
    w.num(static_cast<int64_t>(_crown.holder));
    w.ch(']');
  }
  if (!mid.empty()) {
    w.raw(",\"mid\":");
    w.str(mid);
  }
  if (!_events.empty()) {
    w.raw(",\"ev\":[");
    for (size_t i = 0; i < _events.size(); ++i) {
      const ArenaEvent& ev = _events[i];
      if (i) w.ch(',');
      w.raw("{\"e\":");
      w.str(event_name(ev.e));
      switch (ev.e) {
        case EventKind::PlatGone:
          break;
        case EventKind::Elim:
        case EventKind::Kick:
        case EventKind::Crown:
          w.raw(",\"id\":");
          w.str(_players[ev.runner].id);
          break;
        case EventKind::Finish:
          w.raw(",\"id\":");
          w.str(_players[ev.runner].id);
          w.raw(",\"place\":");
          w.num(static_cast<int64_t>(ev.place));
          break;
        case EventKind::Goal:
          w.raw(",\"team\":");
          w.num(static_cast<int64_t>(ev.team));
          break;
        case EventKind::SpectatorGust:
        case EventKind::SpectatorItem:
          w.raw(",\"id\":");
          w.str(_players[ev.runner].id);
          w.raw(",\"item\":");
          w.str(SPECTATOR_ITEMS[ev.item].key);
          break;
      }
      w.ch('}');
    }
    w.ch(']');
  }
  w.ch('}');
}

}  // namespace tumblo::sim
