#pragma once

#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"

namespace tumblo {

/// What the menus read of the arena network client: its connection state, the arena look and
/// the arena server's leaderboard. The network service ("Net" under the root) implements it;
/// OfflineArenaLink is the screens' offline fallback when no network service is in the tree (as
/// in tests).
class ArenaLink {
 public:
  /// Name of the network service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Net";
  virtual ~ArenaLink() = default;
  /// True when the arena server has welcomed the client.
  virtual bool is_online() const = 0;
  /// True when online over the account-authenticated transport (the server's look applies).
  virtual bool uses_account_cosmetics() const = 0;
  /// True when the server said ranked play is available.
  virtual bool ranked_server() const = 0;
  /// Asks the server for its leaderboard; the rows come back through arena_leaderboard_received.
  virtual void request_arena_leaderboard() = 0;
  /// Emitted with the rows of a leaderboard message.
  virtual engine::Signal<engine::Json>& leaderboard_signal() = 0;
  /// Asks the server to read the account's verified look again (after the server wallet changed
  /// the equipped cosmetics); nothing while offline.
  virtual void refresh_verified_appearance() {}
  /// Emitted with the new state ("offline", "connecting", "online", "error").
  virtual engine::Signal<std::string>& state_signal() = 0;
  /// The network service of `tree`, when it exists and offers this.
  static ArenaLink* get(const engine::SceneTree& tree) {
    return dynamic_cast<ArenaLink*>(tree.root()->get_node(NODE_NAME));
  }
};

/// No network service: offline for good; its signals never fire.
class OfflineArenaLink final : public ArenaLink {
 public:
  /// False.
  bool is_online() const override { return false; }
  /// False.
  bool uses_account_cosmetics() const override { return false; }
  /// False.
  bool ranked_server() const override { return false; }
  /// Sends nothing.
  void request_arena_leaderboard() override {}
  /// Never emitted.
  engine::Signal<engine::Json>& leaderboard_signal() override { return _board; }
  /// Never emitted.
  engine::Signal<std::string>& state_signal() override { return _state; }

 private:
  engine::Signal<engine::Json> _board;
  engine::Signal<std::string> _state;
};

/// What the menus read of the party service: this device's member and its announcement. The
/// party service ("Party" under the root) implements it; OfflineParty is the screens' offline
/// fallback when no party service is in the tree (as in tests).
class PartyLink {
 public:
  /// Name of the party service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Party";
  virtual ~PartyLink() = default;
  /// This device's member ("skin", "outfit", ...), or an empty object.
  virtual engine::Json local_member_record() const = 0;
  /// Emitted when members, readiness or the online flag change.
  virtual engine::Signal<>& changed_signal() = 0;
  /// The party service of `tree`, when it exists and offers this.
  static PartyLink* get(const engine::SceneTree& tree) {
    return dynamic_cast<PartyLink*>(tree.root()->get_node(NODE_NAME));
  }
};

/// No party: an empty member, never changing.
class OfflineParty final : public PartyLink {
 public:
  /// An empty object.
  engine::Json local_member_record() const override { return engine::Json::object(); }
  /// Never emitted.
  engine::Signal<>& changed_signal() override { return _changed; }

 private:
  engine::Signal<> _changed;
};

}  // namespace tumblo
