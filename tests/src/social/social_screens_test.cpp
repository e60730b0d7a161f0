// The social screens without a server: the map roulette's phases, timing, confetti, pictures and
// fallbacks; the party slot's rebuilds; the party screen and the drawer offline, back handling,
// one drawer per host and the connect row's bad ports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/arena/sim/arena_def.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/online/net_client.hpp"
#include "src/online/party.hpp"
#include "src/services/settings.hpp"
#include "src/social/party_slot.hpp"
#include "src/ui/menu_stage.hpp"
#include "tests/src/app/menu_stage_probe.hpp"
#include "tests/src/social/social_fixture.hpp"

namespace tumblo::test {
namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

// A ScreenRig runs the screens frame by frame while the tests tap controls, emit signals or feed
// server messages by hand, then read back state, label texts, node identity and pixels of rendered
// shots. The usual order is rig, lobby, fed messages, then the screen, because several checks
// depend on what the client already holds when the screen opens. Nodes belong to the tree, so the
// raw pointers used here last only until the node is freed or its screen is left. The position of
// "sky_dash" at index 2 of this pool feeds the expected target cards below.
const Json POOL = Json::array({"block_panic", "lava_tower", "sky_dash", "ball_meadow"});

// Builds exactly eight entries: four written out and four from the loop, with skins 36, 42, 48 and
// 54. One entry lacks a name and one lacks a skin, so the strip is drawn with both gaps present.
Json roster8(const std::string& me) {
  Json r = Json::array();
  r.push_back({{"id", me}, {"name", "Aku"}, {"skin", 30}, {"bot", false}});
  r.push_back({{"id", "AR-BBBBBB"}, {"name", "Budi"}, {"skin", 59}, {"bot", false}});
  r.push_back({{"id", "AR-CCCCCC"}, {"skin", 42}, {"bot", false}});  // no name
  r.push_back({{"id", "bot_1"}, {"name", "Bot Satu"}, {"bot", true}});  // no skin
  for (int i = 2; i < 6; ++i)
    r.push_back({{"id", "bot_" + std::to_string(i)}, {"name", "Bot " + std::to_string(i)},
                 {"skin", 24 + 6 * i}, {"bot", true}});
  return r;
}

// Fills the roulette before adding it to the current screen, so its map, pool and roster are in
// place when it enters the tree. The tree owns the node and the returned pointer only borrows it.
// The frame at the end runs the tree once with the new node in it.
MapRoulette* place_roulette(ScreenRig& r, const std::string& map, Json pool, Json roster,
                            bool manual = false) {
  auto m = std::make_unique<MapRoulette>();
  m->map_id = map;
  m->pool = std::move(pool);
  m->roster = std::move(roster);
  m->local_id = "AR-AAAAAA";
  // With processing off, rig frames no longer drive the roulette, and its clock moves through the
  // test's own step calls.
  if (manual) m->set_processing(false);
  MapRoulette* out = r.router().current()->add_child(std::move(m));
  r.frames(1.0 / 60);
  return out;
}

// Steps a roulette on a fixed 1/60 s step until it finishes; answers the time it took.
double run_to_finish(MapRoulette* m, int* finishes) {
  // The lambda keeps the caller's pointer, so the counter must outlive any later finish of this
  // roulette.
  m->finished.connect(m, [finishes](const std::string&) { ++*finishes; });
  const double start = m->time();
  // The limit of 720 steps, 12 simulated seconds, ends the loop for a roulette that never
  // finishes. The count then stays 0 and the caller's check fails instead of hanging.
  for (int i = 0; i < 60 * 12 && *finishes == 0; ++i) m->step(1.0 / 60);
  return m->time() - start;
}

// The name serves twice, as the suffix of the picture files and as the test's name, where
// GoogleTest allows only letters, digits and underscores.
struct RouletteShot {
  const char* name;
  Vec2 size;
  std::vector<std::string> args;
};

class RouletteRender : public ::testing::TestWithParam<RouletteShot> {};

// Looks at one running roulette at 2, 5 and 7 seconds of its own clock, once in each phase before
// the finish. The phase checks are ASSERTs because the pixel areas that follow only make sense in
// that phase.
TEST_P(RouletteRender, SpinRevealAndCount) {
  const RouletteShot& p = GetParam();
  ScreenRig r(p.size, p.args, true);
  r.to_lobby();
  MapRoulette* m = place_roulette(r, "sky_dash", POOL, roster8("AR-AAAAAA"));
  const Vec2 view = m->size();
  // The point the cards are centred on, from which the areas below are measured. On a 1280x720
  // view it is (640, 316.8).
  const Vec2 C(view.x / 2, view.y * 0.44);
  // place_roulette has already run a frame, so the time that has passed is subtracted to land on
  // the absolute moment.
  r.frames(2.0 - m->time());
  ASSERT_EQ(m->phase(), "spin");
  EXPECT_GT(m->offset(), 0);
  EXPECT_LT(m->offset(), m->target_offset());
  EXPECT_GT(m->clicks(), 3) << "a click per card passing the pointer";
  ASSERT_TRUE(r.shot(std::string("roulette_2s_") + p.name));
  EXPECT_TRUE(r.has_color(engine::Rect2(C.x - 240, 22, 480, 68), Color::hex("ff4f9a"), 0.08))
      << "banner";
  r.frames(5.0 - m->time());
  ASSERT_EQ(m->phase(), "reveal");
  // Exact equality is wanted: in the reveal the offset is the target itself, not a value still
  // easing towards it.
  EXPECT_DOUBLE_EQ(m->offset(), m->target_offset());
  EXPECT_EQ(m->sequence()[static_cast<size_t>(m->target_index())], "sky_dash");
  ASSERT_TRUE(r.shot(std::string("roulette_5s_") + p.name));
  // The chosen card's gold frame left and right of the centre, the gold title and rule below.
  const double half = MapRoulette::CARD.x * 1.34 / 2;
  // The card is drawn 1.34 times its size here. Both strips are 16 pixels wide and mirror each
  // other, reaching 14 pixels outside the card's edge and 2 inside it.
  EXPECT_TRUE(r.has_color(engine::Rect2(C.x - half - 14, C.y - 20, 16, 40), Color::hex("ffc93c"), 0.1));
  EXPECT_TRUE(r.has_color(engine::Rect2(C.x + half - 2, C.y - 20, 16, 40), Color::hex("ffc93c"), 0.1));
  // This violet is what a card without a picture is painted with, as the unlisted-id test below
  // checks, so its absence here means the picture was drawn.
  EXPECT_FALSE(r.has_color(engine::Rect2(C.x - 60, C.y - 60, 120, 60), Color::hex("6a4bc4"), 0.03))
      << "the chosen card shows its picture";
  const double ty = C.y + 0.75 * MapRoulette::CARD.y + 46;
  EXPECT_TRUE(r.has_color(engine::Rect2(C.x - 150, ty - 20, 300, 40), Color::hex("ffc93c"), 0.1));
  EXPECT_TRUE(r.has_color(engine::Rect2(C.x - 220, ty + 30, 440, 32), Color(1, 1, 1, 1), 0.05))
      << "rule line";
  r.frames(7.0 - m->time());
  ASSERT_EQ(m->phase(), "count");
  // The roulette ends at 8.1 s, so at 7 s about 1.1 s remain and the count still reads 2.
  EXPECT_EQ(m->count(), 2);
  ASSERT_TRUE(r.shot(std::string("roulette_7s_") + p.name));
  EXPECT_TRUE(r.has_color(engine::Rect2(view.x - 130, C.y - 10, 20, 20), Color::hex("ff4f9a"), 0.1))
      << "count disc";
  // The roster strip: the local player's orange ring at the first head.
  const double x0 = view.x / 2 - 7 * 92 / 2.0;
  // Eight heads stand 92 pixels apart around the middle, so the first centre is 322 pixels left of
  // it: x = 318 on a 1280 wide view. The local player has the first entry of roster8, with the
  // same id as local_id.
  EXPECT_TRUE(r.has_color(engine::Rect2(x0 - 36, view.y - 112, 72, 72), Color::hex("ff9a3c"), 0.1));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RouletteRender,
    ::testing::Values(RouletteShot{"1280x720", {1280, 720}, {}},
                      RouletteShot{"2400x1080_notch", {2400, 1080}, {"--fake-notch=80"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case steps its own roulette by hand from the first phase past the finish, so the expected
// times do not depend on how fast the test machine runs.
TEST(MapRoulette, TimingConfettiAndFallbacks) {
  ScreenRig r;
  r.to_lobby();
  struct Case {
    const char* what;
    bool reduced;
    std::string map;
    Json pool;
    double finish;
    size_t confetti;
    // Index into the repeated sequence. With four maps the target lies in the fifth run: 4 * 4 + 2
    // = 18 for "sky_dash". A map that the pool lacks lands on that run's first card, 16, and a
    // pool with no usable entry gives 0.
    int target;
  };
  // Reduced motion skips the spin and starts in the reveal, with 30 pieces instead of 120. A pool
  // holding a number, an object and a null ends up the same as an empty one.
  const Case cases[] = {
      {"normal", false, "sky_dash", POOL, 8.1, 120, 4 * 4 + 2},
      {"reduced motion", true, "sky_dash", POOL, 3.7, 30, 4 * 4 + 2},
      {"map missing from the pool", false, "windy_ridge", POOL, 8.1, 120, 4 * 4},
      {"empty pool", false, "sky_dash", Json::array(), 8.1, 120, 0},
      {"pool of junk", false, "x", Json::array({1, Json::object(), nullptr}), 8.1, 120, 0},
  };
  for (const Case& c : cases) {
    r.reduce_motion(c.reduced);
    MapRoulette* m = place_roulette(r, c.map, c.pool, Json::array(), true);
    EXPECT_EQ(m->target_index(), c.target) << c.what;
    EXPECT_EQ(m->phase(), c.reduced ? "reveal" : "spin") << c.what;
    int finishes = 0;
    std::string got;
    // A second listener beside the counter that run_to_finish adds. It keeps the reported id,
    // which has to be the map asked for even if no card in the pool carries it.
    m->finished.connect(m, [&got](const std::string& id) { got = id; });
    // Confetti right after the reveal starts.
    for (int i = 0; i < 600 && m->phase() == "spin"; ++i) m->step(1.0 / 60);
    // With reduced motion the loop above does not run at all, since the roulette is already in the
    // reveal, and the pieces must exist without a single step.
    EXPECT_EQ(m->confetti().size(), c.confetti) << c.what;
    const double took = m->time() + run_to_finish(m, &finishes);
    EXPECT_EQ(finishes, 1) << c.what;
    // Both times are whole numbers of 1/60 s steps, 486 for 8.1 s and 222 for 3.7 s, which is why
    // the tolerance can be this small.
    EXPECT_NEAR(took, c.finish, 1e-6) << c.what;
    EXPECT_EQ(got, c.map) << c.what;
    EXPECT_EQ(m->phase(), "done");
    // Two more seconds after the end show that further steps do not emit the signal again and that
    // the confetti list runs empty.
    for (int i = 0; i < 120; ++i) m->step(1.0 / 60);
    EXPECT_EQ(finishes, 1) << c.what << ": finished only once";
    EXPECT_TRUE(m->confetti().empty()) << c.what << ": every piece lands or ends";
    // The roulette goes before the next round begins, while the two locals that its listeners
    // refer to are still in scope.
    m->queue_free();
    r.frames(1.0 / 60);
  }
  r.reduce_motion(false);
}

// The pool alternates two ids 20,000 times. It is cut to as many entries as the catalogue has
// maps, with the duplicates kept, and that cut pool is then repeated REPEATS times. "sky_dash"
// first appears at index 1, hence a target of 4 * maps + 1.
TEST(MapRoulette, AnOversizedPoolAndRosterAreCutToTheMapsAndTheMatch) {
  ScreenRig r;
  r.to_lobby();
  Json pool = Json::array(), roster = Json::array();
  for (int i = 0; i < 20000; ++i) {
    pool.push_back(i % 2 ? "sky_dash" : "block_panic");
    roster.push_back({{"id", "p" + std::to_string(i)}, {"name", "N"}, {"bot", true}});
  }
  MapRoulette* m = place_roulette(r, "sky_dash", pool, roster, true);
  const size_t maps = sim::ArenaCatalog::packaged().index().size();
  // With an empty catalogue the size checks below would compare zero with zero and prove nothing.
  ASSERT_GT(maps, 0u);
  EXPECT_EQ(m->sequence().size(), static_cast<size_t>(MapRoulette::REPEATS) * maps);
  EXPECT_EQ(m->target_index(), 4 * static_cast<int>(maps) + 1);
  EXPECT_EQ(m->roster.size(), protocol::MATCH_SIZE);
  int finishes = 0;
  run_to_finish(m, &finishes);
  EXPECT_EQ(finishes, 1);
}

// The picture path is made only for ids found in the catalogue. Any other id, such as one with
// parent directories in it, gets an empty path and is shown as its own title, so text from a
// message does not end up in a file name.
TEST(MapRoulette, CardPicturesOnlyForListedIdsAndTitles) {
  ScreenRig r;
  r.to_lobby();
  MapRoulette* m = place_roulette(r, "sky_dash", POOL, Json::array(), true);
  struct Case {
    const char* id;
    const char* path;
    const char* title;
  };
  const Case cases[] = {
      {"sky_dash", "assets/arena/cards/sky_dash.jpg", "Lari Langit"},
      {"../../secret", "", "../../secret"},
      {"unknown_map", "", "unknown_map"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m->card_path(c.id), c.path) << c.id;
    EXPECT_EQ(m->title_of(c.id), c.title) << c.id;
  }
  EXPECT_EQ(m->mode_of("ball_meadow"), "team_ball");
}

// Opens the card file of each map in the packaged index, checks its size and that it holds a real
// motif, and copies it into a contact sheet. Adding a map without its picture fails here.
TEST(MapCards, EveryPackagedMapHasItsCard) {
  const sim::ArenaCatalog cat = sim::ArenaCatalog::packaged();
  const auto index = cat.index();
  ASSERT_FALSE(index.empty());
  // A contact sheet of every card at its drawn size, for looking at.
  engine::Image sheet(4 * 334, static_cast<int>((index.size() + 3) / 4) * 210);
  // Running number of the card, which gives its cell: column n % 4, row n / 4. Cells are 334x210
  // for a picture of 330x206, leaving a 4 pixel gap, and the row count is rounded up, so five maps
  // get two rows.
  int n = 0;
  for (const auto& e : index) {
    const std::string rel = std::string(MapRoulette::CARDS_DIR) + e.id + ".jpg";
    const auto img = engine::load_png(engine::asset_path(rel));  // stb reads JPEG too
    // Has to be an ASSERT, since the optional is dereferenced right after it.
    ASSERT_TRUE(img.has_value()) << rel;
    EXPECT_EQ(img->width, 660) << rel;
    EXPECT_EQ(img->height, 412) << rel;
    // The landmark in the middle stands out from the sky at the top corner.
    const Color sky = img->get_pixel(8, 8);
    // The loops below take a 35 by 35 grid, 1225 samples, from the middle of the picture. More
    // than 306 of them must differ from the sky.
    int differ = 0, all = 0;
    for (int y = 100; y < 240; y += 4)
      for (int x = 260; x < 400; x += 4, ++all) {
        const Color p = img->get_pixel(x, y);
        // The three channel differences are summed, and the comparison adds 1 when the sum is
        // above 0.25.
        differ += std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) > 0.25;
      }
    EXPECT_GT(differ, all / 4) << rel;
    // Taking every second pixel halves 660x412 to the 330x206 of a cell.
    for (int y = 0; y < 206; ++y)
      for (int x = 0; x < 330; ++x)
        sheet.set_pixel((n % 4) * 334 + x, (n / 4) * 210 + y, img->get_pixel(x * 2, y * 2));
    ++n;
  }
  const auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "screens";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(engine::save_png((dir / "arena_cards_sheet.png").string(), sheet));
}

// The id is in the pool, so a card for it exists in the sequence, but the catalogue does not know
// it. Reduced motion opens straight in the reveal, which puts that card in the centre after a
// short wait.
TEST(MapRoulette, UnlistedIdsDrawTheVioletCardWithTheirIdAsText) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  r.reduce_motion(true);
  MapRoulette* m = place_roulette(r, "../evil", Json::array({"../evil"}), Json::array());
  r.frames(0.2);
  ASSERT_TRUE(r.shot("roulette_unlisted_card"));
  const Vec2 C(m->size().x / 2, m->size().y * 0.44);
  EXPECT_TRUE(r.has_color(engine::Rect2(C.x - 100, C.y - 60, 200, 40), Color::hex("6a4bc4"), 0.08));
  EXPECT_EQ(m->title_of("../evil"), "../evil");
}

// The slot is made with index 2 and calls itself "Slot 3", as indices count from zero and the text
// from one. The counters prove that readiness, level and leadership only change the labels and do
// not rebuild the hero.
TEST(PartySlot, HeroRebuildsOnlyOnArrivalSkinOrOutfit) {
  ScreenRig r;
  r.to_lobby();
  auto* slot = r.router().current()->add_child(std::make_unique<PartySlot>(2));
  slot->set_size(Vec2(260, 420));
  r.frames(0.1);
  EXPECT_FALSE(slot->is_filled());
  EXPECT_EQ(label_text(slot, "Name"), "Undang Teman");
  EXPECT_EQ(slot->status(), "Slot 3 kosong");
  PartyMember m;
  m.id = "AR-AAAAAA";
  m.name = "Ana";
  m.skin = 30;
  m.level = 4;
  struct Step {
    const char* what;
    std::function<void(PartyMember&)> change;
    bool empty;
    // Both are running totals since the slot was made, not amounts per step.
    int rebuilds, entries;
    const char* status;
  };
  // The steps build on each other, because each change edits the same member. The last row
  // therefore brings back a leader with skin 42 and a crown, and that return costs a fourth
  // rebuild and a second entry although nothing about the member changed.
  const Step steps[] = {
      {"arrives", [](PartyMember&) {}, false, 1, 1, "Belum Siap  •  Lv 4"},
      {"readies", [](PartyMember& x) { x.ready = true; }, false, 1, 1, "✓ Siap  •  Lv 4"},
      {"levels up", [](PartyMember& x) { x.level = 5; }, false, 1, 1, "✓ Siap  •  Lv 5"},
      {"leads", [](PartyMember& x) { x.leader = true; }, false, 1, 1, "Ketua  •  Lv 5"},
      {"new skin", [](PartyMember& x) { x.skin = 42; }, false, 2, 1, "Ketua  •  Lv 5"},
      {"new outfit", [](PartyMember& x) { x.outfit = {{"hat", "crown"}}; }, false, 3, 1,
       "Ketua  •  Lv 5"},
      {"same again", [](PartyMember&) {}, false, 3, 1, "Ketua  •  Lv 5"},
      {"leaves", [](PartyMember&) {}, true, 3, 1, "Slot 3 kosong"},
      {"returns", [](PartyMember&) {}, false, 4, 2, "Ketua  •  Lv 5"},
  };
  for (const Step& s : steps) {
    s.change(m);
    // A default-made member, without an id, is how a slot is told that it is empty.
    slot->set_member(s.empty ? PartyMember{} : m);
    EXPECT_EQ(slot->hero_rebuilds(), s.rebuilds) << s.what;
    EXPECT_EQ(slot->entries(), s.entries) << s.what;
    EXPECT_EQ(slot->status(), s.status) << s.what;
    EXPECT_EQ(slot->stage()->hero_visible(), !s.empty) << s.what;
    EXPECT_EQ(slot->find_as<engine::Control>("Invite")->visible(), s.empty) << s.what;
  }
  EXPECT_TRUE(slot->find_as<engine::Control>("Crown")->visible());
  EXPECT_EQ(slot->stage()->skin(), 42);
  // A filled card's press does nothing; a free one asks for an invitation.
  int invites = 0;
  // Connected after the steps, so the count covers the presses below and nothing earlier.
  slot->invite_pressed.connect(slot, [&invites](int i) {
    EXPECT_EQ(i, 2);
    ++invites;
  });
  // The signal is emitted directly, without a tap, so the result does not depend on layout or on
  // what lies above the card. Once the slot is cleared, the card and the "Invite" button ask once
  // each, which makes two.
  slot->find_as<engine::Button>("Card")->pressed.emit();
  EXPECT_EQ(invites, 0);
  slot->clear();
  slot->find_as<engine::Button>("Card")->pressed.emit();
  slot->find_as<engine::Button>("Invite")->pressed.emit();
  EXPECT_EQ(invites, 2);
}

// Walks one offline visit from the first layout through the start press, the mode switch and the
// drawer's tabs to the two ways of closing the drawer. The parts share one screen, so each must
// leave it as the next expects it.
TEST(PartyScreenOffline, LayoutDrawerTabsAndBack) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  r.go("arena_party", {{"demo_members", 1}});
  PartyScreen* s = party_screen(r);
  ASSERT_NE(s, nullptr);
  NetClient* net = NetClient::get(r.tree);
  EXPECT_EQ(net->state(), "offline") << "demo_members keeps the screen from dialling";
  EXPECT_EQ(label_text(s, "BadgeText"), "Party 1/4");
  EXPECT_EQ(label_text(s, "Hint"), "Ajak teman atau mulai solo");
  EXPECT_EQ(label_text(s, "ConnectionText"), "Offline");
  EXPECT_EQ(s->start_caption_text(), "MULAI");
  EXPECT_EQ(label_text(s, "ModeValue"), "Casual Online");
  EXPECT_TRUE(s->slots()[0]->is_filled());
  EXPECT_FALSE(s->slots()[1]->is_filled());
  r.frames(1.0);
  ASSERT_TRUE(r.shot("party_offline_1280x720"));
  // Every control lies inside the screen.
  for (const char* name : {"Start", "ModeButton", "ModeInfo", "SideMenu", "ConnectionPill"}) {
    auto* c = s->find_as<engine::Control>(name);
    ASSERT_NE(c, nullptr) << name;
    // Global rectangles are compared with the view size, with half a pixel of room for rounding on
    // the far edges.
    const engine::Rect2 g = c->global_rect();
    EXPECT_GE(g.position.x, 0) << name;
    EXPECT_GE(g.position.y, 0) << name;
    EXPECT_LE(g.end().x, 1280.5) << name;
    EXPECT_LE(g.end().y, 720.5) << name;
  }
  // The start press offline offers the practice arena.
  r.tap(s->start_button());
  r.frames(0.3);
  engine::Node* dialogs = r.router().app()->dialogs();
  ASSERT_FALSE(dialogs->children().empty());
  // Back closes the offer, and half a second passes before the next tap goes to the screen.
  r.router().back();
  r.frames(0.5);

  // The mode switch.
  r.tap(s->find_as<engine::Control>("ModeButton"));
  // The first press leaves online mode and the second returns to it, so the rest of the test runs
  // in the mode it started in.
  EXPECT_EQ(label_text(s, "ModeValue"), "Latihan Offline");
  EXPECT_EQ(label_text(s, "InfoTitle"), "Latihan Offline");
  r.tap(s->find_as<engine::Control>("ModeButton"));
  EXPECT_EQ(Party::get(r.tree)->mode, "online");

  // The drawer: one per host, each offline tab, back closes only the drawer.
  r.tap(s->find_as<engine::Control>("Tile_Teman"));
  r.frames(0.4);
  FriendsDrawer* d = s->drawer();
  ASSERT_NE(d, nullptr);
  // A second request while the drawer is open answers the same drawer, even when it names another
  // tab.
  EXPECT_EQ(s->open_drawer("Tambah"), d);
  int drawers = 0;
  // Counts the direct children of the screen by type. The cast gives null for other nodes, so the
  // comparison adds 0 for them.
  for (const auto& c : s->children()) drawers += dynamic_cast<FriendsDrawer*>(c.get()) != nullptr;
  EXPECT_EQ(drawers, 1);
  r.frames(0.1);
  struct Tab {
    const char* tab;
    const char* text;
  };
  const Tab tabs[] = {
      {"Teman", "Belum terhubung ke server Arena. Daftar teman, status, dan undangan aktif "
                "setelah terhubung."},
      {"Tambah", "Cari teman berdasarkan Player ID."},
      {"Permintaan", "Permintaan pertemanan muncul di sini setelah terhubung ke server."},
      {"Kode", "Kode party dibuat oleh server dan berlaku sementara. Bagikan ke teman supaya "
               "mereka bisa bergabung."},
  };
  // The tabs are reached by tapping their buttons, and the text is searched in the drawer's body
  // only, so a label of the same name elsewhere on the screen cannot satisfy the check.
  for (const Tab& t : tabs) {
    r.tap(in_drawer(s, std::string("Tab_") + t.tab));
    r.frames(0.3);
    EXPECT_EQ(d->tab(), t.tab);
    EXPECT_EQ(label_text(d->body(), "Offline"), t.text) << t.tab;
    ASSERT_TRUE(r.shot(std::string("drawer_offline_") + t.tab));
  }
  // Either way of refusing a search without a connection passes: no button at all or a disabled
  // one.
  EXPECT_TRUE(in_drawer<engine::Button>(s, "Search") == nullptr ||
              in_drawer<engine::Button>(s, "Search")->disabled());
  r.router().back();
  r.frames(0.5);
  EXPECT_EQ(r.router().current_name(), "arena_party") << "back closed only the drawer";
  EXPECT_EQ(s->drawer(), nullptr);
  // A press on the dimmed area closes it too.
  s->open_drawer("Teman");
  r.frames(0.5);
  r.tap(Vec2(1200, 400));
  r.frames(0.5);
  EXPECT_EQ(s->drawer(), nullptr);
  EXPECT_EQ(r.router().current_name(), "arena_party");
}

// Turned upright with the largest interface scale the room re-arranges (side tiles under the
// podiums, the mode info over the two bottom buttons) and keeps what it shows and an open drawer;
// turned back it is the landscape room again.
TEST(PartyScreenOffline, TurnedUprightAtTheLargestScaleAndBack) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  r.go("arena_party", {{"demo_members", 2}});
  PartyScreen* s = party_screen(r);
  ASSERT_NE(s, nullptr);
  r.frames(0.5);
  const std::string badge = label_text(s, "BadgeText");
  // Recorded instead of assumed: a second demo member exists only where demo members are allowed.
  // The later checks compare with this value and so hold in both kinds of build.
  const bool second = s->slots()[1]->is_filled();
  FriendsDrawer* d = s->open_drawer("Teman");
  r.frames(0.5);
  EXPECT_NE(dynamic_cast<engine::VBoxContainer*>(s->find("SideMenu")), nullptr);
  // Scale and size both change before the next frame, and the screen must answer with one
  // rearrangement, not two.
  r.gui->set_ui_scale(1.2);
  r.gui->set_size({720, 1280});
  r.frames(0.5);
  // Settles the layout before any global rectangle is read.
  r.gui->update_layout();
  EXPECT_EQ(s->rearrangements(), 1);
  EXPECT_EQ(s->arranged_class(), 2);
  EXPECT_NE(dynamic_cast<engine::GridContainer*>(s->find("SideMenu")), nullptr);
  EXPECT_EQ(s->drawer(), d) << "the drawer stays open above the room";
  EXPECT_EQ(label_text(s, "BadgeText"), badge);
  EXPECT_EQ(s->slots()[1]->is_filled(), second);
  // The limits are asked from the gui and not written as 720x1280, because the interface scale is
  // 1.2 at this point.
  const engine::Vec2 view = r.gui->visible_size();
  for (const char* name : {"Start", "ModeButton", "ModeInfo", "SideMenu", "ConnectionPill", "Wave"}) {
    auto* c = s->find_as<engine::Control>(name);
    ASSERT_NE(c, nullptr) << name;
    const engine::Rect2 g = c->global_rect();
    EXPECT_GE(g.position.x, -0.5) << name;
    EXPECT_LE(g.end().x, view.x + 0.5) << name;
    EXPECT_LE(g.end().y, view.y + 0.5) << name;
  }
  auto* info = s->find_as<engine::Control>("ModeInfo");
  EXPECT_LE(info->global_rect().end().y, s->start_button()->global_rect().position.y)
      << "the info over the buttons";
  r.gui->set_ui_scale(1.0);
  r.gui->set_size({1280, 720});
  r.frames(0.5);
  EXPECT_EQ(s->arranged_class(), 0);
  EXPECT_NE(dynamic_cast<engine::VBoxContainer*>(s->find("SideMenu")), nullptr);
  EXPECT_EQ(s->start_caption_text(), "MULAI");
}

// Three members with the player included leave two demo members, neither of them ready, which
// gives the "2" in the hint. The drawer's tools then ready both, fill the party to four and clear
// it back to the player alone.
TEST(PartyScreenOffline, DemoMembersInDebugBuilds) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  // Party is fetched from the tree, so this question can only be asked once the rig exists.
  if (!Party::get(r.tree)->demo_allowed()) GTEST_SKIP() << "demo members exist in debug builds";
  r.go("arena_party", {{"demo_members", 3}, {"demo_ready", false}, {"drawer", "Teman"}});
  PartyScreen* s = party_screen(r);
  EXPECT_EQ(label_text(s, "BadgeText"), "Party 3/4");
  EXPECT_EQ(label_text(s, "Hint"), "Menunggu 2 anggota Siap");
  EXPECT_EQ(s->slots()[1]->status(), "Belum Siap  •  demo");
  ASSERT_NE(s->drawer(), nullptr);
  r.frames(0.5);
  ASSERT_NE(in_drawer(s, "DemoTools"), nullptr);
  ASSERT_TRUE(r.shot("drawer_offline_demo_tools"));
  // Start while a demo member is not ready only asks to wait.
  s->press_start();
  r.frames(0.1);
  EXPECT_TRUE(r.router().app()->dialogs()->children().empty());
  // Some rows lie below the fold of the drawer's scroller: their buttons are pressed directly.
  auto press = [&](const char* name) {
    r.frames(0.1);
    // Looked up again on each press, since the press before it may have rebuilt the drawer's rows.
    auto* b = in_drawer<engine::Button>(s, name);
    // Inside a lambda a failed ASSERT leaves only the lambda, so the test itself goes on with the
    // next press.
    ASSERT_NE(b, nullptr) << name;
    b->pressed.emit();
    r.frames(0.1);
  };
  press("DemoReady_1");
  press("DemoReady_2");
  EXPECT_EQ(label_text(s, "Hint"), "Semua anggota siap!");
  press("AddDemo");
  EXPECT_EQ(Party::get(r.tree)->size(), 4u);
  EXPECT_TRUE(in_drawer<engine::Button>(s, "AddDemo")->disabled()) << "full";
  press("ClearDemo");
  EXPECT_EQ(Party::get(r.tree)->size(), 1u);
}

