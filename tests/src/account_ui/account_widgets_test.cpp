// The account dialogs' caption fitting: a caption first shrinks, and one still too wide at the
// smallest size is cut between characters and ends with an ellipsis.

#include "src/ui/account/account_widgets.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/src/app/screen_rig.hpp"

namespace {

using engine::Vec2;
namespace account_ui = tumblo::account_ui;

// Runs captions of several lengths through fit_caption at several widths and checks the text, font
// size and minimum width left on the button. The table rows share one column on the lobby screen,
// and a row's button is freed before the next one is made.
constexpr const char* ELLIPSIS = "…";

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(AccountWidgets, CaptionsShrinkThenShortenBetweenCharacters) {
  tumblo::test::ScreenRig r({1280, 720});
  r.to_lobby();
  engine::Node* screen = r.router().current();
  ASSERT_NE(screen, nullptr);
  auto* column = screen->make_child<engine::VBoxContainer>("Captions");
  const std::string reward = "125000 Koin · 2500 Diamond · 9999 Mata uang event · 250 Tiket · Kiko Penyihir Gerhana";
  struct Case {
    const char* what;
    std::string text;
    double width;
    bool shortened;
  };
  const Case cases[] = {
      {"fits as it is", "Klaim", 300, false},
      {"fits once smaller", "Kirim permintaan penghapusan", 240, false},
      {"cut with the ellipsis", reward, 260, true},
      {"cut where only a few characters fit", reward, 60, true},
      {"nothing but the ellipsis fits", reward, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* b = account_ui::add_button(column, "Caption", c.text, [] {});
    account_ui::fit_caption(b, c.width);
    const std::string got = b->text();
    if (!c.shortened) {
      EXPECT_EQ(got, c.text);
      EXPECT_LE(b->get_minimum_size().x, c.width);
    } else {
      ASSERT_TRUE(ends_with(got, ELLIPSIS)) << got;
      EXPECT_EQ(b->get_theme_font_size("font_size"), 12);
      // The ellipsis is one character but several bytes, so its byte size is what has to come off
      // the end.
      const std::string kept = got.substr(0, got.size() - std::string(ELLIPSIS).size());
      // A start of the caption, cut before a character (never inside "·").
      EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << got;
      if (kept.size() < c.text.size()) {
        // In UTF-8 a byte of the form 10xxxxxx continues a character. "·" is C2 B7, so a cut
        // between its bytes would leave B7 next, and B7 & C0 is 80.
        EXPECT_NE(static_cast<unsigned char>(c.text[kept.size()]) & 0xC0, 0x80) << got;
      }
      // At width 1 nothing is kept. The lone ellipsis is wider than that, and back() on an empty
      // string is undefined.
      if (!kept.empty()) {
        EXPECT_LE(b->get_minimum_size().x, c.width) << got;
        EXPECT_NE(kept.back(), ' ') << got;
      }
    }
    b->free_now();
  }
}

}  // namespace
