/*
 * Checks that a command is on disk before it is sent, stays there while its fate is unknown and
 * goes away once an answer settles it. Most tests feed the journal a fixed reply through submit(),
 * which collects what was sent in `sent`; the last one goes over HTTP. A second journal object
 * with the same folder, prefix and owner stands for a restart, and load() brings the pending
 * command back.
 */
#include "src/account/pending_operation_journal.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/sha256.hpp"
#include "tests/engine/io/sparse_file.hpp"
#include "tests/src/account/account_harness.hpp"

namespace {

using engine::Json;
using tumblo::PendingOperationJournal;
using tumblo::ServiceReply;
using Outcome = PendingOperationJournal::Outcome;

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = (std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "journal" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name())
                 .string();
    // The folder is named after the test and emptied first, since a journal left by an earlier run
    // would be loaded as a pending command.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    owner = tree.root()->make_child<engine::Node>("Dialog");
  }
  static Json command(const std::string& op) {
    return {{"action", "claim"}, {"id", "m1"}, {"selection", ""}, {"operation", op}};
  }
  // Runs one submit() to its end and returns the result without pumping frames. That works because
  // the send function returns a future that is already resolved, so the coroutine has nothing to
  // wait for; a reply that came later would find `out` gone.
  PendingOperationJournal::SubmitResult submit(PendingOperationJournal& j, int status,
                                               Json body = Json::object()) {
    PendingOperationJournal::SubmitResult out;
    // Everything is passed as a parameter because parameters are copied into the coroutine frame,
    // while captures would live in the temporary lambda and die with it.
    owner->start([](PendingOperationJournal* jr, PendingOperationJournal::SubmitResult* o,
                    std::vector<Json>* seen, int st, Json b) -> engine::Task {
      PendingOperationJournal::Send send = [seen, st, b](const Json& c) {
        seen->push_back(c);
        return engine::Future<ServiceReply>::resolved(ServiceReply{st, b});
      };
      co_await jr->submit(send, *o);
    }(&j, &out, &sent, status, body));
    return out;
  }

  std::string folder;
  engine::SceneTree tree;
  engine::Node* owner = nullptr;
  std::vector<Json> sent;
};

TEST_F(JournalTest, NamesAreThePrefixAndTheOwnersHash) {
  PendingOperationJournal a(folder, PendingOperationJournal::LIVE_PREFIX, "1111111111");
  PendingOperationJournal b(folder, PendingOperationJournal::LIVE_PREFIX, "2222222222");
  // The owner appears in the file name only as a hash, and two owners in one folder get separate
  // files.
  EXPECT_EQ(std::filesystem::path(a.path()).filename().string(),
            "qev-live-" + engine::sha256_hex("1111111111") + ".json");
  EXPECT_NE(a.path(), b.path());
  ASSERT_TRUE(a.begin_action(command(std::string(43, 'a'))));
  ASSERT_TRUE(b.begin_action(command(std::string(43, 'b'))));
  // A new object for the first owner must find the 'a' command, although the 'b' command was
  // written later to the same folder.
  PendingOperationJournal a2(folder, PendingOperationJournal::LIVE_PREFIX, "1111111111");
  ASSERT_TRUE(a2.load());
  EXPECT_EQ(a2.pending()["operation"], std::string(43, 'a'));
  // rfind with position 0 can match only at the start, so a result of 0 means that the name begins
  // with the prefix.
  EXPECT_EQ(PendingOperationJournal::file_name(PendingOperationJournal::STAR_PASS_PREFIX, "x")
                .rfind("qev-star-pass-", 0),
            0u);
}

