/*
 * Decides whether a stored record's wallet can be used and turns the older token wallet into
 * coins. Version, coins and diamonds must pass one balance rule before the version picks a path:
 * version 4 is checked and copied, version 3 is converted, anything else is refused. The input is
 * never modified, and a refusal carries only a reason code.
 */
#include "src/core/wallet_migration_guard.hpp"

#include <cmath>

namespace tumblo {

using engine::Json;

namespace {

// The balance at `key`, or a null value standing for "missing".
const Json& field(const Json& obj, std::string_view key) {
  // Static, so the returned reference outlives the call; null fails the balance rule, which makes
  // a missing key a refusal.
  static const Json NONE;
  if (!obj.is_object()) return NONE;
  auto it = obj.find(key);
  return it == obj.end() ? NONE : *it;
}

}  // namespace

bool WalletMigrationGuard::valid_balance(const Json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(MAX_BALANCE);
  if (v.is_number_integer()) {
    int64_t n = v.get<int64_t>();
    return n >= 0 && n <= MAX_BALANCE;
  }
  // Whole reals pass, so 3.0 is accepted while 3.5, NaN and infinity are not. The limit of 10^12
  // is below 2^53, so the comparison is exact in a double.
  if (v.is_number_float()) {
    double d = v.get<double>();
    return std::isfinite(d) && d >= 0.0 && d <= static_cast<double>(MAX_BALANCE) &&
           std::floor(d) == d;
  }
  return false;
}

WalletMigrationResult WalletMigrationGuard::reject(std::string_view reason) {
  WalletMigrationResult r;
  r.reason = std::string(reason);
  return r;
}

WalletMigrationResult WalletMigrationGuard::migrate(const Json& stored) {
  const Json& version = field(stored, "version");
  if (!valid_balance(version)) return reject("invalid_version");
  const int64_t ver = engine::to_int(version);
  if (!valid_balance(field(stored, "coins"))) return reject("invalid_coins");
  if (!valid_balance(field(stored, "diamonds"))) return reject("invalid_diamonds");

  if (ver == SCHEMA_VERSION) {
    const Json& schema = field(stored, "wallet_schema");
    if (!schema.is_string() || schema.get<std::string>() != WALLET_SCHEMA) {
      return reject("unknown_wallet_schema");
    }
    if (stored.contains("tokens")) return reject("unexpected_legacy_tokens");
    WalletMigrationResult r;
    r.ok = true;
    r.data = stored;
    return r;
  }
  if (ver != 3) return reject("legacy_schema_requires_review");
  // Conversion writes both keys, so either one beside version 3 contradicts the version, and
  // converting could pay the tokens twice.
  if (stored.contains("wallet_migration") || stored.contains("wallet_schema")) {
    return reject("ambiguous_legacy_wallet");
  }
  const Json& tokens_v = field(stored, "tokens");
  if (!valid_balance(tokens_v)) return reject("invalid_legacy_tokens");

  const int64_t coins = engine::to_int(stored["coins"]);
  const int64_t tokens = engine::to_int(tokens_v);
  const int64_t added = tokens * TOKEN_RATE;
  // Both inputs are at most 10^12, so the sum stays within 6 × 10^12 and cannot overflow int64_t.
  // 100 coins and 20 tokens give 200; a total above the limit is refused, not cut.
  if (coins + added > MAX_BALANCE) return reject("balance_overflow");

  WalletMigrationResult r;
  r.ok = true;
  r.changed = true;
  r.data = stored;
  r.data["coins"] = coins + added;
  r.data["diamonds"] = engine::to_int(stored["diamonds"]);
  r.data.erase("tokens");
  r.data["version"] = SCHEMA_VERSION;
  r.data["wallet_schema"] = WALLET_SCHEMA;
  r.data["wallet_migration"] = Json{
      {"from_schema", ver}, {"legacy_tokens", tokens}, {"koin_added", added}, {"rate", TOKEN_RATE}};
  return r;
}

}  // namespace tumblo
