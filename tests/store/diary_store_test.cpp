// The diary store on the files of a temporary program folder: its steps at the start and the end of a
// run, and its typed operations.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/file.h"
#include "platform/database.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"
#include "store/diary_store.h"
#include "jet/schema.h"
#include "support/encrypted_file_writer.h"
#include "support/temp_folder.h"

namespace {

using platform::Bytes;

// Appends b to a copy of a; used to put the signature in front of other bytes.
Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Four bytes then the text "Standard Jet" make up the 16 bytes. The mask must differ from them, or
// a masked file would still begin like a plain Jet file.
TEST(DatabaseFile, SignatureAndMaskAreSixteenBytesAndDiffer) {
  const Bytes signature = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd', ' ', 'J', 'e', 't'};
  EXPECT_EQ(store::JetSignature(), signature);
  EXPECT_EQ(store::DatabaseHeaderMask().size(), 16u);
  EXPECT_NE(store::DatabaseHeaderMask(), store::JetSignature());
}

// Overwrites the first 16 bytes with the mask, the form in which the store leaves rj.fdb at rest.
// The file must be at least 16 bytes long, because std::copy writes without checking the size.
Bytes Masked(Bytes file) {
  std::copy(store::DatabaseHeaderMask().begin(), store::DatabaseHeaderMask().end(), file.begin());
  return file;
}


// Advances a 32-bit linear congruential state for each byte and keeps bits 16 to 23. The same seed
// always gives the same bytes, so every case fails the same way on every run.
Bytes RandomBytes(std::size_t size, unsigned seed) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = static_cast<std::uint8_t>(seed >> 16);
  }
  return out;
}

// A file that is no usable diary: nothing is copied or written, the good backup stays, and the failure
// says what is wrong. The end of such a run writes nothing either.
TEST(OpenAtStart, AFileThatIsNoDiaryIsLeftAsItIsWithTheBackup) {
  // The backup is the masked template, the form a normal exit leaves behind.
  const Bytes goodBackup = Masked(store::DatabaseTemplate());
  Bytes otherPassword;  // a Jet file with another database password
  {
    testsupport::TempFolder other;
    jet::CreateOptions options;
    options.creation_date = 40000;
    options.password = "another";
    EXPECT_TRUE(jet::CreateDatabaseFile(other.file("x.mdb"), options).ok());
    otherPassword = platform::ReadWholeFile(other.file("x.mdb"));
  }
  Bytes noDiaryTables;  // the right password, but none of the diary's tables
  {
    testsupport::TempFolder other;
    jet::CreateOptions options;
    options.creation_date = 40000;
    options.password = platform::DatabasePassword();
    EXPECT_TRUE(jet::CreateDatabaseFile(other.file("x.mdb"), options).ok());
    noDiaryTables = platform::ReadWholeFile(other.file("x.mdb"));
  }
  Bytes truncated = store::DatabaseTemplate();
  // A third of the template keeps the signature and the first pages but ends long before the data
  // does.
  truncated.resize(truncated.size() / 3);
  // Cut after its catalog and table definitions, inside a page: it opens, but rows are missing.
  Bytes cutInAPage = store::DatabaseTemplate();
  cutInAPage.resize(cutInAPage.size() * 2 / 3 + 100);
  struct Case {
    const char* what;
    Bytes onDisk;
    jet::StatusCode kind;
  };
  const Case cases[] = {
      {"100 KB of random bytes", RandomBytes(100 * 1024, 7), jet::StatusCode::kNotJet},
      {"an empty file", {}, jet::StatusCode::kNotJet},
      {"sixteen bytes of mask and nothing else", store::DatabaseHeaderMask(), jet::StatusCode::kNotJet},
      {"the signature and random bytes", Concat(store::JetSignature(), RandomBytes(8192, 3)), jet::StatusCode::kCorrupt},
      {"a diary cut to a third", Masked(truncated), jet::StatusCode::kCorrupt},
      {"a diary cut short inside a page after two thirds", Masked(cutInAPage), jet::StatusCode::kCorrupt},
      {"another database password", otherPassword, jet::StatusCode::kWrongPassword},
      {"a Jet file without the diary's tables", noDiaryTables, jet::StatusCode::kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    // Every case lays out rj.fdb, a good backup and a legacy rj.数据, so the test can see that a
    // failed start leaves all three alone.
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), c.onDisk).ok());
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), goodBackup).ok());
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), {1, 2, 3}).ok());
    {
      store::DiaryStore diary(folder.path());
      const jet::Status opened = diary.OpenAtStart();
      EXPECT_FALSE(opened.ok());
      if (c.kind == jet::StatusCode::kCorrupt) {
        // A damaged Jet file may be found out by its first bad page, its length or a version byte it
        // no longer has.
        EXPECT_TRUE(opened.code() == jet::StatusCode::kCorrupt || opened.code() == jet::StatusCode::kNotJet ||
                    opened.code() == jet::StatusCode::kUnsupported)
            << opened.ToString();
      } else {
        EXPECT_EQ(opened.code(), c.kind) << opened.ToString();
      }
      EXPECT_FALSE(diary.IsOpen());
      EXPECT_FALSE(diary.FirstUser().ok());
      // CloseAtEnd after a failed start must neither mask rj.fdb nor remove rj.数据, as the checks
      // after the block show.
      diary.CloseAtEnd();
    }
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), c.onDisk);
    EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), goodBackup);
    EXPECT_TRUE(platform::FileExists(folder.file("rj.数据")));
    // No journal is left behind, so the failed start never began a write to rj.fdb.
    EXPECT_FALSE(platform::FileExists(folder.file("rj.fdb-journal")));
  }
}

