// Password-protected data files.
//
// File format, version 1. Integers are little-endian.
//
//   offset  size  field
//        0     8  magic: the ASCII bytes "DIARYPWF"
//        8     1  format version: 1
//        9     1  cipher option: 1 = scrypt key derivation + AES-256-GCM (the only one)
//       10     1  scrypt cost: log2 of N, 10 to 20
//       11     1  scrypt block size r, 1 to 16
//       12     1  scrypt parallelism p, 1 to 4 (and 128 * r * N at most 256 MiB)
//       13     3  reserved: zero
//       16    16  salt: random, fresh for every file
//       32    12  nonce: random, fresh for every file
//       44     n  ciphertext: the values, encrypted with AES-256-GCM (same length as the values)
//     44+n    16  GCM authentication tag
//
// The key is scrypt(password as UTF-8 bytes, salt, N, r, p), 32 bytes. The 44 header bytes are the
// GCM additional authenticated data, so every byte of the file is covered by the tag: a wrong password
// and any change to the header, the ciphertext or the tag fail the open alike. A writer should use
// N = 2^15, r = 8, p = 1 (32 MiB, about a fifth of a second to open); the limits keep a hostile file from
// asking for more memory than a desktop can give.
//
// The decrypted values follow one another with nothing between or after them; each is a kind byte and
// its content:
//   0x01  32-bit integer: 4 bytes, two's complement
//   0x02  text: 4-byte byte length L, then L bytes of UTF-8 (its character count is that of the text)
//   0x03  byte block: 4-byte length L, then L bytes
//
// An open reads the whole file (at most 1 GiB), derives the key, and decrypts and authenticates it in
// one pass before any value can be read; the decrypted values stay in memory until the reader is closed
// or destroyed, and are wiped then.
#include "platform/encrypted_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/files.h"

namespace platform {
namespace {

constexpr char kMagic[8] = {'D', 'I', 'A', 'R', 'Y', 'P', 'W', 'F'};
constexpr std::uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 44;
constexpr size_t kSaltOffset = 16, kSaltSize = 16;
constexpr size_t kNonceOffset = 32, kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr std::uint64_t kMaxScryptMemory = 256ull << 20;
constexpr size_t kMaxFileSize = size_t{1} << 30;

constexpr std::uint8_t kKindInt32 = 0x01, kKindText = 0x02, kKindBytes = 0x03;

// Bytes that are wiped when they go.
struct SecretBytes {
  Bytes bytes;
  SecretBytes() = default;
  explicit SecretBytes(size_t size) : bytes(size) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool DeriveKey(const std::string& password, const std::uint8_t* salt, unsigned log2N, unsigned r, unsigned p,
               std::uint8_t* key) {
  if (log2N < 10 || log2N > 20 || r < 1 || r > 16 || p < 1 || p > 4) return false;
  const std::uint64_t n = std::uint64_t{1} << log2N;
  if (128 * r * n > kMaxScryptMemory) return false;
  return EVP_PBE_scrypt(password.data(), password.size(), salt, kSaltSize, n, r, p, 2 * kMaxScryptMemory, key,
                        kKeySize) == 1;
}

// Decrypts and authenticates a whole file's bytes.
jet::Status Unseal(const Bytes& file, const std::string& password, FileCipher cipher, SecretBytes& values) {
  if (file.size() < kHeaderSize + kTagSize || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
    return jet::Status::Corrupt("not a sealed data file, or a cut one");
  const auto supported = static_cast<std::uint8_t>(FileCipher::kScryptAes256Gcm);
  if (file[8] != kVersion || file[9] != supported || static_cast<std::uint8_t>(cipher) != supported)
    return jet::Status::Unsupported("a sealed data file of another version or cipher");
  if (file[13] != 0 || file[14] != 0 || file[15] != 0)
    return jet::Status::Unsupported("a sealed data file with unknown header fields");

  SecretBytes key(kKeySize);
  if (!DeriveKey(password, file.data() + kSaltOffset, file[10], file[11], file[12], key.bytes.data()))
    return jet::Status::Unsupported("a sealed data file whose key costs are outside the limits");

  const size_t cipherSize = file.size() - kHeaderSize - kTagSize;
  values.bytes.assign(cipherSize, 0);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  int length = 0;
  bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), file.data() + kNonceOffset) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, file.data(), kHeaderSize) == 1;
  // The ciphertext goes through in chunks that fit an int.
  size_t done = 0;
  while (ok && done < cipherSize) {
    int chunk = static_cast<int>(std::min<size_t>(cipherSize - done, 1 << 24));
    ok = EVP_DecryptUpdate(ctx.get(), values.bytes.data() + done, &length, file.data() + kHeaderSize + done,
                           chunk) == 1 &&
         length == chunk;
    done += static_cast<size_t>(chunk);
  }
  std::uint8_t tag[kTagSize];
  std::memcpy(tag, file.data() + file.size() - kTagSize, kTagSize);
  std::uint8_t rest[16];
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
       EVP_DecryptFinal_ex(ctx.get(), rest, &length) == 1;
  if (!ok) {
    OPENSSL_cleanse(values.bytes.data(), values.bytes.size());
    values.bytes.clear();
    return jet::Status::WrongPassword("the password is wrong or the file was changed");
  }
  return jet::Status::Ok();
}

}  // namespace

