#pragma once

#include <functional>
#include <string>

#include "engine/core/weak_ref.hpp"
#include "src/campaign/campaign_account.hpp"

namespace tumblo {

class QevAccount;

/// The campaign's view of the account client: forwards the online state, the public id and the
/// verified-run calls to QevAccount and passes its replay outcomes on. Outlives nothing: every
/// call checks that the account service still exists.
class QevCampaignAccount final : public CampaignAccount {
 public:
  /// Bridges to `account`.
  explicit QevCampaignAccount(QevAccount& account);
  ~QevCampaignAccount() override;
  /// The service's gate of the online features.
  bool wallet_server_available() const override;
  /// "public_uid" of the signed-in profile, "" when nobody is signed in.
  std::string public_uid() const override;
  /// Awaits the service's run id on the service's own node; `done` gets it.
  void begin_campaign_replay(const std::string& uid, int number,
                             std::function<void(const std::string&)> done) override;
  /// Hands the trace to the service's outbox.
  void submit_campaign_replay(const std::string& uid, const std::string& run_id,
                              const std::string& trace) override;

 private:
  engine::WeakRef<QevAccount> _account;
  engine::Connection _forward;
};

}  // namespace tumblo
