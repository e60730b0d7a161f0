#include "engine/io/files.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/io/temp_dir.hpp"

using engine::IoFaults;
using engine::IoOp;
using engine::testing::TempDir;

namespace {

std::string slurp(const std::string& path) {
  return engine::read_file(path).value_or("<missing>");
}

}  // namespace

TEST(FilesReadWrite, RoundTripsBinaryBytes) {
  TempDir dir;
  const std::string bytes("a\0b\xff\n", 5);
  ASSERT_TRUE(engine::write_file(dir.file("f.bin"), bytes));
  EXPECT_EQ(engine::read_file(dir.file("f.bin")), bytes);
  ASSERT_TRUE(engine::write_file(dir.file("empty"), ""));
  EXPECT_EQ(engine::read_file(dir.file("empty")), std::string());
}

TEST(FilesReadWrite, ReadAnswersNothingForMissingFilesAndFolders) {
  TempDir dir;
  EXPECT_FALSE(engine::read_file(dir.file("nope")).has_value());
  EXPECT_FALSE(engine::read_file(dir.path()).has_value());
}

TEST(FilesAtomicWrite, ReplacesTargetAndLeavesNoTmp) {
  TempDir dir;
  const std::string target = dir.file("progress.json");
  ASSERT_TRUE(engine::write_file_atomic(target, "old"));
  ASSERT_TRUE(engine::write_file_atomic(target, "new"));
  EXPECT_EQ(slurp(target), "new");
  EXPECT_FALSE(engine::exists(target + ".tmp"));
}

// Every way a write can fail must leave the previous content of the target alone.
TEST(FilesAtomicWrite, FailuresKeepThePreviousFile) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> prepare;  // answers the target path
    bool tmp_may_stay;
  };
  const Case cases[] = {
      {"write fault",
       [](const TempDir& d) {
         engine::write_file(d.file("t"), "keep");
         IoFaults::fail_next(IoOp::Write);
         return d.file("t");
       },
       false},
      {"rename fault",
       [](const TempDir& d) {
         engine::write_file(d.file("t"), "keep");
         IoFaults::fail_next(IoOp::Rename);
         return d.file("t");
       },
       true},
      {"parent is a regular file",
       [](const TempDir& d) {
         engine::write_file(d.file("plain"), "keep");
         return d.file("plain") + "/t";
       },
       false},
      {"target is a non-empty folder",
       [](const TempDir& d) {
         engine::make_dirs(d.file("t/inner"));
         return d.file("t");
       },
       true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    engine::ScopedIoFaults guard;
    const std::string target = c.prepare(dir);
    const bool was_dir = engine::is_dir(target);
    const std::string before = engine::read_file(target).value_or("<none>");
    EXPECT_FALSE(engine::write_file_atomic(target, "NEW")) << c.name;
    EXPECT_EQ(engine::read_file(target).value_or("<none>"), before) << c.name;
    EXPECT_EQ(engine::is_dir(target), was_dir) << c.name;
    if (!c.tmp_may_stay) {
      EXPECT_FALSE(engine::is_file(target + ".tmp")) << c.name;
    }
    EXPECT_FALSE(IoFaults::armed(IoOp::Write)) << c.name;
  }
}

TEST(FilesFaultHook, FailsOnceAfterTheGivenNumberOfOperations) {
  TempDir dir;
  engine::ScopedIoFaults guard;
  IoFaults::fail_next(IoOp::Write, 1);
  EXPECT_TRUE(IoFaults::armed(IoOp::Write));
  EXPECT_TRUE(engine::write_file(dir.file("a"), "1"));
  EXPECT_FALSE(engine::write_file(dir.file("b"), "2"));
  EXPECT_FALSE(engine::exists(dir.file("b")));
  EXPECT_TRUE(engine::write_file(dir.file("c"), "3"));
  EXPECT_FALSE(IoFaults::armed(IoOp::Write));

  // Kinds are counted apart: a copy fault does not trip a write.
  IoFaults::fail_next(IoOp::Copy);
  EXPECT_TRUE(engine::write_file(dir.file("d"), "4"));
  EXPECT_FALSE(engine::copy_file(dir.file("d"), dir.file("e")));
  EXPECT_FALSE(engine::exists(dir.file("e")));
  EXPECT_TRUE(engine::copy_file(dir.file("d"), dir.file("e")));

  IoFaults::fail_next(IoOp::Rename);
  EXPECT_FALSE(engine::rename_file(dir.file("e"), dir.file("f")));
  EXPECT_EQ(slurp(dir.file("e")), "4");
  EXPECT_TRUE(engine::rename_file(dir.file("e"), dir.file("f")));

  IoFaults::fail_next(IoOp::Write);
  IoFaults::fail_next(IoOp::Copy);
  IoFaults::clear();
  EXPECT_TRUE(engine::write_file(dir.file("g"), "5"));
  EXPECT_TRUE(engine::copy_file(dir.file("g"), dir.file("h")));
}

