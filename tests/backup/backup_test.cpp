// rj.fdb as a whole file: the export copy, the replacement by a chosen diary (import and restore), and
// the commands that ask for the file and tell the user what happened, driven through scripted dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/file.h"
#include "jet/schema.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "backup/backup_commands.h"
#include "store/database_file.h"
#include "store/diary_file_check.h"
#include "store/diary_store.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::Bytes;

// Copies the store's header mask over the leading bytes of a copy of the file and keeps the rest,
// giving the form the tests expect rj.fdb to take once the store has ended its run.
Bytes Masked(Bytes file) {
  std::copy(store::DatabaseHeaderMask().begin(), store::DatabaseHeaderMask().end(), file.begin());
  return file;
}

// Lists only the direct entries of the folder, by file name, with subfolders and links counted as
// names too, so a leftover temporary copy or journal beside a file shows up in the set
// comparisons.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The files but the engine's journal, which an open connection keeps beside the file once it wrote
// (void between statements) and its last close removes.
std::set<std::string> FilesButTheJournalIn(const std::string& folder) {
  std::set<std::string> names = FilesIn(folder);
  names.erase("rj.fdb-journal");
  return names;
}

// stat follows symbolic links, so this is the inode of the file a link points to; 0 stands for a
// path that cannot be read. An unchanged inode shows the file was not swapped for a new one by
// rename, which equal bytes alone would not prove.
ino_t InodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A diary database whose first user is `name`, with `entries` entries besides the help entry, made from
// the template through the engine (it begins with the signature).
Bytes DiaryWith(const std::string& name, int entries) {
  // The scratch folder holds the database only while it is built; the caller gets its bytes.
  testsupport::TempFolder scratch;
  const std::string path = scratch.file("d.fdb");
  EXPECT_TRUE(platform::WriteWholeFile(path, store::DatabaseTemplate()).ok());
  {
    platform::DiaryConnection c;
    EXPECT_TRUE(c.Open(path, "admin", platform::DatabasePassword()).ok());
    EXPECT_TRUE(c.Execute("update 用户 set 用户名 = ? where 编号 = 22", {name}).ok());
    // Each entry gets a distinct title (name0, name1, ...) and a 2000-character body, so files
    // made with different counts differ in size as well as content.
    for (int i = 0; i < entries; ++i) {
      EXPECT_TRUE(c.Execute("insert into rj (标题, 日期, 内容) values (?, ?, ?)",
                            {name + std::to_string(i), "2024-1-1", std::string(2000, 'x')})
                      .ok());
    }
  }
  return platform::ReadWholeFile(path);
}

// The first user's name and the number of entries of a diary file (masked or not), or "" and -1 when it
// is no diary; the engine's consistency check must hold.
struct Contents {
  std::string firstUser;
  int entries = -1;
  bool operator==(const Contents&) const = default;
};
// Returns Contents{} (firstUser "", entries -1) when the file is under 16 bytes, cannot be copied,
// or cannot be opened, and when the user table is empty.
Contents ContentsOf(const std::string& path) {
  testsupport::TempFolder scratch;
  Bytes bytes = platform::ReadWholeFile(path);
  if (bytes.size() < 16) return {};
  // Puts the signature over the leading bytes so a masked file opens like an exported one; this
  // works on a copy in the scratch folder, so the file at `path` is never changed.
  std::copy(store::JetSignature().begin(), store::JetSignature().end(), bytes.begin());
  if (!platform::WriteWholeFile(scratch.file("c.fdb"), bytes).ok()) return {};
  std::unique_ptr<jet::Database> db;
  if (!jet::Database::Open(scratch.file("c.fdb"), platform::DatabasePassword(), &db).ok()) return {};
  // The raw engine check runs first and its handle is dropped before the diary connection opens,
  // so the two never hold the file at the same time.
  const jet::Status consistent = jet::CheckDatabase(*db);
  EXPECT_TRUE(consistent.ok()) << path << ": " << consistent.ToString();
  db.reset();
  platform::DiaryConnection c;
  if (!c.Open(scratch.file("c.fdb"), "admin", platform::DatabasePassword()).ok()) return {};
  Contents out;
  auto users = c.Query("select 用户名 from 用户");
  if (!users.ok() || users->AtEnd()) return {};
  out.firstUser = platform::ToText(users->Field("用户名"));
  // Counts every row of rj, the help entry included: the template plus the entry saved in SetUp
  // gives 2.
  auto entries = c.Query("select 编号 from rj");
  out.entries = entries.ok() ? static_cast<int>(entries->RowCount()) : -1;
  return out;
}

