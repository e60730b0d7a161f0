#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace tumblo {

/// Answer of the wallet guard and of the store's wallet check.
struct WalletMigrationResult {
  /// The record is acceptable.
  bool ok = false;
  /// The record was converted and must be written back (pre-migration copy secured first).
  bool changed = false;
  /// Refusal code of the guard ("invalid_coins", …); empty on success and on the store's refusals.
  std::string reason;
  /// On success: the version-4 record, a deep copy of the input.
  engine::Json data;
};

/// Stateless wallet rules: the balance rule, the version-4 wallet check and the one-time
/// conversion of version-2/3 records (tokens folded into coins).
class WalletMigrationGuard {
 public:
  /// The record version accepted unchanged and the only one ever saved.
  static constexpr int64_t SCHEMA_VERSION = 4;
  /// The wallet tag a version-4 record must carry in "wallet_schema".
  static constexpr std::string_view WALLET_SCHEMA = "koin-diamond-v1";
  /// Coins paid for one token of an older record (and for one reward token unit).
  static constexpr int64_t TOKEN_RATE = 5;
  /// The largest valid balance.
  static constexpr int64_t MAX_BALANCE = 1'000'000'000'000;

  /// True only for a finite, non-negative, whole number (whole or real form) up to MAX_BALANCE.
  static bool valid_balance(const engine::Json& v);
  /// A refusal {ok false, changed false, reason}.
  static WalletMigrationResult reject(std::string_view reason);
  /// Checks a version-4 record or converts a version-3 one; never changes `stored`.
  static WalletMigrationResult migrate(const engine::Json& stored);
};

}  // namespace tumblo