// Covers zero, a number above 65535, letters and an empty port. Each must leave a note in the
// drawer and leave the client offline with its port unchanged.
TEST(PartyScreenOffline, ConnectRowRefusesBadPorts) {
  ScreenRig r;
  r.to_lobby();
  r.go("arena_party", {{"demo_members", 1}, {"drawer", "Teman"}});
  PartyScreen* s = party_screen(r);
  NetClient* net = NetClient::get(r.tree);
  // The drawer parameter needs an online client, or demo members (debug builds).
  EXPECT_EQ(s->drawer() != nullptr, Party::get(r.tree)->demo_allowed());
  // Opens the drawer where the parameter above did not. Where it did, this answers the one already
  // open, so the rest runs in both kinds of build.
  s->open_drawer("Teman");
  r.frames(0.5);
  auto* f = in_drawer<engine::LineEdit>(s, "ConnectField");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text(), "127.0.0.1:7350");
  for (const char* bad : {"127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:port", "127.0.0.1:"}) {
    // Fetched anew for each bad text, so that no pointer from before the last "Connect" press is
    // used.
    f = in_drawer<engine::LineEdit>(s, "ConnectField");
    type_into(r, f, bad);
    r.tap(in_drawer(s, "Connect"));
    r.frames(0.1);
    EXPECT_EQ(s->drawer()->connect_note(), "Port tidak valid.") << bad;
    EXPECT_EQ(label_text(s->drawer()->body(), "ConnectStatus"),
              "Server Arena (uji lokal/LAN): Port tidak valid.")
        << bad;
    EXPECT_EQ(net->state(), "offline") << bad << " dialled nothing";
    EXPECT_EQ(net->port(), 7350) << bad;
  }
}

