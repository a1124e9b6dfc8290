/*
 * Keeps a file equal to the latest text given, using one writer thread and a single waiting slot
 * guarded by a mutex and a condition variable. Write fills the slot. Run empties it and writes
 * outside the lock. WriteNow, Flush and the destructor all wait on the same flags.
 */
#include "platform/background_text_file.h"

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

BackgroundTextFile::BackgroundTextFile(std::string path) : path_(std::move(path)) {}

BackgroundTextFile::~BackgroundTextFile() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void BackgroundTextFile::Write(std::string text) { Write(std::make_shared<const std::string>(std::move(text))); }

void BackgroundTextFile::Write(std::shared_ptr<const std::string> text) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = std::move(text);
    // The thread starts with the first text that goes to it.
    if (!writer_.joinable()) writer_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

bool BackgroundTextFile::WriteNow(const std::string& text) {
  {
    std::unique_lock lock(mutex_);
    waiting_.reset();
    // Waits for a background write in progress, so two writes never touch the file at once;
    // writing_ then keeps Run from starting another one meanwhile.
    changed_.wait(lock, [this] { return !writing_; });
    writing_ = true;
  }
  const bool ok = WriteWholeFile(path_, ToBytes(text));
  {
    std::lock_guard lock(mutex_);
    writing_ = false;
    lastWriteOk_ = ok;
  }
  changed_.notify_all();
  return ok;
}

bool BackgroundTextFile::Flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !waiting_ && !writing_; });
  return lastWriteOk_;
}

void BackgroundTextFile::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Run writes only when a text waits and nobody is writing. It exits only when stopping with an
    // empty slot, so the destructor's join writes the last waiting text first.
    changed_.wait(lock, [this] { return (waiting_ && !writing_) || (stopping_ && !waiting_); });
    if (!waiting_) return;  // stopping, nothing left to write
    const std::shared_ptr<const std::string> text = std::move(waiting_);
    waiting_.reset();
    writing_ = true;
    // The lock is released during the disk write so that Write can replace the waiting text
    // without blocking.
    lock.unlock();
    const bool ok = WriteWholeFile(path_, ToBytes(*text));
    lock.lock();
    writing_ = false;
    lastWriteOk_ = ok;
    changed_.notify_all();
  }
}

}  // namespace platform
