/*
 * Builds statuses from system error numbers and renders any status as one line of text prefixed by
 * its kind.
 */
#include "jet/status.h"

#include <cerrno>
#include <cstring>

namespace jet {

Status Status::FromErrno(int error_number, const std::string& what) {
  std::string m = what + ": " + std::strerror(error_number);
  switch (error_number) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return DiskFull(std::move(m));
    case EROFS:
    case EACCES:
    case EPERM:
      return ReadOnly(std::move(m));
    default:
      return IoError(std::move(m));
  }
}

std::string Status::ToString() const {
  const char* prefix = "";
  switch (code_) {
    // An ok status gives "ok" alone, whatever its message; every other code puts its prefix before
    // the message.
    case StatusCode::kOk: return "ok";
    case StatusCode::kNotFound: prefix = "not found: "; break;
    case StatusCode::kNotJet: prefix = "not a Jet database: "; break;
    case StatusCode::kUnsupported: prefix = "unsupported format: "; break;
    case StatusCode::kWrongPassword: prefix = "wrong password: "; break;
    case StatusCode::kCorrupt: prefix = "corrupt database: "; break;
    case StatusCode::kIoError: prefix = "I/O error: "; break;
    case StatusCode::kInvalidArgument: prefix = "invalid argument: "; break;
    case StatusCode::kBusy: prefix = "busy: "; break;
    case StatusCode::kReadOnly: prefix = "read-only: "; break;
    case StatusCode::kDiskFull: prefix = "disk full: "; break;
  }
  return prefix + message_;
}

}  // namespace jet
