// PrintWindow: prints the entry in the editor, as its HTML source, on a printer the user picks. Loaded
// modally by the main window's "打 印"; fixed frame, 311 x 242, a lavender background with a small
// picture tiled over it. It stays open until the user closes it; printing does not close it.
//
// Each opening lists the printers afresh, in the order the print service gives them, and shows the
// default printer of that moment. "开始打印" prints the document's HTML source as plain text, tags
// included, straight on the chosen printer: the system's default printer is never changed, so a job
// that fails half-way leaves the user's settings as they were. A job the print service does not accept
// (the printer gone, the service not running) is reported; an accepted one is not. Failures are told in
// Chinese by their kind (platform::PrintProblem); the service's own words go to the message log only.
// Escape closes the window, as its close box does.
#pragma once
#include <string>
#include <vector>

#include <QPointer>

#include "platform/printers.h"
#include "platform/units.h"
#include "platform/window.h"
#include "workspace/entry_document.h"

class QListWidget;

namespace workspace {

class PrintWindow {
 public:
  // The window reads the entry through the editor's document as the program connects it (an unset
  // Html prints an empty text).
  PrintWindow(platform::PrinterService& printers, const EntryDocument& document);
  PrintWindow(const PrintWindow&) = delete;
  PrintWindow& operator=(const PrintWindow&) = delete;

  // Created: replaces the printer names and the list's lines with the print service's current ones and
  // shows the default printer. A print service that cannot be asked leaves the list empty, with a
  // message saying so.
  void FillPrinterList();
  // "开始打印": asks for a printer when no line is chosen; else prints the document's HTML source on the
  // chosen line's printer and says so when printing failed.
  void PrintCurrentEntry();

  // The printers listed at the latest opening; line i of the list shows element i.
  const std::vector<std::string>& printerNames() const { return printerNames_; }

  platform::Window window;

  // The window's units.
  platform::TransparentLabel choosePrinterCaption;  // "请选择打印机："
  QPointer<QListWidget> printerList;                // one line per printer name, none chosen at the opening
  platform::Label defaultPrinterCaption;            // "当前默认打印机："
  platform::Label defaultPrinterLabel;              // the default printer's name as read at the opening
  platform::Button printButton;                     // "开始打印"
  platform::TransparentLabel chooseFirstHint;       // "提示：先选择打印机再打印", red

 private:
  // The chosen line, or -1 when none is chosen (a line that only has the keyboard focus is not chosen).
  int ChosenLine() const;

  platform::PrinterService& printers_;
  const EntryDocument& document_;
  std::vector<std::string> printerNames_;
};

}  // namespace workspace
