#include "workspace/print_window.h"

#include <QListWidget>
#include <QString>
#include <QWidget>

#include "platform/dialogs.h"
#include "resources/program_resources.h"

namespace workspace {
namespace {

constexpr int kWidth = 311;
constexpr int kHeight = 242;
constexpr platform::Rgb kHintRed = 0xFF0000;
// The print job's title, as the print service lists it.
constexpr const char* kJobTitle = "岚笺日记本";

// What the user is told went wrong; the print service's own words go to the message log only.
std::string WhyNotPrinted(const jet::Status& failure) {
  switch (platform::PrintProblemOf(failure)) {
    case platform::PrintProblem::kServiceUnreachable: return "打印服务没有运行，或者无法连接到打印服务";
    case platform::PrintProblem::kPrinterGone: return "找不到这台打印机，它可能已被删除";
    case platform::PrintProblem::kJobRefused: return "打印机拒绝了这项打印任务（它可能已暂停、正忙或不接受任务）";
    case platform::PrintProblem::kPaper: return "打印机不支持所用的纸张或打印设置";
    case platform::PrintProblem::kPermission: return "没有使用这台打印机的权限";
    case platform::PrintProblem::kOther: break;
  }
  return "打印服务出错";
}

void TellPrintFailure(const std::string& text, const jet::Status& failure) {
  platform::ShowMessageBox({.text = text + WhyNotPrinted(failure) + "。", .detail = failure.message()});
}

}  // namespace

PrintWindow::PrintWindow(platform::PrinterService& printers, const EntryDocument& document)
    : window(platform::WindowDesign{
          .title = "日记打印",
          .width = kWidth,
          .height = kHeight,
          .backgroundColor = 0xF1EFF5,
          .backgroundPicture = ":/print/background_tile.png",
          .icon = resources::ProgramIconPath(),
          .closeOnEscape = true,
      }),
      printers_(printers),
      document_(document) {
  window.Build = [this] {
    // A fixed frame: the window keeps its size (window managers then offer no maximise either).
    QWidget* form = window.widget();
    form->setFixedSize(kWidth, kHeight);

    // The default printer's line sits between the list and the button, where nothing covers either.
    choosePrinterCaption.Create(window, {.place = {8, 10, 80, 16}, .caption = "请选择打印机："});
    printerList = new QListWidget(form);
    printerList->setGeometry(4, 40, 296, 72);
    printerList->setSelectionMode(QAbstractItemView::SingleSelection);
    printerList->show();
    defaultPrinterCaption.Create(window, {.place = {8, 118, 100, 20}, .caption = "当前默认打印机："});
    defaultPrinterLabel.Create(window, {.place = {108, 118, 195, 20}, .caption = "标签"});
    printButton.Create(window, {.place = {105, 146, 100, 28}, .caption = "开始打印"});
    printButton.Clicked = [this] { PrintCurrentEntry(); };
    // The button, not the list, has the keyboard focus at first: a focused list outlines its first line,
    // which would look chosen although it is not.
    printButton.widget()->setFocus();
    chooseFirstHint.Create(window, {.place = {75, 190, 160, 16},
                                    .caption = "提示：先选择打印机再打印",
                                    .textColor = kHintRed});
  };
  window.Created = [this] { FillPrinterList(); };
}

void PrintWindow::FillPrinterList() {
  jet::Result<std::vector<std::string>> names = printers_.ListPrinterNames();
  printerNames_ = names.ok() ? std::move(*names) : std::vector<std::string>{};
  if (printerList) {
    printerList->clear();
    for (const std::string& name : printerNames_) printerList->addItem(QString::fromStdString(name));
  }
  if (!names.ok()) {
    defaultPrinterLabel.SetCaption("");
    TellPrintFailure("无法读取打印机列表：", names.status());
    return;
  }
  const jet::Result<std::string> defaultPrinter = printers_.GetDefaultPrinter();
  defaultPrinterLabel.SetCaption(defaultPrinter.ok() ? *defaultPrinter : "");
}

int PrintWindow::ChosenLine() const {
  if (!printerList) return -1;
  const QList<QListWidgetItem*> chosen = printerList->selectedItems();
  if (chosen.isEmpty()) return -1;
  return printerList->row(chosen.front());
}

void PrintWindow::PrintCurrentEntry() {
  const int line = ChosenLine();
  if (line < 0 || line >= static_cast<int>(printerNames_.size())) {
    platform::Tell("请选择输出的打印机！");
    return;
  }
  const std::string& printer = printerNames_[static_cast<size_t>(line)];
  const std::optional<std::string> document = document_.Html ? document_.Html() : std::string();
  if (!document) {
    platform::Tell("打印失败，日记的内容没能读出来，请稍后再试。");
    return;
  }
  const std::string& html = *document;
  const jet::Status printed = printers_.PrintText(printer, html, kJobTitle);
  if (!printed.ok()) TellPrintFailure("打印失败，日记没有送到打印机“" + printer + "”：", printed);
}

}  // namespace workspace
