/*
 * Drives the router on a fake clock against a small host and counting screens. A request passes
 * through fade-out, creation of the new screen, setup, entry into the tree and fade-in, and the
 * tests stop the clock between these steps to see what is current, busy or stacked. The fixture's
 * screens share one Counters object, which shows how many were built and how often they were asked
 * about back. Time moves only when a test advances the tree, so a switch has to be settled before
 * its result is read.
 */
#include "src/shell/router.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"

namespace {

using engine::Json;
using tumblo::Router;

// A host whose wipe takes the real durations on the tree's fake clock.
class FakeHost : public engine::Node, public tumblo::AppHostApi {
 public:
  // Both containers are children of this node, which owns them; the raw pointers hold as long as
  // the host does.
  FakeHost() : engine::Node("App") {
    _screens = make_child<engine::Node>("ScreenHost");
    _dialogs = make_child<engine::Node>("Dialogs");
  }
  engine::Node* host_node() override { return this; }
  // Counted when the fade starts, not when it ends. With 0.24 s here and 0.28 s for fade_in, a
  // whole switch takes about 0.52 s of fake time.
  engine::Future<void> fade_out() override {
    ++fade_outs;
    return tree()->wait(0.24);
  }
  engine::Future<void> fade_in() override {
    ++fade_ins;
    return tree()->wait(0.28);
  }
  engine::Node* screen_host() override { return _screens; }
  engine::Node* dialogs() override { return _dialogs; }
  // The last child is the top dialog. It is freed at once, so the count is right as soon as the
  // call returns. False means there was nothing to close, and the router goes on to ask the
  // screen.
  bool close_top_dialog() override {
    if (_dialogs->child_count() == 0) return false;
    _dialogs->get_child(-1)->free_now();
    return true;
  }
  void confirm_quit() override { ++quit_asks; }
  // Joins kind and text into one string, so that a single comparison checks both: "ok:Halo".
  void toast(std::string_view text, std::string_view kind) override {
    toasts.push_back(std::string(kind) + ":" + std::string(text));
  }
  // Keeps the title only. The callback is dropped, so no test can go through with a confirmed
  // action, and no dialog node is made.
  engine::Node* confirm(std::string_view title, std::string_view, std::string_view,
                        std::function<void()>, std::string_view, std::string_view) override {
    confirms.emplace_back(title);
    return nullptr;
  }
  engine::Node* alert(std::string_view, std::string_view) override { return nullptr; }
  void edit_profile_name() override {}

  int fade_outs = 0, fade_ins = 0, quit_asks = 0;
  std::vector<std::string> toasts, confirms;

 private:
  engine::Node* _screens;
  engine::Node* _dialogs;
};

// Lives outside the screens, so the counts survive when a switch frees them.
struct Counters {
  int created = 0;
  int back_asks = 0;
  bool consume_back = false;
};

class TestScreen : public engine::Node, public tumblo::ScreenContract {
 public:
  // Counts in the constructor, so a screen that is built but never shown is noticed as well.
  TestScreen(std::string name, Counters* c) : engine::Node(std::move(name)), _c(c) { ++c->created; }
  // The base call keeps the parameters. The flag then records whether setup ran while the node was
  // still outside the tree, which could not be told afterwards.
  void setup(const Json& p) override {
    ScreenContract::setup(p);
    set_up_before_tree = !inside_tree();
  }
  // The question is counted whatever the answer, so a test can tell "not asked" from "asked and
  // declined".
  bool handle_back() override {
    ++_c->back_asks;
    return _c->consume_back;
  }
  bool set_up_before_tree = false;

 private:
  Counters* _c;
};

// The tree owns router and host; the two pointers are borrowed.
struct RouterFixture : ::testing::Test {
  engine::SceneTree tree;
  Router* router = nullptr;
  FakeHost* host = nullptr;
  Counters counters;