// A folder that cannot be written keeps nothing: the start says so and writes nothing, with or without
// rj.fdb. (The check makes a probe file; as root, permission bits do not stop it, so the folder is made
// unwritable by a read-only bind mount where the test may make one, else the test is skipped.)
TEST(OpenAtStart, TheLeftoversOfAnImportCutShortGoAndOtherFilesStay) {
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), Masked(store::DatabaseTemplate())).ok());
  // Two leftovers of a cut-short import, and two names that only look like them. The two
  // look-alikes show that removal goes by exact name pattern, not by prefix.
  for (const char* name : {".rj.fdb.replacement", "..rj.fdb.replacement.tmp-Ab12Cd", "notes.txt",
                           ".rj.fdb.replacement-mine"}) {
    ASSERT_TRUE(platform::WriteWholeFile(folder.file(name), {1, 2, 3}).ok());
  }
  {
    store::DiaryStore diary(folder.path());
    ASSERT_TRUE(diary.OpenAtStart().ok());
    diary.CloseAtEnd();
  }
  // Both leftovers are gone after one start and end; the other two files keep their place.
  EXPECT_FALSE(platform::FileExists(folder.file(".rj.fdb.replacement")));
  EXPECT_FALSE(platform::FileExists(folder.file("..rj.fdb.replacement.tmp-Ab12Cd")));
  EXPECT_TRUE(platform::FileExists(folder.file("notes.txt")));
  EXPECT_TRUE(platform::FileExists(folder.file(".rj.fdb.replacement-mine")));
}

TEST(OpenAtStart, AReadOnlyFolderIsReportedAndNothingIsWritten) {
  for (bool withDatabase : {false, true}) {
    SCOPED_TRACE(withDatabase ? "with rj.fdb" : "without rj.fdb");
    testsupport::TempFolder folder;
    if (withDatabase) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), Masked(store::DatabaseTemplate())).ok());
    }
    // Binding the folder onto itself read-only blocks writes even for root. stderr is dropped
    // because the mount is expected to fail without mount rights.
    const std::string command = "mount --bind -o ro '" + folder.path() + "' '" + folder.path() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
      // Without root or mount rights: take the folder's write permission away (enough for other users).
      if (::geteuid() == 0) GTEST_SKIP() << "no read-only bind mount possible here";
      ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    }
    {
      store::DiaryStore diary(folder.path());
      const jet::Status opened = diary.OpenAtStart();
      EXPECT_EQ(opened.code(), jet::StatusCode::kReadOnly) << opened.ToString();
      EXPECT_FALSE(diary.IsOpen());
      diary.CloseAtEnd();
    }
    // Undoes whichever lock was applied. umount fails quietly when no mount was made, and mode
    // 0755 makes the folder writable and removable again.
    std::system(("umount '" + folder.path() + "' 2>/dev/null").c_str());
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(platform::FileExists(folder.file("rj.fdb")), withDatabase);
    if (withDatabase) {
      EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), Masked(store::DatabaseTemplate()));
    }
    // No backup is made when the start finds the folder read-only.
    EXPECT_FALSE(platform::FileExists(folder.file("自动备份.数据")));
  }
}

