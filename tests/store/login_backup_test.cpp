// The start of a run in two halves: the login backup made on a worker thread while the login window is
// up, checked before it replaces the older backup; the first user read without writing; a diary made
// anew from the template beside a backup that holds one; and every check that can refuse the start made
// before anything is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>

#include "jet/file.h"
#include "jet/header_page.h"
#include "platform/files.h"
#include "store/database_file.h"
#include "store/diary_store.h"
#include "support/diary_files.h"
#include "support/temp_folder.h"

namespace {

using platform::Bytes;

using storetest::DiaryWithEntries;
using storetest::Masked;
using storetest::PageOfFirstRow;
using storetest::WithPageZeroed;

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Releases a copy held at its start, once, however often it is asked.
class CopyGate {
 public:
  void Wait() { opened_.wait(); }
  void Open() {
    if (!isOpen_) {
      isOpen_ = true;
      promise_.set_value();
    }
  }

 private:
  bool isOpen_ = false;
  std::promise<void> promise_;
  std::shared_future<void> opened_ = promise_.get_future().share();
};

// The login backup is the file as the last run left it, byte for byte (mask and commit counter
// included), although it is made while the login window is up; nothing is written to rj.fdb meanwhile,
// and the first save after the login waits for the copy: the copy never holds that save.
TEST(LoginBackup, IsTheFileAsItWasAndASaveAfterTheLoginWaitsForIt) {
  const Bytes asLeft = DiaryWithEntries(3);
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), asLeft));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), Masked(store::DatabaseTemplate())));
  CopyGate gate;
  int waitsShown = 0;
  {
    store::DiaryStore diary(folder.path());
    diary.beforeLoginBackupCopy = [&gate] { gate.Wait(); };
    ASSERT_TRUE(diary.BeginStart().ok());
    // The login: the user is there to compare with, the copy is still held, the file untouched.
    EXPECT_TRUE(diary.LoginBackupRunning());
    const jet::Result<store::UserAccount> user = diary.FirstUser();
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user->name, "岚笺");
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), asLeft);
    // The main window: it waits for the copy (the progress indication lets the copy go on here).
    ASSERT_TRUE(diary.FinishStart([&] {
                  ++waitsShown;
                  gate.Open();
                }).ok());
    gate.Open();  // in case the start did not wait: the copy then runs after the save below
    store::DiaryEntry e;
    e.title = "登录后的第一篇";
    e.date = "2024-04-01";
    e.html = "<p>新</p>";
    ASSERT_TRUE(diary.InsertEntry(e).ok());
    diary.CloseAtEnd();
    EXPECT_TRUE(diary.LoginBackupFailure().ok());
    EXPECT_TRUE(diary.startWrites().replacedBackup);
  }
  EXPECT_EQ(waitsShown, 1);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), asLeft);
  EXPECT_NE(platform::ReadWholeFile(folder.file("rj.fdb")).size(), 0u);
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据"}));
}

// A quit at the login window while the copy runs: the end waits for it, so the backup is whole and the
// mask goes on afterwards; no staged file is left.
TEST(LoginBackup, TheEndOfARunWaitsForTheCopy) {
  const Bytes asLeft = DiaryWithEntries(2);
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), asLeft));
  CopyGate gate;
  std::future<void> quit;
  {
    store::DiaryStore diary(folder.path());
    diary.beforeLoginBackupCopy = [&gate] { gate.Wait(); };
    ASSERT_TRUE(diary.BeginStart().ok());
    quit = std::async(std::launch::async, [&diary] { diary.CloseAtEnd(); });
    gate.Open();
    quit.get();
  }
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), asLeft);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), asLeft);
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据"}));
}

// A copy that cannot be written keeps the older backup whole, leaves no temporary file, says why once
// it is done, and the run goes on.
TEST(LoginBackup, AFailedCopyKeepsTheOlderBackupAndTheRunGoesOn) {
  const Bytes older = DiaryWithEntries(1);
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), DiaryWithEntries(4)));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), older));
  jet::SetFaultHook([](jet::FileOp op, const std::string& path) {
    return !(op == jet::FileOp::kSync && path.find("自动备份") != std::string::npos);
  });
  {
    store::DiaryStore diary(folder.path());
    const jet::Status opened = diary.OpenAtStart();
    jet::SetFaultHook(nullptr);
    ASSERT_TRUE(opened.ok()) << opened.ToString();
    EXPECT_FALSE(diary.LoginBackupFailure().ok());
    EXPECT_FALSE(diary.startWrites().replacedBackup);
    EXPECT_TRUE(diary.IsOpen());
    EXPECT_TRUE(diary.ListEntries().ok());
    diary.CloseAtEnd();
  }
  jet::SetFaultHook(nullptr);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), older);
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据"}));
}

