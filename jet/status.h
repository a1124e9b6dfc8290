// Results of engine operations: a code and a message for the caller. The engine throws no exceptions
// across its boundary; every function that can fail returns a Status.
#pragma once
#include <string>
#include <utility>

namespace jet {

enum class StatusCode {
  kOk = 0,
  kNotFound,       // no such table, column or row
  kNotJet,         // the first 16 bytes are not the Jet signature
  kUnsupported,    // a Jet file of another version (Jet 3, ACE) or a feature the engine lacks
  kWrongPassword,  // the database password does not match
  kCorrupt,        // the file contradicts the format (truncated, bad pointers, bad lengths)
  kIoError,        // the operating system refused a read, write or sync
  kInvalidArgument,
  kBusy,           // another connection holds the write lock
};

class Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status NotFound(std::string m) { return Status(StatusCode::kNotFound, std::move(m)); }
  static Status NotJet(std::string m) { return Status(StatusCode::kNotJet, std::move(m)); }
  static Status Unsupported(std::string m) { return Status(StatusCode::kUnsupported, std::move(m)); }
  static Status WrongPassword(std::string m) { return Status(StatusCode::kWrongPassword, std::move(m)); }
  static Status Corrupt(std::string m) { return Status(StatusCode::kCorrupt, std::move(m)); }
  static Status IoError(std::string m) { return Status(StatusCode::kIoError, std::move(m)); }
  static Status InvalidArgument(std::string m) { return Status(StatusCode::kInvalidArgument, std::move(m)); }
  static Status Busy(std::string m) { return Status(StatusCode::kBusy, std::move(m)); }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }
  // "corrupt database: ..." style text for logs and error dialogs (never contains secrets).
  std::string ToString() const;

 private:
  Status(StatusCode c, std::string m) : code_(c), message_(std::move(m)) {}
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

// Early return on failure inside functions that return Status.
#define JET_RETURN_IF_ERROR(expr)         \
  do {                                    \
    ::jet::Status _jet_st = (expr);       \
    if (!_jet_st.ok()) return _jet_st;    \
  } while (0)

}  // namespace jet
