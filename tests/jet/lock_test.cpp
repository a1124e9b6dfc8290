// Locks between processes: a connection waits for another one's lock a bounded time and then fails with
// kBusy - also when the holder is a process that stopped, in the middle of a statement or of a commit -
// and nothing reads a file another process is writing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/file_operations.h"
#include "jet/schema.h"
#include "jet_test_util.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kShortWait = std::chrono::milliseconds(200);

std::size_t CountRows(jet::Database& db) {
  std::unique_ptr<jet::Cursor> c;
  std::size_t n = 0;
  if (!db.OpenTable("t", &c).ok()) return 0;
  for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) ++n;
  return n;
}

jet::Database::OpenOptions Options(jet::Database::Mode mode) {
  jet::Database::OpenOptions o;
  o.mode = mode;
  o.lock_timeout = kShortWait;
  return o;
}

// A child process that does `hold` and stops itself (SIGSTOP) while it holds what `hold` took. The
// parent goes on once the child has stopped; the child is killed when this goes away. Should a lock
// wait never end, a watchdog kills the child after a while, so the test fails instead of hanging.
class StoppedProcess {
 public:
  explicit StoppedProcess(const std::function<void()>& hold) {
    pid_ = fork();
    if (pid_ == 0) {
      hold();   // stops inside, or here:
      raise(SIGSTOP);
      _exit(0);
    }
    int status = 0;
    stopped_ = pid_ > 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    watchdog_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_cv_.wait_for(lock, 30s, [this] { return done_; })) ::kill(pid_, SIGKILL);
    });
  }
  ~StoppedProcess() { Kill(); }
  bool stopped() const { return stopped_; }
  // Ends the child as a crash would: its locks go, what it wrote stays.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    watchdog_.join();
  }

 private:
  pid_t pid_ = -1;
  bool stopped_ = false;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread watchdog_;
};

struct Operation {
  const char* what;
  std::function<jet::Status()> run;
  jet::StatusCode while_writing;  // the other process holds the exclusive lock
  jet::StatusCode while_reading;  // the other process holds the shared lock
};

class JetLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("l.mdb");
    ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(path_, 3));
    ASSERT_TRUE(jet::Database::Open(path_, "", Options(jet::Database::Mode::kReadWrite), &open_).ok());
  }

  std::vector<Operation> Operations() {
    using jet::StatusCode;
    jet::FileOperationOptions file_options;
    file_options.lock_timeout = kShortWait;
    return {
        {"open", [this] { std::unique_ptr<jet::Database> db;
                          return jet::Database::Open(path_, "", Options(jet::Database::Mode::kReadOnly), &db); },
         StatusCode::kBusy, StatusCode::kOk},
        {"probe", [this] { std::unique_ptr<jet::Database> db;
                           return jet::Database::Probe(path_, "", jet::kJetSignature, &db, kShortWait); },
         StatusCode::kBusy, StatusCode::kOk},
        {"read on an open connection", [this] { jet::Status st = open_->BeginRead();
                                                if (st.ok()) open_->EndRead();
                                                return st; },
         StatusCode::kBusy, StatusCode::kOk},
        {"insert on an open connection", [this] { return open_->Insert("t", {{"v", jet::Value::FromText("x")}}); },
         StatusCode::kBusy, StatusCode::kBusy},
        {"snapshot copy", [this, file_options] { return jet::CopyDatabaseFile(path_, dir_.file("copy.mdb"), file_options); },
         StatusCode::kBusy, StatusCode::kOk},
        {"header write", [this, file_options] { return jet::WriteDatabaseHeader(path_, jet::kJetSignature, file_options); },
         StatusCode::kBusy, StatusCode::kBusy},
    };
  }

  testsupport::TempFolder dir_;
  std::string path_;
  std::unique_ptr<jet::Database> open_;
};

