/*
 * Exercises the reader of password-sealed files. Test-support helpers seal framed values (32-bit
 * integers, texts and blocks) under a password and a cipher option. The reader must open only an
 * unchanged, complete file and then hand the values back one at a time, in the order they were
 * sealed. Each test goes through Open, a series of typed reads, then Close. The tests check that a
 * failed open leaves the reader closed, that a read of the wrong kind fails without moving the
 * position, and that a closed, moved-from or never-opened reader reads nothing.
 */
#include "platform/encrypted_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/digest.h"
#include "platform/files.h"
#include "support/encrypted_file_writer.h"
#include "support/temp_folder.h"

using platform::Bytes;
using testsupport::SealedValue;

namespace {

const std::string kPassword = "k7061Q29048.3";

// Deterministic bytes of any length. The (i >> 9) term shifts the sequence every 512 bytes, so
// byte 513 is (513*7 + 1) mod 256 = 8 while byte 1 is 7, and a block read from a wrong offset
// would not compare equal.
Bytes Pattern(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
  return b;
}

// A reader of the file; not open when the open failed (the tests look at IsOpen, and at the status
// where its code matters).
platform::EncryptedFileReader Open(const std::string& path, const std::string& password = kPassword,
                                   platform::FileCipher cipher = platform::FileCipher::kScryptAes256Gcm) {
  platform::EncryptedFileReader reader;
  reader.Open(path, password, cipher).IgnoreError();
  return reader;
}

// Every kind of read fails at the current position.
void ExpectNoValue(platform::EncryptedFileReader& f) {
  // Integer and block reads must report kNotFound exactly. Text reads are only required to fail,
  // and a zero count is tried too, so an empty request cannot succeed where there is no value.
  EXPECT_EQ(f.ReadInt32().status().code(), jet::StatusCode::kNotFound);
  EXPECT_EQ(f.ReadBlock().status().code(), jet::StatusCode::kNotFound);
  EXPECT_FALSE(f.ReadText(32).ok());
  EXPECT_FALSE(f.ReadText(0).ok());
}

}  // namespace

// Ties the enum's numeric value to the writer's default header byte, so a file sealed with default
// options names the cipher the reader asks for by default.
TEST(EncryptedFile, CipherOption) {
  // The cipher's value is the header byte the writer seals with.
  EXPECT_EQ(static_cast<int>(platform::FileCipher::kScryptAes256Gcm), testsupport::SealOptions{}.cipher);
}

// Seals four values of three kinds in a fixed order and reads them back in that order. ReadText is
// given each digest's character count, which must match exactly.
TEST(EncryptedFile, RoundTripOfALegacyDataFile) {
  testsupport::TempFolder t;
  const Bytes payload = Pattern(300000);
  const std::string passwordDigest = platform::PasswordDigest(kPassword);
  const std::string payloadDigest = platform::DigestBytesToHex(payload);
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("rj.数据"), kPassword,
                                              {SealedValue::Int32(0x05595C00), SealedValue::Text(passwordDigest),
                                               SealedValue::Text(payloadDigest), SealedValue::Block(payload)}));
  // The file name has non-ASCII characters, so the path must reach the file system unchanged for
  // the open to find the file.
  platform::EncryptedFileReader f = Open(t.file("rj.数据"));
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.ReadInt32().value(), 0x05595C00);
  EXPECT_EQ(f.ReadText(32).value(), passwordDigest);
  EXPECT_EQ(f.ReadText(32).value(), payloadDigest);
  jet::Result<Bytes> block = f.ReadBlock();
  EXPECT_TRUE(block.ok());
  EXPECT_EQ(*block, payload);
  // Running past the last value fails the reads but leaves the reader open; only Close changes
  // IsOpen.
  ExpectNoValue(f);  // past the end
  EXPECT_TRUE(f.IsOpen());
  f.Close();
  EXPECT_FALSE(f.IsOpen());  // already closed
  ExpectNoValue(f);          // a closed reader reads nothing
}

// Seals with log2N set to 15 instead of the SealOptions default, under a non-ASCII password that
// includes an emoji. Reading with the same string must derive the same key.
TEST(EncryptedFile, RoundTripAtTheRecommendedCostAndOfEdgeValues) {
  testsupport::TempFolder t;
  testsupport::SealOptions recommended;
  recommended.log2N = 15;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("f"), "密码😀",
                                              {SealedValue::Int32(INT32_MIN), SealedValue::Int32(-1),
                                               SealedValue::Int32(INT32_MAX), SealedValue::Block({}),
                                               SealedValue::Text(""), SealedValue::Text("日记😀")},
                                              recommended));
  platform::EncryptedFileReader f = Open(t.file("f"), "密码😀");
  ASSERT_TRUE(f.IsOpen());
  // Both ends of the int32 range, plus -1 with every bit set, must keep their sign and value
  // through the file.
  for (std::int32_t expected : {INT32_MIN, -1, INT32_MAX}) {
    EXPECT_EQ(f.ReadInt32().value(), expected);
  }
  // An empty block and an empty text come back as present, empty values, not as missing ones.
  jet::Result<Bytes> b = f.ReadBlock();
  EXPECT_TRUE(b.ok());
  EXPECT_TRUE(b->empty());
  EXPECT_EQ(f.ReadText(0).value(), "");
  EXPECT_EQ(f.ReadText(3).value(), "日记😀");  // characters, not bytes
  ExpectNoValue(f);
  EXPECT_TRUE(f.IsOpen());
  f.Close();
}

