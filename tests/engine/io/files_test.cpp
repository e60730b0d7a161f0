/*
 * Runs the file helpers on real files in a temporary folder that each test makes for itself:
 * reading, plain and atomic writing, copying, renaming, linking, removing, path resolving and
 * locking. IoFaults makes a chosen kind of operation fail, and ScopedIoTrace records the steps
 * taken, so failures and ordering can be checked without a broken disk. Faults are shared state
 * that stays armed until an operation uses it or it is cleared, so tests that arm one first create
 * a ScopedIoFaults. Preparation comes before the arming or the trace, since it would otherwise use
 * up the fault or show up among the steps.
 */
#include "engine/io/files.hpp"

#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/io/file_lock.hpp"

#include "tests/engine/io/temp_dir.hpp"

using engine::IoFaults;
using engine::IoOp;
using engine::testing::TempDir;

namespace {

// Gives a missing file a visible text, so that a comparison fails with a readable message instead
// of reading an empty optional.
std::string slurp(const std::string& path) {
  return engine::read_file(path).value_or("<missing>");
}

// Names in `dir` that are temporary files of some write.
std::vector<std::string> temp_files(const std::string& dir) {
  std::vector<std::string> out;
  for (const std::string& name : engine::list_dir(dir))
    if (name.find(".tmp") != std::string::npos) out.push_back(name);
  return out;
}

}  // namespace

TEST(FilesReadWrite, RoundTripsBinaryBytes) {
  TempDir dir;
  // The length is passed because the text holds a zero byte; without it the string would end after
  // "a".
  const std::string bytes("a\0b\xff\n", 5);
  ASSERT_TRUE(engine::write_file(dir.file("f.bin"), bytes));
  EXPECT_EQ(engine::read_file(dir.file("f.bin")), bytes);
  ASSERT_TRUE(engine::write_file(dir.file("empty"), ""));
  // An empty file reads as an empty string, which is different from the empty optional of a
  // missing file.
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
  EXPECT_TRUE(temp_files(dir.path()).empty());
}

// Every way a write can fail must leave the previous content of the target alone.
TEST(FilesAtomicWrite, FailuresKeepThePreviousFile) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> prepare;  // answers the target path
  };
  // The fault rows write their old content first and arm the fault last, because that write would
  // otherwise be the one to fail.
  const Case cases[] = {
      {"write fault",
       [](const TempDir& d) {
         engine::write_file(d.file("t"), "keep");
         IoFaults::fail_next(IoOp::Write);
         return d.file("t");
       }},
      {"fsync of the written file fails",
       [](const TempDir& d) {
         engine::write_file(d.file("t"), "keep");
         IoFaults::fail_next(IoOp::Sync);
         return d.file("t");
       }},
      {"rename fault",
       [](const TempDir& d) {
         engine::write_file(d.file("t"), "keep");
         IoFaults::fail_next(IoOp::Rename);
         return d.file("t");
       }},
      {"parent is a regular file",
       [](const TempDir& d) {
         engine::write_file(d.file("plain"), "keep");
         return d.file("plain") + "/t";
       }},
      {"target is a non-empty folder",
       [](const TempDir& d) {
         engine::make_dirs(d.file("t/inner"));
         return d.file("t");
       }},
      {"target is an empty folder",
       [](const TempDir& d) {
         engine::make_dirs(d.file("t"));
         return d.file("t");
       }},
  };
  using Writer = bool (*)(const std::string&, std::string_view);
  // Both writers have the same signature, so every row runs against each of them.
  for (const Writer write : {Writer{&engine::write_file_atomic},
                             Writer{&engine::write_file_atomic_private}})
  for (const auto& c : cases) {
    TempDir dir;
    engine::ScopedIoFaults guard;
    const std::string target = c.prepare(dir);
    const bool was_dir = engine::is_dir(target);
    const std::string before = engine::read_file(target).value_or("<none>");
    EXPECT_FALSE(write(target, "NEW")) << c.name;
    EXPECT_EQ(engine::read_file(target).value_or("<none>"), before) << c.name;
    EXPECT_EQ(engine::is_dir(target), was_dir) << c.name;
    // A failed write has to clean up its temporary file as well.
    EXPECT_TRUE(temp_files(dir.path()).empty()) << c.name;
    // A fault still armed would mean that the write failed for some other reason and never reached
    // the step under test.
    EXPECT_FALSE(IoFaults::armed(IoOp::Write) || IoFaults::armed(IoOp::Sync) ||
                 IoFaults::armed(IoOp::Rename))
        << c.name;
  }
}

