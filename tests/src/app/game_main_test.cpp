/*
 * Builds the game's services on a bare SceneTree and checks their order under the root, their save
 * paths, the interfaces the menus reach them by, and the headless loop. Each test first makes a
 * TempUserDir, which points the user folder at a fresh directory, then hands an Args to
 * create_services. The services are then found through their static get calls or by name and place
 * under the root. The temporary folder is declared before the tree, so it outlives the services
 * that may still use it. The loop tests go on to run_headless and read its exit code and the frame
 * count, and one starts a second tree from the file the first left.
 */
#include "src/app/game_main.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/arena_link.hpp"
#include "src/shell/campaign_link.hpp"
#include "src/campaign/campaign.hpp"
#include "src/data/data_db.hpp"
#include "src/services/game_state.hpp"

namespace fs = std::filesystem;

namespace {
// The process id and the object's address make the folder name differ between test processes
// running side by side and between objects alive together. The environment variable is not put
// back on destruction, so a test that creates services needs a TempUserDir of its own.
struct TempUserDir {
  fs::path dir;
  TempUserDir() {
    dir = fs::temp_directory_path() / ("tumblo-app-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir);
    ::setenv("TUMBLO_USER_DIR", dir.c_str(), 1);
  }
  ~TempUserDir() { fs::remove_all(dir); }
};
}  // namespace

TEST(GameMainServices, GameStateComesFirstAndLoadsTheGivenPath) {
  TempUserDir tmp;
  // The folder "nested" does not exist yet, so the start has to create it before the file can be
  // written.
  const std::string path = (tmp.dir / "nested" / "progress.json").string();
  engine::SceneTree tree;
  tumblo::create_services(tree, engine::Args({"--headless", "--save-path=" + path}));
  auto* gs = tumblo::GameState::get(tree);
  ASSERT_NE(gs, nullptr);
  EXPECT_EQ(tree.root()->get_child(0), gs);
  const char* order[] = {"GameState", "DataDB", "Settings", "AudioHub"};
  // Asserted before the loop, which would otherwise index past the last child.
  ASSERT_GE(tree.root()->child_count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tree.root()->get_child(i)->name(), order[i]);
  auto* db = tumblo::DataDB::get(tree);
  ASSERT_NE(db, nullptr);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(db->load_errors().empty()) << db->load_errors().front();
  EXPECT_TRUE(gs->load_ok());
  EXPECT_EQ(gs->store().save_path, path);
  // No frame has run yet: creating the services alone must have written the record.
  EXPECT_TRUE(engine::exists(path));
}

TEST(GameMainServices, QevAccountComesAfterTheGestureRouterAndThumbsAndStaysOffline) {
  TempUserDir tmp;
  engine::SceneTree tree;
  tumblo::create_services(tree, engine::Args({"--save-path=" + (tmp.dir / "p.json").string()}));
  auto* acct = tumblo::QevAccount::get(tree);
  ASSERT_NE(acct, nullptr);
  const int n = tree.root()->child_count();
  // -1 means not found. The router is asserted to be present, and the two comparisons after it
  // then rule out -1 for the others as well.
  int router = -1, thumbs = -1, account = -1;
  for (int i = 0; i < n; ++i) {
    if (tree.root()->get_child(i)->name() == "GestureRouter") router = i;
    if (tree.root()->get_child(i)->name() == "Thumbs") thumbs = i;
    if (tree.root()->get_child(i) == acct) account = i;
  }
  ASSERT_GE(router, 0);
  EXPECT_GT(thumbs, router);
  EXPECT_GT(account, thumbs);
  EXPECT_FALSE(acct->is_configured());
  EXPECT_EQ(acct->state(), "offline");
  EXPECT_EQ(acct->status_text(), "Mode Offline — QEV Account belum dikonfigurasi.");
  EXPECT_FALSE(acct->wallet_server_available());
  // The menus read the same service through their interface, and its leaderboard sends nothing.
  tumblo::AccountSource* source = tumblo::AccountSource::get(tree);
  // Both sides are compared as AccountSource pointers, because a base part may lie at another
  // address than the whole object.
  ASSERT_EQ(source, static_cast<tumblo::AccountSource*>(acct));
  EXPECT_EQ(source->status_text(), acct->status_text());
  auto board = source->online_arena_leaderboard();
  // The answer may need a few frames to arrive. Five at most are run, so an answer that never
  // comes fails the assertion below and does not hang the test.
  for (int i = 0; i < 5 && !board.ready(); ++i) tree.iteration(1.0 / 60.0);
  ASSERT_TRUE(board.ready());
  // Status 0 is no HTTP status, which fits a request that was never sent.
  EXPECT_EQ(board.value()->status, 0);
}

TEST(GameMainServices, TheMenusReachTheRealArenaClientPartyAndCampaign) {
  TempUserDir tmp;
  engine::SceneTree tree;
  tumblo::create_services(tree, engine::Args({"--save-path=" + (tmp.dir / "p.json").string()}));
  tumblo::ArenaLink* net = tumblo::ArenaLink::get(tree);
  ASSERT_NE(net, nullptr);
  // ArenaLink is cast to Node so that both sides have one type; the interface must lead to the
  // very node named "Net" under the root.
  EXPECT_EQ(dynamic_cast<engine::Node*>(net), tree.root()->get_node("Net"));
  EXPECT_FALSE(net->is_online());
  tumblo::PartyLink* party = tumblo::PartyLink::get(tree);
  ASSERT_NE(party, nullptr);
  // The default of -1 turns a missing "skin" into a failed comparison.
  EXPECT_EQ(party->local_member_record().value("skin", -1), 24);
  tumblo::CampaignLink* campaign = tumblo::CampaignLink::get(tree);
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->unlocked(), 1);
  // Campaign levels count from 1, unlike the classic levels, whose first index is 0.
  EXPECT_EQ(engine::str_of(campaign->level(1), "level_id"), "W01-L01");
}

