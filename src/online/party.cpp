/*
 * Keeps the list of party members that the screens show and emits changed when it is altered.
 * Offline the list starts with an entry built from GameState, and a debug build may add demo
 * members behind it. Once the client reports a party, _from_server replaces the whole list with
 * the server's cards. The _online flag picks the path for a profile change: _sync_local either
 * sends the profile to the client or rewrites the first entry. Losing the online state clears the
 * list and builds the local entry again.
 */
#include "src/online/party.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "src/online/net_client.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/services/game_state.hpp"

namespace tumblo {

using engine::Json;

namespace {

// A row is picked by the list size minus one, so sizes 1 to 3 use rows 0 to 2; callers must rule
// out an empty or a full list first.
struct DemoMember {
  const char* name;
  int64_t skin;
};
// By the number of members before it: the second, third and fourth member.
constexpr std::array<DemoMember, 3> DEMO_MEMBERS = {
    {{"Teman Demo 1", 30}, {"Teman Demo 2", 36}, {"Teman Demo 3", 42}}};

// What a member card may show: a player level of 1 to 999, and a skin of the catalogue (0-59)
// or of the star pass (60-62); anything else shows the default skin.
constexpr int64_t LEVEL_MIN = 1, LEVEL_MAX = 999;
constexpr int64_t SKIN_FIRST = 0, SKIN_LAST = 62, SKIN_DEFAULT = 24;

// 61 stays 61, while -1 and 63 both become 24.
int64_t shown_skin(int64_t id) {
  return id >= SKIN_FIRST && id <= SKIN_LAST ? id : SKIN_DEFAULT;
}

// Returns a copy, and {} when there is no GameState or its outfit is missing or not an object.
Json outfit_of(const GameState* gs) {
  if (!gs) return Json::object();
  const Json& data = gs->data();
  return data.contains("outfit") && data["outfit"].is_object() ? data["outfit"] : Json::object();
}

}  // namespace

// The node takes the name that get searches for under the root.
Party::Party(bool debug) : _debug(debug) { set_name(std::string(NODE_NAME)); }

Party* Party::get(const engine::SceneTree& tree) {
  return tree.root() ? tree.root()->get_node_as<Party>(NODE_NAME) : nullptr;
}

// The value is floored and then clamped while still a real: 12.7 gives 12, 0 gives 1 and 5000
// gives 999. Converting first would be undefined for numbers beyond 64 bits.
int64_t Party::card_level(const Json& card) {
  // Read as a real, so that any number, however large, lands in the range.
  return static_cast<int64_t>(std::clamp(std::floor(engine::num_of(card, "level", LEVEL_MIN)),
                                         static_cast<double>(LEVEL_MIN),
                                         static_cast<double>(LEVEL_MAX)));
}

int64_t Party::card_skin(const Json& card) {
  return shown_skin(engine::int_of(card, "skin", SKIN_DEFAULT));
}

GameState* Party::_game() const { return tree() ? GameState::get(*tree()) : nullptr; }
NetClient* Party::_net() const { return link_of<NetClient>(*this); }

void Party::ready() {
  // Runs before the signals are connected, so the list has its local member even when neither
  // service is found.
  _sync_local();
  if (GameState* gs = _game()) {
    gs->profile_changed.connect(this, [this] { _sync_local(); });
    gs->inventory_changed.connect(this, [this] { _sync_local(); });
    gs->progress_changed.connect(this, [this] { _sync_local(); });
  }
  if (NetClient* net = _net()) {
    net->party_changed.connect(this, [this] { _from_server(); });
    net->state_changed.connect(this, [this](const std::string& s) {
      // The flag must change before _sync_local is called, as that reads it to choose between
      // sending the profile and editing the list.
      _online = s == "online";
      if (!_online) {
        // Without the clearing, _sync_local would write the local name and skin over the first
        // server member, keep its account id and leave the others in place.
        _members.clear();
        _sync_local();
      } else {
        // The list stays as it is here; the server's members come with party_changed.
        changed.emit();
      }
    });
  }
}

// A lone local member is leader and ready, so can_start holds for it at once. Without a GameState
// it falls back to a default name, level 1 and skin 24.
PartyMember Party::_local_entry() {
  GameState* gs = _game();
  PartyMember m;
  m.id = "local";
  m.name = gs ? gs->profile_name() : "Pemain";
  m.level = gs ? gs->player_level() : 1;
  m.skin = gs ? gs->active_skin() : 24;
  m.outfit = outfit_of(gs);
  m.leader = m.ready = m.local = true;
  return m;
}

void Party::_push_profile() {
  NetClient* net = _net();
  GameState* gs = _game();
  if (!net) return;
  if (gs) {
    net->update_profile(gs->profile_name(), static_cast<int>(gs->active_skin()),
                        static_cast<int>(gs->player_level()), outfit_of(gs));
  }
}

void Party::_sync_local() {
  NetClient* net = _net();
  // Both this service's flag and the client must say online. The list is then left alone, since it
  // mirrors the server and not the local record.
  if (_online && net && net->is_online()) {
    _push_profile();
    return;
  }
  PartyMember local = _local_entry();
  if (_members.empty()) {
    _members.push_back(std::move(local));
  } else {
    // Id, leadership and readiness are kept, and so are the demo members behind this entry.
    PartyMember& first = _members.front();
    first.name = local.name;
    first.level = local.level;
    first.skin = local.skin;
    first.outfit = local.outfit;
  }
  changed.emit();
}

void Party::_from_server() {
  NetClient* net = _net();
  // A missing or empty party is no news: the current list stays and nothing is emitted.
  if (!net || !net->party().is_object() || net->party().empty()) return;
  const Json& list = net->party().contains("members") ? net->party()["members"] : Json();
  // A party holds four at most: the local member first, then the others in the server's order.
  std::vector<PartyMember> locals, others;
  if (list.is_array())
    for (const Json& card : list) {
      if (!card.is_object()) continue;
      const std::string id = engine::str_of(card, "id");
      // The check for an empty id keeps a card without one from matching an account id that is
      // empty too.
      const bool local = !id.empty() && id == net->account_id();
      std::vector<PartyMember>& into = local ? locals : others;
      // The limit applies to each list on its own, so a local card behind many others is still
      // found. Of six cards with the local one last, four others and the local one are kept, and
      // the cut below drops the fourth other.
      if (into.size() >= MAX_MEMBERS) continue;
      PartyMember m;
      m.id = id;
      m.name = engine::str_of(card, "name");
      m.level = card_level(card);
      m.skin = card_skin(card);
      m.outfit = engine::obj_of(card, "outfit");
      m.connected = engine::bool_of(card, "connected", true);
      m.leader = engine::bool_of(card, "leader");
      m.ready = engine::bool_of(card, "ready");
      m.local = local;
      // A plain server has not verified the cosmetics: the device's own outfit shows.
      if (m.local && !net->uses_account_cosmetics()) m.outfit = outfit_of(_game());
      into.push_back(std::move(m));
    }
  std::vector<PartyMember> mirror = std::move(locals);
  for (PartyMember& m : others) mirror.push_back(std::move(m));
  if (mirror.size() > MAX_MEMBERS) mirror.resize(MAX_MEMBERS);
  _members = std::move(mirror);
  // Set here as well, so that a party arriving ahead of the state signal already counts as online.
  _online = true;
  changed.emit();
}

void Party::try_connect() {
  NetClient* net = _net();
  if (!net) return;
  // The profile is handed over before connect_to, and also when a connection exists or is under
  // way.
  _push_profile();
  if (net->state() != "online" && net->state() != "connecting") net->connect_to();
}

PartyMember Party::local_member() const {
  for (const auto& m : _members)
    if (m.local) return m;
  // The default record has an empty id, which is what empty() tests.
  return {};
}

bool Party::local_is_leader() const {
  return !_members.empty() && local_member().leader;
}

int Party::not_ready_count() const {
  int n = 0;
  // The connected flag counts only while online: a ready member that lost its connection blocks
  // the start there but not offline.
  for (const auto& m : _members)
    if (!m.ready || (_online && !m.connected)) ++n;
  return n;
}

bool Party::add_demo_member(bool ready) {
  // The test for an empty list also protects the subtraction below, which is unsigned and would
  // wrap.
  if (!demo_allowed() || is_full() || _members.empty()) return false;
  const size_t slot = _members.size() - 1;  // 0 for the second member
  PartyMember m;
  m.id = "demo_" + std::to_string(slot);
  m.name = DEMO_MEMBERS[slot].name;
  m.skin = DEMO_MEMBERS[slot].skin;
  m.ready = ready;
  m.demo = true;
  _members.push_back(std::move(m));
  changed.emit();
  return true;
}

// Rebuilds the padding from the first member on, so old demo members and their readiness are
// dropped. A count of 3 gives two demo members and 9 is treated as 4. An empty list stays empty,
// as there is no first member to pad.
void Party::set_demo_count(int count, bool ready) {
  if (!demo_allowed()) return;
  if (_members.size() > 1) _members.resize(1);
  const size_t want = static_cast<size_t>(std::clamp(count, 1, static_cast<int>(MAX_MEMBERS)));
  while (_members.size() < want && !_members.empty()) {
    const size_t slot = _members.size() - 1;
    PartyMember m;
    m.id = "demo_" + std::to_string(slot);
    m.name = DEMO_MEMBERS[slot].name;
    m.skin = DEMO_MEMBERS[slot].skin;
    m.ready = ready;
    m.demo = true;
    _members.push_back(std::move(m));
  }
  changed.emit();
}

void Party::clear_demo() {
  // The size test matters: resizing an empty list to 1 would create a blank member.
  if (_members.size() > 1) _members.resize(1);
  changed.emit();
}

void Party::remove_member(int index) {
  // Index 0, the first member, cannot be removed, and the test for values below 1 also keeps
  // negatives out of the unsigned cast.
  if (index < 1 || static_cast<size_t>(index) >= _members.size()) return;
  _members.erase(_members.begin() + index);
  // The group has changed, so members other than the leader have to confirm again.
  for (auto& m : _members)
    if (!m.leader) m.ready = false;
  changed.emit();
}

void Party::toggle_ready(int index) {
  if (index < 1 || static_cast<size_t>(index) >= _members.size()) return;
  _members[static_cast<size_t>(index)].ready = !_members[static_cast<size_t>(index)].ready;
  changed.emit();
}

engine::Json Party::local_member_record() const {
  const PartyMember m = local_member();
  // Without a local member the answer is {} and not a record of blank fields.
  if (m.empty()) return engine::Json::object();
  return {{"id", m.id}, {"name", m.name}, {"level", m.level}, {"skin", m.skin}, {"outfit", m.outfit}};
}

}  // namespace tumblo