TEST(OpenAtStart, PutsTheSignatureBackAndCopiesTheFileAsItWas) {
  const Bytes& t = store::DatabaseTemplate();
  struct Case {
    const char* what;
    Bytes onDisk;  // rj.fdb before the start
  };
  const Case cases[] = {{"after a normal exit (masked)", Masked(t)}, {"after a killed run (signature)", t}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), c.onDisk).ok());
    // The backup starts as 16 bytes of 7, so its replacement by rj.fdb's bytes can be seen.
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}).ok());
    store::DiaryStore diary(folder.path());
    ASSERT_TRUE(diary.OpenAtStart().ok());
    // The backup is the file as it lay (an older backup replaced); the file carries the signature.
    EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), c.onDisk);
    // Whether the file lay masked or not, rj.fdb is left carrying the plain signature while open.
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), t);
  }
}

TEST(CloseAtEnd, MasksTheFileAndRemovesTheLegacyFileOnEveryExit) {
  const Bytes& t = store::DatabaseTemplate();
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
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), t).ok());
    }
    if (c.legacy) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), {1}).ok());
    }
    store::DiaryStore diary(folder.path());  // never opened
    diary.CloseAtEnd();
    EXPECT_FALSE(diary.IsOpen());
    EXPECT_EQ(platform::FileExists(folder.file("rj.fdb")), c.database);  // a missing file is not created
    if (c.database) {
      // Even a store that was never opened masks an existing rj.fdb at the end.
      EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), Masked(t));
    }
    // rj.数据 is absent after every end, whether or not it was there before.
    EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
  }
}

TEST(CloseAtEnd, AFileThatIsNoDatabaseIsNeverMasked) {
  testsupport::TempFolder folder;
  // Begins with the signature yet is no database, so CloseAtEnd must not mask it.
  const Bytes notADatabase = Concat(store::JetSignature(), {1, 2, 3, 4, 5});
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), notADatabase).ok());
  store::DiaryStore diary(folder.path());
  diary.CloseAtEnd();
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), notADatabase);
}


// The first user is the seed user of the template.
void ExpectSeedUser(store::DiaryStore& diary) {
  // An ASSERT failure here returns only from this helper; the calling test goes on running.
  const jet::Result<store::UserAccount> user = diary.FirstUser();
  ASSERT_TRUE(user.ok()) << user.status().ToString();
  EXPECT_EQ(user->name, "岚笺");
  EXPECT_EQ(user->passwordDigest, platform::PasswordDigest(platform::InitialUserPassword()));
}

TEST(OpenAtStart, StartsOnTheTemplateAfterEveryKindOfEnd) {
  const Bytes& t = store::DatabaseTemplate();
  struct Case {
    const char* what;
    std::optional<Bytes> onDisk;  // rj.fdb before the start
    Bytes backup;                 // 自动备份.数据 after it
  };
  // With no rj.fdb, the start writes the template and backs it up with its signature. A normal
  // exit's masked file is backed up still masked.
  const Case cases[] = {
      {"first start in an empty folder", std::nullopt, t},
      {"after a normal exit", Masked(t), Masked(t)},
      {"after a killed run", t, t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    if (c.onDisk) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), *c.onDisk).ok());
    }
    store::DiaryStore diary(folder.path());
    ASSERT_TRUE(diary.OpenAtStart().ok());
    EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), c.backup);
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), t);
    EXPECT_TRUE(diary.IsOpen());
    ExpectSeedUser(diary);
  }
}

