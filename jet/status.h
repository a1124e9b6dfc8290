// Results of engine operations: a code and a message for the caller. The engine throws no exceptions
// across its boundary; every function that can fail returns a Status, or a Result<T> that carries one
// beside its value. The same two types travel on through platform/ and store/ up to the windows, so a
// window can tell a failed query from one that found nothing, and tell the user what went wrong.
#pragma once
#include <optional>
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
  kBusy,           // another connection holds the lock longer than a statement may wait
  kReadOnly,       // the file or its folder may not be written
  kDiskFull,       // no space left on the device (or over quota)
};

class [[nodiscard]] Status {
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
  static Status ReadOnly(std::string m) { return Status(StatusCode::kReadOnly, std::move(m)); }
  static Status DiskFull(std::string m) { return Status(StatusCode::kDiskFull, std::move(m)); }
  // The status of a failed system call: ENOSPC and EDQUOT give kDiskFull, EROFS, EACCES and EPERM
  // kReadOnly, anything else kIoError. The message names the operation and the system's reason.
  static Status FromErrno(int error_number, const std::string& what);

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }
  // "corrupt database: ..." style text for logs and error dialogs (never contains secrets).
  std::string ToString() const;
  // Marks a status as deliberately not acted upon (a clean-up step whose failure changes nothing).
  void IgnoreError() const {}

 private:
  Status(StatusCode c, std::string m) : code_(c), message_(std::move(m)) {}
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

// A value, or the Status that says why there is none. A Result built from an ok Status holds a
// default-constructed value.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts to its result
  Result(Status status) : status_(std::move(status)) {  // NOLINT: so does a failure
    if (status_.ok()) value_.emplace();
  }

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }
  // The value; only to be read when ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  Status status_;
  std::optional<T> value_;
};

// Early return on failure inside functions that return Status (or a Result).
#define JET_RETURN_IF_ERROR(expr)         \
  do {                                    \
    ::jet::Status _jet_st = (expr);       \
    if (!_jet_st.ok()) return _jet_st;    \
  } while (0)

}  // namespace jet
