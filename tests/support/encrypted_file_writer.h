// Test-only writer of password-protected data files (the product only reads them). It follows the file
// format written down at the top of platform/encrypted_file.cpp, independently of the reader, so tests
// of the reader also check that description. Store tests use it to make legacy data files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace testsupport {

// One value of a data file.
struct SealedValue {
  enum class Kind { kInt32, kText, kBytes } kind = Kind::kInt32;
  std::int32_t number = 0;
  std::string text;  // UTF-8
  platform::Bytes bytes;

  static SealedValue Int32(std::int32_t n) { return {Kind::kInt32, n, {}, {}}; }
  static SealedValue Text(std::string s) { return {Kind::kText, 0, std::move(s), {}}; }
  static SealedValue Block(platform::Bytes b) { return {Kind::kBytes, 0, {}, std::move(b)}; }
};

struct SealOptions {
  // Cheap scrypt costs by default so that tests run quickly; the reader accepts any within its limits.
  unsigned log2N = 10, r = 8, p = 1;
  std::uint8_t version = 1;
  std::uint8_t cipher = 1;
};

// The values framed as the file format frames them (the plain text before encryption).
platform::Bytes FrameValues(const std::vector<SealedValue>& values);
// A whole file holding the given plain text, sealed with the password (fresh random salt and nonce).
platform::Bytes SealValues(const std::string& password, const platform::Bytes& plain, const SealOptions& options = {});
// Writes a file holding the values; false when the file could not be written.
bool WriteEncryptedFile(const std::string& path, const std::string& password, const std::vector<SealedValue>& values,
                        const SealOptions& options = {});

}  // namespace testsupport
