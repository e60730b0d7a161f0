// Live parties: push, leave, invites, join codes, kick, visibility, public rooms, readiness,
// reconnect graces, the expiry sweep and the stored checkpoints.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "engine/io/random_bytes.hpp"
#include "src/server/arena_server.hpp"

namespace tumblo::server {

using engine::Json;
namespace proto = tumblo::protocol;

// The pointer reaches into _parties itself and dies with the party. Methods that call something
// able to erase or change parties keep the id and look it up again, as _queue_cancel and
// _party_join do.
Party* ArenaServer::_party(const std::string& id) {
  auto it = _parties.find(id);
  return it == _parties.end() ? nullptr : &it->second;
}

Party* ArenaServer::_party_of(const std::string& account) {
  auto it = _party_of_acc.find(account);
  return it == _party_of_acc.end() ? nullptr : _party(it->second);
}

bool ArenaServer::_is_party_leader(const std::string& account) {
  Party* p = _party_of(account);
  return p && p->leader == account;
}

std::string ArenaServer::_new_party_id() {
  for (;;) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "P%08x", _rng.randi());
    if (!_parties.count(buf)) return buf;
  }
}

// Only builds and registers a party of one, ready and with the next order number. It tells nobody,
// so callers follow it with _push_party. It overwrites the account's entry in _party_of_acc, so
// the account must have left its former party first.
Party& ArenaServer::_create_party(const std::string& leader) {
  Party p;
  p.id = _new_party_id();
  p.leader = leader;
  p.members = {leader};
  p.ready[leader] = true;
  p.order = ++_party_order;
  std::string id = p.id;
  _party_of_acc[leader] = id;
  return _parties.emplace(id, std::move(p)).first->second;
}

// Resets readiness after a change of members or leader: the leader counts as ready, everyone else
// must confirm again. With leader A and members A, B, C the result is A true, B and C false,
// whatever was set before.
void ArenaServer::_apply_ready_rule(Party& p) {
  p.ready.clear();
  for (const auto& m : p.members) p.ready[m] = (m == p.leader);
}

Json ArenaServer::_party_state(const Party& p) {
  Json m = Json::object();
  m["t"] = "party";
  m["id"] = p.id;
  m["leader"] = p.leader;
  Json rows = Json::array();
  for (const auto& id : p.members) {
    Json c = _public(id);
    c["leader"] = id == p.leader;
    auto r = p.ready.find(id);
    c["ready"] = r != p.ready.end() && r->second;
    c["connected"] = _peer_of(id) != 0;
    rows.push_back(std::move(c));
  }
  m["members"] = std::move(rows);
  m["rev"] = p.rev;
  m["state"] = p.state;
  m["public"] = p.is_public;
  return m;
}

void ArenaServer::_push_party(const std::string& party_id) {
  // Comes before the null check so that the stored copy is brought up to date even when the party
  // no longer exists.
  _checkpoint_parties();
  Party* p = _party(party_id);
  if (!p) return;
  ++p->rev;
  Json msg = _party_state(*p);
  // The loop walks a copy, so it does not depend on the party staying unchanged while friends are
  // notified and messages go out.
  std::vector<std::string> members = p->members;
  for (const auto& m : members) {
    _notify_friends(m);
    _send_acc(m, msg);
  }
}

void ArenaServer::_ensure_party(const std::string& account) {
  if (Party* p = _party_of(account)) {
    _push_party(p->id);
    return;
  }
  _push_party(_create_party(account).id);
}

// Takes the whole party out of the queue when one member's action ends the wait; in any other
// state it does nothing. The new party state is pushed first, the queue message with the reason
// follows.
void ArenaServer::_queue_cancel(const std::string& account, const std::string& reason) {
  Party* p = _party_of(account);
  if (!p || p->state != "queue") return;
  std::string pid = p->id;
  // Runs while the state is still "queue", and p is written right after it, so the callback must
  // leave the party in the table.
  if (on_queue_remove) on_queue_remove(pid);
  p->state = "idle";
  _push_party(pid);
  if (Party* q = _party(pid)) {
    Json m = Json::object();
    m["t"] = "queue";
    m["state"] = reason;
    for (const auto& mem : q->members) _send_acc(mem, m);
  }
}

