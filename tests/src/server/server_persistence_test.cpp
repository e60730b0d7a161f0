// What the server keeps across restarts: profiles, new accounts whose write failed, settlements
// that roll back exactly, and a database of 100,000 accounts.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "engine/io/sha256.hpp"
#include "tests/src/server/server_harness.hpp"

namespace tumblo::server::testing {
namespace {

Json bare_hello(const std::string& token) {
  return {{"t", "hello"}, {"v", 1}, {"token", token}};
}

TEST(ArenaServerPersistence, ProfileChangesSurviveACleanRestart) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  ASSERT_FALSE(a.hello("Ani").is_null());
  h.clock.advance(1);
  h.settle();  // the sign-in's own write is done: nothing else is pending
  a.send({{"t", "profile"},
          {"name", "Ani Baru"},
          {"level", 42},
          {"skin", 25},
          {"outfit", {{"hat", "none"}}}});
  h.settle();
  const std::string id = a.id, token = a.token;
  h.stop();  // a clean stop writes what is pending, and only that
  Json file = h.file_json()["accounts"][id];
  EXPECT_EQ(file["name"], "Ani Baru");
  EXPECT_EQ(file["level"], 42);
  EXPECT_EQ(file["skin"], 25);

  h.clients.clear();
  ASSERT_TRUE(h.start());
  Client& again = h.connect();
  Json w = again.request(bare_hello(token), "welcome");
  EXPECT_EQ(w["id"], id);
  EXPECT_EQ(w["name"], "Ani Baru");
  const Json* rec = h.server->db().account(id);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(engine::int_of(*rec, "level"), 42);
  EXPECT_EQ(engine::int_of(*rec, "skin"), 25);
}

TEST(ArenaServerPersistence, ANewAccountWhoseWriteFailsIsUndoneAndRefused) {
  Harness h;
  ASSERT_TRUE(h.start());
  Client& a = h.connect();
  auto failed_lines = [&] {
    return std::count_if(h.log.begin(), h.log.end(), [](const std::string& l) {
      return l.find("gagal ditulis") != std::string::npos;
    });
  };
  {
    engine::ScopedIoFaults faults;
    for (int attempt = 0; attempt < 2; ++attempt) {
      engine::IoFaults::fail_next(engine::IoOp::Write);
      size_t from = a.inbox.size();
      Json e = a.error_for({{"t", "hello"}, {"v", 1}, {"token", ""}, {"name", "Ani"}});
      EXPECT_EQ(e["req"], "hello");
      EXPECT_EQ(e["code"], "storage_unavailable");
      EXPECT_TRUE(a.all("welcome", from).empty());
      EXPECT_TRUE(h.server->db().table("accounts").empty());
      EXPECT_TRUE(h.server->db().table("token_index").empty());
      EXPECT_TRUE(h.server->db().table("friends").empty());
      EXPECT_EQ(h.server->_session(a.conn), "");
    }
  }
  EXPECT_EQ(failed_lines(), 1);  // one line for the run of failures
  Json w = a.hello("Ani");
  ASSERT_FALSE(w.is_null());
  ASSERT_EQ(a.token.size(), 64u);
  EXPECT_TRUE(h.logged("tertulis lagi"));
  EXPECT_EQ(h.file_json()["token_index"][engine::sha256_hex(a.token)], a.id);

  // The token the client keeps is the one on disk: it signs into the same account later.
  const std::string id = a.id, token = a.token;
  h.stop();
  h.clients.clear();
  ASSERT_TRUE(h.start());
  Client& again = h.connect();
  EXPECT_EQ(again.request(bare_hello(token), "welcome")["id"], id);
  EXPECT_EQ(h.server->db().table("accounts").size(), 1u);
}

// The final save at shutdown: what is still pending reaches the file, and a save that fails is
// said on the console and in the exit code.
TEST(ArenaServerPersistence, TheFinalSaveReportsAFailureInTheExitCode) {
  for (bool fail : {false, true}) {
    Harness h(fresh_dir(test_dir_name() + (fail ? "_fails" : "_works")));
    ASSERT_TRUE(h.start());
    Client& a = h.connect();
    ASSERT_FALSE(a.hello("Ani").is_null());
    h.settle();
    a.send({{"t", "profile"}, {"name", "Akhir"}});
    h.settle();  // within the grouping interval: the change waits for the next write
    ASSERT_NE(h.file_json()["accounts"][a.id]["name"], "Akhir");
    engine::ScopedIoFaults faults;
    if (fail) engine::IoFaults::fail_next(engine::IoOp::Write);
    EXPECT_EQ(h.server->stop(), fail ? ArenaServer::EXIT_FAILURE_CODE : 0);
    EXPECT_EQ(h.logged("gagal disimpan saat server berhenti"), fail);
    EXPECT_EQ(h.file_json()["accounts"][a.id]["name"] == "Akhir", !fail);
  }
}

// A failed settlement write puts back exactly what the settlement changed.
TEST(ArenaServerPersistence, AFailedSettlementLeavesTheDatabaseAsItWas) {
  Harness h;
  ServerOptions opt;
  opt.accounts_per_minute = 100;
  ASSERT_TRUE(h.start(opt));
  h.server->set_handler("in", [](uint64_t, const std::string&, const Json&) {});
  ArenaServerDb& db = h.server->db();
  std::vector<std::string> humans;
  for (int i = 0; i < 4; ++i) {
    std::string id = "AR-TEST0" + std::to_string(i);
    db.add_account(id, {{"id", id}, {"name", "P" + std::to_string(i)}, {"created", 1.0 * i}},
                   "digest" + std::to_string(i));
    humans.push_back(id);
  }
  // Earlier receipts that the new match replaces, settled entries and queued outbox rows.
  db.put("match_receipts", "old1",
         {{"humans", {humans[0], humans[1]}}, {"message", Json::object()}});
  db.put("match_receipts", "old2", {{"humans", {humans[2]}}, {"message", Json::object()}});
  db.put("settled_matches", "old1", true);
  db.put("settled_matches", "old2", true);
  db.put("last_match_receipt", humans[0], "old1");
  db.put("last_match_receipt", humans[1], "old1");
  db.put("last_match_receipt", humans[2], "old2");
  db.put("active_matches", "M1", humans);
  db.put("activity_outbox", "first", {{"kind", "report"}});
  (*db.account(humans[0]))["match_stats"] = {{"played", 3}, {"wins", 1}, {"trophies", 20}};
  ASSERT_TRUE(h.server->save_now());
  const std::string before = engine::dump_json(db.data());

  Json rows = Json::array(), names = Json::array();
  for (size_t i = 0; i < humans.size(); ++i) {
    rows.push_back({{"id", humans[i]}, {"place", i + 1}});
    names.push_back({{"id", humans[i]}, {"name", "P"}, {"bot", false}});
  }
  rows.push_back({{"id", "bot-1"}, {"place", 5}});
  names.push_back({{"id", "bot-1"}, {"name", "Bimo"}, {"bot", true}});
  auto result = [&] {
    return Json{{"t", "match_result"}, {"mid", "M1"},     {"map_id", "m"},    {"mode", "race"},
                {"results", rows},     {"score", {0, 0}}, {"duration", 30.0}, {"names", names}};
  };
  {
    engine::ScopedIoFaults faults;
    engine::IoFaults::fail_next(engine::IoOp::Write);
    Json r = result();
    EXPECT_FALSE(h.server->_commit_match_result("M1", r, humans));
  }
  EXPECT_EQ(engine::dump_json(db.data()), before);
  Json r = result();
  ASSERT_TRUE(h.server->_commit_match_result("M1", r, humans));
  EXPECT_EQ(db.find("match_receipts", "old1"), nullptr);
  EXPECT_EQ(db.find("match_receipts", "old2"), nullptr);
  EXPECT_EQ(db.find("settled_matches", "old1"), nullptr);
  EXPECT_EQ(db.find("active_matches", "M1"), nullptr);
  EXPECT_NE(db.find("match_receipts", "M1"), nullptr);
  EXPECT_EQ(engine::int_of((*db.account(humans[0]))["match_stats"], "played"), 4);
  EXPECT_EQ(*db.find("last_match_receipt", humans[3]), "M1");
  EXPECT_EQ(h.file_json()["match_receipts"].size(), 1u);
}

// 100,000 accounts as a long-running server would hold them, written by the test. Account i
// signs in with the token token_of(i).
std::string account_of(int i) {
  std::string out = "AR-";
  for (int k = 0, v = i; k < 6; ++k, v /= 32) out.push_back(ID_ALPHABET[v % 32]);
  return out;
}
std::string token_of(int i) {
  return engine::sha256_hex("token-" + std::to_string(i));
}
std::string synthetic_database(int n) {
  std::string s = R"({"accounts":{)";
  for (int i = 0; i < n; ++i) {
    const std::string id = account_of(i);
    if (i) s += ',';
    s += '"' + id + R"(":{"id":")" + id + R"(","name":"Pemain )" + std::to_string(i) +
         R"(","created":)" + std::to_string(1750000000 + i) + R"(,"status":"active","level":)" +
         std::to_string(1 + i % 99) + R"(,"match_stats":{"played":)" + std::to_string(i % 50) +
         R"(,"wins":)" + std::to_string(i % 13) + R"(,"trophies":)" + std::to_string(i % 300) +
         "}}";
  }
  s += R"(},"token_index":{)";
  for (int i = 0; i < n; ++i) {
    if (i) s += ',';
    s += '"' + engine::sha256_hex(token_of(i)) + R"(":")" + account_of(i) + '"';
  }
  // Only every other account has its friends list in the file: the rest get theirs at load.
  s += R"(},"friends":{)";
  for (int i = 0; i < n; i += 2) {
    if (i) s += ',';
    s += '"' + account_of(i) + R"(":[")" + account_of((i + 1) % n) + R"(",")" +
         account_of((i + 7) % n) + R"("])";
  }
  s += R"(},"blocks":{")" + account_of(12) + R"(":[")" + account_of(0) + R"("]},"stray":{}})";
  return s;
}

