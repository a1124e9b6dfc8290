#include "platform/printers.h"

#include <cups/cups.h>

#include <utility>

#include <QPageSize>
#include <QPrinterInfo>
#include <QString>

#include "platform/print_layout.h"

namespace platform {

// Each problem travels as a status code of its own.
jet::Status PrintFailure(PrintProblem problem, std::string detail) {
  switch (problem) {
    case PrintProblem::kServiceUnreachable: return jet::Status::IoError(std::move(detail));
    case PrintProblem::kPrinterGone: return jet::Status::NotFound(std::move(detail));
    case PrintProblem::kJobRefused: return jet::Status::Busy(std::move(detail));
    case PrintProblem::kPaper: return jet::Status::Unsupported(std::move(detail));
    case PrintProblem::kPermission: return jet::Status::ReadOnly(std::move(detail));
    case PrintProblem::kOther: break;
  }
  return jet::Status::InvalidArgument(std::move(detail));
}

PrintProblem PrintProblemOf(const jet::Status& failure) {
  switch (failure.code()) {
    case jet::StatusCode::kIoError: return PrintProblem::kServiceUnreachable;
    case jet::StatusCode::kNotFound: return PrintProblem::kPrinterGone;
    case jet::StatusCode::kBusy: return PrintProblem::kJobRefused;
    case jet::StatusCode::kUnsupported: return PrintProblem::kPaper;
    case jet::StatusCode::kReadOnly: return PrintProblem::kPermission;
    default: return PrintProblem::kOther;
  }
}

namespace {

// The kind of problem behind the IPP status libcups reported last.
PrintProblem ProblemOfLastError() {
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
      return PrintProblem::kServiceUnreachable;
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
      return PrintProblem::kPrinterGone;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_INFO_NEEDED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_CLOSED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_LIMIT_REACHED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_AUTHORIZATION_FAILED:
      return PrintProblem::kPermission;
    case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
    case IPP_STATUS_ERROR_CONFLICTING:
      return PrintProblem::kPaper;  // the job's options (paper, sides, ...) do not suit the printer
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_DOCUMENT_UNPRINTABLE:
    case IPP_STATUS_ERROR_DOCUMENT_ACCESS:
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
      return PrintProblem::kJobRefused;
    default:
      return PrintProblem::kOther;
  }
}

// The destinations (queues and their instances) that libcups reports, freed with the list.
class Destinations {
 public:
  Destinations() = default;
  ~Destinations() { cupsFreeDests(count_, dests_); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  // Asks the print service. An empty list with an error other than "not found" means the service could
  // not be asked (not running, refused the connection, no permission).
  jet::Status Read() {
    count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_);
    const ipp_status_t status = cupsLastError();
    if (count_ == 0 && status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
      return PrintFailure(PrintProblem::kServiceUnreachable,
                          std::string("the print service is not running or cannot be reached at ") + cupsServer() +
                              ": " + cupsLastErrorString());
    }
    if (count_ == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND) {
      const PrintProblem problem = ProblemOfLastError();
      // The service answered but did not list its printers: the refusal keeps its kind, except that no
      // printer can have gone before any was listed.
      return PrintFailure(problem == PrintProblem::kPrinterGone ? PrintProblem::kOther : problem,
                          std::string("the print service did not list its printers: ") + cupsLastErrorString());
    }
    return jet::Status::Ok();
  }

  int count() const { return count_; }
  const cups_dest_t& at(int i) const { return dests_[i]; }
  // The destination of the queue with that instance (nullptr: the queue itself); nullptr when none.
  const cups_dest_t* Find(const std::string& queue, const std::string* instance) const {
    return cupsGetDest(queue.c_str(), instance ? instance->c_str() : nullptr, count_, dests_);
  }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
};

// "queue" or "queue/instance", as lpstat and Qt name them.
std::string PrinterName(const cups_dest_t& dest) {
  std::string name = dest.name;
  if (dest.instance) name += std::string("/") + dest.instance;
  return name;
}

// The printer's own default paper; A4 when the print service names none Qt knows.
QPageSize DefaultPaper(const std::string& printerName) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  const QPageSize paper = info.isNull() ? QPageSize() : info.defaultPageSize();
  return paper.isValid() ? paper : QPageSize(QPageSize::A4);
}

// The reason libcups gave for its last failure, and its kind.
jet::Status ServiceFailure(const std::string& what) {
  return PrintFailure(ProblemOfLastError(), "the print service " + what + ": " + cupsLastErrorString());
}

// A job that was created but not completed is cancelled, so that nothing half-sent waits in the queue.
jet::Status AbandonJob(const char* queue, int job, jet::Status failure) {
  cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0);
  return failure;
}

}  // namespace

jet::Result<std::vector<std::string>> SystemPrinters::ListPrinterNames() {
  Destinations dests;
  JET_RETURN_IF_ERROR(dests.Read());
  std::vector<std::string> names;
  names.reserve(dests.count());
  for (int i = 0; i < dests.count(); ++i) names.push_back(PrinterName(dests.at(i)));
  return names;
}

jet::Result<std::string> SystemPrinters::GetDefaultPrinter() {
  // libcups marks the default as the user sees it: LPDEST or PRINTER, then the user's lpoptions, then
  // the server's default.
  Destinations dests;
  JET_RETURN_IF_ERROR(dests.Read());
  for (int i = 0; i < dests.count(); ++i) {
    if (dests.at(i).is_default) return PrinterName(dests.at(i));
  }
  return std::string();
}

jet::Status SystemPrinters::PrintText(const std::string& printerName, const std::string& text,
                                      const std::string& jobTitle) {
  Destinations dests;
  JET_RETURN_IF_ERROR(dests.Read());
  const std::string::size_type slash = printerName.find('/');
  const std::string queue = printerName.substr(0, slash);
  const std::string instance = slash == std::string::npos ? std::string() : printerName.substr(slash + 1);
  const cups_dest_t* dest = dests.Find(queue, slash == std::string::npos ? nullptr : &instance);
  if (!dest) return PrintFailure(PrintProblem::kPrinterGone, "there is no printer named " + printerName);

  jet::Result<Bytes> pdf = LayOutPlainText(text, jobTitle, {.pageSize = DefaultPaper(printerName)});
  if (!pdf.ok()) {
    // Margins that do not fit are the paper's fault; anything else went wrong in the layout itself.
    return PrintFailure(
        pdf.status().code() == jet::StatusCode::kInvalidArgument ? PrintProblem::kPaper : PrintProblem::kOther,
        pdf.status().message());
  }

  // The destination's options (those of its instance and the user's lpoptions) go with the job, as lp
  // sends them.
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, jobTitle.c_str(), dest->num_options, dest->options);
  if (job == 0) return ServiceFailure("refused the job");
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, jobTitle.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    return AbandonJob(dest->name, job, ServiceFailure("did not take the document"));
  }
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(pdf->data()), pdf->size()) !=
      HTTP_STATUS_CONTINUE) {
    jet::Status failure = ServiceFailure("did not take the document");
    // Ends the request on the connection before the next one (the cancel) is sent on it.
    (void)cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name);
    return AbandonJob(dest->name, job, std::move(failure));
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return AbandonJob(dest->name, job, ServiceFailure("did not accept the document"));
  }
  return jet::Status::Ok();
}

}  // namespace platform
