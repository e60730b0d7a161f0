#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/campaign/campaign_account.hpp"

namespace tumblo::test {

// An account client whose answers the test sets: online state, public id, the run id (given at
// once or held until `answer`), and every call recorded.
class FakeCampaignAccount final : public CampaignAccount {
 public:
  bool online = true;
  std::string uid = "u-123";
  std::string run_id = "run-1";
  bool answer_at_once = true;

  struct Begin {
    std::string uid;
    int number;
  };
  struct Submit {
    std::string uid, run_id, trace;
  };
  std::vector<Begin> begins;
  std::vector<Submit> submits;

  bool wallet_server_available() const override { return online; }
  std::string public_uid() const override { return uid; }
  void begin_campaign_replay(const std::string& who, int number,
                             std::function<void(const std::string&)> done) override {
    begins.push_back({who, number});
    if (answer_at_once) {
      if (done) done(run_id);
    } else {
      _held = std::move(done);
    }
  }
  void submit_campaign_replay(const std::string& who, const std::string& id,
                              const std::string& trace) override {
    submits.push_back({who, id, trace});
  }
  // Delivers a held run id.
  void answer(const std::string& id) {
    if (auto done = std::move(_held)) done(id);
  }
  // The service's verdict on a run.
  void finish(const std::string& id, const std::string& outcome) {
    campaign_replay_finished.emit(id, outcome);
  }

 private:
  std::function<void(const std::string&)> _held;
};

}  // namespace tumblo::test
