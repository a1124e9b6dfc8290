/*
 * Tests the platform file helpers against real files in a fresh temporary folder: existence
 * checks, whole-file reads, replacing writes, copies, identity checks, removal, in-place header
 * writes and the program folder. The write and copy tests check that a failure, an injected write
 * fault, a killed process or a full disk leaves the old bytes and permission bits whole. A crash
 * may leave only a hidden temporary file beside the destination. Write faults are armed
 * process-wide through testhooks and must be disarmed after each use. Tests that kill a process or
 * mount a file system do so in a forked child.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/file_fault_injection.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using platform::Bytes;

namespace {

// The string's bytes, without a terminating zero.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Two patterns with seeds one apart differ in every byte, so a partly replaced file never equals
// either one. The (i >> 8) term breaks the 256-byte period: with seed 7, byte 256 is (7 + 7936 +
// 1) mod 256 = 8.
Bytes Pattern(size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 31 + (i >> 8));
  return b;
}

// Writes with plain stdio so that test setups do not depend on the code under test. fopen with
// "wb" alone creates an empty file. An ASSERT here returns only from Put, and the calling test
// carries on.
void Put(const std::string& path, const Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  fclose(f);
}

// Entry names directly inside the folder, not recursive. The tests use it to show that no
// temporary file is left behind.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Permission bits, including the set-id and sticky bits, after following links. Returns 0 when
// stat fails.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Inode after following links, 0 when stat fails. An unchanged inode shows a file was written in
// place rather than replaced.
ino_t InodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Runs the test body with the working folder set to `folder`, then goes back.
void InFolder(const std::string& folder, const std::function<void()>& body) {
  std::string previous = fs::current_path().string();
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  body();
  ASSERT_EQ(::chdir(previous.c_str()), 0);
}

// Disarms in the destructor, so an ASSERT that leaves the test early cannot leave a fault armed
// for later tests.
struct FaultGuard {
  ~FaultGuard() { platform::testhooks::DisarmWriteFault(); }
};

}  // namespace

// Only regular files count, reached directly or through a link. Folders, dangling links, missing
// names and the empty path do not.
TEST(Files, FileExists) {
  testsupport::TempFolder t;
  Put(t.file("a"), B("x"));
  Put(t.file("empty"), {});
  fs::create_directory(t.file("folder"));
  fs::create_symlink(t.file("a"), t.file("link"));
  fs::create_symlink(t.file("gone"), t.file("dangling"));
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {t.file("a"), true},       {t.file("empty"), true},    {t.file("link"), true},
      {t.file("missing"), false}, {t.file("folder"), false}, {t.file("dangling"), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FileExists(c.path), c.exists) << c.path;
}

// Missing files, folders, FIFOs and the empty path all give empty bytes, the same result as an
// empty file.
TEST(Files, ReadWholeFileGivesBytesOrNothing) {
  testsupport::TempFolder t;
  Put(t.file("data"), Pattern(200000, 7));
  Put(t.file("empty"), {});
  fs::create_directory(t.file("folder"));
  ASSERT_EQ(::mkfifo(t.file("fifo").c_str(), 0600), 0);  // must not block
  struct Case {
    std::string path;
    Bytes bytes;
  } cases[] = {
      {t.file("data"), Pattern(200000, 7)}, {t.file("empty"), {}}, {t.file("missing"), {}},
      {t.file("folder"), {}},               {t.file("fifo"), {}},  {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ReadWholeFile(c.path), c.bytes) << c.path;
}

// The umask is changed only around the creating call and restored at once. The expected mode is
// 0666 & ~027 = 0640.
TEST(Files, WriteWholeFileCreatesAndReplaces) {
  testsupport::TempFolder t;
  const std::string path = t.file("日记.txt");
  mode_t previous = ::umask(027);
  bool created = platform::WriteWholeFile(path, B("first")).ok();
  ::umask(previous);
  ASSERT_TRUE(created);
  EXPECT_EQ(platform::ReadWholeFile(path), B("first"));
  EXPECT_EQ(ModeOf(path), 0640u);  // a new file: read-write for all, less the umask
  ASSERT_TRUE(platform::WriteWholeFile(path, Pattern(300000, 3)).ok());
  EXPECT_EQ(platform::ReadWholeFile(path), Pattern(300000, 3));
  ASSERT_TRUE(platform::WriteWholeFile(path, {}).ok());
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(Names(t.path()), std::set<std::string>{"日记.txt"});  // no temporary file left
}

// Each loop pass sets a different mode, including read-only 0444, and the replaced file must keep
// it.
TEST(Files, ReplacedFileKeepsPermissionBitsAndSymbolicLinks) {
  testsupport::TempFolder t;
  const std::string path = t.file("rj.fdb");
  Put(path, B("old"));
  for (mode_t mode : {0600u, 0640u, 0444u, 0755u}) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(platform::WriteWholeFile(path, B("new")).ok());
    EXPECT_EQ(ModeOf(path), mode);
  }
  // Writing through a link replaces the file it names; the link stays a link.
  fs::create_symlink(path, t.file("link"));
  ASSERT_TRUE(platform::WriteWholeFile(t.file("link"), B("via link")).ok());
  EXPECT_TRUE(fs::is_symlink(t.file("link")));
  EXPECT_EQ(platform::ReadWholeFile(path), B("via link"));
}

// Each case fails without creating anything, so afterwards the folder lists exactly its two
// original entries.
TEST(Files, FailedWritesLeaveTheOldFileWhole) {
  testsupport::TempFolder t;
  Put(t.file("file"), B("old bytes"));
  fs::create_directory(t.file("folder"));
  struct Case {
    std::string path;
  } cases[] = {
      {t.file("no such folder/x")},  // folder missing
      {t.file("file/x")},            // parent is a file
      {t.file("folder")},            // the destination is a folder
      {""},
  };
  for (const auto& c : cases) EXPECT_FALSE(platform::WriteWholeFile(c.path, B("new")).ok()) << c.path;
  EXPECT_EQ(platform::ReadWholeFile(t.file("file")), B("old bytes"));
  EXPECT_TRUE(fs::is_directory(t.file("folder")));
  EXPECT_EQ(Names(t.path()), (std::set<std::string>{"file", "folder"}));
  if (::geteuid() != 0) {  // root writes into read-only folders regardless
    // A folder mode of 0555 removes write permission, so nothing new can be created beside the
    // file. The mode is restored before the old bytes are checked.
    ASSERT_EQ(::chmod(t.path().c_str(), 0555), 0);
    EXPECT_FALSE(platform::WriteWholeFile(t.file("file"), B("new")).ok());
    ASSERT_EQ(::chmod(t.path().c_str(), 0755), 0);
    EXPECT_EQ(platform::ReadWholeFile(t.file("file")), B("old bytes"));
  }
}

// Runs every case for both WriteWholeFile and CopyFileTo. Even a limit above the 200000 new bytes
// must fail the call, so the armed fault is expected to strike at a later step as well, not only
// while bytes are written.
TEST(Files, InterruptedWriteOrCopyKeepsTheOldFileAndLeavesNoTemporaryFile) {
  FaultGuard guard;
  const Bytes oldBytes = Pattern(5000, 1);
  const Bytes newBytes = Pattern(200000, 2);
  struct Case {
    const char* what;
    std::int64_t failAfter;
  } cases[] = {
      {"before the first byte", 0},
      {"after one byte", 1},
      {"half way", 100000},
      {"after the last byte, before sync and rename", 200000},
      {"limit beyond the content", 500000},
  };
  for (bool copy : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (copy ? "copy " : "write ") << c.what);
      // A fresh folder per case, so each one starts with exactly the two files and nothing left
      // from the previous one.
      testsupport::TempFolder t;
      Put(t.file("rj.fdb"), oldBytes);
      Put(t.file("source"), newBytes);
      platform::testhooks::ArmWriteFault(c.failAfter);
      bool ok = (copy ? platform::CopyFileTo(t.file("source"), t.file("rj.fdb"))
                      : platform::WriteWholeFile(t.file("rj.fdb"), newBytes))
                    .ok();
      // Disarmed before the checks, so the reads and the retry below run without the fault.
      platform::testhooks::DisarmWriteFault();
      EXPECT_FALSE(ok);
      EXPECT_EQ(platform::ReadWholeFile(t.file("rj.fdb")), oldBytes);
      EXPECT_EQ(Names(t.path()), (std::set<std::string>{"rj.fdb", "source"}));
      // Without the fault the same call goes through.
      EXPECT_TRUE((copy ? platform::CopyFileTo(t.file("source"), t.file("rj.fdb"))
                        : platform::WriteWholeFile(t.file("rj.fdb"), newBytes))
                      .ok());
      EXPECT_EQ(platform::ReadWholeFile(t.file("rj.fdb")), newBytes);
    }
  }
}

TEST(Files, ProcessKilledInTheMiddleOfAWriteKeepsTheOldFile) {
  testsupport::TempFolder t;
  const Bytes oldBytes = Pattern(5000, 1);
  Put(t.file("rj.fdb"), oldBytes);
  // The write is interrupted in a forked child, so the fault's process exit ends only the child
  // and the test keeps running.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::testhooks::ArmWriteFault(100000, platform::testhooks::FaultAction::kExitProcess);
    platform::WriteWholeFile(t.file("rj.fdb"), Pattern(200000, 2)).IgnoreError();  // the fault ends the process
    ::_exit(0);  // not reached when the fault strikes
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 86);  // ended by the fault, half way through
  EXPECT_EQ(platform::ReadWholeFile(t.file("rj.fdb")), oldBytes);
  // What a crash leaves is a hidden temporary file beside it, never a damaged destination.
  for (const auto& name : Names(t.path()))
    if (name != "rj.fdb") {
      // rfind with position 0 tests whether the name starts with the prefix.
      EXPECT_EQ(name.rfind(".rj.fdb.tmp-", 0), 0u) << name;
    }
  // A leftover temporary file must not stop the next write from replacing the destination.
  EXPECT_TRUE(platform::WriteWholeFile(t.file("rj.fdb"), B("next run")).ok());
  EXPECT_EQ(platform::ReadWholeFile(t.file("rj.fdb")), B("next run"));
}

TEST(Files, FullDiskKeepsTheOldFile) {
  // A 64 KiB file system of its own holds the old 40000-byte file but not a second copy beside it. The
  // mount lives in a private mount namespace of a child process, so nothing is left mounted whatever
  // happens; where namespaces or mounts are not permitted the test is skipped.
  testsupport::TempFolder t;
  const std::string mountPoint = t.file("small");
  fs::create_directory(mountPoint);
  const std::string path = mountPoint + "/rj.fdb";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // unshare, then a recursive MS_PRIVATE remount of /, keep the tmpfs mount from reaching the
    // parent's namespace. Exit code 77 tells the parent that setup was impossible, so it skips the
    // test.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
      ::_exit(77);
    const Bytes oldBytes = Pattern(40000, 1);
    if (!platform::WriteWholeFile(path, oldBytes).ok()) ::_exit(1);
    // The old 40000 bytes plus a 40000-byte copy need 80000 bytes, more than 64 KiB = 65536, so
    // the write must fail with kDiskFull rather than a generic error.
    if (platform::WriteWholeFile(path, Pattern(40000, 2)).code() != jet::StatusCode::kDiskFull) ::_exit(2);  // no room: fails, saying so
    if (platform::ReadWholeFile(path) != oldBytes) ::_exit(3);                          // old file whole
    if (Names(mountPoint) != std::set<std::string>{"rj.fdb"}) ::_exit(4);               // no temporary file
    // 40000 + 10000 = 50000 bytes fits, showing the failed attempt left no space taken up.
    if (!platform::WriteWholeFile(path, Pattern(10000, 3)).ok()) ::_exit(5);                 // room for a small one
    if (platform::ReadWholeFile(path) != Pattern(10000, 3)) ::_exit(6);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a small file system here";
  // Each check in the child exits with its own code, so the message names the step that failed.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed at step " << WEXITSTATUS(status);
}

// A new destination takes the source's permission bits (0640); an existing one keeps its own
// (0600).
TEST(Files, CopyFileTo) {
  testsupport::TempFolder t;
  Put(t.file("src"), Pattern(100000, 9));
  ASSERT_EQ(::chmod(t.file("src").c_str(), 0640), 0);
  // New destination: the source's bytes and permission bits.
  ASSERT_TRUE(platform::CopyFileTo(t.file("src"), t.file("自动备份.数据")).ok());
  EXPECT_EQ(platform::ReadWholeFile(t.file("自动备份.数据")), Pattern(100000, 9));
  EXPECT_EQ(ModeOf(t.file("自动备份.数据")), 0640u);
  // Existing destination: replaced, keeping its own permission bits.
  Put(t.file("dst"), B("older and longer content"));
  ASSERT_EQ(::chmod(t.file("dst").c_str(), 0600), 0);
  ASSERT_TRUE(platform::CopyFileTo(t.file("src"), t.file("dst")).ok());
  EXPECT_EQ(platform::ReadWholeFile(t.file("dst")), Pattern(100000, 9));
  EXPECT_EQ(ModeOf(t.file("dst")), 0600u);
  // Empty source.
  Put(t.file("empty"), {});
  // An empty source replaces a longer destination with zero bytes.
  ASSERT_TRUE(platform::CopyFileTo(t.file("empty"), t.file("dst")).ok());
  EXPECT_EQ(fs::file_size(t.file("dst")), 0u);
}

// Covers a missing source, a folder as source, an empty source path, a folder as destination and a
// destination in a missing folder.
TEST(Files, FailedCopiesLeaveTheDestination) {
  testsupport::TempFolder t;
  Put(t.file("dst"), B("keep me"));
  fs::create_directory(t.file("folder"));
  Put(t.file("src"), B("new"));
  struct Case {
    std::string source, destination;
  } cases[] = {
      {t.file("missing"), t.file("dst")},
      {t.file("folder"), t.file("dst")},
      {"", t.file("dst")},
      {t.file("src"), t.file("folder")},
      {t.file("src"), t.file("no such folder/dst")},
  };
  for (const auto& c : cases) EXPECT_FALSE(platform::CopyFileTo(c.source, c.destination).ok()) << c.source << " -> " << c.destination;
  EXPECT_EQ(platform::ReadWholeFile(t.file("dst")), B("keep me"));
  EXPECT_TRUE(fs::is_directory(t.file("folder")));
}

// Source and destination name the same file through dot segments, a doubled slash, a symbolic
// link, a hard link, a linked folder and, below, relative paths. Every copy must fail. The bytes
// and the inode must stay the same, because a replacing write would give the path a new inode.
TEST(Files, CopyOfAFileOntoItselfInAnySpellingFailsAndKeepsIt) {
  testsupport::TempFolder t;
  fs::create_directory(t.file("sub"));
  const std::string live = t.file("rj.fdb");
  const Bytes bytes = Pattern(70000, 5);
  Put(live, bytes);
  fs::create_symlink(live, t.file("link.fdb"));
  fs::create_hard_link(live, t.file("hard.fdb"));
  fs::create_directory_symlink(t.path(), t.file("sub/up"));
  const ino_t inode = InodeOf(live);
  struct Case {
    std::string source, destination;
  } cases[] = {
      {live, live},
      {live, t.path() + "/./rj.fdb"},
      {live, t.path() + "/sub/../rj.fdb"},
      {live, t.path() + "//rj.fdb"},
      {live, t.file("link.fdb")},              // symbolic link to it
      {t.file("link.fdb"), live},
      {live, t.file("hard.fdb")},              // hard link to it
      {t.file("hard.fdb"), live},
      {live, t.file("sub/up/rj.fdb")},         // through a linked folder
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(platform::CopyFileTo(c.source, c.destination).ok()) << c.source << " -> " << c.destination;
    EXPECT_EQ(platform::ReadWholeFile(live), bytes);
    EXPECT_EQ(InodeOf(live), inode);
  }
  // Relative spellings are resolved against the working folder, here sub, so "../rj.fdb" and
  // "up/rj.fdb" both reach the live file.
  InFolder(t.path() + "/sub", [&] {
    EXPECT_FALSE(platform::CopyFileTo("../rj.fdb", live).ok());
    EXPECT_FALSE(platform::CopyFileTo(live, "../rj.fdb").ok());
    EXPECT_FALSE(platform::CopyFileTo("up/rj.fdb", "../hard.fdb").ok());
  });
  InFolder(t.path(), [&] { EXPECT_FALSE(platform::CopyFileTo("rj.fdb", live).ok()); });
  EXPECT_EQ(platform::ReadWholeFile(live), bytes);
  EXPECT_EQ(InodeOf(live), inode);
  EXPECT_TRUE(fs::is_symlink(t.file("link.fdb")));
  EXPECT_EQ(platform::ReadWholeFile(t.file("hard.fdb")), bytes);
  EXPECT_EQ(Names(t.path()), (std::set<std::string>{"rj.fdb", "link.fdb", "hard.fdb", "sub"}));
}

// IsSameFile is checked in both argument orders. Equal bytes in another file are not the same
// file, and a missing path never matches anything, not even the same spelling of itself.
TEST(Files, IsSameFileTellsAFileByItsIdentityInAnySpelling) {
  testsupport::TempFolder t;
  fs::create_directory(t.file("sub"));
  const std::string live = t.file("rj.fdb");
  Put(live, Pattern(100, 1));
  Put(t.file("copy.fdb"), Pattern(100, 1));  // the same bytes, another file
  fs::create_symlink(live, t.file("link.fdb"));
  fs::create_hard_link(live, t.file("hard.fdb"));
  fs::create_directory_symlink(t.path(), t.file("sub/up"));
  fs::create_symlink(t.file("gone.fdb"), t.file("dangling.fdb"));
  struct Case {
    std::string other;
    bool same;
  } cases[] = {
      {live, true},
      {t.path() + "/./rj.fdb", true},
      {t.path() + "/sub/../rj.fdb", true},
      {t.file("link.fdb"), true},
      {t.file("hard.fdb"), true},
      {t.file("sub/up/rj.fdb"), true},
      {t.file("copy.fdb"), false},
      {t.file("gone.fdb"), false},
      {t.file("dangling.fdb"), false},
      {t.path(), false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::IsSameFile(live, c.other), c.same) << c.other;
    EXPECT_EQ(platform::IsSameFile(c.other, live), c.same) << c.other;
  }
  InFolder(t.path() + "/sub", [&] { EXPECT_TRUE(platform::IsSameFile("../rj.fdb", live)); });
  EXPECT_FALSE(platform::IsSameFile(t.file("gone.fdb"), t.file("gone.fdb")));
}

// Removing a link removes only the link. A second removal of the same name fails, a folder is
// never removed, and a missing name reports kNotFound.
TEST(Files, RemoveFile) {
  testsupport::TempFolder t;
  Put(t.file("rj.数据"), B("x"));
  fs::create_directory(t.file("folder"));
  fs::create_symlink(t.file("rj.数据"), t.file("link"));
  EXPECT_TRUE(platform::RemoveFile(t.file("link")).ok());  // removes the link, not what it names
  EXPECT_TRUE(platform::FileExists(t.file("rj.数据")));
  struct Case {
    std::string path;
    bool removed;
  } cases[] = {
      {t.file("rj.数据"), true}, {t.file("rj.数据"), false},  // second time: already gone
      {t.file("missing"), false}, {t.file("folder"), false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::RemoveFile(c.path).ok(), c.removed) << c.path;
  EXPECT_EQ(platform::RemoveFile(t.file("missing")).code(), jet::StatusCode::kNotFound);
  EXPECT_TRUE(fs::is_directory(t.file("folder")));
}

// The block overwrites the file's leading bytes and keeps the rest. For example, 26 letters under
// a 16-byte block keep their last 10, "QRSTUVWXYZ". A longer block extends the file. The inode and
// the 0604 mode stay the same.
TEST(Files, WriteFileHeaderBlockOverwritesInPlace) {
  struct Case {
    const char* what;
    std::string before;
    std::string block;
    std::string after;
  } cases[] = {
      {"shorter block", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789abcdef", "0123456789abcdefQRSTUVWXYZ"},
      {"same length", "ABCD", "wxyz", "wxyz"},
      {"longer block extends", "AB", "wxyz", "wxyz"},
      {"empty block", "ABCD", "", "ABCD"},
      {"empty file", "", "xy", "xy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder t;
    Put(t.file("rj.fdb"), B(c.before));
    ASSERT_EQ(::chmod(t.file("rj.fdb").c_str(), 0604), 0);
    const ino_t inode = InodeOf(t.file("rj.fdb"));
    EXPECT_TRUE(platform::WriteFileHeaderBlock(t.file("rj.fdb"), B(c.block)).ok());
    EXPECT_EQ(platform::ReadWholeFile(t.file("rj.fdb")), B(c.after));
    EXPECT_EQ(InodeOf(t.file("rj.fdb")), inode);  // in place, not replaced
    EXPECT_EQ(ModeOf(t.file("rj.fdb")), 0604u);
  }
}

// The header write needs an existing regular file. A missing file, a folder, a missing parent
// folder and the empty path all fail, and nothing new appears in the folder.
TEST(Files, WriteFileHeaderBlockFailsWithoutCreatingAFile) {
  testsupport::TempFolder t;
  fs::create_directory(t.file("folder"));
  for (const std::string& path : {t.file("rj.fdb"), t.file("folder"), t.file("none/rj.fdb"), std::string()})
    EXPECT_FALSE(platform::WriteFileHeaderBlock(path, B("0123456789abcdef")).ok()) << path;
  EXPECT_EQ(Names(t.path()), std::set<std::string>{"folder"});
}

TEST(Files, GetProgramFolderIsTheAbsoluteFolderOfTheRunningProgram) {
  const std::string folder = platform::GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_NE(folder.back(), '/');
  EXPECT_EQ(fs::canonical(folder).string(), folder);  // resolved, no links left
  // program_invocation_name, a glibc global declared through <cerrno>, holds the name this test
  // binary was started with. Its last path component must exist inside the returned folder.
  const std::string self = fs::path(program_invocation_name).filename().string();
  EXPECT_TRUE(platform::FileExists(folder + "/" + self)) << folder << " / " << self;
}
