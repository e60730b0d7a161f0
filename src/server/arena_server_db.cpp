#include "src/server/arena_server_db.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_set>

#include "engine/io/files.hpp"
#include "src/server/db_json.hpp"

namespace tumblo::server {
namespace {

using engine::Json;

// Entry `i` of an ordered object (whose operator[] takes keys only).
inline auto& entry(engine::Json::object_t& obj, size_t i) {
  return *(obj.begin() + static_cast<std::ptrdiff_t>(i));
}

// Keeps only the text elements of an array; counts what it dropped.
size_t keep_strings(Json& arr) {
  if (std::all_of(arr.begin(), arr.end(), [](const Json& e) { return e.is_string(); })) return 0;
  Json out = Json::array();
  size_t dropped = 0;
  for (auto& e : arr) {
    if (e.is_string())
      out.push_back(std::move(e));
    else
      ++dropped;
  }
  arr = std::move(out);
  return dropped;
}

}  // namespace

ArenaServerDb::ArenaServerDb(std::string path, std::function<void(const std::string&)> log)
    : _path(std::move(path)), _log(std::move(log)) {
  _data = Json::object();
  for (auto k : TABLES) _data[std::string(k)] = (k == "reports") ? Json::array() : Json::object();
}

bool ArenaServerDb::_read_candidate(const std::string& path, Json& out, bool& exists_bad) {
  exists_bad = false;
  if (!engine::is_file(path)) return false;
  auto text = engine::read_file(path);
  if (text) {
    auto parsed = parse_db_json(*text);
    text.reset();
    if (parsed && parsed->is_object()) {
      out = std::move(*parsed);
      return true;
    }
  }
  exists_bad = true;
  return false;
}

void ArenaServerDb::load(double wall) {
  Json file;
  bool bad = false;
  bool have = _read_candidate(_path, file, bad);
  if (bad) {
    // Never let the first write replace a damaged file with an empty database.
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%lld", static_cast<long long>(std::floor(wall)));
    std::string aside = _path + ".corrupt-" + stamp;
    if (engine::rename_file(_path, aside))
      _log("database " + _path + " bukan objek JSON; dipindahkan ke " + aside);
    else
      _log("database " + _path + " bukan objek JSON dan tidak bisa dipindahkan");
  }
  if (!have) {
    bool bak_bad = false;
    have = _read_candidate(_path + ".bak", file, bak_bad);
    if (have) _log("database dimuat dari cadangan " + _path + ".bak");
  }
  for (auto k : TABLES) _data[std::string(k)] = (k == "reports") ? Json::array() : Json::object();
  _reindex_all();
  if (have) {
    for (auto k : TABLES) {
      std::string key(k);
      auto it = file.find(key);
      if (it != file.end()) _data[key] = std::move(*it);
    }
  }
  _validate();
  _reindex_all();
}

void ArenaServerDb::_validate() {
  size_t dropped = 0;
  auto drop = [&](const std::string& what) {
    if (++dropped <= 20) _log("entri database dibuang: " + what);
  };
  auto want = [&](std::string_view key, bool array) {
    Json& t = table(key);
    if (array ? !t.is_array() : !t.is_object()) {
      drop(std::string(key) + " (bentuk tabel salah)");
      t = array ? Json::array() : Json::object();
    }
    return std::ref(t);
  };

  // Accounts: objects with their own id; fields of a wrong kind are removed.
  Json& accounts = want("accounts", false);
  for (auto it = accounts.begin(); it != accounts.end();) {
    if (!it->is_object()) {
      drop("accounts/" + it.key());
      it = accounts.erase(it);
      continue;
    }
    Json& a = *it;
    if (auto id = a.find("id"); id == a.end() || *id != it.key()) a["id"] = it.key();
    if (!a.contains("name") || !a["name"].is_string()) a["name"] = "Pemain";
    if (!a.contains("status") || !a["status"].is_string()) a["status"] = "active";
    if (!a.contains("created") || !a["created"].is_number()) a["created"] = 0.0;
    for (const char* f : {"skin", "level"})
      if (a.contains(f) && !a[f].is_number()) a.erase(f);
    for (const char* f : {"outfit", "match_stats"})
      if (a.contains(f) && !a[f].is_object()) a.erase(f);
    for (const char* f : {"qev_uid", "qev_id"})
      if (a.contains(f) && !a[f].is_string()) a.erase(f);
    ++it;
  }
  // One set of keys per table: a lookup per entry, never a scan of the ordered object.
  std::unordered_set<std::string_view> account_ids;
  account_ids.reserve(accounts.size());
  for (const auto& [id, rec] : accounts.get_ref<Json::object_t&>()) account_ids.insert(id);
  auto has_acc = [&](const Json& v) {
    return v.is_string() && account_ids.count(v.get_ref<const std::string&>()) > 0;
  };

  for (auto key : {"token_index", "qev_index", "last_match_receipt", "cancelled_matches"}) {
    Json& t = want(key, false);
    bool names_account =
        std::string_view(key) == "token_index" || std::string_view(key) == "qev_index";
    for (auto it = t.begin(); it != t.end();) {
      if (!it->is_string() || (names_account && !has_acc(*it))) {
        drop(std::string(key) + "/" + it.key());
        it = t.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) {
    Json& t = want(key, false);
    for (auto it = t.begin(); it != t.end();) {
      if (!it->is_array()) {
        drop(std::string(key) + "/" + it.key());
        it = t.erase(it);
        continue;
      }
      if (keep_strings(*it) > 0) drop(std::string(key) + "/" + it.key() + " (elemen bukan teks)");
      ++it;
    }
  }
  // Every account has its friends, requests, blocks and recent players lists.
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) {
    auto& lists = table(key).get_ref<Json::object_t&>();
    std::unordered_set<std::string> listed;
    listed.reserve(lists.size());
    for (const auto& [id, l] : lists) listed.insert(id);
    reserve_entries(lists, accounts.size());
    for (const auto& [id, rec] : accounts.get_ref<Json::object_t&>())
      if (!listed.count(id)) lists.emplace_back(id, Json::array());
  }

  Json& reports = want("reports", true);
  Json kept = Json::array();
  for (auto& r : reports) {
    if (r.is_object() && r.value("from", Json()).is_string() &&
        r.value("target", Json()).is_string() && r.value("reason", Json()).is_string() &&
        r.value("at", Json()).is_number()) {
      if (!r.contains("match_id") || !r["match_id"].is_string()) r["match_id"] = "";
      kept.push_back(std::move(r));
    } else {
      drop("reports (baris rusak)");
    }
  }
  reports = std::move(kept);

  for (auto key : {"party_checkpoint", "match_receipts", "activity_outbox", "ranked"}) {
    Json& t = want(key, false);
    for (auto it = t.begin(); it != t.end();) {
      if (!it->is_object()) {
        drop(std::string(key) + "/" + it.key());
        it = t.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Receipts keep their humans and the message as sent; without either they answer nothing.
  Json& receipts = table("match_receipts");
  for (auto it = receipts.begin(); it != receipts.end();) {
    Json& r = *it;
    if (!r.contains("humans") || !r["humans"].is_array() || !r.contains("message") ||
        !r["message"].is_object()) {
      drop("match_receipts/" + it.key());
      it = receipts.erase(it);
      continue;
    }
    keep_strings(r["humans"]);
    ++it;
  }
  // Ranked seasons: one record per player, its history a list of row objects.
  Json& seasons = table("ranked");
  for (auto s = seasons.begin(); s != seasons.end(); ++s) {
    for (auto p = s->begin(); p != s->end();) {
      if (!p->is_object()) {
        drop("ranked/" + s.key() + "/" + p.key());
        p = s->erase(p);
        continue;
      }
      if (p->contains("history")) {
        Json& hist = (*p)["history"];
        if (!hist.is_array()) {
          drop("ranked/" + s.key() + "/" + p.key() + " (riwayat bukan daftar)");
          hist = Json::array();
        } else {
          Json rows = Json::array();
          for (auto& row : hist)
            if (row.is_object()) rows.push_back(std::move(row));
          if (rows.size() != hist.size())
            drop("ranked/" + s.key() + "/" + p.key() + " (baris riwayat rusak)");
          hist = std::move(rows);
        }
      }
      ++p;
    }
  }
  Json& active = want("active_matches", false);
  for (auto it = active.begin(); it != active.end();) {
    if (!it->is_array()) {
      drop("active_matches/" + it.key());
      it = active.erase(it);
    } else {
      keep_strings(*it);
      ++it;
    }
  }
  want("settled_matches", false);
  if (dropped > 20) _log("entri database dibuang: " + std::to_string(dropped) + " seluruhnya");
}

bool ArenaServerDb::save() {
  const std::string tmp = _path + ".tmp";
  const std::string bak = _path + ".bak";
  auto write = [&] {
    // The text buffer is kept between writes: a fresh one of many megabytes costs its pages.
    dump_db_json_into(_data, _text);
    if (!engine::write_file(tmp, _text)) return false;
    // The previous file becomes the ".bak"; between the two moves a crash leaves only the
    // ".bak", which load() falls back to.
    bool had_main = engine::is_file(_path);
    if (had_main && !engine::rename_file(_path, bak)) return false;
    if (!engine::rename_file(tmp, _path)) {
      if (had_main) engine::rename_file(bak, _path);
      return false;
    }
    return true;
  };
  if (!write()) {
    if (!_write_failing) _log("database " + _path + " gagal ditulis; perubahan tetap di memori");
    _write_failing = true;
    return false;
  }
  if (_write_failing) _log("database " + _path + " tertulis lagi");
  _write_failing = false;
  ++_saves;
  return true;
}

size_t ArenaServerDb::_slot(std::string_view table_key) {
  for (size_t i = 0; i < TABLES.size(); ++i)
    if (TABLES[i] == table_key) return i;
  return 0;
}

void ArenaServerDb::_reindex_all() {
  for (auto& ix : _index) ix.stale = true;
}

void ArenaServerDb::restore(Json copy) {
  _data = std::move(copy);
  _reindex_all();
}

Json* ArenaServerDb::_find(std::string_view table_key, const std::string& id) {
  Json& t = table(table_key);
  if (!t.is_object()) return nullptr;
  auto& obj = t.get_ref<Json::object_t&>();
  Index& ix = _index[_slot(table_key)];
  auto rebuild = [&] {
    ix.pos.clear();
    ix.pos.reserve(obj.size());
    for (size_t i = 0; i < obj.size(); ++i) ix.pos.emplace(entry(obj, i).first, i);
    ix.object = &obj;
    ix.covered = obj.size();
    ix.stale = false;
  };
  if (ix.stale || ix.object != &obj || obj.size() < ix.covered) rebuild();
  // New keys are appended: only the tail since the last look needs indexing.
  for (; ix.covered < obj.size(); ++ix.covered)
    ix.pos.emplace(entry(obj, ix.covered).first, ix.covered);
  auto at = ix.pos.find(id);
  if (at == ix.pos.end()) return nullptr;
  if (at->second < obj.size() && entry(obj, at->second).first == id)
    return &entry(obj, at->second).second;
  // The table changed behind the index's back: one pass puts it right.
  rebuild();
  at = ix.pos.find(id);
  return at == ix.pos.end() ? nullptr : &entry(obj, at->second).second;
}

Json* ArenaServerDb::find(std::string_view table_key, const std::string& key) {
  return _find(table_key, key);
}

void ArenaServerDb::_record(size_t slot, const std::string& key) {
  if (!_tracking) return;
  Change c;
  c.table = slot;
  c.key = key;
  if (Json* v = _find(TABLES[slot], key)) {
    c.existed = true;
    c.pos = _index[slot].pos.at(key);
    c.value = *v;
  }
  _changes.push_back(std::move(c));
}

void ArenaServerDb::remember(std::string_view table_key, const std::string& key) {
  _record(_slot(table_key), key);
}

Json& ArenaServerDb::put(std::string_view table_key, const std::string& key, Json value) {
  _record(_slot(table_key), key);
  if (Json* v = _find(table_key, key)) {
    *v = std::move(value);
    return *v;
  }
  Json& t = table(table_key);
  if (!t.is_object()) t = Json::object();
  return append_entry(t.get_ref<Json::object_t&>(), key, std::move(value));
}

bool ArenaServerDb::erase(std::string_view table_key, const std::string& key) {
  if (!_find(table_key, key)) return false;
  _record(_slot(table_key), key);
  const size_t slot = _slot(table_key);
  auto& obj = table(table_key).get_ref<Json::object_t&>();
  obj.erase(obj.begin() + static_cast<std::ptrdiff_t>(_index[slot].pos.at(key)));
  _index[slot].stale = true;
  return true;
}

size_t ArenaServerDb::erase_keys(std::string_view table_key, const std::vector<std::string>& keys) {
  const size_t slot = _slot(table_key);
  std::vector<size_t> at;
  for (const auto& k : keys)
    if (_find(table_key, k)) at.push_back(_index[slot].pos.at(k));
  if (at.empty()) return 0;
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  auto& obj = table(table_key).get_ref<Json::object_t&>();
  // Recorded as if erased one by one from the front, so that a roll-back puts each back in place.
  for (size_t n = 0; n < at.size() && _tracking; ++n) {
    Change c;
    c.table = slot;
    c.key = entry(obj, at[n]).first;
    c.existed = true;
    c.pos = at[n] - n;
    c.value = entry(obj, at[n]).second;
    _changes.push_back(std::move(c));
  }
  Json::object_t kept;
  kept.reserve(obj.size() - at.size());
  size_t next = 0;
  for (size_t i = 0; i < obj.size(); ++i) {
    if (next < at.size() && at[next] == i) {
      ++next;
      continue;
    }
    kept.emplace_back(entry(obj, i).first, std::move(entry(obj, i).second));
  }
  obj = std::move(kept);
  _index[slot].stale = true;
  return at.size();
}

void ArenaServerDb::track_changes() {
  _changes.clear();
  _tracking = true;
}

void ArenaServerDb::keep_changes() {
  _changes.clear();
  _tracking = false;
}

void ArenaServerDb::roll_back() {
  _tracking = false;
  for (size_t i = _changes.size(); i-- > 0;) {
    Change& c = _changes[i];
    const std::string_view key = TABLES[c.table];
    Json* now = _find(key, c.key);
    if (!c.existed) {
      if (now) erase(key, c.key);
      continue;
    }
    if (now && _index[c.table].pos.at(c.key) == c.pos) {
      *now = std::move(c.value);
      continue;
    }
    if (now) erase(key, c.key);
    // Back at its old place: the object is rebuilt around it (rare, only after failed writes).
    auto& obj = table(key).get_ref<Json::object_t&>();
    Json::object_t rebuilt;
    rebuilt.reserve(obj.size() + 1);
    const size_t pos = std::min(c.pos, obj.size());
    for (size_t k = 0; k < obj.size(); ++k) {
      if (k == pos) rebuilt.emplace_back(c.key, std::move(c.value));
      rebuilt.emplace_back(entry(obj, k).first, std::move(entry(obj, k).second));
    }
    if (pos == obj.size()) rebuilt.emplace_back(c.key, std::move(c.value));
    obj = std::move(rebuilt);
    _index[c.table].stale = true;
  }
  _changes.clear();
}

void ArenaServerDb::add_account(const std::string& id, Json record, const std::string& digest) {
  put("accounts", id, std::move(record));
  put("token_index", digest, id);
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) put(key, id, Json::array());
}

void ArenaServerDb::drop_account(const std::string& id, const std::string& digest) {
  erase("accounts", id);
  erase("token_index", digest);
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) erase(key, id);
}

Json* ArenaServerDb::account(const std::string& id) {
  return _find("accounts", id);
}

Json& ArenaServerDb::list(std::string_view table_key, const std::string& id) {
  Json* l = _find(table_key, id);
  if (!l) l = &put(table_key, id, Json::array());
  if (!l->is_array()) *l = Json::array();
  return *l;
}

bool ArenaServerDb::list_has(std::string_view table_key, const std::string& id,
                             const std::string& value) {
  const Json* l = _find(table_key, id);
  if (!l || !l->is_array()) return false;
  for (const auto& e : *l)
    if (e.is_string() && e.get_ref<const std::string&>() == value) return true;
  return false;
}

bool ArenaServerDb::list_remove(std::string_view table_key, const std::string& id,
                                const std::string& value) {
  Json* l = _find(table_key, id);
  if (!l || !l->is_array()) return false;
  bool removed = false;
  Json out = Json::array();
  for (auto& e : *l) {
    if (e.is_string() && e.get_ref<const std::string&>() == value)
      removed = true;
    else
      out.push_back(std::move(e));
  }
  *l = std::move(out);
  return removed;
}

bool ArenaServerDb::cancel_interrupted_matches() {
  Json& active = table("active_matches");
  if (active.empty()) return true;
  Json before = copy();
  Json& settled = table("settled_matches");
  Json& receipts = table("match_receipts");
  Json& cancelled = table("cancelled_matches");
  for (auto it = active.begin(); it != active.end(); ++it) {
    const std::string& mid = it.key();
    if (settled.contains(mid) || receipts.contains(mid)) continue;
    for (const auto& h : *it)
      if (h.is_string() && has_account(h.get<std::string>())) cancelled[h.get<std::string>()] = mid;
  }
  active = Json::object();
  if (save()) return true;
  restore(std::move(before));
  return false;
}

bool ArenaServerDb::register_active_match(const std::string& match_id,
                                          const std::vector<std::string>& humans) {
  Json arr = Json::array();
  for (const auto& h : humans) arr.push_back(h);
  put("active_matches", match_id, std::move(arr));
  if (save()) return true;
  erase("active_matches", match_id);
  return false;
}

void ArenaServerDb::acknowledge_cancelled_match(const std::string& account,
                                                const std::string& match_id) {
  const Json* e = find("cancelled_matches", account);
  if (match_id.empty() || !e || !e->is_string() || e->get_ref<const std::string&>() != match_id)
    return;
  erase("cancelled_matches", account);
  if (!save()) put("cancelled_matches", account, match_id);
}

bool ArenaServerDb::erase_account(const std::string& uid,
                                  const std::function<std::string()>& anon_id) {
  Json& qev = table("qev_index");
  const Json* bound = find("qev_index", uid);
  if (!bound || !bound->is_string()) return false;
  const std::string acc = bound->get<std::string>();
  Json* rec = account(acc);
  if (!rec) return false;
  Json before = copy();
  const std::string qev_id = engine::str_of(*rec, "qev_id");

  table("accounts").erase(acc);
  qev.erase(uid);
  Json& tokens = table("token_index");
  for (auto it = tokens.begin(); it != tokens.end();) {
    if (it->is_string() && it->get<std::string>() == acc)
      it = tokens.erase(it);
    else
      ++it;
  }
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) {
    Json& t = table(key);
    t.erase(acc);
    for (auto& l : t) {
      if (!l.is_array()) continue;
      auto& arr = l.get_ref<Json::array_t&>();
      arr.erase(std::remove_if(arr.begin(), arr.end(),
                               [&](const Json& e) { return e.is_string() && e == acc; }),
                arr.end());
    }
  }
  Json& ranked = table("ranked");
  for (auto season = ranked.begin(); season != ranked.end(); ++season) {
    if (!season->is_object()) continue;
    season->erase(acc);
    for (auto p = season->begin(); p != season->end(); ++p) {
      if (!p->is_object() || !p->contains("history") || !(*p)["history"].is_array()) continue;
      for (auto& row : (*p)["history"])
        if (row.is_object() && row.contains("opponents") && row["opponents"].is_array()) {
          Json kept = Json::array();
          for (auto& o : row["opponents"])
            if (!(o.is_string() && o.get<std::string>() == acc)) kept.push_back(o);
          row["opponents"] = std::move(kept);
        }
    }
  }
  table("cancelled_matches").erase(acc);
  table("last_match_receipt").erase(acc);

  Json& receipts = table("match_receipts");
  for (auto it = receipts.begin(); it != receipts.end();) {
    Json& r = *it;
    if (!r.is_object() || !r.contains("humans") || !r["humans"].is_array()) {
      ++it;
      continue;
    }
    bool listed = false;
    Json humans = Json::array();
    for (auto& h : r["humans"]) {
      if (h.is_string() && h.get<std::string>() == acc)
        listed = true;
      else
        humans.push_back(h);
    }
    if (!listed) {
      ++it;
      continue;
    }
    if (humans.empty()) {
      it = receipts.erase(it);
      continue;
    }
    r["humans"] = std::move(humans);
    Json& msg = r["message"];
    if (msg.is_object()) {
      if (msg.contains("ranked") && msg["ranked"].is_object() && msg["ranked"].contains("deltas") &&
          msg["ranked"]["deltas"].is_object())
        msg["ranked"]["deltas"].erase(acc);
      const std::string anon = anon_id();
      for (auto key : {"results", "names"}) {
        if (!msg.contains(key) || !msg[key].is_array()) continue;
        for (auto& row : msg[key]) {
          if (!row.is_object() || !row.contains("id") || !row["id"].is_string() ||
              row["id"].get<std::string>() != acc)
            continue;
          row["id"] = anon;
          if (row.contains("name")) row["name"] = "Pemain dihapus";
        }
      }
    }
    ++it;
  }

  Json& reports = table("reports");
  Json kept = Json::array();
  for (auto& r : reports)
    if (engine::str_of(r, "from") != acc && engine::str_of(r, "target") != acc)
      kept.push_back(std::move(r));
  reports = std::move(kept);

  Json& outbox = table("activity_outbox");
  for (auto it = outbox.begin(); it != outbox.end();) {
    bool mine = (!qev_id.empty() && engine::str_of(*it, "owner") == qev_id) ||
                engine::str_of(*it, "uid") == uid || engine::str_of(*it, "target") == uid;
    it = mine ? outbox.erase(it) : std::next(it);
  }

  Json& cps = table("party_checkpoint");
  for (auto it = cps.begin(); it != cps.end();) {
    Json& cp = *it;
    if (!cp.is_object() || !cp.contains("members") || !cp["members"].is_array()) {
      ++it;
      continue;
    }
    Json members = Json::array();
    bool listed = false;
    for (auto& m : cp["members"]) {
      if (m.is_string() && m.get<std::string>() == acc)
        listed = true;
      else
        members.push_back(m);
    }
    if (!listed) {
      ++it;
      continue;
    }
    if (members.size() < 2) {
      it = cps.erase(it);
      continue;
    }
    if (engine::str_of(cp, "leader") == acc) cp["leader"] = members[0];
    cp["members"] = std::move(members);
    ++it;
  }

  _reindex_all();
  if (save()) return true;
  restore(std::move(before));
  return false;
}

}  // namespace tumblo::server