// The journal of an insert into another diary that died after its journal was written and before its
// first write to the file: a hot journal, which a connection would play back over whatever file lies
// beside it.
Bytes HotJournalOfAnotherDiary() {
  testsupport::TempFolder scratch;
  const std::string path = scratch.file("other.fdb");
  EXPECT_TRUE(platform::WriteWholeFile(path, DiaryWith("别人", 30)).ok());
  {
    std::unique_ptr<jet::Database> db;
    EXPECT_TRUE(jet::Database::Open(path, platform::DatabasePassword(), &db, jet::Database::Mode::kReadWrite).ok());
    // The hook fails an operation when it returns false, so here only writes to the main file
    // fail: the journal is written and the insert then fails before the file is touched.
    jet::SetFaultHook([](jet::FileOp op, const std::string& p) { return p.ends_with("-journal") || op != jet::FileOp::kWrite; });
    // The 9000-character body makes the insert change more than a trivial amount of the file, so
    // the journal holds real pages.
    EXPECT_FALSE(db->Insert("rj", {{"标题", jet::Value::FromText("断")}, {"内容", jet::Value::FromText(std::string(9000, 'y'))}}).ok());
    // The hook is cleared before the handle closes at the end of the block, so nothing after this
    // test sees failing writes.
    jet::SetFaultHook(nullptr);
  }
  return platform::ReadWholeFile(path + "-journal");
}

// Clears the fault hook when the scope ends, also when an ASSERT leaves the test early, so a
// failing case cannot leave a hook behind for later tests.
struct FaultHookGuard {
  ~FaultHookGuard() { jet::SetFaultHook(nullptr); }
};

// A program folder with a running store: rj.fdb made from the template at the start, one entry saved.
class WholeFile : public ::testing::Test {
 protected:
  // OpenAtStart also leaves the login backup 自动备份.数据 beside rj.fdb; the restore test shows it is
  // taken before the entry saved here.
  void SetUp() override {
    diary = std::make_unique<store::DiaryStore>(folder.path());
    ASSERT_TRUE(diary->OpenAtStart().ok());
    ASSERT_TRUE(diary->InsertEntry({.title = "今天", .date = "2024-5-1", .html = "<p>正文</p>"}).ok());
    live = folder.file("rj.fdb");
  }
  void TearDown() override {
    // The check on `diary` covers tests that reset it themselves.
    if (diary) diary->CloseAtEnd();
  }
  // The store can still read and write.
  void ExpectWorking() {
    // Writing and then listing shows the store holds a usable connection, not just an open flag;
    // the new entry is expected last in the list.
    auto id = diary->InsertEntry({.title = "还能写", .date = "2024-5-2"});
    EXPECT_TRUE(id.ok()) << id.status().ToString();
    auto entries = diary->ListEntries();
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries->back().title, "还能写");
  }
  // The names of rj.fdb in other spellings, made in the folder: relative paths are taken from a
  // sub-folder that is the working folder while `body` runs.
  std::vector<std::string> OtherSpellingsOfTheLiveFile() {
    // The sub-folder must exist before "sub/../rj.fdb" and the relative spellings can resolve.
    fs::create_directories(folder.file("sub"));
    fs::create_symlink(live, folder.file("link.fdb"));
    // A hard link has its own name but the same inode, so a comparison of names or resolved paths
    // alone would miss it.
    fs::create_hard_link(live, folder.file("hard.fdb"));
    fs::create_directory_symlink(folder.path(), folder.file("sub/up"));
    // The last two are relative and reach rj.fdb only while the working folder is sub; "up/rj.fdb"
    // goes through the directory link made just above.
    return {live, folder.path() + "/./rj.fdb", folder.path() + "/sub/../rj.fdb", folder.path() + "//rj.fdb",
            folder.file("link.fdb"), folder.file("hard.fdb"), folder.file("sub/up/rj.fdb"), "../rj.fdb", "up/rj.fdb"};
  }

  testsupport::TempFolder folder;
  std::unique_ptr<store::DiaryStore> diary;
  std::string live;
};