// Net fed by hand: a welcome, then a party led by this player.
void fake_online(ScreenRig& r, bool leader) {
  // The welcome comes first and gives the client its own id. The party message that follows lists
  // the same id, which is how the player's own card can be told from the other one.
  feed(r, {{"t", "welcome"}, {"id", "AR-AAAAAA"}, {"token", ""}});
  // Readiness follows leadership: whichever of the two leads is ready and the other is not. With
  // the player as leader, one member is still missing.
  Json me = {{"id", "AR-AAAAAA"}, {"name", "Ana"}, {"leader", leader}, {"ready", leader},
             {"connected", true}, {"skin", 30}, {"level", 2}};
  Json other = {{"id", "AR-BBBBBB"}, {"name", "Budi"}, {"leader", !leader}, {"ready", !leader},
                {"connected", true}, {"skin", 36}, {"level", 3}};
  feed(r, {{"t", "party"}, {"id", "P1"}, {"leader", leader ? "AR-AAAAAA" : "AR-BBBBBB"},
           {"members", Json::array({me, other})}, {"state", "idle"}, {"public", false}});
}

// Each podium is checked three ways: the settings of its 3D view, the share of drawn pixels in its
// own picture, and the colours of the finished screen. All of them need a graphics device, so the
// test skips without one.
TEST(PartyScreenFed, TwoMembersStandInThreeDAndFreePodiumsShowNoHero) {
  ScreenRig r({1280, 720}, {}, true);
  if (!r.device) GTEST_SKIP() << "no GL context";
  r.to_lobby();
  fake_online(r, true);
  r.go("arena_party");
  PartyScreen* s = party_screen(r);
  ASSERT_NE(s, nullptr);
  // Ends the screen wipe so that it does not cover the shot.
  r.host->set_wipe(0);
  r.frames(1.0);  // the entry animations are over
  ASSERT_TRUE(r.shot("stage3d_party_two_members_1280x720"));
  // Copied now, since a later shot would replace the rig's last picture.
  const engine::Image with = r.last;
  const int want_skin[] = {30, 36};
  for (PartySlot* slot : s->slots()) {
    const bool filled = slot->index < 2;
    ASSERT_EQ(slot->is_filled(), filled) << slot->index;
    MenuStageView* v = stage_3d(slot->stage());
    ASSERT_NE(v, nullptr) << "the host makes the 3D podium";
    const StageView& view = *v->view();
    EXPECT_EQ(view.variant, "podium_v3");
    EXPECT_EQ(view.camera_preset, "party");
    EXPECT_TRUE(view.transparent);
    EXPECT_TRUE(view.allow_rotate);
    EXPECT_EQ(view.tap_zone, engine::Rect2(0.15, 0.05, 0.7, 0.85));
    ASSERT_NE(view.hero(), nullptr);
    EXPECT_FALSE(view.hero()->auto_wave);
    // A free podium still owns a hero object, which is merely hidden. Code that looks for a hero
    // must therefore test its visibility, not its pointer.
    EXPECT_EQ(view.hero()->visible, filled) << slot->index;
    if (filled) {
      EXPECT_EQ(view.hero()->skin_id, want_skin[slot->index]);
    }
    // The podium's own picture: above the podium the hero, or nothing at all.
    const engine::Image pic = stage_picture(slot->stage());
    ASSERT_GT(pic.width, 0);
    // The upper band, from 5 to 45 percent of the height, holds nothing but the hero. More than 15
    // percent must be drawn when the slot is filled, and under half a percent when it is free.
    const double above = drawn_share(pic, engine::Rect2(0.15, 0.05, 0.7, 0.4));
    if (filled)
      EXPECT_GT(above, 0.15) << slot->index;
    else
      EXPECT_LT(above, 0.005) << slot->index;
    // The lower band must be drawn on free podiums too, otherwise a wholly blank picture would
    // pass as a podium without a hero.
    EXPECT_GT(drawn_share(pic, engine::Rect2(0.1, 0.6, 0.8, 0.4)), 0.1) << "podium " << slot->index;
  }
  // On screen the filled podiums differ from the free ones where the hero stands.
  const auto head = [&](int i) {
    const engine::Rect2 g = s->slots()[i]->stage()->global_rect();
    return engine::Rect2(g.position.x + g.size.x * 0.3, g.position.y + g.size.y * 0.12,
                         g.size.x * 0.4, g.size.y * 0.2);
  };
  // Slot 1 is filled and slot 3 is free. A hero brings more varied colours than the plain
  // backdrop, and the margin of 0.03 keeps small differences in the backdrop from deciding the
  // result.
  EXPECT_GT(colour_spread(with, head(1)), colour_spread(with, head(3)) + 0.03);
  // "Sapa": the filled podiums' heroes wave for 1.4 s, the free ones stay still.
  r.tap(s->find_as<engine::Control>("Wave"));
  // The wave lasts 1.4 s and the tap may use up a little of it, hence the limit of 1.3. A free
  // podium must stay at exactly 0.
  for (PartySlot* slot : s->slots()) {
    const HeroActor* hero = stage_3d(slot->stage())->view()->hero();
    if (slot->is_filled())
      EXPECT_GT(hero->wave_left(), 1.3) << slot->index;
    else
      EXPECT_EQ(hero->wave_left(), 0) << slot->index;
  }
}

