// The store's steps at the start and end of a run, on the files of a temporary program folder.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/file.h"
#include "platform/database.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/units.h"
#include "platform/window.h"
#include "store/database_file.h"
#include "store/store_lifecycle.h"
#include "support/encrypted_file_writer.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"
#include "workspace/globals.h"

namespace {

using platform::Bytes;

// Returns a copy of a with b appended, used to build files as a 16-byte header plus a body.
Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The units InitLoginWindow fills, on a window of their own.
struct Units {
  // The hidden window's Build callback creates the four units when LoadWindow runs; the label
  // starts with a caption of its own, so a test can tell whether InitLoginWindow replaced it.
  Units() : window(platform::WindowDesign{.width = 100, .height = 100, .visible = false}) {
    window.Build = [this] {
      用户名框.Create(window, {});
      真实密码框.Create(window, {.visible = false, .password = true});
      编辑框4.Create(window, {.visible = false});
      透明标签8.Create(window, {.caption = "岚\n笺\n日\n记\n本"});
    };
    platform::LoadWindow(window, false);
  }
  // Destroys the window and runs the deferred deletions before the next case builds its own
  // window.
  ~Units() {
    platform::DestroyWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  platform::Window window;
  platform::EditBox 用户名框, 真实密码框, 编辑框4;
  platform::TransparentLabel 透明标签8;
  // Starts unopened; InitLoginWindow opens it only when rj.fdb is a readable database.
  platform::DiaryConnection 外部数据库1;
};

// The signature is the 16-byte start of a Jet file; the mask must differ from it, so a masked file
// is not taken for a database.
TEST(DatabaseFile, SignatureAndMaskAreSixteenBytesAndDiffer) {
  const Bytes signature = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd', ' ', 'J', 'e', 't'};
  EXPECT_EQ(diary::JetSignature(), signature);
  EXPECT_EQ(diary::DatabaseHeaderMask().size(), 16u);
  EXPECT_NE(diary::DatabaseHeaderMask(), diary::JetSignature());
}

// Whether rj.fdb starts masked or with the signature, the start leaves the signature in rj.fdb and
// a backup byte-for-byte as the file was found. The 9-byte body is no real database.
TEST(InitLoginWindow, PutsTheSignatureBackAndCopiesTheFileAsItWas) {
  const Bytes body = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  struct Case {
    const char* what;
    std::optional<Bytes> onDisk;       // rj.fdb before the start
    std::optional<Bytes> afterStart;   // rj.fdb after InitLoginWindow
    std::optional<Bytes> backup;       // 自动备份.数据 after it
  };
  const Case cases[] = {
      {"after a normal exit (masked)", Concat(diary::DatabaseHeaderMask(), body),
       Concat(diary::JetSignature(), body), Concat(diary::DatabaseHeaderMask(), body)},
      {"after a killed run (signature)", Concat(diary::JetSignature(), body), Concat(diary::JetSignature(), body),
       Concat(diary::JetSignature(), body)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    if (c.onDisk) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), *c.onDisk));
    }
    Units u;
    int changes = 0;
    // One counter shared by all three edit boxes, so any write to any of them shows up.
    u.用户名框.ContentChanged = u.真实密码框.ContentChanged = u.编辑框4.ContentChanged = [&] { ++changes; };

    diary::InitLoginWindow(folder.path(), u.外部数据库1, u.用户名框, u.真实密码框, u.编辑框4, u.透明标签8);

    EXPECT_EQ(platform::FileExists(folder.file("rj.fdb")), c.afterStart.has_value());
    if (c.afterStart) {
      EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), *c.afterStart);
    }
    EXPECT_EQ(platform::FileExists(folder.file("自动备份.数据")), c.backup.has_value());
    if (c.backup) {
      EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), *c.backup);
    }
    // The file is no database, so the connection did not open: every unit keeps what it was created with.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(u.用户名框.Text(), "");
    EXPECT_EQ(u.真实密码框.Text(), "");
    EXPECT_EQ(u.编辑框4.Text(), "");
    EXPECT_EQ(u.透明标签8.Caption(), "岚\n笺\n日\n记\n本");
  }
}