// A diary whose copy fails the full check (damage the quick start check does not see) never replaces a
// good backup: the start is refused and neither file is changed.
TEST(LoginBackup, ADamagedDiaryNeverReplacesTheOlderBackup) {
  const Bytes diary = DiaryWithEntries(3);
  const Bytes good = DiaryWithEntries(1);
  struct Case {
    const char* what;
    Bytes onDisk;
  };
  Bytes lastPageCut = diary;
  lastPageCut.resize(lastPageCut.size() - jet::kPageSize);
  Bytes flipped = diary;
  const std::size_t entries = static_cast<std::size_t>(PageOfFirstRow(diary, "rj")) * jet::kPageSize;
  for (std::size_t i = 8; i < 64; ++i) flipped[entries + i] ^= 0xA5;
  const Case cases[] = {
      {"the page of the entries zeroed", WithPageZeroed(diary, PageOfFirstRow(diary, "rj"))},
      {"the last page cut off", lastPageCut},
      {"bytes flipped in the page of the entries", flipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), c.onDisk));
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), good));
    {
      store::DiaryStore store(folder.path());
      const jet::Status opened = store.OpenAtStart();
      EXPECT_EQ(opened.code(), jet::StatusCode::kCorrupt) << opened.ToString();
      EXPECT_FALSE(store.IsOpen());
      EXPECT_FALSE(store.startWrites().replacedBackup);
      EXPECT_FALSE(store.startWrites().wroteSignature);
      store.CloseAtEnd();
    }
    EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), good);
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), c.onDisk);
    EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据"}));
  }
}

// User rows that cannot be read are damage, found before anything is written (not a wrong password at
// every attempt).
TEST(BeginStart, UnreadableUserRowsAreDamageAndNothingIsWritten) {
  const Bytes diary = DiaryWithEntries(2);
  const Bytes damaged = WithPageZeroed(diary, PageOfFirstRow(diary, "用户"));
  const Bytes good = DiaryWithEntries(1);
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), damaged));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), good));
  {
    store::DiaryStore store(folder.path());
    const jet::Status begun = store.BeginStart();
    EXPECT_EQ(begun.code(), jet::StatusCode::kCorrupt) << begun.ToString();
    EXPECT_FALSE(store.FirstUser().ok());
    store.CloseAtEnd();
  }
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), good);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), damaged);
}

// The inode number of the file at `path` (0 when there is none).
std::uintmax_t FileIdentity(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_ino) : 0;
}

// rj.fdb missing (or only a legacy file that is no sound one beside it): the start makes an empty diary
// from the template, and a backup that holds a diary is kept, also at the next start while the new
// diary is still the bare template. A backup that holds nothing worth keeping is replaced as usual.
TEST(BeginStart, ADiaryMadeAnewNeverOverwritesABackupThatHoldsOne) {
  const Bytes diary = DiaryWithEntries(3);
  const Bytes garbage(5000, 0x5A);
  struct Case {
    const char* what;
    Bytes backup;
    bool legacyGarbage;
    bool kept;
  };
  const Case cases[] = {
      {"a backup with entries", diary, false, true},
      {"a backup with entries, rj.数据 garbage", diary, true, true},
      {"a backup that is the bare template", Masked(store::DatabaseTemplate()), false, false},
      {"a backup that is no diary", garbage, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), c.backup));
    if (c.legacyGarbage) ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), garbage));
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run == 0 ? "the start that makes rj.fdb" : "the next start");
      // A replacement is a new file put in place by a rename: its bytes may equal the old ones (a bare
      // template replaced by the same bare template), its identity does not.
      const std::uintmax_t before = FileIdentity(folder.file("自动备份.数据"));
      store::DiaryStore store(folder.path());
      ASSERT_TRUE(store.OpenAtStart().ok());
      EXPECT_EQ(store.startWrites().createdDiary, run == 0);
      EXPECT_EQ(store.KeptBackupOfMissingDiary(), c.kept && run == 0);
      store.CloseAtEnd();
      const Bytes backup = platform::ReadWholeFile(folder.file("自动备份.数据"));
      if (c.kept) {
        EXPECT_EQ(backup, c.backup);
        EXPECT_EQ(FileIdentity(folder.file("自动备份.数据")), before);
      } else {
        EXPECT_NE(FileIdentity(folder.file("自动备份.数据")), before);
        EXPECT_EQ(backup.size(), store::DatabaseTemplate().size());
      }
    }
  }
}

// Another program holding rj.fdb (a shared lock, as a reader holds it) would stop the signature after the
// backup was replaced: the start finds it first and writes nothing.
TEST(BeginStart, AFileHeldByAnotherProgramIsRefusedBeforeAnythingIsWritten) {
  const Bytes asLeft = DiaryWithEntries(1);
  const Bytes older = Masked(store::DatabaseTemplate());
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), asLeft));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), older));
  const int holder = ::open(folder.file("rj.fdb").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_SH), 0);
  {
    store::DiaryStore store(folder.path());
    const jet::Status opened = store.OpenAtStart();
    EXPECT_EQ(opened.code(), jet::StatusCode::kBusy) << opened.ToString();
    EXPECT_FALSE(store.startWrites().replacedBackup);
    EXPECT_FALSE(store.startWrites().wroteSignature);
    store.CloseAtEnd();
  }
  ::close(holder);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), older);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), asLeft);
}

}  // namespace
