// A text file kept equal to the latest text given, written on a thread of its own so that the caller
// never waits for the disk. Each write replaces the whole file atomically (WriteWholeFile), with the
// text's GB18030 bytes; a write cut short leaves the file as it was. A text given while another waits
// replaces the waiting one (only the latest text matters), and writes happen in the order given.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class BackgroundTextFile {
 public:
  explicit BackgroundTextFile(std::string path);
  // Writes the text still waiting, then stops the thread.
  ~BackgroundTextFile();
  BackgroundTextFile(const BackgroundTextFile&) = delete;
  BackgroundTextFile& operator=(const BackgroundTextFile&) = delete;

  const std::string& path() const { return path_; }

  // Replaces the file with the text on the writing thread; returns at once.
  void Write(std::string text);
  // The same with a text the caller keeps too: the thread reads it where it is, without a copy.
  void Write(std::shared_ptr<const std::string> text);
  // Replaces the file with the text now, on the caller's thread, after a write in progress has ended;
  // a text still waiting is dropped. True when the file was written.
  bool WriteNow(const std::string& text);
  // Waits until every text given is written. True when the last write succeeded.
  bool Flush();

 private:
  void Run();

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<const std::string> waiting_;  // null: nothing waits
  bool writing_ = false;
  bool stopping_ = false;
  bool lastWriteOk_ = true;
  std::thread writer_;
};

}  // namespace platform
