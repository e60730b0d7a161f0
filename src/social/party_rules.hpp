#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace tumblo {

/// Server error codes and the toasts they show.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 18> ERR_TEXT = {{
    {"not_ready", "Tunggu semua anggota Siap."},
    {"not_leader", "Hanya leader yang bisa memulai."},
    {"party_full", "Party sudah penuh (4)."},
    {"not_friend", "Hanya bisa mengundang teman."},
    {"offline", "Teman sedang offline."},
    {"code_invalid", "Kode party salah atau kedaluwarsa."},
    {"invite_expired", "Undangan sudah kedaluwarsa."},
    {"party_busy", "Party sedang mengantre/bermain."},
    {"duplicate", "Permintaan sudah terkirim."},
    {"already_friends", "Sudah berteman."},
    {"self", "Itu ID kamu sendiri."},
    {"not_found", "Pemain tidak ditemukan."},
    {"rate_limited", "Terlalu cepat, coba lagi sebentar."},
    {"version_mismatch", "Versi game berbeda dengan server."},
    {"kicked_from_party", "Kamu telah dikeluarkan dari party."},
    {"report_requires_interaction",
     "Laporkan pemain setelah berinteraksi di party atau pertandingan."},
    {"duplicate_report", "Pemain ini sudah kamu laporkan hari ini."},
    {"room_unavailable", "Room sudah tidak dapat dimasuki."},
}};

/// The request whose failure means its result is not stored yet.
inline constexpr std::string_view LAST_RESULT_REQ = "last_match_result";
/// The toast of a failed last_match_result.
inline constexpr std::string_view LAST_RESULT_TEXT = "Hasil pertandingan belum tersedia.";

/// Presence names and their texts.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> STATUS_TEXT = {{
    {"lobby", "Di Lobi"},
    {"party", "Dalam Party"},
    {"match", "Dalam Pertandingan"},
    {"offline", "Offline"},
    {"online", "Online"},
}};

/// The toast of a server error `code` answering request `req`: its table text, "Gagal: <code>"
/// for codes outside the table, and the not-yet-stored text for a failed last_match_result.
std::string error_text(std::string_view req, std::string_view code);
/// A presence as text (unknown ones as themselves).
std::string status_text(std::string_view presence);

/// What one press of the party screen's start button does.
enum class StartAction {
  Practice,        ///< Practice mode: the local arena (toasting solo play first when in a party).
  PracticeSolo,    ///< Practice mode with more than one member.
  ToggleReady,     ///< Online non-leader: flip the own readiness.
  ReadyUp,         ///< Online leader not ready: set_ready true.
  WaitOthers,      ///< Not everyone ready: toast and nothing else.
  Rematch,         ///< Online leader, all ready, a rematch id pending.
  Queue,           ///< Online leader, all ready.
  OfferPractice,   ///< Not online, everyone ready: the practice confirmation.
};

/// The facts a start press is decided on.
struct StartFacts {
  bool practice = false;     ///< Party mode "practice".
  bool online = false;       ///< Net is online.
  bool leader = false;       ///< Net says this account leads.
  bool local_ready = false;  ///< The local member is ready.
  bool can_start = false;    ///< Party's can_start().
  bool rematch = false;      ///< A rematch_mid parameter is pending.
  size_t members = 1;        ///< Party size.
};

/// The action of a start press.
StartAction start_action(const StartFacts& f);
/// The start button's caption ("SIAP", "BATAL SIAP" or "MULAI").
std::string start_caption(const StartFacts& f);
/// The party row's hint for `size` members of which `not_ready` are not ready.
std::string party_hint(size_t size, int not_ready);

/// Where the connect row dials.
struct ConnectTarget {
  std::string host;  ///< Host as typed ("" for the last one).
  int port = 0;      ///< 1 to 65535.
  bool ok = false;   ///< False: the port is not a number from 1 to 65535.
};
/// The port dialled when the row names none.
inline constexpr int DEFAULT_ARENA_PORT = 7350;
/// The connect row's note for a bad port.
inline constexpr std::string_view BAD_PORT_TEXT = "Port tidak valid.";
/// Reads "host:port" or a bare host (trimmed; the port defaults to DEFAULT_ARENA_PORT).
ConnectTarget parse_connect_target(std::string_view text);

/// The mascot head's skin for any skin: 24 + 6 × the family (0 to 4).
int head_skin(int64_t skin);
/// The roulette's rule line of a map mode ("" for others).
std::string_view mode_rule(std::string_view mode);

}  // namespace tumblo
