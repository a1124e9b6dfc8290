// The print window through its real widgets offscreen, on a fake printer service: what it lists and
// shows at each opening, what "开始打印" sends where, and what the user is told.
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/printers.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"
#include "workspace/entry_document.h"
#include "workspace/print_window.h"

namespace {

const char kChooseAPrinter[] = "请选择输出的打印机！";

class FakePrinters : public platform::PrinterService {
 public:
  struct Job {
    std::string printer, text, title;
  };

  std::vector<std::string> names;
  std::string defaultName;
  std::optional<jet::Status> listFailure;  // set: the print service cannot be asked
  jet::Status printResult;                 // what every print job answers
  std::vector<Job> jobs;

  jet::Result<std::vector<std::string>> ListPrinterNames() override {
    if (listFailure) return *listFailure;
    return names;
  }
  jet::Result<std::string> GetDefaultPrinter() override {
    if (listFailure) return *listFailure;
    return defaultName;
  }
  jet::Status PrintText(const std::string& printer, const std::string& text, const std::string& title) override {
    jobs.push_back({printer, text, title});
    return printResult;
  }
};

std::vector<std::string> ListedLines(QListWidget* list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

class PrintWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printers.names = {"办公室激光", "FileB", "PDF"};
    printers.defaultName = "PDF";
    document.Html = [this] { return entryHtml; };
  }
  void TearDown() override {
    platform::UnloadWindow(print.window);
    testsupport::ProcessDeferredDeletes();
  }
  // Opens the window as the program does, but without the modal loop, so the test can act on it.
  void Open() {
    platform::LoadWindow(print.window, false);
    ASSERT_TRUE(print.window.IsLoaded());
    ASSERT_NE(print.printerList, nullptr);
  }
  // Chooses a line with the mouse, as the user does.
  void ChooseLine(int row) {
    QListWidget* list = print.printerList;
    const QRect line = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
  }
  void ClickPrint() { QTest::mouseClick(print.printButton.widget(), Qt::LeftButton); }

  FakePrinters printers;
  std::string entryHtml = "<html><body><p>今天</p></body></html>";
  workspace::EntryDocument document;
  workspace::PrintWindow print{printers, document};
  testsupport::ScriptedDialogs dialogs;
};

TEST_F(PrintWindowTest, WindowHasItsDesign) {
  Open();
  QWidget* w = print.window.widget();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("日记打印"));
  EXPECT_EQ(w->size(), QSize(311, 242));
  // A fixed frame: the size cannot change.
  EXPECT_EQ(w->minimumSize(), QSize(311, 242));
  EXPECT_EQ(w->maximumSize(), QSize(311, 242));
  EXPECT_FALSE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  // The picture is tiled over the window's background.
  const QBrush background = w->palette().brush(QPalette::Window);
  EXPECT_FALSE(background.texture().isNull());
  EXPECT_EQ(print.choosePrinterCaption.Caption(), "请选择打印机：");
  // The caption and the list at their designed places; the caption's text fits its unit.
  EXPECT_EQ(print.choosePrinterCaption.widget()->geometry(), QRect(8, 10, 80, 16));
  EXPECT_EQ(print.printerList->geometry(), QRect(4, 40, 296, 72));
  // Every inked pixel of the caption lies inside its unit (only the blank end of the full-width colon's
  // advance may reach past it).
  const auto* caption = qobject_cast<const QLabel*>(print.choosePrinterCaption.widget());
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->alignment() & Qt::AlignLeft);
  const QRect ink = caption->fontMetrics().tightBoundingRect(caption->text());
  EXPECT_GE(ink.left(), 0);
  EXPECT_LT(ink.right(), caption->width()) << "advance " << caption->fontMetrics().horizontalAdvance(caption->text());
  EXPECT_LE(caption->fontMetrics().height(), caption->height());
  EXPECT_EQ(print.defaultPrinterCaption.Caption(), "当前默认打印机：");
  EXPECT_EQ(print.printButton.Caption(), "开始打印");
  EXPECT_EQ(print.chooseFirstHint.Caption(), "提示：先选择打印机再打印");
  EXPECT_EQ(print.chooseFirstHint.widget()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  // Every unit lies inside the window and none covers another: the list's lines and the default
  // printer's name can all be read.
  const std::vector<QWidget*> units{print.choosePrinterCaption.widget(), print.printerList,
                                    print.defaultPrinterCaption.widget(), print.defaultPrinterLabel.widget(),
                                    print.printButton.widget(), print.chooseFirstHint.widget()};
  for (size_t i = 0; i < units.size(); ++i) {
    EXPECT_TRUE(QRect(0, 0, 311, 242).contains(units[i]->geometry())) << "unit " << i;
    for (size_t j = i + 1; j < units.size(); ++j) {
      EXPECT_FALSE(units[i]->geometry().intersects(units[j]->geometry())) << "units " << i << " and " << j;
    }
  }
}

