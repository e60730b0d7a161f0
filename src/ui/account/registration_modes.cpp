/*
 * Finds a mode by exact key and builds document captions; returned modes are references into the
 * constant table, never copies.
 */
#include "src/ui/account/registration_modes.hpp"

namespace tumblo {

const RegistrationMode& registration_mode(std::string_view key) {
  for (const RegistrationMode& m : REGISTRATION_MODES)
    if (m.key == key) return m;
  return REGISTRATION_MODES[0];
}

std::string document_caption(std::string_view label, const std::string& version) {
  std::string s(label);
  if (!version.empty()) s += " — " + version;
  return s;
}

}  // namespace tumblo