// Runs the body with the working folder set to `folder`, then goes back.
void InFolder(const std::string& folder, const std::function<void()>& body) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  // A failed ASSERT inside `body` only returns from the lambda, so the working folder is still set
  // back here.
  body();
  fs::current_path(previous);
}

TEST_F(WholeFile, ExportIsTheLiveFileAsItLiesAndADiaryOfItsOwn) {
  testsupport::TempFolder elsewhere;
  const std::string target = elsewhere.file("备份.fdb");
  // The target already holds other bytes, to show export overwrites it rather than refusing.
  ASSERT_TRUE(platform::WriteWholeFile(target, {1, 2, 3}).ok());  // an older file is replaced
  ASSERT_TRUE(diary->ExportDatabase(target).ok());
  EXPECT_EQ(platform::ReadWholeFile(target), platform::ReadWholeFile(live));
  // The copy begins with the signature, so while the store runs the live file carries the
  // signature; the mask is only put on at the end of the run.
  EXPECT_TRUE(std::equal(store::JetSignature().begin(), store::JetSignature().end(), platform::ReadWholeFile(target).begin()));
  EXPECT_TRUE(store::CheckDiaryDatabase(target).ok());
  // The template's first user and two entries: the help entry and the one saved in SetUp.
  EXPECT_EQ(ContentsOf(target), (Contents{"岚笺", 2}));
  // Nothing but the target is left beside it: no temporary copy, no journal.
  EXPECT_EQ(FilesIn(elsewhere.path()), (std::set<std::string>{"备份.fdb"}));
  ExpectWorking();
}

TEST_F(WholeFile, ExportRefusesTheLiveFileInEverySpelling) {
  const Bytes before = platform::ReadWholeFile(live);
  const ino_t inode = InodeOf(live);
  const std::vector<std::string> spellings = OtherSpellingsOfTheLiveFile();
  InFolder(folder.file("sub"), [&] {
    for (const std::string& path : spellings) {
      EXPECT_TRUE(diary->IsLiveDatabase(path)) << path;
      // Every spelling is refused as an invalid argument, not as a failed write.
      EXPECT_EQ(diary->ExportDatabase(path).code(), jet::StatusCode::kInvalidArgument) << path;
    }
  });
  EXPECT_EQ(platform::ReadWholeFile(live), before);
  EXPECT_EQ(InodeOf(live), inode);
  // The link is still a link, so export did not replace it with a plain file.
  EXPECT_TRUE(fs::is_symlink(folder.file("link.fdb")));
  // The login backup lies in the same folder but is a different file, and is not taken for the
  // live one.
  EXPECT_FALSE(diary->IsLiveDatabase(folder.file("自动备份.数据")));
  ExpectWorking();
}

