/*
 * Holds a copy of the stored digest and admits a typed digest only when that copy is non-empty and
 * matches exactly.
 */
#include "accounts/password_gate.h"

#include <algorithm>

#include "platform/digest.h"

namespace accounts {

PasswordGate::~PasswordGate() { std::fill(storedDigest_.begin(), storedDigest_.end(), '\0'); }

bool PasswordGate::Admits(std::string_view typedPasswordDigest) const {
  return !storedDigest_.empty() && platform::ConstantTimeEquals(storedDigest_, typedPasswordDigest);
}

}  // namespace accounts
