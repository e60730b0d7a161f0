/*
 * Checks the RGBA8 picture type in memory, then its trips through PNG and JPEG. The file tests
 * each make a temporary folder, save a picture there, read it back both as raw bytes and as a
 * picture, and compare: PNG byte for byte, JPEG within a tolerance. Bad input is expected to
 * answer with an empty optional, an empty string or false. The size limits are put to the file
 * loader and the in-memory decoder alike.
 */
#include "engine/io/image.hpp"

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/engine/io/sparse_file.hpp"
#include "tests/engine/io/temp_dir.hpp"

using engine::Color;
using engine::Image;

TEST(ImagePixels, GetSetAndBounds) {
  Image img(3, 2);
  // Four bytes a pixel: 3 * 2 * 4 = 24.
  EXPECT_EQ(img.pixels.size(), 24u);
  EXPECT_EQ(img.get_pixel(0, 0), Color(0, 0, 0, 0));
  img.set_pixel(2, 1, Color(1, 0, 0.5, 1));
  // Channels are rounded, not cut off: 0.5 * 255 = 127.5 becomes 128.
  EXPECT_EQ(img.get_rgba8(2, 1), (std::array<uint8_t, 4>{255, 0, 128, 255}));
  img.set_pixel(1, 0, Color(2.0, -1.0, 0.0, 0.5));  // clamped
  EXPECT_EQ(img.get_rgba8(1, 0), (std::array<uint8_t, 4>{255, 0, 0, 128}));
  img.set_pixel(3, 0, Color(1, 1, 1, 1));  // outside: ignored
  img.set_pixel(-1, 0, Color(1, 1, 1, 1));
  // Reading outside the picture answers transparent black, the same as an untouched pixel.
  EXPECT_EQ(img.get_pixel(5, 5), Color(0, 0, 0, 0));
  Image filled(2, 2, Color(0, 1, 0, 1));
  EXPECT_EQ(filled.get_pixel(1, 1), Color(0, 1, 0, 1));
}

