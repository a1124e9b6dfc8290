// MD5 digests through OpenSSL's EVP interface.
#include "platform/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/text.h"

namespace platform {

std::string DigestBytesToHex(const Bytes& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
    return {};  // only when the crypto library itself is broken
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

std::string PasswordDigest(std::string_view password) { return DigestBytesToHex(ToBytes(password)); }

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // The length is no secret (every digest has 32 characters); the contents are compared in full.
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace platform