// rj.fdb and its journal as the program leaves them when it dies in the middle of adding one more entry to
// a diary of 20, after `fileWrites` page writes to rj.fdb itself: the journal holds the original images of
// the pages the insert was changing.
struct InterruptedSave {
  Bytes file, journal;
};
// Fills a database with 20 entries of 3000 characters, then reopens it with the engine and arms a
// fault hook. The hook allows every operation on the journal and only the first fileWrites writes
// to the file. The 9000-character insert therefore fails with the journal complete and the file
// partly written.
InterruptedSave InterruptInsert(int fileWrites) {
  testsupport::TempFolder other;
  const std::string path = other.file("rj.fdb");
  EXPECT_TRUE(platform::WriteWholeFile(path, store::DatabaseTemplate()).ok());
  {
    platform::DiaryConnection c;
    EXPECT_TRUE(c.Open(path, "admin", platform::DatabasePassword()).ok());
    for (int i = 0; i < 20; ++i) {
      EXPECT_TRUE(c.Execute("insert into rj (标题, 内容) values (?, ?)", {"旧" + std::to_string(i), std::string(3000, 'x')})
                      .ok());
    }
  }
  {
    std::unique_ptr<jet::Database> db;
    EXPECT_TRUE(jet::Database::Open(path, platform::DatabasePassword(), &db, jet::Database::Mode::kReadWrite).ok());
    // The journal gets written whole; the process "dies" after the first fileWrites writes to the file.
    int left = fileWrites;
    jet::SetFaultHook([&left](jet::FileOp op, const std::string& p) {
      return p.ends_with("-journal") || (op == jet::FileOp::kWrite && left-- > 0);
    });
    EXPECT_FALSE(db->Insert("rj", {{"标题", jet::Value::FromText("断")}, {"内容", jet::Value::FromText(std::string(9000, 'y'))}}).ok());
    // The hook is cleared at once, so the reads below and later tests work on undamaged
    // operations.
    jet::SetFaultHook(nullptr);
  }
  // Both files are read after the Database at the end of the block has been destroyed.
  return {platform::ReadWholeFile(path), platform::ReadWholeFile(path + "-journal")};
}

// With no file writes allowed, rj.fdb stays whole and only the journal is of interest.
Bytes JournalOfAnInterruptedInsert() { return InterruptInsert(0).journal; }

// The rows of rj in a database file, or -1 when it does not open or fails the consistency check.
int EntriesIn(const std::string& path) {
  std::unique_ptr<jet::Database> db;
  if (!jet::Database::Open(path, platform::DatabasePassword(), &db).ok()) return -1;
  const jet::Status consistent = jet::CheckDatabase(*db);
  EXPECT_TRUE(consistent.ok()) << path << ": " << consistent.ToString();
  // BeginRead is paired with the EndRead below around the cursor's use.
  if (!consistent.ok() || !db->BeginRead().ok()) return -1;
  int n = 0;
  std::unique_ptr<jet::Cursor> c;
  if (db->OpenTable("rj", &c).ok()) {
    for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) ++n;
  }
  db->EndRead();
  return n;
}

TEST(OpenAtStart, AfterASaveCutShortTheFileAndItsBackupHoldTheDiaryAsItWas) {
  // One page write reached the file, so rj.fdb alone is damaged and only the journal can restore
  // it.
  const InterruptedSave cut = InterruptInsert(1);
  ASSERT_FALSE(cut.journal.empty());
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), cut.file).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb-journal"), cut.journal).ok());
  {
    store::DiaryStore diary(folder.path());
    ASSERT_TRUE(diary.OpenAtStart().ok());
    ExpectSeedUser(diary);
  }
  // The start rolls the journal back into rj.fdb and removes it. The 21 entries are the help entry
  // plus the 20.
  EXPECT_FALSE(platform::FileExists(folder.file("rj.fdb-journal")));
  // The help entry and the 20 entries saved before; not the one cut short.
  EXPECT_EQ(EntriesIn(folder.file("rj.fdb")), 21);
  // The backup is taken after the rollback, so it holds the same 21 entries.
  EXPECT_EQ(EntriesIn(folder.file("自动备份.数据")), 21);
}

