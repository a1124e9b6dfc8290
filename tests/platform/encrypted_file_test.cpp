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
const int kOption = platform::GetFileCipherOption(3);

Bytes Pattern(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
  return b;
}

platform::FileNumber Open(const std::string& path, const std::string& password = kPassword) {
  return platform::OpenEncryptedFile(path, platform::kOpenForReading, password, kOption);
}

// Every kind of read fails at the current position and leaves the variables empty.
void ExpectNoValue(platform::FileNumber f) {
  std::int32_t n = 99;
  Bytes b = {1};
  EXPECT_FALSE(platform::ReadStoredData(f, n));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(platform::ReadStoredData(f, b));
  EXPECT_TRUE(b.empty());
  EXPECT_FALSE(platform::ReadTextChars(f, 32).has_value());
  EXPECT_FALSE(platform::ReadTextChars(f, 0).has_value());
}

}  // namespace

TEST(EncryptedFile, CipherOption) {
  EXPECT_EQ(platform::GetFileCipherOption(3), platform::kCipherScryptAes256Gcm);
  for (int kind : {-1, 0, 1, 2, 4, 100}) EXPECT_EQ(platform::GetFileCipherOption(kind), 0) << kind;
}

TEST(EncryptedFile, RoundTripOfALegacyDataFile) {
  testsupport::TempFolder t;
  const Bytes payload = Pattern(300000);
  const std::string passwordDigest = platform::PasswordDigest(kPassword);
  const std::string payloadDigest = platform::DigestBytesToHex(payload);
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("rj.数据"), kPassword,
                                              {SealedValue::Int32(0x05595C00), SealedValue::Text(passwordDigest),
                                               SealedValue::Text(payloadDigest), SealedValue::Block(payload)}));
  platform::FileNumber f = Open(t.file("rj.数据"));
  ASSERT_NE(f, 0);
  std::int32_t kind = 0;
  EXPECT_TRUE(platform::ReadStoredData(f, kind));
  EXPECT_EQ(kind, 0x05595C00);
  EXPECT_EQ(platform::ReadTextChars(f, 32), passwordDigest);
  EXPECT_EQ(platform::ReadTextChars(f, 32), payloadDigest);
  Bytes block;
  EXPECT_TRUE(platform::ReadStoredData(f, block));
  EXPECT_EQ(block, payload);
  ExpectNoValue(f);  // past the end
  EXPECT_TRUE(platform::CloseFileNumber(f));
  EXPECT_FALSE(platform::CloseFileNumber(f));  // already closed
  ExpectNoValue(f);                            // a closed number reads nothing
}

TEST(EncryptedFile, RoundTripAtTheRecommendedCostAndOfEdgeValues) {
  testsupport::TempFolder t;
  testsupport::SealOptions recommended;
  recommended.log2N = 15;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("f"), "密码😀",
                                              {SealedValue::Int32(INT32_MIN), SealedValue::Int32(-1),
                                               SealedValue::Int32(INT32_MAX), SealedValue::Block({}),
                                               SealedValue::Text(""), SealedValue::Text("日记😀")},
                                              recommended));
  platform::FileNumber f = Open(t.file("f"), "密码😀");
  ASSERT_NE(f, 0);
  std::int32_t n = 0;
  for (std::int32_t expected : {INT32_MIN, -1, INT32_MAX}) {
    EXPECT_TRUE(platform::ReadStoredData(f, n));
    EXPECT_EQ(n, expected);
  }
  Bytes b = {1};
  EXPECT_TRUE(platform::ReadStoredData(f, b));
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(platform::ReadTextChars(f, 0), "");
  EXPECT_EQ(platform::ReadTextChars(f, 3), "日记😀");  // characters, not bytes
  ExpectNoValue(f);
  EXPECT_TRUE(platform::CloseFileNumber(f));
}

TEST(EncryptedFile, WrongPasswordOptionOrModeFailsTheOpen) {
  testsupport::TempFolder t;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("f"), kPassword, {SealedValue::Int32(1)}));
  ASSERT_NE(Open(t.file("f")), 0);
  for (const std::string& password : {std::string(), std::string("k7061Q29048.4"), std::string("K7061Q29048.3"),
                                      kPassword + " ", kPassword.substr(0, 12), std::string("密码")})
    EXPECT_EQ(Open(t.file("f"), password), 0) << password;
  for (int option : {0, 2, 3, -1}) EXPECT_EQ(platform::OpenEncryptedFile(t.file("f"), 1, kPassword, option), 0) << option;
  for (int mode : {0, 2, 3}) EXPECT_EQ(platform::OpenEncryptedFile(t.file("f"), mode, kPassword, kOption), 0) << mode;
  for (const std::string& path : {t.file("missing"), t.path(), std::string()}) EXPECT_EQ(Open(path), 0) << path;
}

TEST(EncryptedFile, EveryChangedByteFailsTheOpen) {
  testsupport::TempFolder t;
  const Bytes good = testsupport::SealValues(
      kPassword, testsupport::FrameValues({SealedValue::Int32(0x05595C00), SealedValue::Text("abc"),
                                           SealedValue::Block({1, 2, 3})}));
  ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), good).ok());
  platform::FileNumber f = Open(t.file("f"));
  ASSERT_NE(f, 0);
  platform::CloseFileNumber(f);
  for (size_t i = 0; i < good.size(); ++i) {
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bad = good;
      bad[i] ^= flip;
      ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), bad).ok());
      EXPECT_EQ(Open(t.file("f")), 0) << "byte " << i << " xor " << int(flip);
    }
  }
}

