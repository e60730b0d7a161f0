// The casual leaderboard on a large database: answered from the kept order while a match runs,
// and following every change of the statistics.
#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/src/server/match_harness.hpp"

namespace tumblo::server::testing {
namespace {

std::string board_account(int i) {
  std::string out = "AR-";
  for (int k = 0, v = i; k < 6; ++k, v /= 32) out.push_back(ID_ALPHABET[v % 32]);
  return out;
}

// `n` accounts with match statistics, as the file of a large server holds them.
std::string board_database(int n) {
  std::string s = R"({"accounts":{)";
  for (int i = 0; i < n; ++i) {
    const std::string id = board_account(i);
    if (i) s += ',';
    s += '"' + id + R"(":{"id":")" + id + R"(","name":"Pemain )" + std::to_string(i) +
         R"(","created":1,"status":"active","match_stats":{"played":)" +
         std::to_string(i % 60) + R"(,"wins":)" + std::to_string((i * 7) % 23) +
         R"(,"trophies":0}})";
  }
  return s + "}}";
}

struct Ranked {
  int64_t wins, played;
  std::string id;
};

// The board as the rule reads: most wins, then fewest matches, then id; those who have played.
std::vector<Ranked> expected_board(ArenaServerDb& db) {
  std::vector<Ranked> rows;
  for (const auto& [id, rec] : db.view("accounts").items()) {
    const int64_t played = engine::int_of(rec.value("match_stats", Json::object()), "played");
    if (played > 0)
      rows.push_back({engine::int_of(rec["match_stats"], "wins"), played, id});
  }
  std::sort(rows.begin(), rows.end(), [](const Ranked& a, const Ranked& b) {
    return std::tie(b.wins, a.played, a.id) < std::tie(a.wins, b.played, b.id);
  });
  return rows;
}

void expect_board(const Json& board, const std::vector<Ranked>& want, ArenaServerDb& db) {
  ASSERT_EQ(board["entries"].size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(board["entries"][i]["wins"], want[i].wins) << i;
    EXPECT_EQ(board["entries"][i]["played"], want[i].played) << i;
    EXPECT_EQ(board["entries"][i]["name"], (*db.peek("accounts", want[i].id))["name"]) << i;
  }
}

// Seven connections asking for the board within their buckets on 200,000 accounts: a running
// match keeps sending its snapshots (the clock follows the wall clock here).
TEST(ArenaServerLeaderboard, AMatchKeepsItsSnapshotRateWhileTheBoardIsAskedFor) {
  constexpr int N = 200000;
  MatchHarness h;
  ASSERT_TRUE(engine::write_file(h.dir + "/server_db.json", board_database(N)));
  ServerOptions opt;
  opt.force_map = "mini_long";
  opt.fill_wait = 0;
  ASSERT_TRUE(h.start_matches(opt));
  auto players = h.players("P", 1);
  auto askers = h.players("Q", 7);
  Client& p = *players[0];
  h.queue(p);
  ASSERT_TRUE(h.run_until_all(players, "match_found", 5));
  h.run(6.2);  // the start delay
  ASSERT_EQ(h.server->room_count(), 1u);
  h.writes_in_round = false;  // the writer runs beside the loop, as in the server program

  const auto want = expected_board(h.server->db());
  const size_t snaps_from = p.inbox.size();
  std::vector<size_t> answers_from;
  for (auto* a : askers) answers_from.push_back(a->inbox.size());
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  auto last = t0;
  std::vector<double> next_ask(askers.size(), 0.0);
  size_t asked = 0;
  double wall = 0;
  while ((wall = std::chrono::duration<double>(clock::now() - t0).count()) < 2.0) {
    const auto now = clock::now();
    h.clock.advance(std::chrono::duration<double>(now - last).count());
    last = now;
    for (size_t i = 0; i < askers.size(); ++i) {
      if (wall < next_ask[i]) continue;
      next_ask[i] += 1.0 / 11.0;  // within the 12-per-second bucket
      askers[i]->send({{"t", "arena_leaderboard"}});
      ++asked;
    }
    h.round(1);
  }
  h.settle();
  size_t snapshots = 0;
  for (size_t i = snaps_from; i < p.inbox.size(); ++i) snapshots += p.channels[i] == 1 ? 1 : 0;
  size_t answers = 0;
  for (size_t i = 0; i < askers.size(); ++i) {
    auto boards = askers[i]->all("arena_leaderboard", answers_from[i]);
    answers += boards.size();
    if (!boards.empty()) expect_board(boards.back(), want, h.server->db());
  }
  EXPECT_EQ(answers, asked);
  EXPECT_TRUE(askers[0]->all("error", answers_from[0]).empty());
  // 30 a second when nothing stalls; a board that sorted every account gave about one.
  EXPECT_GE(static_cast<double>(snapshots), 20.0 * wall) << snapshots << " in " << wall << " s";
}

// The kept order follows settled matches, failed (rolled back) settlements, renames and blocks.
TEST(ArenaServerLeaderboard, TheKeptOrderFollowsEveryChange) {
  Harness h;
  ASSERT_TRUE(engine::write_file(h.dir + "/server_db.json", board_database(3000)));
  ASSERT_TRUE(h.start());
  Client& c = h.connect();
  ASSERT_FALSE(c.hello("Penanya").is_null());
  ArenaServerDb& db = h.server->db();
  auto ask = [&] { return c.request({{"t", "arena_leaderboard"}}, "arena_leaderboard"); };
  expect_board(ask(), expected_board(db), db);

  // A settled match lifts two players to the top; a failed one changes nothing.
  const std::string a = board_account(2), b = board_account(1);
  auto settle = [&](const std::string& mid) {
    Json rows = Json::array({{{"id", a}, {"place", 1}}, {{"id", b}, {"place", 2}}});
    Json names = Json::array({{{"id", a}, {"name", "A"}, {"bot", false}},
                              {{"id", b}, {"name", "B"}, {"bot", false}}});
    Json r = {{"t", "match_result"}, {"mid", mid},      {"map_id", "m"},   {"mode", "race"},
              {"results", rows},     {"score", {0, 0}}, {"duration", 1.0}, {"names", names}};
    db.put("active_matches", mid, Json::array({a, b}));
    return h.server->_commit_match_result(mid, r, {a, b});
  };
  for (int k = 0; k < 30; ++k) ASSERT_TRUE(settle("M" + std::to_string(k)));
  (*db.account(b))["name"] = "Nama Baru";
  {
    engine::ScopedIoFaults faults;
    engine::IoFaults::fail_next(engine::IoOp::Write);
    EXPECT_FALSE(settle("M-failed"));
  }
  auto want = expected_board(db);
  ASSERT_EQ(want[0].id, a);
  Json board = ask();
  expect_board(board, want, db);
  EXPECT_EQ(board["entries"][0]["wins"], want[0].wins);
  // The asker's blocks leave a player out.
  db.list("blocks", c.id)->push_back(a);
  board = ask();
  want.erase(want.begin());
  expect_board(board, want, db);
}

}  // namespace
}  // namespace tumblo::server::testing