TEST(OpenAtStart, ANewFileIgnoresTheJournalOfAFormerOne) {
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
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb-journal"), journal).ok());
    if (c.legacy) {
      const Bytes& payload = store::DatabaseTemplate();
      // Four sealed values, ending with the payload: an integer, the digest of the legacy
      // password, and the hex digest of the payload.
      ASSERT_TRUE(testsupport::WriteEncryptedFile(
          folder.file("rj.数据"), platform::LegacyFilePassword(),
          {testsupport::SealedValue::Int32(0x05595C00),
           testsupport::SealedValue::Text(platform::PasswordDigest(platform::LegacyFilePassword())),
           testsupport::SealedValue::Text(platform::DigestBytesToHex(payload)),
           testsupport::SealedValue::Block(payload)}));
    }
    {
      store::DiaryStore diary(folder.path());
      ASSERT_TRUE(diary.OpenAtStart().ok());
      ExpectSeedUser(diary);
    }
    // A journal that does not belong to the new rj.fdb is removed without being applied, so the
    // file is exactly the template.
    EXPECT_FALSE(platform::FileExists(folder.file("rj.fdb-journal")));
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), store::DatabaseTemplate());
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(folder.file("rj.fdb"), platform::DatabasePassword(), &db).ok());
    const jet::Status consistent = jet::CheckDatabase(*db);
    EXPECT_TRUE(consistent.ok()) << consistent.ToString();
  }
}

TEST(FirstUser, IsTheFirstRowOfTheUserTable) {
  struct Case {
    const char* what;
    std::vector<std::string> statements;
    std::string name;  // the first user's name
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
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), store::DatabaseTemplate()).ok());
    {
      platform::DiaryConnection setup;
      ASSERT_TRUE(setup.Open(folder.file("rj.fdb"), "admin", platform::DatabasePassword()).ok());
      // The setup connection closes at the end of the block, before the store opens the file.
      for (const std::string& sql : c.statements) ASSERT_TRUE(setup.Execute(sql).ok()) << sql;
    }
    store::DiaryStore diary(folder.path());
    ASSERT_TRUE(diary.OpenAtStart().ok());
    const jet::Result<store::UserAccount> user = diary.FirstUser();
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user->name, c.name);
    // With no user left, FirstUser still succeeds and returns an account with an empty name and an
    // empty digest rather than failing.
    EXPECT_EQ(user->passwordDigest.empty(), c.name.empty());
  }
}

TEST(CloseAtEnd, QuitAtTheLoginWindowStillMasksAndRemovesTheLegacyFile) {
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), Masked(store::DatabaseTemplate())).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), {1, 2, 3}).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), {1, 2, 3}).ok());
  store::DiaryStore diary(folder.path());
  ASSERT_TRUE(diary.OpenAtStart().ok());
  // The start copies the masked file into the backup as it lay.
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), Masked(store::DatabaseTemplate()));
  diary.CloseAtEnd();
  // Quitting before anything is written still leaves rj.fdb masked.
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), Masked(store::DatabaseTemplate()));
  EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
}

TEST(CloseAtEnd, ClosesTheConnectionAndTheNextStartSeesItsChanges) {
  testsupport::TempFolder folder;
  {
    store::DiaryStore diary(folder.path());
    ASSERT_TRUE(diary.OpenAtStart().ok());
    ASSERT_TRUE(diary.InsertEntry({.title = "它's", .date = "2024-1-1"}).ok());
    diary.CloseAtEnd();
    EXPECT_FALSE(diary.IsOpen());
    EXPECT_FALSE(diary.ListEntries().ok());  // a closed store answers with a failure, not an empty list
  }
  const Bytes atRest = platform::ReadWholeFile(folder.file("rj.fdb"));
  EXPECT_TRUE(std::equal(store::DatabaseHeaderMask().begin(), store::DatabaseHeaderMask().end(), atRest.begin()));
  EXPECT_FALSE(platform::FileExists(folder.file("rj.fdb-journal")));
  platform::DiaryConnection outside;
  // A plain connection cannot open the masked file, because its header no longer starts with the
  // signature.
  EXPECT_FALSE(outside.Open(folder.file("rj.fdb"), "admin", platform::DatabasePassword()).ok());

  store::DiaryStore next(folder.path());
  ASSERT_TRUE(next.OpenAtStart().ok());
  ExpectSeedUser(next);
  const jet::Result<std::vector<store::EntrySummary>> entries = next.ListEntries();
  ASSERT_TRUE(entries.ok());
  // The help entry and the one inserted; the quote in the title survives the round trip.
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].title, "它's");
}

