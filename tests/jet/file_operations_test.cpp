// Operations on a database file as a whole: the probe that looks without writing, the snapshot copy,
// the header write; and the kinds of error the file layer reports.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/file_operations.h"
#include "jet/schema.h"
#include "jet_test_util.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using jet::StatusCode;

// What a program puts over the signature while the file is at rest.
constexpr jet::HeaderBytes kMask = {0x4C, 0x4A, 0xD5, 0x5B, 't', 'e', 's', 't', '-', 'm', 'a', 's', 'k', '1', '6', '!'};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Rows(jet::Database& db) {
  if (!db.BeginRead().ok()) return "error: busy";
  std::unique_ptr<jet::Cursor> c;
  jet::Status st = db.OpenTable("t", &c);
  std::string out;
  for (st = st.ok() ? c->First() : st; st.ok() && !c->AtEnd(); st = c->Next()) {
    jet::Value id, v;
    if (!(st = c->Get("ID", &id)).ok() || !(st = c->Get("v", &v)).ok()) break;
    out += std::to_string(id.i) + ":" + std::to_string(v.text.size()) + "\n";
  }
  db.EndRead();
  return st.ok() ? out : "error: " + st.ToString();
}

std::string RowsOf(const std::string& path) {
  std::unique_ptr<jet::Database> db;
  jet::Status st = jet::Database::Open(path, "", &db);
  return st.ok() ? Rows(*db) : "error: " + st.ToString();
}

// Leaves the writer of an insert dead in the middle of its commit: its journal whole beside the file,
// two pages of the file written.
void DieInTheMiddleOfAnInsert(const std::string& path) {
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  int left = 2;
  jet::SetFaultHook([&left](jet::FileOp op, const std::string& p) {
    return p.ends_with("-journal") || (op == jet::FileOp::kWrite && left-- > 0);
  });
  EXPECT_FALSE(db->Insert("t", {{"v", jet::Value::FromText(std::string(30000, 'z'))}}).ok());
  jet::SetFaultHook(nullptr);
  db.reset();
  ASSERT_TRUE(fs::exists(path + "-journal"));
}

// Every file in a folder with its bytes and modification time.
std::map<std::string, std::pair<Bytes, fs::file_time_type>> Listing(const std::string& folder) {
  std::map<std::string, std::pair<Bytes, fs::file_time_type>> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.is_directory()) continue;
    out[e.path().filename().string()] = {ReadAll(e.path().string()), fs::last_write_time(e.path())};
  }
  return out;
}

class JetFileOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.file("base.mdb");
    ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(base_, 3));
    old_rows_ = RowsOf(base_);
    ASSERT_EQ(old_rows_.rfind("error", 0), std::string::npos);
  }
  // A copy of the base file in a folder of its own.
  std::string Fresh(const std::string& folder, const std::string& name = "d.mdb") {
    fs::create_directories(dir_.file(folder));
    const std::string path = dir_.file(folder + "/" + name);
    fs::copy_file(base_, path, fs::copy_options::overwrite_existing);
    return path;
  }
  testsupport::TempFolder dir_;
  std::string base_;
  std::string old_rows_;
};

// A new database file is written under another name, synced, renamed into place, and its folder synced
// after the rename, so that a power cut cannot take the new name back; a failed write leaves nothing.
TEST_F(JetFileOperations, ANewFileIsDurableUnderItsNameOrAbsent) {
  const std::string path = dir_.file("new.mdb");
  std::vector<std::pair<jet::FileOp, std::string>> ops;
  jet::SetFaultHook([&ops](jet::FileOp op, const std::string& p) {
    ops.emplace_back(op, p);
    return true;
  });
  ASSERT_TRUE(jet::CreateDatabaseFile(path, {}).ok());
  jet::SetFaultHook(nullptr);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back(), std::make_pair(jet::FileOp::kSync, path)) << "the folder is synced after the rename";
  EXPECT_EQ(RowsOf(path), "error: not found: no table named t") << "an empty database";

  const std::string refused = dir_.file("refused.mdb");
  jet::SetFaultHook([](jet::FileOp op, const std::string&) { return op != jet::FileOp::kWrite; });
  EXPECT_FALSE(jet::CreateDatabaseFile(refused, {}).ok());
  jet::SetFaultHook(nullptr);
  EXPECT_FALSE(fs::exists(refused));
  EXPECT_FALSE(fs::exists(refused + ".new"));
}

