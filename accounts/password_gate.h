// The second check of the login, made when the main window is shown: the main window stays only when
// its own copy of the first user's stored digest is set and equals the digest of the typed password.
// An empty stored digest (no user, or a diary that did not open) never admits anyone.
#pragma once
#include <string>
#include <string_view>

namespace accounts {

class PasswordGate {
 public:
  ~PasswordGate();
  // Keeps a copy of the stored digest, read when the login window starts.
  void RememberStoredDigest(std::string digest) { storedDigest_ = std::move(digest); }
  // True when the main window may stay shown.
  bool Admits(std::string_view typedPasswordDigest) const;

 private:
  std::string storedDigest_;
};

}  // namespace accounts