// Takes an account out of its party and keeps the tables that point to the party in step. The last
// member's exit erases the party with its codes and invites; otherwise the party lives on with
// readiness reset. no_solo suppresses the fresh party of one, which _party_join needs because the
// account is about to enter another party.
void ArenaServer::_party_leave(const std::string& account, bool no_solo) {
  Party* p = _party_of(account);
  if (!p) {
    _party_of_acc.erase(account);
  } else {
    _queue_cancel(account);
    p = _party_of(account);
    std::string pid = p->id;
    p->members.erase(std::remove(p->members.begin(), p->members.end(), account), p->members.end());
    p->ready.erase(account);
    _party_of_acc.erase(account);
    if (p->members.empty()) {
      _parties.erase(pid);
      // With no party left to push, the checkpoint has to be called directly. Invitee lists
      // emptied below stay in _invites until _sweep removes them.
      _checkpoint_parties();
      for (auto it = _codes.begin(); it != _codes.end();)
        it = it->second.party_id == pid ? _codes.erase(it) : std::next(it);
      for (auto& [invitee, list] : _invites)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Invite& i) { return i.party_id == pid; }),
                   list.end());
    } else {
      // Joining appends to members, so the longest-standing one takes over: when A leaves A, B, C,
      // the lead goes to B.
      if (p->leader == account) {
        // The invites were the old leader's: they go with it.
        p->leader = p->members.front();
        _drop_party_invites(pid);
      }
      _apply_ready_rule(*p);
      _push_party(pid);
    }
  }
  if (!no_solo && _peer_of(account) != 0 && _db->has_account(account))
    _push_party(_create_party(account).id);
}

// Stores only what is needed to regroup players later: id, leader, members and visibility. Parties
// of one are left out, so a pair shrinking to one vanishes from the table. Readiness, state and
// rev are not kept.
void ArenaServer::_checkpoint_parties() {
  Json cps = Json::object();
  for (const auto& [id, p] : _parties) {
    if (p.members.size() < 2) continue;
    Json c = Json::object();
    c["leader"] = p.leader;
    c["members"] = p.members;
    c["public"] = p.is_public;
    cps[id] = std::move(c);
  }
  Json& stored = _db->table("party_checkpoint");
  // Called on each push, so unchanged content ends here and causes no write.
  if (cps == stored) return;
  stored = std::move(cps);
  _save_soon();
}

// Rebuilds parties from the stored checkpoints under their old ids and tests each row anew: wrong
// shapes, unknown accounts, repeated ids and accounts already in a party are skipped. Fewer than
// two usable members make no party.
void ArenaServer::_restore_parties() {
  double deadline = _clock.mono() + RECONNECT_GRACE;
  Json stored = _db->table("party_checkpoint");
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    const Json& cp = *it;
    if (!cp.is_object() || !cp.contains("members") || !cp["members"].is_array()) continue;
    std::vector<std::string> kept;
    for (const auto& m : cp["members"]) {
      if (!m.is_string()) continue;
      std::string id = m.get<std::string>();
      if (!_db->has_account(id) || _party_of_acc.count(id) ||
          std::find(kept.begin(), kept.end(), id) != kept.end())
        continue;
      kept.push_back(id);
      if (kept.size() == MAX_PARTY) break;
    }
    if (kept.size() < 2 || _parties.count(it.key())) continue;
    std::string leader = engine::str_of(cp, "leader");
    // If the stored leader did not pass the filter, the first kept member leads, so that the
    // leader is a member.
    if (std::find(kept.begin(), kept.end(), leader) == kept.end()) leader = kept.front();
    Party p;
    p.id = it.key();
    p.leader = leader;
    p.members = kept;
    p.is_public = cp.contains("public") && cp["public"].is_boolean() && cp["public"].get<bool>();
    p.order = ++_party_order;
    _apply_ready_rule(p);
    for (const auto& m : kept) {
      _party_of_acc[m] = p.id;
      // All restored members share one deadline on the monotonic clock; _tick_parties removes
      // those with no connection by then.
      _graces[m] = deadline;
    }
    _parties.emplace(p.id, std::move(p));
  }
}

