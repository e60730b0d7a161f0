/*
 * Checks the kind casts against six node objects, from a plain Node to a GuiViewport. A table
 * pairs each object with the casts that must succeed; the loop runs the five casts on each row
 * through a Node pointer and, for Control and GuiViewport, also compares the result with what
 * dynamic_cast gives. A null input and the names passed to two constructors are checked last.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/canvas/node2d.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_viewport.hpp"

namespace engine {
namespace {

// The kind casts answer like dynamic_cast for every engine base class.
TEST(NodeKind, CastsMatchTheClassHierarchy) {
  Node plain;
  Node2D sprite;
  Button button;
  CanvasLayer layer("Layer");
  CanvasViewport canvas;
  GuiViewport gui("Gui");
  struct Case {
    const Node* node;
    bool item, control, viewport, canvas_layer, gui_viewport;
  };
  const Case cases[] = {
      {&plain, false, false, false, false, false},
      {&sprite, true, false, false, false, false},
      {&button, true, true, false, false, false},
      {&layer, false, false, false, true, false},
      {&canvas, false, false, true, false, false},
      {&gui, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node->name());
    EXPECT_EQ(as_canvas_item(c.node) != nullptr, c.item);
    EXPECT_EQ(as_control(c.node) != nullptr, c.control);
    EXPECT_EQ(as_canvas_viewport(c.node) != nullptr, c.viewport);
    EXPECT_EQ(as_canvas_layer(c.node) != nullptr, c.canvas_layer);
    EXPECT_EQ(as_gui_viewport(c.node) != nullptr, c.gui_viewport);
    // Comparing pointers, not just null against non-null, also catches a cast that returns a wrong
    // address.
    EXPECT_EQ(as_control(c.node), dynamic_cast<const Control*>(c.node));
    EXPECT_EQ(as_gui_viewport(c.node), dynamic_cast<const GuiViewport*>(c.node));
  }
  EXPECT_EQ(as_control(static_cast<Node*>(nullptr)), nullptr);
  EXPECT_EQ(layer.name(), "Layer");
  EXPECT_EQ(gui.name(), "Gui");
}

}  // namespace
}  // namespace engine