TEST_F(WholeFile, AFailedExportLeavesTheTargetAsItWas) {
  testsupport::TempFolder elsewhere;
  const std::string existing = elsewhere.file("old.fdb");
  ASSERT_TRUE(platform::WriteWholeFile(existing, {9, 9, 9}).ok());
  // A folder standing at the target path, so the target cannot be written as a file.
  fs::create_directory(elsewhere.file("a folder"));
  FaultHookGuard guard;
  struct Case {
    const char* what;
    std::string target;
    bool failWrites;
  } cases[] = {
      {"a folder that does not exist", elsewhere.file("missing/x.fdb"), false},
      {"a folder in the file's place", elsewhere.file("a folder"), false},
      {"a write that fails", existing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the last case fails writes; the hook is cleared after each case so the other cases run
    // with normal writes.
    if (c.failWrites) {
      jet::SetFaultHook([](jet::FileOp op, const std::string&) { return op != jet::FileOp::kWrite; });
    }
    EXPECT_FALSE(diary->ExportDatabase(c.target).ok());
    jet::SetFaultHook(nullptr);
  }
  // Even when its writes fail, the existing file keeps its old bytes.
  EXPECT_EQ(platform::ReadWholeFile(existing), (Bytes{9, 9, 9}));
  // No partial copy is left in the folder in any case.
  EXPECT_EQ(FilesIn(elsewhere.path()), (std::set<std::string>{"old.fdb", "a folder"}));
  ExpectWorking();
}

// The replacement and the end of the run leave rj.fdb exactly the chosen file with the mask, whatever
// header it had, and nothing of the old file: not its pages, not its journal.
TEST_F(WholeFile, ReplacementThenTheEndLeavesExactlyTheChosenFileMasked) {
  const Bytes other = DiaryWith("另一个", 3);
  struct Case {
    const char* what;
    Bytes chosen;
    bool oldJournal;  // a hot journal of another file lies beside rj.fdb
  } cases[] = {
      {"an exported copy (signature)", other, false},
      {"a login backup (mask)", Masked(other), false},
      {"beside a hot journal of the old file", other, true},
  };
  // Each case uses a fresh program folder and store, so one case cannot see files left by another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder run;
    testsupport::TempFolder elsewhere;
    const std::string chosen = elsewhere.file("chosen.fdb");
    ASSERT_TRUE(platform::WriteWholeFile(chosen, c.chosen).ok());
    {
      store::DiaryStore store(run.path());
      ASSERT_TRUE(store.OpenAtStart().ok());
      // The 30000-character entry makes the old file hold more than the chosen one, so pages or
      // bytes left over from it would break the byte comparisons below.
      ASSERT_TRUE(store.InsertEntry({.title = "旧的", .date = "2024-1-1", .html = std::string(30000, 'o')}).ok());
      if (c.oldJournal) {
        // Written while the store is open, so the replacement has to deal with a journal that
        // would otherwise be played back over the new file.
        ASSERT_TRUE(platform::WriteWholeFile(run.file("rj.fdb-journal"), HotJournalOfAnotherDiary()).ok());
      }
      ASSERT_TRUE(store.ReplaceDatabase(chosen).ok());
      EXPECT_TRUE(store.Replaced());
      // The store writes nothing more: every operation fails and the new file stays as it came.
      EXPECT_FALSE(store.IsOpen());
      EXPECT_FALSE(store.InsertEntry({.title = "之后", .date = "2024-1-2"}).ok());
      EXPECT_FALSE(store.UpdateUser({.id = 22, .name = "x", .passwordDigest = "y"}).ok());
      // Until the end of the run rj.fdb is the chosen bytes as they came, signature or mask.
      EXPECT_EQ(platform::ReadWholeFile(run.file("rj.fdb")), c.chosen);
      EXPECT_FALSE(platform::FileExists(run.file("rj.fdb-journal")));
      store.CloseAtEnd();
    }
    // After CloseAtEnd and the store's destruction the file carries the mask whatever header the
    // chosen file had.
    EXPECT_EQ(platform::ReadWholeFile(run.file("rj.fdb")), Masked(other));
    EXPECT_EQ(platform::ReadWholeFile(chosen), c.chosen);  // the chosen file itself is untouched
    EXPECT_EQ(FilesIn(run.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据"}));
    // The next start opens the replacement.
    store::DiaryStore next(run.path());
    ASSERT_TRUE(next.OpenAtStart().ok());
    auto user = next.FirstUser();
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user->name, "另一个");
    auto entries = next.ListEntries();
    ASSERT_TRUE(entries.ok());
    // Three entries from DiaryWith plus the help entry.
    EXPECT_EQ(entries->size(), 4u);
    next.CloseAtEnd();
  }
}

TEST_F(WholeFile, ReplacementThroughASymbolicLinkReplacesTheLinkedFile) {
  // rj.fdb is a link to the diary elsewhere: the link stays, its file is replaced.
  diary->CloseAtEnd();
  diary.reset();
  testsupport::TempFolder store;
  ASSERT_EQ(::rename(live.c_str(), store.file("real.fdb").c_str()), 0);
  fs::create_symlink(store.file("real.fdb"), live);
  diary = std::make_unique<store::DiaryStore>(folder.path());
  ASSERT_TRUE(diary->OpenAtStart().ok());
  const Bytes other = DiaryWith("链接", 0);
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("chosen.fdb"), other).ok());
  ASSERT_TRUE(diary->ReplaceDatabase(folder.file("chosen.fdb")).ok());
  diary->CloseAtEnd();
  diary.reset();
  EXPECT_TRUE(fs::is_symlink(live));
  EXPECT_EQ(platform::ReadWholeFile(store.file("real.fdb")), Masked(other));
  // Only the linked file lies in its folder: no temporary copy or journal was left beside it.
  EXPECT_EQ(FilesIn(store.path()), (std::set<std::string>{"real.fdb"}));
}