TEST_F(PrintWindowTest, OpeningListsThePrintersInTheServicesOrderAndShowsTheDefault) {
  struct Case {
    std::vector<std::string> names;
    std::string defaultName;
  };
  const Case cases[] = {
      {{"办公室激光", "FileB", "PDF"}, "PDF"},  // not sorted, the default wherever it stands
      {{"FileA"}, "FileA"},
      {{"FileA", "FileA/draft"}, ""},  // an instance of a queue is a printer of its own; no default
      {{}, ""},                        // no printer installed
  };
  for (const Case& c : cases) {
    printers.names = c.names;
    printers.defaultName = c.defaultName;
    Open();
    EXPECT_EQ(ListedLines(print.printerList), c.names);
    EXPECT_EQ(print.printerNames(), c.names);
    EXPECT_EQ(print.defaultPrinterLabel.Caption(), c.defaultName);
    EXPECT_TRUE(print.printerList->selectedItems().isEmpty()) << "no line is chosen at the opening";
    platform::UnloadWindow(print.window);
    testsupport::ProcessDeferredDeletes();
  }
  EXPECT_TRUE(dialogs.messageBoxes().empty());
}

TEST_F(PrintWindowTest, EachOpeningListsThePrintersAfresh) {
  Open();
  platform::UnloadWindow(print.window);
  testsupport::ProcessDeferredDeletes();
  printers.names = {"新打印机"};
  printers.defaultName = "新打印机";
  Open();
  EXPECT_EQ(ListedLines(print.printerList), std::vector<std::string>{"新打印机"});
  EXPECT_EQ(print.printerNames(), std::vector<std::string>{"新打印机"});
  EXPECT_EQ(print.defaultPrinterLabel.Caption(), "新打印机");
}

TEST_F(PrintWindowTest, PrintingWithoutAChosenLineAsksForAPrinter) {
  Open();
  // A line that only has the keyboard focus (the list gives its first line the focus) is not chosen.
  print.printerList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  ClickPrint();
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  const auto& box = dialogs.messageBoxes()[0];
  EXPECT_EQ(box.text, kChooseAPrinter);
  EXPECT_EQ(box.icon, platform::Icon::None);
  EXPECT_EQ(box.buttons, platform::Buttons::Ok);
  EXPECT_FALSE(box.title.has_value());
  EXPECT_TRUE(printers.jobs.empty());
}

TEST_F(PrintWindowTest, PrintsTheDocumentsHtmlSourceOnTheChosenPrinterWithoutChangingTheWindow) {
  Open();
  ChooseLine(1);
  // The document as it is at the click, not at the opening.
  entryHtml = "<html>\r\n<body style=\"x\">\r\n<p>第一行</p>\r\n</body></html>";
  ClickPrint();
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0].printer, "FileB");
  EXPECT_EQ(printers.jobs[0].text, entryHtml);
  EXPECT_FALSE(printers.jobs[0].title.empty());
  EXPECT_TRUE(dialogs.messageBoxes().empty()) << "an accepted job is not announced";
  EXPECT_TRUE(print.window.IsLoaded()) << "printing does not close the window";

  // Again on another line, the shown default unchanged throughout.
  ChooseLine(0);
  ClickPrint();
  ASSERT_EQ(printers.jobs.size(), 2u);
  EXPECT_EQ(printers.jobs[1].printer, "办公室激光");
  EXPECT_EQ(print.defaultPrinterLabel.Caption(), "PDF");
  EXPECT_EQ(ListedLines(print.printerList), printers.names);
}

TEST_F(PrintWindowTest, AnEditorWithoutADocumentPrintsAnEmptyText) {
  document.Html = nullptr;
  Open();
  ChooseLine(2);
  ClickPrint();
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0].printer, "PDF");
  EXPECT_EQ(printers.jobs[0].text, "");
}

TEST_F(PrintWindowTest, AJobTheServiceDoesNotAcceptIsReportedAndTheWindowStays) {
  const jet::Status failures[] = {
      jet::Status::NotFound("there is no printer named FileB"),
      jet::Status::IoError("the print service cannot be reached: Connection refused"),
  };
  size_t boxes = 0;
  for (const jet::Status& failure : failures) {
    printers.printResult = failure;
    Open();
    ChooseLine(1);
    ClickPrint();
    ASSERT_EQ(dialogs.messageBoxes().size(), ++boxes);
    const auto& box = dialogs.messageBoxes().back();
    EXPECT_EQ(box.text, "打印失败，日记没有送到打印机“FileB”：" + failure.message());
    EXPECT_EQ(box.icon, platform::Icon::None);
    EXPECT_FALSE(box.title.has_value());
    EXPECT_TRUE(print.window.IsLoaded());
    EXPECT_EQ(print.printerList->selectedItems().size(), 1) << "the choice stays for another try";
    platform::UnloadWindow(print.window);
    testsupport::ProcessDeferredDeletes();
  }
}

TEST_F(PrintWindowTest, AServiceThatCannotBeAskedLeavesTheListEmptyAndSaysSo) {
  printers.listFailure = jet::Status::IoError("the print service cannot be reached: No such file or directory");
  Open();
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text,
            "无法读取打印机列表：the print service cannot be reached: No such file or directory");
  EXPECT_EQ(print.printerList->count(), 0);
  EXPECT_TRUE(print.printerNames().empty());
  EXPECT_EQ(print.defaultPrinterLabel.Caption(), "");
  ClickPrint();
  ASSERT_EQ(dialogs.messageBoxes().size(), 2u);
  EXPECT_EQ(dialogs.messageBoxes()[1].text, kChooseAPrinter);
  EXPECT_TRUE(printers.jobs.empty());
}

}  // namespace
