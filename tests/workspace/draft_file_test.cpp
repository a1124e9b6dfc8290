// The draft file: every change of the HTML mirror rewrites `bak` with the mirror's text (GB18030), small
// drafts at once and large ones a moment later; a write cut short keeps the previous draft; the start-up
// puts the draft back into the mirror and the editor's document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/file_fault_injection.h"
#include "platform/files.h"
#include "platform/observable.h"
#include "platform/text.h"
#include "support/temp_folder.h"
#include "workspace/draft_file.h"
#include "workspace/entry_document.h"

namespace {

using platform::Bytes;

class Draft : public ::testing::Test {
 protected:
  std::string bak() const { return folder.file("bak"); }
  Bytes OnDisk() const { return platform::ReadWholeFile(bak()); }

  testsupport::TempFolder folder;
  platform::Observable<std::string> mirror;
  workspace::DraftFile draft{folder.path(), mirror};
};

TEST_F(Draft, EveryChangeOfTheMirrorRewritesTheFileWithItsText) {
  EXPECT_EQ(draft.path(), bak());
  const std::vector<std::string> texts = {"<p>今天€</p>", "<p>改了 😀</p>", "", "<b>again</b>"};
  for (const std::string& text : texts) {
    mirror.Set(text);
    // Small drafts are on disk when the change returns.
    EXPECT_EQ(OnDisk(), platform::ToBytes(text));
    EXPECT_TRUE(platform::FileExists(bak()));
  }
  // A large draft is on disk a moment later.
  std::string large;
  while (large.size() < 3 * 1024 * 1024) large += "<p>很长的日记 long entry</p>";
  mirror.Set(large);
  draft.Flush();
  EXPECT_EQ(OnDisk(), platform::ToBytes(large));
  mirror.Set("");
  EXPECT_TRUE(OnDisk().empty());
}

TEST_F(Draft, TextTheFileAlreadyHoldsIsNotWrittenAgain) {
  mirror.Set("<p>同样</p>");
  ASSERT_TRUE(platform::RemoveFile(bak()).ok());
  mirror.Set("<p>同样</p>");
  EXPECT_FALSE(platform::FileExists(bak()));
  mirror.Set("<p>不同</p>");
  EXPECT_EQ(OnDisk(), platform::ToBytes("<p>不同</p>"));
}

TEST_F(Draft, AWriteCutShortKeepsThePreviousDraft) {
  mirror.Set("<p>旧的草稿</p>");
  std::string large(200 * 1024, 'x');
  for (std::int64_t after : {0, 5, 100}) {
    platform::testhooks::ArmWriteFault(after);
    mirror.Set("<p>新的草稿，写到一半</p>");
    mirror.Set(large);
    draft.Flush();
    platform::testhooks::DisarmWriteFault();
    EXPECT_EQ(OnDisk(), platform::ToBytes("<p>旧的草稿</p>"));
  }
  // The mirror goes on as if nothing happened; the next change is written.
  mirror.Set("<p>后来</p>");
  EXPECT_EQ(OnDisk(), platform::ToBytes("<p>后来</p>"));
}

TEST_F(Draft, AProcessEndingInTheMiddleOfAWriteLeavesThePreviousDraftWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  mirror.Set("<p>旧的草稿</p>");
  EXPECT_EXIT(
      {
        platform::testhooks::ArmWriteFault(7, platform::testhooks::FaultAction::kExitProcess);
        mirror.Set("<p>新的草稿会被打断</p>");
      },
      ::testing::ExitedWithCode(86), "");
  EXPECT_EQ(OnDisk(), platform::ToBytes("<p>旧的草稿</p>"));
}

TEST_F(Draft, ADraftThatCannotBeWrittenChangesNothingElse) {
  platform::Observable<std::string> otherMirror;
  workspace::DraftFile nowhere(folder.file("no/such/folder"), otherMirror);
  otherMirror.Set("<p>写不下</p>");
  nowhere.Flush();
  EXPECT_EQ(otherMirror.Get(), "<p>写不下</p>");
  EXPECT_FALSE(platform::FileExists(folder.file("no/such/folder/bak")));
}

TEST_F(Draft, TheRestorePutsTheDraftIntoTheMirrorAndThenTheDocument) {
  const Bytes stored = platform::ToBytes("<p>没写完的日记</p>");
  ASSERT_TRUE(platform::WriteWholeFile(bak(), stored).ok());
  struct stat before {};
  ASSERT_EQ(::stat(bak().c_str(), &before), 0);
  std::vector<std::string> steps;
  mirror.Changed = [&](const std::string& text) {
    steps.push_back("mirror " + text);
    draft.SaveDraftFile();
  };
  workspace::EntryDocument document;
  document.SetHtml = [&](const std::string& html) { steps.push_back("document " + html); };
  draft.RestoreDraft(document);
  EXPECT_EQ(steps, (std::vector<std::string>{"mirror <p>没写完的日记</p>", "document <p>没写完的日记</p>"}));
  EXPECT_EQ(OnDisk(), stored);
  struct stat after {};
  ASSERT_EQ(::stat(bak().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the file was left as it was, not replaced
}

TEST_F(Draft, NoDraftChangesNothing) {
  for (bool empty : {false, true}) {
    if (empty) {
      ASSERT_TRUE(platform::WriteWholeFile(bak(), {}).ok());
    }
    int changes = 0, documents = 0;
    mirror.Changed = [&](const std::string&) { ++changes; };
    workspace::EntryDocument document;
    document.SetHtml = [&](const std::string&) { ++documents; };
    draft.RestoreDraft(document);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(documents, 0);
    EXPECT_EQ(platform::FileExists(bak()), empty);
  }
}

}  // namespace
