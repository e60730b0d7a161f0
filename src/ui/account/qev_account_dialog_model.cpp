/*
 * Reduces the account service's state to what the account dialog may show and enable. Facts are
 * read from the service once into a plain value; the control flags and the status text are then
 * computed from that value alone, so both describe the same moment. The remaining functions turn
 * service outcomes into status lines.
 */
#include "src/ui/account/qev_account_dialog_model.hpp"

#include "engine/io/json.hpp"
#include "src/account/qev_account.hpp"

namespace tumblo {

AccountDialogFacts AccountDialogFacts::of(const QevAccount& account) {
  AccountDialogFacts f;
  f.configured = account.is_configured();
  f.online = account.is_online();
  const engine::Json profile = account.get_profile();
  // Requires the JSON value true: a missing key gives null, and neither null nor the string "true"
  // makes the profile a guest.
  f.guest = profile.is_object() && profile.value("is_guest", engine::Json()) == engine::Json(true);
  f.pending_deletion = account.has_pending_deletion();
  f.google_sign_in = account.google_sign_in_available();
  f.google_link = account.google_link_available();
  f.google_qev_link = account.google_qev_link_available();
  f.cloud_save = account.cloud_save_available();
  f.play_games = account.play_games_available();
  f.status_text = account.status_text();
  f.public_uid = engine::str_of(profile, "public_uid");
  return f;
}

AccountDialogControls AccountDialogControls::for_facts(const AccountDialogFacts& f) {
  // A pending deletion blocks both sign-in states. Configured, online and pending gives usable =
  // false, so login and logout are both off while deletion_shown is on.
  const bool usable = f.configured && !f.pending_deletion;
  const bool signed_out = usable && !f.online;
  const bool signed_in = usable && f.online;
  AccountDialogControls c;
  c.login = c.guest = c.restore = signed_out;
  c.refresh = c.logout = signed_in;
  c.fields = signed_out;
  c.forgot = c.register_account = signed_out;
  c.guest_link = signed_in && f.guest;
  // Copied without the `usable` test: for the Google, cloud and Play Games controls the service's
  // own answer decides.
  c.google_login = f.google_sign_in;
  c.google_link = f.google_link;
  c.info = c.legal_update = signed_in;
  c.google_to_qev = f.google_qev_link;
  c.sync_campaign = f.cloud_save;
  c.play_games_shown = f.play_games;
  c.deletion_shown = f.pending_deletion;
  return c;
}

std::string account_dialog_status(const AccountDialogFacts& f) {
  std::string s = f.status_text;
  if (f.online) s += "\nUID: " + f.public_uid;
  if (!f.configured) s += std::string("\n") + TEXT_SERVICE_DISABLED;
  return s;
}

std::string account_failure_line(const std::string& last_error) {
  return last_error.empty() ? TEXT_REQUEST_FAILED : last_error;
}

std::string play_games_link_text(const std::string& outcome) {
  if (outcome == "linked") return "Play Games terhubung ke akun Qev ini.";
  if (outcome == "conflict") return "Play Games atau akun Qev sudah memiliki tautan lain.";
  return "Play Games belum terhubung. Coba lagi.";
}

}  // namespace tumblo