// A store opened on the template in a temporary folder.
class DiaryStoreOperations : public ::testing::Test {
 protected:
  // Every test in the fixture starts on an open store holding only the template's rows.
  void SetUp() override { ASSERT_TRUE(diary.OpenAtStart().ok()); }
  testsupport::TempFolder folder;
  // Declared after folder, so folder is built first and its path is ready when diary is
  // constructed.
  store::DiaryStore diary{folder.path()};
};

TEST_F(DiaryStoreOperations, EntriesGoInComeBackWholeChangeAndGo) {
  // The title mixes a quote with LIKE's special characters. The HTML holds a character outside the
  // Basic Multilingual Plane. The pictures are arbitrary bytes, so each has to come back byte for
  // byte.
  const store::DiaryEntry written{.title = "春游 'quoted' %_[x]",
                                  .date = "2012-2-25",
                                  .musicPath = "/音乐/春.mp3",
                                  .html = "<p>第一天 😀</p>",
                                  .mood = {'G', 'I', 'F', '8', '9', 'a', 1},
                                  .weather = {'G', 'I', 'F', '8', '9', 'a', 2}};
  const jet::Result<std::int32_t> id = diary.InsertEntry(written);
  ASSERT_TRUE(id.ok()) << id.status().ToString();
  EXPECT_GT(*id, 0);

  jet::Result<store::DiaryEntry> read = diary.ReadEntry(*id);
  ASSERT_TRUE(read.ok()) << read.status().ToString();
  EXPECT_EQ(read->id, *id);
  EXPECT_EQ(read->title, written.title);
  EXPECT_EQ(read->date, written.date);
  EXPECT_EQ(read->musicPath, written.musicPath);
  EXPECT_EQ(read->html, written.html);
  EXPECT_EQ(read->mood, written.mood);
  EXPECT_EQ(read->weather, written.weather);

  const jet::Result<std::vector<store::EntrySummary>> listed = diary.ListEntries();
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 2u);  // the help entry and the new one
  // The list puts the help entry first and the new entry after it.
  EXPECT_EQ((*listed)[0].title, "岚笺日记帮助");
  EXPECT_EQ((*listed)[0].date, "2009-1-24");
  EXPECT_EQ((*listed)[1].id, *id);
  EXPECT_EQ((*listed)[1].title, written.title);

  // A change writes the texts; the pictures stay as they were stored.
  store::DiaryEntry changed = *read;
  changed.title = "秋游";
  changed.html = "<p>改</p>";
  // The picture is cleared here, but the read below shows it stays as stored: UpdateEntry does not
  // write pictures.
  changed.mood = {};
  ASSERT_TRUE(diary.UpdateEntry(changed).ok());
  read = diary.ReadEntry(*id);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->title, "秋游");
  EXPECT_EQ(read->html, "<p>改</p>");
  EXPECT_EQ(read->mood, written.mood);

  ASSERT_TRUE(diary.DeleteEntry(*id).ok());
  // After the delete, a read fails with kNotFound rather than returning an empty entry.
  EXPECT_EQ(diary.ReadEntry(*id).status().code(), jet::StatusCode::kNotFound);
  EXPECT_EQ(diary.ListEntries()->size(), 1u);
}

TEST_F(DiaryStoreOperations, AnEntryThatIsNotThereIsNotFound) {
  store::DiaryEntry missing{.id = 9999, .title = "无"};
  EXPECT_EQ(diary.ReadEntry(9999).status().code(), jet::StatusCode::kNotFound);
  // Each operation by id reports kNotFound for a missing id; the list check below shows nothing
  // was added.
  EXPECT_EQ(diary.UpdateEntry(missing).code(), jet::StatusCode::kNotFound);
  EXPECT_EQ(diary.DeleteEntry(9999).code(), jet::StatusCode::kNotFound);
  EXPECT_EQ(diary.ListEntries()->size(), 1u);
}

TEST_F(DiaryStoreOperations, ATitleLongerThanItsColumnFailsAndChangesNothing) {
  // 256 characters is one over the 255 of 标题, so the insert fails with kInvalidArgument and no row
  // is added.
  const jet::Result<std::int32_t> id = diary.InsertEntry({.title = std::string(256, 'x'), .date = "2012-2-25"});
  EXPECT_FALSE(id.ok());
  EXPECT_EQ(id.status().code(), jet::StatusCode::kInvalidArgument);
  EXPECT_EQ(diary.ListEntries()->size(), 1u);
}