// A 20-byte backup left from before is overwritten by the current masked file, not kept beside it.
TEST(InitLoginWindow, ReplacesAnOlderBackup) {
  testsupport::TempFolder folder;
  const Bytes current = Concat(diary::DatabaseHeaderMask(), {1, 2, 3});
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), current));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
  Units u;
  diary::InitLoginWindow(folder.path(), u.外部数据库1, u.用户名框, u.真实密码框, u.编辑框4, u.透明标签8);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), current);
}

// After shutdown the connection is closed, rj.fdb keeps its 17-byte body behind the mask in place
// of the signature, and rj.数据 is gone whether or not it was there.
TEST(ShutdownStore, MasksTheFileAndRemovesTheLegacyFileOnEveryExit) {
  const Bytes body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  struct Case {
    const char* what;
    bool database;
    bool legacy;
  };
  const Case cases[] = {
      {"database and legacy file", true, true},
      {"database only", true, false},
      {"neither", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    if (c.database) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), Concat(diary::JetSignature(), body)));
    }
    if (c.legacy) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), {1}));
    }
    // Never opened, so ShutdownStore has to cope with a closed connection.
    platform::DiaryConnection connection;
    diary::ShutdownStore(folder.path(), connection);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(platform::FileExists(folder.file("rj.fdb")), c.database);  // a missing file is not created
    if (c.database) {
      EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), Concat(diary::DatabaseHeaderMask(), body));
    }
    EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
  }
}


// Overwrites the first 16 bytes of a copy with the mask; the file must hold at least 16 bytes,
// since std::copy does not check.
Bytes Masked(Bytes file) {
  std::copy(diary::DatabaseHeaderMask().begin(), diary::DatabaseHeaderMask().end(), file.begin());
  return file;
}

// What the login window shows when it reads the seed user.
void ExpectSeedUser(const Units& u) {
  // The password box and 编辑框4 both hold the digest of the initial password; the label is the user
  // name plus "日记本", e.g. "岚笺日记本".
  const std::string digest = platform::PasswordDigest(platform::InitialUserPassword());
  EXPECT_EQ(u.用户名框.Text(), "岚笺");
  EXPECT_EQ(u.真实密码框.Text(), digest);
  EXPECT_EQ(u.编辑框4.Text(), digest);
  EXPECT_EQ(u.透明标签8.Caption(), "岚笺日记本");
}

// The backup is rj.fdb as it was found, or the template when there was none; rj.fdb always ends as
// the unmasked template with the connection open.
TEST(InitLoginWindow, StartsOnTheTemplateAfterEveryKindOfEnd) {
  const Bytes& t = diary::DatabaseTemplate();
  struct Case {
    const char* what;
    std::optional<Bytes> onDisk;  // rj.fdb before the start
    Bytes backup;                 // 自动备份.数据 after it
  };
  const Case cases[] = {
      {"first start in an empty folder", std::nullopt, t},
      {"after a normal exit", Masked(t), Masked(t)},
      {"after a killed run", t, t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    if (c.onDisk) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), *c.onDisk));
    }
    Units u;
    diary::InitLoginWindow(folder.path(), u.外部数据库1, u.用户名框, u.真实密码框, u.编辑框4, u.透明标签8);
    EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), c.backup);
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), t);
    EXPECT_TRUE(u.外部数据库1.IsOpen());
    ExpectSeedUser(u);
    // Closed before the units and the folder go at the end of each iteration.
    u.外部数据库1.Close();
  }
}

