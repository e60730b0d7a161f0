/*
 * Credits run coins to a progress store near its upper balance limit, then saves the record and
 * loads it through a second store, so both the sum in memory and the one on disk are checked.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "src/core/progress_store.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo {
namespace {

TEST(ProgressStoreRunCredit, ClampsAtTheLargestBalanceAndStillSaves) {
  struct Case {
    int64_t start;
    int64_t credit;
    int64_t expect;
  };
  const Case cases[] = {
      {ProgressStore::MAX_BALANCE - 3, 10, ProgressStore::MAX_BALANCE},  // a token
      {ProgressStore::MAX_BALANCE - 3, 5, ProgressStore::MAX_BALANCE},   // a stomp
      {ProgressStore::MAX_BALANCE - 3, 3, ProgressStore::MAX_BALANCE},
      {ProgressStore::MAX_BALANCE - 3, 2, ProgressStore::MAX_BALANCE - 1},
      {ProgressStore::MAX_BALANCE, 45, ProgressStore::MAX_BALANCE},
      {100, 45, 145},
      {100, -20, 100},
  };
  // A new folder and store per case keep a saved balance from reaching the next case.
  for (const Case& k : cases) {
    engine::testing::TempDir dir;
    ProgressStore store(dir.file("progress.json"), [] { return std::string("2024-05-10"); });
    store.load_progress();
    store.data["coins"] = k.start;
    // Three outcomes are covered: MAX_BALANCE - 3 plus 10 stops at the limit, plus 2 gives
    // MAX_BALANCE - 1, and a credit of -20 leaves 100 unchanged.
    store.credit_run_coins(k.credit);
    EXPECT_EQ(store.data["coins"].get<int64_t>(), k.expect) << k.start << " + " << k.credit;
    // A balance at the largest value is still a record the store writes and reads back.
    ASSERT_TRUE(store.save_progress()) << k.start << " + " << k.credit;
    ProgressStore again(dir.file("progress.json"), [] { return std::string("2024-05-10"); });
    again.load_progress();
    EXPECT_EQ(again.data["coins"].get<int64_t>(), k.expect);
  }
}

}  // namespace
}  // namespace tumblo