// Anything but a diary, and the live file itself, is refused before anything changes: rj.fdb keeps its
// bytes and its inode, and the store goes on working.
TEST_F(WholeFile, ReplacementRefusesWhatIsNoDiaryAndTheLiveFileAndChangesNothing) {
  Bytes otherPassword;
  {
    testsupport::TempFolder other;
    jet::CreateOptions options;
    // Only the password differs from a diary's, so the refusal comes from the password and not
    // from the format.
    options.creation_date = 40000;
    options.password = "another";
    ASSERT_TRUE(jet::CreateDatabaseFile(other.file("x.mdb"), options).ok());
    otherPassword = platform::ReadWholeFile(other.file("x.mdb"));
  }
  Bytes truncated = store::DatabaseTemplate();
  // A third of the template keeps its header but loses the rest of its pages.
  truncated.resize(truncated.size() / 3);
  Bytes text(20000, 'a');
  testsupport::TempFolder elsewhere;
  struct Case {
    const char* what;
    std::string path;
    Bytes bytes;  // written to path first unless empty and `write` is false
    bool write;
  } cases[] = {
      {"a text file", elsewhere.file("a.fdb"), text, true},
      {"an empty file", elsewhere.file("b.fdb"), {}, true},
      {"a diary cut to a third", elsewhere.file("c.fdb"), truncated, true},
      {"another database password", elsewhere.file("d.fdb"), otherPassword, true},
      {"no such file", elsewhere.file("missing.fdb"), {}, false},
      {"a folder", elsewhere.path(), {}, false},
  };
  const Bytes before = platform::ReadWholeFile(live);
  const ino_t inode = InodeOf(live);
  // Each case runs against the same open store, so every refusal must leave it as it found it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.write) {
      ASSERT_TRUE(platform::WriteWholeFile(c.path, c.bytes).ok());
    }
    EXPECT_FALSE(diary->ReplaceDatabase(c.path).ok());
  }
  const std::vector<std::string> spellings = OtherSpellingsOfTheLiveFile();
  // The same spellings that export refuses are refused here, also through links and relative
  // paths.
  InFolder(folder.file("sub"), [&] {
    for (const std::string& path : spellings) {
      EXPECT_EQ(diary->ReplaceDatabase(path).code(), jet::StatusCode::kInvalidArgument) << path;
    }
  });
  EXPECT_FALSE(diary->Replaced());
  EXPECT_EQ(platform::ReadWholeFile(live), before);
  EXPECT_EQ(InodeOf(live), inode);
  // The journal is left out because the store's connection may keep one beside rj.fdb; sub,
  // link.fdb and hard.fdb come from OtherSpellingsOfTheLiveFile.
  EXPECT_EQ(FilesButTheJournalIn(folder.path()),
            (std::set<std::string>{"rj.fdb", "自动备份.数据", "sub", "link.fdb", "hard.fdb"}));
  ExpectWorking();
}