void ArenaServer::_tick_parties() {
  double now = _clock.mono();
  // Expired accounts are collected first, so that _party_leave does not run while _graces is being
  // walked. One that has reconnected only loses its grace entry and keeps its party.
  std::vector<std::string> expired;
  for (auto it = _graces.begin(); it != _graces.end();) {
    if (it->second <= now) {
      expired.push_back(it->first);
      it = _graces.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& acc : expired)
    if (_peer_of(acc) == 0) _party_leave(acc, true);
}

// Drops what has run out of time. Codes, invites and the search log are measured on the wall
// clock; cooldowns, creations, the hello backoff and logged refusals on the monotonic one. A value
// compared with the other clock would expire at the wrong moment.
void ArenaServer::_sweep() {
  double now = _clock.wall();
  for (auto it = _codes.begin(); it != _codes.end();)
    it = it->second.exp <= now ? _codes.erase(it) : std::next(it);
  // Sets, so that a leader with three expired invites or an invitee with two gets one push each,
  // after the loop has finished changing _invites.
  std::set<std::string> leaders, invitees;
  for (auto it = _invites.begin(); it != _invites.end();) {
    auto& list = it->second;
    bool lost = false;
    for (auto i = list.begin(); i != list.end();) {
      if (i->exp <= now) {
        if (Party* p = _party(i->party_id)) leaders.insert(p->leader);
        lost = true;
        i = list.erase(i);
      } else {
        ++i;
      }
    }
    if (lost) invitees.insert(it->first);
    it = list.empty() ? _invites.erase(it) : std::next(it);
  }
  for (const auto& l : leaders) _push_social(l);
  for (const auto& i : invitees) _push_social(i);
  double mono = _clock.mono();
  for (auto it = _cooldowns.begin(); it != _cooldowns.end();)
    it = it->second <= mono ? _cooldowns.erase(it) : std::next(it);
  // Keeps a sliding window of 60 seconds. At now = 100, entries 35, 41 and 70 have ages 65, 59 and
  // 30: the first goes, and the loop stops at the second.
  for (auto it = _search_log.begin(); it != _search_log.end();) {
    while (!it->second.empty() && now - it->second.front() >= 60.0) it->second.pop_front();
    it = it->second.empty() ? _search_log.erase(it) : std::next(it);
  }
  for (auto it = _creations.begin(); it != _creations.end();) {
    while (!it->second.empty() && mono - it->second.front() >= 60.0) it->second.pop_front();
    it = it->second.empty() ? _creations.erase(it) : std::next(it);
  }
  _hello_backoff.sweep(mono);
  for (auto it = _refusals_logged.begin(); it != _refusals_logged.end();)
    it = mono - it->second >= REFUSAL_LOG_PERIOD ? _refusals_logged.erase(it) : std::next(it);
}

// ---- invites ----

bool ArenaServer::_invite_live(const std::string& invitee, const Invite& invite, double now) {
  // An invite speaks for its inviter: it holds only while the inviter leads the party and is
  // still the invitee's friend.
  if (invite.exp <= now) return false;
  const Party* p = _party(invite.party_id);
  return p && p->leader == invite.inviter && _db->list_has("friends", invite.inviter, invitee);
}

// With unexpired set, a row counts only while _invite_live accepts it, as inviting and joining
// need. Without it any stored row counts, so that a stale invite can still be rejected or
// cancelled.
bool ArenaServer::_has_invite(const std::string& invitee, const std::string& party_id,
                              bool unexpired) {
  auto it = _invites.find(invitee);
  if (it == _invites.end()) return false;
  double now = _clock.wall();
  for (const auto& i : it->second)
    if (i.party_id == party_id && (!unexpired || _invite_live(invitee, i, now))) return true;
  return false;
}

void ArenaServer::_drop_party_invites(const std::string& party_id) {
  std::vector<std::string> told;
  for (auto it = _invites.begin(); it != _invites.end();) {
    auto& list = it->second;
    auto gone = std::remove_if(list.begin(), list.end(),
                               [&](const Invite& i) { return i.party_id == party_id; });
    // Noted before the erase, which invalidates gone. The pushes wait until the walk is over.
    if (gone != list.end()) told.push_back(it->first);
    list.erase(gone, list.end());
    it = list.empty() ? _invites.erase(it) : std::next(it);
  }
  for (const auto& invitee : told) _push_social(invitee);
}

void ArenaServer::_drop_invites_from(const std::string& inviter, const std::string& invitee) {
  auto it = _invites.find(invitee);
  if (it == _invites.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Invite& i) { return i.inviter == inviter; }),
             list.end());
  if (list.empty()) _invites.erase(it);
}