TEST(FilesAtomicWrite, PrivateWriteIsUserOnlyFromTheFirstByte) {
  TempDir dir;
  const std::string target = dir.file("token.json");
  // A wide file already there is replaced by a user-only one; a wide umask changes nothing.
  ASSERT_TRUE(engine::write_file(target, "old"));
  ::chmod(target.c_str(), 0644);
  // With a umask of 0 nothing is masked out of the mode, so the 0600 below has to come from the
  // writer itself.
  const mode_t saved = ::umask(0);
  // Starts after the preparing write, so the first recorded event belongs to the private write.
  engine::ScopedIoTrace trace;
  ASSERT_TRUE(engine::write_file_atomic_private(target, "secret"));
  ::umask(saved);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The old file had 0644. The renamed file brings its own mode with it and does not inherit that
  // of the file it replaces.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(slurp(target), "secret");
  EXPECT_TRUE(temp_files(dir.path()).empty());
  // The bytes go to a temporary file, are synced, and only then take the name.
  const auto events = trace.take();
  // Checks the order of the first five steps and allows more after them, such as a folder fsync.
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events[0].step, engine::IoStep::Open);
  EXPECT_NE(events[0].path, target);
  EXPECT_EQ(events[1].step, engine::IoStep::Write);
  EXPECT_EQ(events[2].step, engine::IoStep::SyncFile);
  EXPECT_EQ(events[3].step, engine::IoStep::Close);
  EXPECT_EQ(events[4].step, engine::IoStep::Rename);
  EXPECT_EQ(events[4].to, target);
}

TEST(FilesFaultHook, FailsOnceAfterTheGivenNumberOfOperations) {
  TempDir dir;
  engine::ScopedIoFaults guard;
  // The second argument is the number of operations let through first: "a" succeeds, "b" fails,
  // and "c" succeeds again because a fault fires once.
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
  // A failed rename leaves the file under its old name, so the same call can be repeated and
  // succeeds.
  EXPECT_EQ(slurp(dir.file("e")), "4");
  EXPECT_TRUE(engine::rename_file(dir.file("e"), dir.file("f")));

  // A failed removal leaves the file; nothing at the path counts as removed even then.
  IoFaults::fail_next(IoOp::Remove);
  EXPECT_FALSE(engine::remove_file(dir.file("f")));
  EXPECT_EQ(slurp(dir.file("f")), "4");
  EXPECT_TRUE(engine::remove_file(dir.file("f")));
  IoFaults::fail_next(IoOp::Remove);
  EXPECT_TRUE(engine::remove_file(dir.file("missing")));

  IoFaults::fail_next(IoOp::Write);
  IoFaults::fail_next(IoOp::Copy);
  // Disarms both kinds at once; the write and the copy below would fail if either were left.
  IoFaults::clear();
  EXPECT_TRUE(engine::write_file(dir.file("g"), "5"));
  EXPECT_TRUE(engine::copy_file(dir.file("g"), dir.file("h")));
}

TEST(FilesCopy, CopiesBytesAndReplacesTheTarget) {
  TempDir dir;
  const std::string bytes("x\0y", 3);
  engine::write_file(dir.file("src"), bytes);
  // Longer than the new content, so a copy that failed to cut the file down would leave a tail
  // behind.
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
  // The refusals must also leave the things in the way untouched.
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
  // The source has to survive the refusal too, which the next check covers.
  EXPECT_FALSE(engine::rename_file(dir.file("b"), dir.file("full")));
  EXPECT_EQ(slurp(dir.file("b")), "A");
  EXPECT_TRUE(engine::is_dir(dir.file("full/inner")));
  EXPECT_FALSE(engine::rename_file(dir.file("missing"), dir.file("c")));
}