TEST(ArenaServerPersistence, AHundredThousandAccountsLoadAndAnswer) {
  constexpr int N = 100000;
  Harness h;
  ASSERT_TRUE(engine::write_file(h.dir + "/server_db.json", synthetic_database(N)));
  ASSERT_TRUE(h.start());
  ArenaServerDb& db = h.server->db();
  EXPECT_EQ(db.table("accounts").size(), static_cast<size_t>(N));
  EXPECT_EQ(db.table("token_index").size(), static_cast<size_t>(N));
  for (auto key : {"friends", "requests", "blocks", "recent_players"})
    EXPECT_EQ(db.table(key).size(), static_cast<size_t>(N)) << key;
  EXPECT_FALSE(db.data().contains("stray"));
  EXPECT_EQ(db.list("friends", account_of(N - 2))->size(), 2u);
  EXPECT_TRUE(db.list_has("blocks", account_of(12), account_of(0)));

  // The last account's token signs into it.
  Client& c = h.connect();
  Json w = c.request(bare_hello(token_of(N - 1)), "welcome");
  ASSERT_EQ(w["id"], account_of(N - 1));
  EXPECT_EQ(w["token"], "");

  // The board over every account: most wins, then fewest matches, then id; the player the
  // asker blocks is left out.
  struct Row {
    int64_t wins, played;
    std::string id;
  };
  std::vector<Row> expect;
  for (const auto& [id, rec] : db.table("accounts").items()) {
    int64_t played = engine::int_of(rec["match_stats"], "played");
    if (played > 0) expect.push_back({engine::int_of(rec["match_stats"], "wins"), played, id});
  }
  std::sort(expect.begin(), expect.end(), [](const Row& a, const Row& b) {
    return std::tie(b.wins, a.played, a.id) < std::tie(a.wins, b.played, b.id);
  });
  db.list("blocks", account_of(N - 1))->push_back(expect[0].id);
  expect.erase(expect.begin());
  Json board = c.request({{"t", "arena_leaderboard"}}, "arena_leaderboard");
  ASSERT_EQ(board["entries"].size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(board["entries"][i]["name"], (*db.account(expect[i].id))["name"]) << i;
    EXPECT_EQ(board["entries"][i]["wins"], expect[i].wins) << i;
    EXPECT_EQ(board["entries"][i]["played"], expect[i].played) << i;
  }
}

}  // namespace
}  // namespace tumblo::server::testing
