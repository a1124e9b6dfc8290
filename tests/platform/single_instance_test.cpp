// One copy of the program per folder: the folder's lock, its release, and the channel a second start
// uses to show the running copy.
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <filesystem>
#include <thread>

#include "jet/file.h"
#include "platform/files.h"
#include "platform/single_instance.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"

namespace {

using platform::SingleInstance;

TEST(SingleInstance, ASecondCopyOnTheSameFolderIsBusyInAnySpelling) {
  testsupport::TempFolder folder;
  auto first = SingleInstance::Acquire(folder.path());
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  const std::string link = folder.path() + "-link";
  std::filesystem::create_directory_symlink(folder.path(), link);
  for (const std::string& spelling : {folder.path(), folder.path() + "/.", link}) {
    SCOPED_TRACE(spelling);
    auto second = SingleInstance::Acquire(spelling);
    EXPECT_EQ(second.status().code(), jet::StatusCode::kBusy);
  }
  testsupport::TempFolder other;
  EXPECT_TRUE(SingleInstance::Acquire(other.path()).ok());  // another folder, another diary
  first->reset();
  EXPECT_TRUE(SingleInstance::Acquire(folder.path()).ok());  // released with its owner
  std::filesystem::remove(link);
}

// Two program folders whose rj.fdb reach one file through a symbolic link are one diary: the second
// copy is busy until the first ends. The lock never meets the database engine's own locks.
TEST(SingleInstance, TwoFoldersThatReachOneDiaryFileAreOneCopy) {
  testsupport::TempFolder a;
  testsupport::TempFolder b;
  testsupport::TempFolder c;
  ASSERT_TRUE(platform::WriteWholeFile(a.file("rj.fdb"), platform::Bytes(8192, 1)));
  ASSERT_TRUE(platform::WriteWholeFile(c.file("rj.fdb"), platform::Bytes(8192, 1)));
  std::filesystem::create_symlink(a.file("rj.fdb"), b.file("rj.fdb"));
  auto first = SingleInstance::Acquire(a.path(), a.file("rj.fdb"));
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_EQ(SingleInstance::Acquire(b.path(), b.file("rj.fdb")).status().code(), jet::StatusCode::kBusy);
  EXPECT_TRUE(SingleInstance::Acquire(c.path(), c.file("rj.fdb")).ok());  // a diary of its own
  // The engine locks the file as every statement does, beside the copy's lock.
  std::unique_ptr<jet::FileAccess> file;
  ASSERT_TRUE(jet::PosixFileSystem().Open(a.file("rj.fdb"), jet::OpenMode::kReadWrite, &file).ok());
  EXPECT_TRUE(file->Lock(jet::LockMode::kExclusive, std::chrono::milliseconds(0)).ok());
  file->Unlock();
  first->reset();
  EXPECT_TRUE(SingleInstance::Acquire(b.path(), b.file("rj.fdb")).ok());  // released with its owner
}

// A first start makes rj.fdb after it took the folder's lock: the file's lock follows once it exists.
TEST(SingleInstance, ADiaryFileMadeAfterTheStartIsLockedThen) {
  testsupport::TempFolder a;
  testsupport::TempFolder b;
  auto first = SingleInstance::Acquire(a.path(), a.file("rj.fdb"));
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_TRUE((*first)->LockDiaryFile(a.file("rj.fdb")).ok());  // nothing to lock yet
  ASSERT_TRUE(platform::WriteWholeFile(a.file("rj.fdb"), platform::Bytes(8192, 1)));
  EXPECT_TRUE((*first)->LockDiaryFile(a.file("rj.fdb")).ok());
  std::filesystem::create_symlink(a.file("rj.fdb"), b.file("rj.fdb"));
  EXPECT_EQ(SingleInstance::Acquire(b.path(), b.file("rj.fdb")).status().code(), jet::StatusCode::kBusy);
}

TEST(SingleInstance, AKilledCopyLeavesNoLockBehind) {
  testsupport::TempFolder folder;
  // The child says through a pipe when it holds the lock; probing with Acquire instead could take the
  // lock from under the child's first try.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    auto held = SingleInstance::Acquire(folder.path());
    const char answer = held.ok() ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    if (!held.ok()) _exit(1);
    pause();  // until killed
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(SingleInstance::Acquire(folder.path()).status().code(), jet::StatusCode::kBusy);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(SingleInstance::Acquire(folder.path()).ok());
}

TEST(SingleInstance, ASecondStartAsksTheRunningCopyToShowItself) {
  testsupport::TempFolder folder;
  EXPECT_FALSE(SingleInstance::ActivateRunningCopy(folder.path()));  // nobody listens
  auto running = SingleInstance::Acquire(folder.path());
  ASSERT_TRUE(running.ok());
  int activations = 0;
  (*running)->ListenForActivation([&] { ++activations; });
  // The asking side blocks, so it runs in a thread while this one serves the channel.
  bool answered = false;
  std::thread asker([&] { answered = SingleInstance::ActivateRunningCopy(folder.path() + "/."); });
  for (int i = 0; i < 300 && activations == 0; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    usleep(5000);
  }
  asker.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(activations, 1);
}

}  // namespace