// rj.fdb and its journal as the program leaves them when it dies in the middle of adding one more entry to
// a diary of 20, after `fileWrites` page writes to rj.fdb itself: the journal holds the original images of
// the pages the insert was changing.
struct InterruptedSave {
  Bytes file, journal;
};
// Builds a diary of 20 entries in a folder of its own, reopens it through jet directly and, with
// the fault hook installed, attempts one 9000-byte insert. The returned bytes are read before the
// folder is removed, since the return value is built before the locals are destroyed.
InterruptedSave InterruptInsert(int fileWrites) {
  testsupport::TempFolder other;
  const std::string path = other.file("rj.fdb");
  EXPECT_TRUE(platform::WriteWholeFile(path, diary::DatabaseTemplate()));
  {
    platform::DiaryConnection c;
    EXPECT_TRUE(c.Open(path, "admin", platform::DatabasePassword()).ok());
    for (int i = 0; i < 20; ++i) {
      EXPECT_TRUE(c.Execute("insert into rj (标题, 内容) values (?, ?)",
                            {"旧" + std::to_string(i), std::string(3000, 'x')}).ok());
    }
  }
  {
    std::unique_ptr<jet::Database> db;
    EXPECT_TRUE(jet::Database::Open(path, platform::DatabasePassword(), &db, jet::Database::Mode::kReadWrite).ok());
    // The journal gets written whole; the process "dies" after the first fileWrites writes to the file.
    int left = fileWrites;
    // The hook returns true for every operation on the journal and counts down writes to rj.fdb:
    // with fileWrites 1, the first write returns true (left goes from 1 to 0) and each later one
    // false; other operations on rj.fdb return false.
    jet::SetFaultHook([&left](jet::FileOp op, const std::string& p) {
      return p.ends_with("-journal") || (op == jet::FileOp::kWrite && left-- > 0);
    });
    // The insert has to fail, since the hook stops its writes part way.
    EXPECT_FALSE(db->Insert("rj", {{"标题", jet::Value::FromText("断")}, {"内容", jet::Value::FromText(std::string(9000, 'y'))}}).ok());
    // Removed before the files are read, so later file operations in this process no longer pass
    // through it.
    jet::SetFaultHook(nullptr);
  }
  return {platform::ReadWholeFile(path), platform::ReadWholeFile(path + "-journal")};
}

// With 0 writes allowed, no page reaches rj.fdb; only the journal holds the insert's original
// pages.
Bytes JournalOfAnInterruptedInsert() { return InterruptInsert(0).journal; }

// The rows of rj in a database file, or -1 when it does not open or fails the consistency check.
int EntriesIn(const std::string& path) {
  std::unique_ptr<jet::Database> db;
  // Failing to open gives -1.
  if (!jet::Database::Open(path, platform::DatabasePassword(), &db).ok()) return -1;
  const jet::Status consistent = jet::CheckDatabase(*db);
  EXPECT_TRUE(consistent.ok()) << path << ": " << consistent.ToString();
  // Failing the check or BeginRead also gives -1, after the check failure has been reported.
  if (!consistent.ok() || !db->BeginRead().ok()) return -1;
  int n = 0;
  std::unique_ptr<jet::Cursor> c;
  if (db->OpenTable("rj", &c).ok()) {
    // Counts by stepping the cursor; a failing step ends the count early.
    for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) ++n;
  }
  db->EndRead();
  return n;
}

TEST(InitLoginWindow, AfterASaveCutShortTheFileAndItsBackupHoldTheDiaryAsItWas) {
  // One page write reached rj.fdb, so the file on disk is partly changed.
  const InterruptedSave cut = InterruptInsert(1);
  ASSERT_FALSE(cut.journal.empty());
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), cut.file));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb-journal"), cut.journal));
  {
    Units u;
    diary::InitLoginWindow(folder.path(), u.外部数据库1, u.用户名框, u.真实密码框, u.编辑框4, u.透明标签8);
    ExpectSeedUser(u);
    u.外部数据库1.Close();
  }
  // The journal has been dealt with and removed, and both rj.fdb and the backup pass the
  // consistency check with the diary as it was before the insert.
  EXPECT_FALSE(platform::FileExists(folder.file("rj.fdb-journal")));
  // The help entry and the 20 entries saved before; not the one cut short.
  EXPECT_EQ(EntriesIn(folder.file("rj.fdb")), 21);
  EXPECT_EQ(EntriesIn(folder.file("自动备份.数据")), 21);
}