  RouterFixture() {
    tree.use_fake_clock();
    router = tree.root()->make_child<Router>();
    // Only these six names get a scene. Others that the router knows, such as "gacha", stay
    // without one, and the missing-scene tests rely on that.
    for (const char* name : {"boot", "lobby", "shop", "settings", "collection", "race"}) {
      router->register_scene(name, [this, name] {
        return std::make_unique<TestScreen>(std::string("Screen_") + name, &counters);
      });
    }
    host = tree.root()->make_child<FakeHost>();
    // Comes last because go() and back() do nothing until a host is registered.
    router->register_app(*host);
  }
  // Runs until the router is idle (at most `limit` seconds).
  void settle(double limit = 3.0) {
    // Waits for a queued request as well as the running switch, since a queued one starts only
    // after it. Reaching the limit does not fail by itself; the checks that follow have to notice.
    // One more frame always runs at the end.
    for (double t = 0; t < limit && (router->busy() || router->has_queued()); t += 1.0 / 60)
      tree.advance(1.0 / 60);
    tree.advance(1.0 / 60);
  }
  // Goes to a screen and waits until the switch is over. push = false leaves the screen being left
  // off the stack.
  void show(const char* name, Json params = Json::object(), bool push = true) {
    router->go(name, std::move(params), push);
    settle();
  }
  std::vector<std::string> stack_names() {
    std::vector<std::string> out;
    for (auto& e : router->stack()) out.push_back(e.name);
    return out;
  }
};

// Does without the fixture, because the fixture registers a host in its constructor.
TEST(RouterIdle, DoesNothingBeforeTheHostRegisters) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* router = tree.root()->make_child<Router>();
  Counters c;
  router->register_scene("lobby", [&c] { return std::make_unique<TestScreen>("L", &c); });
  router->go("lobby");
  router->back();
  router->toast("hai");
  tree.advance(1.0);
  EXPECT_FALSE(router->busy());
  EXPECT_EQ(router->current(), nullptr);
  EXPECT_EQ(router->current_name(), "");
  EXPECT_EQ(c.created, 0);
  // The router can be found through the tree even with no host, both by its own type and by the
  // ScreenRouter interface.
  EXPECT_EQ(Router::get(tree), router);
  EXPECT_EQ(tumblo::ScreenRouter::get(tree), router);  // what Settings reads
}

TEST(RouterTable, KnowsExactlyTheSixteenScreens) {
  EXPECT_EQ(Router::SCREENS.size(), 16u);
  for (auto n : Router::SCREENS) EXPECT_TRUE(Router::is_screen(n)) << n;
  EXPECT_FALSE(Router::is_screen("secret"));
  EXPECT_FALSE(Router::is_screen(""));
  // A name outside the table is refused at registration too, so a misspelt scene cannot slip in.
  Router r;
  EXPECT_FALSE(r.register_scene("secret", [] { return std::make_unique<engine::Node>(); }));
}

TEST_F(RouterFixture, SwitchFadesCreatesSetsUpBeforeTheTreeAndFadesIn) {
  auto f = router->go_awaited("lobby", Json{{"a", 1}});
  EXPECT_TRUE(router->busy());
  EXPECT_EQ(router->current(), nullptr);  // nothing was on show
  // The fade-out lasts 0.24 s. At 0.1 s nothing may be built yet; at 0.3 s the new screen stands,
  // but fade-in runs to about 0.52 s and the router is still busy.
  tree.advance(0.1);
  EXPECT_EQ(counters.created, 0);  // still fading out
  tree.advance(0.2);
  ASSERT_NE(router->current(), nullptr);
  EXPECT_EQ(router->current_name(), "lobby");
  EXPECT_TRUE(router->busy());
  auto* s = dynamic_cast<TestScreen*>(router->current());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->set_up_before_tree);
  EXPECT_EQ(s->parent(), host->screen_host());
  EXPECT_EQ(s->params()["a"], 1);
  // Compares addresses: the router hands out the screen's own parameters, not a copy, so a write
  // through either is seen by both.
  EXPECT_EQ(&router->current_params(), &s->params());
  settle();
  EXPECT_FALSE(router->busy());
  EXPECT_TRUE(f.await_ready());
  EXPECT_EQ(host->fade_outs, 1);
  EXPECT_EQ(host->fade_ins, 1);
  // No screen was on show before, so there was nothing to push.
  EXPECT_TRUE(router->stack().empty());
  EXPECT_TRUE(router->scene_loaded("lobby"));
}