void ArenaServer::_remove_invite(const std::string& invitee, const std::string& party_id) {
  auto it = _invites.find(invitee);
  if (it == _invites.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Invite& i) { return i.party_id == party_id; }),
             list.end());
  if (list.empty()) _invites.erase(it);
}

void ArenaServer::_withdraw_invites_between(const std::string& a, const std::string& b) {
  // Goes by membership, not by inviter: an invite to a party that merely contains the other person
  // goes too. Ids are gathered first because _remove_invite changes, and may erase, the list being
  // read.
  auto withdraw = [&](const std::string& invitee, const std::string& member) {
    auto it = _invites.find(invitee);
    if (it == _invites.end()) return;
    std::vector<std::string> gone;
    for (const auto& i : it->second) {
      Party* p = _party(i.party_id);
      if (p && std::find(p->members.begin(), p->members.end(), member) != p->members.end())
        gone.push_back(i.party_id);
    }
    for (const auto& pid : gone) _remove_invite(invitee, pid);
  };
  withdraw(a, b);
  withdraw(b, a);
}

void ArenaServer::_party_invite(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string to = proto::text_field(msg, "to");
  Party* p = _party_of(acc);
  if (!p || p->leader != acc) return _err(peer, "party_invite", "not_leader");
  if (!_db->list_has("friends", acc, to) || _blocked_either(acc, to))
    return _err(peer, "party_invite", "not_friend");
  if (_peer_of(to) == 0) return _err(peer, "party_invite", "offline");
  if (p->members.size() >= MAX_PARTY) return _err(peer, "party_invite", "party_full");
  if (p->state != "idle") return _err(peer, "party_invite", "party_busy");
  if (_has_invite(to, p->id, true)) return _err(peer, "party_invite", "duplicate");
  // Any row still here for this party is dead, for example expired. Removing it keeps at most one
  // row per invitee and party.
  _remove_invite(to, p->id);
  _invites[to].push_back({p->id, _clock.wall() + INVITE_TTL, acc});
  _push_social(acc);
  _push_social(to);
  _send(peer, proto::ok("party_invite"));
}

