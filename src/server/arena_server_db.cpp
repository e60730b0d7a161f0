/*
 * Holds the arena server's tables as JSON in memory, loads them from a file or its ".bak", and
 * writes them back through a writer that works while the server goes on. Lookups use a position
 * index per table that is built on demand. Changes must mark the encoded rows of their table, and
 * the board and asker indexes derived from accounts and requests, or the next write and query
 * would show old content. save_async() queues a callback, pump() starts and finishes writes, and
 * the callback learns the outcome. A journal of old values lets a failed write be rolled back.
 */
#include "src/server/arena_server_db.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"

namespace tumblo::server {

// The slot is used directly as an index into the tables and the encoded rows, while other code
// reaches the same table by name. Reordering TABLES alone would make the two disagree, so the
// build stops instead.
static_assert(ArenaServerDb::TABLES[ArenaServerDb::REQUESTS_SLOT] == "requests");

namespace {

using engine::Json;

// Entry `i` of an ordered object (whose operator[] takes keys only).
inline auto& entry(engine::Json::object_t& obj, size_t i) {
  // There is no range check, so `i` must be below obj.size(). The reference dies when the object
  // grows or an earlier entry is erased.
  return *(obj.begin() + static_cast<std::ptrdiff_t>(i));
}

// Makes room in `obj` for at least `n` entries, moving the values across (a plain reserve or
// growth of the ordered object copies every value, since its keys are const).
void reserve_entries(Json::object_t& obj, size_t n) {
  if (obj.capacity() >= n) return;
  // The keys are copied and only the values move, so references and iterators into the old storage
  // no longer fit after the swap.
  Json::object_t fresh;
  fresh.reserve(n);
  for (auto& [k, v] : obj) fresh.emplace_back(k, std::move(v));
  obj.swap(fresh);
}

// Appends `key` with `value` to `obj`, growing it by doubling with moved values.
Json& append_entry(Json::object_t& obj, std::string key, Json value) {
  // A full object of 16 entries gets room for 32, then 64. The minimum of 16 is needed for an
  // empty object, where doubling 0 would reserve nothing.
  if (obj.size() == obj.capacity()) reserve_entries(obj, std::max<size_t>(16, obj.size() * 2));
  // No look for an existing key is made here: the caller must know that `key` is absent, or the
  // object would hold it twice.
  obj.emplace_back(std::move(key), std::move(value));
  return obj.back().second;
}

// Keeps only the text elements of an array; counts what it dropped.
size_t keep_strings(Json& arr) {
  // In the usual case of a list that is all text, nothing is rebuilt.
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

// The folder of `path` ("." for the working folder) and its file name.
std::pair<std::string, std::string> split_path(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "data/db.json" gives "data" and "db.json"; "/db.json" gives "/" and "db.json", where a plain
  // substr would leave the folder empty.
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// True when `s` is not empty and holds only decimal (or, with `hex`, hexadecimal) digits.
bool all_digits(std::string_view s, bool hex = false) {
  // An empty text gives false, so a bare prefix with no stamp behind it is no match. The cast to
  // unsigned char is needed because isdigit and isxdigit are undefined for negative char values.
  return !s.empty() && std::all_of(s.begin(), s.end(), [hex](char c) {
    const auto u = static_cast<unsigned char>(c);
    return hex ? std::isxdigit(u) != 0 : std::isdigit(u) != 0;
  });
}

// True for the copies load() sets aside: "<base>.corrupt-<stamp>" and "<base>.bak.corrupt-<stamp>".
bool is_aside_copy(const std::string& name, const std::string& base) {
  // For the base "db.json", "db.json.corrupt-1700000000" matches, while "db.json.corrupt-" and
  // "db.json.corrupt-17x" do not, so a file someone named by hand is not deleted with the copies.
  for (const std::string& head : {base + ".corrupt-", base + ".bak.corrupt-"})
    if (name.size() > head.size() && name.compare(0, head.size(), head) == 0 &&
        all_digits(std::string_view(name).substr(head.size())))
      return true;
  return false;
}

// Anything that is not an array holds nothing, and elements that are not text are skipped.
bool holds(const Json& arr, const std::string& value) {
  return arr.is_array() && std::any_of(arr.begin(), arr.end(), [&](const Json& e) {
           return e.is_string() && e.get_ref<const std::string&>() == value;
         });
}

// Puts `value` back into the array `arr` at `at` (or its end) unless it is there already or the
// array holds `cap` elements (0: no cap).
void insert_back(Json& arr, const std::string& value, size_t at, size_t cap = 0) {
  // Putting "b" back into ["a","c"] at 1 gives ["a","b","c"]; at 9 it would go to the end, as the
  // position is cut to the current length. A list that filled up to its cap in the meantime stays
  // as it is.
  if (!arr.is_array() || holds(arr, value) || (cap > 0 && arr.size() >= cap)) return;
  auto& a = arr.get_ref<Json::array_t&>();
  a.insert(a.begin() + static_cast<std::ptrdiff_t>(std::min(at, a.size())), Json(value));
}

}  // namespace

// The writer takes the member _path because the parameter has already been moved from. Members are
// built in the order they are declared, so _path has to stay declared before _writer.
ArenaServerDb::ArenaServerDb(std::string path, std::function<void(const std::string&)> log)
    : _path(std::move(path)), _log(std::move(log)), _writer(std::make_unique<DbWriter>(_path)) {
  _data = Json::object();
  // The reports table is a list of rows; the others are objects looked up by key. Creating them
  // here lets lookups work on a database that was not loaded.
  for (auto k : TABLES) _data[std::string(k)] = (k == "reports") ? Json::array() : Json::object();
}

// Tells three cases apart: true with `out` filled, false with `exists_bad` unset when there is no
// such file, and false with `exists_bad` set when the file cannot be read, is not JSON or has no
// object at the top. `out` is changed only on true.
bool ArenaServerDb::_read_candidate(const std::string& path, Json& out, bool& exists_bad) {
  exists_bad = false;
  if (!engine::is_file(path)) return false;
  auto text = engine::read_file(path);
  if (text) {
    auto parsed = engine::parse_json(*text);
    // The raw text is released as soon as it is parsed, so it does not sit in memory beside the
    // tree.
    text.reset();
    if (parsed && parsed->is_object()) {
      out = std::move(*parsed);
      return true;
    }
  }
  exists_bad = true;
  return false;
}

// Returns false when the rename fails, in which case the damaged file is still at its place and a
// later write may replace it.
bool ArenaServerDb::_move_aside(const std::string& path, const std::string& stamp) {
  const std::string aside = path + ".corrupt-" + stamp;
  if (engine::rename_file(path, aside)) {
    _log("database " + path + " bukan objek JSON; dipindahkan ke " + aside);
    return true;
  }
  _log("database " + path + " bukan objek JSON dan tidak bisa dipindahkan");
  return false;
}

void ArenaServerDb::_remove_stale_temps() {
  // A temporary file that cannot be removed is only logged; the load goes on.
  const auto [dir, base] = split_path(_path);
  for (const auto& name : engine::list_dir(dir)) {
    if (!engine::is_temp_name_for(name, base)) continue;
    const std::string file = dir + "/" + name;
    if (engine::remove_file(file))
      _log("sisa tulisan database yang terputus dihapus: " + file);
    else
      _log("sisa tulisan database yang terputus tidak bisa dihapus: " + file);
  }
}

// Deletes the damaged copies that load() set aside. If one resists, _aside_purge stays set and
// _finish_write() tries again after the next write that succeeds.
void ArenaServerDb::_purge_aside_copies() {
  const auto [dir, base] = split_path(_path);
  bool left = false;
  for (const auto& name : engine::list_dir(dir)) {
    if (!is_aside_copy(name, base)) continue;
    const std::string file = dir + "/" + name;
    if (engine::remove_file(file)) {
      _log("salinan rusak " + file + " dihapus setelah penghapusan akun");
    } else {
      _log("salinan rusak " + file + " tidak bisa dihapus; dicoba lagi pada penulisan berikutnya");
      left = true;
    }
  }
  _aside_purge = left;
}

// Fills the tables from the main file, else from the backup, else leaves them empty. The result
// does not say whether data was found: it is false only when a damaged file could not be moved
// aside, which tells the caller that a later write could overwrite it.
bool ArenaServerDb::load(double wall) {
  // No write runs yet: a temporary sibling can only be the remains of a killed one, a whole copy
  // of the database that would keep every account erased later.
  _remove_stale_temps();
  // The stamp is whole seconds: 1700000000.7 gives "1700000000", the digits that is_aside_copy()
  // looks for.
  char stamp[32];
  std::snprintf(stamp, sizeof(stamp), "%lld", static_cast<long long>(std::floor(wall)));
  Json file;
  bool bad = false;
  // Stays true only if each damaged file found was moved. For the backup the move stands before
  // the `&&`, so it is tried even when moving the main file failed.
  bool moved = true;
  bool have = _read_candidate(_path, file, bad);
  // Never let a write replace a damaged file with an empty database: it is moved aside.
  if (bad) moved = _move_aside(_path, stamp);
  if (!have) {
    const std::string bak = _path + ".bak";
    bool bak_bad = false;
    have = _read_candidate(bak, file, bak_bad);
    if (have) _log("database dimuat dari cadangan " + bak);
    // A damaged ".bak" would be replaced by the second write; it goes aside as well.
    if (bak_bad) moved = _move_aside(bak, stamp) && moved;
    if (!have && bad && bak_bad)
      _log("database " + _path + " dan cadangannya rusak; server mulai dengan database kosong");
    else if (!have && bad)
      _log("database " + _path +
           " rusak dan cadangannya tidak ada; server mulai dengan database kosong");
    else if (!have && bak_bad)
      _log("database " + _path +
           " tidak ada dan cadangannya rusak; server mulai dengan database kosong");
  }
  // Starting from empty tables means that a table the file lacks ends up empty, and top-level keys
  // of the file outside TABLES are not taken over.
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
  // Validation erases and appends entries, so positions and encoded rows from before it no longer
  // fit.
  _reindex_all();
  _invalidate_all();
  // The rows are encoded and the indexes built now, at start, so that the first write and the
  // first board request cost the serving loop no more than later ones. Nothing changes the
  // tables meanwhile: each is read by a thread of its own.
  std::array<const Json*, TABLES.size()> tables{};
  // The pointers are taken here, on one thread. Each worker then reads its table through the
  // pointer and writes only its own results, without _find(), whose index is shared and changes on
  // lookup.
  for (size_t slot = 0; slot < TABLES.size(); ++slot) tables[slot] = &_table(slot);
  std::vector<std::thread> work;
  for (size_t slot = 0; slot < TABLES.size(); ++slot) {
    if (!tables[slot]->is_object() && !tables[slot]->is_array()) continue;
    // The slot and the table pointer are captured by value because the loop variable moves on
    // while the thread runs.
    auto encode = [this, slot, t = tables[slot]] {
      DbImage::Table unused;
      _rows[slot].image(*t, unused);
    };
    // A table of 4095 entries is encoded on the spot; from 4096 on it gets a thread of its own.
    if (tables[slot]->size() < 4096)
      encode();
    else
      work.emplace_back(encode);
  }
  work.emplace_back([this, &tables] { _rebuild_board(*tables[0]); });
  work.emplace_back([this, &tables] { _rebuild_asked(*tables[REQUESTS_SLOT]); });
  // All workers must end before load() returns: they hold references to the local `tables`, and
  // callers may change the data afterwards.
  for (auto& w : work) w.join();
  return moved;
}

// Brings the loaded tables into the shapes the other methods count on, dropping entries that
// cannot be repaired. The references taken into _data stay valid only while no key is added to it,
// so the tables must exist beforehand, as load() sees to.
void ArenaServerDb::_validate() {
  size_t dropped = 0;
  auto drop = [&](const std::string& what) {
    // Entries after the twentieth are counted but not logged one by one; the total follows at the
    // end.
    if (++dropped <= 20) _log("entri database dibuang: " + what);
  };
  auto want = [&](std::string_view key, bool array) {
    Json& t = table(key);
    if (array ? !t.is_array() : !t.is_object()) {
      drop(std::string(key) + " (bentuk tabel salah)");
      t = array ? Json::array() : Json::object();
    }
    // The reference wrapper matters: a plain `return t` from this lambda would hand back a copy,
    // and repairs to it would be lost.
    return std::ref(t);
  };

  // Accounts: objects with their own id; fields of a wrong kind are removed.
  Json& accounts = want("accounts", false);
  // erase() returns the next entry, so the iterator is advanced only past entries that stay.
  for (auto it = accounts.begin(); it != accounts.end();) {
    if (!it->is_object()) {
      drop("accounts/" + it.key());
      it = accounts.erase(it);
      continue;
    }
    Json& a = *it;
    // The key decides: a record under "a1" whose id says "a2" gets the id "a1". Name, status and
    // creation time receive defaults as well, while the optional fields below are removed when
    // their kind is wrong.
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
  // The set holds views of the keys inside `accounts`, so no account may be added or erased while
  // it is in use.
  account_ids.reserve(accounts.size());
  for (const auto& [id, rec] : accounts.get_ref<Json::object_t&>()) account_ids.insert(id);
  auto has_acc = [&](const Json& v) {
    return v.is_string() && account_ids.count(v.get_ref<const std::string&>()) > 0;
  };

  for (auto key : {"token_index", "qev_index", "last_match_receipt", "cancelled_matches"}) {
    Json& t = want(key, false);
    // Only these two indexes have an account id as their value. An entry that leads to an account
    // no longer present is dropped, so a lookup through them does not end at a missing record.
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
      // A list that loses several elements counts as one dropped entry, and the list itself stays.
      if (keep_strings(*it) > 0) drop(std::string(key) + "/" + it.key() + " (elemen bukan teks)");
      ++it;
    }
  }
  // Every account has its friends, requests, blocks and recent players lists.
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) {
    auto& lists = table(key).get_ref<Json::object_t&>();
    // These are copies of the ids, not views, because reserve_entries() moves the lists to new
    // storage and views into the old one would dangle.
    std::unordered_set<std::string> listed;
    listed.reserve(lists.size());
    for (const auto& [id, l] : lists) listed.insert(id);
    // Reserving first keeps the emplace_back calls below from growing the object step by step,
    // which would copy the stored lists.
    reserve_entries(lists, accounts.size());
    for (const auto& [id, rec] : accounts.get_ref<Json::object_t&>())
      if (!listed.count(id)) lists.emplace_back(id, Json::array());
  }

  Json& reports = want("reports", true);
  Json kept = Json::array();
  // A missing field reads as null and fails its check, so a row without sender, target, reason or
  // time is dropped. Only the match id may be missing; it becomes an empty text.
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
  // The loop above has already removed receipts that are not objects, so the fields can be looked
  // up directly.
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
  // Each season is known to be an object by now, since "ranked" went through the loop above. Bad
  // history rows cost the player only those rows, not the record.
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
          // Moving rows out leaves the length of `hist` unchanged, so comparing the two sizes
          // still shows whether any row was left behind.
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
  // Only the shape of this table is checked; its entries are taken as they are.
  want("settled_matches", false);
  if (dropped > 20) _log("entri database dibuang: " + std::to_string(dropped) + " seluruhnya");
}

// Builds the image of all tables and hands it to the writer. The writer must be idle: each caller
// checks that or finishes the running write first, since _in_hand has room for the callbacks of
// one write only.
void ArenaServerDb::_start_write() {
  auto image = std::make_shared<DbImage>();
  image->tables.resize(TABLES.size());
  _rows_encoded = 0;
  for (size_t slot = 0; slot < TABLES.size(); ++slot) {
    const Json& t = _table(slot);
    DbImage::Table& out = image->tables[slot];
    // Each table after the first begins with the comma that separates it from the one before, so
    // the pieces can be joined in slot order.
    if (slot) out.head.push_back(',');
    append_json_key(std::string(TABLES[slot]), out.head);
    if (t.is_object() || t.is_array()) {
      out.head.push_back(t.is_object() ? '{' : '[');
      out.close = t.is_object() ? '}' : ']';
      _rows_encoded += _rows[slot].image(t, out);
    } else {
      // A table that is neither object nor array has no rows to cache, so it is written whole and
      // its cached rows are dropped.
      out.head += engine::dump_json(t);
      _rows[slot].invalidate();
    }
  }
  // The callbacks waiting now belong to this write. One queued while it runs stays in _requests
  // for the next write, because this image does not hold its change.
  _in_hand = std::move(_requests);
  _requests.clear();
  _writer->submit(std::move(image), _refresh_next);
  // The wish to refresh the backup counts for one write and must be asked for again.
  _refresh_next = false;
}

// Settles one write: updates the failure state, then runs the callbacks of that write with its
// outcome.
void ArenaServerDb::_finish_write(bool ok) {
  if (!ok) {
    // Logged only when writing starts to fail, so a full disk does not add a line for each
    // attempt; the recovery is logged once too.
    if (!_write_failing) _log("database " + _path + " gagal ditulis; perubahan tetap di memori");
    _write_failing = true;
  } else {
    if (_write_failing) _log("database " + _path + " tertulis lagi");
    _write_failing = false;
    ++_saves;
    if (_aside_purge) _purge_aside_copies();
  }
  // The callbacks are moved out first because one of them may start another write, for example
  // through save(), which fills _in_hand anew while this loop still runs.
  std::vector<Done> done = std::move(_in_hand);
  _in_hand.clear();
  // After a failure the callbacks undo their changes: newest first, as one roll-back would.
  if (ok) {
    for (auto& d : done)
      if (d) d(true);
  } else {
    // With three callbacks the order is 2, 1, 0. The test `i-- > 0` compares before it decrements,
    // so the unsigned counter ends the loop at 0 and does not wrap.
    for (size_t i = done.size(); i-- > 0;)
      if (done[i]) done[i](false);
  }
}

// Only queues the callback; the change itself must already be in the tables. Requests that are
// queued before a write starts share that one write.
void ArenaServerDb::save_async(Done done) {
  _requests.push_back(std::move(done));
}

// Meant to be called again and again from the serving loop, since it polls and does not wait for
// the disk. A finished write is settled before the next starts, so that changes undone after a
// failure are not part of the next image.
void ArenaServerDb::pump() {
  if (_writer->busy()) {
    auto r = _writer->poll();
    if (!r) return;
    _finish_write(*r);
  }
  if (!_requests.empty() && !_writer->busy()) _start_write();
}

// Waits until nothing is running or queued. It is a loop because a callback may queue a further
// write.
void ArenaServerDb::finish_writes() {
  while (writing()) {
    if (_writer->busy())
      _finish_write(_writer->wait());
    else
      _start_write();
  }
}

// Writes now and waits for the result. A running write is finished first, as its image may lack
// the latest changes; requests already queued are settled by this write too. The empty callback it
// adds is skipped in _finish_write().
bool ArenaServerDb::save() {
  if (_writer->busy()) _finish_write(_writer->wait());
  _requests.push_back({});
  _start_write();
  const bool ok = _writer->wait();
  _finish_write(ok);
  return ok;
}

// The caller can change anything through this reference, so everything is marked at once, at the
// time of the call. Fetch it again after a write or a board() call, or later changes through it go
// unnoticed.
Json& ArenaServerDb::data() {
  _invalidate_all();
  return _data;
}

// Marks the one table as changed on the whole, which makes the next write encode all its rows
// again. For a single entry use find() or put(), and for reading view() or peek().
Json& ArenaServerDb::table(std::string_view key) {
  _invalidate(_slot(key));
  return _data[std::string(key)];
}

// Reads without marking anything. A name with no table gives a shared empty object, so the result
// can be iterated without a check.
const Json& ArenaServerDb::view(std::string_view key) const {
  static const Json empty = Json::object();
  auto it = _data.find(std::string(key));
  return it == _data.end() ? empty : *it;
}

// Looks up one entry without marking it, so that a read does not cost a new encoding. The pointer
// lasts until the table next changes.
const Json* ArenaServerDb::peek(std::string_view table_key, const std::string& key) {
  return _find(table_key, key);
}

// For a change to an entry that stays at its position. Appending, erasing and inserting have their
// own marks, because they shift rows.
void ArenaServerDb::_touch(size_t slot, size_t pos, const std::string& key) {
  _rows[slot].touched(pos);
  _key_changed(slot, key);
}

// Only accounts and requests feed a derived index. The keys are collected in sets and worked off
// at the next query, so ten changes to one account cost one update.
void ArenaServerDb::_key_changed(size_t slot, const std::string& key) {
  if (slot == 0) _board_touched.insert(key);
  if (slot == REQUESTS_SLOT) _asked_touched.insert(key);
}

// Drops the cached rows but leaves the position index alone: code that removes or moves entries
// must also set the stale mark of _index.
void ArenaServerDb::_invalidate(size_t slot) {
  _rows[slot].invalidate();
  if (slot == 0) _board_stale = true;
  if (slot == REQUESTS_SLOT) _asked_stale = true;
}

// Turns the lists around, from "who asked this key" to "whom did this asker ask". With requests
// "b": ["a","c"], _asked gets "b" under both "a" and "c", and _asked_rows keeps ["a","c"] for "b".
// That second map tells what to take out when the list of "b" changes; a null list only takes out.
void ArenaServerDb::_index_asked_row(const std::string& key, const Json* list) {
  if (auto old = _asked_rows.find(key); old != _asked_rows.end()) {
    for (const auto& a : old->second)
      if (auto it = _asked.find(a); it != _asked.end()) {
        it->second.erase(key);
        // Empty sets are removed so that the map does not keep an entry for each id that ever
        // asked.
        if (it->second.empty()) _asked.erase(it);
      }
    _asked_rows.erase(old);
  }
  if (!list || !list->is_array() || list->empty()) return;
  std::vector<std::string> askers;
  for (const auto& e : *list)
    if (e.is_string()) askers.push_back(e.get<std::string>());
  for (const auto& a : askers) _asked[a].insert(key);
  if (!askers.empty()) _asked_rows.emplace(key, std::move(askers));
}

// Takes the table as a parameter and avoids _find(), so load() can run it on a thread of its own.
void ArenaServerDb::_rebuild_asked(const Json& requests) {
  _asked.clear();
  _asked_rows.clear();
  if (requests.is_object())
    for (const auto& [key, list] : requests.get_ref<const Json::object_t&>())
      if (list.is_array() && !list.empty()) _index_asked_row(key, &list);
  _asked_stale = false;
  _asked_touched.clear();
}

// Brings the asker index up to date and returns the keys whose request list names `asker`, each
// with its position in the table.
std::vector<std::pair<std::string, size_t>> ArenaServerDb::asked_by(const std::string& asker) {
  if (_asked_stale) {
    _rebuild_asked(_table(REQUESTS_SLOT));
  } else {
    for (const auto& key : _asked_touched) _index_asked_row(key, _find("requests", key));
    _asked_touched.clear();
  }
  std::vector<std::pair<std::string, size_t>> out;
  auto it = _asked.find(asker);
  if (it == _asked.end()) return out;
  for (const auto& key : it->second) {
    // The position is looked up now and not stored in the index, because an erase elsewhere in the
    // table shifts it.
    size_t pos = 0;
    if (_find("requests", key, &pos)) out.emplace_back(key, pos);
  }
  // Sorted by position, the result comes in the order a scan of the whole table would have found
  // it.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

void ArenaServerDb::_invalidate_all() {
  for (size_t slot = 0; slot < TABLES.size(); ++slot) _invalidate(slot);
}

void ArenaServerDb::_rebuild_board(const Json& accounts) {
  _board.clear();
  if (accounts.is_object())
    for (const auto& [id, rec] : accounts.get_ref<const Json::object_t&>()) _board.update(id, &rec);
  _board_stale = false;
  _board_touched.clear();
}

const CasualBoard& ArenaServerDb::board() {
  // A full rebuild covers the touched ids as well and clears them. Otherwise only those ids are
  // updated, and an erased account reaches update() as a null record.
  if (_board_stale) {
    _rebuild_board(_table(0));
    return _board;
  }
  for (const auto& id : _board_touched) _board.update(id, _find("accounts", id));
  _board_touched.clear();
  return _board;
}

size_t ArenaServerDb::_slot(std::string_view table_key) {
  for (size_t i = 0; i < TABLES.size(); ++i)
    if (TABLES[i] == table_key) return i;
  // An unknown name ends at slot 0, so callers must pass a name that is in TABLES.
  return 0;
}

// Only sets the marks; each index is rebuilt when _find() next needs it.
void ArenaServerDb::_reindex_all() {
  for (auto& ix : _index) ix.stale = true;
}

// Replaces all tables at once. Pointers and references handed out before are dead afterwards, and
// so are all positions and encoded rows.
void ArenaServerDb::restore(Json copy) {
  _data = std::move(copy);
  _reindex_all();
  _invalidate_all();
}

// The lookup behind nearly all methods. It maps a key to its position through an index that it
// repairs as it goes, and it marks nothing as changed. A key that is not in the index gives null
// without a scan, so code that moves or removes entries must mark the index stale.
Json* ArenaServerDb::_find(std::string_view table_key, const std::string& id, size_t* pos) {
  Json& t = _table(_slot(table_key));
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
  // The object's address shows that the table was replaced, a smaller size that entries went away.
  // If it only grew, say from 5 covered entries to 7, just positions 5 and 6 are added.
  if (ix.stale || ix.object != &obj || obj.size() < ix.covered) rebuild();
  // New keys are appended: only the tail since the last look needs indexing.
  for (; ix.covered < obj.size(); ++ix.covered)
    ix.pos.emplace(entry(obj, ix.covered).first, ix.covered);
  auto at = ix.pos.find(id);
  if (at == ix.pos.end()) return nullptr;
  // The key at the stored position is compared with the one asked for, so an outdated position
  // does not return another entry's value.
  if (at->second >= obj.size() || entry(obj, at->second).first != id) {
    // The table changed behind the index's back: one pass puts it right.
    rebuild();
    at = ix.pos.find(id);
    if (at == ix.pos.end()) return nullptr;
  }
  if (pos) *pos = at->second;
  return &entry(obj, at->second).second;
}

// The mark is set when the pointer is handed out, since changes through it cannot be seen. Make
// them before the next write starts, and call remember() first if they must be undone on a
// roll-back.
Json* ArenaServerDb::_find_marked(std::string_view table_key, const std::string& id) {
  size_t pos = 0;
  Json* v = _find(table_key, id, &pos);
  if (v) _touch(_slot(table_key), pos, id);
  return v;
}

Json* ArenaServerDb::find(std::string_view table_key, const std::string& key) {
  return _find_marked(table_key, key);
}

// Must run before the change, as it copies the present value and position. For a key that is
// absent, `existed` stays false and the undo erases whatever was put there.
void ArenaServerDb::_record(size_t slot, const std::string& key) {
  if (!_tracking) return;
  Change c;
  c.table = slot;
  c.key = key;
  size_t pos = 0;
  if (Json* v = _find(TABLES[slot], key, &pos)) {
    c.existed = true;
    c.pos = pos;
    c.value = *v;
  }
  _changes.push_back(std::move(c));
}

void ArenaServerDb::remember(std::string_view table_key, const std::string& key) {
  _record(_slot(table_key), key);
}

// Saves a single member, so that undoing it leaves other changes to the same entry in place. When
// the entry or the member is absent, the undo removes the member.
void ArenaServerDb::remember_field(std::string_view table_key, const std::string& key,
                                   const std::string& field) {
  if (!_tracking) return;
  Change c;
  c.table = _slot(table_key);
  c.key = key;
  c.field = field;
  if (const Json* v = _find(table_key, key); v && v->is_object()) {
    auto it = v->find(field);
    if (it != v->end()) {
      c.existed = true;
      c.value = *it;
    }
  }
  _changes.push_back(std::move(c));
}

// Copies the whole table, and the undo puts back the whole table, including entries changed after
// this call.
void ArenaServerDb::remember_table(std::string_view table_key) {
  if (!_tracking) return;
  Change c;
  c.table = _slot(table_key);
  c.whole = true;
  c.existed = true;
  c.value = _table(c.table);
  _changes.push_back(std::move(c));
}

// Replaces an entry where it stands or appends a new one, and records the old state first when
// changes are tracked. The returned reference lasts until the table next grows or loses an entry.
Json& ArenaServerDb::put(std::string_view table_key, const std::string& key, Json value) {
  const size_t slot = _slot(table_key);
  _record(slot, key);
  size_t pos = 0;
  if (Json* v = _find(table_key, key, &pos)) {
    _touch(slot, pos, key);
    *v = std::move(value);
    return *v;
  }
  Json& t = _table(slot);
  // The table is made an object first, because append_entry() works on one; the old content is
  // gone, so all its rows are marked.
  if (!t.is_object()) {
    t = Json::object();
    _invalidate(slot);
  }
  // The position index needs no mark here, since the new key lands at the tail, which _find()
  // indexes by itself.
  _rows[slot].appended();
  _key_changed(slot, key);
  return append_entry(t.get_ref<Json::object_t&>(), key, std::move(value));
}

// Returns false and records nothing when the key is absent.
bool ArenaServerDb::erase(std::string_view table_key, const std::string& key) {
  const size_t slot = _slot(table_key);
  size_t pos = 0;
  if (!_find(table_key, key, &pos)) return false;
  _record(slot, key);
  auto& obj = _table(slot).get_ref<Json::object_t&>();
  obj.erase(obj.begin() + static_cast<std::ptrdiff_t>(pos));
  _rows[slot].erased(pos);
  _key_changed(slot, key);
  // Entries behind the erased one move down by one, so their stored positions are wrong from here
  // on.
  _index[slot].stale = true;
  return true;
}

// Removes many keys in one pass over the table instead of shifting the rest once per key. Unknown
// keys are ignored, and the result counts the entries removed.
size_t ArenaServerDb::erase_keys(std::string_view table_key, const std::vector<std::string>& keys) {
  const size_t slot = _slot(table_key);
  std::vector<size_t> at;
  for (const auto& k : keys) {
    size_t pos = 0;
    if (_find(table_key, k, &pos)) at.push_back(pos);
  }
  if (at.empty()) return 0;
  std::sort(at.begin(), at.end());
  // A key listed twice would give the same position twice and upset the shifts computed below.
  at.erase(std::unique(at.begin(), at.end()), at.end());
  auto& obj = _table(slot).get_ref<Json::object_t&>();
  // Recorded as if erased one by one from the front, so that a roll-back puts each back in place.
  for (size_t n = 0; n < at.size() && _tracking; ++n) {
    Change c;
    c.table = slot;
    c.key = entry(obj, at[n]).first;
    c.existed = true;
    // Erasing positions 2 and 5 one by one would find the second at 4, so 2 and 4 are recorded.
    // The undo runs newest first: it inserts at 4, then at 2, and the entry that was at 5 is
    // pushed back to 5.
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
      _key_changed(slot, entry(obj, i).first);
      continue;
    }
    kept.emplace_back(entry(obj, i).first, std::move(entry(obj, i).second));
  }
  obj = std::move(kept);
  // From back to front, each position is still right for the cached rows when its turn comes.
  for (size_t n = at.size(); n-- > 0;) _rows[slot].erased(at[n]);
  _index[slot].stale = true;
  return at.size();
}

// Starts a new journal; changes recorded earlier and not taken are forgotten.
void ArenaServerDb::track_changes() {
  _changes.clear();
  _tracking = true;
}

void ArenaServerDb::keep_changes() {
  _changes.clear();
  _tracking = false;
}

// Ends the tracking and hands the journal to the caller, who can undo it later, for example when a
// write fails.
ArenaServerDb::Journal ArenaServerDb::take_changes() {
  _tracking = false;
  Journal out = std::move(_changes);
  _changes.clear();
  return out;
}

// Tracking ends before the undo, because _undo() calls erase(), which would otherwise record
// itself.
void ArenaServerDb::roll_back() {
  _tracking = false;
  Journal changes = std::move(_changes);
  _changes.clear();
  _undo(changes);
}

void ArenaServerDb::roll_back(Journal journal) {
  // Undoing an older journal must not write into one being recorded at the moment, so tracking
  // pauses and then returns to its former state.
  const bool tracking = _tracking;
  _tracking = false;
  _undo(journal);
  _tracking = tracking;
}

// Goes through the journal from the newest change to the oldest, so each step meets the positions
// that its change left behind.
void ArenaServerDb::_undo(Journal& changes) {
  for (size_t i = changes.size(); i-- > 0;) {
    Change& c = changes[i];
    // A change with its own undo function is settled by that alone; its other fields are not used.
    if (c.undo) {
      c.undo();
      continue;
    }
    const std::string_view key = TABLES[c.table];
    if (c.whole) {
      _table(c.table) = std::move(c.value);
      _invalidate(c.table);
      _index[c.table].stale = true;
      continue;
    }
    size_t at = 0;
    Json* now = _find(key, c.key, &at);
    if (!c.field.empty()) {
      // Only the one member goes back; the entry may have changed otherwise since.
      if (!now || !now->is_object()) continue;
      _touch(c.table, at, c.key);
      if (c.existed)
        (*now)[c.field] = std::move(c.value);
      else
        now->erase(c.field);
      continue;
    }
    // The key was new when it was recorded, so going back means removing it, if it is still there.
    if (!c.existed) {
      if (now) erase(key, c.key);
      continue;
    }
    // Someone took the key since: that entry stays.
    if (now && c.if_absent) continue;
    // Still at its old position, the entry is overwritten where it is and no other row moves.
    if (now && at == c.pos) {
      _touch(c.table, at, c.key);
      *now = std::move(c.value);
      continue;
    }
    // An entry that now sits elsewhere is taken out first, so that the key does not appear twice
    // after the insertion below.
    if (now) erase(key, c.key);
    // Back at its old place: the object is rebuilt around it (rare, only after failed writes).
    Json& t = _table(c.table);
    if (!t.is_object()) t = Json::object();
    auto& obj = t.get_ref<Json::object_t&>();
    Json::object_t rebuilt;
    rebuilt.reserve(obj.size() + 1);
    // The table may have become shorter than the old position, in which case the entry goes to the
    // end. The loop cannot reach that place, hence the extra step after it.
    const size_t pos = std::min(c.pos, obj.size());
    for (size_t k = 0; k < obj.size(); ++k) {
      if (k == pos) rebuilt.emplace_back(c.key, std::move(c.value));
      rebuilt.emplace_back(entry(obj, k).first, std::move(entry(obj, k).second));
    }
    if (pos == obj.size()) rebuilt.emplace_back(c.key, std::move(c.value));
    obj = std::move(rebuilt);
    _rows[c.table].inserted(pos);
    _key_changed(c.table, c.key);
    _index[c.table].stale = true;
  }
  changes.clear();
}

// Creates the record, the token entry and the four empty lists through put(), so that all of it
// can be rolled back when changes are tracked.
void ArenaServerDb::add_account(const std::string& id, Json record, const std::string& digest) {
  put("accounts", id, std::move(record));
  put("token_index", digest, id);
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) put(key, id, Json::array());
}

// Takes back what add_account() puts in; `digest` must be the same one, since the token entry is
// found only by it.
void ArenaServerDb::drop_account(const std::string& id, const std::string& digest) {
  erase("accounts", id);
  erase("token_index", digest);
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) erase(key, id);
}