// Loading a scene runs its warmer once, whether the boot preloads it or it is shown first.
TEST_F(RouterFixture, LoadingASceneWarmsItOnce) {
  int warmed_lobby = 0, warmed_shop = 0;
  // Registering again replaces the fixture's scenes, this time with a warmer as third argument.
  router->register_scene(
      "lobby", [this] { return std::make_unique<TestScreen>("Screen_lobby", &counters); },
      [&] { ++warmed_lobby; });
  router->register_scene(
      "shop", [this] { return std::make_unique<TestScreen>("Screen_shop", &counters); },
      [&] { ++warmed_shop; });
  EXPECT_TRUE(router->preload("lobby"));
  EXPECT_EQ(warmed_lobby, 1);
  EXPECT_EQ(counters.created, 0);  // nothing is built to be thrown away
  EXPECT_TRUE(router->preload("lobby"));
  // The lobby was warmed by the preload and the shop is warmed by its first showing; going back to
  // the lobby builds a new screen but must not warm again.
  show("lobby");
  show("shop");
  show("lobby");
  EXPECT_EQ(warmed_lobby, 1);
  EXPECT_EQ(warmed_shop, 1);
  EXPECT_FALSE(router->preload("campaign_map"));  // no scene, nothing to warm
}

// The screen being left knows it from the start of the switch until it is gone.
TEST_F(RouterFixture, TheScreenBeingLeftKnowsIt) {
  show("boot");
  engine::Node* boot = router->current();
  // Being current is not enough: a screen counts as leaving only once a switch has begun.
  EXPECT_FALSE(router->leaving(boot));
  router->back();  // boot with an empty stack: to the lobby
  EXPECT_TRUE(router->leaving(boot));
  tree.advance(0.1);
  EXPECT_TRUE(router->leaving(boot));  // still on show while the wipe closes
  EXPECT_EQ(router->current(), boot);
  settle();
  engine::Node* lobby = router->current();
  EXPECT_EQ(router->current_name(), "lobby");
  EXPECT_FALSE(router->leaving(lobby));
  EXPECT_FALSE(router->leaving(nullptr));
}

TEST_F(RouterFixture, OldScreenStaysCurrentUntilTheFadeOutEnds) {
  show("lobby");
  // A weak reference, because the switch frees this screen and a plain pointer could not be tested
  // afterwards.
  engine::WeakRef<engine::Node> old(router->current());
  router->go("shop");
  tree.advance(0.1);
  EXPECT_EQ(router->current(), old.get());
  EXPECT_EQ(router->current_name(), "lobby");
  settle();
  EXPECT_FALSE(old.valid());
  EXPECT_EQ(router->current_name(), "shop");
  // Exactly one child shows that the old screen was removed and not just hidden behind the new
  // one.
  EXPECT_EQ(host->screen_host()->child_count(), 1);
}

TEST_F(RouterFixture, BackFromShopRecreatesTheLobbyWithItsParameters) {
  show("lobby", Json{{"world", 3}});
  engine::WeakRef<engine::Node> first(router->current());
  show("shop", Json{{"cat", "skin"}});
  ASSERT_EQ(stack_names(), std::vector<std::string>({"lobby"}));
  router->back();
  settle();
  EXPECT_EQ(router->current_name(), "lobby");
  EXPECT_FALSE(first.valid());
  EXPECT_EQ(router->current_params(), (Json{{"world", 3}}));
  EXPECT_TRUE(router->stack().empty());
  // Lobby, shop and lobby again: a stack entry holds a name and parameters, not a living screen,
  // so back has to build anew.
  EXPECT_EQ(counters.created, 3);
}

TEST_F(RouterFixture, GoToTheSameScreenMakesANewInstanceAndPushes) {
  show("shop");
  engine::WeakRef<engine::Node> first(router->current());
  show("shop");
  EXPECT_FALSE(first.valid());
  EXPECT_NE(router->current(), nullptr);
  // The first show had nothing to push; the second pushed the shop that was on show.
  EXPECT_EQ(stack_names(), std::vector<std::string>({"shop"}));
}

TEST_F(RouterFixture, ThirteenPushesKeepTheNewestTwelve) {
  show("lobby", Json{{"i", 0}});
  // Thirteen steps push the entries 0 to 12 while 13 stays on show. That is one more than the
  // stack holds, so entry 0 falls off the bottom, leaving 1 at the front and 12 at the back.
  for (int i = 1; i <= 13; ++i) show(i % 2 ? "shop" : "settings", Json{{"i", i}});
  ASSERT_EQ(router->stack().size(), 12u);
  EXPECT_EQ(router->stack().front().params["i"], 1);
  EXPECT_EQ(router->stack().back().params["i"], 12);
}