TEST(EncryptedFile, WrongPasswordOptionOrModeFailsTheOpen) {
  testsupport::TempFolder t;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("f"), kPassword, {SealedValue::Int32(1)}));
  ASSERT_TRUE(Open(t.file("f")).IsOpen());
  // Near misses of kPassword: empty, last digit changed, first letter's case changed, a trailing
  // space added, the last character dropped, and an unrelated non-ASCII password.
  for (const std::string& password : {std::string(), std::string("k7061Q29048.4"), std::string("K7061Q29048.3"),
                                      kPassword + " ", kPassword.substr(0, 12), std::string("密码")})
    EXPECT_FALSE(Open(t.file("f"), password).IsOpen()) << password;
  // A cipher other than the file's fails the open. (A reader only reads: there is no mode to get wrong.)
  for (int option : {0, 2, 3, 255})
    EXPECT_FALSE(Open(t.file("f"), kPassword, static_cast<platform::FileCipher>(option)).IsOpen()) << option;
  // A missing file, the temporary folder itself and an empty path all fail to open.
  for (const std::string& path : {t.file("missing"), t.path(), std::string()}) EXPECT_FALSE(Open(path).IsOpen()) << path;
}

// Flips the low bit, the high bit and then all bits of each byte in turn. The open must fail for
// every position, so the check at open has to cover the whole file, header included.
TEST(EncryptedFile, EveryChangedByteFailsTheOpen) {
  testsupport::TempFolder t;
  const Bytes good = testsupport::SealValues(
      kPassword, testsupport::FrameValues({SealedValue::Int32(0x05595C00), SealedValue::Text("abc"),
                                           SealedValue::Block({1, 2, 3})}));
  ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), good).ok());
  // Confirms the unchanged bytes open, so the failures below come from the flipped byte alone.
  platform::EncryptedFileReader f = Open(t.file("f"));
  ASSERT_TRUE(f.IsOpen());
  f.Close();
  for (size_t i = 0; i < good.size(); ++i) {
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bad = good;
      bad[i] ^= flip;
      ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), bad).ok());
      EXPECT_FALSE(Open(t.file("f")).IsOpen()) << "byte " << i << " xor " << int(flip);
    }
  }
}

TEST(EncryptedFile, TruncatedOrExtendedFileFailsTheOpen) {
  testsupport::TempFolder t;
  const Bytes good = testsupport::SealValues(kPassword, testsupport::FrameValues({SealedValue::Block(Pattern(40))}));
  // Tries every strict prefix, from an empty file up to one byte short; after that, one extra zero
  // byte appended.
  for (size_t size = 0; size < good.size(); ++size) {
    ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), Bytes(good.begin(), good.begin() + size)).ok());
    EXPECT_FALSE(Open(t.file("f")).IsOpen()) << size;
  }
  Bytes longer = good;
  longer.push_back(0);
  ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), longer).ok());
  EXPECT_FALSE(Open(t.file("f")).IsOpen());
}

TEST(EncryptedFile, HeaderOutsideTheLimitsFailsTheOpen) {
  testsupport::TempFolder t;
  // Files the writer seals in full, with header values the reader does not accept.
  testsupport::SealOptions version2, cipher2;
  // Both files are sealed completely and correctly apart from the one header value, so the refusal
  // comes from that value alone.
  version2.version = 2;
  cipher2.cipher = 2;
  for (const auto& options : {version2, cipher2}) {
    ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("f"), kPassword, {SealedValue::Int32(1)}, options));
    EXPECT_FALSE(Open(t.file("f")).IsOpen());
  }
  // Costs that would ask for too much memory or time are refused before any key is derived.
  const Bytes good = testsupport::SealValues(kPassword, testsupport::FrameValues({SealedValue::Int32(1)}));
  struct Case {
    size_t offset;
    std::uint8_t value;
  } cases[] = {{10, 9}, {10, 21}, {10, 63}, {10, 255}, {11, 0}, {11, 17}, {12, 0}, {12, 5}, {13, 1}, {15, 1},
               {10, 20} /* 2^20 * r 8 * 128 = 1 GiB */};
  // Each case starts from a fresh copy of good, so exactly one header byte differs from a file
  // that opens.
  for (const auto& c : cases) {
    Bytes bad = good;
    bad[c.offset] = c.value;
    ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), bad).ok());
    EXPECT_FALSE(Open(t.file("f")).IsOpen()) << c.offset << "=" << int(c.value);
  }
}

