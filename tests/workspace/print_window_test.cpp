// The print window through its real widgets offscreen, on a fake printer service: what it lists and
// shows at each opening, what "开始打印" sends where, and what the user is told.
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <cctype>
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

TEST(PrintProblems, EachProblemTravelsInItsStatusAndComesBackWithItsWords) {
  using platform::PrintProblem;
  for (PrintProblem problem : {PrintProblem::kServiceUnreachable, PrintProblem::kPrinterGone,
                               PrintProblem::kJobRefused, PrintProblem::kPaper, PrintProblem::kPermission,
                               PrintProblem::kOther}) {
    const jet::Status failure = platform::PrintFailure(problem, "words");
    EXPECT_FALSE(failure.ok());
    EXPECT_EQ(platform::PrintProblemOf(failure), problem);
    EXPECT_EQ(failure.message(), "words");
  }
  EXPECT_EQ(platform::PrintProblemOf(jet::Status::Corrupt("x")), PrintProblem::kOther);
}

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

// The user's words for each kind of problem: Chinese only, the service's own words kept for the log.
struct ProblemCase {
  platform::PrintProblem problem;
  std::string detail;  // what the print service said
  std::string reason;  // what the user is told
};
const ProblemCase kProblems[] = {
    {platform::PrintProblem::kServiceUnreachable,
     "the print service is not running or cannot be reached at localhost: Connection refused",
     "打印服务没有运行，或者无法连接到打印服务"},
    {platform::PrintProblem::kPrinterGone, "there is no printer named FileB", "找不到这台打印机，它可能已被删除"},
    {platform::PrintProblem::kJobRefused, "the print service refused the job: Destination \"FileB\" is not accepting jobs.",
     "打印机拒绝了这项打印任务（它可能已暂停、正忙或不接受任务）"},
    {platform::PrintProblem::kPaper, "lay out the printed pages: the margins do not fit the paper",
     "打印机不支持所用的纸张或打印设置"},
    {platform::PrintProblem::kPermission, "the print service refused the job: Forbidden", "没有使用这台打印机的权限"},
    {platform::PrintProblem::kOther, "the print service did not take the document: Internal Server Error",
     "打印服务出错"},
};

// No word of the print service's English in a text the user reads (a printer's own name aside).
bool HasEnglishWords(std::string text, const std::string& printerName) {
  for (std::string::size_type at; !printerName.empty() && (at = text.find(printerName)) != std::string::npos;) {
    text.erase(at, printerName.size());
  }
  int letters = 0;
  for (const unsigned char c : text) {
    letters = std::isalpha(c) ? letters + 1 : 0;
    if (letters >= 2) return true;
  }
  return false;
}

TEST_F(PrintWindowTest, AJobTheServiceDoesNotAcceptIsReportedInChineseAndTheWindowStays) {
  size_t boxes = 0;
  for (const ProblemCase& c : kProblems) {
    SCOPED_TRACE(c.detail);
    printers.printResult = platform::PrintFailure(c.problem, c.detail);
    Open();
    ChooseLine(1);
    ClickPrint();
    ASSERT_EQ(dialogs.messageBoxes().size(), ++boxes);
    const auto& box = dialogs.messageBoxes().back();
    EXPECT_EQ(box.text, "打印失败，日记没有送到打印机“FileB”：" + c.reason + "。");
    EXPECT_FALSE(HasEnglishWords(box.text, "FileB")) << box.text;
    EXPECT_EQ(box.detail, c.detail) << "the service's words go to the message log";
    EXPECT_EQ(box.icon, platform::Icon::None);
    EXPECT_FALSE(box.title.has_value());
    EXPECT_TRUE(print.window.IsLoaded());
    EXPECT_EQ(print.printerList->selectedItems().size(), 1) << "the choice stays for another try";
    platform::UnloadWindow(print.window);
    testsupport::ProcessDeferredDeletes();
  }
}

TEST_F(PrintWindowTest, AServiceThatCannotBeAskedLeavesTheListEmptyAndSaysSoInChinese) {
  size_t boxes = 0;
  for (const ProblemCase& c : kProblems) {
    SCOPED_TRACE(c.detail);
    printers.listFailure = platform::PrintFailure(c.problem, c.detail);
    Open();
    ASSERT_EQ(dialogs.messageBoxes().size(), ++boxes);
    const auto& box = dialogs.messageBoxes().back();
    EXPECT_EQ(box.text, "无法读取打印机列表：" + c.reason + "。");
    EXPECT_FALSE(HasEnglishWords(box.text, ""));
    EXPECT_EQ(box.detail, c.detail);
    EXPECT_EQ(print.printerList->count(), 0);
    EXPECT_TRUE(print.printerNames().empty());
    EXPECT_EQ(print.defaultPrinterLabel.Caption(), "");
    ClickPrint();
    ASSERT_EQ(dialogs.messageBoxes().size(), ++boxes);
    EXPECT_EQ(dialogs.messageBoxes().back().text, kChooseAPrinter);
    EXPECT_TRUE(printers.jobs.empty());
    platform::UnloadWindow(print.window);
    testsupport::ProcessDeferredDeletes();
  }
}

TEST_F(PrintWindowTest, EscapeClosesTheWindowAsItsCloseBoxDoes) {
  Open();
  QWidget* focused = print.window.widget()->focusWidget();
  QTest::keyClick(focused ? focused : print.window.widget(), Qt::Key_Escape);
  EXPECT_FALSE(print.window.IsLoaded());
  EXPECT_TRUE(printers.jobs.empty());
}

}  // namespace
