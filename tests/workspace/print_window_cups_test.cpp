// Printing for real: the print window and the system's printer service against a private cupsd with
// two file-backed PDF queues, FileA (the server's default) and FileB. What lands in a queue's file is
// read back with pdftotext, as a person would read the printed pages.
#include <QListWidget>
#include <QPrinterInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/printers.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "support/pdf_text.h"
#include "support/private_cups.h"
#include "support/scripted_dialogs.h"
#include "workspace/entry_document.h"
#include "workspace/print_window.h"

namespace {

using testsupport::PdfContent;
using testsupport::WithoutWhitespace;

// Listed() is compared with this vector element by element, so the window has to list the queues
// in exactly this order.
const std::vector<std::string> kQueues{"FileA", "FileB"};

// A long entry as the editor keeps it: many paragraphs of Chinese and English, tags and attributes,
// and one line far wider than any paper.
std::string LongEntry() {
  std::string html = "<html><head><title>春游</title></head>\n<body style=\"font-family: 宋体\">\n";
  // It is the 140 paragraphs that make the job run over several pages; the long-entry test asks
  // for at least three.
  for (int i = 0; i < 140; ++i) {
    html += "<p>第" + std::to_string(i) + "段：岚笺日记，今天和朋友去公园看花。</p>\n";
  }
  html += "<p class=\"wide\">";
  // Sixty words, wide0 to wide59, each followed by a space and with no break between them; the
  // long-entry test fails if any printed line holds both the first and the last word.
  for (int i = 0; i < 60; ++i) html += "wide" + std::to_string(i) + " ";
  return html + "</p>\n</body></html>";
}

// Every line of every page is joined, each with a newline, so page breaks disappear and find() or
// a whitespace-free comparison sees the whole job as one text.
std::string AllText(const PdfContent& content) {
  std::string all;
  for (const auto& page : content.pages)
    for (const auto& line : page) all += line + "\n";
  return all;
}

// One private print server serves the whole suite; each test starts it in SetUp and stops it in
// TearDown.
class PrintingOnCups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cups = new testsupport::PrivateCups; }
  static void TearDownTestSuite() {
    delete cups;
    cups = nullptr;
  }
  void SetUp() override {
    // The skip comes before the server is started, so a machine without poppler never starts
    // cupsd.
    if (!testsupport::HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    StartCups(kQueues);
    // The lambda reads entryHtml at each call, so a test that changes entryHtml before a print
    // sends the newer text.
    document.Html = [this] { return entryHtml; };
  }
  void TearDown() override {
    // The window is unloaded and its pending deletions are run before the server is stopped;
    // Stop's result is checked after every test.
    platform::UnloadWindow(print.window);
    testsupport::ProcessDeferredDeletes();
    EXPECT_TRUE(cups->Stop()) << cups->error();
  }
  // GTEST_SKIP and FAIL only return from this helper, so a caller inside a test body must check
  // IsSkipped() or HasFatalFailure() afterwards, as the looping tests do.
  void StartCups(const std::vector<std::string>& queues) {
    if (cups->Start(queues)) return;
    // When the service cannot be run on this machine the test is skipped; any other failure to
    // start fails it.
    if (cups->unavailable()) GTEST_SKIP() << "no private print service here: " << cups->error();
    FAIL() << cups->error();
  }
  void Open() {
    // Loaded without the modal loop (false), so the test goes on while the window is open.
    platform::LoadWindow(print.window, false);
    ASSERT_TRUE(print.window.IsLoaded());
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> lines;
    for (int i = 0; i < print.printerList->count(); ++i) lines.push_back(print.printerList->item(i)->text().toStdString());
    return lines;
  }
  void ChooseAndPrint(const std::string& printer) {
    // Exactly one line must match the name exactly; the click on its centre inside the viewport
    // selects it the way a user's click does, and the print button is then clicked.
    const QList<QListWidgetItem*> found = print.printerList->findItems(QString::fromStdString(printer), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << printer << " is not listed";
    QTest::mouseClick(print.printerList->viewport(), Qt::LeftButton, {},
                      print.printerList->visualItemRect(found.front()).center());
    QTest::mouseClick(print.printButton.widget(), Qt::LeftButton);
  }
  // The default as the user's programs see it: ours and Qt's must agree.
  std::string DefaultPrinter() {
    const jet::Result<std::string> ours = printers.GetDefaultPrinter();
    EXPECT_TRUE(ours.ok()) << ours.status().ToString();
    // When our lookup fails, an empty name is compared with Qt's, so the test also fails if Qt
    // still reports a default.
    EXPECT_EQ(ours.ok() ? *ours : "", QPrinterInfo::defaultPrinterName().toStdString());
    return ours.ok() ? *ours : "";
  }

  static testsupport::PrivateCups* cups;
  platform::SystemPrinters printers;
  std::string entryHtml = "<p>短</p>";
  workspace::EntryDocument document;
  // printers and document are declared above print, so both are built before the window that
  // refers to them.
  workspace::PrintWindow print{printers, document};
  testsupport::ScriptedDialogs dialogs;
};

testsupport::PrivateCups* PrintingOnCups::cups = nullptr;

TEST_F(PrintingOnCups, TheWindowListsTheQueuesAndShowsTheServersDefault) {
  Open();
  EXPECT_EQ(Listed(), kQueues);
  EXPECT_EQ(print.defaultPrinterLabel.Caption(), "FileA");
  EXPECT_TRUE(dialogs.messageBoxes().empty());
}

TEST_F(PrintingOnCups, TheDefaultIsTheOneTheUsersProgramsSee) {
  struct Case {
    const char* what;
    std::function<bool()> choose;
    std::string expected;
  };
  // In the second case the server's default says FileA and the user's own says FileB; the expected
  // FileB shows that the user's setting wins.
  const Case cases[] = {
      {"the server's default", [] { return cups->SetServerDefault("FileB"); }, "FileB"},
      {"the user's own choice over the server's",
       [] { return cups->SetServerDefault("FileA") && cups->SetUserDefault("FileB"); }, "FileB"},
  };
  for (const Case& c : cases) {
    StartCups(kQueues);
    // A skip or fatal failure inside StartCups only returns from the helper, so the test body
    // stops here.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(c.choose()) << cups->error();
    EXPECT_EQ(DefaultPrinter(), c.expected) << c.what;
    Open();
    EXPECT_EQ(print.defaultPrinterLabel.Caption(), c.expected) << c.what;
    // Unloaded within the loop so that the next case's Open loads the window again and reads the
    // default afresh.
    platform::UnloadWindow(print.window);
    testsupport::ProcessDeferredDeletes();
  }
  // LPDEST names the default for the programs started with it, over every setting.
  setenv("LPDEST", "FileA", 1);
  EXPECT_EQ(DefaultPrinter(), "FileA");
  // Removed again so the variable does not leak into later tests.
  unsetenv("LPDEST");
}

TEST_F(PrintingOnCups, ALongEntryPrintsOnTheChosenPrinterAsItsSourceWrappedOnSeveralPages) {
  entryHtml = LongEntry();
  Open();
  ChooseAndPrint("FileB");
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  // The output files are read only after every job has finished.
  ASSERT_TRUE(cups->WaitForJobs()) << cups->error();
  EXPECT_FALSE(std::filesystem::exists(cups->OutputFile("FileA"))) << "nothing on the default printer";
  const std::optional<PdfContent> printed = testsupport::ReadPdf(cups->OutputFile("FileB"));
  ASSERT_TRUE(printed.has_value()) << "FileB wrote no readable PDF";
  const std::string text = AllText(*printed);
  // The source, tags and all, character for character.
  EXPECT_EQ(WithoutWhitespace(text), WithoutWhitespace(entryHtml));
  EXPECT_NE(text.find("<body style=\"font-family: 宋体\">"), std::string::npos);
  EXPECT_NE(text.find("岚笺日记，今天和朋友去公园看花。"), std::string::npos);
  EXPECT_GE(printed->pages.size(), 3u);
  // The wide line is wrapped (the comparison above shows nothing of it was cut off).
  for (const auto& page : printed->pages) {
    for (const auto& line : page) {
      EXPECT_FALSE(line.find("wide0 ") != std::string::npos && line.find("wide59") != std::string::npos)
          << "the line wider than the paper was not wrapped";
    }
  }
  // The default is the one shown at the opening, and no setting of the user's was written.
  EXPECT_EQ(DefaultPrinter(), "FileA");
  EXPECT_EQ(print.defaultPrinterLabel.Caption(), "FileA");
  EXPECT_TRUE(cups->UserDefaultFiles().empty());
}

TEST_F(PrintingOnCups, EachPrinterGetsItsOwnJobAndTheDefaultStays) {
  struct Case {
    std::string printer;
    std::string html;
  };
  const Case cases[] = {
      {"FileA", "<p>默认打印机</p>"},  // the printer that already is the default
      {"FileB", "<p>另一台</p>"},
      {"FileB", ""},  // an empty document: a job with one empty page
  };
  Open();
  for (const Case& c : cases) {
    // Any file left by an earlier case is removed, so what is read back is this job alone.
    std::filesystem::remove(cups->OutputFile(c.printer));
    entryHtml = c.html;
    ChooseAndPrint(c.printer);
    ASSERT_TRUE(cups->WaitForJobs()) << cups->error();
    const std::optional<PdfContent> printed = testsupport::ReadPdf(cups->OutputFile(c.printer));
    ASSERT_TRUE(printed.has_value()) << c.printer << " wrote no readable PDF";
    EXPECT_EQ(printed->pages.size(), 1u);
    // c.html is compared without stripping its whitespace, which works because none of the cases
    // contains any; the empty document has to print as no text at all.
    EXPECT_EQ(WithoutWhitespace(AllText(*printed)), c.html);
    EXPECT_EQ(DefaultPrinter(), "FileA");
  }
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  EXPECT_TRUE(cups->UserDefaultFiles().empty());
}

TEST_F(PrintingOnCups, WithNoPrinterInstalledTheListIsEmptyAndPrintingAsksForOne) {
  // The server is started again with no queues; the check below stops the test if that start
  // skipped or failed.
  StartCups({});
  if (IsSkipped() || HasFatalFailure()) return;
  Open();
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(print.defaultPrinterLabel.Caption(), "");
  EXPECT_TRUE(dialogs.messageBoxes().empty()) << "no printer is not a failure";
  // With nothing listed no line can be chosen, so the click must bring up the choose-a-printer
  // message.
  QTest::mouseClick(print.printButton.widget(), Qt::LeftButton);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "请选择输出的打印机！");
}