TEST(EncryptedFile, ReadsOfTheWrongKindFailAndKeepThePosition) {
  testsupport::TempFolder t;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(
      t.file("f"), kPassword,
      {SealedValue::Int32(7), SealedValue::Text("abc"), SealedValue::Block({9}), SealedValue::Text("日记")}));
  platform::EncryptedFileReader f = Open(t.file("f"));
  ASSERT_TRUE(f.IsOpen());
  // At the integer.
  EXPECT_FALSE(f.ReadBlock().ok());
  EXPECT_FALSE(f.ReadText(3).ok());
  EXPECT_EQ(f.ReadInt32().value(), 7);
  // At the three-character text.
  EXPECT_FALSE(f.ReadText(32).ok());
  EXPECT_FALSE(f.ReadText(2).ok());
  EXPECT_FALSE(f.ReadText(-1).ok());
  EXPECT_FALSE(f.ReadInt32().ok());
  EXPECT_FALSE(f.ReadBlock().ok());
  EXPECT_EQ(f.ReadText(3).value(), "abc");
  // At the block.
  EXPECT_FALSE(f.ReadInt32().ok());
  EXPECT_FALSE(f.ReadText(1).ok());
  jet::Result<Bytes> b = f.ReadBlock();
  EXPECT_TRUE(b.ok());
  EXPECT_EQ(*b, Bytes{9});
  // At the two-character text of six bytes.
  EXPECT_FALSE(f.ReadText(6).ok());
  EXPECT_EQ(f.ReadText(2).value(), "日记");
  ExpectNoValue(f);
  EXPECT_TRUE(f.IsOpen());
  f.Close();
}

// SealValues seals the plain bytes exactly as given, so each case is an authentic file whose
// single frame is malformed the way its label says.
TEST(EncryptedFile, BadFramingInsideAnAuthenticFileIsReadSafely) {
  testsupport::TempFolder t;
  struct Case {
    const char* what;
    Bytes plain;
  } cases[] = {
      {"no values", {}},
      {"unknown kind", {0x07, 1, 2, 3, 4}},
      {"integer cut short", {0x01, 1, 2}},
      {"text length beyond the end", {0x02, 10, 0, 0, 0, 'a'}},
      {"text length field cut short", {0x02, 1, 0}},
      {"block length 4 GiB", {0x03, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}},
      {"block length field cut short", {0x03, 1}},
      {"text of invalid UTF-8", {0x02, 2, 0, 0, 0, 0xC3, 0x28}},
      {"text with an encoded surrogate", {0x02, 3, 0, 0, 0, 0xED, 0xA0, 0x80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), testsupport::SealValues(kPassword, c.plain)).ok());
    platform::EncryptedFileReader f = Open(t.file("f"));
    ASSERT_TRUE(f.IsOpen());  // authentic: the open succeeds, the reads fail
    ExpectNoValue(f);
    // Tries several counts so that no count happens to match a malformed text and turn a failure
    // into a value.
    for (int count : {1, 2, 3}) EXPECT_FALSE(f.ReadText(count).ok());
    EXPECT_TRUE(f.IsOpen());
  f.Close();
  }
}

// Two readers on different files and passwords interleave their reads; closing one does not
// disturb the other's position.
TEST(EncryptedFile, ReadersAreIndependentAndClosedOnesReadNothing) {
  testsupport::TempFolder t;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("a"), kPassword, {SealedValue::Int32(1), SealedValue::Int32(2)}));
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("b"), "other", {SealedValue::Int32(10), SealedValue::Int32(20)}));
  platform::EncryptedFileReader a = Open(t.file("a")), b = Open(t.file("b"), "other");
  ASSERT_TRUE(a.IsOpen());
  ASSERT_TRUE(b.IsOpen());
  EXPECT_EQ(a.ReadInt32().value(), 1);
  EXPECT_EQ(b.ReadInt32().value(), 10);
  EXPECT_TRUE(a.IsOpen());
  a.Close();
  EXPECT_EQ(b.ReadInt32().value(), 20);
  EXPECT_TRUE(b.IsOpen());
  b.Close();
  // Covers a reader never opened, one whose state was moved away, and the reader it was moved into
  // after Close; none of them may read or report open.
  platform::EncryptedFileReader never, movedFrom = Open(t.file("a"));
  platform::EncryptedFileReader movedTo = std::move(movedFrom);
  movedTo.Close();
  for (platform::EncryptedFileReader* closed : {&never, &movedFrom, &movedTo, &a, &b}) {
    ExpectNoValue(*closed);
    EXPECT_FALSE(closed->IsOpen());
  }
}
