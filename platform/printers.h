// The system's printers: their names, the default one, and print jobs of plain text.
//
// The real service asks the print service of the system (CUPS, through libcups) afresh on every call,
// so a printer installed or removed meanwhile counts at the next call. A print job goes straight to the
// printer it names; the system's default printer is only read, never changed. Windows take a
// PrinterService, so tests can put a fake in place of the system's.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "jet/status.h"

namespace platform {

// What kept the print service from doing what was asked, in the terms the user is told. The Status a
// PrinterService returns carries the kind (PrintProblemOf reads it) and, as its message, the service's
// own technical words, which belong in a log and never in a message box.
enum class PrintProblem {
  kServiceUnreachable,  // the print service is not running or cannot be reached
  kPrinterGone,         // no printer of that name (removed since the list was read)
  kJobRefused,          // the printer or the service refused the job (stopped, not accepting jobs, busy)
  kPaper,               // the paper or the print settings do not suit the printer or the document
  kPermission,          // the user may not use the printer or the print service
  kOther,               // anything else
};
// The failure Status of a problem, with the technical words as its message.
jet::Status PrintFailure(PrintProblem problem, std::string detail);
// The problem a failure Status of a PrinterService stands for (kOther for one it did not make).
PrintProblem PrintProblemOf(const jet::Status& failure);

class PrinterService {
 public:
  virtual ~PrinterService() = default;

  // The installed printers' names, in the order the print service gives them; empty when none is
  // installed. An error (a PrintFailure) when the print service cannot be asked.
  virtual jet::Result<std::vector<std::string>> ListPrinterNames() = 0;
  // The name of the user's default printer; "" when there is none. An error when the print service
  // cannot be reached.
  virtual jet::Result<std::string> GetDefaultPrinter() = 0;
  // Prints the text as it is written (markup, spaces and line breaks included) on the named printer, as
  // one job with the given title. Ok when the print service has accepted the whole job; a PrintFailure
  // (with the service's reason as its message) when the printer does not exist, the service cannot be
  // reached or it refused the job.
  virtual jet::Status PrintText(const std::string& printerName, const std::string& text,
                                const std::string& jobTitle) = 0;
};

// The system's print service: the printer list and default from CUPS, the pages laid out by Qt (see
// print_layout.h) on the printer's default paper, the job sent to CUPS as a PDF document. A printer's
// name is the CUPS queue name, followed by "/" and the instance name for an instance of a queue.
class SystemPrinters : public PrinterService {
 public:
  jet::Result<std::vector<std::string>> ListPrinterNames() override;
  jet::Result<std::string> GetDefaultPrinter() override;
  jet::Status PrintText(const std::string& printerName, const std::string& text,
                        const std::string& jobTitle) override;
};

}  // namespace platform