Json* ArenaServerDb::account(const std::string& id) {
  return _find_marked("accounts", id);
}

// Returns the list for changing and creates it when the account exists without one; for an unknown
// account it returns null. Only the creation is recorded, so call remember() before changing a
// list that must be restorable.
Json* ArenaServerDb::list(std::string_view table_key, const std::string& id) {
  Json* l = _find_marked(table_key, id);
  if (!l) {
    if (!has_account(id)) return nullptr;
    l = &put(table_key, id, Json::array());
  }
  if (!l->is_array()) *l = Json::array();
  return l;
}

// Unlike list(), it neither creates nor marks anything: a missing list reads as a shared empty
// one.
const Json& ArenaServerDb::list_view(std::string_view table_key, const std::string& id) {
  static const Json none = Json::array();
  const Json* l = _find(table_key, id);
  return l && l->is_array() ? *l : none;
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
  // Checking first keeps a removal that changes nothing from marking the row. If the value is
  // there, all its copies go.
  if (!list_has(table_key, id, value)) return false;
  Json* l = _find_marked(table_key, id);
  Json out = Json::array();
  for (auto& e : *l)
    if (!(e.is_string() && e.get_ref<const std::string&>() == value)) out.push_back(std::move(e));
  *l = std::move(out);
  return true;
}

