/*
 * Checks text measuring, wrapping, shortening, alignment and drawing with two real fonts. Font
 * turns a string into shaped glyphs and widths; TextParagraph takes a font, a size, text and
 * layout settings and exposes the resulting lines, which draw() turns into vertices in a DrawList.
 * Many expectations are relations, or are computed from measured widths, so they depend little on
 * exact font metrics. Setters may be called again on a paragraph that is already laid out, and
 * later reads must reflect them.
 */
#include "engine/render/text_paragraph.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/math/string_hash.hpp"
#include "engine/render/draw_list.hpp"
#include "render_test_util.hpp"

namespace engine {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    body = Font::load(test::font_path("Nunito-Regular.ttf"));
    display = Font::load(test::font_path("LilitaOne-Regular.ttf"));
    // A fatal failure here keeps the test body from running, so the tests can use both fonts
    // without checking them.
    ASSERT_TRUE(body && display);
  }
  std::shared_ptr<Font> body, display;
};

TEST_F(TextTest, MetricsGrowWithSizeAndEmbolden) {
  Vec2 s20 = body->string_size("Selamat datang", 20);
  Vec2 s40 = body->string_size("Selamat datang", 40);
  EXPECT_GT(s20.x, 50);
  EXPECT_NEAR(s40.x / s20.x, 2.0, 0.1);
  EXPECT_GT(s40.y, s20.y);
  EXPECT_GT(body->with_embolden(1.0)->string_size("Selamat datang", 20).x, s20.x);
  EXPECT_EQ(body->string_size("", 20).x, 0);
}

TEST_F(TextTest, KerningChangesPairAdvance) {
  // "AV" is kerned tighter than the sum of its letters in both fonts.
  for (auto& f : {body, display}) {
    double pair = f->string_size("AV", 40).x;
    double sum = f->string_size("A", 40).x + f->string_size("V", 40).x;
    EXPECT_LT(pair, sum);
  }
}

TEST_F(TextTest, WrapsAtWordsAndKeepsHardBreaks) {
  TextParagraph p;
  p.set(body, 20, "Kumpulkan koin untuk membuka dunia baru\nSelesai");
  p.set_autowrap(AutowrapMode::Word);
  p.set_width(150);
  const auto& lines = p.lines();
  ASSERT_GE(lines.size(), 3u);
  for (const auto& l : lines) EXPECT_LE(l.width, 150.0 + 1e-6);
  // With no line limit set, the total equals the number of lines kept.
  EXPECT_EQ(p.total_line_count(), static_cast<int>(lines.size()));
  EXPECT_NEAR(p.size().y, lines.size() * p.line_height(), 1.0);
  p.set_line_spacing(-4);
  // Spacing applies between lines and not after the last one: three lines at −4 lose 8 px, not 12.
  EXPECT_NEAR(p.size().y, lines.size() * p.line_height() - 4 * (lines.size() - 1), 1.0);
}

TEST_F(TextTest, EllipsisCutsToWidthAndMaxLines) {
  TextParagraph p;
  p.set(body, 20, "Teks yang sangat panjang sekali untuk satu baris");
  p.set_width(120);
  p.set_ellipsis(true);
  ASSERT_EQ(p.lines().size(), 1u);
  EXPECT_TRUE(p.lines()[0].ellipsized);
  EXPECT_LE(p.lines()[0].width, 120.0 + 1e-6);
  p.set_autowrap(AutowrapMode::Word);
  p.set_max_lines(2);
  ASSERT_EQ(p.lines().size(), 2u);
  EXPECT_TRUE(p.lines()[1].ellipsized);
  // The total counts the lines the text would need without the limit, so it exceeds the two that
  // are kept.
  EXPECT_GT(p.total_line_count(), 2);
}

