/*
 * Puts the account service behind the campaign's interface. The service is held weakly and looked
 * up on each call, so once it is gone calls do nothing or give false or empty answers. Replay
 * outcomes come back through a forwarded signal, run ids through a small coroutine that the
 * service runs.
 */
#include "src/campaign_run/qev_campaign_account.hpp"

#include <utility>

#include "engine/core/task.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/campaign_link.hpp"

namespace tumblo {

namespace {

// Both parameters are taken by value: the coroutine keeps them in its frame, while references
// could dangle during the wait.
engine::Task await_run_id(engine::Future<std::string> reply,
                          std::function<void(const std::string&)> done) {
  std::string id = co_await reply;
  if (done) done(id);
}

}  // namespace

QevCampaignAccount::QevCampaignAccount(QevAccount& account) : _account(&account) {
  _forward =
      account.campaign_replay_finished.connect([this](std::string run_id, std::string outcome) {
        campaign_replay_finished.emit(run_id, outcome);
      });
}

QevCampaignAccount::~QevCampaignAccount() {
  // The connected lambda holds this, so it must not be called after destruction.
  _forward.disconnect();
}

bool QevCampaignAccount::wallet_server_available() const {
  const QevAccount* a = _account.get();
  return a && a->wallet_server_available();
}

std::string QevCampaignAccount::public_uid() const {
  const QevAccount* a = _account.get();
  if (!a) return "";
  const engine::Json profile = a->get_profile();
  return profile.is_object() && profile.contains("public_uid") && profile["public_uid"].is_string()
             ? profile["public_uid"].get<std::string>()
             : "";
}

void QevCampaignAccount::begin_campaign_replay(const std::string& uid, int number,
                                               std::function<void(const std::string&)> done) {
  QevAccount* a = _account.get();
  if (!a) {
    // Without a service the caller still gets an answer, an empty run id.
    if (done) done("");
    return;
  }
  a->start(await_run_id(a->begin_campaign_replay(uid, CampaignLink::key(number)), std::move(done)));
}

void QevCampaignAccount::submit_campaign_replay(const std::string& uid, const std::string& run_id,
                                                const std::string& trace) {
  if (QevAccount* a = _account.get()) a->submit_campaign_replay(uid, run_id, trace);
}

}  // namespace tumblo
