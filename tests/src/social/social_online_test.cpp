// The social screens against the real arena server in this process (plain mode, fake clocks):
// two games, each with its own tree, services and user folder, become friends, form a party,
// queue, watch the roulette, play a match and come back for a rematch, driven only by taps and
// typing on the screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/input/input.hpp"
#include "src/online/match_presenter.hpp"
#include "src/online/net_client.hpp"
#include "src/online/online_arena_screen.hpp"
#include "src/online/party.hpp"
#include "src/social/party_slot.hpp"
#include "src/ui/menu_stage.hpp"
#include "tests/src/app/menu_stage_probe.hpp"
#include "tests/src/server/match_harness.hpp"
#include "tests/src/services/settings_test_support.hpp"
#include "tests/src/social/social_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Json;
using engine::Vec2;
using server::testing::Client;
using server::testing::MatchHarness;

// The place numbers of the standings in a result panel's lines ("#2  KAMU", "#1  Bot (AI)").
std::vector<int> panel_places(const MatchPresenter& m) {
  std::vector<int> out;
  for (const std::string& line : m.result_lines())
    if (line.size() > 1 && line[0] == '#') out.push_back(std::stoi(line.substr(1)));
  return out;
}

MatchPresenter* presenter(OnlineArenaScreen* s) {
  return s ? dynamic_cast<MatchPresenter*>(&s->drawing()) : nullptr;
}

void key(ScreenRig& r, engine::Scancode code, bool pressed) {
  engine::KeyEvent k;
  k.scancode = code;
  k.pressed = pressed;
  r.dispatcher.dispatch(engine::InputEvent(k));
}

struct SocialWorld {
  MatchHarness h{server::testing::fresh_dir("social_" + server::testing::test_dir_name())};
  // The polled key state of each game; outlives the rigs that read it.
  std::vector<std::unique_ptr<engine::Input>> inputs;
  std::vector<std::unique_ptr<ScreenRig>> rigs;

  // Pictures come from one game only: the engine's glyph and texture caches belong to one GL
  // context.
  // The picture-taking game runs on a display, as the windowed program does, so its runner views
  // render their 3D heroes.
  ScreenRig& rig(Vec2 size, std::vector<std::string> args, bool gpu) {
    rigs.push_back(std::make_unique<ScreenRig>(
        size, std::move(args), gpu, gpu ? std::make_unique<tumblo::testing::FakeDisplay>() : nullptr));
    ScreenRig& r = *rigs.back();
    // The program's input wiring: the dispatcher updates the polled state screens read.
    inputs.push_back(std::make_unique<engine::Input>());
    r.dispatcher.set_input(inputs.back().get());
    r.host->attach_input(r.dispatcher, *inputs.back());
    // The real match screen on the server's short test maps.
    r.router().register_scene("online_arena", [] {
      return std::make_unique<OnlineArenaScreen>(
          sim::ArenaCatalog(server::testing::test_arena_dir()));
    });
    r.stub({"arena_select"});
    r.to_lobby();
    return r;
  }
  // One round: both clocks move `dt`, the server runs, then a frame of every game.
  void round(double dt = 1.0 / 60) {
    h.clock.advance(dt);
    h.round(0);
    for (auto& r : rigs) {
      r->tree.advance(dt);
      r->gui->update_layout();
    }
    h.round(0);
  }
  bool until(const std::function<bool()>& done, int rounds = 3000, double dt = 1.0 / 60) {
    for (int i = 0; i < rounds; ++i) {
      round(dt);
      if (done()) return true;
    }
    return false;
  }
  void frames(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) round();
  }
  bool online(ScreenRig& r) {
    // The game would dial its configured server; the test's server listens on its own port.
    NetClient::get(r.tree)->connect_to("127.0.0.1", h.server->port());
    return until([&] { return NetClient::get(r.tree)->is_online(); });
  }
  // A tap on the drawer's control `name` once it exists.
  bool tap_in_drawer(ScreenRig& r, const std::string& name) {
    PartyScreen* s = party_screen(r);
    if (!until([&] { return in_drawer(s, name) != nullptr; })) return false;
    frames(0.1);
    r.tap(in_drawer(s, name));
    frames(0.1);
    return true;
  }
  bool shot(ScreenRig& r, const std::string& name) {
    r.device->make_current();
    return r.shot(name);
  }
};