// Turns matches still registered as active into cancellation notes for their players, then empties
// the register. The change works on whole tables, so a full copy is kept, and a failed write
// restores it and returns false.
bool ArenaServerDb::cancel_interrupted_matches() {
  Json& active = table("active_matches");
  if (active.empty()) return true;
  Json before = copy();
  Json& settled = table("settled_matches");
  Json& receipts = table("match_receipts");
  Json& cancelled = table("cancelled_matches");
  for (auto it = active.begin(); it != active.end(); ++it) {
    const std::string& mid = it.key();
    // A match that was settled or has a receipt did reach its end, so its players get no
    // cancellation note. The notes are stored by account: for a player found in two matches, the
    // later one stays.
    if (settled.contains(mid) || receipts.contains(mid)) continue;
    for (const auto& h : *it)
      if (h.is_string() && has_account(h.get<std::string>())) cancelled[h.get<std::string>()] = mid;
  }
  active = Json::object();
  if (save()) return true;
  restore(std::move(before));
  return false;
}

// The match is in memory at once, but `done` hears only after the write whether it is on disk. On
// failure the entry is taken out before `done` runs.
void ArenaServerDb::register_active_match(const std::string& match_id,
                                          const std::vector<std::string>& humans, Done done) {
  Json arr = Json::array();
  for (const auto& h : humans) arr.push_back(h);
  put("active_matches", match_id, std::move(arr));
  // The callback runs after this method has returned, so it owns copies of the id and of `done`.
  save_async([this, match_id, done = std::move(done)](bool ok) {
    if (!ok) erase("active_matches", match_id);
    if (done) done(ok);
  });
}