TEST(FilesCopy, CopiesBytesAndReplacesTheTarget) {
  TempDir dir;
  const std::string bytes("x\0y", 3);
  engine::write_file(dir.file("src"), bytes);
  engine::write_file(dir.file("dst"), "older and longer content");
  ASSERT_TRUE(engine::copy_file(dir.file("src"), dir.file("dst")));
  EXPECT_EQ(slurp(dir.file("dst")), bytes);
  EXPECT_EQ(slurp(dir.file("src")), bytes);
}

TEST(FilesCopy, RefusesWhatCannotBeCopied) {
  TempDir dir;
  engine::write_file(dir.file("src"), "s");
  engine::write_file(dir.file("plain"), "p");
  engine::make_dirs(dir.file("folder/inner"));
  struct Case {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"missing source", dir.file("nope"), dir.file("x")},
      {"source is a folder", dir.file("folder"), dir.file("x")},
      {"parent is a regular file", dir.file("src"), dir.file("plain/x")},
      {"target is a folder", dir.file("src"), dir.file("folder")},
  };
  for (const auto& c : cases) EXPECT_FALSE(engine::copy_file(c.from, c.to)) << c.name;
  EXPECT_EQ(slurp(dir.file("plain")), "p");
  EXPECT_TRUE(engine::is_dir(dir.file("folder/inner")));
}

TEST(FilesRename, ReplacesFilesButNeverFolders) {
  TempDir dir;
  engine::write_file(dir.file("a"), "A");
  engine::write_file(dir.file("b"), "B");
  ASSERT_TRUE(engine::rename_file(dir.file("a"), dir.file("b")));
  EXPECT_FALSE(engine::exists(dir.file("a")));
  EXPECT_EQ(slurp(dir.file("b")), "A");

  engine::make_dirs(dir.file("full/inner"));
  EXPECT_FALSE(engine::rename_file(dir.file("b"), dir.file("full")));
  EXPECT_EQ(slurp(dir.file("b")), "A");
  EXPECT_TRUE(engine::is_dir(dir.file("full/inner")));
  EXPECT_FALSE(engine::rename_file(dir.file("missing"), dir.file("c")));
}

TEST(FilesQueries, ExistsKindsAndFolders) {
  TempDir dir;
  engine::write_file(dir.file("f"), "1");
  EXPECT_TRUE(engine::exists(dir.file("f")));
  EXPECT_TRUE(engine::is_file(dir.file("f")));
  EXPECT_FALSE(engine::is_dir(dir.file("f")));
  EXPECT_TRUE(engine::is_dir(dir.path()));
  EXPECT_FALSE(engine::exists(dir.file("none")));

  EXPECT_TRUE(engine::make_dirs(dir.file("a/b/c")));
  EXPECT_TRUE(engine::make_dirs(dir.file("a/b/c")));   // already there
  EXPECT_FALSE(engine::make_dirs(dir.file("f/sub")));  // a file is in the way

  engine::write_file(dir.file("a/z"), "");
  engine::write_file(dir.file("a/m"), "");
  EXPECT_EQ(engine::list_dir(dir.file("a")), (std::vector<std::string>{"b", "m", "z"}));
  EXPECT_TRUE(engine::list_dir(dir.file("missing")).empty());
  EXPECT_EQ(engine::parent_path(dir.file("a/z")), dir.file("a"));
}

TEST(FilesRemove, FilesFoldersAndTrees) {
  TempDir dir;
  engine::write_file(dir.file("f"), "1");
  EXPECT_TRUE(engine::remove_file(dir.file("f")));
  EXPECT_FALSE(engine::exists(dir.file("f")));
  EXPECT_TRUE(engine::remove_file(dir.file("f")));  // nothing left is success

  engine::make_dirs(dir.file("tree/a/b"));
  engine::write_file(dir.file("tree/a/b/x"), "x");
  EXPECT_FALSE(engine::remove_file(dir.file("tree")));  // not empty
  EXPECT_TRUE(engine::remove_dir(dir.file("tree")));
  EXPECT_FALSE(engine::exists(dir.file("tree")));
  EXPECT_TRUE(engine::remove_dir(dir.file("tree")));
}

TEST(FilesCopyDir, CopiesTheWholeTree) {
  TempDir dir;
  engine::make_dirs(dir.file("src/sub/deeper"));
  engine::write_file(dir.file("src/one"), "1");
  engine::write_file(dir.file("src/sub/two"), "2");
  engine::write_file(dir.file("src/sub/deeper/three"), "3");
  ASSERT_TRUE(engine::copy_dir(dir.file("src"), dir.file("dst")));
  EXPECT_EQ(slurp(dir.file("dst/one")), "1");
  EXPECT_EQ(slurp(dir.file("dst/sub/two")), "2");
  EXPECT_EQ(slurp(dir.file("dst/sub/deeper/three")), "3");

  EXPECT_FALSE(engine::copy_dir(dir.file("missing"), dir.file("x")));
  engine::ScopedIoFaults guard;
  IoFaults::fail_next(IoOp::Copy, 1);
  EXPECT_FALSE(engine::copy_dir(dir.file("src"), dir.file("dst2")));
}
