/*
 * Checks the password digest, which is MD5 of the text's GB18030 bytes written as 32 lowercase hex
 * digits, against digests worked out outside the program. It also checks the raw-byte digest on
 * its own, and the string comparison used for digests.
 */
#include "platform/digest.h"

#include <gtest/gtest.h>

#include "platform/text.h"

// Expected digests computed independently at test-writing time with
//   printf '%s' TEXT | iconv -f UTF-8 -t GB18030 | md5sum
TEST(Digest, PasswordDigestIsMd5OfGb18030BytesInLowerCaseHex) {
  struct Case {
    const char* password;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"6", "1679091c5a880faf6fb5e6087eb1b2dc"},
      {"密码", "d2293e30f0c964c5f6242486aa8a483c"},           // same as the GBK bytes' digest
      {"岚笺日记", "95ff80824b78127dd4173b9f45529b02"},
      {"k7061Q29048.3", "8cc11b15e85ec0898febbc6e24907637"},
      {"Pass word!", "6fc9ecc950155cc4bc8c584f8a4d8e58"},
      {"密码😀", "4ff260cb77910a80bba14f128d6c5a21"},         // beyond GBK
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(platform::PasswordDigest(c.password), c.digest);
    // ToBytes must give the same GB18030 bytes that PasswordDigest hashes, so both routes reach
    // one digest, including the four-byte form of the character beyond GBK.
    EXPECT_EQ(platform::DigestBytesToHex(platform::ToBytes(c.password)), c.digest);
  }
}

TEST(Digest, DigestOfRawBytes) {
  // RFC 1321 test suite.
  EXPECT_EQ(platform::DigestBytesToHex({'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(platform::DigestBytesToHex(platform::Bytes{0x00}), "93b885adfe0da089cdf634904fd59f71");
}

// Equality is exact byte for byte: inputs of different lengths, including an empty one, are
// unequal, and upper-case hex does not match lower-case.
TEST(Digest, ConstantTimeEquals) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"d41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427e", true},
      {"d41d8cd98f00b204e9800998ecf8427e", "D41D8CD98F00B204E9800998ECF8427E", false},  // case counts
      {"d41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427f", false},
      {"abc", "abcd", false},
      {"", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ConstantTimeEquals(c.a, c.b), c.equal) << c.a << " " << c.b;
}
