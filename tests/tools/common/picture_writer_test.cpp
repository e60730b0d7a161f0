/*
 * Exercises a writer that puts pictures and plain bytes under one output folder, counts what went
 * wrong and reports it at the end. A failed write returns false and adds one to the count, and
 * later writes still go ahead. The closing call turns that count into 0 or 1 and leaves a stamp
 * file on success. Each test works in its own temporary folder and reads the results back from
 * disk.
 */
#include "tools/common/picture_writer.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo::tools {
namespace {

constexpr const char* RED_SQUARE =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 8 8\">"
    "<rect width=\"8\" height=\"8\" fill=\"#ff0000\"/></svg>";

TEST(PictureWriterWrite, MakesFoldersAndWritesEachFormat) {
  engine::testing::TempDir dir;
  PictureWriter out("test_tool", dir.path());
  EXPECT_TRUE(out.svg_png("a/b/square.png", RED_SQUARE, 8, 8));
  EXPECT_TRUE(out.jpg("c/square.jpg", engine::Image(4, 4), 90));
  EXPECT_TRUE(out.bytes("d/note.txt", "hello"));
  EXPECT_EQ(out.failures(), 0);

  auto png = engine::load_png((std::filesystem::path(dir.path()) / "a/b/square.png").string());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 8);
  // The exact colour can be checked here because PNG is lossless; for the JPEG below only the
  // width is compared.
  EXPECT_EQ(png->get_rgba8(3, 3), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  auto jpg = engine::load_picture((std::filesystem::path(dir.path()) / "c/square.jpg").string());
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->width, 4);
  EXPECT_EQ(engine::read_file((std::filesystem::path(dir.path()) / "d/note.txt").string()),
            "hello");
}

TEST(PictureWriterWrite, CountsWhatCouldNotBeWritten) {
  engine::testing::TempDir dir;
  // A file where a folder should be: nothing can go under it.
  ASSERT_TRUE(engine::write_file(dir.file("blocked"), "x"));
  PictureWriter out("test_tool", dir.path());
  // Four failures of three kinds: text that is no SVG, an empty picture, and twice a parent that
  // is a file. Each must add exactly one to the count.
  EXPECT_FALSE(out.svg_png("square.png", "not svg", 8, 8));
  EXPECT_FALSE(out.png("missing.png", std::optional<engine::Image>()));
  EXPECT_FALSE(out.png("blocked/square.png", engine::Image(2, 2)));
  EXPECT_FALSE(out.bytes("blocked/note.txt", "x"));
  EXPECT_EQ(out.failures(), 4);
  EXPECT_FALSE(std::filesystem::exists(dir.file("square.png")));
}

TEST(PictureWriterFinish, WritesTheStampOnlyWhenNothingFailed) {
  engine::testing::TempDir dir;
  const std::string stamp = dir.file("done.stamp");
  PictureWriter good("test_tool", dir.path());
  EXPECT_TRUE(good.png("one.png", engine::Image(2, 2)));
  // A null stamp path means no stamp is wanted; the result is still 0.
  EXPECT_EQ(good.finish(nullptr), 0);
  EXPECT_EQ(good.finish(stamp.c_str()), 0);
  EXPECT_EQ(engine::read_file(stamp), "ok\n");

  const std::string bad_stamp = dir.file("bad.stamp");
  PictureWriter bad("test_tool", dir.path());
  bad.fail("the index is empty");
  EXPECT_EQ(bad.failures(), 1);
  EXPECT_EQ(bad.finish(bad_stamp.c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(bad_stamp));

  PictureWriter unstamped("test_tool", dir.path());
  // No write has failed here, but the stamp's folder does not exist, and a stamp that cannot be
  // written also gives 1.
  EXPECT_EQ(unstamped.finish(dir.file("no_such_folder/x.stamp").c_str()), 1);
}

}  // namespace
}  // namespace tumblo::tools