TEST_F(DiaryStoreOperations, TheUserChangesNameAndDigest) {
  jet::Result<store::UserAccount> user = diary.FirstUser();
  ASSERT_TRUE(user.ok());
  store::UserAccount changed = *user;
  changed.name = "O'Brien";
  changed.passwordDigest = platform::PasswordDigest("新密码");
  ASSERT_TRUE(diary.UpdateUser(changed).ok());
  user = diary.FirstUser();
  ASSERT_TRUE(user.ok());
  EXPECT_EQ(user->id, changed.id);
  EXPECT_EQ(user->name, "O'Brien");
  EXPECT_EQ(user->passwordDigest, platform::PasswordDigest("新密码"));
  // Updating a user id that does not exist fails with kNotFound.
  EXPECT_EQ(diary.UpdateUser({.id = 9999, .name = "x"}).code(), jet::StatusCode::kNotFound);
}

TEST_F(DiaryStoreOperations, UsersAreListedInStorageOrderAndReadById) {
  platform::DiaryConnection other;
  ASSERT_TRUE(other.Open(folder.file("rj.fdb"), "admin", platform::DatabasePassword()).ok());
  // The rows come in through a second connection while the store is open; ListUsers must see them
  // once that connection is closed.
  ASSERT_TRUE(other.Execute("insert into 用户 (用户名, 密码) values (?, ?)", {"乙", "b"}).ok());
  ASSERT_TRUE(other.Execute("insert into 用户 (用户名, 密码) values (?, ?)", {"丙", "c"}).ok());
  other.Close();
  const jet::Result<std::vector<store::UserAccount>> users = diary.ListUsers();
  ASSERT_TRUE(users.ok()) << users.status().ToString();
  ASSERT_EQ(users->size(), 3u);
  EXPECT_EQ((*users)[0].id, diary.FirstUser()->id);
  EXPECT_EQ((*users)[0].name, "岚笺");
  EXPECT_EQ((*users)[0].passwordDigest, platform::PasswordDigest(platform::InitialUserPassword()));
  EXPECT_EQ((*users)[1].name, "乙");
  // The digest column holds whatever was written, so 丙's is the plain "c" inserted above.
  EXPECT_EQ((*users)[2].passwordDigest, "c");
  for (const store::UserAccount& u : *users) {
    const jet::Result<store::UserAccount> read = diary.ReadUser(u.id);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->name, u.name);
    EXPECT_EQ(read->passwordDigest, u.passwordDigest);
  }
  EXPECT_EQ(diary.ReadUser(9999).status().code(), jet::StatusCode::kNotFound);
}

TEST_F(DiaryStoreOperations, AUserNameLongerThanItsColumnFailsAndChangesNothing) {
  const store::UserAccount before = *diary.FirstUser();
  store::UserAccount changed = before;
  changed.name = std::string(256, 'n');
  changed.passwordDigest = platform::PasswordDigest("x");
  // The failed update leaves both name and digest as they were; nothing is half written.
  EXPECT_FALSE(diary.UpdateUser(changed).ok());
  const store::UserAccount after = *diary.FirstUser();
  EXPECT_EQ(after.name, before.name);
  EXPECT_EQ(after.passwordDigest, before.passwordDigest);
  // 255 characters, the column's limit, is accepted.
  changed.name = std::string(255, 'n');
  EXPECT_TRUE(diary.UpdateUser(changed).ok());
}