struct EncryptedFileReader::Values {
  SecretBytes bytes;
  size_t position = 0;
};

namespace {

jet::Status NoValue(const char* kind) { return jet::Status::NotFound(std::string("the next value is no ") + kind); }

// The content of the value of `kind` at the position, or false; moves past it when found.
bool TakeValue(const Bytes& v, size_t& position, std::uint8_t kind, Bytes& content) {
  size_t pos = position;
  if (pos >= v.size() || v[pos] != kind) return false;
  ++pos;
  size_t length;
  if (kind == kKindInt32) {
    length = 4;
  } else {
    if (v.size() - pos < 4) return false;
    length = ReadU32(v.data() + pos);
    pos += 4;
  }
  if (v.size() - pos < length) return false;
  content.assign(v.begin() + static_cast<std::ptrdiff_t>(pos),
                 v.begin() + static_cast<std::ptrdiff_t>(pos + length));
  position = pos + length;
  return true;
}

// The number of characters of valid UTF-8, or -1 when the bytes are no valid UTF-8.
long CountUtf8Characters(const Bytes& bytes) {
  long count = 0;
  for (size_t i = 0; i < bytes.size(); ++count) {
    std::uint8_t b = bytes[i];
    size_t extra;
    std::uint32_t cp;
    if (b < 0x80)
      extra = 0, cp = b;
    else if (b >= 0xC2 && b <= 0xDF)
      extra = 1, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
      extra = 2, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
      extra = 3, cp = b & 0x07;
    else
      return -1;
    if (bytes.size() - i - 1 < extra) return -1;
    for (size_t k = 1; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return -1;
      cp = cp << 6 | (bytes[i + k] & 0x3F);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return -1;
    i += extra + 1;
  }
  return count;
}

}  // namespace

EncryptedFileReader::EncryptedFileReader() = default;
EncryptedFileReader::~EncryptedFileReader() = default;  // Values wipes itself as it goes
EncryptedFileReader::EncryptedFileReader(EncryptedFileReader&&) noexcept = default;
EncryptedFileReader& EncryptedFileReader::operator=(EncryptedFileReader&&) noexcept = default;

jet::Status EncryptedFileReader::Open(const std::string& path, const std::string& password, FileCipher cipher) {
  Close();
  if (!FileExists(path)) return jet::Status::NotFound("no file " + path);
  Bytes file = ReadWholeFile(path);
  if (file.empty() || file.size() > kMaxFileSize)
    return jet::Status::IoError("cannot read " + path + " as a sealed data file");
  auto values = std::make_unique<Values>();
  JET_RETURN_IF_ERROR(Unseal(file, password, cipher, values->bytes));
  values_ = std::move(values);
  return jet::Status::Ok();
}

bool EncryptedFileReader::IsOpen() const { return values_ != nullptr; }

void EncryptedFileReader::Close() { values_.reset(); }

jet::Result<std::int32_t> EncryptedFileReader::ReadInt32() {
  Bytes content;
  if (!values_ || !TakeValue(values_->bytes.bytes, values_->position, kKindInt32, content)) return NoValue("integer");
  return static_cast<std::int32_t>(ReadU32(content.data()));
}

jet::Result<Bytes> EncryptedFileReader::ReadBlock() {
  Bytes content;
  if (!values_ || !TakeValue(values_->bytes.bytes, values_->position, kKindBytes, content)) return NoValue("byte block");
  return content;
}

jet::Result<std::string> EncryptedFileReader::ReadText(int count) {
  const std::string wanted = "text of " + std::to_string(count) + " characters";
  if (count < 0 || !values_) return NoValue(wanted.c_str());
  // Look before taking, so a text of another length leaves the position where it was.
  const Bytes& v = values_->bytes.bytes;
  size_t pos = values_->position;
  if (pos >= v.size() || v[pos] != kKindText || v.size() - pos - 1 < 4) return NoValue(wanted.c_str());
  size_t length = ReadU32(v.data() + pos + 1);
  if (v.size() - pos - 5 < length) return NoValue(wanted.c_str());
  Bytes content(v.begin() + static_cast<std::ptrdiff_t>(pos + 5),
                v.begin() + static_cast<std::ptrdiff_t>(pos + 5 + length));
  if (CountUtf8Characters(content) != count) return NoValue(wanted.c_str());
  values_->position = pos + 5 + length;
  return std::string(content.begin(), content.end());
}

}  // namespace platform
