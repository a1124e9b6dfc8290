/*
 * Reads and writes page 0. DecodeHeaderPage checks the signature and version, undoes the fixed-key
 * RC4 scrambling of the block from 0x18 in place, and pulls out its fields and the date-masked
 * password. EncodeHeaderPage scrambles the block back, so a caller decodes, edits (StorePassword),
 * encodes and writes, in that order. The commit-stamp functions work on the open file rather than
 * on a page buffer: they read and write the eight bytes at 0x0C00, and treat a file too short to
 * hold them as stamp zero.
 */
#include "jet/header_page.h"

#include <cmath>
#include <cstring>

#include "jet/bytes.h"
#include "jet/rc4.h"
#include "jet/ucs2.h"

namespace jet {
namespace {

constexpr std::uint8_t kHeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
constexpr std::size_t kScrambledStart = 0x18;
constexpr std::size_t kScrambledLength = 128;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kPasswordBytes = 40;
constexpr std::size_t kCreationDateOffset = 0x72;

// The mask is the creation date's floored whole part as four little-endian bytes: 36526.25 gives
// 36526 = 0x8EAE, so the mask is AE 8E 00 00. A date that is NaN, infinite or outside the int32
// range gives a zero mask rather than an undefined conversion.
void PasswordMask(const std::uint8_t* page, std::uint8_t mask[4]) {
  double date;
  std::memcpy(&date, page + kCreationDateOffset, 8);
  std::int32_t whole = 0;
  if (std::isfinite(date) && date > -2147483648.0 && date < 2147483648.0) whole = static_cast<std::int32_t>(std::floor(date));
  PutLe32(mask, static_cast<std::uint32_t>(whole));
}

}  // namespace

Status DecodeHeaderPage(std::uint8_t* page, HeaderInfo* info) {
  static const std::uint8_t kMagic[4] = {0x00, 0x01, 0x00, 0x00};
  if (std::memcmp(page, kMagic, 4) != 0 || std::memcmp(page + 4, "Standard ", 9) != 0) {
    return Status::NotJet("the file does not begin with the Jet signature");
  }
  // ACE files pass the check above, which looks only at "Standard ", so they are told apart here
  // to give their own error.
  if (std::memcmp(page + 4, "Standard ACE", 12) == 0) {
    return Status::Unsupported("an ACE (Access 2007 or later) database; only Jet 4 files are supported");
  }
  if (std::memcmp(page + 4, "Standard Jet", 12) != 0) {
    return Status::NotJet("the file does not begin with the Jet signature");
  }
  std::uint8_t version = page[0x14];
  if (version == 0) return Status::Unsupported("a Jet 3 (Access 97) database; only Jet 4 files are supported");
  if (version != 1) return Status::Unsupported("database version " + std::to_string(version) + "; only Jet 4 files are supported");

  // Descrambling must come first: every field read below lies inside the scrambled block,
  // including the creation date the mask is taken from.
  Rc4Apply(kHeaderKey, 4, page + kScrambledStart, kScrambledLength);
  info->version = version;
  info->code_page = Le16(page + 0x3C);
  info->database_key = Le32(page + 0x3E);
  info->sort_order = Le16(page + 0x6E);
  info->sort_version = page[0x71];
  std::memcpy(&info->creation_date, page + kCreationDateOffset, 8);

  std::uint8_t mask[4];
  PasswordMask(page, mask);
  info->password.clear();
  // Twenty UTF-16 units at most, low byte first, with byte i masked by mask[i % 4]. With the mask
  // AE 8E 00 00, even characters are masked by AE 8E and odd ones are left as they are. The first
  // zero unit ends the password.
  for (std::size_t i = 0; i + 1 < kPasswordBytes; i += 2) {
    std::uint8_t lo = page[kPasswordOffset + i] ^ mask[i % 4];
    std::uint8_t hi = page[kPasswordOffset + i + 1] ^ mask[(i + 1) % 4];
    char16_t c = static_cast<char16_t>(lo | (hi << 8));
    if (c == 0) break;
    info->password.push_back(c);
  }
  return Status::Ok();
}

// The same fixed-key keystream is applied again, so this only restores the stored form of a page
// that DecodeHeaderPage descrambled.
void EncodeHeaderPage(std::uint8_t* page) { Rc4Apply(kHeaderKey, 4, page + kScrambledStart, kScrambledLength); }

Status CheckPassword(const HeaderInfo& info, std::string_view password) {
  if (info.password.empty()) return Status::Ok();
  if (Utf8ToUtf16(password) != info.password) return Status::WrongPassword("the database password does not match");
  return Status::Ok();
}

Status StorePassword(std::uint8_t* page, std::string_view password) {
  std::u16string pw = Utf8ToUtf16(password);
  // The limit counts UTF-16 units, so a character outside the BMP takes two of the 20. Slots past
  // the password are written as masked zeros, which decoding reads as its end.
  if (pw.size() > kPasswordBytes / 2) return Status::InvalidArgument("a database password has at most 20 characters");
  std::uint8_t mask[4];
  PasswordMask(page, mask);
  for (std::size_t i = 0; i < kPasswordBytes; ++i) {
    std::size_t ch = i / 2;
    std::uint8_t b = 0;
    if (ch < pw.size()) b = (i % 2 == 0) ? (pw[ch] & 0xFF) : (pw[ch] >> 8);
    page[kPasswordOffset + i] = b ^ mask[i % 4];
  }
  return Status::Ok();
}

}  // namespace jet

namespace jet {

Status ReadCommitCounter(FileAccess& file, std::uint32_t* counter) {
  *counter = 0;
  if (file.Size() < kCommitCounterOffset + 4) return Status::Ok();
  std::uint8_t bytes[4];
  JET_RETURN_IF_ERROR(file.Read(kCommitCounterOffset, bytes, sizeof bytes));
  *counter = Le32(bytes);
  return Status::Ok();
}

Status ReadCommitStamp(FileAccess& file, CommitStamp* stamp) {
  *stamp = {};
  if (file.Size() < kCommitTagOffset + 4) return Status::Ok();
  std::uint8_t bytes[8];
  JET_RETURN_IF_ERROR(file.Read(kCommitCounterOffset, bytes, sizeof bytes));
  stamp->counter = Le32(bytes);
  stamp->tag = Le32(bytes + 4);
  return Status::Ok();
}

Status WriteCommitStamp(FileAccess& file, const CommitStamp& stamp) {
  if (file.Size() < kCommitTagOffset + 4) return Status::Ok();
  std::uint8_t bytes[8];
  PutLe32(bytes, stamp.counter);
  PutLe32(bytes + 4, stamp.tag);
  return file.Write(kCommitCounterOffset, bytes, sizeof bytes);
}

// The increment wraps from 0xFFFFFFFF to zero in unsigned arithmetic. The tag beside the counter
// is left unchanged.
Status BumpCommitCounter(FileAccess& file) {
  std::uint32_t counter = 0;
  JET_RETURN_IF_ERROR(ReadCommitCounter(file, &counter));
  if (file.Size() < kCommitCounterOffset + 4) return Status::Ok();
  std::uint8_t bytes[4];
  PutLe32(bytes, counter + 1);
  return file.Write(kCommitCounterOffset, bytes, sizeof bytes);
}

}  // namespace jet
