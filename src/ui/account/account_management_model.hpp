#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo {

/// Text of the account information dialog for the signed-in `profile` and a management
/// snapshot {"methods", "legal"}, one fact a line.
std::string account_management_text(const engine::Json& profile, const engine::Json& snapshot);
/// True when the e-mail verification controls apply: a non-guest with an unverified e-mail.
bool management_offers_verification(const engine::Json& profile);
/// True when the snapshot allows unlinking Google (`can_unlink_google` exactly true).
bool management_offers_unlink(const engine::Json& snapshot);

/// Caption of a deletion method key in the method list ("" for an unknown key).
std::string_view deletion_method_label(std::string_view method);

/// What the deletion dialog shows for a receipt.
struct DeletionView {
  bool form = false;         ///< method list, password, consent and submit
  bool check_status = false; ///< "Periksa status"
  bool resume = false;       ///< "Pulihkan sesi jika permintaan belum diterima"
  bool acknowledge = false;  ///< "Selesai dan hapus bukti dari perangkat"
  std::string text;          ///< status label

  /// The view of `receipt` (empty at opening) with a deletion `pending` and `has_methods`.
  static DeletionView of(const engine::Json& receipt, bool pending, bool has_methods);
};

}  // namespace tumblo
