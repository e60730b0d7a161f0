#pragma once

#include <string>
#include <string_view>

#include "engine/core/future.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/json.hpp"
#include "src/shell/service_reply.hpp"

namespace tumblo {

/// What the menu screens read of the account client: whether the server wallet can be used, the
/// status line of the settings screen and the account's arena leaderboard. The account service
/// ("QevAccount" under the root) implements it; OfflineAccount is the screens' offline fallback
/// when no account service is in the tree (as in tests).
class AccountSource {
 public:
  /// Name of the account service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "QevAccount";
  /// Status line while the service is not configured.
  static constexpr std::string_view NOT_CONFIGURED =
      "Mode Offline — QEV Account belum dikonfigurasi.";
  virtual ~AccountSource() = default;
  /// True when an account is signed in online and no account operation runs.
  virtual bool wallet_server_available() const = 0;
  /// One line on the account state, in Indonesian.
  virtual std::string status_text() const = 0;
  /// The account's arena leaderboard: a reply whose body holds "entries"; status 0 with an
  /// empty body when unavailable or the account changed while waiting.
  virtual engine::Future<ServiceReply> online_arena_leaderboard() = 0;
  /// The account service of `tree`, when it exists and offers this.
  static AccountSource* get(const engine::SceneTree& tree) {
    return dynamic_cast<AccountSource*>(tree.root()->get_node(NODE_NAME));
  }
};

/// No account service: never signed in, not configured, no leaderboard.
class OfflineAccount final : public AccountSource {
 public:
  /// Always false.
  bool wallet_server_available() const override { return false; }
  /// NOT_CONFIGURED.
  std::string status_text() const override { return std::string(NOT_CONFIGURED); }
  /// A ready reply of status 0 and an empty body.
  engine::Future<ServiceReply> online_arena_leaderboard() override {
    return engine::Future<ServiceReply>::resolved(ServiceReply{});
  }
};

}  // namespace tumblo
