/*
 * Drives a signed-in account through campaign record sync and the replay outbox, with a service
 * double answering over HTTP. A replay travels from a file in the account folder to the service,
 * and a final answer comes back as a (run, outcome) pair in finished while the file is deleted.
 * Tests call online() first, because file names need the signed-in UID. Those that write outbox
 * files directly then set the state to online, which starts a pass over them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "tests/engine/io/sparse_file.hpp"
#include "tests/src/account/account_harness.hpp"

namespace {

using engine::Json;
using tumblo::testing::AccountDouble;

// Hands out the same records on each call and just logs what it is asked to merge, so a test can
// tell from merged whether a sync got as far as a merge.
class FakeCampaign final : public tumblo::CampaignRecordsSource {
 public:
  Json records = {{"W01-L01", {{"stars", 3}, {"best", 12.5}}}};
  std::vector<Json> merged;
  bool accept = true;
  Json cloud_records() const override { return records; }
  bool merge_cloud_records(const Json& r) override {
    merged.push_back(r);
    return accept;
  }
};

class AccountCampaign : public tumblo::testing::AccountTest {
 protected:
  // The signal is connected after sign-in has settled, so finished holds just the outcomes a test
  // causes. user must be filled here before outbox() can build a name for this account.
  void online() {
    user = sign_in_user();
    account->set_campaign(&campaign);
    settle();
    finished.clear();
    account->campaign_replay_finished.connect(
        [this](std::string run, std::string outcome) { finished.emplace_back(run, outcome); });
  }
  std::string outbox(const std::string& run, const char* suffix = ".json") const {
    return (folder / ("campaign-replay-" + user.uid + "-" + run + suffix)).string();
  }
  // A trace of plain letters adds one byte per character, which lets a test build an entry of an
  // exact size.
  static std::string entry(const std::string& run, const std::string& trace = "[1,2,3]") {
    return Json{{"run_id", run}, {"trace", trace}}.dump();
  }

  AccountDouble::User user;
  FakeCampaign campaign;
  std::vector<std::pair<std::string, std::string>> finished;
};

TEST_F(AccountCampaign, SyncMergesThroughTheRevision) {
  online();
  // The double answers the GET with revision 3, refuses the POST carrying 3 and moves to 4, then
  // accepts the POST carrying 4 and ends at 5.
  svc.campaign_conflicts = 1;  // the revision moves on once
  EXPECT_TRUE(await(account->sync_campaign()));
  ASSERT_EQ(campaign.merged.size(), 1u);
  EXPECT_EQ(campaign.merged[0]["W01-L01"]["stars"], 3);
  auto posts = svc.requests_to("/v1/game/campaign");
  ASSERT_EQ(posts.size(), 3u);  // GET, 409, 200
  EXPECT_EQ(posts[1].json()["revision"], "3");
  EXPECT_EQ(posts[2].json()["revision"], "4");
  // The records go as a string of JSON inside the JSON body; the double parses it again before it
  // echoes the records back.
  EXPECT_TRUE(posts[2].json()["records"].is_string());
  EXPECT_EQ(account->state(), "online");
  // Two conflicts fail and keep the local records.
  svc.campaign_conflicts = 2;
  // One retry is the limit: the POSTs with 5 and 6 are both refused, and the sync gives up without
  // a merge.
  EXPECT_FALSE(await(account->sync_campaign()));
  EXPECT_EQ(account->last_error(),
            "Cloud Save belum dapat disinkronkan. Progres lokal dipertahankan.");
  EXPECT_EQ(account->state(), "online");
  EXPECT_EQ(account->status_text(), "Terhubung ke QEV Account.");
  EXPECT_EQ(campaign.merged.size(), 1u);
}

TEST_F(AccountCampaign, BadRevisionsAndAnswersEndWithTheirMessages) {
  online();
  // The largest signed 32-bit integer, a negative, a fraction, a numeric string and null are all
  // refused, although the client itself sends the revision as a string.
  const Json revisions[] = {2147483647, -1, 3.5, "5", nullptr};
  for (const Json& rev : revisions) {
    svc.can("GET /v1/game/campaign", 200, Json{{"revision", rev}});
    const size_t posts = svc.requests_to("/v1/game/campaign").size();
    EXPECT_FALSE(await(account->sync_campaign())) << rev.dump();
    EXPECT_EQ(account->last_error(), "Revisi cloud tidak valid.") << rev.dump();
    EXPECT_EQ(svc.requests_to("/v1/game/campaign").size(), posts + 1) << "only the GET";
  }
  svc.can("GET /v1/game/campaign", 500, Json::object());
  EXPECT_FALSE(await(account->sync_campaign()));
  EXPECT_EQ(account->last_error(), "Cloud Save belum tersedia atau koneksi terputus.");
  // The GET now falls through to the stateful answer, revision 3, and the POST succeeds but
  // carries no records. There is nothing to merge, so the sync fails although the cloud took the
  // data.
  svc.can("POST /v1/game/campaign", 200, Json{{"revision", 9}});
  EXPECT_FALSE(await(account->sync_campaign()));
  EXPECT_EQ(account->last_error(), "Cloud tersimpan, tetapi progres lokal belum bisa dipulihkan.");
  EXPECT_TRUE(campaign.merged.empty());
}

TEST_F(AccountCampaign, SubmittedRunsAreUploadedOnceAndReported) {
  online();
  std::string run = await(account->begin_campaign_replay(user.uid, "W01-L03"));
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(svc.requests_to("/v1/game/campaign/run").back().json(), (Json{{"level", "W01-L03"}}));
  account->submit_campaign_replay(user.uid, run, "{\"inputs\":[]}");
  ASSERT_TRUE(pump_until([&] { return !finished.empty(); }));
  EXPECT_EQ(finished[0], (std::pair<std::string, std::string>{run, "settled"}));
  EXPECT_FALSE(engine::exists(outbox(run)));
  auto sent = svc.requests_to("/v1/game/campaign/replay");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(), (Json{{"run_id", run}, {"trace", "{\"inputs\":[]}"}}));
  // Another UID: nothing written, nothing emitted.
  account->submit_campaign_replay("9999999999", "run-x", "t");
  settle();
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_TRUE(engine::list_dir(folder.string()).size() <= 1u);
}

TEST_F(AccountCampaign, UnsafeNamesAndFailedWritesReportUnavailable) {
  online();
  // Run ids become part of a file name, so separators, dots, an empty id and one of 129 characters
  // are refused.
  const std::string runs[] = {"../x", "a/b", "a.b", "", std::string(129, 'r')};
  for (const auto& run : runs) account->submit_campaign_replay(user.uid, run, "t");
  {
    engine::ScopedIoFaults faults;
    // A submission whose rename fails reports unavailable and must leave no temporary file: a
    // later pass also picks up .json.tmp files and would send a run already reported as failed.
    engine::IoFaults::fail_next(engine::IoOp::Rename);
    account->submit_campaign_replay(user.uid, "run-fault", "t");
  }
  settle();
  ASSERT_EQ(finished.size(), 6u);
  for (const auto& f : finished) EXPECT_EQ(f.second, "unavailable");
  // Nothing left behind that a pass would send.
  for (const auto& name : engine::list_dir(folder.string()))
    EXPECT_EQ(name.rfind("campaign-replay-", 0), std::string::npos) << name;
  EXPECT_EQ(svc.count("/v1/game/campaign/replay"), 0u);
  // A run id the service sends with a path in it is not used.
  svc.can("POST /v1/game/campaign/run", 200, Json{{"run_id", "../../evil"}});
  EXPECT_EQ(await(account->begin_campaign_replay(user.uid, "W01-L01")), "");
}

TEST_F(AccountCampaign, TheOutboxSkipsBadFilesAndSendsEachRunOnce) {
  online();
  engine::write_file(outbox("both"), entry("both"));
  engine::write_file(outbox("both", ".json.tmp"), entry("both"));
  // A lone temporary file with a complete entry is still sent, as after a stop between write and
  // rename.
  engine::write_file(outbox("crashed", ".json.tmp"), entry("crashed"));
  // The wrapper around an empty trace is 27 bytes here, so 169974 letters bring the file to
  // 170001, one byte past the largest size that is sent.
  engine::write_file(outbox("big"),
                     entry("big", std::string(170001 - entry("big", "").size(), 'x')));
  ASSERT_EQ(engine::read_file(outbox("big"))->size(), 170001u);
  // Exactly 170000 bytes, which still goes: the limit is inclusive.
  engine::write_file(outbox("edge"),
                     entry("edge", std::string(170000 - entry("edge", "").size(), 'x')));
  // Sparse 40 GB entries: read whole before the size check, each pass would exhaust memory.
  ASSERT_TRUE(engine::testing::make_sparse_file(outbox("huge")));
  ASSERT_TRUE(engine::testing::make_sparse_file(outbox("hugetmp", ".json.tmp")));
  engine::write_file(outbox("notrace"), Json{{"run_id", "notrace"}}.dump());
  engine::write_file(outbox("garbage"), "{oops");
  engine::write_file((folder / "campaign-replay-1111111111-other.json").string(), entry("other"));
  // Setting the state to online again starts an outbox pass, so the files have to be in place
  // first.
  account->_set_state("online");
  ASSERT_TRUE(pump_until([&] { return finished.size() == 3; }));
  // Gives a wrong extra upload time to show before the counts are taken.
  settle();
  auto sent = svc.requests_to("/v1/game/campaign/replay");
  ASSERT_EQ(sent.size(), 3u);
  std::set<std::string> runs;
  for (const auto& s : sent) runs.insert(engine::str_of(s.json(), "run_id"));
  EXPECT_EQ(runs, (std::set<std::string>{"both", "crashed", "edge"}));
  EXPECT_FALSE(engine::exists(outbox("both")));
  EXPECT_FALSE(engine::exists(outbox("both", ".json.tmp")));
  EXPECT_FALSE(engine::exists(outbox("crashed", ".json.tmp")));
  for (const char* kept : {"big", "notrace", "garbage", "huge"})
    EXPECT_TRUE(engine::exists(outbox(kept)));
  EXPECT_TRUE(engine::exists(outbox("hugetmp", ".json.tmp")));
  EXPECT_TRUE(engine::exists((folder / "campaign-replay-1111111111-other.json").string()));
}

// A run's sendable file goes once and is deleted on the final answer; its damaged sibling (either
// way round: a torn ".json.tmp" beside a good ".json", or a good ".json.tmp" beside a damaged
// ".json") is never sent and never deleted.
TEST_F(AccountCampaign, TheOutboxKeepsAMalformedSibling) {
  online();
  engine::write_file(outbox("tmpbad"), entry("tmpbad"));
  engine::write_file(outbox("tmpbad", ".json.tmp"), "{\"run_id\":\"tmpbad\",\"tra");
  engine::write_file(outbox("jsonbad"), Json{{"run_id", "jsonbad"}}.dump());
  engine::write_file(outbox("jsonbad", ".json.tmp"), entry("jsonbad"));
  account->_set_state("online");
  ASSERT_TRUE(pump_until([&] { return finished.size() == 2; }));
  settle();
  auto sent = svc.requests_to("/v1/game/campaign/replay");
  ASSERT_EQ(sent.size(), 2u);
  std::set<std::string> runs;
  for (const auto& s : sent) runs.insert(engine::str_of(s.json(), "run_id"));
  EXPECT_EQ(runs, (std::set<std::string>{"tmpbad", "jsonbad"}));
  EXPECT_FALSE(engine::exists(outbox("tmpbad")));
  EXPECT_TRUE(engine::exists(outbox("tmpbad", ".json.tmp")));
  EXPECT_TRUE(engine::exists(outbox("jsonbad")));
  EXPECT_FALSE(engine::exists(outbox("jsonbad", ".json.tmp")));
  // The kept files are skipped on every later pass.
  account->_set_state("online");
  settle();
  EXPECT_EQ(svc.requests_to("/v1/game/campaign/replay").size(), 2u);
  EXPECT_TRUE(engine::exists(outbox("tmpbad", ".json.tmp")));
  EXPECT_TRUE(engine::exists(outbox("jsonbad")));
}

TEST_F(AccountCampaign, FinalAndRetriedAnswers) {
  online();
  // A 422 is final: the run is reported as rejected and its file deleted, so it is not offered
  // again.
  svc.can("POST /v1/game/campaign/replay", 422, Json::object());
  engine::write_file(outbox("r422"), entry("r422"));
  account->_set_state("online");
  ASSERT_TRUE(pump_until([&] { return finished.size() == 1; }));
  EXPECT_EQ(finished[0].second, "rejected");
  EXPECT_FALSE(engine::exists(outbox("r422")));
  // A 500 stays and goes again after 30 s of availability.
  svc.can("POST /v1/game/campaign/replay", 500, Json::object());
  engine::write_file(outbox("r500"), entry("r500"));
  account->_set_state("online");
  // The count includes the earlier 422. The double logs a request before it answers, so the next
  // wait is needed to know that the client has handled the 500.
  ASSERT_TRUE(pump_until([&] { return svc.count("/v1/game/campaign/replay") == 2; }));
  ASSERT_TRUE(pump_until([&] { return !account->campaign_uploading(); }));
  EXPECT_TRUE(engine::exists(outbox("r500")));
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_TRUE(account->wallet_server_available());
  // 29.0 s is short of the wait and must send nothing; a further 1.1 s makes 30.1 s and triggers
  // the retry, which gets the double's normal settled answer because the canned 500 is used up.
  tree.advance(29.0);
  settle();
  EXPECT_EQ(svc.count("/v1/game/campaign/replay"), 2u);
  tree.advance(1.1);
  ASSERT_TRUE(pump_until([&] { return finished.size() == 2; }));
  EXPECT_EQ(finished[1], (std::pair<std::string, std::string>{"r500", "settled"}));
}

TEST_F(AccountCampaign, A401RenewsTheSessionOnceAndResends) {
  online();
  // Canned once, so the resend after the refresh reaches the stateful answer.
  svc.can("POST /v1/game/campaign/replay", 401, Json::object());
  engine::write_file(outbox("r401"), entry("r401"));
  account->_set_state("online");
  ASSERT_TRUE(pump_until([&] { return finished.size() == 1; }));
  EXPECT_EQ(svc.count("/v1/auth/refresh/recoverable"), 1u);
  auto sent = svc.requests_to("/v1/game/campaign/replay");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].header("Authorization"), sent[1].header("Authorization"));
  EXPECT_EQ(finished[0].second, "settled");
}

TEST_F(AccountCampaign, AnAccountSwitchStopsThePass) {
  online();
  AccountDouble::Canned late;
  // The double holds this answer until release(), which lets the logout happen while the first
  // upload is in flight.
  late.hold = true;
  late.body = Json{{"outcome", "settled"}}.dump();
  svc.can("POST /v1/game/campaign/replay", late);
  engine::write_file(outbox("a"), entry("a"));
  engine::write_file(outbox("b"), entry("b"));
  account->_set_state("online");
  ASSERT_TRUE(pump_until([&] { return svc.held_count() == 1; }));
  EXPECT_TRUE(await(account->logout()));
  // The settled answer now arrives for an account that is no longer signed in. It must not be
  // reported or delete its file, and the second file must not be sent.
  svc.release();
  ASSERT_TRUE(pump_until([&] { return !account->campaign_uploading(); }));
  EXPECT_EQ(svc.count("/v1/game/campaign/replay"), 1u);
  EXPECT_TRUE(finished.empty());
  EXPECT_TRUE(engine::exists(outbox("a")));
  EXPECT_TRUE(engine::exists(outbox("b")));
}

}  // namespace
