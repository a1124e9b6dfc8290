// MD5 digests written as 32 lower-case hexadecimal characters.
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace platform {

std::string DigestBytesToHex(const Bytes& bytes);
// The PasswordDigest of a password: the digest of its GB18030 bytes, equal to the digest of the GBK
// bytes for every GBK password, so stored digests keep matching.
std::string PasswordDigest(std::string_view password);
// Compares two texts in time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace platform
