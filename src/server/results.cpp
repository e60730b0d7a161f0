// Finished matches: settlement, receipts, recent players, ranked ratings, leaderboards and the
// activity outbox.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>

#include "engine/io/sha256.hpp"
#include "src/server/arena_server.hpp"

namespace tumblo::server {

using engine::Json;
namespace proto = tumblo::protocol;

namespace {

// Drops the fraction downwards, so 0.9 becomes 1970-01-01T00:00:00Z. gmtime_r makes the result
// UTC, which the literal Z promises.
std::string iso_utc(double unix_s) {
  auto t = static_cast<time_t>(std::floor(unix_s));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof(buf), "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

// Builds the result message from the simulation and hands it to _settle_match; the room itself
// lives on until _room_settled hears how the write went. A second call while settling is set
// returns at once, so a room has no two settlements in hand.
void ArenaServer::_finish_room(const std::string& match_id) {
  ServerRoom* r = room(match_id);
  if (!r || r->settling) return;
  const sim::ArenaSim& s = *r->sim;
  const Json& info = _match_infos[match_id];
  Json result = Json::object();
  result["t"] = "match_result";
  result["mid"] = match_id;
  result["map_id"] = s.arena().id;
  result["mode"] = std::string(sim::mode_name(s.mode()));
  result["results"] = s.results_json();
  result["score"] = Json::array({s.score()[0], s.score()[1]});
  result["duration"] = std::round(s.t() * 10.0) / 10.0;
  Json names = Json::array();
  for (const auto& row : info["roster"]) {
    Json n = Json::object();
    n["id"] = row.value("id", Json(""));
    n["name"] = row.value("name", Json(""));
    n["bot"] = engine::bool_of(row, "bot");
    names.push_back(std::move(n));
  }
  result["names"] = std::move(names);
  // A copy, because the callback can run before _settle_match returns, when the match is already
  // settled, and it erases the room with its own list.
  const std::vector<std::string> humans = r->humans;
  // The room waits for the write; every other room goes on meanwhile.
  r->settling = true;
  _settle_match(match_id, std::move(result), humans, [this, match_id](bool ok, Json settled) {
    _room_settled(match_id, ok, std::move(settled));
  });
}

// On failure the room stays and persist_retry_at sets when it may be settled again. On success the
// room is removed first, then each human gets the result; those who were away also leave their
// party, without a fresh one.
void ArenaServer::_room_settled(const std::string& match_id, bool ok, Json result) {
  ServerRoom* r = room(match_id);
  if (!r) return;
  r->settling = false;
  if (!ok) {
    r->persist_retry_at = _clock.mono() + PERSIST_RETRY;
    return;
  }
  const sim::ArenaSim& s = *r->sim;
  const std::vector<std::string> humans = r->humans;
  char buf[160];
  std::snprintf(buf, sizeof(buf), "match %s selesai %s %.1fs", match_id.c_str(),
                s.arena().id.c_str(), s.t());
  _log(buf);
  _remember_recent(humans);
  std::set<std::string> away;
  for (const auto& [acc, at] : r->away) away.insert(acc);
  for (const auto& h : humans) _room_of_acc.erase(h);
  _rooms.erase(match_id);
  _match_infos.erase(match_id);
  for (const auto& h : humans) {
    _send_acc(h, result);
    if (away.count(h)) {
      _party_leave(h, true);
    } else {
      _match_done(h, match_id);
      _push_social(h);
    }
  }
}

// Keeps each list newest first without repeats: for a player with the list x, y and fellow players
// y and z, it becomes y, x and then z, y, x. Entries past MAX_RECENT fall off the end.
void ArenaServer::_remember_recent(const std::vector<std::string>& humans) {
  if (humans.size() < 2) return;
  for (const auto& h : humans) {
    Json* found = _db->list("recent_players", h);
    if (!found) continue;
    Json& list = *found;
    for (const auto& o : humans) {
      if (o == h || _blocked_either(h, o) || !_db->has_account(o)) continue;
      Json kept = Json::array();
      kept.push_back(o);
      for (auto& e : list)
        if (!(e.is_string() && e == o)) kept.push_back(std::move(e));
      list = std::move(kept);
    }
    while (list.size() > ArenaServerDb::MAX_RECENT) list.erase(list.size() - 1);
  }
  _save_soon();
}

// There is one row per key; erasing first makes a row queued again count as a new entry rather
// than an update in place.
void ArenaServer::_queue_activity(const std::string& key, Json row) {
  _db->erase("activity_outbox", key);
  _db->put("activity_outbox", key, std::move(row));
}

void ArenaServer::_prune_settled() {
  // Receipts that no account names any more go, and with them the settled entries that matter
  // only while their match can still be settled again (a live room retrying, or a receipt).
  std::unordered_set<std::string_view> named;
  const auto& last = _db->view("last_match_receipt").get_ref<const Json::object_t&>();
  named.reserve(last.size());
  for (const auto& [acc, mid] : last)
    if (mid.is_string()) named.insert(mid.get_ref<const std::string&>());
  std::vector<std::string> unnamed;
  for (const auto& [mid, r] : _db->view("match_receipts").get_ref<const Json::object_t&>())
    if (!named.count(mid)) unnamed.push_back(mid);
  // The set holds views into strings stored in the database, so it is emptied before any table is
  // changed.
  named.clear();
  _db->erase_keys("match_receipts", unnamed);
  // Comes second, so that a settled entry can go in the same pass as its receipt.
  std::vector<std::string> done;
  for (const auto& [mid, v] : _db->view("settled_matches").get_ref<const Json::object_t&>())
    if (!_rooms.count(mid) && !_db->peek("match_receipts", mid)) done.push_back(mid);
  _db->erase_keys("settled_matches", done);
}

// Blocking form of _settle_match. The callback writes to this frame's locals, so finish_writes
// must run it before this method returns; result then holds the settled message.
bool ArenaServer::_commit_match_result(const std::string& match_id, Json& result,
                                       const std::vector<std::string>& humans) {
  bool stored = false;
  _settle_match(match_id, result, humans, [&](bool ok, Json settled) {
    stored = ok;
    result = std::move(settled);
  });
  _db->finish_writes();
  return stored;
}

// Changes the records in memory, writes them asynchronously and undoes the changes if the write
// fails, so statistics, ratings, receipt and outbox rows stand or fall together. done gets the
// outcome, at once for a match already settled, else after the write.
void ArenaServer::_settle_match(const std::string& match_id, Json result,
                                const std::vector<std::string>& humans,
                                std::function<void(bool, Json)> done) {
  // A match already settled is reported as a success without being counted again; either mark is
  // enough.
  if (_db->peek("settled_matches", match_id) || _db->peek("match_receipts", match_id))
    return done(true, std::move(result));
  // Only what the settlement changes is kept for the roll-back: the humans' records and ranked
  // rows, the entries it sets or removes, and the outbox rows it queues.
  _db->track_changes();
  std::string season;
  bool season_existed = false;
  std::vector<std::pair<std::string, std::optional<Json>>> ranked_before;
  if (_ranked) {
    season = _ranked->season;
    Json& seasons = _db->table("ranked");
    auto sit = seasons.find(season);
    season_existed = sit != seasons.end();
    // Taken before _apply_ranked_result, which may create the season and the rows. An empty
    // optional means the player had no row, so the roll-back erases it instead of restoring it.
    for (const auto& h : humans) {
      std::optional<Json> old;
      if (season_existed && sit->is_object())
        if (auto p = sit->find(h); p != sit->end()) old = *p;
      ranked_before.emplace_back(h, std::move(old));
    }
  }
  _apply_ranked_result(match_id, result, humans);
  // Without a "ranked" entry the match is an ordinary one and counts in full. A ranked match left
  // unrated gives no trophies and no activity rows, but played and wins still go up.
  bool eligible = !(result.contains("ranked") && !engine::bool_of(result["ranked"], "rated"));
  Json& rows = result["results"];
  int firsts = 0;
  for (const auto& row : rows) firsts += engine::int_of(row, "place") == 1 ? 1 : 0;
  // A single first place makes a winner; a shared one makes none. In team_ball the score decides
  // instead: 3 to 1 has winners, 2 to 2 has none.
  bool winner = firsts == 1;
  if (engine::str_of(result, "mode") == "team_ball")
    winner = result["score"][0] != result["score"][1];
  bool all_human = true;
  for (const auto& n : result["names"]) all_human = all_human && !engine::bool_of(n, "bot");
  const bool contested = all_human && humans.size() >= 2;
  const std::string when = iso_utc(_clock.wall());
  // The source and the keys built from it depend only on match, player and kind, so settling again
  // after a failed write fills the same keys instead of adding rows.
  const std::string source = "arena:" + engine::sha256_hex(match_id);
  for (auto& row : rows) {
    std::string id = engine::str_of(row, "id");
    if (!contains(humans, id) || !_db->has_account(id)) continue;
    // Only the statistics go back after a failed write: the rest of the record may change
    // meanwhile (a new name, say) and stays.
    _db->remember_field("accounts", id, "match_stats");
    Json* acc = _db->account(id);
    int64_t place = engine::int_of(row, "place");
    int64_t trophies = 0;
    // Places start at 1, the table at 0. A place of 0 or beyond the table earns nothing: with
    // three entries, place 3 takes index 2 and place 4 gets 0.
    if (eligible && place >= 1 && place <= static_cast<int64_t>(_trophies.size()))
      trophies = _trophies[static_cast<size_t>(place - 1)];
    row["trophies"] = trophies;
    Json& st = (*acc)["match_stats"];
    if (!st.is_object()) st = Json::object();
    st["played"] = engine::int_of(st, "played") + 1;
    st["wins"] = engine::int_of(st, "wins") + (place == 1 && winner ? 1 : 0);
    st["trophies"] = engine::int_of(st, "trophies") + trophies;
    _db->put("last_match_receipt", id, match_id);
    // The statistics and the receipt link are set by now; only the outbox rows are withheld.
    if (!eligible) continue;
    std::string qev_id = engine::str_of(*acc, "qev_id");
    if (!_opt.activity_secret.empty() && !qev_id.empty()) {
      std::vector<std::string> kinds = {"arena_finish"};
      if (place == 1 && winner) kinds.push_back("arena_win");
      for (const auto& kind : kinds) {
        Json a = Json::object();
        a["owner"] = qev_id;
        a["kind"] = kind;
        a["source"] = source;
        a["occurred_at"] = when;
        _queue_activity(source + ":" + qev_id + ":" + kind, std::move(a));
      }
    }
    std::string uid = engine::str_of(*acc, "qev_uid");
    if ((_opt.moderation_sync || _opt.reward_sync()) && !uid.empty()) {
      Json m = Json::object();
      m["kind"] = "match";
      m["id"] = match_id;
      m["uid"] = uid;
      m["arena"] = engine::str_of(result, "map_id");
      m["place"] = place;
      m["trophies"] = trophies;
      m["contested"] = contested;
      m["at"] = when;
      _queue_activity("result:" + match_id + ":" + uid, std::move(m));
    }
  }
  _db->erase("active_matches", match_id);
  _db->put("settled_matches", match_id, true);
  Json receipt = Json::object();
  receipt["humans"] = humans;
  receipt["message"] = result;
  _db->put("match_receipts", match_id, std::move(receipt));
  // Must follow the puts above: the new receipt is then already named by the humans'
  // last_match_receipt entries, and the ones those entries named before can go.
  _prune_settled();
  // Held by shared pointer so that the callback can be copied without copying the journal.
  auto journal = std::make_shared<ArenaServerDb::Journal>(_db->take_changes());
  // While this is above zero _flush_activity starts no request. The callback lowers it on success
  // and failure alike; a missed decrement would stop the outbox for good.
  ++_outbox_holds;
  _db->save_async([this, journal, season, season_existed, ranked_before = std::move(ranked_before),
                   result = std::move(result), done = std::move(done)](bool ok) mutable {
    --_outbox_holds;
    if (ok) return done(true, std::move(result));
    _db->roll_back(std::move(*journal));
    // Ranked rows are put back from ranked_before, human by human, leaving other players' rows as
    // they are; a season that did not exist before is removed whole.
    if (_ranked) {
      Json& seasons = _db->table("ranked");
      if (!season_existed) {
        seasons.erase(season);
      } else if (auto sit = seasons.find(season); sit != seasons.end() && sit->is_object()) {
        for (auto& [h, old] : ranked_before) {
          if (old)
            (*sit)[h] = std::move(*old);
          else
            sit->erase(h);
        }
      }
    }
    // The result message is rebuilt at the next try.
    done(false, std::move(result));
  });
}

// ---- ranked ----

bool ArenaServer::_ranked_eligible_opponents(const std::string& a, const std::string& b,
                                             double now) {
  // Without a rule all pairs may meet. now must be wall time, since it is compared with the "at"
  // that _apply_ranked_result stores.
  if (!_ranked) return true;
  static const Json none = Json::object();
  const Json& seasons = _db->view("ranked");
  auto sit = seasons.find(_ranked->season);
  const Json& season = sit != seasons.end() && sit->is_object() ? *sit : none;
  auto rating = [&](const std::string& id) {
    auto it = season.find(id);
    return it != season.end() && it->is_object() ? engine::int_of(*it, "rating", _ranked->initial)
                                                 : _ranked->initial;
  };
  // The limit itself is allowed: with spread 200, ratings 1000 and 1200 may meet, 1000 and 1201
  // may not.
  if (std::llabs(rating(a) - rating(b)) > _ranked->spread) return false;
  // One side's history is enough, because a rated match writes a row with the opponents for each
  // player. A match exactly repeat_seconds ago no longer counts.
  auto pa = season.find(a);
  if (pa != season.end() && pa->is_object() && pa->contains("history"))
    for (const auto& row : (*pa)["history"]) {
      if (now - engine::num_of(row, "at") >= static_cast<double>(_ranked->repeat_seconds)) continue;
      if (!row.contains("opponents")) continue;
      for (const auto& o : row["opponents"])
        if (o.is_string() && o == b) return false;
    }
  return true;
}

void ArenaServer::_apply_ranked_result(const std::string& match_id, Json& result,
                                       const std::vector<std::string>& humans) {
  // A match outside the ranked rules returns here without a "ranked" entry, which _settle_match
  // reads as an ordinary match.
  ServerRoom* r = room(match_id);
  if (!_ranked || !r || !r->ranked || humans.size() != proto::MATCH_SIZE ||
      result["results"].size() != proto::MATCH_SIZE)
    return;
  // Entered as unrated first, so each return below leaves the match unrated for all.
  result["ranked"] = Json{{"season", _ranked->season}, {"rated", false}};
  // One human without a qev_uid, with too few meaningful inputs, or listed as away or expired
  // makes the match unrated for everybody.
  for (const auto& h : humans) {
    const Json* acc = _db->account(h);
    if (!acc || engine::str_of(*acc, "qev_uid").empty()) return;
    auto mi = r->meaningful_inputs.find(h);
    if ((mi == r->meaningful_inputs.end() ? 0 : mi->second) < _ranked->minimum_inputs) return;
    if (r->away.count(h) || r->ranked_expired.count(h)) return;
  }
  Json& season = _db->table("ranked")[_ranked->season];
  if (!season.is_object()) season = Json::object();
  Json roster = Json::object(), places = Json::object();
  for (const auto& h : humans) {
    auto it = season.find(h);
    roster[h] = it != season.end() && it->is_object()
                    ? engine::int_of(*it, "rating", _ranked->initial)
                    : _ranked->initial;
  }
  for (const auto& row : result["results"])
    if (contains(humans, engine::str_of(row, "id")))
      places[engine::str_of(row, "id")] = engine::int_of(row, "place");
  auto deltas = RankedRating::deltas(roster, places, static_cast<double>(_ranked->scale),
                                     static_cast<double>(_ranked->factor));
  // deltas returns nothing for places or ratings it does not accept; no rating moves then.
  if (deltas.empty()) return;
  const double now = _clock.wall();
  Json dj = Json::object();
  for (const auto& h : humans) {
    Json& p = season[h];
    if (!p.is_object())
      p = Json{{"rating", _ranked->initial}, {"played", 0}, {"history", Json::array()}};
    int64_t d = deltas[h];
    p["rating"] = engine::int_of(p, "rating", _ranked->initial) + d;
    p["played"] = engine::int_of(p, "played") + 1;
    Json opp = Json::array();
    for (const auto& o : humans)
      if (o != h) opp.push_back(o);
    Json row = {{"match_id", match_id},
                {"place", places[h]},
                {"delta", d},
                {"at", now},
                {"opponents", std::move(opp)}};
    // Newest first and at most 100 rows: the new one and the first 99 of the old.
    Json hist = Json::array();
    hist.push_back(std::move(row));
    if (p.contains("history") && p["history"].is_array())
      for (auto& old : p["history"])
        if (hist.size() < 100) hist.push_back(std::move(old));
    p["history"] = std::move(hist);
    dj[h] = d;
  }
  result["ranked"] = Json{{"season", _ranked->season}, {"rated", true}, {"deltas", std::move(dj)}};
}

// ---- receipts and boards ----

void ArenaServer::_send_last_receipt(uint64_t peer, const std::string& acc) {
  // The link alone is not enough: the receipt must also list the account among its humans. The
  // stored message goes out under the type match_receipt, which tells it apart from a fresh
  // match_result.
  const Json* lm = _db->find("last_match_receipt", acc);
  const Json* rc =
      lm && lm->is_string() ? _db->find("match_receipts", lm->get<std::string>()) : nullptr;
  bool listed = false;
  if (rc && rc->is_object() && rc->contains("humans"))
    for (const auto& h : (*rc)["humans"]) listed = listed || (h.is_string() && h == acc);
  // rc may be null here, but listed is then false and the rest of the condition is not evaluated.
  if (!listed || !rc->contains("message") || !(*rc)["message"].is_object())
    return _err(peer, "last_match_result", "not_found");
  Json m = (*rc)["message"];
  m["t"] = "match_receipt";
  _send(peer, m);
}

void ArenaServer::_leaderboard(uint64_t peer, const std::string& acc) {
  // The board's order is kept at every change of a record; a request reads its first rows.
  auto rows = _db->board().top(20, [&](const std::string& id) { return _blocked_either(acc, id); });
  Json entries = Json::array();
  for (const auto* row : rows) {
    const Json* rec = _db->peek("accounts", row->id);
    entries.push_back({{"name", rec ? engine::str_of(*rec, "name", "Pemain") : "Pemain"},
                       {"played", row->played},
                       {"wins", row->wins}});
  }
  _send(peer, Json{{"t", "arena_leaderboard"}, {"entries", std::move(entries)}});
}

// Needs a ranked rule, so _ranked must be set. One walk over the season serves two ends: the
// asker's own history and the board rows.
void ArenaServer::_ranked_board(uint64_t peer, const std::string& acc) {
  struct Row {
    std::string id, name;
    int64_t played, rating;
  };
  std::vector<Row> rows;
  static const Json none = Json::object();
  const Json& seasons = _db->view("ranked");
  auto sit = seasons.find(_ranked->season);
  const Json& season = sit != seasons.end() && sit->is_object() ? *sit : none;
  Json history = Json::array();
  if (season.is_object()) {
    for (auto it = season.begin(); it != season.end(); ++it) {
      if (!it->is_object()) continue;
      // Collected before the placement test, so that a player not yet on the board still sees the
      // history.
      if (it.key() == acc && it->contains("history") && (*it)["history"].is_array())
        for (const auto& h : (*it)["history"])
          if (h.is_object())
            history.push_back({{"match_id", h.value("match_id", Json(""))},
                               {"place", h.value("place", Json(0))},
                               {"delta", h.value("delta", Json(0))},
                               {"at", h.value("at", Json(0))}});
      const Json* rec = _db->account(it.key());
      int64_t played = engine::int_of(*it, "played");
      if (!rec || _blocked_either(acc, it.key()) || played < _ranked->placement) continue;
      rows.push_back({it.key(), engine::str_of(*rec, "name", "Pemain"), played,
                      engine::int_of(*it, "rating", _ranked->initial)});
    }
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // Ties are broken by id, so equal ratings keep a fixed order from one request to the next.
    return a.rating != b.rating ? a.rating > b.rating : a.id < b.id;
  });
  Json entries = Json::array();
  for (size_t i = 0; i < rows.size() && i < 20; ++i)
    entries.push_back({{"id", rows[i].id},
                       {"name", rows[i].name},
                       {"played", rows[i].played},
                       {"rating", rows[i].rating},
                       {"tier", _ranked->tier(rows[i].rating)}});
  _send(peer, Json{{"t", "ranked_board"},
                   {"season", _ranked->season},
                   {"entries", std::move(entries)},
                   {"history", std::move(history)}});
}

// ---- account service calls ----

std::string ArenaServer::_internal_url(const std::string& path) const {
  std::string base = _opt.verify_url;
  // A verify_url ending in /v1/me loses these six characters, which leaves the service's base; any
  // other is used as it is.
  if (base.size() >= 6 && base.compare(base.size() - 6, 6, "/v1/me") == 0)
    base.resize(base.size() - 6);
  return base + path;
}

void ArenaServer::_flush_activity() {
  // Sends one row at a time: _outbox_in_flight blocks the next until the reply is in. Without a
  // secret, a secure setup or an HTTP client the rows just wait in the outbox.
  if (_opt.activity_secret.empty() || !_opt.secure() || !_http || _outbox_in_flight) return;
  // Rows of a settlement or report whose write is in hand are not on disk yet.
  if (_outbox_holds > 0) return;
  const double now = _clock.mono();
  if (now < _outbox_next) return;
  const Json& outbox = _db->view("activity_outbox");
  auto row_it = outbox.begin();
  while (row_it != outbox.end() && _outbox_aside.count(row_it.key())) ++row_it;
  if (row_it == outbox.end()) return;
  const std::string key = row_it.key();
  const Json row = *row_it;
  const std::string kind = engine::str_of(row, "kind");
  const bool record = kind == "match" || kind == "report";
  engine::HttpRequest rq;
  rq.method = "POST";
  rq.url = _internal_url(record ? "/v1/internal/arena-record" : "/v1/internal/arena-activity");
  rq.headers = {"Content-Type: application/json", "QEV-Arena-Activity: " + _opt.activity_secret};
  // Match and report rows travel as a JSON string inside "record", the others as the body itself.
  rq.body = record ? Json{{"record", row.dump()}}.dump() : row.dump();
  rq.timeout_s = 5.0;
  rq.max_reply = 8192;
  rq.ca_file = _opt.service_ca_file;
  _outbox_in_flight = true;
  _http->start(rq, [this, key, row](const engine::HttpReply& rep) {
    _outbox_in_flight = false;
    const double t = _clock.mono();
    if (rep.completed() && rep.status == 200) {
      _outbox_refusals.erase(key);
      _outbox_delay = OUTBOX_RETRY;
      if (const Json* delivered = _db->peek("activity_outbox", key)) {
        // The copy lets the row return to memory if its removal cannot be written; the peek in the
        // callback keeps it from overwriting a newer row queued under the same key.
        Json kept = *delivered;
        _db->erase("activity_outbox", key);
        _db->save_async([this, key, kept](bool ok) {
          if (!ok && !_db->peek("activity_outbox", key))
            _db->put("activity_outbox", key, kept);  // as the newest
        });
      }
    } else {
      // A definite refusal (4xx other than time-out and rate limits) a few times over sets
      // the row aside, so that one bad row never blocks the rows behind it.
      if (rep.completed() && rep.status >= 400 && rep.status < 500 && rep.status != 408 &&
          rep.status != 429 && ++_outbox_refusals[key] >= OUTBOX_REFUSALS_MAX) {
        // Only definite refusals reach the counter, because ++ stands last in the condition. The
        // row stays stored, but the walk above skips it.
        _outbox_aside.insert(key);
        _log("baris aktivitas " + key + " ditolak layanan (" + std::to_string(rep.status) +
             "); disimpan tanpa dikirim ulang");
      }
      // Each failure doubles the wait up to OUTBOX_RETRY_MAX; a success sets it back to
      // OUTBOX_RETRY.
      _outbox_delay = std::min(_outbox_delay * 2.0, OUTBOX_RETRY_MAX);
    }
    _outbox_next = t + _outbox_delay;
  });
}

// Asks the service in batches which accounts have been deleted and removes those here. With 250
// ids and good replies the polls send 100, 100 and 50; the next finds an empty batch, clears the
// cursor and so lets a new round start.
void ArenaServer::_poll_erasure() {
  if (_opt.activity_secret.empty() || !_opt.secure() || !_http || _erasure_in_flight) return;
  const double now = _clock.mono();
  if (now < _erasure_next) return;
  // Set before the request, so that a failed poll waits a full period too.
  _erasure_next = now + ERASURE_PERIOD;
  std::vector<std::string> keys;
  const Json& qev_index = _db->view("qev_index");
  for (auto it = qev_index.begin(); it != qev_index.end(); ++it) keys.push_back(it.key());
  // The cursor is compared with the ids as text, so they must be walked in that order or some
  // would be passed over.
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> batch;
  for (const auto& k : keys) {
    if (batch.size() >= 100) break;
    if (k <= _erasure_cursor || k.size() != 10 ||
        !std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    batch.push_back(k);
  }
  if (batch.empty()) {
    _erasure_cursor.clear();
    return;
  }
  std::string joined;
  for (const auto& b : batch) joined += (joined.empty() ? "" : ",") + b;
  engine::HttpRequest rq;
  rq.method = "POST";
  rq.url = _internal_url("/v1/internal/arena-erasure");
  rq.headers = {"Content-Type: application/json", "QEV-Arena-Activity: " + _opt.activity_secret};
  rq.body = Json{{"uids", joined}}.dump();
  rq.timeout_s = 5.0;
  rq.max_reply = 8192;
  rq.ca_file = _opt.service_ca_file;
  _erasure_in_flight = true;
  _http->start(rq, [this, batch](const engine::HttpReply& rep) {
    _erasure_in_flight = false;
    if (!rep.completed() || rep.status != 200) return;
    Json body = engine::parse_json(rep.body).value_or(Json());
    if (!body.is_object() || !body.contains("deleted") || !body["deleted"].is_array()) return;
    // Only ids that were asked about are erased, whatever else the reply names.
    for (const auto& uid : body["deleted"])
      if (uid.is_string() && contains(batch, uid.get<std::string>()))
        _erase_local_account(uid.get<std::string>());
    // Moves only after a usable reply; after a failure the same stretch of ids is asked again.
    _erasure_cursor = batch.back();
  });
}

}  // namespace tumblo::server