TEST_F(RouterFixture, OnlyTheLastRequestDuringASwitchRunsAndPushesAgainstTheNewScreen) {
  show("lobby");
  router->go("shop");
  // Still well inside the 0.24 s fade-out, so the next two requests meet a busy router.
  tree.advance(0.05);
  auto queued1 = router->go_awaited("settings");
  // There is one waiting place, and the later request takes it over from "settings".
  auto queued2 = router->go_awaited("collection", Json{{"pick_for", 2}});
  EXPECT_TRUE(queued1.await_ready());  // queued requests answer at once
  EXPECT_TRUE(queued2.await_ready());
  EXPECT_TRUE(router->has_queued());
  settle();
  EXPECT_EQ(router->current_name(), "collection");
  // The waiting request runs after the shop has come up, so it pushes the shop and not the lobby
  // that was on show when it was made.
  EXPECT_EQ(stack_names(), std::vector<std::string>({"lobby", "shop"}));
  EXPECT_EQ(counters.created, 3);  // settings was never made
}

TEST_F(RouterFixture, BackClosesOnlyTheTopDialog) {
  show("lobby");
  show("shop");
  host->dialogs()->make_child<engine::Node>("Popup1");
  host->dialogs()->make_child<engine::Node>("Popup2");
  // The screen would consume back if asked. Zero asks below therefore proves that dialogs come
  // before the screen.
  counters.consume_back = true;
  router->back();
  EXPECT_EQ(host->dialogs()->child_count(), 1);
  EXPECT_EQ(host->dialogs()->get_child(0)->name(), "Popup1");
  EXPECT_EQ(counters.back_asks, 0);
  EXPECT_FALSE(router->busy());
  EXPECT_EQ(router->current_name(), "shop");
}

TEST_F(RouterFixture, BackOrder) {
  struct Case {
    const char* screen;
    bool stacked;      // a lobby entry below the screen
    bool consume;      // the screen's handle_back answers true
    const char* then;  // screen on show afterwards
    int quit_asks;
  };
  // Back goes through a fixed order: the screen's own answer, then the stack, then the lobby, and
  // on a bare lobby the quit question. Each row stops at one of these steps.
  const Case cases[] = {
      {"shop", true, true, "shop", 0},      // the screen consumed it
      {"shop", true, false, "lobby", 0},    // popped
      {"shop", false, false, "lobby", 0},   // empty stack: to the lobby
      {"lobby", false, false, "lobby", 1},  // empty stack on the lobby: quit?
      {"lobby", false, true, "lobby", 0},   // the lobby closed its drawer
      {"boot", false, false, "lobby", 0},   // back on the loading screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (c.stacked ? " stacked" : "") +
                 (c.consume ? " consume" : ""));
    // The screen is shown without a push onto a cleared stack, so a row holds just the entry it
    // adds itself and nothing from the row before.
    router->stack().clear();
    counters.consume_back = false;
    show(c.screen, Json::object(), false);
    if (c.stacked) router->stack().push_back({"lobby", Json::object()});
    counters.consume_back = c.consume;
    host->quit_asks = 0;
    router->back();
    settle();
    EXPECT_EQ(router->current_name(), c.then);
    EXPECT_EQ(host->quit_asks, c.quit_asks);
    // Only the row whose screen consumed back with an entry below may keep that entry; otherwise
    // it must have been popped.
    EXPECT_TRUE(router->stack().empty() || c.consume);
  }
}

TEST_F(RouterFixture, BackDuringASwitchIsDropped) {
  show("lobby");
  show("shop");
  router->go("settings");
  tree.advance(0.05);
  // If back were kept for later, it would pop an entry after settings came up, and the name and
  // the stack below would differ.
  router->back();
  settle();
  EXPECT_EQ(router->current_name(), "settings");
  EXPECT_EQ(stack_names(), std::vector<std::string>({"lobby", "shop"}));
}