// Common end of joins by invite, code and public list; by_invite adds the demand for a live
// invite. The tests on the target come before _party_leave, so an account refused by them stays in
// its old party.
void ArenaServer::_party_join(uint64_t peer, const std::string& acc, const std::string& party_id,
                              bool by_invite) {
  Party* own = _party_of(acc);
  if (own && own->state != "idle") return _err(peer, "party_join", "party_busy");
  if (by_invite && !_has_invite(acc, party_id, true))
    return _err(peer, "party_join", "invite_expired");
  Party* p = _party(party_id);
  if (!p) return _err(peer, "party_join", "party_gone");
  if (p->state != "idle") return _err(peer, "party_join", "party_busy");
  if (p->members.size() >= MAX_PARTY) return _err(peer, "party_join", "party_full");
  for (const auto& m : p->members)
    if (_blocked_either(m, acc)) return _err(peer, "party_join", "not_allowed");
  if (std::find(p->members.begin(), p->members.end(), acc) != p->members.end()) {
    _push_party(party_id);
    return;
  }
  if (by_invite) {
    _remove_invite(acc, party_id);
    _push_social(p->leader);
  }
  _party_leave(acc, true);
  p = _party(party_id);  // leaving may have changed the party table
  if (!p) return _err(peer, "party_join", "party_gone");
  p->members.push_back(acc);
  _party_of_acc[acc] = party_id;
  _apply_ready_rule(*p);
  _push_party(party_id);
  _push_social(acc);
}

void ArenaServer::_party_reject(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string pid = proto::text_field(msg, "party_id");
  if (!_has_invite(acc, pid, false)) return _err(peer, "party_reject", "invite_expired");
  _remove_invite(acc, pid);
  _push_social(acc);
  if (Party* p = _party(pid)) _push_social(p->leader);
}

void ArenaServer::_party_cancel_invite(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string to = proto::text_field(msg, "to");
  Party* p = _party_of(acc);
  if (!p || p->leader != acc || !_has_invite(to, p->id, false))
    return _err(peer, "party_cancel_invite", "not_allowed");
  _remove_invite(to, p->id);
  _push_social(to);
  _push_social(acc);
}

// ---- join codes ----

void ArenaServer::_party_code(uint64_t peer, const std::string& acc) {
  Party* p = _party_of(acc);
  if (!p || p->leader != acc) return _err(peer, "party_code", "not_leader");
  if (p->state != "idle") return _err(peer, "party_code", "party_busy");
  std::string code;
  // Six random bytes each choose one of 32 characters; since 256 is a multiple of 32, the choices
  // are equally likely. Byte 70 gives index 6. A clash with a stored code is drawn again, up to
  // 100 tries in all; a failed random source ends the loop at once.
  for (int tries = 0; tries < 100; ++tries) {
    auto bytes = engine::random_bytes(6);
    if (!bytes) break;
    std::string c;
    for (unsigned char b : *bytes) c.push_back(ID_ALPHABET[b % 32]);
    if (!_codes.count(c)) {
      code = c;
      break;
    }
  }
  if (code.empty()) {
    _log("kode party tidak bisa dibuat: sumber acak tidak tersedia");
    return;
  }
  // Old codes of the party go only now that a new one exists, so a failed draw leaves the former
  // code working. The party has one code at a time.
  for (auto it = _codes.begin(); it != _codes.end();)
    it = it->second.party_id == p->id ? _codes.erase(it) : std::next(it);
  _codes[code] = {p->id, _clock.wall() + CODE_TTL};
  Json m = Json::object();
  m["t"] = "party_code";
  m["code"] = code;
  m["ttl"] = static_cast<int>(CODE_TTL);
  _send(peer, m);
}

void ArenaServer::_party_join_code(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string code = proto::text_field(msg, "code");
  // Codes are looked up in upper case, so the letter case of the input does not matter. The cast
  // to unsigned char is needed because std::toupper is undefined for most negative values.
  for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = _codes.find(code);
  if (it == _codes.end() || it->second.exp <= _clock.wall()) {
    if (it != _codes.end()) _codes.erase(it);
    return _err(peer, "party_join_code", "code_invalid");
  }
  // Joining does not use the code up: more players can enter with it until it expires, a new one
  // replaces it or the party ends.
  _party_join(peer, acc, it->second.party_id, false);
}

