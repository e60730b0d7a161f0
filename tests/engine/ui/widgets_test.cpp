/*
 * Exercises buttons, text fields, popups, sliders, themes and pointer filtering by sending events
 * into a fixture viewport and reading back state, signals and draw commands. Each test builds its
 * own widgets, so no state passes between tests. Signal handlers count or record calls in local
 * variables, which lets a test tell a missing signal from a doubled one. Where the look matters,
 * the control's draw list is searched for the command in question. The last test needs no viewport
 * and asks bare controls which drags they claim.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/popup.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/simple_controls.hpp"
#include "ui_fixture.hpp"

namespace engine {
namespace {

using test::UiFixture;

TEST(GuiInput, ClickReachesTopmostControlAndFiltersDecidePropagation) {
  struct Case {
    MouseFilter top;
    MouseFilter middle;
    bool bottom_gets;  // the button under both
    bool middle_gets;
  };
  // Rows read as top, middle, then who receives the click. With top on Ignore and middle on Stop,
  // the hit falls through to middle and ends there; with both on Ignore it reaches the button
  // below.
  const Case cases[] = {
      {MouseFilter::Stop, MouseFilter::Stop, false, false},
      {MouseFilter::Ignore, MouseFilter::Stop, false, true},
      {MouseFilter::Ignore, MouseFilter::Ignore, true, false},
      {MouseFilter::Pass, MouseFilter::Ignore, false,
       false},  // pass goes to the parent, not the sibling below
  };
  for (const Case& c : cases) {
    UiFixture fx;
    auto* root = fx.vp->make_child<Control>("root");
    root->mouse_filter = MouseFilter::Ignore;
    root->set_rect(Rect2(0, 0, 400, 300));
    auto* bottom = root->make_child<Button>("under");
    bottom->set_rect(Rect2(0, 0, 200, 100));
    int bottom_presses = 0;
    bottom->pressed.connect([&] { ++bottom_presses; });
    // Middle is added after the button and so lies over it. Top sits at middle's origin, which
    // puts it at x 50 to 150 in the viewport; the click at (60, 50) is therefore inside all three
    // rectangles.
    auto* middle = root->make_child<Control>("middle");
    middle->set_rect(Rect2(50, 0, 200, 100));
    middle->mouse_filter = c.middle;
    int middle_events = 0;
    middle->gui_input_signal.connect([&](const InputEvent&) { ++middle_events; });
    auto* top = middle->make_child<Control>("top");
    top->set_rect(Rect2(0, 0, 100, 100));
    top->mouse_filter = c.top;
    fx.click(Vec2(60, 50));
    // The counts are compared with zero because one click is two events, a press and a release,
    // and middle may see both.
    EXPECT_EQ(bottom_presses > 0, c.bottom_gets)
        << static_cast<int>(c.top) << static_cast<int>(c.middle);
    EXPECT_EQ(middle_events > 0, c.middle_gets)
        << static_cast<int>(c.top) << static_cast<int>(c.middle);
  }
}

TEST(Button, StatesReleaseOutsideAndDisabled) {
  UiFixture fx;
  auto* b = fx.vp->make_child<Button>("Main");
  b->set_rect(Rect2(10, 10, 100, 40));
  int presses = 0;
  b->pressed.connect([&] { ++presses; });
  EXPECT_EQ(b->draw_mode(), ButtonDrawMode::Normal);
  fx.vp->gui_input_event(UiFixture::motion(Vec2(20, 20)));
  EXPECT_EQ(b->draw_mode(), ButtonDrawMode::Hover);
  fx.vp->gui_input_event(UiFixture::press(Vec2(20, 20)));
  EXPECT_EQ(b->draw_mode(), ButtonDrawMode::HoverPressed);
  EXPECT_EQ(fx.vp->mouse_focus(), b);
  // The left button is still held here, so the button keeps the mouse focus while the pointer is
  // outside it. That is why the mode is Pressed and not Normal.
  fx.vp->gui_input_event(
      UiFixture::motion(Vec2(300, 200), {}, mouse_button_bit(MouseButton::Left)));
  EXPECT_EQ(b->draw_mode(), ButtonDrawMode::Pressed);
  fx.vp->gui_input_event(UiFixture::press(Vec2(300, 200), false));  // released outside: no press
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(fx.click(Vec2(20, 20)));
  EXPECT_EQ(presses, 1);
  b->set_disabled(true);
  EXPECT_EQ(b->draw_mode(), ButtonDrawMode::Disabled);
  fx.click(Vec2(20, 20));
  EXPECT_EQ(presses, 1);
  b->set_disabled(false);
  // Focus has to be taken first, since key events go to the focused control. The key helper builds
  // only a key-down event, so the press counted below comes from the key going down.
  b->grab_focus();
  fx.vp->gui_input_event(UiFixture::key(Keycode::Return));
  EXPECT_EQ(presses, 2);
  fx.vp->gui_input_event(
      UiFixture::key(Keycode::Return, false, true));  // a repeat does not press again
  EXPECT_EQ(presses, 2);
}

TEST(Button, ToggleGroupsAndSetPressedWithoutSignal) {
  UiFixture fx;
  auto group = std::make_shared<ButtonGroup>();
  std::vector<Button*> tabs;
  std::vector<int> toggles(3, 0);
  for (int i = 0; i < 3; ++i) {
    auto* b = fx.vp->make_child<Button>("Tab" + std::to_string(i));
    // The tabs cover x 0 to 90, 100 to 190 and 200 to 290, so a click at x 10 hits the first and
    // one at x 110 the second.
    b->set_rect(Rect2(i * 100, 0, 90, 40));
    b->set_button_group(group);
    // The index is captured by value because the loop variable is gone by the time the signal
    // fires; the counters are captured by reference and must outlive the clicks.
    b->toggled.connect([&, i](bool) { ++toggles[i]; });
    tabs.push_back(b);
  }
  fx.click(Vec2(10, 10));
  EXPECT_TRUE(tabs[0]->is_pressed());
  fx.click(Vec2(110, 10));
  EXPECT_FALSE(tabs[0]->is_pressed());
  EXPECT_TRUE(tabs[1]->is_pressed());
  EXPECT_EQ(group->pressed_button(), tabs[1]);
  fx.click(Vec2(110, 10));  // pressing the pressed member keeps it
  EXPECT_TRUE(tabs[1]->is_pressed());
  // The first click turns tab 0 on (1, 0, 0). The second turns tab 0 off and tab 1 on (2, 1, 0).
  // The third changes nothing, so it adds no signal.
  EXPECT_EQ(toggles, (std::vector<int>{2, 1, 0}));
  tabs[2]->set_pressed_no_signal(true);
  EXPECT_TRUE(tabs[2]->is_pressed());
  EXPECT_EQ(toggles[2], 0);
}

TEST(Button, PerStateStyleBoxesAndFontColoursThroughVariation) {
  UiFixture fx;
  auto theme = fx.vp->theme;
  theme->set_type_variation("PrimaryButton", "Button");
  // The second and fourth margins add up to 27 in both boxes, 10 + 17 and 14 + 13, so pressing
  // moves the caption without changing the room it has. The shift is 14 - 10 = 4, the value
  // expected at the end.
  auto normal = std::make_shared<StyleBoxFlat>();
  normal->set_content_margins(22, 10, 22, 17);
  auto pressed = std::make_shared<StyleBoxFlat>();
  pressed->set_content_margins(22, 14, 22, 13);
  theme->set_stylebox("normal", "PrimaryButton", normal);
  theme->set_stylebox("hover", "PrimaryButton", normal);
  theme->set_stylebox("pressed", "PrimaryButton", pressed);
  theme->set_stylebox("hover_pressed", "PrimaryButton", pressed);
  // This colour is set on the base type only, while the hover-pressed colour is set on the
  // variation only. The two colour checks below thus cover both the fallback and the direct hit.
  theme->set_color("font_color", "Button", Color(1, 0, 0));
  theme->set_color("font_hover_pressed_color", "PrimaryButton", Color(0, 1, 0));
  auto* b = fx.vp->make_child<Button>("Main");
  b->set_theme_type_variation("PrimaryButton");
  b->set_rect(Rect2(0, 0, 200, 60));
  EXPECT_EQ(b->current_style(), normal);
  EXPECT_EQ(b->current_font_color(), Color(1, 0, 0));  // from the base type
  // Drawing comes before each reading of text_rect(), so that the two positions compared belong to
  // the normal and the pressed state.
  b->draw_list();
  double y_normal = b->text_rect().position.y;
  fx.vp->gui_input_event(UiFixture::motion(Vec2(5, 5)));
  fx.vp->gui_input_event(UiFixture::press(Vec2(5, 5)));
  EXPECT_EQ(b->current_style(), pressed);
  EXPECT_EQ(b->current_font_color(), Color(0, 1, 0));
  b->draw_list();
  EXPECT_EQ(b->text_rect().position.y - y_normal, 4);  // the caption sinks with the content margins
}

TEST(Theme, LookupOrderOverrideControlAncestorRootDefault) {
  UiFixture fx;
  // Sources are added from the farthest to the nearest, with a lookup after each one. Every new
  // source must hide the one before it, which a single lookup at the end would not show.
  fx.vp->theme->set_color("font_color", "Label", Color(0, 0, 1));
  auto* outer = fx.vp->make_child<Control>();
  auto* inner = outer->make_child<Control>();
  auto* label = inner->make_child<Label>("x");
  EXPECT_EQ(label->get_theme_color("font_color"), Color(0, 0, 1));  // root theme
  auto ancestor = std::make_shared<Theme>();
  ancestor->set_color("font_color", "Label", Color(0, 1, 0));
  outer->set_theme(ancestor);
  EXPECT_EQ(label->get_theme_color("font_color"), Color(0, 1, 0));  // nearest theme wins
  label->add_theme_color_override("font_color", Color(1, 0, 0));
  EXPECT_EQ(label->get_theme_color("font_color"), Color(1, 0, 0));
  EXPECT_EQ(label->get_theme_font_size("font_size"), 20);  // default size of the root theme
  EXPECT_NE(label->get_theme_stylebox("normal", "Button"), nullptr);  // the engine's default theme
  EXPECT_EQ(label->get_theme_font("font"), test::body_font());
}

// Looked-up items are cached per control; every change that can alter a result must show at once.
TEST(Theme, CachedLookupsFollowThemeVariationAndAncestryChanges) {
  UiFixture fx;
  fx.vp->theme->set_color("font_color", "Label", Color(0, 0, 1));
  auto* a = fx.vp->make_child<Control>("A");
  auto* b = fx.vp->make_child<Control>("B");
  auto* label = a->make_child<Label>("x");
  // Builds a theme whose only entry is the Label font colour, so a match on that colour shows
  // which theme answered.
  auto themed = [](Color c) {
    auto t = std::make_shared<Theme>();
    t->set_color("font_color", "Label", c);
    return t;
  };
  // Each call does a real lookup and so fills the cache before the next change. Dropping one of
  // the checks between two changes would let a stale entry go unnoticed.
  auto near = [&](Color want) { return label->get_theme_color("font_color") == want; };
  EXPECT_TRUE(near(Color(0, 0, 1)));
  b->set_theme(themed(Color(0, 1, 0)));
  EXPECT_TRUE(near(Color(0, 0, 1)));  // not an ancestor
  label->reparent(b);
  EXPECT_TRUE(near(Color(0, 1, 0)));  // new ancestry
  b->theme->set_color("font_color", "Label", Color(1, 1, 0));
  EXPECT_TRUE(near(Color(1, 1, 0)));  // the theme's own entry changed
  auto fancy = std::make_shared<Theme>();
  fancy->set_type_variation("FancyLabel", "Label");
  fancy->set_color("font_color", "FancyLabel", Color(1, 0, 1));
  // The root theme is replaced, but the label sits under B, whose own theme is nearer and still
  // answers with yellow.
  fx.vp->set_theme(fancy);
  EXPECT_TRUE(near(Color(1, 1, 0)));
  // The order is theme by theme, not type by type: B's theme is searched for FancyLabel and then
  // Label before the root theme is asked. B has a Label entry, so the root's FancyLabel entry is
  // not reached.
  label->set_theme_type_variation("FancyLabel");
  EXPECT_TRUE(near(Color(1, 1, 0)));  // the nearer theme's Label entry still comes first
  b->set_theme(nullptr);
  EXPECT_TRUE(near(Color(1, 0, 1)));  // the variation in the root theme
  // The root theme now holds a colour for FancyLabel only, so a label without the variation no
  // longer finds magenta there.
  label->set_theme_type_variation("");
  EXPECT_FALSE(near(Color(1, 0, 1)));
  // Out of the tree no ancestor theme applies.
  b->set_theme(themed(Color(0, 1, 1)));
  EXPECT_TRUE(near(Color(0, 1, 1)));
  // remove_child() hands over ownership. The result must be kept until after the last check, or
  // the label would be destroyed and the raw pointer used by the lookup would dangle.
  std::unique_ptr<Node> kept = b->remove_child(label);
  EXPECT_FALSE(near(Color(0, 1, 1)));
}

TEST(LineEdit, TypingMaxLengthSelectAllSecretAndSubmit) {
  UiFixture fx;
  auto* e = fx.vp->make_child<LineEdit>();
  e->set_rect(Rect2(0, 0, 200, 40));
  e->set_max_length(5);
  e->set_placeholder("Nama");
  std::vector<std::string> changes, submits;
  e->text_changed.connect([&](const std::string& s) { changes.push_back(s); });
  e->text_submitted.connect([&](const std::string& s) { submits.push_back(s); });
  fx.vp->gui_input_event(UiFixture::text("ab"));  // not focused: ignored
  EXPECT_EQ(e->text(), "");
  fx.click(Vec2(10, 10));
  EXPECT_TRUE(e->has_focus());
  // This is exactly five characters but seven bytes in UTF-8, because the bullet takes three. It
  // fits the limit of 5 only if characters are counted, and the Backspace below must remove the
  // whole bullet, not one byte of it.
  fx.vp->gui_input_event(UiFixture::text("Budi•"));
  fx.vp->gui_input_event(UiFixture::text("x"));  // at max length
  EXPECT_EQ(e->text(), "Budi•");
  fx.vp->gui_input_event(UiFixture::key(Keycode::Backspace));
  EXPECT_EQ(e->text(), "Budi");
  // The second argument is the Ctrl modifier, so this is select-all and not a typed letter. The
  // text sent next replaces the selection instead of being appended.
  fx.vp->gui_input_event(UiFixture::key(Keycode::A, true));
  EXPECT_EQ(e->selected_text(), "Budi");
  fx.vp->gui_input_event(UiFixture::text("Ani"));
  EXPECT_EQ(e->text(), "Ani");
  fx.vp->gui_input_event(UiFixture::key(Keycode::Return));
  EXPECT_EQ(submits, (std::vector<std::string>{"Ani"}));
  EXPECT_EQ(changes.back(), "Ani");
  // The stored text is "Ani", so the masked drawing must hold one bullet for each of its three
  // characters.
  e->set_secret(true);
  const DrawList& dl = e->draw_list();
  bool masked = false;
  for (const auto& cmd : dl.commands()) masked |= cmd.op == DrawOp::Text && cmd.text == "•••";
  EXPECT_TRUE(masked);
  fx.click(Vec2(300, 250));  // a press on nothing focusable drops focus
  // Puts a control under the same point, so the second click lands on something that is not
  // focusable, where the first met an empty part of the viewport. Focus is checked only after
  // both.
  fx.vp->make_child<ColorRect>()->set_rect(Rect2(250, 200, 100, 100));
  fx.click(Vec2(300, 250));
  EXPECT_FALSE(e->has_focus());
}

// The expected left edge is the content's left plus the free width times the share. With 180 units
// of room and a text 40 wide, 140 are free, so the text starts 0, 70 or 140 units in for left,
// centre and right. Fill is expected to behave like Left.
TEST(LineEdit, AlignmentPlacesTextPlaceholderCaretAndPresses) {
  struct Case {
    HAlign align;
    double share;  // of the free width left of the text
  };
  const Case cases[] = {
      {HAlign::Left, 0.0}, {HAlign::Fill, 0.0}, {HAlign::Center, 0.5}, {HAlign::Right, 1.0}};
  // Finds the drawn rectangle of an exact text; an empty result means that text was not drawn,
  // which the callers assert against before using it.
  auto text_rect = [](LineEdit* e, std::string_view text) -> std::optional<Rect2> {
    for (const auto& cmd : e->draw_list().commands())
      if (cmd.op == DrawOp::Text && cmd.text == text) return cmd.rect;
    return std::nullopt;
  };
  auto caret_x = [](LineEdit* e) -> std::optional<double> {
    std::optional<double> x;  // the caret is the last 2-px rect drawn
    for (const auto& cmd : e->draw_list().commands())
      if (cmd.op == DrawOp::Rect && std::abs(cmd.rect.size.x - 2) < 1e-9) x = cmd.rect.position.x;
    return x;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    UiFixture fx;
    auto* e = fx.vp->make_child<LineEdit>();
    e->set_rect(Rect2(0, 0, 200, 40));
    e->set_horizontal_alignment(c.align);
    EXPECT_EQ(e->horizontal_alignment(), c.align);
    const double w_text = test::body_font()->string_size("Budi", 20).x;
    const double w_place = test::body_font()->string_size("Nama pemain", 20).x;
    // The text lies inside the style box's content rect.
    auto sb = e->get_theme_stylebox("normal");
    const Rect2 content = sb ? sb->content_rect(Rect2(0, 0, 200, 40)) : Rect2(0, 0, 200, 40);
    const double x0 = content.position.x, room = content.size.x;
    const double free_text = room - w_text, free_place = room - w_place;

    e->set_placeholder("Nama pemain");
    fx.click(Vec2(5, 20));  // focus the empty field
    ASSERT_TRUE(e->has_focus());
    auto place = text_rect(e, "Nama pemain");
    ASSERT_TRUE(place.has_value());
    EXPECT_NEAR(place->position.x, x0 + free_place * c.share, 1.5);
    ASSERT_TRUE(caret_x(e).has_value());
    // The placeholder is placed by its own width, but the caret belongs to a text of zero width,
    // so the share applies to the whole room. Centred, the caret stands in the middle of the
    // field, not at the placeholder's start.
    EXPECT_NEAR(*caret_x(e), x0 + room * c.share, 1.5);  // where typed text would begin

    fx.vp->gui_input_event(UiFixture::text("Budi"));
    auto text = text_rect(e, "Budi");
    ASSERT_TRUE(text.has_value());
    const double left = x0 + free_text * c.share;
    EXPECT_NEAR(text->position.x, left, 1.5);
    EXPECT_NEAR(*caret_x(e), left + w_text, 1.5);
    // A press maps to the characters where they are drawn.
    fx.click(Vec2(left + 1, 20));
    EXPECT_EQ(e->caret_column(), 0);
    fx.click(Vec2(left + w_text - 1, 20));
    EXPECT_EQ(e->caret_column(), 4);
  }
  // Text wider than the field starts at its left edge, centred or not.
  UiFixture fx;
  auto* e = fx.vp->make_child<LineEdit>();
  // At 30 units the field is narrower than the text, so the free width is negative. Centring by
  // the formula above would push the start out past the left edge.
  e->set_rect(Rect2(0, 0, 30, 40));
  e->set_horizontal_alignment(HAlign::Center);
  e->set_text("Budi Santoso");
  auto wide = text_rect(e, "Budi Santoso");
  ASSERT_TRUE(wide.has_value());
  auto sb = e->get_theme_stylebox("normal");
  EXPECT_NEAR(wide->position.x, sb ? sb->content_rect(Rect2(0, 0, 30, 40)).position.x : 0, 1.5);
}

TEST(LineEdit, LongTextStaysInsideAndTheCaretInView) {
  UiFixture fx;
  auto* e = fx.vp->make_child<LineEdit>();
  e->set_rect(Rect2(0, 0, 120, 40));
  EXPECT_TRUE(e->clip_contents);
  EXPECT_TRUE(e->clips_own_drawing());
  ASSERT_TRUE(e->clip_rect().has_value());
  // The clip covers the control's whole rectangle, whereas the caret checks below use the smaller
  // content rectangle inside the style box.
  EXPECT_EQ(*e->clip_rect(), Rect2(0, 0, 120, 40));
  auto sb = e->get_theme_stylebox("normal");
  const Rect2 content = sb ? sb->content_rect(Rect2(0, 0, 120, 40)) : Rect2(0, 0, 120, 40);
  const std::string typed = "anggun.permatasari@surel-keluarga.example.test";
  auto text_x = [&](LineEdit* f) -> std::optional<double> {
    for (const auto& cmd : f->draw_list().commands())
      if (cmd.op == DrawOp::Text && cmd.text == typed) return cmd.rect.position.x;
    return std::nullopt;
  };
  auto caret_x = [](LineEdit* f) -> std::optional<double> {
    std::optional<double> x;
    for (const auto& cmd : f->draw_list().commands())
      if (cmd.op == DrawOp::Rect && std::abs(cmd.rect.size.x - 2) < 1e-9) x = cmd.rect.position.x;
    return x;
  };
  fx.click(Vec2(5, 20));
  ASSERT_TRUE(e->has_focus());
  fx.vp->gui_input_event(UiFixture::text(typed));
  // The caret at the end shows inside the field; the text's start moved out to the left.
  ASSERT_TRUE(caret_x(e).has_value());
  EXPECT_GE(*caret_x(e), content.position.x - 0.5);
  // The 2 is the caret's width, so its right side has to be in view as well as its left.
  EXPECT_LE(*caret_x(e) + 2, content.end().x + 0.5);
  ASSERT_TRUE(text_x(e).has_value());
  EXPECT_LT(*text_x(e), content.position.x - 1);
  // A press maps to the characters where they are drawn: at the field's right end, the end.
  fx.click(Vec2(content.end().x - 1, 20));
  // The typed text is plain ASCII, so its byte count equals its number of characters and can be
  // compared with a caret column.
  EXPECT_EQ(e->caret_column(), static_cast<int>(typed.size()));
  // At its left edge, the first character in view, not the text's start.
  fx.click(Vec2(content.position.x + 1, 20));
  EXPECT_GT(e->caret_column(), 0);
  // With the caret back at the start, the text starts at the field's edge again.
  e->set_caret_column(0);
  fx.vp->gui_input_event(UiFixture::text(""));
  ASSERT_TRUE(text_x(e).has_value());
  EXPECT_NEAR(*text_x(e), content.position.x, 1.5);
}

TEST(OptionButton, PopupChoosesItemWithHiddenKey) {
  UiFixture fx;
  auto* o = fx.vp->make_child<OptionButton>();
  o->set_rect(Rect2(10, 10, 150, 40));
  o->add_item("Bahasa Indonesia");
  o->add_item("English");
  // The metadata is what a caller reads back for a choice. It is separate from the caption, so the
  // visible text can change without touching the key.
  o->set_item_metadata(0, "id");
  o->set_item_metadata(1, "en");
  std::vector<int> chosen;
  o->item_selected.connect([&](int i) { chosen.push_back(i); });
  // The first item counts as selected without any click. The handler is already connected, and the
  // later check for exactly {1} shows that no signal was sent for it.
  EXPECT_EQ(o->selected(), 0);
  fx.click(Vec2(20, 20));
  Popup* p = o->popup_panel();
  ASSERT_TRUE(p->is_open());
  EXPECT_EQ(fx.vp->top_modal(), p);
  // The popup's items need a layout pass before their rectangles are read; the click below aims at
  // the centre of the second one.
  fx.vp->update_layout();
  auto* second = p->find_as<Button>("Item1");
  ASSERT_NE(second, nullptr);
  Rect2 r = second->global_rect();
  fx.click(r.center());
  EXPECT_EQ(chosen, (std::vector<int>{1}));
  EXPECT_EQ(o->text(), "English");
  EXPECT_EQ(o->item_metadata(o->selected()), "en");
  EXPECT_FALSE(p->is_open());
  // A press outside an open popup closes it and reaches nothing else.
  int presses = 0;
  auto* behind = fx.vp->make_child<Button>("behind");
  behind->set_rect(Rect2(300, 200, 50, 50));
  behind->pressed.connect([&] { ++presses; });
  o->show_popup();
  // This point lies inside the button behind, which spans 300 to 350 by 200 to 250. The count
  // staying at 0 shows that the closing click was swallowed.
  fx.click(Vec2(320, 220));
  EXPECT_FALSE(p->is_open());
  EXPECT_EQ(presses, 0);
}

TEST(Range, SliderStepsAndDragsProgressClamps) {
  UiFixture fx;
  auto* s = fx.vp->make_child<HSlider>();
  s->set_range(0, 10);
  s->set_step(2);
  s->set_rect(Rect2(0, 0, 100, 20));
  std::vector<double> values;
  s->value_changed.connect([&](double v) { values.push_back(v); });
  // With a step of 2, the value 3.1 lies between 2 and 4 and snaps to the nearer one, 4.
  s->set_value(3.1);
  EXPECT_EQ(s->value(), 4);
  // A press at 95 of 100 units stands for about 9.5 and snaps to 10; dragging to the left end
  // gives 0. The release at that same place adds no further value, so three entries are expected
  // in all.
  fx.vp->gui_input_event(UiFixture::press(Vec2(95, 10)));
  fx.vp->gui_input_event(UiFixture::motion(Vec2(0, 10), {}, mouse_button_bit(MouseButton::Left)));
  fx.vp->gui_input_event(UiFixture::press(Vec2(0, 10), false));
  EXPECT_EQ(values, (std::vector<double>{4, 10, 0}));
  auto* bar = fx.vp->make_child<ProgressBar>();
  bar->set_range(0, 200);
  bar->set_step(0);
  // 250 is above the maximum of 200, and the ratio must stop at 1.0 instead of reaching 1.25.
  bar->set_value(250);
  EXPECT_EQ(bar->ratio(), 1.0);
}

TEST(CheckButton, TogglesAndShowsOnOffIcons) {
  UiFixture fx;
  auto on = Texture::from_image(Image(64, 36, Color(0, 1, 0)));
  auto off = Texture::from_image(Image(64, 36, Color(0.5, 0.5, 0.5)));
  fx.vp->theme->set_icon("checked", "CheckButton", on);
  fx.vp->theme->set_icon("unchecked", "CheckButton", off);
  auto* c = fx.vp->make_child<CheckButton>("Musik");
  EXPECT_GE(c->combined_minimum_size().y, 36);
  c->set_rect(Rect2(0, 0, 200, 40));
  // Returns the first texture drawn, or null if there is none, so the test sees the icon on screen
  // and not just the pressed flag.
  auto icon_of = [&] {
    for (const auto& cmd : c->draw_list().commands())
      if (cmd.op == DrawOp::TextureRect) return cmd.texture;
    return std::shared_ptr<Texture>();
  };
  EXPECT_EQ(icon_of(), off);
  fx.click(Vec2(190, 20));
  EXPECT_TRUE(c->is_pressed());
  EXPECT_EQ(icon_of(), on);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// What a control keeps of the pointer from a scroll area around it.
TEST(PointerClaims, TextFieldsKeepASidewaysDragAndSlidersEverything) {
  struct Case {
    const char* what;
    std::unique_ptr<Control> control;
    PointerClaims want;
  };
  // The table owns its controls through unique_ptr and therefore cannot be copied, which is why
  // the loop takes each row by reference. An empty {} stands for no claim at all.
  Case cases[] = {
      {"line edit", std::make_unique<LineEdit>(), {true, false, false}},
      {"slider", std::make_unique<HSlider>(), {true, true, true}},
      {"button", std::make_unique<Button>("Ok"), {}},
      {"panel", std::make_unique<PanelContainer>(), {}},
      {"progress bar", std::make_unique<ProgressBar>(), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.control->pointer_claims(), c.want) << c.what;
    // drag(true) asks about a sideways drag and drag(false) about a vertical one. A line edit must
    // answer yes and no, which leaves vertical drags to the scroll area.
    EXPECT_EQ(c.control->pointer_claims().drag(true), c.want.drag_horizontal) << c.what;
    EXPECT_EQ(c.control->pointer_claims().drag(false), c.want.drag_vertical) << c.what;
  }
}

}  // namespace
}  // namespace engine