// A journal from another database, left beside a new rj.fdb (the template or an imported legacy
// file), is removed; the new file stays byte-for-byte the template, so no journal page went into
// it.
TEST(InitLoginWindow, ANewFileIgnoresTheJournalOfAFormerOne) {
  const Bytes journal = JournalOfAnInterruptedInsert();
  ASSERT_FALSE(journal.empty());
  struct Case {
    const char* what;
    bool legacy;  // rj.数据 present, so its payload (the template here) becomes rj.fdb
  };
  const Case cases[] = {{"the template", false}, {"an imported legacy data file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb-journal"), journal));
    if (c.legacy) {
      const Bytes& payload = diary::DatabaseTemplate();
      // The legacy file seals, in order, an Int32, the digest of the legacy password, the hex
      // digest of the payload and the payload itself.
      ASSERT_TRUE(testsupport::WriteEncryptedFile(
          folder.file("rj.数据"), platform::LegacyFilePassword(),
          {testsupport::SealedValue::Int32(0x05595C00),
           testsupport::SealedValue::Text(platform::PasswordDigest(platform::LegacyFilePassword())),
           testsupport::SealedValue::Text(platform::DigestBytesToHex(payload)),
           testsupport::SealedValue::Block(payload)}));
    }
    {
      Units u;
      diary::InitLoginWindow(folder.path(), u.外部数据库1, u.用户名框, u.真实密码框, u.编辑框4, u.透明标签8);
      ExpectSeedUser(u);
      u.外部数据库1.Close();
    }
    EXPECT_FALSE(platform::FileExists(folder.file("rj.fdb-journal")));
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), diary::DatabaseTemplate());
    std::unique_ptr<jet::Database> db;
    // The untouched file must also open and pass the consistency check.
    ASSERT_TRUE(jet::Database::Open(folder.file("rj.fdb"), platform::DatabasePassword(), &db).ok());
    const jet::Status consistent = jet::CheckDatabase(*db);
    EXPECT_TRUE(consistent.ok()) << consistent.ToString();
  }
}

// The seed user has 编号 22: renamed, it shows its new name; deleted, the next row '乙' shows; with
// no user at all the name is empty and the label is just "日记本".
TEST(InitLoginWindow, TheFirstRowOfTheUserTableFillsTheLoginWindow) {
  struct Case {
    const char* what;
    std::vector<std::string> statements;
    std::string name;  // what the login window shows
  };
  const Case cases[] = {
      {"users added after the seed user", {"insert into 用户 (用户名, 密码) values ('乙', 'b')",
                                           "insert into 用户 (用户名, 密码) values ('丙', 'c')"}, "岚笺"},
      {"the seed user renamed", {"update 用户 set 用户名 = '新名' where 编号 = 22",
                                 "insert into 用户 (用户名, 密码) values ('乙', 'b')"}, "新名"},
      {"the seed user gone", {"insert into 用户 (用户名, 密码) values ('乙', 'b')",
                              "insert into 用户 (用户名, 密码) values ('丙', 'c')",
                              "delete from 用户 where 编号 = 22"}, "乙"},
      {"no user at all", {"delete from 用户 where 编号 = 22"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), diary::DatabaseTemplate()));
    {
      // The setup connection closes at the end of this block, before InitLoginWindow opens the
      // file.
      platform::DiaryConnection setup;
      ASSERT_TRUE(setup.Open(folder.file("rj.fdb"), "admin", platform::DatabasePassword()).ok());
      for (const std::string& sql : c.statements) ASSERT_TRUE(setup.Execute(sql).ok()) << sql;
    }
    Units u;
    diary::InitLoginWindow(folder.path(), u.外部数据库1, u.用户名框, u.真实密码框, u.编辑框4, u.透明标签8);
    EXPECT_EQ(u.用户名框.Text(), c.name);
    EXPECT_EQ(u.透明标签8.Caption(), c.name + "日记本");
    // Both password units always carry the same text, whatever row was read.
    EXPECT_EQ(u.真实密码框.Text(), u.编辑框4.Text());
  }
}