TEST(EncryptedFile, TruncatedOrExtendedFileFailsTheOpen) {
  testsupport::TempFolder t;
  const Bytes good = testsupport::SealValues(kPassword, testsupport::FrameValues({SealedValue::Block(Pattern(40))}));
  for (size_t size = 0; size < good.size(); ++size) {
    ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), Bytes(good.begin(), good.begin() + size)).ok());
    EXPECT_EQ(Open(t.file("f")), 0) << size;
  }
  Bytes longer = good;
  longer.push_back(0);
  ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), longer).ok());
  EXPECT_EQ(Open(t.file("f")), 0);
}

TEST(EncryptedFile, HeaderOutsideTheLimitsFailsTheOpen) {
  testsupport::TempFolder t;
  // Files the writer seals in full, with header values the reader does not accept.
  testsupport::SealOptions version2, cipher2;
  version2.version = 2;
  cipher2.cipher = 2;
  for (const auto& options : {version2, cipher2}) {
    ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("f"), kPassword, {SealedValue::Int32(1)}, options));
    EXPECT_EQ(Open(t.file("f")), 0);
  }
  // Costs that would ask for too much memory or time are refused before any key is derived.
  const Bytes good = testsupport::SealValues(kPassword, testsupport::FrameValues({SealedValue::Int32(1)}));
  struct Case {
    size_t offset;
    std::uint8_t value;
  } cases[] = {{10, 9}, {10, 21}, {10, 63}, {10, 255}, {11, 0}, {11, 17}, {12, 0}, {12, 5}, {13, 1}, {15, 1},
               {10, 20} /* 2^20 * r 8 * 128 = 1 GiB */};
  for (const auto& c : cases) {
    Bytes bad = good;
    bad[c.offset] = c.value;
    ASSERT_TRUE(platform::WriteWholeFile(t.file("f"), bad).ok());
    EXPECT_EQ(Open(t.file("f")), 0) << c.offset << "=" << int(c.value);
  }
}

TEST(EncryptedFile, ReadsOfTheWrongKindFailAndKeepThePosition) {
  testsupport::TempFolder t;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(
      t.file("f"), kPassword,
      {SealedValue::Int32(7), SealedValue::Text("abc"), SealedValue::Block({9}), SealedValue::Text("日记")}));
  platform::FileNumber f = Open(t.file("f"));
  ASSERT_NE(f, 0);
  std::int32_t n = 0;
  Bytes b;
  // At the integer.
  EXPECT_FALSE(platform::ReadStoredData(f, b));
  EXPECT_FALSE(platform::ReadTextChars(f, 3).has_value());
  EXPECT_TRUE(platform::ReadStoredData(f, n));
  EXPECT_EQ(n, 7);
  // At the three-character text.
  EXPECT_FALSE(platform::ReadTextChars(f, 32).has_value());
  EXPECT_FALSE(platform::ReadTextChars(f, 2).has_value());
  EXPECT_FALSE(platform::ReadTextChars(f, -1).has_value());
  EXPECT_FALSE(platform::ReadStoredData(f, n));
  EXPECT_FALSE(platform::ReadStoredData(f, b));
  EXPECT_EQ(platform::ReadTextChars(f, 3), "abc");
  // At the block.
  EXPECT_FALSE(platform::ReadStoredData(f, n));
  EXPECT_FALSE(platform::ReadTextChars(f, 1).has_value());
  EXPECT_TRUE(platform::ReadStoredData(f, b));
  EXPECT_EQ(b, Bytes{9});
  // At the two-character text of six bytes.
  EXPECT_FALSE(platform::ReadTextChars(f, 6).has_value());
  EXPECT_EQ(platform::ReadTextChars(f, 2), "日记");
  ExpectNoValue(f);
  EXPECT_TRUE(platform::CloseFileNumber(f));
}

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
    platform::FileNumber f = Open(t.file("f"));
    ASSERT_NE(f, 0);  // authentic: the open succeeds, the reads fail
    ExpectNoValue(f);
    for (int count : {1, 2, 3}) EXPECT_FALSE(platform::ReadTextChars(f, count).has_value());
    EXPECT_TRUE(platform::CloseFileNumber(f));
  }
}

TEST(EncryptedFile, FileNumbersAreIndependentAndUnknownNumbersReadNothing) {
  testsupport::TempFolder t;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("a"), kPassword, {SealedValue::Int32(1), SealedValue::Int32(2)}));
  ASSERT_TRUE(testsupport::WriteEncryptedFile(t.file("b"), "other", {SealedValue::Int32(10), SealedValue::Int32(20)}));
  platform::FileNumber a = Open(t.file("a")), b = Open(t.file("b"), "other");
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  std::int32_t n = 0;
  EXPECT_TRUE(platform::ReadStoredData(a, n));
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(platform::ReadStoredData(b, n));
  EXPECT_EQ(n, 10);
  EXPECT_TRUE(platform::CloseFileNumber(a));
  EXPECT_TRUE(platform::ReadStoredData(b, n));
  EXPECT_EQ(n, 20);
  EXPECT_TRUE(platform::CloseFileNumber(b));
  for (platform::FileNumber unknown : {0, -1, 12345678, a, b}) {
    ExpectNoValue(unknown);
    EXPECT_FALSE(platform::CloseFileNumber(unknown));
  }
}