void ArenaServerDb::acknowledge_cancelled_match(const std::string& account,
                                                const std::string& match_id) {
  const Json* e = peek("cancelled_matches", account);
  // Only the match noted right now can be acknowledged, so a late answer about an earlier match
  // does not clear a newer note.
  if (match_id.empty() || !e || !e->is_string() || e->get_ref<const std::string&>() != match_id)
    return;
  erase("cancelled_matches", account);
  save_async([this, account, match_id](bool ok) {
    // The note comes back after a failed write only if no newer one was stored in the meantime.
    if (!ok && !peek("cancelled_matches", account)) put("cancelled_matches", account, match_id);
  });
}

// Removes the account from all tables below and queues the write. False means that nothing was
// changed and `done` will not be called; true means that `done` gets the outcome of the write.
// While the write runs the server goes on, so each undo must cope with entries changed since.
bool ArenaServerDb::erase_account(const std::string& uid,
                                  const std::function<std::string()>& anon_id, Done done) {
  const Json* bound = _find("qev_index", uid);
  if (!bound || !bound->is_string()) return false;
  // Copied, as are the fields needed later, because the erasures below destroy what `bound` and
  // `rec` point to.
  const std::string acc = bound->get<std::string>();
  const Json* rec = _find("accounts", acc);
  if (!rec) return false;
  const std::string qev_id = engine::str_of(*rec, "qev_id");
  auto is_acc = [acc](const Json& e) {
    return e.is_string() && e.get_ref<const std::string&>() == acc;
  };
  auto lists_acc = [&](const Json& l) {
    return l.is_array() && std::any_of(l.begin(), l.end(), is_acc);
  };
  auto without_acc = [&](Json& l) {
    auto& arr = l.get_ref<Json::array_t&>();
    arr.erase(std::remove_if(arr.begin(), arr.end(), is_acc), arr.end());
  };
  auto place_of = [&](const Json& l) {
    return static_cast<size_t>(std::find_if(l.begin(), l.end(), is_acc) - l.begin());
  };

  // The account's own entries are recorded as they go: a failed write puts each back where it
  // was, unless its key was taken since.
  track_changes();
  erase("accounts", acc);
  erase("qev_index", uid);
  // The index leads from token to account, so the account's tokens are found by a scan. The keys
  // are collected first, since erasing during the loop would invalidate it.
  std::vector<std::string> keys;
  for (const auto& [k, v] : _table(_slot("token_index")).get_ref<const Json::object_t&>())
    if (is_acc(v)) keys.push_back(k);
  erase_keys("token_index", keys);
  for (auto key : {"friends", "requests", "blocks", "recent_players"}) erase(key, acc);
  erase("cancelled_matches", acc);
  erase("last_match_receipt", acc);
  // Receipts of matches it was the only human of go whole.
  keys.clear();
  for (const auto& [k, r] : _table(_slot("match_receipts")).get_ref<const Json::object_t&>())
    if (r.is_object() && r.contains("humans") && lists_acc(r["humans"]) &&
        std::all_of(r["humans"].begin(), r["humans"].end(), is_acc))
      keys.push_back(k);
  erase_keys("match_receipts", keys);
  keys.clear();
  // Without the check for an empty qev_id, an account lacking one would match rows whose owner is
  // empty too.
  for (const auto& [k, row] : _table(_slot("activity_outbox")).get_ref<const Json::object_t&>())
    if ((!qev_id.empty() && engine::str_of(row, "owner") == qev_id) ||
        engine::str_of(row, "uid") == uid || engine::str_of(row, "target") == uid)
      keys.push_back(k);
  erase_keys("activity_outbox", keys);
  // Taking the journal ends the tracking; the edits below add their own undo steps to it. It is
  // shared so that the write callback can hold it without a copy.
  auto journal = std::make_shared<Journal>(take_changes());
  for (auto& c : *journal) c.if_absent = true;

  // Entries of others that name the account are edited in place. The undo of each puts its old
  // value back while the entry is still as the erasure left it; once it changed (a friend added
  // while the write ran, say) it only gets back what the erasure took out (`merge`), so a
  // roll-back never undoes a later change.
  using Merge = std::function<void(Json&)>;
  auto edit_entry = [&](size_t slot, size_t pos, const std::function<Merge(Json&)>& edit) {
    auto& obj = _table(slot).get_ref<Json::object_t&>();
    const std::string key = entry(obj, pos).first;
    Json& value = entry(obj, pos).second;
    // Two copies of the entry are kept, from before and after the edit: the first is what the undo
    // restores, the second shows whether anyone changed the entry since.
    Json before = value;
    Merge merge = edit(value);
    _touch(slot, pos, key);
    Change c;
    c.table = slot;
    c.key = key;
    c.undo = [this, slot, key, before = std::move(before), after = value,
              merge = std::move(merge)]() mutable {
      // Found again by key, as the position may have shifted. An entry that is gone stays gone.
      size_t at = 0;
      Json* now = _find(TABLES[slot], key, &at);
      if (!now) return;
      _touch(slot, at, key);
      if (*now == after)
        *now = std::move(before);
      else if (merge)
        merge(*now);
    };
    journal->push_back(std::move(c));
  };
  auto each_entry = [&](std::string_view table_key,
                        const std::function<bool(const Json&)>& involved,
                        const std::function<Merge(Json&)>& edit) {
    const size_t slot = _slot(table_key);
    if (!_table(slot).is_object()) return;
    // The number of entries can be taken once because the edits change values only and do not add
    // or remove entries.
    const size_t n = _table(slot).size();
    for (size_t i = 0; i < n; ++i)
      if (involved(entry(_table(slot).get_ref<Json::object_t&>(), i).second))
        edit_entry(slot, i, edit);
  };

  // Its id in others' lists, and among the humans of a match whose registration is being
  // written (that match never opens without it, and must not keep it on disk).
  for (auto key : {"friends", "requests", "blocks", "recent_players", "active_matches"}) {
    const std::string_view k(key);
    const size_t cap = k == "requests" ? MAX_REQUESTS : k == "recent_players" ? MAX_RECENT : 0;
    each_entry(key, lists_acc, [&](Json& l) -> Merge {
      // The place must be read before the id is removed. From ["x","acc","y"] the edit leaves
      // ["x","y"]; if "z" was added meanwhile, the merge makes ["x","acc","y","z"] from
      // ["x","y","z"].
      const size_t at = place_of(l);
      without_acc(l);
      return [acc, at, cap](Json& now) { insert_back(now, acc, at, cap); };
    });
  }

  auto history_names_acc = [&](const Json& p) {
    if (!p.is_object() || !p.contains("history") || !p["history"].is_array()) return false;
    for (const auto& row : p["history"])
      if (row.is_object() && row.contains("opponents") && lists_acc(row["opponents"])) return true;
    return false;
  };
  each_entry(
      "ranked",
      [&](const Json& season) {
        return season.is_object() && (season.contains(acc) ||
                                      std::any_of(season.begin(), season.end(), history_names_acc));
      },
      [&](Json& season) -> Merge {
        // Stays empty when the player had no record of its own in this season but was named by
        // others, so the merge does not invent one.
        std::optional<Json> mine;
        if (auto it = season.find(acc); it != season.end()) {
          mine = *it;
          season.erase(it);
        }
        // Where it sat among the opponents of each history row (rows are found by match id).
        struct Seat {
          std::string player, match_id;
          size_t row = 0, at = 0;
        };
        std::vector<Seat> seats;
        for (auto& [id, p] : season.get_ref<Json::object_t&>()) {
          if (!history_names_acc(p)) continue;
          Json& hist = p["history"];
          for (size_t r = 0; r < hist.size(); ++r) {
            Json& row = hist[r];
            if (!row.is_object() || !row.contains("opponents") || !lists_acc(row["opponents"]))
              continue;
            // The seat is noted before the id is taken out in the next step, when its place could
            // no longer be found.
            seats.push_back({id, engine::str_of(row, "match_id"), r, place_of(row["opponents"])});
            without_acc(row["opponents"]);
          }
        }
        return [acc, mine, seats](Json& now) {
          if (!now.is_object()) return;
          if (mine && !now.contains(acc)) now[acc] = *mine;
          for (const auto& s : seats) {
            auto p = now.find(s.player);
            if (p == now.end() || !p->is_object() || !p->contains("history") ||
                !(*p)["history"].is_array())
              continue;
            Json& hist = (*p)["history"];
            Json* row = nullptr;
            if (s.match_id.empty()) {
              // A row without a match id can only be found by its old index, which is checked
              // because the history may have become shorter.
              if (s.row < hist.size()) row = &hist[s.row];
            } else {
              for (auto& h : hist)
                if (h.is_object() && engine::str_of(h, "match_id") == s.match_id) row = &h;
            }
            if (row && row->contains("opponents")) insert_back((*row)["opponents"], acc, s.at);
          }
        };
      });

  each_entry(
      "match_receipts",
      [&](const Json& r) {
        return r.is_object() && r.contains("humans") && lists_acc(r["humans"]);
      },
      [&](Json& r) -> Merge {
        const size_t at = place_of(r["humans"]);
        without_acc(r["humans"]);
        std::optional<Json> delta;
        // Rows the anonymous id replaced, as they were: table key, index, row.
        std::vector<std::tuple<std::string, size_t, Json>> rows;
        // Asked for once per receipt, so the player's rows in results and names carry the same id
        // and still belong together.
        const std::string anon = anon_id();
        if (auto it = r.find("message"); it != r.end() && it->is_object()) {
          Json& msg = *it;
          if (msg.contains("ranked") && msg["ranked"].is_object() &&
              msg["ranked"].contains("deltas") && msg["ranked"]["deltas"].is_object()) {
            Json& deltas = msg["ranked"]["deltas"];
            if (auto it = deltas.find(acc); it != deltas.end()) {
              delta = *it;
              deltas.erase(it);
            }
          }
          for (auto key : {"results", "names"}) {
            if (!msg.contains(key) || !msg[key].is_array()) continue;
            for (size_t i = 0; i < msg[key].size(); ++i) {
              Json& row = msg[key][i];
              if (!row.is_object() || !row.contains("id") || !is_acc(row["id"])) continue;
              // The copy is made before the id and name are replaced, as the merge puts back the
              // whole row.
              rows.emplace_back(key, i, row);
              row["id"] = anon;
              if (row.contains("name")) row["name"] = "Pemain dihapus";
            }
          }
        }
        return [acc, at, delta, anon, rows](Json& now) {
          if (!now.is_object()) return;
          if (now.contains("humans")) insert_back(now["humans"], acc, at);
          auto msg = now.find("message");
          if (msg == now.end() || !msg->is_object()) return;
          if (delta && msg->contains("ranked") && (*msg)["ranked"].is_object() &&
              (*msg)["ranked"].contains("deltas") && (*msg)["ranked"]["deltas"].is_object() &&
              !(*msg)["ranked"]["deltas"].contains(acc))
            (*msg)["ranked"]["deltas"][acc] = *delta;
          for (const auto& [key, i, row] : rows) {
            auto list = msg->find(key);
            if (list == msg->end() || !list->is_array() || i >= list->size()) continue;
            Json& now_row = (*list)[i];
            // The row is put back only if it still carries the anonymous id, which shows that the
            // place was not taken by another row.
            if (now_row.is_object() && engine::str_of(now_row, "id") == anon) now_row = row;
          }
        };
      });

  // Reports it made or that name it; a roll-back puts them back in time order.
  {
    const size_t slot = _slot("reports");
    Json& rows = _table(slot);
    auto involves = [&](const Json& r) {
      return engine::str_of(r, "from") == acc || engine::str_of(r, "target") == acc;
    };
    if (rows.is_array() && std::any_of(rows.begin(), rows.end(), involves)) {
      // Reports have no keys, so the journal cannot restore them one by one; the undo keeps the
      // old list, the shortened list and the removed rows.
      Json before = rows;
      Json removed = Json::array();
      Json kept = Json::array();
      for (auto& r : rows) (involves(r) ? removed : kept).push_back(std::move(r));
      rows = std::move(kept);
      _invalidate(slot);
      Change c;
      c.table = slot;
      c.undo = [this, slot, before = std::move(before), after = rows,
                removed = std::move(removed)]() mutable {
        Json& now = _table(slot);
        _invalidate(slot);
        if (now == after) {
          now = std::move(before);
          return;
        }
        if (!now.is_array()) return;
        auto& a = now.get_ref<Json::array_t&>();
        for (auto& r : removed) {
          // New reports may have filled the list while the write ran; they keep their places and
          // the remaining old rows are left out.
          if (a.size() >= MAX_REPORTS) break;
          if (std::find(a.begin(), a.end(), r) != a.end()) continue;
          const double at = engine::num_of(r, "at");
          // Goes in before the first row with a later time: with times 10 and 30 present, a report
          // from 20 lands between them, and one from 30 lands after the 30.
          auto it = std::find_if(a.begin(), a.end(),
                                 [&](const Json& x) { return engine::num_of(x, "at") > at; });
          a.insert(it, std::move(r));
        }
      };
      journal->push_back(std::move(c));
    }
  }

  // Party checkpoints mirror the live parties, which it leaves at once: a roll-back puts the old
  // checkpoints back only while no later checkpoint replaced them.
  {
    const size_t slot = _slot("party_checkpoint");
    Json& cps = _table(slot);
    auto involved = [&](const Json& cp) {
      return cp.is_object() && cp.contains("members") && lists_acc(cp["members"]);
    };
    if (cps.is_object() && std::any_of(cps.begin(), cps.end(), involved)) {
      Json before = cps;
      for (auto it = cps.begin(); it != cps.end();) {
        if (!involved(*it)) {
          ++it;
          continue;
        }
        Json& cp = *it;
        without_acc(cp["members"]);
        // A party needs two members: [acc, b] is dropped whole, while [acc, b, c] stays as [b, c],
        // and b becomes leader if the account was it.
        if (cp["members"].size() < 2) {
          it = cps.erase(it);
          continue;
        }
        if (engine::str_of(cp, "leader") == acc) cp["leader"] = cp["members"][0];
        ++it;
      }
      _invalidate(slot);
      // Dropped checkpoints shift the ones behind them, and _invalidate() does not cover the
      // position index.
      _index[slot].stale = true;
      Change c;
      c.table = slot;
      c.undo = [this, slot, before = std::move(before), after = cps]() mutable {
        Json& now = _table(slot);
        // All or nothing: any later change to the table means that newer checkpoints exist, and
        // the old ones stay away.
        if (now != after) return;
        now = std::move(before);
        _invalidate(slot);
        _index[slot].stale = true;
      };
      journal->push_back(std::move(c));
    }
  }

  // The write after an erasure replaces the ".bak" too: no copy on disk keeps the account.
  refresh_backup_next();
  // The tables are rolled back before `done` runs, so on failure the caller already sees the
  // account in place again.
  save_async([this, journal, done = std::move(done)](bool ok) {
    if (ok) {
      // The copies set aside at load may hold the account as well.
      _aside_purge = true;
      _purge_aside_copies();
    } else {
      roll_back(std::move(*journal));
    }
    if (done) done(ok);
  });
  return true;
}

}  // namespace tumblo::server
