#pragma once

#include <functional>
#include <string>

#include "engine/core/signal.hpp"

namespace tumblo {

/// What the campaign run uses of the account client: the online state, the player's public id
/// and the verified-run calls. The outbox and its file names belong to the account client.
class CampaignAccount {
 public:
  virtual ~CampaignAccount() = default;
  /// True when an account is signed in online and no account operation runs.
  virtual bool wallet_server_available() const = 0;
  /// The signed-in player's public id ("" when nobody is signed in).
  virtual std::string public_uid() const = 0;
  /// Opens a verified run of level `number` for `uid`; `done` later receives the run id ("" when
  /// refused). `done` may be called at once.
  virtual void begin_campaign_replay(const std::string& uid, int number,
                                     std::function<void(const std::string&)> done) = 0;
  /// Hands a finished run's trace to the client, which uploads it in the background.
  virtual void submit_campaign_replay(const std::string& uid, const std::string& run_id,
                                      const std::string& trace) = 0;
  /// (run id, outcome): "settled" and "replayed" mean the run was verified.
  engine::Signal<std::string, std::string> campaign_replay_finished;
};

/// The account client while none exists: never online, no replays.
class OfflineCampaignAccount final : public CampaignAccount {
 public:
  /// Always false.
  bool wallet_server_available() const override { return false; }
  /// Always "".
  std::string public_uid() const override { return ""; }
  /// Answers "" at once.
  void begin_campaign_replay(const std::string&, int,
                             std::function<void(const std::string&)> done) override {
    if (done) done("");
  }
  /// Does nothing.
  void submit_campaign_replay(const std::string&, const std::string&, const std::string&) override {
  }
};

}  // namespace tumblo