TEST_F(JournalTest, ActionsAreWrittenBeforeAnythingIsSentAndNeverTwice) {
  PendingOperationJournal j(folder, PendingOperationJournal::ECONOMY_PREFIX, "1111111111");
  {
    engine::ScopedIoFaults faults;
    // The two faults stop the save at different points: the first while the content is written,
    // the second when the finished file is moved to its final name. After both, the journal must
    // have nothing pending in memory or on disk.
    engine::IoFaults::fail_next(engine::IoOp::Write);
    EXPECT_FALSE(j.begin_action(command("op1")));
    engine::IoFaults::fail_next(engine::IoOp::Rename);
    EXPECT_FALSE(j.begin_action(command("op1")));
  }
  EXPECT_FALSE(j.has_pending());
  EXPECT_TRUE(engine::list_dir(folder).empty()) << "no .tmp is left behind";
  ASSERT_TRUE(j.begin_action(command("op1")));
  EXPECT_FALSE(j.begin_action(command("op2"))) << "one pending command at a time";
  // The refused "op2" must not have replaced the command already on disk.
  EXPECT_EQ(engine::read_json(j.path())->at("operation"), "op1");
}

TEST_F(JournalTest, ACrashAfterTheRenameResendsTheSameOperation) {
  {
    PendingOperationJournal j(folder, PendingOperationJournal::LIVE_PREFIX, "1111111111");
    // The journal goes out of scope with its command saved but not sent, which is the state a
    // crash at this point leaves behind.
    ASSERT_TRUE(j.begin_action(command("op-crash")));
  }
  PendingOperationJournal again(folder, PendingOperationJournal::LIVE_PREFIX, "1111111111");
  ASSERT_TRUE(again.load());
  auto r = submit(again, 200, {{"outcome", "claimed"}});
  ASSERT_EQ(sent.size(), 1u);
  // The whole command is compared, so the operation id has to survive the restart as well; a new
  // id would make the retry a different operation.
  EXPECT_EQ(sent[0], command("op-crash"));
  EXPECT_EQ(r.outcome, Outcome::Answered);
  EXPECT_FALSE(engine::exists(again.path()));
}

TEST_F(JournalTest, AnswersSettleRefusalsSettleEverythingElseStays) {
  struct Case {
    int status;
    Outcome outcome;
    bool pending_after;
  };
  // A 200 or 409 counts as an answer, and 400, 404, 410 and 422 as a refusal; both settle the
  // command. After 401, 500, 503 or 0 it stays pending, because the reply does not tell what
  // became of the operation.
  const Case cases[] = {
      {200, Outcome::Answered, false}, {409, Outcome::Answered, false},
      {400, Outcome::Refused, false},  {404, Outcome::Refused, false},
      {410, Outcome::Refused, false},  {422, Outcome::Refused, false},
      {401, Outcome::Kept, true},      {500, Outcome::Kept, true},
      {503, Outcome::Kept, true},      {0, Outcome::Kept, true},
  };
  for (const Case& c : cases) {
    PendingOperationJournal j(folder, PendingOperationJournal::STAR_PASS_PREFIX, "3333333333");
    j.load();
    // The cases share one file, so a kept command carries over: the one left by 401 is loaded
    // again for 500, 503 and 0, where begin_action() would refuse a second one.
    if (!j.has_pending()) {
      ASSERT_TRUE(j.begin_action(command("op")));
    }
    auto r = submit(j, c.status);
    EXPECT_EQ(r.outcome, c.outcome) << c.status;
    EXPECT_EQ(j.has_pending(), c.pending_after) << c.status;
    EXPECT_EQ(engine::exists(j.path()), c.pending_after) << c.status;
    // The journal must be free again after a kept command too, or it could not be retried.
    EXPECT_FALSE(j.busy());
  }
  // The server wallet counts an answer only with its outcome.
  PendingOperationJournal w(folder, PendingOperationJournal::ECONOMY_PREFIX, "3333333333",
                            {"operation", "action", "item"}, true);
  ASSERT_TRUE(w.begin_action({{"operation", "o"}, {"action", "buy"}, {"item", "hat_1"}}));
  // The body is {} here, which was enough for Answered in the table above. This journal was made
  // with true as its last argument, so the command waits until a reply such as {"outcome":
  // "bought"} arrives.
  EXPECT_EQ(submit(w, 200).outcome, Outcome::Kept);
  EXPECT_EQ(submit(w, 200, {{"outcome", "bought"}}).outcome, Outcome::Answered);
  EXPECT_FALSE(w.has_pending());
  // Nothing pending: nothing is sent.
  sent.clear();
  EXPECT_EQ(submit(w, 200).outcome, Outcome::NotStarted);
  EXPECT_TRUE(sent.empty());
}

