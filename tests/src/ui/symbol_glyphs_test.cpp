// The game's fonts draw the symbols their own files lack ("★", "♦") from the symbol font.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/font.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {
namespace {

TEST(SymbolGlyphs, EveryGameFontDrawsStarAndDiamond) {
  struct Case {
    const char* name;
    std::shared_ptr<engine::Font> font;
  };
  const Case cases[] = {{"body", ThemeBuilder::body_font()},
                        {"display", ThemeBuilder::display_font()},
                        {"heavy", V3::heavy()},
                        {"bold", V3::bold()}};
  for (const Case& c : cases) {
    ASSERT_NE(c.font, nullptr) << c.name;
    for (const std::string symbol : {"★", "♦"}) {
      const auto glyphs = c.font->shape("+1 " + symbol, 20);
      ASSERT_FALSE(glyphs.empty()) << c.name;
      const engine::ShapedGlyph& g = glyphs.back();
      EXPECT_NE(g.index, 0u) << c.name << " has no glyph for " << symbol;
      ASSERT_NE(g.font, nullptr);
      EXPECT_NE(g.font->glyph(g.index, 20).page, nullptr) << c.name << " draws nothing for " << symbol;
      // The letters stay the game font's own.
      EXPECT_EQ(glyphs.front().font, c.font.get()) << c.name;
    }
  }
}

}  // namespace
}  // namespace tumblo