// Only "searching" keeps the panel. Two of the ending states explain themselves with a toast, and
// the others close the panel without either of those texts.
TEST(PartyScreenFed, QueueChangesByState) {
  struct Case {
    const char* state;
    bool leader;
    bool panel;
    const char* toast;
  };
  const Case cases[] = {
      {"searching", true, true, nullptr},
      {"searching", false, true, nullptr},
      {"timeout", true, false, "Pencarian habis waktu. Coba lagi."},
      {"arena_unavailable", true, false, "Arena belum tersedia untuk matchmaking."},
      {"cancelled", true, false, nullptr},
      {"storage_unavailable", true, false, nullptr},
      {"idle", true, false, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh rig per case keeps toasts and queue state from leaking into the next one.
    ScreenRig r;
    r.to_lobby();
    fake_online(r, c.leader);
    r.go("arena_party");
    PartyScreen* s = party_screen(r);
    // The panel must be open first. Without this step, a state that is expected to close it would
    // pass even if it did nothing.
    feed(r, {{"t", "queue"}, {"state", "searching"}});
    ASSERT_NE(s->queue_panel(), nullptr) << c.state;
    feed(r, {{"t", "queue"}, {"state", c.state}});
    r.frames(0.1);
    EXPECT_EQ(s->queue_panel() != nullptr, c.panel) << c.state;
    if (c.panel) {
      EXPECT_EQ(s->queue_panel()->find_as<engine::Control>("CancelQueue") != nullptr, c.leader)
          << c.state << ": \"Batal\" for the leader only";
    }
    const auto toasts = toast_texts(r);
    // Counts both queue texts together, so a doubled toast or the wrong one of the two is caught,
    // while unrelated toasts do not disturb the count.
    size_t queue_toasts = 0;
    for (const auto& t : toasts)
      queue_toasts += t == "Pencarian habis waktu. Coba lagi." ||
                      t == "Arena belum tersedia untuk matchmaking.";
    EXPECT_EQ(queue_toasts, c.toast ? 1u : 0u) << c.state;
    if (c.toast) {
      EXPECT_NE(std::find(toasts.begin(), toasts.end(), c.toast), toasts.end());
    }
    // A dropped connection removes the panel too.
    feed(r, {{"t", "queue"}, {"state", "searching"}});
    // The queue was set to searching again just before, so there is a panel for the disconnect to
    // remove.
    NetClient::get(r.tree)->disconnect_net();
    r.frames(0.1);
    EXPECT_EQ(s->queue_panel(), nullptr) << c.state;
    EXPECT_EQ(label_text(s, "ConnectionText"), "Offline");
  }
}

// On opening, the party screen compares the found match with the stored result. A result for M1
// means that the found M1 is already over and the queue returns to idle, while a result for M0, or
// none, leaves it found.
TEST(PartyScreenFed, StaleFoundMatchIsReset) {
  struct Case {
    const char* what;
    const char* result_mid;
    const char* want;
  };
  const Case cases[] = {{"result stored", "M1", "idle"}, {"another match's result", "M0", "found"},
                        {"no result", nullptr, "found"}};
  for (const Case& c : cases) {
    ScreenRig r;
    r.to_lobby();
    fake_online(r, true);
    // A result, then a "found" for a match (Net's result resets the queue itself).
    if (c.result_mid) feed(r, {{"t", "match_result"}, {"mid", c.result_mid}});
    // Sent after the result, because a result resets the queue by itself and would wipe out a
    // "found" that came before it.
    feed(r, {{"t", "match_found"}, {"match_id", "M1"}, {"map_id", "sky_dash"},
             {"pool", Json::array({"sky_dash"})}, {"roster", Json::array()}});
    // Proves that "found" was in place before the screen opened, so a later "idle" can only come
    // from opening it.
    ASSERT_EQ(NetClient::get(r.tree)->queue_state(), "found");
    r.go("arena_party");
    EXPECT_EQ(NetClient::get(r.tree)->queue_state(), c.want) << c.what;
  }
}

// The name is "N" plus the id, so the friend AR-F1 is called "NAR-F1", the name its entry in the
// recent list repeats.
Json friend_row(const std::string& id, const std::string& status) {
  return {{"id", id}, {"name", "N" + id}, {"status", status}, {"level", 1}, {"skin", 24}};
}

// An invitation needs three things at once: the player leads, the friend is not offline and the
// party has room. A friend who is in a match can still be invited. The other buttons are checked
// in each case to show that they do not depend on the invitation rule.
TEST(FriendsDrawerFed, ButtonConditions) {
  struct Case {
    const char* what;
    const char* status;
    bool leader;
    int members;
    bool invite;
  };
  const Case cases[] = {
      {"lobby friend, leader", "lobby", true, 2, true},
      {"in a match, leader", "match", true, 2, true},
      {"offline friend", "offline", true, 2, false},
      {"not the leader", "lobby", false, 2, false},
      {"full party", "lobby", true, 4, false},
  };
  for (const Case& c : cases) {
    ScreenRig r;
    r.to_lobby();
    fake_online(r, c.leader);
    // A second party message replaces the pair from fake_online with four members. The third,
    // AR-M2, is disconnected, and the party is public, so the visibility button offers to make it
    // private.
    if (c.members == 4) {
      Json ms = Json::array();
      for (int i = 0; i < 4; ++i)
        ms.push_back({{"id", i == 0 ? "AR-AAAAAA" : "AR-M" + std::to_string(i)},
                      {"name", "M"}, {"leader", i == 0}, {"ready", true}, {"connected", i != 2}});
      feed(r, {{"t", "party"}, {"id", "P1"}, {"leader", "AR-AAAAAA"}, {"members", ms},
               {"state", "idle"}, {"public", true}});
    }
    // AR-F1 is listed both as a friend and as a recent player, while AR-R1 is only recent. That
    // shows the add button being left out for people who are friends already.
    feed(r, {{"t", "social"},
             {"friends", Json::array({friend_row("AR-F1", c.status)})},
             {"recent", Json::array({{{"id", "AR-R1"}, {"name", "R"}, {"status", "lobby"},
                                      {"friend", false}},
                                     {{"id", "AR-F1"}, {"name", "NAR-F1"}, {"status", "lobby"},
                                      {"friend", true}}})},
             {"blocked", Json::array({{{"id", "AR-X1"}, {"name", "X"}}})}});
    r.go("arena_party", {{"drawer", "Teman"}});
    PartyScreen* s = party_screen(r);
    ASSERT_NE(s->drawer(), nullptr) << c.what;
    EXPECT_EQ(in_drawer(s, "Invite_AR-F1") != nullptr, c.invite) << c.what;
    EXPECT_NE(in_drawer(s, "Remove_AR-F1"), nullptr) << c.what;
    EXPECT_NE(in_drawer(s, "Unblock_AR-X1"), nullptr) << c.what;
    EXPECT_NE(in_drawer(s, "Add_AR-R1"), nullptr) << c.what << ": a recent stranger";
    // Searched inside the recent row itself, so the friend row of the same id plays no part in the
    // answer.
    EXPECT_EQ(s->drawer()->find_as<engine::Control>("Recent_AR-F1")->find_as<engine::Control>(
                  "Add_AR-F1"),
              nullptr)
        << c.what << ": a recent friend";
    // "Kode": leader tools while idle; no transfer to a disconnected member.
    s->drawer()->show_tab("Kode");
    r.frames(0.1);
    EXPECT_EQ(in_drawer(s, "MakeCode") != nullptr, c.leader) << c.what;
    EXPECT_EQ(in_drawer(s, "ToggleVisibility") != nullptr, c.leader) << c.what;
    EXPECT_NE(in_drawer(s, "Leave"), nullptr) << c.what;
    if (c.members == 4) {
      EXPECT_NE(in_drawer(s, "Transfer_AR-M1"), nullptr);
      EXPECT_EQ(in_drawer(s, "Transfer_AR-M2"), nullptr) << "disconnected";
      EXPECT_NE(in_drawer(s, "Kick_AR-M2"), nullptr) << "kicking is always offered";
      EXPECT_EQ(label_text(in_drawer(s, "ToggleVisibility"), "Caption"), "Jadikan Privat");
    }
  }
}

// Compares node addresses to show that a new snapshot keeps the rows whose data did not change.
// Keeping them matters to anything that holds on to a row while snapshots arrive.
TEST(FriendsDrawerFed, UnchangedRowsAreKeptAcrossRebuilds) {
  ScreenRig r;
  r.to_lobby();
  fake_online(r, true);
  Json friends = Json::array();
  for (int i = 0; i < 5; ++i) friends.push_back(friend_row("AR-F" + std::to_string(i), "lobby"));
  feed(r, {{"t", "social"}, {"friends", friends}});
  r.go("arena_party", {{"drawer", "Teman"}});
  FriendsDrawer* d = party_screen(r)->drawer();
  ASSERT_NE(d, nullptr);
  engine::Node* f0 = d->body()->find_as<engine::Control>("Friend_AR-F0");
  engine::Node* f3 = d->body()->find_as<engine::Control>("Friend_AR-F3");
  // The counter runs on from earlier builds, so only its growth is compared: five friends with one
  // changed gives four rows kept.
  const int reused = d->rows_reused();
  friends[3]["status"] = "offline";
  feed(r, {{"t", "social"}, {"friends", friends}});
  r.frames(0.1);
  EXPECT_EQ(d->rows_reused(), reused + 4);
  EXPECT_EQ(d->body()->find_as<engine::Control>("Friend_AR-F0"), f0);
  EXPECT_NE(d->body()->find_as<engine::Control>("Friend_AR-F3"), f3);
  EXPECT_EQ(in_drawer(party_screen(r), "Invite_AR-F3"), nullptr) << "offline now";
  EXPECT_NE(in_drawer(party_screen(r), "Invite_AR-F0"), nullptr);
  // The order follows the snapshot.
  std::vector<std::string> order;
  // A replaced row may remain among the children until it is really deleted. Rows already marked
  // for deletion are passed over, or the order would show a name twice.
  for (const auto& c : d->body()->children())
    if (c->name().rfind("Friend_", 0) == 0 && !c->is_queued_for_deletion())
      order.push_back(c->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Friend_AR-F0", "Friend_AR-F1", "Friend_AR-F2",
                                             "Friend_AR-F3", "Friend_AR-F4"}));
  // Removing a friend from its own row's button is safe.
  r.tap(in_drawer(party_screen(r), "Remove_AR-F0"));
  // Plays the server's answer to the press: the next snapshot no longer lists the friend, and the
  // row must be gone after it.
  friends.erase(friends.begin());
  feed(r, {{"t", "social"}, {"friends", friends}});
  r.frames(0.1);
  EXPECT_EQ(d->body()->find_as<engine::Control>("Friend_AR-F0"), nullptr);
}

