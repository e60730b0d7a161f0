// Readiness, the queue, matchmaking, the eligible map pool and match rooms.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/io/random_bytes.hpp"
#include "src/server/arena_server.hpp"

namespace tumblo::server {

using engine::Json;
namespace proto = tumblo::protocol;

namespace {

// Writes two lowercase digits per byte, high half first, so byte 0xAF gives "af". The loop
// variable must be unsigned: a negative char would shift to a negative index into the digits.
std::string hex_bytes(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// A negative `fill_wait` leaves the field out of the message; 0 is still sent.
Json queue_msg(const std::string& state, double fill_wait = -1) {
  Json m = Json::object();
  m["t"] = "queue";
  m["state"] = state;
  if (fill_wait >= 0) m["fill_wait"] = fill_wait;
  return m;
}

// Tells real play from idle packets: the stick must be past 0.05 to either side, or a button must
// be true. A button sent as false does not count.
bool meaningful(const Json& msg) {
  if (std::fabs(engine::num_of(msg, "ax")) > 0.05) return true;
  for (const char* b : {"jump", "kick", "dash", "shield", "banana"})
    if (proto::has_bool(msg, b) && msg[b].get<bool>()) return true;
  return false;
}

}  // namespace

void ArenaServer::_install_match_handlers() {
  // Removes every entry of the party, and does nothing when it has none, so callers need not check
  // first.
  on_queue_remove = [this](const std::string& pid) {
    _queue.erase(std::remove_if(_queue.begin(), _queue.end(),
                                [&](const QueueEntry& e) { return e.party_id == pid; }),
                 _queue.end());
  };
  _handlers["queue_start"] = [this](uint64_t peer, const std::string& acc, const Json&) {
    _queue_start(peer, acc);
  };
  _handlers["rematch"] = [this](uint64_t peer, const std::string& acc, const Json& msg) {
    _rematch(peer, acc, msg);
  };
  _handlers["spectator_chaos"] = [this](uint64_t peer, const std::string& acc, const Json& msg) {
    _spectator_chaos(peer, acc, msg);
  };
  _handlers["last_match_result"] = [this](uint64_t peer, const std::string& acc, const Json&) {
    _send_last_receipt(peer, acc);
  };
  _handlers["arena_leaderboard"] = [this](uint64_t peer, const std::string& acc, const Json&) {
    if (_ranked)
      _ranked_board(peer, acc);
    else
      _leaderboard(peer, acc);
  };
  _handlers["appearance_refresh"] = [this](uint64_t peer, const std::string& acc, const Json& msg) {
    _refresh_account_appearance(peer, acc, msg);
  };
}

// ---- queue ----

void ArenaServer::_queue_start(uint64_t peer, const std::string& acc) {
  Party* p = _party_of(acc);
  if (!p) return _err(peer, "queue_start", "no_party");
  if (p->leader != acc) return _err(peer, "queue_start", "not_leader");
  if (_ranked && p->members.size() > 1) return _err(peer, "queue_start", "ranked_solo_only");
  // One member who is offline or not ready, or in ranked play has no `qev_uid`, refuses the whole
  // party. Nothing has been changed by then, so the early returns need no undoing.
  for (const auto& m : p->members) {
    if (_ranked) {
      const Json* rec = _db->account(m);
      if (!rec || engine::str_of(*rec, "qev_uid").empty())
        return _err(peer, "queue_start", "ranked_requires_qev");
    }
    auto r = p->ready.find(m);
    if (_peer_of(m) == 0 || r == p->ready.end() || !r->second)
      return _err(peer, "queue_start", "not_ready");
  }
  // A repeated request is answered with ok but adds no second queue entry, which would let the
  // party be picked twice for one match.
  if (p->state != "idle") return _send(peer, proto::ok("queue_start", true));
  p->state = "queue";
  _queue.push_back({p->id, _clock.wall()});
  // The id is copied and the party looked up again after the push, so the loop does not depend on
  // `p` still being valid.
  std::string pid = p->id;
  _push_party(pid);
  if (Party* q = _party(pid))
    for (const auto& m : q->members) _send_acc(m, queue_msg("searching", _opt.fill_wait));
}

// The name repeats after 8 bots and the skin stays within 24 to 53: n = 1 gives 31, and n = 5
// gives 24 + 35 % 30 = 29.
Json ArenaServer::_bot_row(int n) const {
  Json b = Json::object();
  b["id"] = "AI-" + std::to_string(n);
  b["name"] = BOT_NAMES[n % 8];
  b["skin"] = 24 + (n * 7) % 30;
  b["level"] = 0;
  b["bot"] = true;
  return b;
}

std::vector<std::string> ArenaServer::_eligible_maps() {
  std::vector<std::string> ids = _maps->gate_passed();
  // The fallback is chosen before maps are test-loaded. If maps passed the gate but none of them
  // loads, the pool stays empty and matchmaking cancels the entries it picked.
  if (ids.empty()) ids = _maps->registry_existing();
  std::vector<std::string> pool;
  for (const auto& id : ids) {
    // Only maps that load and validate are offered; a broken map never opens a room.
    if (std::find(pool.begin(), pool.end(), id) == pool.end() && _maps->load(id).ok())
      pool.push_back(id);
  }
  return pool;
}

// A party that still has members is cancelled through its leader with the reason; for one that is
// gone or empty just the queue entries are dropped.
void ArenaServer::_cancel_entry(const std::string& party_id, const std::string& reason) {
  Party* p = _party(party_id);
  if (p && !p->members.empty())
    _queue_cancel(p->leader, reason);
  else
    on_queue_remove(party_id);
}

// Builds at most one match per call: picks parties in queue order, waits for a full roster or the
// fill time, chooses a map and registers the match. The parties stay queued until
// _match_registered() confirms them, so each early return leaves them in place for a later tick.
void ArenaServer::_tick_matchmaking() {
  // One match at a time waits for its registration's write.
  if (_queue.empty() || _registering) return;
  const double now = _clock.wall();
  if (_ranked) {
    // Ids are gathered first because _cancel_entry() can erase from `_queue`, which would break a
    // loop running over it.
    std::vector<std::string> late;
    for (const auto& e : _queue)
      if (now - e.since >= QUEUE_TIMEOUT) late.push_back(e.party_id);
    for (const auto& pid : late) _cancel_entry(pid, "timeout");
  }
  std::vector<QueueEntry> taken;
  std::vector<std::string> humans;
  for (const auto& e : _queue) {
    Party* p = _party(e.party_id);
    // A party is taken whole or skipped, never split. With one place left, a party of two is
    // passed over and a solo player further back may take the place.
    if (!p || p->members.empty() || humans.size() + p->members.size() > proto::MATCH_SIZE) continue;
    bool fits = true;
    for (const auto& m : p->members) {
      if (_peer_of(m) == 0) fits = false;
      // `humans` holds just the members of parties already taken, so each newcomer is compared
      // with them and not with its own party. In ranked play every such pair must also be allowed
      // as opponents at this time.
      for (const auto& h : humans)
        if (fits && (_blocked_either(m, h) || (_ranked && !_ranked_eligible_opponents(m, h, now))))
          fits = false;
    }
    if (!fits) continue;
    taken.push_back(e);
    for (const auto& m : p->members) humans.push_back(m);
  }
  if (taken.empty()) return;
  const bool bots = _opt.allow_match_bots();
  // Without bots a short roster cannot be filled, so the picked parties go on waiting, and those
  // that have waited QUEUE_TIMEOUT are cancelled.
  if (!bots && humans.size() < proto::MATCH_SIZE) {
    for (const auto& e : taken)
      if (now - e.since >= QUEUE_TIMEOUT) _cancel_entry(e.party_id, "timeout");
    return;
  }
  if (humans.size() < proto::MATCH_SIZE) {
    // The wait counts from the longest-waiting picked party. If `fill_wait` were 10 and parties
    // joined at 100 and 108, bots could fill the roster from 110 on.
    double oldest = now;
    for (const auto& e : taken) oldest = std::min(oldest, e.since);
    if (now - oldest < _opt.fill_wait) return;
  }
  std::vector<std::string> pool = _eligible_maps();
  if (pool.empty()) {
    for (const auto& e : taken) _cancel_entry(e.party_id, "arena_unavailable");
    return;
  }
  // Humans come first, in the order of `humans`, and bots follow. A row's position is later the
  // player's index in the simulation, so the order must not change after this.
  Json roster = Json::array();
  for (const auto& e : taken)
    for (const auto& m : _party(e.party_id)->members) {
      Json row = _public(m);
      row["bot"] = false;
      row["party"] = e.party_id;
      roster.push_back(std::move(row));
    }
  for (int n = 0; roster.size() < proto::MATCH_SIZE; ++n) roster.push_back(_bot_row(n));

  // Leaves out the last two maps played. When that empties the list, as in a pool of one or two
  // maps, the whole pool is used again, so the modulo below never divides by zero.
  std::vector<std::string> choice;
  for (const auto& id : pool)
    if (std::find(_recent_maps.begin(), _recent_maps.end(), id) == _recent_maps.end())
      choice.push_back(id);
  if (choice.empty()) choice = pool;
  std::string map_id = choice[_rng.randi() % choice.size()];
  // A forced map counts only if it is in the pool; otherwise the random choice stands.
  if (!_opt.force_map.empty() && std::find(pool.begin(), pool.end(), _opt.force_map) != pool.end())
    map_id = _opt.force_map;
  _recent_maps.push_back(map_id);
  while (_recent_maps.size() > 2) _recent_maps.pop_front();

  auto rnd = engine::random_bytes(16);
  if (!rnd) {
    _log("sumber acak tidak tersedia; pertandingan ditunda");
    return;
  }
  // The id is "M" followed by 32 hex digits from the 16 random bytes.
  std::string mid = "M" + hex_bytes(*rnd);
  uint32_t seed = _rng.randi();

  sim::ArenaDef def = _maps->load_arena(map_id);
  Json info = Json::object();
  info["t"] = "match_found";
  info["match_id"] = mid;
  info["map_id"] = map_id;
  info["pool"] = pool;
  info["seed"] = seed;
  info["ruleset"] = RULESET;
  info["roster"] = roster;
  info["start_in"] = MATCH_START_IN;
  info["humans"] = humans.size();
  info["chaos"] = bots && def.mode == sim::ArenaMode::Survival;
  // The whole record is kept on the server's copy, and its presence marks the room as ranked.
  // Players are sent just the season.
  if (_ranked) info["ranked"] = _ranked->record;

  std::vector<std::string> parties;
  for (const auto& e : taken) parties.push_back(e.party_id);
  // Set before the call, so that a callback run from within it still leaves the flag cleared. The
  // callback captures ids and copies, not Party pointers, because parties can change or vanish
  // before it runs.
  _registering = true;
  _db->register_active_match(mid, humans, [this, mid, info, parties, humans](bool ok) {
    _registering = false;
    _match_registered(mid, info, parties, humans, ok);
  });
}

void ArenaServer::_match_registered(const std::string& mid, const Json& info,
                                    const std::vector<std::string>& parties,
                                    const std::vector<std::string>& humans, bool ok) {
  if (!ok) {
    for (const auto& pid : parties) _cancel_entry(pid, "storage_unavailable");
    return;
  }
  // The parties may have changed during the write: the match opens only as it was made.
  std::vector<std::string> now_humans;
  // Each party must still exist, be queued and have all members connected. The member list is
  // compared in order as well, so a join, a departure or a reordering also stops the match.
  bool same = true;
  for (const auto& pid : parties) {
    Party* p = _party(pid);
    bool queued = std::any_of(_queue.begin(), _queue.end(),
                              [&](const QueueEntry& e) { return e.party_id == pid; });
    if (!p || !queued) {
      same = false;
      break;
    }
    for (const auto& m : p->members) {
      if (_peer_of(m) == 0) same = false;
      now_humans.push_back(m);
    }
  }
  if (!same || now_humans != humans) {
    // The registration is withdrawn, but the parties are not cancelled: those still queued can be
    // matched again on a later tick.
    _db->erase("active_matches", mid);
    _save_soon();
    return;
  }
  // From here the match is certain: entries leave the queue and states change before the room
  // opens, so the next tick cannot pick the same parties again.
  for (const auto& pid : parties) {
    on_queue_remove(pid);
    if (Party* p = _party(pid)) p->state = "match";
  }
  for (const auto& h : humans) _set_status(h, "match");
  _match_infos[mid] = info;
  _open_room(mid, info);
  const std::string map_id = engine::str_of(info, "map_id");
  char buf[160];
  std::snprintf(buf, sizeof(buf), "match %s map=%s manusia=%d AI=%d", mid.c_str(), map_id.c_str(),
                static_cast<int>(humans.size()),
                static_cast<int>(proto::MATCH_SIZE - humans.size()));
  _log(buf);
  Json sent = info;
  if (_ranked) sent["ranked"] = Json{{"season", _ranked->season}};
  for (const auto& h : humans) {
    _send_acc(h, sent);
    _notify_friends(h);
  }
}

// ---- rooms ----

ServerRoom* ArenaServer::room(const std::string& match_id) {
  auto it = _rooms.find(match_id);
  return it == _rooms.end() ? nullptr : it->second.get();
}

ServerRoom* ArenaServer::_room_of(const std::string& acc) {
  auto it = _room_of_acc.find(acc);
  return it == _room_of_acc.end() ? nullptr : room(it->second);
}

// Builds the room from the stored match info and ties each human to it. Bots get no entry in
// `acc_idx` or `humans`, so they receive no snapshots and are never treated as away.
void ArenaServer::_open_room(const std::string& match_id, const Json& info) {
  auto r = std::make_unique<ServerRoom>();
  r->id = match_id;
  r->sim = std::make_unique<sim::ArenaSim>();
  r->ranked = info.contains("ranked");
  const Json& roster = info["roster"];
  if (!r->sim->setup(_maps->load_arena(engine::str_of(info, "map_id")), roster,
                     static_cast<uint64_t>(engine::to_int(info["seed"]))))
    _log("match " + match_id + " gagal disiapkan: " + r->sim->last_error());
  for (size_t i = 0; i < roster.size(); ++i) {
    if (engine::bool_of(roster[i], "bot")) continue;
    std::string acc = engine::str_of(roster[i], "id");
    r->acc_idx[acc] = static_cast<int>(i);
    r->humans.push_back(acc);
    _room_of_acc[acc] = match_id;
  }
  // Uses the monotonic clock, as the room ticks do, so a change of the wall clock cannot shift the
  // start.
  r->start_at = _clock.mono() + engine::num_of(info, "start_in", MATCH_START_IN);
  _rooms[match_id] = std::move(r);
}

void ArenaServer::_room_input(const std::string& acc, const Json& msg, bool counted) {
  ServerRoom* r = _room_of(acc);
  if (!r || proto::text_field(msg, "mid") != r->id) return;
  // Counted before the fields are checked, so malformed messages use up the allowance too. Input
  // the caller marks as `counted` skips this limit.
  if (!counted && ++r->in_count[acc] > INPUTS_PER_WINDOW) return;
  auto seq_it = msg.find("seq");
  auto ax_it = msg.find("ax");
  if (seq_it == msg.end() || ax_it == msg.end() || !seq_it->is_number() || !ax_it->is_number())
    return;
  double seq = seq_it->get<double>();
  double ax = ax_it->get<double>();
  // The sequence must be a whole number from 0 to 2147483647. This is settled before the cast
  // below, since converting a NaN or an out-of-range double to an integer is undefined.
  if (!std::isfinite(seq) || seq != std::floor(seq) || seq < 0 || seq > 2147483647.0 ||
      !std::isfinite(ax))
    return;
  for (const char* b : {"jump", "kick", "dash", "shield", "banana"})
    if (msg.contains(b) && !msg[b].is_boolean()) return;
  auto last = r->last_seq.find(acc);
  auto s = static_cast<int64_t>(seq);
  // Repeated or late packets are dropped, so an older input cannot overwrite a newer one. After 7,
  // both 7 and 5 are ignored, while 9 is accepted despite the gap.
  if (last != r->last_seq.end() && s <= last->second) return;
  r->last_seq[acc] = s;
  if (meaningful(msg)) {
    // Counts at most one meaningful input per simulation tick, so sending many packets within one
    // tick does not raise the player's total.
    int64_t tick = r->sim->tick();
    auto mt = r->meaningful_input_tick.find(acc);
    if (mt == r->meaningful_input_tick.end() || mt->second != tick) {
      ++r->meaningful_inputs[acc];
      r->meaningful_input_tick[acc] = tick;
    }
  }
  r->last_input_at[acc] = _clock.mono();
  r->sim->set_input(r->acc_idx[acc], msg);
}

void ArenaServer::_tick_rooms(double dt) {
  const double now = _clock.mono();
  const bool bots = _opt.allow_match_bots();
  // Ids are copied and each room is looked up again, so the loop holds no iterator into `_rooms`
  // while _finish_room() runs.
  std::vector<std::string> ids;
  for (const auto& [id, r] : _rooms) ids.push_back(id);
  for (const auto& id : ids) {
    ServerRoom* r = room(id);
    if (!r) continue;
    if (r->sim->over()) {
      // A finished room is not stepped again; this retries its finish once `persist_retry_at` has
      // passed, unless settling is already under way.
      if (!r->settling && now >= r->persist_retry_at) _finish_room(id);
      continue;
    }
    r->in_win += dt;
    if (r->in_win >= 1.0) {
      r->in_win = 0;
      r->in_count.clear();
    }
    if (now < r->start_at) continue;
    for (const auto& [acc, idx] : r->acc_idx) {
      auto away = r->away.find(acc);
      // An away player is handed to a bot after AWAY_BOT_AFTER, if bots are allowed. A connected
      // player always gets control back, but falls to neutral input after INPUT_NEUTRAL_AFTER of
      // silence, so a lost packet cannot leave a key held down.
      if (away != r->away.end()) {
        r->sim->set_bot(idx, bots && now - away->second > AWAY_BOT_AFTER);
        continue;
      }
      r->sim->set_bot(idx, false);
      auto last = r->last_input_at.find(acc);
      if (last == r->last_input_at.end() || now - last->second > INPUT_NEUTRAL_AFTER)
        r->sim->set_input(idx, sim::ArenaInput{});
    }
    // Frame time is saved up and spent in fixed DT steps. The cap and the step limit bound the
    // catch-up after a stall; time below one step carries over to the next frame.
    r->acc = std::min(r->acc + dt, ROOM_ACC_CAP);
    for (int steps = 0; r->acc >= sim::ArenaSim::DT && steps < ROOM_STEPS_PER_FRAME; ++steps) {
      r->acc -= sim::ArenaSim::DT;
      r->sim->step();
      // One encoding per step, the same bytes to every human.
      _snap_buf.clear();
      r->sim->write_snapshot(_snap_buf, r->id);
      for (const auto& acc : r->humans)
        if (uint64_t peer = _peer_of(acc)) _host->send(peer, engine::CHANNEL_UNRELIABLE, _snap_buf);
      if (r->sim->over()) {
        _finish_room(id);
        break;
      }
    }
  }
}

void ArenaServer::_room_disconnect(const std::string& acc) {
  ServerRoom* r = _room_of(acc);
  if (!r) return;
  r->away[acc] = _clock.mono();
  r->last_input_at.erase(acc);
  // Clears the held input at once, so the character does not keep running until a bot takes over
  // or the player returns.
  r->sim->set_input(r->acc_idx[acc], sim::ArenaInput{});
}

void ArenaServer::_room_resume(uint64_t peer, const std::string& acc) {
  ServerRoom* r = _room_of(acc);
  if (!r) return;
  const double now = _clock.mono();
  auto away = r->away.find(acc);
  if (away != r->away.end()) {
    // Coming back after RECONNECT_GRACE still resumes play, but the lateness is recorded, because
    // erasing the `away` entry loses the time of leaving.
    if (r->ranked && now - away->second >= RECONNECT_GRACE) r->ranked_expired.insert(acc);
    r->away.erase(away);
  }
  // A returning client may number its inputs from the start again; with the old sequence kept,
  // they would all be dropped as late.
  r->last_seq.erase(acc);
  r->in_count.erase(acc);
  Json m = _match_infos[r->id];
  m["t"] = "match_resume";
  // Never negative: 0 tells the client that the match is already running.
  m["start_in"] = std::max(0.0, r->start_at - now);
  if (_ranked && m.contains("ranked")) m["ranked"] = Json{{"season", _ranked->season}};
  _send(peer, m);
}

void ArenaServer::_spectator_chaos(uint64_t peer, const std::string& acc, const Json& msg) {
  ServerRoom* r = _room_of(acc);
  const Json* info = r ? &_match_infos[r->id] : nullptr;
  // The missing-room test must stay first, as `info` is null in that case and is dereferenced
  // further along the condition.
  if (!r || proto::text_field(msg, "mid") != r->id || !msg.contains("item") ||
      !msg["item"].is_string() || !engine::bool_of(*info, "chaos") || r->ranked)
    return _err(peer, "spectator_chaos", "not_allowed");
  if (!r->sim->queue_spectator_item(acc, proto::text_field(msg, "target"),
                                    msg["item"].get<std::string>()))
    return _err(peer, "spectator_chaos", "not_available");
  _send(peer, proto::ok("spectator_chaos"));
}

// Needs three things: the receipt lists the account, it is the account's latest one, and the
// account is in no room. The rest is an ordinary queue start, so the leader and ready rules still
// apply and their errors are named "queue_start".
void ArenaServer::_rematch(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string mid = proto::text_field(msg, "mid");
  const Json* rc = _db->find("match_receipts", mid);
  bool listed = false;
  if (rc && rc->is_object() && rc->contains("humans"))
    for (const auto& h : (*rc)["humans"]) listed = listed || (h.is_string() && h == acc);
  const Json* lm = _db->find("last_match_receipt", acc);
  if (!listed || !lm || *lm != mid || _room_of(acc)) return _err(peer, "rematch", "not_allowed");
  _queue_start(peer, acc);
}

void ArenaServer::_match_done(const std::string& acc, const std::string&) {
  _set_status(acc, "lobby");
  Party* p = _party_of(acc);
  // The first member to finish returns the whole party to idle. Calls for the other members then
  // skip this block, and a party that has already queued again is left alone.
  if (p && p->state == "match") {
    p->state = "idle";
    _apply_ready_rule(*p);
    _push_party(p->id);
  }
  _notify_friends(acc);
}

}  // namespace tumblo::server
