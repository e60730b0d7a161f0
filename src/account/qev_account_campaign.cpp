// Campaign cloud sync and the replay outbox uploads.
#include <algorithm>
#include <cmath>

#include "src/account/qev_account.hpp"

#include "engine/core/scene_tree.hpp"
#include "src/account/campaign_records_source.hpp"

namespace tumblo {
namespace {

constexpr const char* MSG_CLOUD_UNAVAILABLE = "Cloud Save belum tersedia atau koneksi terputus.";
constexpr const char* MSG_BAD_REVISION = "Revisi cloud tidak valid.";
constexpr const char* MSG_NOT_RESTORED =
    "Cloud tersimpan, tetapi progres lokal belum bisa dipulihkan.";
constexpr const char* MSG_NOT_SYNCED =
    "Cloud Save belum dapat disinkronkan. Progres lokal dipertahankan.";
// The loop posts at most twice. A 409 on the first POST leads to one more try with the revision
// from that answer, and a second 409 ends in MSG_NOT_SYNCED.
constexpr int MAX_SYNC_ATTEMPTS = 2;
// Exclusive bound: 2147483646 is accepted as a revision, 2147483647 is not.
constexpr int64_t REVISION_LIMIT = 2147483647;
// Answers that settle an upload, so its outbox entry is removed. After another status, such as
// 500, the entry stays for a later pass.
constexpr int FINAL_UPLOAD_STATUSES[] = {200, 400, 410, 422};

// The revision as decimal text, or "" when it is no whole JSON number in [0, 2147483647).
std::string revision_text(const engine::Json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      return u < static_cast<uint64_t>(REVISION_LIMIT) ? std::to_string(u) : "";
    }
    int64_t i = v.get<int64_t>();
    return (i >= 0 && i < REVISION_LIMIT) ? std::to_string(i) : "";
  }
  // A whole number may arrive as a float: 12.0 gives "12", while 12.5 gives "". The range test
  // must come before the cast, because converting a double that int64_t cannot hold is undefined.
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || d < 0 || d >= static_cast<double>(REVISION_LIMIT) ||
        d != std::floor(d))
      return "";
    return std::to_string(static_cast<int64_t>(d));
  }
  return "";
}

bool final_upload_status(int status) {
  return std::ranges::find(FINAL_UPLOAD_STATUSES, status) != std::end(FINAL_UPLOAD_STATUSES);
}

}  // namespace

// An assigned _campaign wins over the lookup by node name. The result is null without a tree or
// when the node is of another type, so callers have to test it.
CampaignRecordsSource* QevAccount::campaign() {
  if (_campaign) return _campaign;
  if (!tree() || !tree()->root()) return nullptr;
  return dynamic_cast<CampaignRecordsSource*>(
      tree()->root()->get_node(CampaignRecordsSource::NODE_NAME));
}

engine::Future<bool> QevAccount::sync_campaign() {
  return _launch<bool>([this](bool& ok) { return _sync_campaign(ok); });
}

engine::Task QevAccount::_sync_campaign(bool& ok) {
  ok = false;
  if (!cloud_save_available() || !_begin()) co_return;
  ServiceReply r;
  co_await _request_json(r, "/v1/game/campaign", "GET", engine::Json::object(), _access);
  if (r.status != 200) {
    _finish(false, MSG_CLOUD_UNAVAILABLE);
    co_return;
  }
  for (int attempt = 0; attempt < MAX_SYNC_ATTEMPTS; ++attempt) {
    // On the first round r holds the GET answer, on the second the body of the 409, so the retry
    // builds on the revision the service reported with the conflict.
    const std::string revision = revision_text(r.body.value("revision", engine::Json()));
    if (revision.empty()) {
      _finish(false, MSG_BAD_REVISION);
      co_return;
    }
    // Records are read anew for each attempt, so progress made while the first POST was waiting
    // goes into the second. They travel as JSON text inside the payload, and a null source sends
    // an empty object.
    const CampaignRecordsSource* sent = campaign();
    const engine::Json payload = {
        {"revision", revision},
        {"records", engine::dump_json(sent ? sent->cloud_records() : engine::Json::object())}};
    co_await _request_json(r, "/v1/game/campaign", "POST", payload, _access);
    if (r.status == 200) {
      // Looked up again after the wait: the campaign is reached by name, never held across it.
      auto records = r.body.find("records");
      CampaignRecordsSource* target = campaign();
      const bool merged = target && records != r.body.end() && records->is_object() &&
                          target->merge_cloud_records(*records);
      // The upload has succeeded at this point, yet the result is still false if the returned
      // records cannot be merged into local progress.
      ok = merged ? _finish(true) : _finish(false, MSG_NOT_RESTORED);
      co_return;
    }
    if (r.status != 409) break;
  }
  _finish(false, MSG_NOT_SYNCED);
}

