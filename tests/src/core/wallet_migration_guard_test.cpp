/*
 * Checks how wallet records of older versions become version 4 records, and which records are
 * refused. Balances are validated on their own first, then WalletMigrationGuard::migrate is given
 * records that must fail, pass unchanged or be converted. The last test goes through
 * ProgressStore::_wallet_candidate, which chooses by version and accepts some records that migrate
 * alone refuses. Results are read the same way throughout: ok tells whether the record is usable,
 * changed whether it was rewritten, and data holds the new record.
 */
#include "src/core/wallet_migration_guard.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "src/core/progress_store.hpp"

using engine::Json;
using tumblo::WalletMigrationGuard;

// A balance is judged by value and not by JSON number type, so 250 and 250.0 both pass. The upper
// bound of 1'000'000'000'000 is inclusive. The unsigned case does not fit int64_t, so it has to be
// refused without relying on a signed conversion. Booleans and numeric text are not taken as
// numbers.
TEST(WalletMigrationGuardBalance, OnlyFiniteWholeNumbersInRange) {
  struct Case {
    Json v;
    bool want;
  } cases[] = {
      {0, true},
      {250, true},
      {250.0, true},
      {1'000'000'000'000LL, true},
      {1e12, true},
      {1'000'000'000'001LL, false},
      {uint64_t{18'000'000'000'000'000'000ULL}, false},
      {12.5, false},
      {-1, false},
      {-0.5, false},
      {std::numeric_limits<double>::infinity(), false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {"3", false},
      {true, false},
      {nullptr, false},
      {Json::array({1}), false},
      {Json::object(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(WalletMigrationGuard::valid_balance(c.v), c.want) << c.v;
}

// Each record breaks one rule while passing the checks that come before it, since only one reason
// is returned. In the overflow case 10 tokens are worth 50 coins, so 1'000'000'000'000 - 49 + 50
// ends one above the limit.
TEST(WalletMigrationGuardMigrate, RefusalsCarryTheirCode) {
  struct Case {
    Json record;
    const char* reason;
  } cases[] = {
      {{{"coins", 1}, {"diamonds", 0}}, "invalid_version"},
      {{{"version", "4"}, {"coins", 1}, {"diamonds", 0}}, "invalid_version"},
      {{{"version", 4}, {"coins", -5}, {"diamonds", 0}}, "invalid_coins"},
      {{{"version", 4}, {"coins", 12.5}, {"diamonds", 0}}, "invalid_coins"},
      {{{"version", 3}, {"coins", 1}, {"tokens", 1}}, "invalid_diamonds"},
      {{{"version", 4}, {"coins", 1}, {"diamonds", 0}}, "unknown_wallet_schema"},
      {{{"version", 4}, {"coins", 1}, {"diamonds", 0}, {"wallet_schema", "koin-v0"}},
       "unknown_wallet_schema"},
      {{{"version", 4},
        {"coins", 1},
        {"diamonds", 0},
        {"wallet_schema", "koin-diamond-v1"},
        {"tokens", 0}},
       "unexpected_legacy_tokens"},
      {{{"version", 5}, {"coins", 1}, {"diamonds", 0}}, "legacy_schema_requires_review"},
      {{{"version", 2}, {"coins", 1}, {"diamonds", 0}, {"tokens", 1}},
       "legacy_schema_requires_review"},
      {{{"version", 3}, {"coins", 1}, {"diamonds", 0}, {"tokens", 1}, {"wallet_schema", "x"}},
       "ambiguous_legacy_wallet"},
      {{{"version", 3},
        {"coins", 1},
        {"diamonds", 0},
        {"tokens", 1},
        {"wallet_migration", Json::object()}},
       "ambiguous_legacy_wallet"},
      {{{"version", 3}, {"coins", 1}, {"diamonds", 0}, {"tokens", -1}}, "invalid_legacy_tokens"},
      {{{"version", 3}, {"coins", 1}, {"diamonds", 0}}, "invalid_legacy_tokens"},
      {{{"version", 3}, {"coins", 1'000'000'000'000LL - 49}, {"diamonds", 0}, {"tokens", 10}},
       "balance_overflow"},
  };
  for (const auto& c : cases) {
    auto r = WalletMigrationGuard::migrate(c.record);
    EXPECT_FALSE(r.ok) << c.record;
    // A refusal must also report changed as false, so a caller cannot mistake it for a converted
    // record.
    EXPECT_FALSE(r.changed) << c.record;
    EXPECT_EQ(r.reason, c.reason) << c.record;
  }
}

// A valid version 4 record comes back with its other fields too, here stars, and is not marked as
// changed, so there is nothing new to store.
TEST(WalletMigrationGuardMigrate, Version4PassesAsADeepCopy) {
  const Json rec = {{"version", 4},
                    {"coins", 250.0},
                    {"diamonds", 3},
                    {"wallet_schema", "koin-diamond-v1"},
                    {"stars", {{"1", 3}}}};
  auto r = WalletMigrationGuard::migrate(rec);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.data, rec);
}

TEST(WalletMigrationGuardMigrate, Version3FoldsTokensIntoCoins) {
  const Json rec = {{"version", 3}, {"coins", 100}, {"diamonds", 7.0}, {"tokens", 10}};
  auto r = WalletMigrationGuard::migrate(rec);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.changed);
  // Each token is worth 5 coins: 100 + 10 * 5 = 150.
  EXPECT_EQ(r.data["coins"], 150);
  // The input holds 7.0, a floating-point number; the migrated record stores it as an integer.
  EXPECT_TRUE(r.data["diamonds"].is_number_integer());
  EXPECT_FALSE(r.data.contains("tokens"));
  EXPECT_EQ(r.data["version"], 4);
  EXPECT_EQ(r.data["wallet_schema"], "koin-diamond-v1");
  // The conversion leaves a record of its source version, token count, coins added and rate. The
  // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(r.data["wallet_migration"],
            (Json{{"from_schema", 3}, {"legacy_tokens", 10}, {"koin_added", 50}, {"rate", 5}}));
  EXPECT_EQ(rec["tokens"], 10);  // input untouched

  // Exactly the largest balance still passes.
  auto edge = WalletMigrationGuard::migrate(
      {{"version", 3}, {"coins", 1'000'000'000'000LL - 50}, {"diamonds", 0}, {"tokens", 10}});
  ASSERT_TRUE(edge.ok);
  EXPECT_EQ(edge.data["coins"], 1'000'000'000'000LL);
}

TEST(ProgressStoreWalletCandidate, DispatchesByVersion) {
  // The records are passed in directly, so the path need not exist.
  tumblo::ProgressStore store("/nonexistent/progress.json", [] { return "2024-05-10"; });
  struct Case {
    const char* name;
    Json record;
    bool ok, changed;
  } cases[] = {
      {"v4 valid",
       {{"version", 4}, {"coins", 1}, {"diamonds", 0}, {"wallet_schema", "koin-diamond-v1"}},
       true,
       false},
      {"version as text", {{"version", "3"}, {"coins", 1}, {"diamonds", 0}}, false, false},
      {"version 1", {{"version", 1}, {"coins", 1}, {"diamonds", 0}, {"tokens", 1}}, false, false},
      {"version 5", {{"version", 5}, {"coins", 1}, {"diamonds", 0}}, false, false},
      {"v2 with tokens",
       {{"version", 2}, {"coins", 1}, {"diamonds", 0}, {"tokens", 2}},
       true,
       true},
      {"v2 without tokens", {{"version", 2}, {"coins", 1}, {"diamonds", 0}}, false, false},
      {"v3 tokens and transactions",
       {{"version", 3},
        {"coins", 1},
        {"diamonds", 0},
        {"tokens", 2},
        {"wallet_transactions", Json::object()}},
       false,
       false},
      {"v3 neither tokens nor transactions",
       {{"version", 3}, {"coins", 1}, {"diamonds", 0}},
       false,
       false},
      {"v3 transactions not an object",
       {{"version", 3}, {"coins", 1}, {"diamonds", 0}, {"wallet_transactions", Json::array()}},
       false,
       false},
      {"v3 transactions with schema",
       {{"version", 3},
        {"coins", 1},
        {"diamonds", 0},
        {"wallet_transactions", Json::object()},
        {"wallet_schema", "koin-diamond-v1"}},
       false,
       false},
      {"v3 tokens without diamonds", {{"version", 3}, {"coins", 1}, {"tokens", 2}}, false, false},
  };
  // Version 3 needs exactly one of tokens and wallet_transactions: both together or neither is
  // refused. Version 2 is accepted only with tokens, although migrate itself answers
  // legacy_schema_requires_review for it.
  for (const auto& c : cases) {
    auto r = store._wallet_candidate(c.record);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.changed, c.changed) << c.name;
  }

  auto v2 =
      store._wallet_candidate({{"version", 2}, {"coins", 10}, {"diamonds", 0}, {"tokens", 2}});
  EXPECT_EQ(v2.data["coins"], 20);
  // The stored source version stays 2, even though the conversion uses the same rate as version 3:
  // 10 + 2 * 5 = 20.
  EXPECT_EQ(v2.data["wallet_migration"]["from_schema"], 2);

  // A version 3 record with transactions and no tokens already counts in the new coins. Only its
  // version and schema are brought up to date; the balance stays 40, the transactions are kept,
  // and no wallet_migration entry is added because nothing was converted.
  const Json tx = {
      {"version", 3}, {"coins", 40}, {"diamonds", 1}, {"wallet_transactions", {{"a", 1}}}};
  auto v3 = store._wallet_candidate(tx);
  ASSERT_TRUE(v3.ok);
  EXPECT_EQ(v3.data["coins"], 40);
  EXPECT_EQ(v3.data["version"], 4);
  EXPECT_EQ(v3.data["wallet_schema"], "koin-diamond-v1");
  EXPECT_FALSE(v3.data.contains("wallet_migration"));
  EXPECT_EQ(v3.data["wallet_transactions"], (Json{{"a", 1}}));
}