// A replacement that fails on the way (the copy cannot be written, the rename is refused) keeps rj.fdb
// and leaves the store working on it.
TEST_F(WholeFile, AReplacementThatFailsOnTheWayKeepsTheDiaryWorking) {
  const Bytes other = DiaryWith("另一个", 1);
  testsupport::TempFolder elsewhere;
  ASSERT_TRUE(platform::WriteWholeFile(elsewhere.file("chosen.fdb"), other).ok());
  FaultHookGuard guard;
  struct Case {
    const char* what;
    jet::FaultHook hook;  // false: the operation fails
  } cases[] = {
      {"the copy's writes fail", [](jet::FileOp op, const std::string&) { return op != jet::FileOp::kWrite; }},
      {"the rename over rj.fdb fails",
       [](jet::FileOp op, const std::string& path) { return op != jet::FileOp::kRename || !path.ends_with("/rj.fdb"); }},
  };
  const Bytes before = platform::ReadWholeFile(live);
  // Both cases run on the same store, so the second also shows the first left the store able to
  // try again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jet::SetFaultHook(c.hook);
    EXPECT_FALSE(diary->ReplaceDatabase(elsewhere.file("chosen.fdb")).ok());
    jet::SetFaultHook(nullptr);
    EXPECT_FALSE(diary->Replaced());
    EXPECT_TRUE(diary->IsOpen());
    EXPECT_EQ(platform::ReadWholeFile(live), before);
    // No copy of the chosen file is left in the program folder after either failure.
    EXPECT_EQ(FilesButTheJournalIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据"}));
  }
  ExpectWorking();
}

// --- The commands, through scripted dialogs ---

class Commands : public WholeFile {
 protected:
  void SetUp() override {
    WholeFile::SetUp();
    commands = std::make_unique<backup::BackupCommands>(*diary);
    // Counts requests to end the program instead of ending it, so the tests can check whether a
    // command asked for it.
    commands->EndProgram = [this] { ++ends; };
  }
  // Expects exactly one message box; returns an empty string when there is none so the caller
  // never indexes an empty list.
  const std::string& OnlyMessage() {
    static const std::string none;
    EXPECT_EQ(dialogs.messageBoxes().size(), 1u);
    return dialogs.messageBoxes().empty() ? none : dialogs.messageBoxes().back().text;
  }

  // The tests rely on the most recently made ScriptedDialogs that is still alive receiving the
  // dialogs; once a later one is gone, this one receives them again.
  testsupport::ScriptedDialogs dialogs;
  std::unique_ptr<backup::BackupCommands> commands;
  int ends = 0;
  testsupport::TempFolder elsewhere;
};

TEST_F(Commands, TheDialogsAskForFdbFilesUnderTheBackupName) {
  // Two cancelled answers: one for the save dialog, one for the open dialog.
  dialogs.AnswerCommonDialog(std::nullopt);
  dialogs.AnswerCommonDialog(std::nullopt);
  commands->ExportDatabaseCopy();
  commands->ImportDatabaseCopy();
  ASSERT_EQ(dialogs.commonDialogs().size(), 2u);
  const auto& save = dialogs.commonDialogs()[0];
  const auto& open = dialogs.commonDialogs()[1];
  EXPECT_EQ(save.kind, platform::CommonDialog::Kind::Save);
  EXPECT_EQ(save.title, "数据备份");
  EXPECT_EQ(open.kind, platform::CommonDialog::Kind::Open);
  // Unlike the save dialog, the open dialog has no title.
  EXPECT_EQ(open.title, "");
  for (const auto& d : dialogs.commonDialogs()) {
    EXPECT_EQ(d.fileName, "岚笺日记数据备份");
    EXPECT_EQ(d.filter, "*.fdb|*.fdb");
    EXPECT_EQ(d.defaultExtension, "fdb");
    EXPECT_EQ(d.initialFolder, "");
  }
  // Cancelled: nothing is shown and nothing happens.
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  EXPECT_EQ(ends, 0);
}