// The probe opens a file that carries the signature or the caller's alias, checks the password and
// finds the tables, and refuses everything else cleanly - writing nothing, anywhere, in every case.
TEST_F(JetFileOperations, TheProbeLooksWithoutWriting) {
  const Bytes jet = ReadAll(base_);
  Bytes masked = jet;
  std::copy(kMask.begin(), kMask.end(), masked.begin());
  Bytes other_mask = jet;
  other_mask[5] ^= 0x20;
  Bytes random(3 * jet::kPageSize);
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  const std::string with_password = dir_.file("pw.mdb");
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(with_password, 1, "秘密pw"));
  struct Case {
    const char* what;
    Bytes bytes;
    const char* password;
    StatusCode expected;
  };
  const Case cases[] = {
      {"the Jet signature", jet, "", StatusCode::kOk},
      {"the alias", masked, "", StatusCode::kOk},
      {"the alias, wrong password", [&] { Bytes b = ReadAll(with_password);
                                          std::copy(kMask.begin(), kMask.end(), b.begin());
                                          return b; }(), "秘密PW", StatusCode::kWrongPassword},
      {"the alias, right password", [&] { Bytes b = ReadAll(with_password);
                                          std::copy(kMask.begin(), kMask.end(), b.begin());
                                          return b; }(), "秘密pw", StatusCode::kOk},
      {"other first bytes", other_mask, "", StatusCode::kNotJet},
      {"random bytes", random, "", StatusCode::kNotJet},
      {"no bytes", {}, "", StatusCode::kNotJet},
      {"zero bytes", Bytes(2 * jet::kPageSize, 0), "", StatusCode::kNotJet},
      {"ten bytes of the signature", Bytes(jet.begin(), jet.begin() + 10), "", StatusCode::kNotJet},
      {"the alias and then the file cut short", Bytes(masked.begin(), masked.begin() + 3000), "", StatusCode::kCorrupt},
      {"a Jet file cut short", Bytes(jet.begin(), jet.begin() + 3000), "", StatusCode::kCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir_.file(std::string("probe-") + std::to_string(&c - cases));
    fs::create_directory(folder);
    const std::string path = folder + "/rj.fdb";
    WriteAll(path, c.bytes);
    const auto before = Listing(folder);
    {
      std::unique_ptr<jet::Database> db;
      jet::Status st = jet::Database::Probe(path, c.password, kMask, &db);
      EXPECT_EQ(st.code(), c.expected) << st.ToString();
      if (st.ok()) {
        EXPECT_EQ(db->TableNames(), std::vector<std::string>{"t"});
        std::shared_ptr<const jet::TableDef> def;
        EXPECT_TRUE(db->GetTableDef("t", &def).ok());
        EXPECT_EQ(db->GetTableDef("rj", &def).code(), StatusCode::kNotFound);
        EXPECT_FALSE(Rows(*db).empty());
        EXPECT_FALSE(db->Insert("t", {{"v", jet::Value::FromText("no")}}).ok());
      }
    }
    EXPECT_EQ(Listing(folder), before);
  }
}

// A probe of a file whose writer died in the middle of a commit reads the file as the journal's
// playback will leave it, and leaves file and journal as they are: playing back is a repair, for the
// copy, the header write or a connection that may write.
TEST_F(JetFileOperations, TheProbeReadsThroughAHotJournal) {
  const std::string path = Fresh("hot");
  ASSERT_NO_FATAL_FAILURE(DieInTheMiddleOfAnInsert(path));
  for (bool masked : {false, true}) {
    SCOPED_TRACE(masked ? "masked" : "with the signature");
    if (masked) {
      // Written past the engine, as an older program would have done.
      Bytes b = ReadAll(path);
      std::copy(kMask.begin(), kMask.end(), b.begin());
      WriteAll(path, b);
    }
    const auto before = Listing(dir_.file("hot"));
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Probe(path, "", kMask, &db).ok());
    EXPECT_EQ(Rows(*db), old_rows_);
    EXPECT_TRUE(jet::CheckDatabase(*db).ok());
    db.reset();
    EXPECT_EQ(Listing(dir_.file("hot")), before);
  }
}