// A second name shares the file's data (no copy); symbolic links are followed, and what cannot
// be linked is refused without touching either name.
TEST(FilesLink, SecondNameOfTheSameFile) {
  using engine::LinkResult;
  TempDir dir;
  engine::write_file(dir.file("a"), "payload");
  // Two names with the same inode number are one file; equal content alone could also come from a
  // copy.
  auto inode = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
  };
  ASSERT_EQ(engine::link_file(dir.file("a"), dir.file("b")), LinkResult::Linked);
  EXPECT_EQ(inode(dir.file("b")), inode(dir.file("a")));
  EXPECT_EQ(slurp(dir.file("b")), "payload");

  ASSERT_EQ(::symlink(dir.file("a").c_str(), dir.file("sym").c_str()), 0);
  ASSERT_EQ(engine::link_file(dir.file("sym"), dir.file("c")), LinkResult::Linked);
  struct stat st {};
  // lstat() does not follow links, so this proves that "c" is a regular file itself and not a
  // second symbolic link.
  ASSERT_EQ(::lstat(dir.file("c").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_ino, inode(dir.file("a")));

  // Two kinds of fault reach link_file(): Copy gives Failed, while Link gives Unsupported. A
  // caller can therefore tell a file system without hard links from other failures.
  struct Case {
    const char* name;
    std::string from, to;
    IoOp fault;  // Write: none armed
    LinkResult want;
  } cases[] = {
      {"the new name exists", dir.file("a"), dir.file("b"), IoOp::Write, LinkResult::Failed},
      {"missing source", dir.file("missing"), dir.file("d"), IoOp::Write, LinkResult::Failed},
      {"a folder", dir.path(), dir.file("e"), IoOp::Write, LinkResult::Failed},
      {"injected fault", dir.file("a"), dir.file("f"), IoOp::Copy, LinkResult::Failed},
      {"no hard links here", dir.file("a"), dir.file("g"), IoOp::Link, LinkResult::Unsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ScopedIoFaults guard;
    if (c.fault != IoOp::Write) IoFaults::fail_next(c.fault);
    engine::ScopedIoTrace trace;
    EXPECT_EQ(engine::link_file(c.from, c.to), c.want);
    // A link that was not made leaves no step in the trace.
    EXPECT_TRUE(trace.take().empty());
    // Proves that the armed fault was used up; rows without a fault pass this trivially.
    EXPECT_FALSE(IoFaults::armed(c.fault));
    // "b" exists from the start in the row that tests a taken name, so its presence there is no
    // sign of a failure.
    if (c.to != dir.file("b")) {
      EXPECT_FALSE(engine::exists(c.to));
    }
  }
  EXPECT_EQ(slurp(dir.file("a")), "payload");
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
  // Folders and files are listed together by bare name and in sorted order, although "z" was
  // written before "m". The deeper "c" is not included.
  EXPECT_EQ(engine::list_dir(dir.file("a")), (std::vector<std::string>{"b", "m", "z"}));
  EXPECT_TRUE(engine::list_dir(dir.file("missing")).empty());
  EXPECT_EQ(engine::parent_path(dir.file("a/z")), dir.file("a"));
}

TEST(FilesQueries, RealPathsResolveLinksDotsAndRelativeNames) {
  TempDir dir;
  // The temporary folder may itself lie behind a symbolic link, so the expected paths are built on
  // its resolved form.
  const std::string root = engine::real_path(dir.path());
  ASSERT_TRUE(engine::make_dirs(dir.file("real/sub")));
  ASSERT_TRUE(engine::write_file(dir.file("real/save.json"), "{}"));
  ASSERT_EQ(::symlink(dir.file("real/save.json").c_str(), dir.file("link.json").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("real").c_str(), dir.file("folder").c_str()), 0);
  // Must outlive the guard below, which keeps a pointer to this buffer and changes back to the
  // folder named in it. Locals are destroyed in reverse order, so declaring it first is enough.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // With real/sub as the work folder, the relative row "../save.json" names real/save.json. The
  // work folder belongs to the whole process, so it has to be put back for the tests that follow.
  ASSERT_EQ(::chdir(dir.file("real/sub").c_str()), 0);
  // Back to the work folder however the test ends.
  const std::unique_ptr<char, void (*)(char*)> back(cwd, [](char* d) { (void)::chdir(d); });
  struct Case {
    std::string path, real;
  } cases[] = {
      {dir.file("real/save.json"), root + "/real/save.json"},
      {dir.file("link.json"), root + "/real/save.json"},         // a linked file
      {dir.file("folder/save.json"), root + "/real/save.json"},  // through a linked folder
      {dir.file("real/sub/../save.json"), root + "/real/save.json"},
      {"../save.json", root + "/real/save.json"},                  // relative to the work folder
      {dir.file("folder/new/x.json"), root + "/real/new/x.json"},  // a missing tail kept
      {"", ""},
  };
  // The part that exists is resolved and the rest is appended: "folder" leads to "real", and
  // "new/x.json" stays as given.
  for (const Case& c : cases) EXPECT_EQ(engine::real_path(c.path), c.real) << c.path;
}

TEST(FilesRemove, FilesFoldersAndTrees) {
  TempDir dir;
  engine::write_file(dir.file("f"), "1");
  EXPECT_TRUE(engine::remove_file(dir.file("f")));
  EXPECT_FALSE(engine::exists(dir.file("f")));
  EXPECT_TRUE(engine::remove_file(dir.file("f")));  // nothing left is success

  engine::make_dirs(dir.file("tree/a/b"));
  engine::write_file(dir.file("tree/a/b/x"), "x");
  // remove_file() does not descend into folders; taking down a whole tree is left to remove_dir().
  EXPECT_FALSE(engine::remove_file(dir.file("tree")));  // not empty
  EXPECT_TRUE(engine::remove_dir(dir.file("tree")));
  EXPECT_FALSE(engine::exists(dir.file("tree")));
  // As with remove_file(), a path that is already gone counts as removed.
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
  // Lets the first file through and fails the second. The copy as a whole must then report
  // failure, even though part of the tree has been written.
  IoFaults::fail_next(IoOp::Copy, 1);
  EXPECT_FALSE(engine::copy_dir(dir.file("src"), dir.file("dst2")));
}

// Data reaches the disk before the name that points at it, and the new name is flushed with its
// folder: otherwise a power cut on a file system that commits the rename first leaves an empty
// file.
TEST(FilesDurability, WritesAreSyncedBeforeTheRenameAndTheFolderAfterIt) {
  using engine::IoEvent;
  using engine::IoStep;
  TempDir dir;
  engine::make_dirs(dir.file("sub"));
  engine::write_file(dir.file("src"), "payload");
  engine::ScopedIoTrace trace;

  const std::string target = dir.file("t.json");
  ASSERT_TRUE(engine::write_file_atomic(target, "abc"));
  // take() hands over the steps and empties the trace, so each comparison below sees the steps
  // since the last one.
  auto events = trace.take();
  ASSERT_EQ(events.size(), 6u);
  // The temporary name differs from write to write, so it is read from the first step and then
  // expected in all the others.
  const std::string tmp = events[0].path;
  EXPECT_TRUE(tmp.starts_with(target + ".tmp."));
  EXPECT_EQ(events, (std::vector<IoEvent>{{IoStep::Open, tmp, ""},
                                          {IoStep::Write, tmp, ""},
                                          {IoStep::SyncFile, tmp, ""},
                                          {IoStep::Close, tmp, ""},
                                          {IoStep::Rename, tmp, target},
                                          {IoStep::SyncDir, dir.path(), ""}}));

  ASSERT_TRUE(engine::copy_file(dir.file("src"), dir.file("copy")));
  const std::string copy = dir.file("copy");
  // A plain copy writes straight to the target's name, so there is no rename and no folder fsync.
  EXPECT_EQ(trace.take(), (std::vector<IoEvent>{{IoStep::Open, copy, ""},
                                                {IoStep::Write, copy, ""},
                                                {IoStep::SyncFile, copy, ""},
                                                {IoStep::Close, copy, ""}}));

  // A move between folders flushes both: the new entry and the removed one.
  ASSERT_TRUE(engine::rename_file(copy, dir.file("sub/moved")));
  // The folder that gains the name is flushed first and the one that loses it second.
  EXPECT_EQ(trace.take(), (std::vector<IoEvent>{{IoStep::Rename, copy, dir.file("sub/moved")},
                                                {IoStep::SyncDir, dir.file("sub"), ""},
                                                {IoStep::SyncDir, dir.path(), ""}}));

  // A link, then a move whose folder fsync is left to the caller, then the caller's fsync.
  ASSERT_EQ(engine::link_file(dir.file("src"), dir.file("l.tmp")), engine::LinkResult::Linked);
  // Passing false leaves out the folder fsync, so a single sync_dir() covers both the link and the
  // move.
  ASSERT_TRUE(engine::rename_file(dir.file("l.tmp"), dir.file("l"), false));
  ASSERT_TRUE(engine::sync_dir(dir.path()));
  EXPECT_EQ(trace.take(),
            (std::vector<IoEvent>{{IoStep::Link, dir.file("src"), dir.file("l.tmp")},
                                  {IoStep::Rename, dir.file("l.tmp"), dir.file("l")},
                                  {IoStep::SyncDir, dir.path(), ""}}));
  EXPECT_EQ(slurp(dir.file("l")), "payload");

  // A failed write is never renamed into place.
  engine::ScopedIoFaults guard;
  // The first fsync of an atomic write is that of the temporary file, so this stops it before the
  // rename.
  IoFaults::fail_next(IoOp::Sync);
  EXPECT_FALSE(engine::write_file_atomic(target, "zzz"));
  for (const IoEvent& e : trace.take()) EXPECT_NE(e.step, IoStep::Rename);
  EXPECT_EQ(slurp(target), "abc");
}

TEST(FilesDurability, FailedFsyncIsReportedByEveryWrite) {
  TempDir dir;
  engine::write_file(dir.file("src"), "s");
  engine::write_file(dir.file("a"), "a");
  engine::ScopedIoFaults guard;
  IoFaults::fail_next(IoOp::Sync);
  // The bytes were already written when the fsync fails; the write still answers false because
  // they may not be on the disk.
  EXPECT_FALSE(engine::write_file(dir.file("w"), "w"));
  IoFaults::fail_next(IoOp::Sync);
  EXPECT_FALSE(engine::copy_file(dir.file("src"), dir.file("c")));
  // The folder's fsync comes after the move: the move happened but is not known to be durable.
  IoFaults::fail_next(IoOp::Sync);
  EXPECT_FALSE(engine::rename_file(dir.file("a"), dir.file("b")));
  EXPECT_EQ(slurp(dir.file("b")), "a");
  // The rename used up the last fault, so the write below goes through.
  EXPECT_FALSE(IoFaults::armed(IoOp::Sync));
  EXPECT_TRUE(engine::write_file(dir.file("w"), "w"));
}

TEST(FilesAtomicWrite, EveryWriteUsesItsOwnTemporaryName) {
  TempDir dir;
  const std::string target = dir.file("progress.json");
  // Makes up a name without writing anything. Two calls for the same target differ, so two writers
  // do not share a temporary file.
  const std::string a = engine::temp_path_for(target);
  const std::string b = engine::temp_path_for(target);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.starts_with(target + ".tmp."));
  // The temporary file has to sit beside its target, because a rename cannot cross file systems.
  EXPECT_EQ(engine::parent_path(a), dir.path());
  EXPECT_EQ(a.find('/', target.size()), std::string::npos);
  // The names are known again as this writer's (a killed write's left-overs), nothing else is.
  const std::string name = a.substr(dir.path().size() + 1);
  EXPECT_TRUE(engine::is_temp_name_for(name, "progress.json")) << name;
  // Each row breaks the pattern in one way: a part is missing, a letter stands where a number
  // belongs, the last part does not fit, the base name or ending is another, or a slash follows.
  for (const char* other : {"progress.json.tmp", "progress.json.tmp.12.3", "progress.json.tmp.x.3.af",
                            "progress.json.tmp.12.3.zz", "other.json.tmp.12.3.af",
                            "progress.json.bak", "progress.json.tmp.12.3.af/x"})
    EXPECT_FALSE(engine::is_temp_name_for(other, "progress.json")) << other;
  // A stale ".tmp" of an older build, or of another writer, is neither used nor disturbed.
  engine::write_file(target + ".tmp", "other writer");
  ASSERT_TRUE(engine::write_file_atomic(target, "mine"));
  EXPECT_EQ(slurp(target + ".tmp"), "other writer");
  EXPECT_EQ(slurp(target), "mine");
}