// A player's profile as any server may send it: the dialog shows the level and hero a party card
// would, never a number the game has no room for.
TEST(FriendsDrawerFed, AProfileShowsALevelAndSkinTheGameCanShow) {
  ScreenRig r;
  r.to_lobby();
  fake_online(r, true);
  r.go("arena_party", {{"drawer", "Teman"}});
  FriendsDrawer* d = party_screen(r)->drawer();
  ASSERT_NE(d, nullptr);
  struct Case {
    // Held as Json so that the largest signed and unsigned 64 bit numbers reach the client as they
    // are. A null stands for a field left out of the profile.
    Json level, skin;
    const char* shown;
    // A level is kept within 1 to 999 and a skin the game does not have becomes 24. Zero is a
    // valid skin and must stay 0, so it cannot be treated as missing.
    int hero;
  } const cases[] = {
      {INT64_MAX, 1000, "Lv 999", 24}, {UINT64_MAX, -1, "Lv 999", 24},
      {-7, INT64_MAX, "Lv 1", 24},     {Json(), Json(), "Lv 1", 24},
      {37, 42, "Lv 37", 42},           {5, 0, "Lv 5", 0},
  };
  for (const Case& c : cases) {
    Json prof = {{"id", "AR-CCCCCC"}, {"name", "Citra"}, {"status", "lobby"}};
    if (!c.level.is_null()) prof["level"] = c.level;
    if (!c.skin.is_null()) prof["skin"] = c.skin;
    feed(r, {{"t", "player_profile"}, {"profile", prof}});
    r.frames(0.2);
    engine::Node* dlg = d->profile_dialog();
    ASSERT_NE(dlg, nullptr) << c.shown;
    const auto* line = dlg->find_as<engine::Label>("Line1");
    ASSERT_NE(line, nullptr);
    // The separators on both sides are part of the search, otherwise "Lv 1" would also be found in
    // "Lv 12".
    EXPECT_NE(line->text().find(std::string("  •  ") + c.shown + "  •  "), std::string::npos)
        << line->text();
    const auto* hero = dlg->find_as<MenuStage>("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->skin(), c.hero) << c.shown;
    // The dialog is removed before the next profile, so that the next round cannot read the one
    // from this round.
    dlg->queue_free();
    r.frames(0.1);
  }
}

// One social message far longer than the server ever keeps, and a party of six with absurd
// levels and skins, both through Net's packet handler: Net keeps what the server bounds, the
// party room shows four, and the drawer builds a page of the 10,000 friends and the rest as it is
// scrolled to.
TEST(FriendsDrawerFed, TenThousandFriendsAndAPartyOfSixStayBounded) {
  ScreenRig r({1280, 720}, {}, true);
  r.to_lobby();
  feed(r, {{"t", "welcome"}, {"id", "AR-AAAAAA"}, {"token", ""}});
  struct Card {
    const char* id;
    Json level, skin;
  };
  // Six cards, the player's fifth; the last two do not fit.
  const Card cards[] = {
      {"AR-M1", INT64_MAX, INT64_MAX}, {"AR-M2", -7, -1},
      {"AR-M4", UINT64_MAX, 1000},     {"AR-M3", 1e30, 63},
      {"AR-AAAAAA", 12, 30},           {"AR-M6", 6, 42},
  };
  // The player's own card is fifth and would be lost if the list were simply cut after four. The
  // room has to move it to the front and then keep the first three others in the order received:
  // AR-M1, AR-M2 and AR-M4.
  Json members = Json::array();
  for (const Card& c : cards)
    members.push_back({{"id", c.id},
                       {"name", std::string("N") + c.id},
                       {"level", c.level},
                       {"skin", c.skin},
                       {"leader", std::string(c.id) == "AR-M1"},
                       {"ready", false},
                       {"connected", true}});
  feed(r, {{"t", "party"},
           {"id", "P1"},
           {"leader", "AR-M1"},
           {"members", members},
           {"state", "idle"},
           {"public", false}});
  Json social = {{"t", "social"}};
  // Every third friend, starting with AR-F0, is offline, so the long list mixes rows with and
  // without an invitation button.
  for (int i = 0; i < 10000; ++i)
    social["friends"].push_back(
        friend_row("AR-F" + std::to_string(i), i % 3 ? "lobby" : "offline"));
  for (int i = 0; i < 200; ++i) {
    social["incoming"].push_back(friend_row("AR-I" + std::to_string(i), "lobby"));
    social["recent"].push_back(friend_row("AR-R" + std::to_string(i), "match"));
  }
  feed(r, social);
  NetClient* net = NetClient::get(r.tree);
  EXPECT_EQ(net->social()["friends"].size(), 10000u) << "the friend list has no bound";
  EXPECT_EQ(net->social()["incoming"].size(), NetClient::MAX_FRIEND_REQUESTS);
  EXPECT_EQ(net->social()["recent"].size(), NetClient::MAX_RECENT_PLAYERS);
  // Twelve entries are kept and they come from the front of the list, so the last one is AR-R11.
  EXPECT_EQ(net->social()["recent"][11]["id"], "AR-R11") << "the newest kept";

  // The party room: four podiums, the player first, levels and skins the game can show.
  r.go("arena_party");
  PartyScreen* s = party_screen(r);
  ASSERT_NE(s, nullptr);
  r.host->set_wipe(0);
  r.frames(1.0);
  const Party* party = Party::get(r.tree);
  ASSERT_EQ(party->size(), Party::MAX_MEMBERS);
  const char* order[] = {"AR-AAAAAA", "AR-M1", "AR-M2", "AR-M4"};
  // The player keeps 30. The other three sent a huge number, -1 and 1000, and each falls back to
  // 24.
  const int64_t skins[] = {30, 24, 24, 24};
  const char* status[] = {"Belum Siap  •  Lv 12", "Ketua  •  Lv 999", "Belum Siap  •  Lv 1",
                          "Belum Siap  •  Lv 999"};  // INT64_MAX, -7, UINT64_MAX
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(party->members()[i].id, order[i]) << i;
    EXPECT_EQ(party->members()[i].skin, skins[i]) << i;
    EXPECT_EQ(s->slots()[i]->status(), status[i]) << i;
  }
  EXPECT_EQ(label_text(s, "BadgeText"), "Party 4/4");
  // Only the checks tied to a picture depend on this, so the counts and bounds below are tested
  // even where no shot can be made.
  const bool drawn = r.shot("party_room_six_members");
  if (drawn) {
    // Every status line stays inside its card.
    for (PartySlot* slot : s->slots()) {
      const auto* st = slot->find_as<engine::Label>("Status");
      ASSERT_NE(st, nullptr);
      EXPECT_LE(st->get_minimum_size().x, slot->size().x) << slot->index;
    }
  }

  // The drawer: a page of rows, a placeholder as tall as the rest.
  FriendsDrawer* d = FriendsDrawer::open_on(s, "Teman");
  r.frames(0.5);
  EXPECT_EQ(d->items_built(), FriendsDrawer::ITEM_PAGE);
  // The "Teman" tab lists 10,000 friends, one heading and the 12 recent players. What the first
  // page did not build is counted as still to come.
  EXPECT_EQ(d->items_later(), 10000u + 1 + 12 - FriendsDrawer::ITEM_PAGE)
      << "friends, heading, recent";
  ASSERT_NE(d->more(), nullptr);
  // A row's height plus the gap of 8 to the next one. The last row has no gap after it, hence the
  // -8 below, and the tolerance allows 2 pixels per row for rows of other heights.
  const double row_h = d->body()->find_as<engine::Control>("Friend_AR-F1")->size().y + 8;
  EXPECT_NEAR(d->more()->size().y, d->items_later() * row_h - 8, d->items_later() * 2.0)
      << "the list scrolls to about its true length";
  if (drawn) {
    ASSERT_TRUE(r.shot("friends_drawer_10000_friends"));
  }
  // Scrolling down builds what comes into view, a few pages at most per step.
  auto* scroll = d->find_as<SwipeScroll>("Scroll");
  ASSERT_NE(scroll, nullptr);
  // Scrolls to where the placeholder begins, which brings unbuilt rows into view and makes the
  // drawer build more.
  scroll->set_scroll(d->more()->position().y);
  r.frames(0.2);
  EXPECT_GT(d->items_built(), FriendsDrawer::ITEM_PAGE);
  EXPECT_LE(d->items_built(),
            FriendsDrawer::ITEM_PAGE * (1 + 2 * FriendsDrawer::MAX_PAGES_PER_STEP));
  const int built = d->items_built();
  // Friends come first among the items, so while fewer than 10,000 are built an item's number is
  // also the friend's number.
  EXPECT_NE(d->body()->find_as<engine::Control>("Friend_AR-F" + std::to_string(built - 2)),
            nullptr);
  if (drawn) {
    ASSERT_TRUE(r.shot("friends_drawer_10000_friends_scrolled"));
  }
  // The same list again while the drawer is open: the shown rows are kept, nothing more built.
  const int reused = d->rows_reused();
  // Feeding an equal snapshot must neither fall back to one page nor build further ones.
  feed(r, social);
  r.frames(0.1);
  EXPECT_EQ(d->items_built(), built);
  EXPECT_GE(d->rows_reused(), reused + built - 2);
  // "Permintaan" shows the 50 requests kept.
  d->show_tab("Permintaan");
  r.frames(0.1);
  // Built and waiting items are added together, so the check holds whether or not all requests fit
  // on the first page.
  EXPECT_EQ(d->items_built() + static_cast<int>(d->items_later()), 50);
}