TEST(ImagePng, SaveLoadRoundTripKeepsEveryByte) {
  engine::testing::TempDir dir;
  Image img(17, 9);
  // The factors keep each channel within a byte: red reaches 16 * 15 = 240 and green 8 * 28 = 224.
  // Alpha varies from 255 down to 239, so a lost alpha or swapped channels would show.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.set_rgba8(x, y, {uint8_t(x * 15), uint8_t(y * 28), uint8_t(x ^ y), uint8_t(255 - x)});
  ASSERT_TRUE(engine::save_png(dir.file("pic.png"), img));
  auto bytes = engine::read_file(dir.file("pic.png"));
  // The PNG signature is 8 bytes long with its letters at 1 to 3; the size check also keeps substr
  // from throwing on a short file.
  ASSERT_TRUE(bytes && bytes->size() > 8);
  EXPECT_EQ(bytes->substr(1, 3), "PNG");
  auto back = engine::load_png(dir.file("pic.png"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 17);
  EXPECT_EQ(back->height, 9);
  EXPECT_EQ(back->pixels, img.pixels);
}

TEST(ImagePng, FailuresAnswerNothingOrFalse) {
  engine::testing::TempDir dir;
  engine::write_file(dir.file("junk.png"), "definitely not a picture");
  EXPECT_FALSE(engine::load_png(dir.file("junk.png")).has_value());
  EXPECT_FALSE(engine::load_png(dir.file("missing.png")).has_value());
  EXPECT_FALSE(engine::decode_png("").has_value());
  EXPECT_TRUE(engine::encode_png(Image()).empty());
  // A 2 x 2 picture needs 16 bytes and this one has 15. Saving must refuse it and leave no file
  // behind.
  Image broken(2, 2);
  broken.pixels.pop_back();
  EXPECT_FALSE(engine::save_png(dir.file("b.png"), broken));
  EXPECT_FALSE(engine::exists(dir.file("b.png")));
  // A regular file stands where the path below needs a folder, so the save cannot succeed.
  engine::write_file(dir.file("plain"), "x");
  EXPECT_FALSE(engine::save_png(dir.file("plain/p.png"), Image(1, 1)));
}

TEST(ImagePng, LimitsAreCheckedBeforeDecoding) {
  engine::testing::TempDir dir;
  ASSERT_TRUE(engine::save_png(dir.file("pic.png"), Image(12, 8, Color(1, 0, 0, 1))));
  const std::string bytes = engine::read_file(dir.file("pic.png")).value();
  // The same picture with a header claiming 60000 × 60000 px (14 GB of pixels once decoded).
  std::string giant = bytes;
  // The signature, chunk length and chunk type take 16 bytes, so width sits at 16 and height at
  // 20, both big-endian: 0xEA60 is 60000. The explicit length 4 keeps the leading zero bytes,
  // which would otherwise end the string.
  for (int at : {16, 20}) giant.replace(size_t(at), 4, std::string("\x00\x00\xea\x60", 4));
  ASSERT_TRUE(engine::write_file(dir.file("giant.png"), giant));
  ASSERT_TRUE(engine::testing::make_sparse_file(dir.file("huge.png")));
  // Limits are bytes, width and height, and each is inclusive: the exact values load, and lowering
  // a single one by 1 refuses the picture.
  struct Case {
    const char* what;
    std::string file;
    engine::PictureLimits limits;
    bool loads;
  } cases[] = {
      {"within every bound", "pic.png", {bytes.size(), 12, 8}, true},
      {"one byte over", "pic.png", {bytes.size() - 1, 12, 8}, false},
      {"one px too wide", "pic.png", {bytes.size(), 11, 8}, false},
      {"one px too tall", "pic.png", {bytes.size(), 12, 7}, false},
      {"a header claiming a giant", "giant.png", {1 << 20, 4096, 4096}, false},
      {"a sparse 40 GB file", "huge.png", {1 << 20, 4096, 4096}, false},
      {"no file", "missing.png", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto img = engine::load_png(dir.file(c.file), c.limits);
    EXPECT_EQ(img.has_value(), c.loads);
    if (img) {
      EXPECT_EQ(img->width, 12);
      EXPECT_EQ(img->get_rgba8(3, 3), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    }
    // Files that cannot be read within 1 MiB skip this step; the others must get the same verdict
    // from the decoder.
    if (auto read = engine::read_file(dir.file(c.file), size_t{1} << 20)) {
      EXPECT_EQ(engine::decode_png(*read, c.limits).has_value(), c.loads);
    }
  }
}

namespace {

TEST(ImageJpg, SaveLoadKeepsTheSizeAndColoursClose) {
  engine::testing::TempDir dir;
  Image img(64, 32, engine::Color(0.2, 0.6, 0.9, 1));
  for (int x = 32; x < 64; ++x)
    for (int y = 0; y < 32; ++y) img.set_pixel(x, y, engine::Color(0.9, 0.4, 0.1, 1));
  ASSERT_TRUE(engine::save_jpg(dir.file("pic.jpg"), img, 92));
  auto bytes = engine::read_file(dir.file("pic.jpg"));
  ASSERT_TRUE(bytes && bytes->size() > 4);
  // The first two bytes of a JPEG are FF D8. Without the cast, a signed char would compare as -1
  // instead of 255.
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 0xD8);
  auto back = engine::load_picture(dir.file("pic.jpg"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 64);
  EXPECT_EQ(back->height, 32);
  // Both samples lie 24 pixels or more from the seam at x = 32, where compression blends the two
  // colours.
  const engine::Color l = back->get_pixel(8, 16), r = back->get_pixel(56, 16);
  EXPECT_NEAR(l.b, 0.9, 0.05);
  EXPECT_NEAR(r.r, 0.9, 0.05);
  // JPEG stores no alpha, so a loaded picture has to come back opaque.
  EXPECT_EQ(l.a, 1.0);
  EXPECT_EQ(engine::encode_jpg(Image()), "");
  EXPECT_EQ(engine::encode_jpg(img), engine::encode_jpg(img)) << "the same bytes every time";
  EXPECT_FALSE(engine::load_picture(dir.file("missing.jpg")).has_value());
}

}  // namespace