TEST(FilesReadWrite, ReadHoldsToItsSizeBound) {
  TempDir dir;
  const std::string path = dir.file("f");
  engine::write_file(path, "12345");
  // The bound is inclusive: five bytes pass with a limit of 5. With 4 the read is refused whole,
  // not cut short.
  EXPECT_EQ(engine::read_file(path, 5), "12345");
  EXPECT_FALSE(engine::read_file(path, 4).has_value());
  EXPECT_EQ(engine::read_file(path), "12345");

  // A 3 GB file (sparse: no disk space is used) is refused before anything is allocated.
  const std::string huge = dir.file("huge");
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // 3 * 2^30 is 3221225472, more than a 32-bit int can hold, hence the LL.
    ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);
    ::close(fd);
  }
  EXPECT_FALSE(engine::read_file(huge, engine::MAX_GAME_FILE_BYTES).has_value());
  // A file without a size (a character device that never ends) is held to the bound too.
  EXPECT_FALSE(engine::read_file("/dev/zero", 1 << 20).has_value());
}

TEST(FilesCopy, CopyOntoItselfKeepsTheBytes) {
  TempDir dir;
  engine::write_file(dir.file("f"), "precious");
  // Must be refused before the target is opened for writing, as cutting it to zero length would
  // destroy the source.
  EXPECT_FALSE(engine::copy_file(dir.file("f"), dir.file("f")));
  EXPECT_EQ(slurp(dir.file("f")), "precious");
}