// Another process stopped while it holds the lock (a writer inside its transaction, a reader inside its
// statement): every operation that needs a lock it cannot share gives up with kBusy after its timeout,
// the others go ahead; once the process is gone, everything goes ahead.
TEST_F(JetLocks, AStoppedHolderMakesOthersBusyNotHang) {
  for (bool writer : {true, false}) {
    SCOPED_TRACE(writer ? "a writer stopped in its transaction" : "a reader stopped in its statement");
    StoppedProcess holder([&] {
      std::unique_ptr<jet::Database> db;
      if (!jet::Database::Open(path_, "", &db, jet::Database::Mode::kReadWrite).ok()) _exit(2);
      if (writer) {
        if (!db->Begin().ok() || !db->Insert("t", {{"v", jet::Value::FromText("uncommitted")}}).ok()) _exit(3);
      } else if (!db->BeginRead().ok()) {
        _exit(3);
      }
      raise(SIGSTOP);
      _exit(0);
    });
    ASSERT_TRUE(holder.stopped());
    for (const Operation& op : Operations()) {
      const jet::StatusCode expected = writer ? op.while_writing : op.while_reading;
      jet::Status st = op.run();
      EXPECT_EQ(st.code(), expected) << op.what << ": " << st.ToString();
      if (st.code() == jet::StatusCode::kBusy) {
        EXPECT_NE(st.ToString().find("busy"), std::string::npos);
      }
    }
    holder.Kill();
    for (const Operation& op : Operations()) {
      jet::Status st = op.run();
      EXPECT_TRUE(st.ok()) << op.what << " after the holder died: " << st.ToString();
    }
  }
  ASSERT_TRUE(open_->BeginRead().ok());
  EXPECT_EQ(CountRows(*open_), 5u);  // the inserts made after each holder died; not the uncommitted one
  EXPECT_TRUE(jet::CheckDatabase(*open_).ok());
  open_->EndRead();
}

// A writer stopped in the middle of its commit, with some pages of the file written: opening the file
// (and reading through a connection open before) waits for the lock instead of reading the half-written
// file, and fails busy; once the writer is dead its journal is played back and the file reads as before.
TEST_F(JetLocks, NothingReadsAFileInTheMiddleOfACommit) {
  ASSERT_TRUE(open_->BeginRead().ok());
  const std::size_t before = CountRows(*open_);
  open_->EndRead();
  StoppedProcess writer([&] {
    std::unique_ptr<jet::Database> db;
    if (!jet::Database::Open(path_, "", &db, jet::Database::Mode::kReadWrite).ok()) _exit(2);
    // Stop at the third write to the database file itself, its journal written and synced.
    int writes = 0;
    jet::SetFaultHook([&writes](jet::FileOp op, const std::string& p) {
      if (op == jet::FileOp::kWrite && !p.ends_with("-journal") && ++writes == 3) raise(SIGSTOP);
      return true;
    });
    (void)db->Insert("t", {{"v", jet::Value::FromText(std::string(40000, 'z'))}});
    _exit(0);
  });
  ASSERT_TRUE(writer.stopped());
  ASSERT_TRUE(std::filesystem::exists(path_ + "-journal"));
  for (jet::Database::Mode mode : {jet::Database::Mode::kReadOnly, jet::Database::Mode::kReadWrite,
                                   jet::Database::Mode::kProbe}) {
    std::unique_ptr<jet::Database> db;
    EXPECT_EQ(jet::Database::Open(path_, "", Options(mode), &db).code(), jet::StatusCode::kBusy);
  }
  EXPECT_EQ(open_->BeginRead().code(), jet::StatusCode::kBusy);
  writer.Kill();
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path_, "", Options(jet::Database::Mode::kReadOnly), &db).ok());
  ASSERT_TRUE(db->BeginRead().ok());
  EXPECT_EQ(CountRows(*db), before);
  EXPECT_TRUE(jet::CheckDatabase(*db).ok());
  db->EndRead();
  EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
}

// Readers in other processes that read without pause, their statements overlapping, never leave the
// file without a shared lock; a writer still gets its turn within its timeout, every time.
TEST_F(JetLocks, ReadersThatNeverPauseDoNotShutAWriterOut) {
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  std::vector<pid_t> readers;
  for (int r = 0; r < 3; ++r) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(stop[1]);
      ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
      std::unique_ptr<jet::Database> db;
      if (!jet::Database::Open(path_, "", &db).ok()) _exit(2);
      char c;
      while (::read(stop[0], &c, 1) < 0 && errno == EAGAIN) {
        if (db->BeginRead().ok()) {
          (void)CountRows(*db);
          std::this_thread::sleep_for(3ms);  // a long statement
          db->EndRead();
        }
      }
      _exit(0);
    }
    readers.push_back(pid);
  }
  ::close(stop[0]);
  std::this_thread::sleep_for(100ms);  // the readers are at it
  jet::Database::OpenOptions options = Options(jet::Database::Mode::kReadWrite);
  options.lock_timeout = 2s;
  std::unique_ptr<jet::Database> writer;
  ASSERT_TRUE(jet::Database::Open(path_, "", options, &writer).ok());
  int done = 0;
  for (int i = 0; i < 20; ++i) {
    jet::Status st = writer->Insert("t", {{"v", jet::Value::FromText(std::string(2000, 'w'))}});
    EXPECT_TRUE(st.ok()) << i << ": " << st.ToString();
    done += st.ok();
  }
  ::close(stop[1]);
  for (pid_t pid : readers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(done, 20);
}

}  // namespace