engine::Future<std::string> QevAccount::begin_campaign_replay(std::string uid, std::string level) {
  if (!wallet_server_available() || uid.empty() || uid != _uid())
    return engine::Future<std::string>::resolved(std::string());
  return _launch<std::string>(
      [this, uid, level](std::string& run) { return _begin_campaign_replay(run, uid, level); });
}

engine::Task QevAccount::_begin_campaign_replay(std::string& run, std::string uid,
                                                std::string level) {
  run.clear();
  ServiceReply r;
  const engine::Json body = {{"level", level}};
  co_await _owned_request(r, uid, "/v1/game/campaign/run", "POST", body);
  // The signed-in account may have changed during the wait. A run id obtained for the earlier one
  // is then dropped and run stays empty.
  if (_uid() != uid) co_return;
  const std::string id = engine::str_of(r.body, "run_id");
  if (valid_run_id(id)) run = id;
}

void QevAccount::submit_campaign_replay(const std::string& uid, const std::string& run_id,
                                        const std::string& trace) {
  // A foreign or empty UID returns without a signal, whereas a replay that cannot be stored is
  // reported as "unavailable".
  if (uid.empty() || uid != _uid()) return;
  // Both go into a file name: a UID of ten digits and a run id of the safe alphabet only.
  if (!valid_public_uid(engine::Json(uid)) || !valid_run_id(run_id) ||
      !_outbox.write(uid, run_id, trace)) {
    campaign_replay_finished.emit(run_id, "unavailable");
    return;
  }
  _schedule_upload_pass();
}

// Several submissions before the deferred call runs share one pass. The flag falls before the pass
// starts, so later submissions can schedule another.
void QevAccount::_schedule_upload_pass() {
  if (_upload_scheduled) return;
  _upload_scheduled = true;
  call_deferred([this] {
    _upload_scheduled = false;
    start(_resume_campaign_uploads());
  });
}

engine::Task QevAccount::_resume_campaign_uploads() {
  if (_campaign_uploading || !wallet_server_available() || _uid().empty()) co_return;
  _campaign_uploading = true;
  // The owner is compared again after each wait, because _access would belong to someone else
  // after an account change and must not carry this owner's replays.
  const std::string owner = _uid();
  for (ReplayOutbox::Entry& entry : _outbox.entries(owner)) {
    if (_uid() != owner) break;
    ServiceReply r;
    co_await _request_json(r, "/v1/game/campaign/replay", "POST", entry.body, _access);
    if (_uid() != owner) break;
    // An expired session gets one renewal and one repeat. A second 401 is not a final status, so
    // the entry is kept.
    if (r.status == 401) {
      const bool renewed = co_await refresh_session();
      if (renewed && _uid() == owner)
        co_await _request_json(r, "/v1/game/campaign/replay", "POST", entry.body, _access);
    }
    if (_uid() != owner) break;
    if (!final_upload_status(r.status)) continue;
    _outbox.remove(entry);
    auto outcome = r.body.find("outcome");
    // This text stands when the answer has no outcome field. An outcome that is no string is
    // passed on as its JSON text.
    std::string text = "rejected";
    if (outcome != r.body.end())
      text = outcome->is_string() ? outcome->get<std::string>() : engine::dump_json(*outcome);
    campaign_replay_finished.emit(engine::str_of(entry.body, "run_id"), text);
  }
  _campaign_uploading = false;
}

}  // namespace tumblo