TEST_F(TextTest, ShortenedKeepsTheLongestHeadThatFitsWithAnEllipsis) {
  const std::string ellipsis = "\u2026";
  struct Case {
    const char* what;
    std::string text;
    double width;  // of the whole text at 20 px, times this
  };
  const Case cases[] = {
      {"fits", "Wulandari Mawar8", 1.0},
      {"cut", "Wulandari Mawar8", 0.6},
      {"cut before a space", "Aku dan kamu sekali", 0.35},
      {"accented letters", "\u00d1and\u00fa \u00c9l\u00e9gant \u00c7a\u00e7a", 0.5},
      {"room for the ellipsis only", "Wulandari", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double full = body->string_size(c.text, 20).x;
    // A factor of 0 selects a width exactly as wide as the ellipsis, which leaves no room for any
    // letter.
    const double width = c.width > 0 ? full * c.width : body->string_size(ellipsis, 20).x;
    const std::string out = body->shortened(c.text, 20, width);
    EXPECT_LE(body->string_size(out, 20).x, width + 1e-6);
    // Text that fits comes back unchanged, without an ellipsis, so the checks on the cut do not
    // apply.
    if (c.width >= 1.0) {
      EXPECT_EQ(out, c.text);
      continue;
    }
    ASSERT_GE(out.size(), ellipsis.size());
    ASSERT_EQ(out.substr(out.size() - ellipsis.size()), ellipsis);
    const std::string head = out.substr(0, out.size() - ellipsis.size());
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. An empty head passes as well.
    EXPECT_EQ(c.text.rfind(head, 0), 0u) << out << " starts the text";
    EXPECT_TRUE(head.empty() || head.back() != ' ') << "no space before the ellipsis";
    // The accented letters take two bytes each in UTF-8, so a cut between those bytes would not
    // survive the round trip.
    EXPECT_EQ(u32_to_utf8(utf8_to_u32(out)), out) << "whole code points";
    // One more code point of the text (and any spaces before it) would not fit.
    const std::u32string cps = utf8_to_u32(c.text);
    // Shows that the head is the longest possible. For a head of "Aku", n starts at 3, the loop
    // steps over the dropped space to 4, and the candidate "Aku d…" must be too wide.
    size_t n = utf8_to_u32(head).size();
    while (n < cps.size() && cps[n] == U' ') ++n;
    if (n < cps.size()) {
      EXPECT_GT(body->string_size(u32_to_utf8(cps.substr(0, n + 1)) + ellipsis, 20).x, width);
    }
  }
  EXPECT_EQ(body->shortened("Wulandari", 20, 1.0), "") << "not even the ellipsis fits";
  EXPECT_EQ(body->shortened("", 20, 0.0), "");
}

TEST_F(TextTest, AlignmentPlacesLines) {
  TextParagraph p;
  p.set(body, 20, "Main");
  p.set_width(200);
  struct Case {
    HAlign a;
    double expect;
  } cases[] = {{HAlign::Left, 0},
               {HAlign::Right, 200 - p.lines()[0].width},
               {HAlign::Center, std::floor((200 - p.lines()[0].width) / 2)}};
  for (const Case& c : cases) {
    p.set_align(c.a);
    EXPECT_NEAR(p.lines()[0].x, c.expect, 1e-6);
  }
}

// A paragraph relaid after its settings change (first measured at another width, as a label is
// before its container places it) matches one laid out fresh with the final settings.
TEST_F(TextTest, RelayoutMatchesAFreshLayout) {
  struct Settings {
    std::shared_ptr<Font> font;
    int size;
    std::string text;
    double width;
    AutowrapMode wrap;
    bool ellipsis;
    int max_lines;
    HAlign align;
  };
  // Both paragraphs get their settings through the same calls in the same order, so the earlier
  // layout is the only difference between them.
  auto apply = [](TextParagraph& p, const Settings& s) {
    p.set(s.font, s.size, s.text);
    p.set_width(s.width);
    p.set_autowrap(s.wrap);
    p.set_ellipsis(s.ellipsis);
    p.set_max_lines(s.max_lines);
    p.set_align(s.align);
  };
  const std::string text = "Hadiah musim ini: 120 berlian\ndan jejak Polaris untuk semua";
  // One pixel is narrower than any word, so the first layout breaks at the word gaps and differs
  // clearly from the final ones.
  const Settings start{body, 20, text, 1, AutowrapMode::Word, false, 0, HAlign::Center};
  struct Case {
    const char* name;
    Settings end;
  } cases[] = {
      {"wider", {body, 20, text, 150, AutowrapMode::Word, false, 0, HAlign::Center}},
      {"unlimited", {body, 20, text, 0, AutowrapMode::Word, false, 0, HAlign::Left}},
      {"ellipsis on two lines", {body, 20, text, 140, AutowrapMode::Word, true, 2, HAlign::Right}},
      {"filled", {body, 20, text, 200, AutowrapMode::Arbitrary, false, 0, HAlign::Fill}},
      {"new text", {body, 20, "Selesai", 150, AutowrapMode::Word, false, 0, HAlign::Center}},
      {"new size", {body, 32, text, 150, AutowrapMode::Word, false, 0, HAlign::Center}},
      {"new font", {display, 20, text, 150, AutowrapMode::Word, false, 0, HAlign::Center}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextParagraph relaid;
    apply(relaid, start);
    // Reading the lines between the two sets of settings makes sure a first layout exists, even if
    // the paragraph only lays out on demand. Without it there might be nothing stale to detect.
    ASSERT_FALSE(relaid.lines().empty());
    apply(relaid, c.end);
    TextParagraph fresh;
    apply(fresh, c.end);
    // Compared exactly, with no tolerance, because the same settings must lead to the same
    // arithmetic whatever was laid out before.
    EXPECT_EQ(relaid.natural_width(), fresh.natural_width());
    EXPECT_EQ(relaid.total_line_count(), fresh.total_line_count());
    EXPECT_EQ(relaid.size(), fresh.size());
    // Fatal on a mismatch, because the loop below indexes both lists by the same i. The glyph
    // count is guarded the same way.
    ASSERT_EQ(relaid.lines().size(), fresh.lines().size());
    for (size_t i = 0; i < fresh.lines().size(); ++i) {
      const auto& a = relaid.lines()[i];
      const auto& b = fresh.lines()[i];
      EXPECT_EQ(a.width, b.width);
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(a.ellipsized, b.ellipsized);
      ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
      for (size_t g = 0; g < b.glyphs.size(); ++g) {
        // A glyph index only has meaning within its own font, so the font is compared along with
        // it.
        EXPECT_EQ(a.glyphs[g].font, b.glyphs[g].font);
        EXPECT_EQ(a.glyphs[g].index, b.glyphs[g].index);
        EXPECT_EQ(a.glyphs[g].advance, b.glyphs[g].advance);
        EXPECT_EQ(a.glyphs[g].cluster, b.glyphs[g].cluster);
      }
    }
  }
}

TEST_F(TextTest, IndonesianPunctuationHasGlyphs) {
  for (const char* s : {"•", "–", "…"}) {
    auto g = body->shape(s, 20);
    ASSERT_EQ(g.size(), 1u) << s;
    // Index 0 is the font's missing-glyph entry, so any other value means the character is really
    // there.
    EXPECT_NE(g[0].index, 0u) << s;
  }
}

TEST_F(TextTest, DrawLogsTextCommandAndGlyphQuads) {
  TextParagraph p;
  p.set(display, 24, "Ayo");
  DrawList list;
  TextStyle st;
  // The outline and the shadow both have to be switched on for the three layers counted at the
  // end.
  st.outline_size = 4;
  st.shadow_color = Color(0, 0, 0, 0.3);
  p.draw(list, Vec2(0, 0), st);
  ASSERT_FALSE(list.commands().empty());
  EXPECT_EQ(list.commands()[0].op, DrawOp::Text);
  EXPECT_EQ(list.commands()[0].text, "Ayo");
  // Four corners to each quad give 36 vertices.
  EXPECT_EQ(list.vertices().size(), 3u * 4u * 3u);  // shadow, outline and fill of three glyphs
}

}  // namespace
}  // namespace engine
