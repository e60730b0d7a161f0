// Speed of the app shell: a router switch of a 300-control screen with the wipe taking no time,
// and the icon sheet (every icon, 40 of each) built into draw lists and batched from them.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/shell/router.hpp"
#include "src/ui/icon_paint.hpp"

namespace {

// A host whose wipe is already done: the switch runs without waiting.
class InstantHost : public engine::Control, public tumblo::AppHostApi {
 public:
  InstantHost() : engine::Control("App") {
    set_anchors_preset(engine::LayoutPreset::FullRect);
    _screens = make_child<engine::Control>("ScreenHost");
    _screens->set_anchors_preset(engine::LayoutPreset::FullRect);
    _dialogs = make_child<engine::Control>("Dialogs");
  }
  engine::Node* host_node() override { return this; }
  // Both fades hand back a future that is already resolved, so waiting for the wipe costs the
  // switch no frames.
  engine::Future<void> fade_out() override { return done(); }
  engine::Future<void> fade_in() override { return done(); }
  engine::Node* screen_host() override { return _screens; }
  engine::Node* dialogs() override { return _dialogs; }
  bool close_top_dialog() override { return false; }
  void confirm_quit() override {}
  void toast(std::string_view, std::string_view) override {}
  // The callback is dropped, not called: nothing that asks for confirmation goes ahead on this
  // host.
  engine::Node* confirm(std::string_view, std::string_view, std::string_view, std::function<void()>,
                        std::string_view, std::string_view) override {
    return nullptr;
  }
  engine::Node* alert(std::string_view, std::string_view) override { return nullptr; }
  void edit_profile_name() override {}

 private:
  // Each call resolves a completion of its own before taking the future, so a caller never gets a
  // pending one.
  static engine::Future<void> done() {
    engine::Completion<void> c;
    c.resolve();
    return c.future();
  }
  engine::Control* _screens;
  engine::Control* _dialogs;
};

// Builds 30 rows of 9 leaves: i = 0, 3 and 6 are labels, the other six colour boxes, so 90 labels
// and 180 boxes. Registered as the factory of both routes, so a switch in either direction builds
// the same tree.
std::unique_ptr<engine::Node> big_screen() {
  auto screen = std::make_unique<engine::Control>("Big");
  screen->set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* col = screen->make_child<engine::VBoxContainer>("Column");
  for (int row = 0; row < 30; ++row) {
    auto* r = col->make_child<engine::HBoxContainer>("Row");
    for (int i = 0; i < 9; ++i) {
      if (i % 3 == 0)
        r->make_child<engine::Label>("Item");
      else
        r->make_child<engine::ColorRect>(engine::Color(0.5, 0.7, 0.9, 1));
    }
  }
  return screen;
}

void BM_RouterSwitch300Controls(benchmark::State& state) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* router = tree.root()->make_child<tumblo::Router>();
  router->register_scene("lobby", big_screen);
  router->register_scene("shop", big_screen);
  auto* gui = tree.root()->make_child<engine::GuiViewport>("Main");
  gui->set_size(engine::Vec2(1280, 720));
  auto* host = gui->make_child<InstantHost>();
  router->register_app(*host);
  // The first screen is put up before timing starts, so each timed switch has an old screen to
  // replace.
  router->go("lobby");
  tree.iteration(1.0 / 60);
  // False picks "shop" first, because "lobby" is already showing; flipping after each pass means
  // the router is never sent to the route it is on.
  bool flip = false;
  for (auto _ : state) {
    router->go(flip ? "lobby" : "shop", engine::Json::object(), false);
    // Argument 1 adds an explicit layout pass of the new screen to the timed work; argument 0
    // leaves it out.
    if (state.range(0)) gui->update_layout();
    tree.iteration(0.0);  // the old screen is freed with the frame's deferred calls
    flip = !flip;
  }
  // A fixed figure, not a count: 30 rows and 270 leaves, without the screen and its column. It has
  // to be changed by hand along with big_screen.
  state.counters["controls"] = 300;
}
BENCHMARK(BM_RouterSwitch300Controls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_IconSheetBuildDrawLists(benchmark::State& state) {
  // One list for each icon on the sheet, kept across passes. The index restarts at 0 in each pass
  // and ends exactly at lists.size(), so the 40 here and the 40 in the inner loop must stay equal.
  std::vector<engine::DrawList> lists(tumblo::ICON_KINDS.size() * 40);
  for (auto _ : state) {
    size_t i = 0;
    for (std::string_view kind : tumblo::ICON_KINDS)
      for (int k = 0; k < 40; ++k) {
        engine::DrawList& dl = lists[i++];
        // The list still holds the icon painted in the previous pass.
        dl.clear();
        tumblo::paint_icon(dl, kind, engine::Rect2(0, 0, 64, 64), engine::Color(0.4, 0.36, 1, 1));
      }
    benchmark::DoNotOptimize(lists.data());
  }
  state.counters["icons"] = static_cast<double>(lists.size());
}
BENCHMARK(BM_IconSheetBuildDrawLists)->Unit(benchmark::kMillisecond);

// What the icon sheet's UiIcons do: equal icons share one tessellation.
void BM_IconSheetBuildDrawListsCached(benchmark::State& state) {
  // Same sheet, size and colour as BM_IconSheetBuildDrawLists, so the difference between the two
  // figures is what the sharing saves. The 40 icons of a kind are all equal here.
  std::vector<engine::DrawList> lists(tumblo::ICON_KINDS.size() * 40);
  for (auto _ : state) {
    size_t i = 0;
    for (std::string_view kind : tumblo::ICON_KINDS)
      for (int k = 0; k < 40; ++k) {
        engine::DrawList& dl = lists[i++];
        dl.clear();
        tumblo::paint_icon_cached(dl, kind, engine::Rect2(0, 0, 64, 64),
                                  engine::Color(0.4, 0.36, 1, 1));
      }
    benchmark::DoNotOptimize(lists.data());
  }
  state.counters["icons"] = static_cast<double>(lists.size());
}
BENCHMARK(BM_IconSheetBuildDrawListsCached)->Unit(benchmark::kMillisecond);

void BM_IconSheetFrameFromCachedLists(benchmark::State& state) {
  // The icons are painted once, before the loop, so only the batching is timed.
  std::vector<engine::DrawList> lists(tumblo::ICON_KINDS.size() * 40);
  size_t i = 0;
  for (std::string_view kind : tumblo::ICON_KINDS)
    for (int k = 0; k < 40; ++k)
      tumblo::paint_icon(lists[i++], kind, engine::Rect2(0, 0, 64, 64),
                         engine::Color(0.4, 0.36, 1, 1));
  engine::CanvasBatcher batcher;
  engine::CanvasFrame frame;
  for (auto _ : state) {
    batcher.begin(frame, engine::Vec2(2800, 2560));
    batcher.begin_pass(0);
    for (size_t n = 0; n < lists.size(); ++n) {
      engine::CanvasItemState st;
      // Places list n on a grid of 40 columns, 70 apart: n = 83 goes to column 3, row 2, at (210,
      // 140). n / 40 must stay an integer division, or the rows would slant. The 40 columns fill
      // the 2,800 width exactly.
      st.transform =
          engine::Transform2D::translation(engine::Vec2((n % 40) * 70.0, (n / 40) * 70.0));
      batcher.add(lists[n], st);
    }
    batcher.end();
    benchmark::DoNotOptimize(frame.vertices.data());
  }
}
BENCHMARK(BM_IconSheetFrameFromCachedLists)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
