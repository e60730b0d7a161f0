#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"
#include "src/shell/arena_link.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

class GameState;
class NetClient;

/// One member as the screens show it.
struct PartyMember {
  std::string id;                                  ///< Arena account id, "local" or "demo_N".
  std::string name;                                ///< Display name.
  int64_t level = 0;                               ///< Player level.
  int64_t skin = 0;                                ///< Equipped skin.
  engine::Json outfit = engine::Json::object();    ///< Slot to item id.
  bool connected = true;                           ///< Online only: still connected.
  bool leader = false;                             ///< Leads the party.
  bool ready = false;                              ///< Ready to queue.
  bool local = false;                              ///< The player of this device.
  bool demo = false;                               ///< A debug-build stand-in.
  /// True for the empty record local_member answers when there is none.
  bool empty() const { return id.empty(); }
};

/// The global party service ("Party" under the root): the server's party mirrored through Net
/// while online, else the local player alone (padded with demo members in debug builds). It
/// pushes the player's profile to Net whenever the progress record changes.
class Party : public engine::Node, public PartyLink {
 public:
  /// Name of the service node under the root.
  static constexpr std::string_view NODE_NAME = "Party";
  /// Largest party.
  static constexpr size_t MAX_MEMBERS = 4;

  /// A service; `debug` allows demo members (a debug build).
  explicit Party(bool debug);

  /// The service in `tree`, or null.
  static Party* get(const engine::SceneTree& tree);
  /// The player level a card shows: its "level" (any number; 1 when missing) kept to 1-999.
  static int64_t card_level(const engine::Json& card);
  /// The skin a card shows: its "skin" when that names a catalogue or star-pass skin (0-62),
  /// else 24.
  static int64_t card_skin(const engine::Json& card);

  /// Emitted after every change of members, readiness or online.
  engine::Signal<> changed;

  /// True while Net is online and the list mirrors the server.
  bool online() const { return _online; }
  /// "online" or "practice" (memory only; the party screen switches it).
  std::string mode = "online";
  /// The members; the local one first.
  const std::vector<PartyMember>& members() const { return _members; }

  /// Sends the profile to Net and connects unless it is online or connecting already.
  void try_connect();
  /// The first local member, else an empty record.
  PartyMember local_member() const;
  /// The local member as a record ("id", "name", "level", "skin", "outfit"), or {} without one.
  engine::Json local_member_record() const override;
  /// changed, for the menus.
  engine::Signal<>& changed_signal() override { return changed; }
  /// Number of members.
  size_t size() const { return _members.size(); }
  /// MAX_MEMBERS members or more.
  bool is_full() const { return _members.size() >= MAX_MEMBERS; }
  /// There are members and the local one leads.
  bool local_is_leader() const;
  /// Every member is ready and, while online, connected.
  bool can_start() const { return not_ready_count() == 0; }
  /// Members not ready or, while online, not connected.
  int not_ready_count() const;
  /// A debug build and not online.
  bool demo_allowed() const { return _debug && !_online; }
  /// Appends the next demo member when allowed and not full; true when one was added.
  bool add_demo_member(bool ready = false);
  /// Keeps the first member and pads with demo members up to `count` (1 to 4) when allowed.
  void set_demo_count(int count, bool ready = true);
  /// Keeps only the first member.
  void clear_demo();
  /// Removes member `index` (1 to the last) and makes every non-leader not ready.
  void remove_member(int index);
  /// Flips the readiness of member `index` (1 to the last).
  void toggle_ready(int index);
  /// "Online" while online, else "Offline".
  std::string status_text() const { return _online ? "Online" : "Offline"; }

  /// Builds the local entry and follows GameState and Net.
  void ready() override;

 private:
  GameState* _game() const;
  NetClient* _net() const;
  PartyMember _local_entry();
  void _sync_local();
  void _from_server();
  void _push_profile();

  bool _debug;
  bool _online = false;
  std::vector<PartyMember> _members;
};

}  // namespace tumblo
