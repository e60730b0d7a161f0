/*
 * Turns account JSON into the texts and visibility flags that dialogs display, keeping no state
 * between calls. Most values pass through two tolerant readers first, so a missing or wrongly
 * typed key ends as an empty text or a switched-off control. The deletion part works apart from
 * these readers, on a receipt and two flags supplied by the caller.
 */
#include "src/ui/account/account_management_model.hpp"

namespace tumblo {
namespace {

// Needs a real JSON true: the number 1, the string "true", null and a missing key count as false.
bool exactly_true(const engine::Json& obj, const char* key) {
  return obj.is_object() && obj.value(key, engine::Json()) == engine::Json(true);
}

// Integers are printed in decimal, so a UID sent as 1042 or as "1042" reads the same; fractions,
// booleans and null give "".
std::string text_of(const engine::Json& obj, const char* key) {
  if (!obj.is_object()) return "";
  const engine::Json v = obj.value(key, engine::Json());
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  return "";
}

}  // namespace

std::string account_management_text(const engine::Json& profile, const engine::Json& snapshot) {
  const engine::Json methods = engine::obj_of(snapshot, "methods");
  const engine::Json legal = engine::obj_of(snapshot, "legal");
  const bool guest = exactly_true(profile, "is_guest") || exactly_true(methods, "is_guest");
  std::string t = "UID: " + text_of(profile, "public_uid");
  t += "\nUsername: " + text_of(profile, "username");
  t += std::string("\nJenis akun: ") + (guest ? "Guest" : "Terdaftar");
  t += std::string("\nEmail terverifikasi: ") + (exactly_true(profile, "email_verified") ? "Ya" : "Belum");
  t += std::string("\nPelepasan Google diizinkan: ") +
       (exactly_true(methods, "can_unlink_google") ? "Ya" : "Tidak");
  // Three cases: true, false, and a missing or non-boolean value, which gets a neutral line rather
  // than being reported as outdated.
  const engine::Json complete = legal.value("complete", engine::Json());
  if (complete.is_boolean())
    t += std::string("\nPersetujuan dokumen: ") +
         (complete.get<bool>() ? "Lengkap" : "Perlu diperbarui");
  else
    t += "\nStatus dokumen diterima dari server.";
  return t;
}

bool management_offers_verification(const engine::Json& profile) {
  return !exactly_true(profile, "is_guest") && !text_of(profile, "email").empty() &&
         !exactly_true(profile, "email_verified");
}

bool management_offers_unlink(const engine::Json& snapshot) {
  return exactly_true(engine::obj_of(snapshot, "methods"), "can_unlink_google");
}

std::string_view deletion_method_label(std::string_view method) {
  if (method == "guest") return "Sesi Guest";
  if (method == "qev") return "Password Qev Account";
  if (method == "google") return "Verifikasi Google";
  return "";
}

DeletionView DeletionView::of(const engine::Json& receipt, bool pending, bool has_methods) {
  DeletionView v;
  const bool empty = !receipt.is_object() || receipt.empty();
  v.form = !pending && has_methods;
  v.check_status = pending;
  // Offered just while no receipt exists, since a receipt shows that the request did arrive.
  // Pending with an empty receipt gives check_status and resume, without the form.
  v.resume = pending && empty;
  v.acknowledge = !empty && engine::str_of(receipt, "status") == "completed";
  if (empty) {
    v.text = pending ? "Status belum dapat dikonfirmasi. Coba periksa lagi."
                     : "Penghapusan akan menghilangkan akses ke UID dan data akun di server.";
  } else {
    v.text = v.acknowledge ? "Penghapusan selesai." : "Permintaan diterima dan sedang diproses.";
    v.text += "\nID permintaan: " + engine::str_of(receipt, "request_id");
  }
  return v;
}

}  // namespace tumblo