TEST_F(Commands, ExportSaysWhetherTheCopyWasMade) {
  const std::string good = elsewhere.file("岚笺日记数据备份.fdb");
  dialogs.AnswerCommonDialog(good);
  commands->ExportDatabaseCopy();
  EXPECT_EQ(OnlyMessage(), "数据导出成功!");
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::None);
  EXPECT_FALSE(dialogs.messageBoxes()[0].title.has_value());
  EXPECT_EQ(platform::ReadWholeFile(good), platform::ReadWholeFile(live));

  // While this object lives it receives the dialogs, so the first success box does not count here.
  testsupport::ScriptedDialogs failing;
  const std::string bad = elsewhere.file("没有这个文件夹/备份.fdb");
  failing.AnswerCommonDialog(bad);
  commands->ExportDatabaseCopy();
  ASSERT_EQ(failing.messageBoxes().size(), 1u);
  const std::string& text = failing.messageBoxes()[0].text;
  // The failure text must not contain the success word, and it must name the target path so the
  // user sees where it failed.
  EXPECT_EQ(text.find("成功"), std::string::npos) << text;
  EXPECT_NE(text.find("数据导出失败"), std::string::npos) << text;
  EXPECT_NE(text.find(bad), std::string::npos) << text;
  EXPECT_EQ(failing.messageBoxes()[0].icon, platform::Icon::Warning);
  EXPECT_EQ(ends, 0);
  ExpectWorking();
}

TEST_F(Commands, ExportAndImportRefuseTheLiveFileInEverySpelling) {
  const Bytes before = platform::ReadWholeFile(live);
  const std::vector<std::string> spellings = OtherSpellingsOfTheLiveFile();
  InFolder(folder.file("sub"), [&] {
    for (const std::string& path : spellings) {
      testsupport::ScriptedDialogs perSpelling;
      // Answered twice: once for the export dialog and once for the import dialog that follows.
      perSpelling.AnswerCommonDialog(path);
      perSpelling.AnswerCommonDialog(path);
      commands->ExportDatabaseCopy();
      commands->ImportDatabaseCopy();
      ASSERT_EQ(perSpelling.messageBoxes().size(), 2u) << path;
      // Export and import each have their own exact refusal text, shown with no icon and no title.
      EXPECT_EQ(perSpelling.messageBoxes()[0].text, "操作失败！文件名不能与原数据同名！") << path;
      EXPECT_EQ(perSpelling.messageBoxes()[1].text, "操作失败！不能导入自身！") << path;
      for (const auto& box : perSpelling.messageBoxes()) {
        EXPECT_EQ(box.icon, platform::Icon::None);
        EXPECT_FALSE(box.title.has_value());
      }
    }
  });
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(platform::ReadWholeFile(live), before);
  ExpectWorking();
}

TEST_F(Commands, ImportTakesADiaryAndEndsTheProgramAndRefusesAnythingElse) {
  // 9000 bytes of text: large enough to be looked at as a database and found not to be one.
  ASSERT_TRUE(platform::WriteWholeFile(elsewhere.file("notes.fdb"), Bytes(9000, 'n')).ok());
  Bytes noTables;
  {
    jet::CreateOptions options;
    options.creation_date = 40000;
    options.password = platform::DatabasePassword();
    // A real engine database with the diary's password but none of the diary's tables.
    ASSERT_TRUE(jet::CreateDatabaseFile(elsewhere.file("empty.mdb"), options).ok());
  }
  const Bytes before = platform::ReadWholeFile(live);
  struct Refusal {
    std::string path;
    std::string says;
  } refusals[] = {
      {elsewhere.file("notes.fdb"), "它不是日记数据库"},
      {elsewhere.file("empty.mdb"), "缺少日记的数据表"},
      {elsewhere.file("gone.fdb"), "找不到所选的文件"},
  };
  // Each refusal names the reason and the chosen path and says the diary was not changed; no end
  // is requested and the store is not marked replaced.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.path);
    testsupport::ScriptedDialogs perFile;
    perFile.AnswerCommonDialog(r.path);
    commands->ImportDatabaseCopy();
    ASSERT_EQ(perFile.messageBoxes().size(), 1u);
    const std::string& text = perFile.messageBoxes()[0].text;
    EXPECT_NE(text.find("数据导入失败"), std::string::npos) << text;
    EXPECT_NE(text.find(r.says), std::string::npos) << text;
    EXPECT_NE(text.find(r.path), std::string::npos) << text;
    EXPECT_NE(text.find("日记没有改动"), std::string::npos) << text;
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(diary->Replaced());
  }
  EXPECT_EQ(platform::ReadWholeFile(live), before);
  ExpectWorking();

  const Bytes other = DiaryWith("导入的", 2);
  ASSERT_TRUE(platform::WriteWholeFile(elsewhere.file("good.fdb"), other).ok());
  // The fixture's own dialogs receive this, since each perFile is gone by now.
  dialogs.AnswerCommonDialog(elsewhere.file("good.fdb"));
  commands->ImportDatabaseCopy();
  EXPECT_EQ(OnlyMessage(), "数据导入成功!重新启动日记生效！");
  // A successful import asks once for the program to end, since the new diary only takes effect on
  // the next start.
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(diary->Replaced());
  diary->CloseAtEnd();
  // CloseAtEnd applies the mask, as in the replacement test.
  EXPECT_EQ(platform::ReadWholeFile(live), Masked(other));
}