NetClient& net(ScreenRig& r) { return *NetClient::get(r.tree); }
Party& party(ScreenRig& r) { return *Party::get(r.tree); }

bool has_friend(ScreenRig& r, const std::string& id) {
  for (const Json& f : engine::arr_of(net(r).social(), "friends"))
    if (engine::str_of(f, "id") == id) return true;
  return false;
}

TEST(SocialOnline, TwoPlayersBefriendPartyQueuePlayAndRematchThroughTheScreens) {
  SocialWorld w;
  server::ServerOptions opt;
  opt.force_map = "mini_survival";
  opt.fill_wait = 1.0;
  ASSERT_TRUE(w.h.start_matches(opt));
  ScreenRig& a = w.rig({1280, 720}, {}, true);
  ScreenRig& b = w.rig({2400, 1080}, {"--fake-notch=80"}, false);
  ASSERT_TRUE(w.online(a));
  ASSERT_TRUE(w.online(b));
  const std::string aid = net(a).account_id(), bid = net(b).account_id();
  ASSERT_FALSE(aid.empty());
  ASSERT_NE(aid, bid);
  std::vector<std::pair<std::string, std::string>> a_errors;
  net(a).error.connect(&net(a), [&](const std::string& req, const std::string& code) {
    // The match screen asks for the last result when it opens online; while the match runs
    // the server has none yet, and the screen ignores that refusal.
    if (req == "last_match_result" && code == "not_found") return;
    a_errors.emplace_back(req, code);
  });
  a.go("arena_party");
  b.go("arena_party");
  PartyScreen* sa = party_screen(a);
  PartyScreen* sb = party_screen(b);
  ASSERT_NE(sa, nullptr);
  ASSERT_NE(sb, nullptr);
  w.frames(0.3);
  EXPECT_EQ(label_text(sa, "ConnectionText"), "Online");
  EXPECT_TRUE(party(a).local_member().ready) << "the server keeps every leader ready";
  EXPECT_EQ(sa->start_caption_text(), "MULAI");

  // A finds B by id in "Tambah" and sends a friend request.
  a.tap(sa->find_as<engine::Control>("Tile_TambahTeman"));
  w.frames(0.4);
  ASSERT_NE(sa->drawer(), nullptr);
  EXPECT_EQ(sa->drawer()->tab(), "Tambah");
  type_into(a, in_drawer<engine::LineEdit>(sa, "SearchField"), bid);
  a.tap(in_drawer(sa, "Search"));
  ASSERT_TRUE(w.until([&] { return in_drawer(sa, "Add_" + bid) != nullptr; }));
  w.frames(0.1);
  ASSERT_TRUE(w.shot(a, "drawer_online_Tambah"));
  ASSERT_TRUE(w.tap_in_drawer(a, "Add_" + bid));
  EXPECT_EQ(in_drawer(sa, "Add_" + bid), nullptr) << "the search result is forgotten";

  // B accepts in "Permintaan".
  b.tap(sb->find_as<engine::Control>("Tile_Teman"));
  w.frames(0.4);
  ASSERT_TRUE(w.tap_in_drawer(b, "Tab_Permintaan"));
  ASSERT_TRUE(w.until([&] { return in_drawer(sb, "Accept_" + aid) != nullptr; }));
  w.frames(0.2);
  ASSERT_TRUE(w.tap_in_drawer(b, "Accept_" + aid));
  ASSERT_TRUE(w.until([&] { return has_friend(a, bid) && has_friend(b, aid); }));

  // A invites from "Teman"; B joins from "Permintaan".
  ASSERT_TRUE(w.tap_in_drawer(a, "Tab_Teman"));
  ASSERT_TRUE(w.until([&] { return in_drawer(sa, "Invite_" + bid) != nullptr; }));
  w.frames(0.2);
  ASSERT_TRUE(w.shot(a, "drawer_online_Teman"));
  ASSERT_TRUE(w.tap_in_drawer(a, "Invite_" + bid));
  const std::string pid = engine::str_of(net(a).party(), "id");
  ASSERT_FALSE(pid.empty());
  ASSERT_TRUE(w.tap_in_drawer(b, "JoinInvite_" + pid));
  ASSERT_TRUE(w.until([&] { return party(a).size() == 2 && party(b).size() == 2; }));
  EXPECT_EQ(party(b).members()[0].id, bid) << "the local member comes first";

  // A third player joins by the code A makes in "Kode": the leader's room of three.
  ASSERT_TRUE(w.tap_in_drawer(a, "Tab_Kode"));
  ASSERT_TRUE(w.tap_in_drawer(a, "MakeCode"));
  ASSERT_TRUE(w.until([&] { return in_drawer(sa, "Code") != nullptr; }));
  const std::string code = label_text(sa->drawer(), "Code");
  Client& c = w.h.connect();
  ASSERT_FALSE(c.hello("Cici").is_null());
  c.send({{"t", "party_join_code"}, {"code", code}});
  ASSERT_TRUE(w.until([&] { return party(a).size() == 3; }));
  ASSERT_TRUE(w.until([&] { return in_drawer(sa, "Kick_" + c.id) != nullptr; }));
  EXPECT_NE(in_drawer(sa, "Transfer_" + c.id), nullptr);
  w.frames(0.2);
  ASSERT_TRUE(w.shot(a, "drawer_online_Kode"));
  a.router().back();  // closes only the drawer
  w.frames(0.5);
  EXPECT_EQ(a.router().current_name(), "arena_party");
  EXPECT_EQ(sa->drawer(), nullptr);
  c.send({{"t", "party_ready"}, {"ready", true}});
  w.frames(0.3);
  EXPECT_EQ(label_text(sa, "BadgeText"), "Party 3/4");
  EXPECT_EQ(label_text(sa, "Hint"), "Menunggu 1 anggota Siap");
  EXPECT_TRUE(sa->slots()[0]->member().leader);
  EXPECT_TRUE(sa->slots()[2]->is_filled());
  EXPECT_FALSE(sa->slots()[3]->is_filled());
  EXPECT_EQ(sa->slots()[2]->status(), "✓ Siap  •  Lv 1");
  EXPECT_EQ(label_text(sa->slots()[2], "Status"), "Siap  •  Lv 1") << "the mark is drawn";
  ASSERT_TRUE(w.shot(a, "party_online_leader_three_1280x720"));
  // "Sapa": every hero on a filled podium cheers.
  a.tap(sa->find_as<engine::Control>("Wave"));
  for (PartySlot* slot : sa->slots()) {
    if (slot->is_filled()) {
      EXPECT_GT(slot->stage()->cheer_left(), 1.0) << slot->index;
    }
  }
  c.send({{"t", "party_leave"}});
  ASSERT_TRUE(w.until([&] { return party(a).size() == 2; }));

  // B readies with "SIAP".
  b.router().back();
  w.frames(0.4);
  EXPECT_EQ(sb->start_caption_text(), "SIAP");
  b.tap(sb->start_button());
  ASSERT_TRUE(w.until([&] { return party(a).not_ready_count() == 0; }));
  EXPECT_EQ(sb->start_caption_text(), "BATAL SIAP");
  // A steps back with "Batal Siap" in "Kode"; the leader's next press only readies again, and
  // the one after that starts the search.
  sa->open_drawer("Kode");
  w.frames(0.4);
  EXPECT_EQ(label_text(in_drawer(sa, "Ready"), "Caption"), "Batal Siap");
  ASSERT_TRUE(w.tap_in_drawer(a, "Ready"));
  ASSERT_TRUE(w.until([&] { return !party(a).local_member().ready; }));
  a.router().back();
  w.frames(0.4);
  EXPECT_EQ(sa->start_caption_text(), "SIAP");
  a.tap(sa->start_button());
  ASSERT_TRUE(w.until([&] { return party(a).local_member().ready; }));
  w.frames(0.3);
  EXPECT_TRUE(a_errors.empty());
  EXPECT_EQ(net(a).queue_state(), "idle") << "the first press only readied the leader";
  EXPECT_EQ(sa->start_caption_text(), "MULAI");
  a.tap(sa->start_button());
  ASSERT_TRUE(w.until([&] { return sa->queue_panel() && sb->queue_panel(); }));
  w.frames(0.2);
  EXPECT_NE(sa->queue_panel()->find_as<engine::Control>("CancelQueue"), nullptr);
  EXPECT_EQ(sb->queue_panel()->find_as<engine::Control>("CancelQueue"), nullptr);
  ASSERT_TRUE(w.shot(a, "party_searching_1280x720"));

  // The server fills the room with bots; both roulettes stop on the same map.
  ASSERT_TRUE(w.until([&] { return sa->roulette() && sb->roulette(); }, 3000));
  EXPECT_EQ(sa->queue_panel(), nullptr);
  EXPECT_EQ(sa->roulette()->map_id, "mini_survival");
  EXPECT_EQ(sb->roulette()->map_id, sa->roulette()->map_id);
  EXPECT_EQ(sa->roulette()->roster.size(), 8u);
  // The roulette takes every press: the start button under it does nothing.
  const size_t errors_before = a_errors.size();
  a.tap(sa->start_button());
  w.frames(0.2);
  EXPECT_EQ(a_errors.size(), errors_before);
  EXPECT_EQ(net(a).queue_state(), "found");
  w.frames(5.0);
  ASSERT_TRUE(w.shot(a, "roulette_live_1280x720"));
  // A holds "right" and B "left" from the count on, as players waiting to run would.
  key(a, engine::Scancode::Right, true);
  key(b, engine::Scancode::Left, true);
  ASSERT_TRUE(w.until([&] {
    return a.router().current_name() == "online_arena" && b.router().current_name() == "online_arena";
  }));
  auto* ma = dynamic_cast<OnlineArenaScreen*>(a.router().current());
  auto* mb = dynamic_cast<OnlineArenaScreen*>(b.router().current());
  ASSERT_NE(ma, nullptr);
  ASSERT_NE(mb, nullptr);
  EXPECT_EQ(ma->mid(), mb->mid());
  EXPECT_FALSE(ma->mid().empty());
  ASSERT_TRUE(ma->playable());
  ASSERT_TRUE(mb->playable());
  MatchPresenter* pa = presenter(ma);
  MatchPresenter* pb = presenter(mb);
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);

  // Both keep their keys held until the match ends; both get the same result.
  // The roulette outlasts the server's lead, so a screen may open on a runner already out.
  bool a_read = false, b_read = false, a_out = false, b_out = false;
  ASSERT_TRUE(w.until(
      [&] {
        a_read = a_read || ma->input()["ax"] == 1;
        b_read = b_read || mb->input()["ax"] == -1;
        a_out = a_out || (!a_read && ma->eliminated());
        b_out = b_out || (!b_read && mb->eliminated());
        return ma->result_shown() && mb->result_shown();
      },
      60 * 400, 1.0 / 30));
  EXPECT_TRUE(a_read || a_out) << "the screen read the held key";
  EXPECT_TRUE(b_read || b_out);
  key(a, engine::Scancode::Right, false);
  key(b, engine::Scancode::Left, false);
  ASSERT_GE(ma->local_idx(), 0);
  ASSERT_GE(mb->local_idx(), 0);
  EXPECT_TRUE(!a_read || ma->inputs_sent() > 0) << "a key read is sent";
  EXPECT_TRUE(!b_read || mb->inputs_sent() > 0);
  const std::string mid = ma->mid();
  EXPECT_EQ(engine::str_of(ma->result(), "mid"), mid);
  EXPECT_EQ(ma->result()["mid"], mb->result()["mid"]);
  EXPECT_EQ(ma->result()["results"], mb->result()["results"]);

  // Both panels show the same standings: eight rows, the same places and podium; each names its
  // own player "KAMU" on the row of its place, and the other's row by name.
  const std::vector<int> places = panel_places(*pa);
  EXPECT_EQ(places.size(), 8u);
  EXPECT_EQ(places, panel_places(*pb)) << "both agree on places";
  EXPECT_EQ(pa->podium_steps(), pb->podium_steps());
  for (auto [me, p] : {std::pair{&aid, pa}, std::pair{&bid, pb}}) {
    int mine = 0;
    for (const Json& row : engine::arr_of(ma->result(), "results"))
      if (engine::str_of(row, "id") == *me) mine = static_cast<int>(engine::int_of(row, "place"));
    ASSERT_GT(mine, 0) << *me;
    ASSERT_GE(p->result_lines().size(), 2u);
    EXPECT_EQ(p->result_lines()[1], "Kamu peringkat #" + std::to_string(mine)) << *me;
    EXPECT_NE(std::find(p->result_lines().begin(), p->result_lines().end(),
                        "#" + std::to_string(mine) + "  KAMU"),
              p->result_lines().end())
        << *me;
  }
  ASSERT_NE(pa->back_button(), nullptr);
  ASSERT_NE(pa->again_button(), nullptr) << "the leader may start again";
  ASSERT_NE(pb->back_button(), nullptr);
  EXPECT_EQ(pb->again_button(), nullptr) << "a member only goes back";
  w.frames(1.0);
  ASSERT_TRUE(w.shot(a, "online_match_result_1280x720"));
  {
    // The winner's hero stands on the middle step: between where the stand-in disc would end
    // and the name tag the picture shows a many-coloured figure, not the veil.
    const Vec2 feet(0.33 * 1280, 720 - 150 - 170);
    const engine::Rect2 head(feet + Vec2(-50, -200), Vec2(100, 80));
    EXPECT_GT(colour_spread(a.last, head), 0.08) << "a hero, not a disc, on the #1 step";
  }

  // "MAIN LAGI" on A takes A back to the party room with the rematch id; B goes back with
  // "KEMBALI KE PARTY". A's next start sends rematch.
  a.tap(pa->again_button());
  b.tap(pb->back_button());
  ASSERT_TRUE(w.until([&] {
    return a.router().current_name() == "arena_party" && b.router().current_name() == "arena_party" &&
           !a.router().busy() && !b.router().busy();
  }));
  w.frames(1.0);
  sa = party_screen(a);
  sb = party_screen(b);
  ASSERT_NE(sa, nullptr);
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(sa->roulette(), nullptr) << "a finished match's screen does not show again";
  EXPECT_EQ(engine::str_of(sa->params(), "rematch_mid"), mid);
  EXPECT_FALSE(sb->params().contains("rematch_mid"));
  ASSERT_TRUE(w.until([&] { return engine::str_of(net(a).party(), "state") == "idle"; }));
  if (!party(b).local_member().ready) b.tap(sb->start_button());
  ASSERT_TRUE(w.until([&] { return party(b).local_member().ready; }));
  for (int i = 0; i < 3 && sa->params().contains("rematch_mid"); ++i) {
    a.tap(sa->start_button());
    w.until([&] { return party(a).local_member().ready && party(a).can_start(); }, 200);
  }
  EXPECT_FALSE(sa->params().contains("rematch_mid")) << "the rematch id is used once";
  ASSERT_TRUE(w.until([&] { return net(a).queue_state() == "searching"; }));
  for (const auto& [req, code] : a_errors) ADD_FAILURE() << req << ": " << code;
}

