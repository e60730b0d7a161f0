// The fit rules themselves on hand-placed controls: scroll content may run past its area only
// along the direction it scrolls, and only a hero's own controls may cover its figure.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "src/ui/headless_menu_stage.hpp"
#include "tests/src/fit/fit_check.hpp"

namespace tumblo::test {
namespace {

using engine::Rect2;
using engine::Vec2;

struct CheckRig {
  engine::SceneTree tree;
  engine::GuiViewport* vp;
  engine::Control* root;
  CheckRig() {
    tree.use_fake_clock();
    vp = tree.root()->make_child<engine::GuiViewport>("Gui");
    vp->set_size(Vec2(400, 600));
    root = vp->make_child<engine::Control>("Root");
    root->set_anchors_preset(engine::LayoutPreset::FullRect);
  }
  template <class T = engine::Button>
  T* place(engine::Node* parent, const std::string& name, Rect2 r) {
    auto* c = parent->make_child<T>();
    c->set_name(name);
    c->set_position(r.position);
    c->set_size(r.size);
    return c;
  }
  std::vector<std::string> faults(FitOptions opt = {}) {
    tree.advance(1.0 / 60);
    vp->update_layout();
    return FitCheck(Rect2(Vec2(), vp->visible_size()), opt).run(root, "rig");
  }
};

bool names(const std::vector<std::string>& faults, const std::string& control, const std::string& rule) {
  for (const std::string& f : faults)
    if (f.find("/" + control + " ") != std::string::npos && f.find(rule) != std::string::npos)
      return true;
  return false;
}

std::string all(const std::vector<std::string>& faults) {
  std::string s;
  for (const std::string& f : faults) s += f + "\n";
  return s;
}

TEST(FitCheckRules, ScrollContentRunsPastItsAreaOnlyAlongItsDirection) {
  for (const bool horizontal : {false, true}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    CheckRig r;
    auto* scroll = r.place<SwipeScroll>(r.root, "Scroll", Rect2(0, 0, 400, 400));
    if (horizontal) scroll->axis = SwipeScroll::Axis::HORIZONTAL;
    auto* content = scroll->make_child<engine::Control>("Content");
    content->set_custom_minimum_size(horizontal ? Vec2(2000, 400) : Vec2(400, 2000));
    // (x, y) for the vertical area; the horizontal one sees them mirrored.
    auto at = [horizontal](double a, double b, double w, double h) {
      return horizontal ? Rect2(b, a, h, w) : Rect2(a, b, w, h);
    };
    r.place(content, "Whole", at(20, 20, 100, 40));
    r.place(content, "Below", at(20, 700, 100, 40));     // scrolled out along the area
    r.place(content, "AtTheEdge", at(20, 380, 100, 40));  // half shown along it
    r.place(content, "CutAcross", at(350, 100, 100, 40));
    r.place(content, "OutToTheSide", at(450, 200, 100, 40));
    auto* card = r.place<engine::Control>(content, "Card", at(20, 300, 200, 100));
    card->clip_contents = true;
    r.place(card, "PastTheCard", at(150, 10, 100, 40));  // cut by a clipping card in the content
    const std::vector<std::string> f = r.faults();
    EXPECT_TRUE(names(f, "CutAcross", "cut across its scroll area Root/Scroll")) << all(f);
    EXPECT_TRUE(names(f, "OutToTheSide", "cut across its scroll area")) << all(f);
    EXPECT_TRUE(names(f, "PastTheCard", "outside its parent's clip Root/Scroll/Content/Card")) << all(f);
    for (const char* fine : {"Whole", "Below", "AtTheEdge"})
      EXPECT_FALSE(names(f, fine, "")) << fine << "\n" << all(f);
    EXPECT_EQ(f.size(), 3u) << all(f);
  }
}

TEST(FitCheckRules, OnlyTheHerosOwnControlsCoverItsFigure) {
  CheckRig r;
  r.place<engine::Label>(r.root, "Behind", Rect2(150, 200, 100, 40))->set_text("Di belakang");  // drawn before
  auto* stage = r.root->add_child(std::make_unique<HeadlessMenuStage>(MenuStageSettings{}, "Stage"));
  stage->set_position(Vec2(100, 100));
  stage->set_size(Vec2(200, 300));
  r.place(stage, "Arrow", Rect2(60, 150, 60, 40));  // the stage's own child
  auto* plate = r.place<engine::Control>(r.root, "Plate", Rect2(100, 300, 200, 60));
  r.place(plate, "Name", Rect2(50, 0, 100, 40));
  r.place(r.root, "Over", Rect2(150, 200, 100, 40));
  r.place(r.root, "Beside", Rect2(300, 200, 100, 40));
  FitOptions opt;
  opt.hero_own = {"Plate"};
  r.tree.advance(1.0 / 60);
  r.vp->update_layout();
  const Rect2 figure = stage->figure_rect();
  ASSERT_GT(figure.size.x, 10);
  std::vector<std::string> f = r.faults(opt);
  EXPECT_TRUE(names(f, "Over", "covers the hero Root/Stage")) << all(f);
  EXPECT_EQ(f.size(), 1u) << all(f);
  // Without the plate among its own controls the plate covers it too; a hidden hero is covered
  // by nothing.
  f = r.faults();
  EXPECT_TRUE(names(f, "Name", "covers the hero")) << all(f);
  stage->set_hero_visible(false);
  f = r.faults(opt);
  EXPECT_TRUE(f.empty()) << all(f);
}

}  // namespace
}  // namespace tumblo::test