// Queries by title, date and content: the user's text is a bound value inside '%...%', with the
// engine's LIKE language (% any run, _ any one character, [..] one of a list, letters in either case).
TEST_F(DiaryStoreOperations, QueriesFindEntriesByTheTextInTheirTitleDateOrContent) {
  const std::vector<store::DiaryEntry> entries = {
      {.title = "春天要来了的日记", .date = "2012-1-1", .html = "<p>樱花开了</p>"},
      {.title = "It's 100% sunny", .date = "2012-1-10", .html = "<p>Zebra 斑马</p>"},
      {.title = "[重要] 会议", .date = "2012-1-19", .html = "<p>a_b</p>"},
      {.title = "x' or '1'='1", .date = "2012-10-1", .html = "<p>樱花</p>"},
  };
  std::vector<std::int32_t> ids;
  for (const store::DiaryEntry& e : entries) {
    const jet::Result<std::int32_t> id = diary.InsertEntry(e);
    ASSERT_TRUE(id.ok()) << id.status().ToString();
    ids.push_back(*id);
  }
  // The help entry's id comes from the template's seed row.
  const std::int32_t help = 539;  // the template's help entry, 2009-1-24
  struct Case {
    store::EntryField field;
    std::string text;
    std::vector<std::int32_t> want;
  };
  // Each want list holds ids in ascending order, help first, the order FindEntries returns them.
  const Case cases[] = {
      {store::EntryField::Title, "日记", {help, ids[0]}},
      {store::EntryField::Title, "'", {ids[1], ids[3]}},               // a quote is a character like any other
      {store::EntryField::Title, "x' or '1'='1", {ids[3]}},           // never part of the statement
      {store::EntryField::Title, "SUNNY", {ids[1]}},                  // letters in either case
      {store::EntryField::Title, "100%", {ids[1]}},                   // % stands for any run
      {store::EntryField::Title, "1_0", {ids[1]}},                    // _ for any one character
      {store::EntryField::Title, "[重要]", {ids[0], ids[2]}},          // one character of the list
      {store::EntryField::Title, "[[]重要]", {ids[2]}},                // a [ itself, as a list of one
      {store::EntryField::Date, "2012-1-1", {ids[0], ids[1], ids[2]}},  // 2012-1-10 and 2012-1-19 too
      {store::EntryField::Date, "2012-10", {ids[3]}},
      {store::EntryField::Content, "樱花", {ids[0], ids[3]}},
      {store::EntryField::Content, "zebra", {ids[1]}},
      {store::EntryField::Content, "a_b", {ids[2]}},
      {store::EntryField::Content, "没有的词", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const jet::Result<std::vector<store::EntrySummary>> found = diary.FindEntries(c.field, c.text);
    ASSERT_TRUE(found.ok()) << found.status().ToString();
    std::vector<std::int32_t> got;
    for (const store::EntrySummary& e : *found) got.push_back(e.id);
    EXPECT_EQ(got, c.want);
  }
  // A summary carries the title and date as well as the id.
  const jet::Result<std::vector<store::EntrySummary>> byTitle = diary.FindEntries(store::EntryField::Title, "会议");
  ASSERT_TRUE(byTitle.ok());
  ASSERT_EQ(byTitle->size(), 1u);
  EXPECT_EQ((*byTitle)[0].title, "[重要] 会议");
  EXPECT_EQ((*byTitle)[0].date, "2012-1-19");
  // A [ without its ] is no pattern: the query fails, it does not find nothing.
  EXPECT_EQ(diary.FindEntries(store::EntryField::Title, "[重要").status().code(), jet::StatusCode::kInvalidArgument);
}

TEST_F(DiaryStoreOperations, ATitleIsTakenOnlyWhenAnEntryHasItByteForByte) {
  ASSERT_TRUE(diary.InsertEntry({.title = "Spring", .date = "2012-2-5"}).ok());
  struct Case {
    std::string title;
    bool taken;
  };
  // The match is exact: a change of case, a space at either end or a shorter prefix is not taken.
  // The empty title is not taken either, since no entry has it.
  const Case cases[] = {{"Spring", true}, {"spring", false}, {"Spring ", false}, {" Spring", false},
                        {"岚笺日记帮助", true}, {"岚笺日记", false},  {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const jet::Result<bool> taken = diary.HasEntryTitled(c.title);
    ASSERT_TRUE(taken.ok());
    EXPECT_EQ(*taken, c.taken);
  }
}

TEST(DiaryStoreClosed, QueriesOnAStoreThatIsNotOpenFail) {
  testsupport::TempFolder folder;
  store::DiaryStore diary(folder.path());
  // Each query on a store that was never opened fails instead of answering an empty result or
  // false.
  EXPECT_FALSE(diary.FindEntries(store::EntryField::Title, "x").ok());
  EXPECT_FALSE(diary.HasEntryTitled("x").ok());
  EXPECT_FALSE(diary.ListEntries().ok());
}

}  // namespace