TEST(SocialOnline, ProfilesBlocksReEntryAndResume) {
  SocialWorld w;
  server::ServerOptions opt;
  opt.force_map = "mini_survival";
  opt.fill_wait = 600;
  ASSERT_TRUE(w.h.start_matches(opt));
  ScreenRig& a = w.rig({2400, 1080}, {"--fake-notch=80"}, true);
  // The drawer's connect row dials the test's server: "host:port" as typed.
  a.go("arena_party", {{"demo_members", 1}});
  PartyScreen* first = party_screen(a);
  first->open_drawer("Teman");
  w.frames(0.5);
  type_into(a, in_drawer<engine::LineEdit>(first, "ConnectField"),
            " 127.0.0.1:" + std::to_string(w.h.server->port()) + " ");
  a.tap(in_drawer(first, "Connect"));
  EXPECT_EQ(net(a).state(), "connecting");
  EXPECT_EQ(label_text(first->drawer()->body(), "ConnectStatus"),
            "Server Arena (uji lokal/LAN): Menghubungkan…");
  ASSERT_TRUE(w.until([&] { return net(a).is_online(); }));
  EXPECT_EQ(net(a).port(), w.h.server->port());
  w.frames(0.2);
  EXPECT_NE(in_drawer(first, "MyId"), nullptr) << "the drawer turned to its online tab";
  a.router().back();
  w.frames(0.5);
  ASSERT_TRUE(w.shot(a, "party_online_solo_2400x1080_notch"));
  a.go("lobby");
  Client& c = w.h.connect();
  ASSERT_FALSE(c.hello("Cici").is_null());
  // The arena token is kept in the game's own user folder, never beside the packaged data.
  EXPECT_TRUE(engine::exists(a.dir.file(NetClient::TOKEN_FILE)));
  EXPECT_FALSE(engine::exists(engine::data_path(NetClient::TOKEN_FILE)));
  a.go("arena_party", {{"drawer", "Tambah"}});
  PartyScreen* s = party_screen(a);
  ASSERT_NE(s->drawer(), nullptr) << "the drawer parameter opens it when online";
  EXPECT_EQ(s->drawer()->tab(), "Tambah");
  w.frames(0.5);

  // A search that finds nobody, then one that finds Cici.
  type_into(a, in_drawer<engine::LineEdit>(s, "SearchField"), "AR-NOBODY");
  a.tap(in_drawer(s, "Search"));
  ASSERT_TRUE(w.until([&] { return in_drawer(s, "NotFound") != nullptr; }));
  auto* f = in_drawer<engine::LineEdit>(s, "SearchField");
  EXPECT_EQ(f->text(), "AR-NOBODY") << "the field keeps its text over rebuilds";
  type_into(a, f, c.id);
  a.tap(in_drawer(s, "Search"));
  ASSERT_TRUE(w.until([&] { return in_drawer(s, "Profile_" + c.id) != nullptr; }));

  // Profiles: one dialog at a time.
  ASSERT_TRUE(w.tap_in_drawer(a, "Profile_" + c.id));
  ASSERT_TRUE(w.until([&] { return s->drawer()->profile_dialog() != nullptr; }));
  engine::Node* dlg = s->drawer()->profile_dialog();
  EXPECT_EQ(dlg->find_as<engine::Control>("Report"), nullptr) << "no interaction: no report";
  EXPECT_NE(dlg->find_as<engine::Control>("Block"), nullptr);
  net(a).request_player_profile(c.id);
  w.frames(0.5);
  EXPECT_EQ(s->drawer()->profiles_shown(), 1) << "a second profile shows nothing new";
  ASSERT_TRUE(w.shot(a, "profile_dialog_2400x1080_notch"));
  a.tap(dlg->find_as<engine::Control>("Block"));
  w.frames(0.3);
  EXPECT_EQ(s->drawer()->profile_dialog(), nullptr);
  ASSERT_TRUE(w.until([&] { return !engine::arr_of(net(a).social(), "blocked").empty(); }));
  ASSERT_TRUE(w.tap_in_drawer(a, "Tab_Teman"));
  ASSERT_TRUE(w.until([&] { return in_drawer(s, "Unblock_" + c.id) != nullptr; }));
  ASSERT_TRUE(w.tap_in_drawer(a, "Unblock_" + c.id));
  ASSERT_TRUE(w.until([&] { return engine::arr_of(net(a).social(), "blocked").empty(); }));

  // Public rooms: the note shows only after a list arrived, and is forgotten on reconnect.
  ASSERT_TRUE(w.tap_in_drawer(a, "Tab_Kode"));
  EXPECT_EQ(in_drawer(s, "NoRooms"), nullptr);
  ASSERT_TRUE(w.tap_in_drawer(a, "FindRooms"));
  ASSERT_TRUE(w.until([&] { return in_drawer(s, "NoRooms") != nullptr; }));
  EXPECT_NE(in_drawer(s, "ToggleVisibility"), nullptr) << "a solo leader may list the room";
  EXPECT_EQ(in_drawer(s, "Leave"), nullptr) << "no leaving a party of one";
  w.frames(0.2);
  ASSERT_TRUE(w.shot(a, "drawer_online_Kode_2400x1080_notch"));
  // A report the server took is confirmed by a toast.
  net(a).handle_packet(engine::dump_json(Json{{"t", "ok"}, {"req", "report"}}));
  w.frames(0.1);
  {
    const auto t = toast_texts(a);
    EXPECT_NE(std::find(t.begin(), t.end(), "Laporan diterima."), t.end());
  }
  // A new connection forgets the room list until a new one arrives.
  net(a).disconnect_net();
  w.frames(0.2);
  ASSERT_TRUE(w.online(a));
  ASSERT_TRUE(w.until([&] { return in_drawer(s, "MakeCode") != nullptr; }));
  EXPECT_EQ(in_drawer(s, "NoRooms"), nullptr);

  // Errors become toasts: an unknown code, and the stored-result request.
  net(a).handle_packet(engine::dump_json(
      Json{{"t", "error"}, {"req", "rematch"}, {"code", "not_allowed"}}));
  net(a).handle_packet(engine::dump_json(
      Json{{"t", "error"}, {"req", "last_match_result"}, {"code", "not_found"}}));
  net(a).handle_packet(engine::dump_json(
      Json{{"t", "error"}, {"req", "search"}, {"code", "not_found"}}));
  w.frames(0.1);
  const std::vector<std::string> toasts = toast_texts(a);
  for (const char* want : {"Gagal: not_allowed", "Hasil pertandingan belum tersedia.",
                           "Pemain tidak ditemukan."})
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), want), toasts.end()) << want;

  // Re-entering during a search shows the panel again; the leader gets "Batal".
  a.router().back();
  w.frames(0.5);
  a.tap(s->start_button());  // readies
  ASSERT_TRUE(w.until([&] { return party(a).local_member().ready; }));
  a.tap(s->start_button());  // queues
  ASSERT_TRUE(w.until([&] { return s->queue_panel() != nullptr; }));
  a.go("lobby");
  a.go("arena_party");
  s = party_screen(a);
  ASSERT_NE(s->queue_panel(), nullptr);
  EXPECT_NE(s->queue_panel()->find_as<engine::Control>("CancelQueue"), nullptr);
  w.frames(0.3);
  a.tap(s->queue_panel()->find_as<engine::Control>("CancelQueue"));
  ASSERT_TRUE(w.until([&] { return s->queue_panel() == nullptr; }));
  EXPECT_EQ(net(a).queue_state(), "cancelled");

  // match_resume goes straight to the match screen, without the roulette.
  net(a).handle_packet(engine::dump_json(Json{{"t", "match_resume"},
                                              {"match_id", "M-RESUME"},
                                              {"map_id", "mini_survival"},
                                              {"pool", Json::array({"mini_survival"})},
                                              {"roster", Json::array()}}));
  EXPECT_EQ(s->roulette(), nullptr);
  ASSERT_TRUE(w.until([&] { return a.router().current_name() == "online_arena"; }));
  EXPECT_EQ(engine::str_of(engine::obj_of(a.router().current_params(), "match"), "match_id"),
            "M-RESUME");
}

}  // namespace
}  // namespace tumblo::test
