/*
 * Builds password-protected data files for tests. FrameValues turns typed values into tagged plain
 * text. SealValues puts a 44-byte header in front, then encrypts that plain text with AES-256-GCM
 * under a key derived by scrypt. WriteEncryptedFile chains the two and writes the result. The
 * header holds the format fields, the scrypt costs, a random salt and a random nonce, and it is
 * fed to GCM as associated data, so the tag covers it as well as the cipher text. Each call draws
 * fresh randomness, so two files made from the same input differ.
 */
#include "support/encrypted_file_writer.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "platform/files.h"

namespace testsupport {
namespace {

// Appends v little-endian, low byte first: 0x01020304 gives 04 03 02 01.
void PutU32(platform::Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// Each value becomes a one-byte kind tag followed by its payload, and text and blocks carry a
// four-byte length first, so Text("ab") gives 02, 02 00 00 00, 'a', 'b'. An empty list gives empty
// bytes.
platform::Bytes FrameValues(const std::vector<SealedValue>& values) {
  platform::Bytes out;
  for (const SealedValue& v : values) {
    switch (v.kind) {
      case SealedValue::Kind::kInt32:
        out.push_back(0x01);
        // Negative numbers keep their two's-complement bits through the cast.
        PutU32(out, static_cast<std::uint32_t>(v.number));
        break;
      case SealedValue::Kind::kText:
        out.push_back(0x02);
        PutU32(out, static_cast<std::uint32_t>(v.text.size()));
        out.insert(out.end(), v.text.begin(), v.text.end());
        break;
      case SealedValue::Kind::kBytes:
        out.push_back(0x03);
        PutU32(out, static_cast<std::uint32_t>(v.bytes.size()));
        out.insert(out.end(), v.bytes.begin(), v.bytes.end());
        break;
    }
  }
  return out;
}

platform::Bytes SealValues(const std::string& password, const platform::Bytes& plain, const SealOptions& o) {
  // Bytes 0 to 7 are the fixed tag, 8 the version, 9 the cipher, 10 to 12 the scrypt costs log2N,
  // r and p (each cut to one byte), and 13 to 15 are zero.
  platform::Bytes file = {'D',
                          'I',
                          'A',
                          'R',
                          'Y',
                          'P',
                          'W',
                          'F',
                          o.version,
                          o.cipher,
                          static_cast<std::uint8_t>(o.log2N),
                          static_cast<std::uint8_t>(o.r),
                          static_cast<std::uint8_t>(o.p),
                          0,
                          0,
                          0};
  // Grows the header to 44 bytes. Bytes 16 to 31 become the salt and 32 to 43 the 12-byte nonce,
  // both filled by the single RAND_bytes call.
  file.resize(44);
  if (RAND_bytes(file.data() + 16, 16 + 12) != 1) throw std::runtime_error("RAND_bytes");
  std::uint8_t key[32];
  // N is 2 to the power log2N (1024 by default), the memory limit is 1 GiB, and the 32-byte key is
  // the size AES-256 takes.
  if (EVP_PBE_scrypt(password.data(), password.size(), file.data() + 16, 16, std::uint64_t{1} << o.log2N, o.r,
                     o.p, std::uint64_t{1} << 30, key, sizeof key) != 1)
    throw std::runtime_error("scrypt");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  // GCM adds no padding, so the plain size is enough; the 16 extra bytes are spare room, and the
  // check below requires the output to equal the plain size.
  platform::Bytes cipher(plain.size() + 16);
  int length = 0, total = 0;
  // The IV length is set before the key and nonce are given, and the first Update with a null
  // output passes the whole 44-byte header as associated data.
  bool ok =
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, file.data() + 32) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &length, file.data(), 44) == 1 &&
      EVP_EncryptUpdate(ctx.get(), cipher.data(), &length, plain.data(), static_cast<int>(plain.size())) == 1;
  total = length;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipher.data() + total, &length) == 1;
  total += length;
  std::uint8_t tag[16];
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
  // Any OpenSSL failure, or an output length other than the plain size, throws instead of
  // returning a partial file.
  if (!ok || static_cast<size_t>(total) != plain.size()) throw std::runtime_error("AES-GCM");
  file.insert(file.end(), cipher.begin(), cipher.begin() + total);
  // The file is laid out as header, cipher text, then the 16-byte tag.
  file.insert(file.end(), tag, tag + 16);
  return file;
}

bool WriteEncryptedFile(const std::string& path, const std::string& password,
                        const std::vector<SealedValue>& values, const SealOptions& options) {
  // Failures of the random source or of scrypt throw out of here; only a failed write turns into
  // false.
  return platform::WriteWholeFile(path, SealValues(password, FrameValues(values), options)).ok();
}

}  // namespace testsupport