// Reaches the practice arena by its tile and by the start button. The stub stands in for the arena
// screen, so the test ends at the navigation itself.
TEST(PartyScreenFed, PracticePathsAndTheLeaderStart) {
  ScreenRig r;
  r.stub({"arena_select"});
  r.to_lobby();
  r.go("arena_party", {{"demo_members", 1}});
  PartyScreen* s = party_screen(r);
  r.tap(s->find_as<engine::Control>("Tile_Latihan"));
  r.wait_idle();
  EXPECT_EQ(r.router().current_name(), "arena_select");
  r.router().back();
  r.wait_idle();
  // Fetched again, because the earlier pointer belongs to the screen that was left for the arena.
  s = party_screen(r);
  ASSERT_NE(s, nullptr);
  // Practice mode with a party of two still plays solo.
  fake_online(r, true);
  r.frames(0.2);
  // fake_online makes the player a ready leader and the other member unready, so exactly one is
  // waited for.
  EXPECT_EQ(label_text(s, "Hint"), "Menunggu 1 anggota Siap");
  EXPECT_EQ(s->start_caption_text(), "MULAI");
  // Switches to practice. Online, the unready member would hold the start back, but in practice
  // the same press goes through and a toast says that it is played solo.
  r.tap(s->find_as<engine::Control>("ModeButton"));
  r.tap(s->start_button());
  r.wait_idle();
  EXPECT_EQ(r.router().current_name(), "arena_select");
  const auto toasts = toast_texts(r);
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), "Latihan Offline dimainkan solo."),
            toasts.end());
}

}  // namespace
}  // namespace tumblo::test
