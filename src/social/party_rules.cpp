/*
 * Pure functions that turn party, network and typed input into decisions, text and numbers,
 * without touching the scene or a service. The party screen fills one StartFacts and hands it to
 * start_action and start_caption separately, so a change to the order of tests in one has to be
 * carried into the other, or the button's caption stops matching its press. The text lookups scan
 * constant tables and differ in what they return for an unlisted key.
 */
#include "src/social/party_rules.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace tumblo {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> MODE_RULES = {{
    {"survival", "BERTAHAN PALING LAMA!"},
    {"race", "CAPAI FINIS DULUAN • 3 LOLOS"},
    {"team_ball", "CETAK GOL KE GAWANG LAWAN!"},
    {"crown_hold", "REBUT & PEGANG MAHKOTA!"},
}};

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string error_text(std::string_view req, std::string_view code) {
  // Tested before the table, because ERR_TEXT also lists not_found, with the missing-player text.
  if (req == LAST_RESULT_REQ && code == "not_found") return std::string(LAST_RESULT_TEXT);
  for (const auto& [c, text] : ERR_TEXT)
    if (c == code) return std::string(text);
  return "Gagal: " + std::string(code);
}

std::string status_text(std::string_view presence) {
  for (const auto& [p, text] : STATUS_TEXT)
    if (p == presence) return std::string(text);
  return std::string(presence);
}

StartAction start_action(const StartFacts& f) {
  // Practice wins over the network facts: 3 members give PracticeSolo and 1 gives Practice, online
  // or not.
  if (f.practice) return f.members > 1 ? StartAction::PracticeSolo : StartAction::Practice;
  if (f.online) {
    if (!f.leader) return StartAction::ToggleReady;
    if (!f.local_ready) return StartAction::ReadyUp;
    if (!f.can_start) return StartAction::WaitOthers;
    return f.rematch ? StartAction::Rematch : StartAction::Queue;
  }
  return f.can_start ? StartAction::OfferPractice : StartAction::WaitOthers;
}

std::string start_caption(const StartFacts& f) {
  if (!f.practice && f.online) {
    if (!f.leader) return f.local_ready ? "BATAL SIAP" : "SIAP";
    if (!f.local_ready) return "SIAP";
  }
  return "MULAI";
}

std::string party_hint(size_t size, int not_ready) {
  if (size <= 1) return "Ajak teman atau mulai solo";
  if (not_ready > 0) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Menunggu %d anggota Siap", not_ready);
    return buf;
  }
  return "Semua anggota siap!";
}

ConnectTarget parse_connect_target(std::string_view text) {
  const std::string_view t = trim(text);
  ConnectTarget out;
  const size_t colon = t.find(':');
  // Without a colon the count is npos, so substr takes the whole text as the host.
  out.host = std::string(trim(t.substr(0, colon)));
  if (colon == std::string_view::npos) {
    out.port = DEFAULT_ARENA_PORT;
    out.ok = true;
    return out;
  }
  const std::string_view p = trim(t.substr(colon + 1));
  int port = 0;
  const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
  // from_chars stops at the first non-digit, so the end check is what rejects "7350x".
  if (ec != std::errc() || end != p.data() + p.size() || p.empty() || port < 1 || port > 65535)
    return out;
  out.port = port;
  out.ok = true;
  return out;
}

int head_skin(int64_t skin) {
  // Integer division cuts toward zero, so skins just below 24 land in family 0 too.
  const int64_t family = std::clamp<int64_t>((skin - 24) / 6, 0, 4);
  // Skin 37 gives family 2 and returns 36; skin 100 gives 12, clamped to 4, and returns 48.
  return static_cast<int>(24 + 6 * family);
}

std::string_view mode_rule(std::string_view mode) {
  for (const auto& [m, text] : MODE_RULES)
    if (m == mode) return text;
  return {};
}

}  // namespace tumblo