TEST(GameMainServices, CampaignFollowsTheGestureRouterAndTakesItsSavePath) {
  TempUserDir tmp;
  const std::string records = (tmp.dir / "campaign.json").string();
  engine::SceneTree tree;
  tumblo::create_services(tree, engine::Args({"--headless", "--save-path=" + (tmp.dir / "p.json").string(),
                                              "--campaign-save=" + records}));
  auto* campaign = tumblo::Campaign::get(tree);
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->save_path(), records);
  EXPECT_EQ(campaign->unlocked(), 1);
  // As above, -1 means not found, and the position must come after the router's.
  int router = -1, at = -1;
  for (int i = 0; i < tree.root()->child_count(); ++i) {
    if (tree.root()->get_child(i)->name() == "GestureRouter") router = i;
    if (tree.root()->get_child(i) == campaign) at = i;
  }
  EXPECT_GE(router, 0);
  EXPECT_GT(at, router);
}

TEST(GameMainHeadless, RunsFramesThenSavesAndAFreshStartLoadsTheSameRecord) {
  TempUserDir tmp;
  const std::string path = (tmp.dir / "progress.json").string();
  const engine::Args args({"--headless", "--save-path=" + path});
  {
    // The inner block destroys the first tree before the file is read, so the second start can
    // take its state from the file alone.
    engine::SceneTree tree;
    tumblo::create_services(tree, args);
    tumblo::HeadlessLoopOptions opt;
    // Reaching the frame limit is a normal end with code 0. Unthrottled, the 30 frames do not wait
    // for real time.
    opt.max_frames = 30;
    opt.unthrottled = true;
    EXPECT_EQ(tumblo::run_headless(tree, opt), 0);
    EXPECT_EQ(tree.frame_count(), 30u);
  }
  auto first = engine::read_file(path);
  ASSERT_TRUE(first);
  auto rec = engine::Json::parse(*first);
  EXPECT_EQ(rec["version"], 4);
  EXPECT_TRUE(rec["settings"].is_object());
  {
    engine::SceneTree tree;
    tumblo::create_services(tree, args);
    auto* gs = tumblo::GameState::get(tree);
    ASSERT_NE(gs, nullptr);
    EXPECT_TRUE(gs->load_ok());
    // Compared with the record parsed from disk, not with values kept from the first run.
    EXPECT_EQ(gs->data()["coins"], rec["coins"]);
    EXPECT_EQ(gs->data()["owned"], rec["owned"]);
  }
}

TEST(GameMainHeadless, QuitEndsTheLoopWithItsCode) {
  TempUserDir tmp;
  engine::SceneTree tree;
  tumblo::create_services(tree, engine::Args({"--save-path=" + (tmp.dir / "p.json").string()}));
  // Deferred, so the request is carried out once the loop is running and not before it starts.
  tree.call_deferred([&] { tree.quit(3); });
  tumblo::HeadlessLoopOptions opt;
  opt.unthrottled = true;
  // A fallback: if the quit were lost, the loop would still end after 1000 frames and fail both
  // checks below.
  opt.max_frames = 1000;
  EXPECT_EQ(tumblo::run_headless(tree, opt), 3);
  EXPECT_LT(tree.frame_count(), 5u);
}
