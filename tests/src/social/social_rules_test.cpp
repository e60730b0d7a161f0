// The party room's decision tables: error toasts, start presses and captions, the party hint,
// the connect row, head families, rule lines and the slot's status line.

#include <gtest/gtest.h>

#include "src/social/party_rules.hpp"
#include "src/social/party_slot.hpp"

namespace tumblo {
namespace {

// Plain values go straight into the rule functions and into PartySlot's two static functions, and
// the answers are compared with literal player-facing strings or enum values. No screen, network
// client or scene tree is built. The tables use EXPECT and stream the row's own input or label, so
// one wrong row does not hide the others. A change of wording, precedence or range in the rules
// has to be matched by the rows here.
TEST(SocialRules, ErrorTexts) {
  struct Case {
    const char* req;
    const char* code;
    const char* text;
  };
  // The request can matter as well as the code: not_found reads differently for search and for
  // last_match_result. A code without a text falls back to "Gagal: " followed by the code itself,
  // so an empty code leaves the bare prefix.
  const Case cases[] = {
      {"queue_start", "not_ready", "Tunggu semua anggota Siap."},
      {"party_invite", "party_full", "Party sudah penuh (4)."},
      {"search", "not_found", "Pemain tidak ditemukan."},
      {"last_match_result", "not_found", "Hasil pertandingan belum tersedia."},
      {"last_match_result", "rate_limited", "Terlalu cepat, coba lagi sebentar."},
      {"rematch", "not_allowed", "Gagal: not_allowed"},
      {"party_kick", "kicked_from_party", "Kamu telah dikeluarkan dari party."},
      {"public_join", "room_unavailable", "Room sudah tidak dapat dimasuki."},
      {"x", "", "Gagal: "},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text(c.req, c.code), c.text) << c.req << c.code;
  // The whole table is walked under a neutral request name, which also covers codes that have no
  // row above and entries added later.
  for (const auto& [code, text] : ERR_TEXT) EXPECT_EQ(error_text("any", code), text) << code;
}

TEST(SocialRules, PresenceTexts) {
  EXPECT_EQ(status_text("lobby"), "Di Lobi");
  EXPECT_EQ(status_text("party"), "Dalam Party");
  EXPECT_EQ(status_text("match"), "Dalam Pertandingan");
  EXPECT_EQ(status_text("offline"), "Offline");
  EXPECT_EQ(status_text("away"), "away");
}

TEST(SocialRules, StartPressByModeConnectionRoleAndReadiness) {
  struct Case {
    const char* what;
    // Filled by position. Judging by the row labels the order is practice mode, connection,
    // leadership, own readiness, everybody's readiness, pending rematch and party size. Six bools
    // in a row convert silently, so reordering the struct's fields would change the cases without
    // a compile error.
    StartFacts f;
    StartAction action;
    const char* caption;
  };
  using A = StartAction;
  // The rows pin down precedence. Practice mode wins over the connection, a missing connection
  // wins over a pending rematch, and offline an unready demo member still gives WaitOthers
  // although the leader flag is false.
  const Case cases[] = {
      {"practice solo", {true, false, false, true, true, false, 1}, A::Practice, "MULAI"},
      {"practice with three", {true, true, true, true, true, false, 3}, A::PracticeSolo, "MULAI"},
      {"member not ready", {false, true, false, false, false, false, 2}, A::ToggleReady, "SIAP"},
      {"member ready", {false, true, false, true, true, false, 2}, A::ToggleReady, "BATAL SIAP"},
      {"leader not ready", {false, true, true, false, false, false, 2}, A::ReadyUp, "SIAP"},
      {"leader ready, others not", {false, true, true, true, false, false, 2}, A::WaitOthers,
       "MULAI"},
      {"leader, all ready", {false, true, true, true, true, false, 2}, A::Queue, "MULAI"},
      {"leader, all ready, rematch", {false, true, true, true, true, true, 2}, A::Rematch,
       "MULAI"},
      {"offline, demo not ready", {false, false, false, true, false, false, 2}, A::WaitOthers,
       "MULAI"},
      {"offline ready", {false, false, false, true, true, false, 1}, A::OfferPractice, "MULAI"},
      {"offline rematch pending", {false, false, true, true, true, true, 1}, A::OfferPractice,
       "MULAI"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(start_action(c.f), c.action) << c.what;
    EXPECT_EQ(start_caption(c.f), c.caption) << c.what;
  }
}

// The first number is the party size and is looked at first: (1, 1) still gets the invitation text
// although one member is not ready, while (3, 2) counts the two who are missing.
TEST(SocialRules, PartyHint) {
  EXPECT_EQ(party_hint(0, 0), "Ajak teman atau mulai solo");
  EXPECT_EQ(party_hint(1, 1), "Ajak teman atau mulai solo");
  EXPECT_EQ(party_hint(3, 2), "Menunggu 2 anggota Siap");
  EXPECT_EQ(party_hint(4, 0), "Semua anggota siap!");
}

TEST(SocialRules, ConnectRowParsing) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    bool ok;
  };
  // Spaces are dropped around the text and before the port, a missing colon means port 7350, and a
  // port must be digits throughout and lie in 1 to 65535. An empty host still parses as ok.
  const Case cases[] = {
      {"127.0.0.1:7351", "127.0.0.1", 7351, true},
      {"  arena.lan  ", "arena.lan", 7350, true},
      {"arena.lan: 9000 ", "arena.lan", 9000, true},
      {"host:1", "host", 1, true},
      {"host:65535", "host", 65535, true},
      {"host:0", "host", 0, false},
      {"host:65536", "host", 0, false},
      {"host:abc", "host", 0, false},
      {"host:12ab", "host", 0, false},
      {"host:-5", "host", 0, false},
      {"host:", "host", 0, false},
      {":7350", "", 7350, true},
      {"", "", 7350, true},
  };
  for (const Case& c : cases) {
    const ConnectTarget t = parse_connect_target(c.text);
    EXPECT_EQ(t.ok, c.ok) << c.text;
    EXPECT_EQ(t.host, c.host) << c.text;
    // For refused rows the port in the table is filler and is not compared.
    if (c.ok) {
      EXPECT_EQ(t.port, c.port) << c.text;
    }
  }
}

// A skin goes down to the nearest multiple of six and stays within 24 to 48: 41 gives 36, 59 would
// give 54 but is held at 48, and -7 is raised to 24. A mode without a rule gives an empty line.
TEST(SocialRules, HeadFamiliesAndRuleLines) {
  struct Case {
    int64_t skin;
    int head;
  };
  const Case cases[] = {{0, 24},  {17, 24}, {23, 24}, {24, 24}, {29, 24}, {30, 30}, {36, 36},
                        {41, 36}, {42, 42}, {48, 48}, {53, 48}, {59, 48}, {900, 48}, {-7, 24}};
  for (const Case& c : cases) EXPECT_EQ(head_skin(c.skin), c.head) << c.skin;
  EXPECT_EQ(mode_rule("survival"), "BERTAHAN PALING LAMA!");
  EXPECT_EQ(mode_rule("race"), "CAPAI FINIS DULUAN • 3 LOLOS");
  EXPECT_EQ(mode_rule("team_ball"), "CETAK GOL KE GAWANG LAWAN!");
  EXPECT_EQ(mode_rule("crown_hold"), "REBUT & PEGANG MAHKOTA!");
  EXPECT_EQ(mode_rule("tag"), "");
}

TEST(SocialRules, SlotStatusLine) {
  struct Case {
    const char* what;
    PartyMember m;
    const char* line;
    const char* color;
  };
  auto mk = [](bool connected, bool leader, bool ready, int64_t level, bool demo) {
    PartyMember m;
    m.id = "x";
    m.connected = connected;
    m.leader = leader;
    m.ready = ready;
    m.level = level;
    m.demo = demo;
    return m;
  };
  // In the text a lost connection hides leadership, and leadership hides readiness. The colour
  // ignores the connection, so a disconnected leader reads "Terputus" but stays ffc93c. A demo
  // member shows "demo" in place of the level.
  const Case cases[] = {
      {"leader", mk(true, true, true, 7, false), "Ketua  •  Lv 7", "ffc93c"},
      {"ready", mk(true, false, true, 3, false), "✓ Siap  •  Lv 3", "7cf06a"},
      {"not ready", mk(true, false, false, 1, false), "Belum Siap  •  Lv 1", "d9ccff"},
      {"disconnected leader", mk(false, true, true, 2, false), "Terputus  •  Lv 2", "ffc93c"},
      {"disconnected ready", mk(false, false, true, 2, false), "Terputus  •  Lv 2", "7cf06a"},
      {"demo at level 0", mk(true, false, false, 0, true), "Belum Siap  •  demo", "d9ccff"},
      {"demo ready", mk(true, false, true, 0, true), "✓ Siap  •  demo", "7cf06a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartySlot::status_line(c.m), c.line) << c.what;
    EXPECT_EQ(PartySlot::status_color(c.m), engine::Color::hex(c.color)) << c.what;
  }
}

}  // namespace
}  // namespace tumblo