TEST(FileLockTest, OneHolderAtATimeAcrossDescriptorsAndProcesses) {
  using Status = engine::FileLock::Status;
  TempDir dir;
  const std::string path = dir.file("progress.json.lock");
  {
    engine::FileLock first = engine::FileLock::acquire(path);
    ASSERT_EQ(first.status(), Status::Held);
    // The lock also holds against a second acquire in the same process, which a lock owned by the
    // process, such as a POSIX record lock, would allow.
    EXPECT_EQ(engine::FileLock::acquire(path).status(), Status::Busy);

    // Another process sees it held as well.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, since its test results would not reach the parent.
    // _exit() skips destructors and exit handlers, so the child does not tear down objects that
    // belong to the parent.
    if (child == 0) {
      const bool busy = engine::FileLock::acquire(path).status() == Status::Busy;
      ::_exit(busy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 means that the child found the lock busy.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Moving hands the lock over without a gap. The old object no longer holds it, so its
    // destruction releases nothing.
    engine::FileLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(first.held());
    EXPECT_EQ(engine::FileLock::acquire(path).status(), Status::Busy);
  }
  // Released with its holder; the lock file stays.
  EXPECT_TRUE(engine::is_file(path));
  // The block above has ended, and with it the object that held the lock. The file left behind
  // does not count as a lock.
  engine::FileLock again = engine::FileLock::acquire(path);
  EXPECT_TRUE(again.held());
  // Gives the lock up while the object is still alive; the next line can take it at once.
  again.release();
  EXPECT_TRUE(engine::FileLock::acquire(path).held());
  // The folder is missing, so the lock file cannot be created. That is reported apart from Busy,
  // which means that someone else holds the lock.
  EXPECT_EQ(engine::FileLock::acquire(dir.file("missing/x.lock")).status(), Status::Unavailable);
}