// ---- kick, visibility, readiness, transfer ----

void ArenaServer::_party_kick(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string id = proto::text_field(msg, "id");
  Party* p = _party_of(acc);
  if (!p || p->leader != acc || id == acc ||
      std::find(p->members.begin(), p->members.end(), id) == p->members.end())
    return _err(peer, "party_kick", "not_allowed");
  if (p->state != "idle") return _err(peer, "party_kick", "party_busy");
  _party_leave(id);
  Json m = Json::object();
  m["t"] = "kicked_from_party";
  _send_acc(id, m);
}

void ArenaServer::_party_visibility(uint64_t peer, const std::string& acc, const Json& msg) {
  Party* p = _party_of(acc);
  // The type test stands first because get<bool> below throws on anything but a boolean.
  if (!proto::has_bool(msg, "public") || !p || p->leader != acc || p->state != "idle")
    return _err(peer, "party_visibility", "not_allowed");
  p->is_public = msg["public"].get<bool>();
  _push_party(p->id);
}

void ArenaServer::_party_ready(const std::string& acc, const Json& msg) {
  Party* p = _party_of(acc);
  if (!p || p->state != "idle") return;
  p->ready[acc] = msg["ready"].get<bool>();
  _push_party(p->id);
}

void ArenaServer::_party_transfer(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string id = proto::text_field(msg, "id");
  Party* p = _party_of(acc);
  if (!p || p->leader != acc || id == acc ||
      std::find(p->members.begin(), p->members.end(), id) == p->members.end())
    return _err(peer, "party_transfer", "not_allowed");
  if (p->state != "idle" || _peer_of(id) == 0) return _err(peer, "party_transfer", "party_busy");
  p->leader = id;
  _apply_ready_rule(*p);
  // Invites count only while their inviter leads, so those of the former leader are void now;
  // dropping them also tells the invitees.
  _drop_party_invites(p->id);
  _push_social(acc);
  _push_party(p->id);
}

// ---- public rooms ----

bool ArenaServer::_listed_for(const Party& p, const std::string& asker) {
  // Used for both the listing and the join, so that a room picked from an old list is tested again
  // by the same rule.
  if (!p.is_public || p.state != "idle" || p.members.size() >= MAX_PARTY) return false;
  if (std::find(p.members.begin(), p.members.end(), asker) != p.members.end()) return false;
  if (_peer_of(p.leader) == 0) return false;
  for (const auto& m : p.members)
    if (_blocked_either(m, asker)) return false;
  return true;
}

void ArenaServer::_public_rooms(uint64_t peer, const std::string& acc) {
  std::vector<const Party*> listed;
  for (const auto& [id, p] : _parties)
    if (_listed_for(p, acc)) listed.push_back(&p);
  // order rises with each party created or restored, so the oldest rooms fill the eight places.
  // The pointers stay valid because nothing here changes _parties before the rows are built.
  std::sort(listed.begin(), listed.end(),
            [](const Party* a, const Party* b) { return a->order < b->order; });
  Json rooms = Json::array();
  for (size_t i = 0; i < listed.size() && i < 8; ++i) {
    Json r = Json::object();
    r["id"] = listed[i]->id;
    const Json* rec = _db->account(listed[i]->leader);
    r["name"] = rec ? engine::str_of(*rec, "name", "Pemain") : "?";
    r["size"] = listed[i]->members.size();
    rooms.push_back(std::move(r));
  }
  Json m = Json::object();
  m["t"] = "public_rooms";
  m["rooms"] = std::move(rooms);
  _send(peer, m);
}

void ArenaServer::_public_join(uint64_t peer, const std::string& acc, const Json& msg) {
  std::string id = proto::text_field(msg, "id");
  Party* p = _party(id);
  if (!p || !_listed_for(*p, acc)) return _err(peer, "public_join", "room_unavailable");
  _party_join(peer, acc, id, false);
}

}  // namespace tumblo::server