TEST_F(JournalTest, AnUndeletableJournalStaysPending) {
  PendingOperationJournal j(folder, PendingOperationJournal::LIVE_PREFIX, "1111111111");
  ASSERT_TRUE(j.begin_action(command("op")));
  // A folder with something in it cannot be removed like a file.
  std::filesystem::remove(j.path());
  // Creating "keep" below the journal's path turns the path itself into a folder that is not
  // empty, so removing it fails.
  std::filesystem::create_directories(j.path() + "/keep");
  auto r = submit(j, 200);
  EXPECT_EQ(r.outcome, Outcome::Answered);
  // The outcome and the clearing are reported apart: the service has answered, yet the command
  // counts as pending for as long as its file cannot be removed.
  EXPECT_FALSE(r.cleared);
  EXPECT_TRUE(j.has_pending());
}

TEST_F(JournalTest, UnparsableOrIncompleteJournalsAreIgnored) {
  PendingOperationJournal j(folder, PendingOperationJournal::ECONOMY_PREFIX, "1111111111",
                            {"operation", "action", "item"});
  // In turn: broken syntax, an array in place of an object, no fields at all, and a command that
  // lacks the required "item".
  for (const char* text : {"{not json", "[1,2]", "{}", R"({"operation":"o","action":"buy"})"}) {
    engine::write_file(j.path(), text);
    EXPECT_FALSE(j.load()) << text;
    EXPECT_FALSE(j.has_pending()) << text;
  }
  // A sparse 40 GB journal: read whole, every opening of the dialog would exhaust memory.
  ASSERT_TRUE(engine::testing::make_sparse_file(j.path()));
  EXPECT_FALSE(j.load());
  EXPECT_FALSE(j.has_pending());
  // Ignoring a journal does not delete it.
  EXPECT_TRUE(engine::exists(j.path()));
}

// Over HTTP: the live gateway carries the journalled command; the double answers a repeated
// operation with a conflict, which settles it as well.
class JournalOverHttp : public tumblo::testing::AccountTest {};

TEST_F(JournalOverHttp, ARepeatedOperationIsAnsweredOnceAndSettled) {
  auto user = sign_in_user();
  PendingOperationJournal j(folder.string(), PendingOperationJournal::LIVE_PREFIX, user.uid);
  const Json cmd = {{"action", "claim"},
                    {"id", "m1"},
                    {"selection", ""},
                    {"operation", tumblo::new_operation_id()}};
  ASSERT_TRUE(j.begin_action(cmd));
  auto send = [this, uid = user.uid](const Json& c) {
    return account->live_service_request(uid, c);
  };
  // The first attempt meets a service that is down.
  svc.can("POST /v1/game/live/action", 503, Json::object());
  PendingOperationJournal::SubmitResult out;
  // Set after submit() has finished, so `out` is complete by the time the pump sees it.
  bool done = false;
  account->start([](PendingOperationJournal* jr, PendingOperationJournal::Send s,
                    PendingOperationJournal::SubmitResult* o, bool* d) -> engine::Task {
    co_await jr->submit(s, *o);
    *d = true;
  }(&j, send, &out, &done));
  ASSERT_TRUE(pump_until([&] { return done; }));
  EXPECT_EQ(out.outcome, Outcome::Kept);
  // Without this reset the next wait would end at once on the first attempt's flag.
  done = false;
  account->start([](PendingOperationJournal* jr, PendingOperationJournal::Send s,
                    PendingOperationJournal::SubmitResult* o, bool* d) -> engine::Task {
    co_await jr->submit(s, *o);
    *d = true;
  }(&j, send, &out, &done));
  ASSERT_TRUE(pump_until([&] { return done; }));
  EXPECT_EQ(out.outcome, Outcome::Answered);
  EXPECT_EQ(out.reply.status, 200);
  EXPECT_FALSE(j.has_pending());
  auto sent_cmds = svc.requests_to("/v1/game/live/action");
  ASSERT_EQ(sent_cmds.size(), 2u);
  // Equal bodies show that the retry used the same operation id and did not make a new one.
  EXPECT_EQ(sent_cmds[0].json(), sent_cmds[1].json());
}

}  // namespace