TEST_F(Commands, RestoreAsksFirstAndTakesOnlyAUsableLoginBackup) {
  const std::string backup = folder.file("自动备份.数据");
  // Kept so the backup can be put back after the refusal cases damage it.
  const Bytes loginTime = platform::ReadWholeFile(backup);
  const Bytes before = platform::ReadWholeFile(live);

  // Answering No shows only the question and changes nothing.
  dialogs.AnswerMessageBox(platform::Answer::No);
  commands->RestoreLoginBackup();
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  const auto& question = dialogs.messageBoxes()[0];
  EXPECT_EQ(question.text, "真的要还原到本次登录前的数据吗？“是”或“否”。");
  EXPECT_EQ(question.icon, platform::Icon::Question);
  EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
  EXPECT_EQ(question.title, std::optional<std::string>("自动还原"));

  struct Refusal {
    const char* what;
    std::function<void()> prepare;
    std::string says;
  } refusals[] = {
      {"the backup is missing", [&] { EXPECT_TRUE(platform::RemoveFile(backup).ok()); }, "找不到登录前的备份"},
      {"the backup is no diary", [&] { ASSERT_TRUE(platform::WriteWholeFile(backup, Bytes(8192, 0)).ok()); },
       "不是可用的日记数据"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    r.prepare();
    testsupport::ScriptedDialogs perCase;
    perCase.AnswerMessageBox(platform::Answer::Yes);
    commands->RestoreLoginBackup();
    ASSERT_EQ(perCase.messageBoxes().size(), 2u);
    const std::string& text = perCase.messageBoxes()[1].text;
    EXPECT_NE(text.find("自动还原失败"), std::string::npos) << text;
    EXPECT_NE(text.find(r.says), std::string::npos) << text;
    EXPECT_NE(text.find("日记没有改动"), std::string::npos) << text;
    EXPECT_EQ(ends, 0);
  }
  EXPECT_EQ(platform::ReadWholeFile(live), before);
  ExpectWorking();

  // The backup's bytes from the start of the run are written back before the successful restore.
  ASSERT_TRUE(platform::WriteWholeFile(backup, loginTime).ok());
  testsupport::ScriptedDialogs yes;
  yes.AnswerMessageBox(platform::Answer::Yes);
  commands->RestoreLoginBackup();
  ASSERT_EQ(yes.messageBoxes().size(), 2u);
  EXPECT_EQ(yes.messageBoxes()[1].text, "已成功还原到登录前的数据!重新登录岚笺日记本生效！");
  EXPECT_EQ(yes.messageBoxes()[1].icon, platform::Icon::None);
  // As with import, a successful restore asks once for the program to end.
  EXPECT_EQ(ends, 1);
  diary->CloseAtEnd();
  // The diary as it was at the login: the template, without the entry saved since.
  EXPECT_EQ(platform::ReadWholeFile(live), Masked(loginTime));
  // Only the help entry is left: the entry saved in SetUp came after the login backup was taken.
  EXPECT_EQ(ContentsOf(live), (Contents{"岚笺", 1}));
}

}  // namespace