// A quit at the login window: the start replaces the 3-byte backup with the masked file as it was
// found, and shutdown with a never-opened main connection still masks rj.fdb and removes rj.数据.
TEST(ShutdownStore, QuitAtTheLoginWindowStillMasksAndRemovesTheLegacyFile) {
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), Masked(diary::DatabaseTemplate())));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), {1, 2, 3}));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), {1, 2, 3}));
  {
    Units login;
    diary::InitLoginWindow(folder.path(), login.外部数据库1, login.用户名框, login.真实密码框, login.编辑框4,
                           login.透明标签8);
    // The login window goes first: its connection is closed, then its record set.
    login.外部数据库1.Close();
    diary::loginRecordSet = platform::RecordSet();
  }
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), Masked(diary::DatabaseTemplate()));
  platform::DiaryConnection main;  // never opened
  // Empty, as no main-window query ran.
  diary::entryRecordSet = platform::RecordSet();
  diary::ShutdownStore(folder.path(), main);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), Masked(diary::DatabaseTemplate()));
  EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
}

// The first start in an empty folder creates rj.fdb from the template; the main connection adds an
// entry and holds an open query in entryRecordSet. Shutdown closes both, masks the file and leaves
// no journal, and the next start finds the entry.
TEST(ShutdownStore, ClosesTheMainConnectionAndTheNextStartSeesItsChanges) {
  testsupport::TempFolder folder;
  {
    Units login;
    diary::InitLoginWindow(folder.path(), login.外部数据库1, login.用户名框, login.真实密码框, login.编辑框4,
                           login.透明标签8);
  }
  platform::DiaryConnection main;
  ASSERT_TRUE(main.Open(folder.file("rj.fdb"), "admin", platform::DatabasePassword()).ok());
  // The title with an apostrophe goes through a parameter, and the next start looks it up the same
  // way.
  ASSERT_TRUE(main.Execute("insert into rj (标题, 日期, 背景颜色) values (?, ?, ?)", {"它's", "2024-1-1", ""}).ok());
  platform::Result<platform::RecordSet> entries = main.Query("select * from rj");
  ASSERT_TRUE(entries.ok()) << entries.status().ToString();
  diary::entryRecordSet = std::move(entries).value();
  diary::ShutdownStore(folder.path(), main);
  EXPECT_FALSE(main.IsOpen());
  // Shutdown leaves the shared entry record set at its end.
  EXPECT_TRUE(diary::entryRecordSet.AtEnd());
  diary::entryRecordSet = platform::RecordSet();
  const Bytes atRest = platform::ReadWholeFile(folder.file("rj.fdb"));
  // Only the first 16 bytes are compared with the mask; the rest of the file is the saved
  // database.
  EXPECT_TRUE(std::equal(diary::DatabaseHeaderMask().begin(), diary::DatabaseHeaderMask().end(), atRest.begin()));
  EXPECT_FALSE(platform::FileExists(folder.file("rj.fdb-journal")));
  platform::DiaryConnection outside;
  // A masked file no longer opens as a database.
  EXPECT_FALSE(outside.Open(folder.file("rj.fdb"), "admin", platform::DatabasePassword()).ok());

  Units next;
  diary::InitLoginWindow(folder.path(), next.外部数据库1, next.用户名框, next.真实密码框, next.编辑框4, next.透明标签8);
  // The next start restores the signature and reads the seed user again.
  ExpectSeedUser(next);
  platform::Result<platform::RecordSet> rs = next.外部数据库1.Query("select 标题 from rj where 标题 = ?", {"它's"});
  ASSERT_TRUE(rs.ok()) << rs.status().ToString();
  // The entry saved before shutdown is still there.
  EXPECT_FALSE(rs->AtEnd());
}

}  // namespace
