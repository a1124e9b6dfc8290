// The background text file: the latest text reaches the file, in the order given, whether written on
// the writing thread or at once; a write cut short keeps the file as it was.
#include <gtest/gtest.h>
#include <string>

#include "platform/background_text_file.h"
#include "platform/file_fault_injection.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/temp_folder.h"

namespace {

std::string Read(const std::string& path) { return platform::ToText(platform::ReadWholeFile(path)); }

TEST(BackgroundTextFile, TheLastTextGivenIsWhatTheFileHolds) {
  testsupport::TempFolder folder;
  const std::string path = folder.file("bak");
  platform::BackgroundTextFile file(path);
  std::string big(3 * 1024 * 1024, 'x');
  for (int i = 0; i < 20; ++i) file.Write(big + std::to_string(i));
  file.Write("日记的草稿");
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(Read(path), "日记的草稿");
  EXPECT_EQ(platform::ReadWholeFile(path), platform::ToBytes("日记的草稿"));  // GB18030 bytes
  // A write at once comes after every write given before it.
  file.Write(big);
  EXPECT_TRUE(file.WriteNow(""));
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(platform::ReadWholeFile(path).size(), 0u);
  file.Write("后来");
  file.Write("最后");
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(Read(path), "最后");
}

TEST(BackgroundTextFile, TheEndWritesWhatIsStillWaiting) {
  testsupport::TempFolder folder;
  const std::string path = folder.file("bak");
  {
    platform::BackgroundTextFile file(path);
    file.Write(std::string(2 * 1024 * 1024, 'a'));
    file.Write("留下的");
  }
  EXPECT_EQ(Read(path), "留下的");
}

TEST(BackgroundTextFile, AWriteCutShortKeepsTheFileAsItWas) {
  testsupport::TempFolder folder;
  const std::string path = folder.file("bak");
  platform::BackgroundTextFile file(path);
  ASSERT_TRUE(file.WriteNow("旧的草稿"));
  platform::testhooks::ArmWriteFault(10);
  EXPECT_FALSE(file.WriteNow(std::string(1000, 'n')));
  file.Write(std::string(100000, 'm'));
  EXPECT_FALSE(file.Flush());
  platform::testhooks::DisarmWriteFault();
  EXPECT_EQ(Read(path), "旧的草稿");
  // A folder that cannot be written: the writes fail, nothing else happens.
  platform::BackgroundTextFile nowhere(folder.file("no/such/folder/bak"));
  nowhere.Write("x");
  EXPECT_FALSE(nowhere.Flush());
}

}  // namespace
