// Presence, player cards, the social snapshot, search, friends, blocks, profiles and reports.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "engine/io/sha256.hpp"
#include "engine/math/string_hash.hpp"
#include "src/server/arena_server.hpp"

namespace tumblo::server {

using engine::Json;
namespace proto = tumblo::protocol;

namespace {

// The cast keeps bytes of multi-byte UTF-8 characters inside the range toupper accepts. In the
// default "C" locale only a to z change, so accented letters have to match exactly in a search.
std::string upper_ascii(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool all_digits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The fraction is dropped with floor, so 12.9 gives second 12. The text takes 20 characters and
// its terminator, which fits the buffer.
std::string iso_utc(double unix_s) {
  std::time_t t = static_cast<std::time_t>(std::floor(unix_s));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof(buf), "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

bool is_reason(const std::string& r) {
  return r == "abuse" || r == "cheating" || r == "spam";
}

}  // namespace

// The first state that applies wins: offline, match, party, lobby. A party with a single member
// still shows as "lobby".
std::string ArenaServer::_presence(const std::string& account) const {
  if (_peer_of(account) == 0) return "offline";
  auto st = _status.find(account);
  if (st != _status.end() && st->second == "match") return "match";
  auto pit = _party_of_acc.find(account);
  if (pit != _party_of_acc.end()) {
    auto p = _parties.find(pit->second);
    if (p != _parties.end() && p->second.members.size() > 1) return "party";
  }
  return "lobby";
}

// For an unknown account the card carries the id and otherwise the defaults of PlayerCard; callers
// that must not show such a card check has_account first.
Json ArenaServer::_public(const std::string& account) {
  proto::PlayerCard c;
  c.id = account;
  if (const Json* rec = _db->account(account)) {
    c.name = engine::str_of(*rec, "name", "Pemain");
    c.level = engine::int_of(*rec, "level", 1);
    c.skin = engine::int_of(*rec, "skin", 24);
    c.public_uid = engine::str_of(*rec, "qev_uid");
    c.outfit = engine::obj_of(*rec, "outfit");
    c.stats = engine::obj_of(*rec, "match_stats");
  }
  return c.to_json();
}

// A block works both ways for search, profiles and friend requests, whichever side set it.
bool ArenaServer::_blocked_either(const std::string& a, const std::string& b) {
  return _db->list_has("blocks", a, b) || _db->list_has("blocks", b, a);
}

// Builds the complete social state of one account on each call instead of a difference, so a
// client that missed an earlier push is brought up to date by the next.
Json ArenaServer::_social_snapshot(const std::string& acc) {
  Json s = Json::object();
  s["t"] = "social";
  Json friends = Json::array();
  for (const auto& f : _db->list_view("friends", acc)) {
    Json c = _public(f.get<std::string>());
    c["status"] = _presence(f.get<std::string>());
    friends.push_back(std::move(c));
  }
  s["friends"] = std::move(friends);

  Json incoming = Json::array();
  // "requests" is keyed by the receiver and lists the askers. Incoming requests are therefore read
  // directly, while outgoing ones need the reverse lookup below.
  for (const auto& r : _db->list_view("requests", acc))
    incoming.push_back(_public(r.get<std::string>()));
  s["incoming"] = std::move(incoming);

  // The lists that hold this account, in table order, from the kept reverse index.
  std::vector<std::pair<double, std::string>> out_ids;
  for (const auto& [target, pos] : _db->asked_by(acc)) {
    if (target == acc) continue;
    const Json* rec = _db->account(target);
    if (!rec) continue;
    out_ids.emplace_back(engine::num_of(*rec, "created"), target);
  }
  // Orders the receivers by the creation time of their accounts, not by when they were asked. The
  // stable sort keeps the order of the reverse index for equal times.
  std::stable_sort(out_ids.begin(), out_ids.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Json outgoing = Json::array();
  for (const auto& [t, id] : out_ids) outgoing.push_back(_public(id));
  s["outgoing"] = std::move(outgoing);

  Json invites = Json::array();
  double now = _clock.wall();
  if (auto it = _invites.find(acc); it != _invites.end()) {
    for (const auto& inv : it->second) {
      // The party is used without a null check right after this, so only invites that passed the
      // live check may reach those lines.
      if (!_invite_live(acc, inv, now)) continue;
      Party* p = _party(inv.party_id);
      Json c = _public(p->leader);
      c["party_id"] = p->id;
      invites.push_back(std::move(c));
    }
  }
  s["invites"] = std::move(invites);

  Json recent = Json::array();
  for (const auto& r : _db->list_view("recent_players", acc)) {
    const std::string& id = r.get_ref<const std::string&>();
    // Recent players who were deleted or are blocked on either side are left out; friends stay in
    // and are marked by the "friend" field.
    if (!_db->has_account(id) || _blocked_either(acc, id)) continue;
    Json c = _public(id);
    c["status"] = _presence(id);
    c["friend"] = _db->list_has("friends", acc, id);
    recent.push_back(std::move(c));
  }
  s["recent"] = std::move(recent);

  Json blocked = Json::array();
  for (const auto& b : _db->list_view("blocks", acc)) {
    const Json* rec = _db->account(b.get<std::string>());
    if (!rec) continue;
    // A blocked player appears with id and name only, without status or the rest of the card.
    Json row = Json::object();
    row["id"] = b;
    row["name"] = engine::str_of(*rec, "name", "Pemain");
    blocked.push_back(std::move(row));
  }
  s["blocked"] = std::move(blocked);

  // "sent_invites" exists only in the snapshot of a party leader. For others the key is missing
  // rather than an empty list.
  if (Party* p = _party_of(acc); p && p->leader == acc) {
    Json sent = Json::array();
    for (const auto& [invitee, list] : _invites) {
      const Json* rec = _db->account(invitee);
      if (!rec) continue;
      for (const auto& inv : list) {
        if (inv.party_id != p->id || !_invite_live(invitee, inv, now)) continue;
        Json row = Json::object();
        row["id"] = invitee;
        row["name"] = engine::str_of(*rec, "name", "Pemain");
        sent.push_back(std::move(row));
        // One row per invitee is enough, even if several live invites to this party are held for
        // the same player.
        break;
      }
    }
    s["sent_invites"] = std::move(sent);
  }
  return s;
}

void ArenaServer::_push_social(const std::string& account) {
  uint64_t peer = _peer_of(account);
  // Peer 0 means the account is not connected. Callers may therefore push to any id, including one
  // that names no account.
  if (peer == 0 || !_db->has_account(account)) return;
  _send(peer, _social_snapshot(account));
}

// Reads the lists of the other connected players, not those of `account`, because "recent_players"
// need not be mutual and the snapshots that show this account are theirs.
void ArenaServer::_notify_friends(const std::string& account) {
  std::vector<std::string> targets;
  for (const auto& [other, peer] : _peer_of_acc) {
    if (other == account) continue;
    if (_db->list_has("friends", other, account) || _db->list_has("recent_players", other, account))
      targets.push_back(other);
  }
  // Sending starts after the loop over the connections has ended, and sorting makes the order of
  // the pushes independent of that map.
  std::sort(targets.begin(), targets.end());
  for (const auto& t : targets) _push_social(t);
}

// ---- search ----

void ArenaServer::_search(uint64_t peer, const std::string& acc, const Json& msg) {
  double now = _clock.wall();
  auto& log = _search_log[acc];
  while (!log.empty() && now - log.front() >= 60.0) log.pop_front();
  // A refused search is not logged and so does not lengthen the wait; a slot frees up 60 seconds
  // after the oldest logged search.
  if (log.size() >= SEARCH_PER_MIN) {
    _err(peer, "search", "rate_limited");
    return;
  }
  // Logged before the query is looked at, so empty and unsuccessful searches use up the limit too.
  log.push_back(now);

  std::string query = upper_ascii(trim_blanks(proto::text_field(msg, "id")));
  auto usable = [&](const std::string& id) {
    return id != acc && _db->has_account(id) && !_blocked_either(acc, id);
  };
  std::string target;
  bool decided = false;
  // Ten digits are first tried as a bound public uid. Without an entry the same text can still
  // match a player's name below.
  const Json* bound =
      query.size() == 10 && all_digits(query) ? _db->find("qev_index", query) : nullptr;
  if (bound && bound->is_string()) {
    // An id match settles the search even when the account is unusable. Without this flag the
    // query would go on to the name scan.
    decided = true;
    if (usable(bound->get<std::string>())) target = bound->get<std::string>();
  } else if ((query.rfind("AR-", 0) == 0 && query.size() == 9) || query.rfind("QEV-", 0) == 0) {
    // "ar-12ab34" becomes "AR-12AB34", 9 characters, and is looked up as an id only.
    decided = true;
    if (usable(query)) target = query;
  }
  // The same reply serves missing, blocked and own accounts, so it does not reveal that a block
  // exists.
  Json notfound = Json::object();
  notfound["t"] = "search_result";
  notfound["found"] = false;
  notfound["id"] = query;
  // The length is counted in code points, not bytes, and longer queries skip the scan over all
  // accounts.
  if (!decided && !query.empty() && engine::utf8_to_u32(query).size() <= proto::NAME_MAX_LEN) {
    const Json& accounts = _db->view("accounts");
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
      // Skipped before the comparison, so the searcher and blocked players cannot make a name
      // ambiguous.
      if (it.key() == acc || _blocked_either(acc, it.key())) continue;
      if (upper_ascii(engine::str_of(*it, "name")) != query) continue;
      // A second match ends the search without choosing: the reply says "ambiguous" and names
      // neither player.
      if (!target.empty()) {
        notfound["ambiguous"] = true;
        _send(peer, notfound);
        return;
      }
      target = it.key();
    }
  }
  if (target.empty()) {
    _send(peer, notfound);
    return;
  }
  Json card = _public(target);
  card["t"] = "search_result";
  card["found"] = true;
  card["friend"] = _db->list_has("friends", acc, target);
  _send(peer, card);
}

// ---- friends ----

void ArenaServer::_make_friends(const std::string& a, const std::string& b) {
  // Checked here as well because _friend_answer makes no block check of its own.
  if (_blocked_either(a, b)) return;
  // Friendship needs two accounts: neither side gets a list for an id that names none. (Each
  // list is looked up again: creating the other may move it.)
  if (!_db->list("friends", a) || !_db->list("friends", b)) return;
  // Each side is tested separately, so a friendship stored on one side only is completed without a
  // duplicate entry.
  if (!_db->list_has("friends", a, b)) _db->list("friends", a)->push_back(b);
  if (!_db->list_has("friends", b, a)) _db->list("friends", b)->push_back(a);
}

void ArenaServer::_friend_req(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string to = proto::text_field(msg, "to");
  if (to == acc) return _err(peer, "friend_req", "self");
  // Blocked and unknown players get the same answer, so the sender cannot learn of a block from
  // it.
  if (!_db->has_account(to) || _blocked_either(acc, to))
    return _err(peer, "friend_req", "not_found");
  if (_db->list_has("friends", acc, to)) return _err(peer, "friend_req", "already_friends");
  if (_db->list_has("requests", to, acc)) return _err(peer, "friend_req", "duplicate");
  if (_db->list_has("requests", acc, to)) {
    // A request the other way is taken as accepting it.
    _db->list_remove("requests", acc, to);
    _make_friends(acc, to);
    _save_soon();
    _push_social(acc);
    _push_social(to);
    return;
  }
  Json* incoming = _db->list("requests", to);
  if (!incoming) return _err(peer, "friend_req", "not_found");
  // The cap applies to the receiver's incoming list. Accepting a crossed request, handled above,
  // is not subject to it.
  if (incoming->size() >= ArenaServerDb::MAX_REQUESTS)
    return _err(peer, "friend_req", "target_full");
  incoming->push_back(acc);
  _save_soon();
  _push_social(acc);
  _push_social(to);
}

void ArenaServer::_friend_answer(uint64_t peer, const std::string& acc, const Json& msg,
                                 bool accept) {
  std::string from = proto::text_field(msg, "from");
  // The request is removed whether it is accepted or declined, and its presence is what permits
  // the answer. A repeated answer therefore gets "no_request".
  if (!_db->list_remove("requests", acc, from)) return _err(peer, "friend_answer", "no_request");
  if (accept && _db->has_account(from)) _make_friends(acc, from);
  _save_soon();
  _push_social(acc);
  _push_social(from);
}

void ArenaServer::_friend_cancel(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string to = proto::text_field(msg, "to");
  // The request lies in the receiver's list, so the lookup uses `to` as the key and removes `acc`
  // from it.
  if (to.empty() || !_db->find("requests", to) || !_db->list_remove("requests", to, acc))
    return _err(peer, "friend_cancel", "no_request");
  _save_soon();
  _push_social(acc);
  _push_social(to);
}

// Clears both directions along with the invites between the two. It also runs for players who are
// not friends, which _block relies on.
void ArenaServer::_friend_remove(const std::string& acc, const std::string& other) {
  if (other.empty()) return;
  _db->list_remove("friends", acc, other);
  _db->list_remove("friends", other, acc);
  _drop_invites_from(acc, other);
  _drop_invites_from(other, acc);
  _save_soon();
  _push_social(acc);
  _push_social(other);
}

// ---- blocks ----

void ArenaServer::_block(const std::string& acc, const Json& msg) {
  std::string id = proto::text_field(msg, "id");
  if (id == acc || !_db->has_account(id)) return;
  Json* blocks = _db->list("blocks", acc);
  if (!blocks) return;
  // The pointer is used at once, since creating another list may move this one.
  if (!_db->list_has("blocks", acc, id)) blocks->push_back(id);
  // The block is stored first, so the snapshots pushed from inside this call already reflect it.
  _friend_remove(acc, id);
  _db->list_remove("requests", acc, id);
  _db->list_remove("requests", id, acc);
  _withdraw_invites_between(acc, id);
  Party* pa = _party_of(acc);
  Party* pb = _party_of(id);
  // The blocking player leaves the shared party, not the blocked one, and a running match is not
  // interrupted. The test of `pa` keeps two players without a party from counting as sharing one.
  if (pa && pa == pb && !_in_running_room(acc)) _party_leave(acc);
  _save_soon();
  _push_social(acc);
  _push_social(id);
}

void ArenaServer::_unblock(const std::string& acc, const Json& msg) {
  std::string id = proto::text_field(msg, "id");
  // Lifts only the caller's own block. One set by the other side stays, and the earlier friendship
  // is not restored.
  if (!_db->list_remove("blocks", acc, id)) return;
  _save_soon();
  _push_social(acc);
  _push_social(id);
}

// ---- profiles and reports ----

bool ArenaServer::_can_report(const std::string& acc, const std::string& target) {
  if (_db->list_has("recent_players", acc, target) || _db->list_has("friends", acc, target))
    return true;
  Party* pa = _party_of(acc);
  // Without the null test, two players who both have no party would compare equal and could report
  // each other.
  return pa && pa == _party_of(target);
}

void ArenaServer::_player_profile(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string id = proto::text_field(msg, "id");
  if (!_db->has_account(id) || _blocked_either(acc, id))
    return _err(peer, "player_profile", "not_found");
  Json card = _public(id);
  card["status"] = _presence(id);
  card["can_report"] = id != acc && _can_report(acc, id);
  Json m = Json::object();
  m["t"] = "player_profile";
  m["profile"] = std::move(card);
  _send(peer, m);
}

void ArenaServer::_age_out_reports() {
  // A full table would refuse every later report for good: rows older than a day whose outbox
  // row was already delivered to the account service (which keeps them) make room.
  double now = _clock.wall();
  Json& reports = _db->table("reports");
  Json& outbox = _db->table("activity_outbox");
  Json kept = Json::array();
  for (auto& r : reports) {
    std::string key = engine::str_of(r, "outbox");
    // A row with a key that is gone from the outbox counts as delivered. A row without a key was
    // never queued and is kept whatever its age.
    bool delivered = !key.empty() && !outbox.contains(key);
    if (delivered && now - engine::num_of(r, "at") >= REPORT_WINDOW) continue;
    kept.push_back(std::move(r));
  }
  reports = std::move(kept);
}

void ArenaServer::_report(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string target = proto::text_field(msg, "id");
  std::string reason = proto::text_field(msg, "reason");
  if (target == acc || !_db->has_account(target) || !is_reason(reason))
    return _err(peer, "report", "invalid_report");
  if (!_can_report(acc, target)) return _err(peer, "report", "report_requires_interaction");
  double now = _clock.wall();
  Json& reports = _db->table("reports");
  // One report per pair and window, whatever the reason: a second one with another reason is still
  // a duplicate.
  for (const auto& r : reports)
    if (engine::str_of(r, "from") == acc && engine::str_of(r, "target") == target &&
        now - engine::num_of(r, "at") < REPORT_WINDOW)
      return _err(peer, "report", "duplicate_report");
  if (reports.size() >= ArenaServerDb::MAX_REPORTS) {
    _age_out_reports();
    if (reports.size() >= ArenaServerDb::MAX_REPORTS) {
      // Logged once while the table stays full. The flag is cleared when ageing out makes room, so
      // a later filling is logged again.
      if (!_reports_full_logged) _log("tabel laporan penuh (10000 baris); laporan baru ditolak");
      _reports_full_logged = true;
      return _err(peer, "report", "reports_full");
    }
    _reports_full_logged = false;
  }
  // Stays empty unless the reporter's last match lists the target among its humans; older matches
  // are not searched.
  std::string context;
  if (const Json* last = _db->find("last_match_receipt", acc); last && last->is_string()) {
    const Json* receipt = _db->find("match_receipts", last->get<std::string>());
    if (receipt && receipt->is_object()) {
      for (const auto& h : engine::arr_of(*receipt, "humans"))
        if (h.is_string() && h.get<std::string>() == target) context = last->get<std::string>();
    }
  }
  Json row = Json::object();
  row["from"] = acc;
  row["target"] = target;
  row["reason"] = reason;
  row["at"] = now;
  row["match_id"] = context;
  std::string key;
  // Both records are dereferenced unchecked: the target was tested above, and `acc` has to name an
  // existing account.
  std::string uid_a = engine::str_of(*_db->account(acc), "qev_uid");
  std::string uid_b = engine::str_of(*_db->account(target), "qev_uid");
  if (_opt.moderation_sync && !uid_a.empty() && !uid_b.empty()) {
    long long secs = static_cast<long long>(std::floor(now));
    // The key hashes both uids and the whole second, so 100.7 contributes "100". The duplicate
    // test above keeps the same pair from producing the same key twice within the window.
    key = engine::sha256_hex(uid_a + ":" + uid_b + ":" + std::to_string(secs));
    Json ob = Json::object();
    ob["kind"] = "report";
    ob["id"] = key;
    ob["uid"] = uid_a;
    ob["target"] = uid_b;
    ob["reason"] = reason;
    ob["match"] = context;
    ob["at"] = iso_utc(now);
    _db->table("activity_outbox")[key] = std::move(ob);
    row["outbox"] = key;  // lets a full table age out rows the service already holds
  }
  reports.push_back(std::move(row));
  // Reports are committed with the next write, which answers them (ok or storage_unavailable).
  _pending_reports.push_back({peer, acc, target, now, key});
  _save_soon();
}

}  // namespace tumblo::server
