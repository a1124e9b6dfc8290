// The system's printers: their names, the default one, and print jobs of plain text.
//
// The real service asks the print service of the system (CUPS, through libcups) afresh on every call,
// so a printer installed or removed meanwhile counts at the next call. A print job goes straight to the
// printer it names; the system's default printer is only read, never changed. Windows take a
// PrinterService, so tests can put a fake in place of the system's.
#pragma once
#include <string>
#include <vector>

#include "jet/status.h"

namespace platform {

class PrinterService {
 public:
  virtual ~PrinterService() = default;

  // The installed printers' names, in the order the print service gives them; empty when none is
  // installed. An error when the print service cannot be reached.
  virtual jet::Result<std::vector<std::string>> ListPrinterNames() = 0;
  // The name of the user's default printer; "" when there is none. An error when the print service
  // cannot be reached.
  virtual jet::Result<std::string> GetDefaultPrinter() = 0;
  // Prints the text as it is written (markup, spaces and line breaks included) on the named printer, as
  // one job with the given title. Ok when the print service has accepted the whole job; an error (with
  // the service's reason) when the printer does not exist, the service cannot be reached or it refused
  // the job.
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
