#include "jet/status.h"

namespace jet {

std::string Status::ToString() const {
  const char* prefix = "";
  switch (code_) {
    case StatusCode::kOk: return "ok";
    case StatusCode::kNotFound: prefix = "not found: "; break;
    case StatusCode::kNotJet: prefix = "not a Jet database: "; break;
    case StatusCode::kUnsupported: prefix = "unsupported format: "; break;
    case StatusCode::kWrongPassword: prefix = "wrong password: "; break;
    case StatusCode::kCorrupt: prefix = "corrupt database: "; break;
    case StatusCode::kIoError: prefix = "I/O error: "; break;
    case StatusCode::kInvalidArgument: prefix = "invalid argument: "; break;
    case StatusCode::kBusy: prefix = "busy: "; break;
  }
  return prefix + message_;
}

}  // namespace jet
