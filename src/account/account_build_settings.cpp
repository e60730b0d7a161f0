// The deployment values the build carries (CMake cache variables of the same names; every one
// empty unless a deployment sets it). Alone in its file so that a build or a test program can
// supply its own values.
#include "src/account/account_config.hpp"

#ifndef TUMBLO_QEV_ENDPOINT
#define TUMBLO_QEV_ENDPOINT ""
#endif
#ifndef TUMBLO_QEV_ARENA_HOST
#define TUMBLO_QEV_ARENA_HOST ""
#endif
#ifndef TUMBLO_QEV_GOOGLE_WEB_CLIENT_ID
#define TUMBLO_QEV_GOOGLE_WEB_CLIENT_ID ""
#endif
#ifndef TUMBLO_QEV_LEGAL_ORIGIN
#define TUMBLO_QEV_LEGAL_ORIGIN ""
#endif

namespace tumblo {

AccountConfig AccountConfig::build_settings() {
  AccountConfig c;
  c.endpoint = TUMBLO_QEV_ENDPOINT;
  c.arena_host = TUMBLO_QEV_ARENA_HOST;
  c.google_web_client_id = TUMBLO_QEV_GOOGLE_WEB_CLIENT_ID;
  c.legal_origin = TUMBLO_QEV_LEGAL_ORIGIN;
  return c;
}

}  // namespace tumblo