TEST_F(RouterFixture, ReplaceAndBootNeverPush) {
  show("boot");
  show("lobby");  // pushes nothing: boot was on show
  EXPECT_TRUE(router->stack().empty());
  // The lobby on show would be pushed by go(); replace() leaves it out, so back from the shop
  // cannot return to that visit.
  router->replace("shop");
  settle();
  EXPECT_TRUE(router->stack().empty());
  EXPECT_EQ(router->current_name(), "shop");
}

TEST_F(RouterFixture, ParamsAreTheScreensOwnDictionary) {
  show("lobby", Json{{"rematch_mid", "m1"}, {"drawer", "friends"}});
  auto* s = dynamic_cast<TestScreen*>(router->current());
  // Changes the dictionary after setup. The stack entry must take the state at the moment of
  // leaving: the used-up "rematch_mid" is gone, "drawer" remains and "world" is added, so a return
  // does not repeat a one-time request.
  s->params().erase("rematch_mid");
  router->current_params()["world"] = 4;  // written just before go, as the lobby does
  show("shop");
  ASSERT_EQ(router->stack().size(), 1u);
  EXPECT_EQ(router->stack()[0].params, (Json{{"drawer", "friends"}, {"world", 4}}));
}

TEST_F(RouterFixture, UnknownNamesAndMissingScenesLeaveEverythingAsItWas) {
  show("lobby");
  engine::Node* lobby = router->current();
  // Capturing starts after the lobby is up, so its own lines are not counted.
  engine::LogCapture log;
  // A name outside the table is ignored silently, while a listed one without a scene leaves
  // exactly one log line.
  router->go("nowhere");
  EXPECT_TRUE(log.lines().empty());
  router->go("gacha");  // listed, but its scene is not registered
  tree.advance(1.0);
  EXPECT_EQ(router->current(), lobby);
  EXPECT_FALSE(router->busy());
  EXPECT_TRUE(router->stack().empty());
  // The one fade-out belongs to showing the lobby. A missing scene is noticed before the wipe
  // starts, so the player sees no flicker.
  EXPECT_EQ(host->fade_outs, 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], std::string(Router::MISSING_SCREEN_LINE) + "gacha");
}

TEST_F(RouterFixture, BackToAMissingSceneKeepsTheEntry) {
  show("shop");
  // Put on the stack by hand, because a screen without a scene can never be shown and so never
  // pushed.
  router->stack().push_back({"gacha", Json::object()});
  engine::LogCapture log;
  router->back();
  tree.advance(0.5);
  EXPECT_EQ(router->current_name(), "shop");
  // The entry may be taken off only once its scene is known to exist, or a failed back would lose
  // it.
  EXPECT_EQ(stack_names(), std::vector<std::string>({"gacha"}));
  EXPECT_FALSE(router->busy());
}

TEST_F(RouterFixture, ACurrentScreenFreedElsewhereIsSkipped) {
  show("lobby");
  // Frees the screen without telling the router, which must then report null and not a dangling
  // pointer.
  router->current()->free_now();
  EXPECT_EQ(router->current(), nullptr);
  // The next switch has no old screen to free and must still run to its end.
  show("shop");
  EXPECT_EQ(router->current_name(), "shop");
  EXPECT_EQ(host->screen_host()->child_count(), 1);
}

TEST_F(RouterFixture, ToastsAndConfirmsGoToTheHost) {
  router->toast("Halo", "ok");
  // A null callback is enough, since the host keeps only the title.
  router->confirm("Judul", "Isi", "Ya", nullptr);
  EXPECT_EQ(host->toasts, std::vector<std::string>({"ok:Halo"}));
  EXPECT_EQ(host->confirms, std::vector<std::string>({"Judul"}));
}

TEST_F(RouterFixture, AScreenMayAskForTheNextScreenFromItsOwnCode) {
  show("lobby");
  // The lobby's own handler asks to go on; the old screen must survive until its code returns.
  tree.call_deferred([this] {
    // go() only begins the switch; the lobby stays current until the fade-out ends, so the calling
    // code can finish while its screen still exists.
    router->go("shop");
    EXPECT_EQ(router->current_name(), "lobby");
  });
  tree.advance(1.0 / 60);
  settle();
  EXPECT_EQ(router->current_name(), "shop");
}

}  // namespace