// The copy holds the file's bytes as they are - a masked header stays masked, the permission bits go
// with it - and replaces the destination whole; a destination that is a link to a file keeps the link.
TEST_F(JetFileOperations, TheCopyIsTheFileAsItIs) {
  const std::string path = Fresh("copy", "rj.fdb");
  ASSERT_TRUE(jet::WriteDatabaseHeader(path, kMask).ok());
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::string backup = dir_.file("copy/backup.dat");
  WriteAll(backup, Bytes(100, 0x33));  // an older backup, replaced
  ASSERT_TRUE(jet::CopyDatabaseFile(path, backup).ok());
  EXPECT_EQ(ReadAll(backup), ReadAll(path));
  EXPECT_EQ(fs::status(backup).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Probe(backup, "", kMask, &db).ok());
  EXPECT_EQ(Rows(*db), old_rows_);

  const std::string elsewhere = dir_.file("copy/elsewhere.dat");
  WriteAll(elsewhere, Bytes(10, 0x44));
  fs::create_symlink(elsewhere, dir_.file("copy/link.dat"));
  ASSERT_TRUE(jet::CopyDatabaseFile(path, dir_.file("copy/link.dat")).ok());
  EXPECT_TRUE(fs::is_symlink(dir_.file("copy/link.dat")));
  EXPECT_EQ(ReadAll(elsewhere), ReadAll(path));
  for (const auto& e : fs::directory_iterator(dir_.file("copy"))) {
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

// A writer that died in the middle of a commit: the copy is made after its journal was played back,
// never of the half-written file; so is the header write.
TEST_F(JetFileOperations, CopyAndHeaderWriteRepairTheFileFirst) {
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copy" : "header write");
    const std::string path = Fresh(copy ? "repair-copy" : "repair-header");
    ASSERT_NO_FATAL_FAILURE(DieInTheMiddleOfAnInsert(path));
    const std::string backup = path + ".backup";
    ASSERT_TRUE((copy ? jet::CopyDatabaseFile(path, backup) : jet::WriteDatabaseHeader(path, jet::kJetSignature)).ok());
    EXPECT_FALSE(fs::exists(path + "-journal"));
    EXPECT_EQ(RowsOf(path), old_rows_);
    if (copy) {
      EXPECT_EQ(ReadAll(backup), ReadAll(path));
      EXPECT_EQ(RowsOf(backup), old_rows_);
    }
  }
}

// The source under another spelling is no destination: nothing is written, nothing left behind.
TEST_F(JetFileOperations, TheCopyRefusesTheSourceItself) {
  const std::string path = Fresh("same");
  fs::create_symlink(path, dir_.file("same/link.mdb"));
  fs::create_hard_link(path, dir_.file("same/hard.mdb"));
  fs::create_directory(dir_.file("same/sub"));
  const std::string cwd = fs::current_path().string();
  const std::string relative = fs::relative(path, cwd).string();
  const std::string spellings[] = {path, dir_.file("same/./d.mdb"), dir_.file("same/sub/../d.mdb"), relative,
                                   dir_.file("same/link.mdb"), dir_.file("same/hard.mdb")};
  const auto before = Listing(dir_.file("same"));
  for (const std::string& destination : spellings) {
    EXPECT_EQ(jet::CopyDatabaseFile(path, destination).code(), StatusCode::kInvalidArgument) << destination;
    EXPECT_EQ(jet::CopyDatabaseFile(dir_.file("same/link.mdb"), destination).code(), StatusCode::kInvalidArgument)
        << destination;
  }
  EXPECT_EQ(Listing(dir_.file("same")), before);
}

// The header write: the mask makes the file unreadable as a Jet file (the probe with the alias still
// reads it), the signature makes it readable again, and a connection open meanwhile sees each change at
// its next statement. Each write changes bytes 0-15 and nothing else. A file too short to be a database
// is left alone.
TEST_F(JetFileOperations, TheHeaderWriteMasksAndUnmasks) {
  const std::string path = Fresh("header");
  const Bytes before = ReadAll(path);
  Bytes masked = before;
  std::copy(kMask.begin(), kMask.end(), masked.begin());
  std::unique_ptr<jet::Database> open;
  ASSERT_TRUE(jet::Database::Open(path, "", &open).ok());
  EXPECT_EQ(Rows(*open), old_rows_);
  ASSERT_TRUE(jet::WriteDatabaseHeader(path, kMask).ok());
  EXPECT_EQ(ReadAll(path), masked);
  EXPECT_EQ(open->BeginRead().code(), StatusCode::kNotJet);
  std::unique_ptr<jet::Database> db;
  EXPECT_EQ(jet::Database::Open(path, "", &db).code(), StatusCode::kNotJet);
  ASSERT_TRUE(jet::Database::Probe(path, "", kMask, &db).ok());
  EXPECT_EQ(Rows(*db), old_rows_);
  ASSERT_TRUE(jet::WriteDatabaseHeader(path, jet::kJetSignature).ok());
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(Rows(*open), old_rows_);
  EXPECT_EQ(RowsOf(path), old_rows_);
  EXPECT_EQ(ReadAll(path), before);

  const std::string tiny = dir_.file("header/tiny");
  WriteAll(tiny, Bytes(100, 0x41));
  EXPECT_EQ(jet::WriteDatabaseHeader(tiny, kMask).code(), StatusCode::kNotJet);
  EXPECT_EQ(ReadAll(tiny), Bytes(100, 0x41));
  EXPECT_EQ(jet::WriteDatabaseHeader(dir_.file("header/missing"), kMask).code(), StatusCode::kIoError);
  EXPECT_FALSE(fs::exists(dir_.file("header/missing")));
}

// Errors keep their kind through the file layer: on a full disk kDiskFull, on a read-only file system
// kReadOnly, for the copy, the header write and a statement alike; the destination of a failed copy is
// as it was. Run in a child process with a small file system of its own (needs the right to mount one).
TEST_F(JetFileOperations, ErrorsKeepTheirKind) {
  const std::string mount_point = dir_.file("mnt");
  fs::create_directory(mount_point);
  const std::string small_db = dir_.file("small.mdb");
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(small_db, 1));
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    auto report = [&](int code) {
      const char c = static_cast<char>(code);
      (void)!::write(pipe_fds[1], &c, 1);
    };
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=256k") != 0) {
      report(100);  // not allowed to mount here
      _exit(0);
    }
    const std::string db = mount_point + "/rj.fdb";
    fs::copy_file(small_db, db);
    const std::string old_backup = mount_point + "/backup.dat";
    {
      std::ofstream f(old_backup, std::ios::binary);
      f << "old";
    }
    // Fill the file system, then: a copy over the old backup, a statement.
    const std::string filler = mount_point + "/filler";
    {
      std::ofstream f(filler, std::ios::binary);
      std::vector<char> block(4096, 'f');
      while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    report(static_cast<int>(jet::CopyDatabaseFile(db, old_backup).code()));
    std::ifstream check(old_backup);
    std::string content((std::istreambuf_iterator<char>(check)), std::istreambuf_iterator<char>());
    report(content == "old" ? 0 : 1);
    {
      std::unique_ptr<jet::Database> conn;
      if (!jet::Database::Open(db, "", &conn, jet::Database::Mode::kReadWrite).ok()) _exit(3);
      report(static_cast<int>(conn->Insert("t", {{"v", jet::Value::FromText(std::string(200000, 'q'))}}).code()));
    }
    fs::remove(filler);
    // Read-only: the same file system mounted read-only.
    if (::mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(4);
    report(static_cast<int>(jet::CopyDatabaseFile(db, mount_point + "/backup2.dat").code()));
    report(static_cast<int>(jet::WriteDatabaseHeader(db, kMask).code()));
    std::unique_ptr<jet::Database> conn;
    report(static_cast<int>(jet::Database::Open(db, "", &conn, jet::Database::Mode::kReadWrite).code()));
    _exit(0);
  }
  ::close(pipe_fds[1]);
  std::vector<int> codes;
  char c;
  while (::read(pipe_fds[0], &c, 1) == 1) codes.push_back(static_cast<unsigned char>(c));
  ::close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  if (codes == std::vector<int>{100}) GTEST_SKIP() << "no right to mount a file system here";
  const std::vector<int> expected = {static_cast<int>(StatusCode::kDiskFull), 0, static_cast<int>(StatusCode::kDiskFull),
                                     static_cast<int>(StatusCode::kReadOnly), static_cast<int>(StatusCode::kReadOnly),
                                     static_cast<int>(StatusCode::kReadOnly)};
  EXPECT_EQ(codes, expected) << "copy on a full disk, old backup kept, insert on a full disk, copy, header write "
                                "and open for writing on a read-only file system";
}

}  // namespace