TEST_F(PrintingOnCups, AStoppedServiceAtTheOpeningIsReported) {
  ASSERT_TRUE(cups->Stop()) << cups->error();
  Open();
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "无法读取打印机列表：打印服务没有运行，或者无法连接到打印服务。");
  // Where it was looked for, and libcups's reason, only for the message log.
  EXPECT_EQ(dialogs.messageBoxes()[0].detail.rfind("the print service is not running or cannot be reached at " +
                                                       cups->folder() + "/cups.sock: ", 0),
            0u)
      << dialogs.messageBoxes()[0].detail;
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(print.defaultPrinterLabel.Caption(), "");
}

TEST_F(PrintingOnCups, AJobThatCannotBeDeliveredIsReportedAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<bool()> breakIt;
    std::string reason;  // what the message says went wrong
    std::string detail;  // how the message log begins to say it
  };
  const Case cases[] = {
      {"the printer removed after the opening", [] { return cups->RemoveQueue("FileB"); },
       "找不到这台打印机，它可能已被删除", "there is no printer named FileB"},
      {"the print service stopped after the opening", [] { return cups->Stop(); },
       "打印服务没有运行，或者无法连接到打印服务",
       "the print service is not running or cannot be reached at " + cups->folder() + "/cups.sock: "},
      {"the queue refusing jobs after the opening", [] { return cups->RejectJobs("FileB"); },
       "打印机拒绝了这项打印任务（它可能已暂停、正忙或不接受任务）", "the print service refused the job: "},
  };
  // dialogs records every box shown during the whole test, so the expected count grows by one with
  // each case.
  size_t boxes = 0;
  for (const Case& c : cases) {
    StartCups(kQueues);
    if (IsSkipped() || HasFatalFailure()) return;
    Open();
    // The fault is caused only after the window is open, so the printer is still listed and can be
    // chosen.
    ASSERT_TRUE(c.breakIt()) << cups->error();
    ChooseAndPrint("FileB");
    ASSERT_EQ(dialogs.messageBoxes().size(), ++boxes) << c.what;
    EXPECT_EQ(dialogs.messageBoxes().back().text, "打印失败，日记没有送到打印机“FileB”：" + c.reason + "。") << c.what;
    EXPECT_EQ(dialogs.messageBoxes().back().detail.rfind(c.detail, 0), 0u) << dialogs.messageBoxes().back().detail;
    EXPECT_TRUE(print.window.IsLoaded());
    // A refused or undelivered job must leave no output on either queue.
    EXPECT_FALSE(std::filesystem::exists(cups->OutputFile("FileB")));
    EXPECT_FALSE(std::filesystem::exists(cups->OutputFile("FileA")));
    EXPECT_TRUE(cups->UserDefaultFiles().empty());
    platform::UnloadWindow(print.window);
    testsupport::ProcessDeferredDeletes();
  }
}

}  // namespace
